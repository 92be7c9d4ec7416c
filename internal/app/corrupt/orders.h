// Damage orders: which rows of a run are damaged, which catalog entries each
// of them receives, on which field each order lands first and where else it
// may go, and the same count worked out ahead for one table. Every choice is
// a seeded draw, so a seed, a policy, a catalog and a schema always give the
// same orders.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/domain/catalog/catalog.h"
#include "internal/domain/recipe/recipe.h"
#include "internal/domain/seed/seed.h"
#include "internal/fault/fault.h"

namespace vesk::corrupt {

// One damage order; a plain value.
struct Order {
  catalog::ID Mutator;  // the catalog entry ordered
  std::string Entity;
  int64_t Row = 0;  // from 1
  // Where the damage lands first; empty when the entry aims at no field or
  // the entity offers none.
  std::string Field;
  // The other fields of the row the damage covers, in schema order.
  std::vector<std::string> Instead;
  std::string ID;       // entity-row-mutator
  int64_t Partner = 0;  // set-level damage: the second row, from 1; 0 otherwise

  bool operator==(const Order&) const = default;
};

// The forecast for one table.
struct Expected {
  int64_t Rows = 0;
  int64_t Chosen = 0;
  int64_t Defects = 0;
  int64_t Unpartnered = 0;

  bool operator==(const Expected&) const = default;
};

inline constexpr double defaultShare = 5;
inline constexpr int perRowManyCount = 3;
inline constexpr std::string_view DefaultShare = "5%";
inline constexpr std::string_view PerRowChoices[] = {"exactly_one", "any"};

// The share of rows a policy damages.
struct share {
  double percent = defaultShare;
  bool all = false;  // 100 or more: every row, without a draw
};

// Turns a policy into orders, row by row. One per damage run, used by the one
// thread that writes the rows; Orders must be asked exactly once for every
// row, tables in the order written and rows in order, because the walk goes on
// from one table to the next.
class Selector {
 public:
  // The orders of the row at position row (from 0) of a table of ofRows
  // planned rows; empty when the row is not damaged.
  std::vector<Order> Orders(std::string_view entity, int64_t row, int64_t ofRows);
  // Set-level orders dropped so far for want of a second row.
  int64_t Unpartnered() const { return unpartnered; }

 private:
  friend fault::Result<Selector> NewSelector(const recipe::Policy&, const catalog::Catalog&,
                                             std::shared_ptr<const recipe::SchemaView>, const seed::Source&);
  Selector() = default;

  bool chosen(std::string_view entity, int64_t row);
  void fieldFor(const catalog::Entry& e, std::string_view entity, int64_t row, Order& into);
  const std::vector<recipe::FieldInfo>& fieldsOf(std::string_view entity);

  recipe::Policy policy;
  std::vector<catalog::Entry> entries;
  std::shared_ptr<const recipe::SchemaView> view;
  seed::Source source;
  corrupt::share share;
  int64_t start = 0;
  int64_t taken = 0;
  int64_t unpartnered = 0;

  // The share and the fields of the table being written, kept so a row does
  // not rebuild them.
  std::string shareEntity;
  seed::Share blocks;
  seed::Share::Memo blocksMemo;  // rows are asked about in order
  bool haveBlocks = false;
  std::string fieldsEntity;
  std::vector<recipe::FieldInfo> fields;
  bool haveFields = false;
};

// Reads the share, walks the listed layers, draws the start and checks that
// the exclusions leave something to damage. The view must not be null.
fault::Result<Selector> NewSelector(const recipe::Policy& policy, const catalog::Catalog& described,
                                    std::shared_ptr<const recipe::SchemaView> view, const seed::Source& source);

// What a run of the policy orders for one table of rows rows, drawn as the
// run draws; no schema is looked at.
fault::Result<Expected> Expect(const recipe::Policy& policy, const catalog::Catalog& described,
                               const seed::Source& source, std::string_view entity, int64_t rows);

// Empty, "exactly_one" and "any" are usable; anything else is a CONFIG failure.
fault::Status UsablePerRow(std::string_view written);
// The failure reading the share text gives, or none.
fault::Status UsableShare(std::string_view written);

// The policy's entries in the order the rows step through them.
std::vector<catalog::Entry> entriesOf(const recipe::Policy& policy, const catalog::Catalog& described);

}  // namespace vesk::corrupt
