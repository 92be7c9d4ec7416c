// Consistency rules as the engine uses them: the recipe's rules widened by the
// partners a generator plainly needs, the rules added for generator fields the
// recipe leaves without one, notes on fields that could follow more than one
// partner, and an order in which every rule comes after those it reads.
// Everything here depends only on the entity and on the roles the value
// generators report, so one recipe always gives the same rules in one order.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "internal/app/generate/ports.h"
#include "internal/domain/recipe/recipe.h"
#include "internal/fault/fault.h"

namespace vesk::generate {

// What keep gives: the rules in force, and the rules planning added (each of
// which also stands among the effective rules, alone or merged into a
// recipe rule).
struct Kept {
  std::vector<recipe::Rule> Effective;
  std::vector<recipe::Rule> Added;
};

Kept keep(const recipe::Entity& entity, const Values& values);

// The effective rules alone.
std::vector<recipe::Rule> Rules(const recipe::Entity& entity, const Values& values);
// The added rules alone (keep's second list), without copying the recipe's.
std::vector<recipe::Rule> Added(const recipe::Entity& entity, const Values& values);

// Notes on fields whose generator reads a role that two or more fields play
// and that no rule settles.
std::vector<Note> unsure(const recipe::Entity& entity, const Values& values);

// The most players a note names: a note on every reader that named every
// player would grow with the square of the fields, past what anyone reads.
inline constexpr size_t kPlayersNamed = 5;
// The players joined by " or ", the ones past kPlayersNamed counted as
// " and N more".
std::string playersSaid(const std::vector<std::string>& players);

// The rules in agreement order, or the circle failure.
fault::Result<std::vector<recipe::Rule>> inAgreementOrder(const recipe::Entity& entity,
                                                          const std::vector<recipe::Rule>& rules,
                                                          const Values& values);

// The effective rules' circle failure, if they have one.
fault::Status refuseCircles(const recipe::Entity& entity, const Values& values);

// Role to the fields that play it, in recipe order.
std::map<std::string, std::vector<std::string>> playersOf(const recipe::Entity& entity, const Values& values);

// The roles played by those of the names that are fields of the entity.
std::vector<std::string> rolesOf(const recipe::Entity& entity, const std::vector<std::string>& names,
                                 const Values& values);

// Whether generator reads the value of column: a field of the entity whose
// role is among those the generator reads.
bool readsValueOf(const recipe::Entity& entity, std::string_view generator, std::string_view column,
                  const Values& values);

// The fields a generator field needs as partners beyond those named, in the
// sorted order of the roles it reads.
std::vector<std::string> missing(const recipe::Entity& entity, std::string_view field,
                                 const std::vector<std::string>& named, const Values& values);

// The circle failure for the rules left unplaced.
fault::Error inACircle(const recipe::Entity& entity, const std::vector<recipe::Rule>& rules,
                       const std::vector<bool>& placed);

}  // namespace vesk::generate
