// The checks that planning runs on an entity's fields before any row is
// drawn, so that a recipe that cannot be generated is refused with a sentence
// naming the field, and one that will leave something undone carries a note.
// Every question goes to the value generators at row 0 with purpose "value".
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "internal/app/generate/ports.h"
#include "internal/domain/recipe/recipe.h"
#include "internal/fault/fault.h"

namespace vesk::generate {

// "entities.<entity>.fields.<field>".
std::string placeOf(std::string_view entity, std::string_view field);

// The field's request at (entity, 0, field, "value"): what planning asks.
Request planningRequest(std::string_view entity, const recipe::Field& field);

// The column stays empty in every row: it has an expression, or neither
// generator nor list and a type the generators do not fill.
bool leftBlank(const recipe::Field& field, const Values& values);
// An empty share of 100 percent or more on a field that is not required.
bool alwaysEmpty(const recipe::Field& field);

// The fields of the entity's effective rules: their values follow their
// partners, so their value sets are not counted.
std::set<std::string, std::less<>> boundFields(const recipe::Entity& entity, const Values& values);

// Lists, expressions, generators and typed fields, in recipe order; notes go
// to the plan. The first failure ends the check.
fault::Status checkGenerators(const recipe::Entity& entity, const Values& values, std::string_view locale, Plan& plan);
fault::Status checkListed(std::string_view entity, const recipe::Field& field, std::string_view place,
                          const Values& values);
fault::Status checkTyped(std::string_view entity, const recipe::Field& field, std::string_view place,
                         const Values& values, Plan& plan);

// Whether the fields, and then the key, can take enough values for the rows.
fault::Status checkDomains(const recipe::Entity& entity, int64_t rows, const Values& values);
fault::Status checkKey(const recipe::Entity& entity, int64_t rows, const std::set<std::string, std::less<>>& bound,
                       const Values& values);

// The primary key's fields in key order that exist and are not left blank;
// nothing when a part is unique or none remains.
std::optional<std::vector<recipe::Field>> keyParts(const recipe::Entity& entity, const Values& values);

// Notes on rule partners a field will not in fact agree with.
std::vector<Note> notesFor(const recipe::Entity& entity, const Values& values);

}  // namespace vesk::generate
