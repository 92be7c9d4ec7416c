/*
 * Plans a recipe entity by entity, parents before children, and stops at the first failure without
 * handing out a partial plan. PrepareWithin gets the order from inDependencyOrder, runs the checks
 * on each entity and lets planEntity settle its rows. For an entity with a parent, shareOut draws
 * a number of children for each parent row, and repair then moves those numbers until they meet a
 * requested count. Two things carry over from one entity to the next: the rows planned so far,
 * where a child finds its parent's size, and the budget, which each child table adds to.
 */
#include "internal/app/generate/plan.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <span>
#include <thread>
#include <unordered_map>

#include "internal/app/generate/checks.h"
#include "internal/app/generate/draw.h"
#include "internal/app/generate/rules.h"

namespace vesk::generate {
namespace {

constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
// Keys stay below 2^31, so a key shifted up by 32 bits still fits the 64-bit entries of
// drawnOrder.
constexpr int64_t kOrderKeys = int64_t{1} << 31;

std::string num(int64_t n) { return std::to_string(n); }

}  // namespace

// Placing in passes over the recipe puts an entity in the pass that places
// its parent when the parent comes before it, else in the pass after; its
// pass so follows from its parent's, and the order is by pass, then by
// position. The passes are worked out in one walk from the entities without
// parent, nearest pass first, rather than by walking the recipe once a pass.
fault::Result<std::vector<size_t>> inDependencyOrder(const recipe::Recipe& rec) {
  // Refused before anything else, because the code below and planEntity look at the first parent
  // alone.
  for (const auto& e : rec.Entities) {
    if (e.Parents.size() > 1) {
      return fault::Fail(fault::New(
          fault::Kind::Config, e.Name + " belongs to more than one entity, and this build produces one relation per entity"));
    }
  }
  const size_t n = rec.Entities.size();
  // A parent is placed once any entity of its name is.
  std::unordered_map<std::string_view, std::vector<size_t>> childrenOf;
  // Children are filed under the parent's name, in recipe order. The keys are views into the
  // recipe, which outlives the map.
  for (size_t i = 0; i < n; ++i) {
    const auto& e = rec.Entities[i];
    if (!e.Parents.empty()) childrenOf[e.Parents.front().Entity].push_back(i);
  }
  // Doubles as infinity: any real pass number is smaller, so the first parent reached always
  // improves on it.
  constexpr size_t unplaced = std::numeric_limits<size_t>::max();
  std::vector<size_t> pass(n, unplaced);
  std::vector<bool> walked(n, false);
  std::deque<size_t> next;  // nearest pass in front
  for (size_t i = 0; i < n; ++i) {
    if (rec.Entities[i].Parents.empty()) {
      pass[i] = 0;
      next.push_back(i);
    }
  }
  while (!next.empty()) {
    const size_t j = next.front();
    next.pop_front();
    // An entity is queued again when a nearer pass is found for it. The first time it comes off
    // the queue its pass is the smallest, so later copies are skipped.
    if (walked[j]) continue;
    walked[j] = true;
    const auto children = childrenOf.find(rec.Entities[j].Name);
    if (children == childrenOf.end()) continue;
    for (const size_t i : children->second) {
      // With the recipe order C, B, A, where C belongs to B and B to A, A gets pass 0, B pass 1
      // and C pass 2. Written as A, B, C, all three share pass 0 and position alone orders them.
      const size_t later = i < j ? 1 : 0;  // reached only in the next pass
      if (pass[j] + later >= pass[i]) continue;
      pass[i] = pass[j] + later;
      // Same pass goes to the front and next pass to the back, which keeps the queue sorted by
      // pass; the walked check depends on that.
      if (later == 0) {
        next.push_front(i);
      } else {
        next.push_back(i);
      }
    }
  }
  // An entity stays unplaced when its chain of parents never arrives at one without a parent, such
  // as an entity that belongs to itself.
  if (std::find(pass.begin(), pass.end(), unplaced) != pass.end()) {
    return fault::Fail(fault::New(fault::Kind::Config,
                                  "the relations form a loop, so no entity can be produced before the one it belongs to"));
  }
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  // Stability matters: within one pass a parent stands earlier in the recipe than its child, and
  // equal passes must keep that order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return pass[a] < pass[b]; });
  return order;
}

fault::Status withinReach(std::string_view child, const recipe::Parent& relation, int64_t parents) {
  const std::string c(child);
  const std::string& p = relation.Entity;
  if (parents > MaxChildRows) {
    return fault::Fail(fault::New(fault::Kind::Data, c + " belongs to " + p + ", which has " + num(parents) +
                                                         " rows, and this build shares children out between at most " +
                                                         num(MaxChildRows) + " parents. Lower the number of rows in " + p));
  }
  // Dividing avoids a product that could overflow, and the test on Max keeps the divisor from
  // being zero. At a maximum of 3, 1,333,333,333 parents pass and one more is refused, since it
  // would ask for 4,000,000,002 rows.
  if (relation.Max > 0 && MaxChildRows / relation.Max < parents) {
    return fault::Fail(fault::New(
        fault::Kind::Data, c + " belongs to " + p + " at up to " + num(relation.Max) + " children each, and " + p +
                               " has " + num(parents) + " rows, so this asks for more than the " + num(MaxChildRows) +
                               " rows this build plans for a table that belongs to another. Lower the range or the "
                               "number of parents"));
  }
  return {};
}

fault::Status withinBudget(std::string_view child, const recipe::Parent& relation, int64_t parents,
                           const Budget& budget) {
  // parents is at most MaxChildRows here, so the product cannot overflow.
  const int64_t needed = budget.Held + parents * PlanningBytesPerParent;
  // Reaching the limit exactly is still allowed.
  if (needed <= budget.Limit) return {};
  const std::string& p = relation.Entity;
  return fault::Fail(fault::New(fault::Kind::Data,
                                std::string(child) + " belongs to " + p + ", which has " + num(parents) +
                                    " rows, and sharing children out over that many parent rows would take the "
                                    "plan's bookkeeping to " +
                                    num(needed) + " bytes, past the " + num(budget.Limit) +
                                    " bytes this build allows a plan. Lower the number of rows in " + p));
}

fault::Status reachable(std::string_view child, int64_t count, const recipe::Parent& relation, int64_t parents) {
  // Both products are at most MaxChildRows after the reach check.
  const int64_t least = relation.Min * parents;
  const int64_t most = relation.Max * parents;
  // Both ends count: 10 parents at 1 to 3 each accept 10 to 30 rows. The loop in repair ends only
  // when the count is met, so a count outside this range must never get there.
  if (count >= least && count <= most) return {};
  return fault::Fail(fault::New(fault::Kind::Data, std::string(child) + " asks for " + num(count) +
                                                       " rows and belongs to " + relation.Entity + ", which has " +
                                                       num(parents) + " rows at " + num(relation.Min) + " to " +
                                                       num(relation.Max) + " each, so the count has to be between " +
                                                       num(least) + " and " + num(most))
                         .DoInstead("change the count, or the range of the relation"));
}

// IntN(bound) at (child, row, "", purpose) for every row of out. Each
// parent's draw is made at its own row, so blocks of rows are drawn on every
// processor at once, with a look at the stop before each round of blocks.
fault::Status drawPerRow(const seed::Source& source, std::string_view child, std::string_view purpose,
                         int64_t bound, std::span<int64_t> out, Halt& stop) {
  constexpr size_t kBlock = 16384;  // a few milliseconds of draws, well above a thread's start
  const size_t rows = out.size();
  // At least one, because a step of zero would keep the loop below from moving on.
  const auto threads = static_cast<size_t>(std::max(1, Cores()));
  auto drawBlock = [&](size_t at) {
    const auto n = std::min(kBlock, rows - at);
    // The coordinate starts at the block's own first row, so how the rows are cut into blocks is
    // not meant to show in the numbers. Blocks do not overlap, and the threads write without a
    // lock.
    source.IntNRows(seed::CoordinateRef(child, static_cast<int64_t>(at), "", purpose), bound, out.subspan(at, n));
  };
  // With 4 threads a round covers 65,536 rows. For 100,000 rows the second round has blocks at
  // 65,536, 81,920 and 98,304, the last with 1,696 rows.
  for (size_t from = 0; from < rows; from += threads * kBlock) {
    if (auto s = stop.Stopped(); !s) return s;
    // The helpers join when this vector goes out of scope at the end of the round, so no thread
    // still writes to out when the stop is asked again or the function returns.
    std::vector<std::jthread> helpers;
    for (size_t at = from + kBlock; at < rows && at < from + threads * kBlock; at += kBlock) {
      helpers.emplace_back(drawBlock, at);
    }
    // The calling thread takes the first block itself, which is why the helpers start one block
    // later.
    drawBlock(from);
  }
  return {};
}

fault::Result<std::vector<uint64_t>> drawnOrder(std::string_view child, int64_t parents, const seed::Source& source,
                                                Halt& stop) {
  std::vector<int64_t> keys(static_cast<size_t>(parents));
  // A purpose of its own keeps these keys apart from the draws that gave the shares.
  if (auto s = drawPerRow(source, child, ":share-order", kOrderKeys, keys, stop); !s) {
    return fault::Fail(std::move(s.error()));
  }
  // Key above, row below: sorting the packed numbers is the stable sort by
  // key, equal keys keeping the lower row first.
  std::vector<uint64_t> order(static_cast<size_t>(parents));
  // Row 5 with key 3 becomes 12,884,901,893 and sorts after row 2 with the same key. The row fits
  // in the low half because withinReach caps the parents below 2^32.
  for (size_t row = 0; row < order.size(); ++row) order[row] = (static_cast<uint64_t>(keys[row]) << 32) | row;
  std::sort(order.begin(), order.end());
  return order;
}

// Expects shares within the relation's range and a count that reachable has accepted. For shares
// 2, 0, 1 at 0 to 2 each, a count of 5 and visiting order 1, 0, 2, row 1 goes up to 1, row 0 is
// full and skipped, and row 2 goes up to 2, which makes 5.
fault::Status repair(std::vector<int64_t>& shares, std::string_view child, const recipe::Parent& relation,
                     int64_t count, const seed::Source& source, Halt& stop) {
  const int64_t parents = static_cast<int64_t>(shares.size());
  auto order = drawnOrder(child, parents, source, stop);
  if (!order) return fault::Fail(std::move(order.error()));
  int64_t total = 0;
  for (int64_t s : shares) total += s;
  size_t at = 0;
  // The total moves towards the count by one and cannot step over it, so the direction never
  // changes. With a reachable count, each full pass finds at least one share that can still move.
  while (total != count) {
    // Asked once per pass over the parents rather than at every step.
    if (at == 0) {
      if (auto s = stop.Stopped(); !s) return s;
    }
    int64_t& share = shares[static_cast<size_t>((*order)[at] & 0xffffffffu)];
    if (total < count && share < relation.Max) {
      ++share;
      ++total;
    } else if (total > count && share > relation.Min) {
      --share;
      --total;
    }
    if (++at == order->size()) at = 0;
  }
  return {};
}

fault::Result<std::vector<int64_t>> shareOut(const recipe::Entity& child, const recipe::Parent& relation,
                                             int64_t parents, const seed::Source& source, Halt& stop,
                                             Budget& budget) {
  std::vector<int64_t> shares;
  // Leaving here also keeps repair from running with an empty visiting order, which it would index
  // into.
  if (parents == 0) return shares;
  // The order of these two checks matters: the first bounds the parents, so the product in the
  // second cannot overflow. Both come before the resize, so a refused plan has not yet allocated
  // its shares.
  if (auto s = withinReach(child.Name, relation, parents); !s) return fault::Fail(std::move(s.error()));
  if (auto s = withinBudget(child.Name, relation, parents, budget); !s) return fault::Fail(std::move(s.error()));
  shares.resize(static_cast<size_t>(parents));
  // Draws run from 0 to span - 1 and are lifted by Min afterwards: a range of 1 to 3 has a span of
  // 3, and draws of 0 to 2 become 1 to 3.
  const int64_t span = relation.Max - relation.Min + 1;
  if (auto s = drawPerRow(source, child.Name, ":children", span, shares, stop); !s) {
    return fault::Fail(std::move(s.error()));
  }
  for (int64_t& n : shares) n += relation.Min;
  // Without a count the drawn shares stand, and their sum decides the rows of the table.
  if (!child.HasCount) return shares;
  if (auto s = reachable(child.Name, child.Count, relation, parents); !s) return fault::Fail(std::move(s.error()));
  if (auto s = repair(shares, child.Name, relation, child.Count, source, stop); !s) {
    return fault::Fail(std::move(s.error()));
  }
  return shares;
}

fault::Result<dataset::Table> planEntity(const recipe::Entity& entity,
                                         const std::map<std::string, int64_t, std::less<>>& planned,
                                         const seed::Source& source, Halt& stop, Budget& budget) {
  dataset::Table table;
  table.Entity = entity.Name;
  table.Columns = entity.FieldNames();
  // Final for an entity without a parent, which has no rows when it gives no count; for a child it
  // is replaced by the sum of its shares.
  table.Rows = entity.HasCount ? entity.Count : 0;
  if (entity.Parents.empty()) return table;
  const recipe::Parent& relation = entity.Parents.front();
  // Checked before the shares are drawn, so a recipe with this clash fails without that work.
  if (auto clash = entity.ParentColumnCollision()) {
    return fault::Fail(fault::New(fault::Kind::Config, "entities." + entity.Name + " has a field called " + *clash +
                                                           " and also belongs to an entity of that name, so the "
                                                           "relation and the field would need the same column")
                           .DoInstead("rename the field"));
  }
  // The order places every parent first.
  const int64_t parents = planned.find(relation.Entity)->second;
  auto shares = shareOut(entity, relation, parents, source, stop, budget);
  if (!shares) return fault::Fail(std::move(shares.error()));
  table.Parent = relation.Entity;
  table.Ownership = dataset::OwnershipOf(*shares);
  table.Rows = table.Ownership.Rows();
  // Only the part that stays is charged, not the working memory. A child over 100,000,000 parents
  // leaves 800,000,000 bytes held, so under the default limit the next child may have at most
  // 486,870,912 parents.
  budget.Held += parents * KeptBytesPerParent;
  return table;
}

fault::Result<Plan> PrepareWithin(const recipe::Recipe& rec, const Values& values, Halt& stop, int64_t limit) {
  Plan plan;
  plan.Seed = rec.Seed;
  plan.Locale = rec.Locale;
  plan.Tag = rec.Tag;
  auto order = inDependencyOrder(rec);
  if (!order) return fault::Fail(std::move(order.error()));
  const seed::Source source(rec.Seed);
  Budget budget{0, limit};
  std::map<std::string, int64_t, std::less<>> planned;
  int64_t total = 0;
  for (size_t at : *order) {
    const recipe::Entity& entity = rec.Entities[at];
    if (auto s = stop.Stopped(); !s) return fault::Fail(std::move(s.error()));
    if (auto s = checkGenerators(entity, values, rec.Locale, plan); !s) return fault::Fail(std::move(s.error()));
    if (auto s = refuseCircles(entity, values); !s) return fault::Fail(std::move(s.error()));
    auto table = planEntity(entity, planned, source, stop, budget);
    if (!table) return fault::Fail(std::move(table.error()));
    const int64_t rows = table->Rows;
    // Comparing against the remaining room avoids adding first and overflowing. With 5 left, 5
    // more rows pass and 6 are refused.
    if (rows > 0 && total > kLargest - rows) {
      return fault::Fail(fault::New(
          fault::Kind::Config,
          "the rows of every table in this recipe add up to more than the " + num(kLargest) + " this build can count, and " +
              entity.Name +
              " is the table that goes past it. A count is not refused on its own here, so this is about the total. "
              "Lower the counts, or split the recipe into runs that each ask for fewer rows"));
    }
    // Has to follow planEntity, because a child's rows are known only once its shares are drawn.
    if (auto s = checkDomains(entity, rows, values); !s) return fault::Fail(std::move(s.error()));
    for (auto& n : notesFor(entity, values)) plan.Notes.push_back(std::move(n));
    for (auto& n : unsure(entity, values)) plan.Notes.push_back(std::move(n));
    for (auto& r : Added(entity, values)) plan.Implied.push_back(Implied{entity.Name, std::move(r)});
    // Must be set before the loop reaches a child of this entity, since planEntity looks the name
    // up without testing that it is there.
    planned[entity.Name] = rows;
    // The table is moved away here, so the total below uses the copy of its rows taken earlier.
    plan.Entities.push_back(std::move(*table));
    total += rows;
  }
  return plan;
}

fault::Result<Plan> Prepare(const recipe::Recipe& rec, const Values& values, Halt& stop) {
  return PrepareWithin(rec, values, stop, MaxPlanBytes);
}

}  // namespace vesk::generate
