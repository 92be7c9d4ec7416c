// Planning a run: the order in which the entities are produced, the rows of
// every table, and for a table that belongs to another how many child rows
// each parent row owns. Planning writes nothing and draws no values; its only
// seeded draws spread children over parents, so one recipe and seed always
// give one plan.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/app/generate/ports.h"
#include "internal/domain/dataset/dataset.h"
#include "internal/domain/recipe/recipe.h"
#include "internal/domain/seed/seed.h"
#include "internal/fault/fault.h"

namespace vesk::generate {

// The most parent rows a child table is spread over, and the most child rows
// a range may ask for (parent rows times the range's maximum).
inline constexpr int64_t MaxChildRows = 4'000'000'000;

// What planning may hold for the ownership of child tables. A child over P
// parent rows needs PlanningBytesPerParent x P while it is planned (its shares
// beside the running ends being built, or beside the repair's visiting order)
// and keeps KeptBytesPerParent x P in the plan afterwards. A plan that would
// pass the bound is refused instead of running the process out of memory:
// at the full MaxChildRows a child alone would need 64 GB. 8 GiB leaves most
// of a 24 GiB machine to the run that follows; one child table may then be
// spread over up to 536,870,912 parent rows.
inline constexpr int64_t MaxPlanBytes = int64_t{8} << 30;
inline constexpr int64_t PlanningBytesPerParent = 16;
inline constexpr int64_t KeptBytesPerParent = 8;

// The bookkeeping a plan holds so far, and the most it may hold.
struct Budget {
  int64_t Held = 0;
  int64_t Limit = MaxPlanBytes;
};

// Plans the recipe against the value generators; the halt is asked before
// each entity, before each parent row's share and order key, and at the start
// of each pass of the share repair, and its failure is returned unchanged.
fault::Result<Plan> Prepare(const recipe::Recipe& rec, const Values& values, Halt& stop);
// The same under another bound on the bookkeeping.
fault::Result<Plan> PrepareWithin(const recipe::Recipe& rec, const Values& values, Halt& stop, int64_t limit);

// Positions of the recipe's entities, every one after the one it belongs to,
// ties in recipe order.
fault::Result<std::vector<size_t>> inDependencyOrder(const recipe::Recipe& rec);

// One entity's table; planned holds the rows of the tables planned so far.
fault::Result<dataset::Table> planEntity(const recipe::Entity& entity, const std::map<std::string, int64_t, std::less<>>& planned,
                                         const seed::Source& source, Halt& stop, Budget& budget);

// The children of each parent row, in parent order.
fault::Result<std::vector<int64_t>> shareOut(const recipe::Entity& child, const recipe::Parent& relation,
                                             int64_t parents, const seed::Source& source, Halt& stop,
                                             Budget& budget);

fault::Status withinReach(std::string_view child, const recipe::Parent& relation, int64_t parents);
fault::Status withinBudget(std::string_view child, const recipe::Parent& relation, int64_t parents,
                           const Budget& budget);
fault::Status reachable(std::string_view child, int64_t count, const recipe::Parent& relation, int64_t parents);

// The order in which the repair visits the parent rows: entries sorted by
// their drawn key, the row in the low 32 bits (rows stay below 2^32).
fault::Result<std::vector<uint64_t>> drawnOrder(std::string_view child, int64_t parents, const seed::Source& source,
                                                Halt& stop);

// Moves the shares by one at a time, in visiting order, until they sum to count.
fault::Status repair(std::vector<int64_t>& shares, std::string_view child, const recipe::Parent& relation,
                     int64_t count, const seed::Source& source, Halt& stop);

}  // namespace vesk::generate
