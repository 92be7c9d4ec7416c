// The damage engine: carries out one order on the value of one column, or
// within a row moves it to another covered column when the value does not
// suit it. Whatever happens an order gives exactly one manifest defect; the
// engine never fails and never touches a row itself.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "internal/app/corrupt/orders.h"
#include "internal/app/corrupt/providers.h"
#include "internal/domain/capability/capability.h"
#include "internal/domain/catalog/catalog.h"
#include "internal/domain/manifest/manifest.h"
#include "internal/domain/mutator/mutator.h"
#include "internal/domain/recipe/recipe.h"
#include "internal/domain/seed/seed.h"

namespace vesk::corrupt {

// The implemented mutators by catalog identifier.
class Mutators {
 public:
  virtual ~Mutators() = default;
  // Null when no mutator implements the identifier.
  virtual const mutator::Mutator* Lookup(std::string_view id) const = 0;
};

// What a row offers for one field.
struct Cell {
  recipe::FieldInfo Field;
  std::string Value;
  seed::Coordinate At;  // where the mutator makes its own draws
};

// What to write back into the row.
struct Change {
  std::string Field;
  std::string Value;

  bool operator==(const Change&) const = default;
};

// The row's cell for a field name and whether the row has a column of that
// name; without one the cell still carries what is known of the field.
using CellLookup = std::function<std::pair<Cell, bool>(std::string_view field)>;

class Engine {
 public:
  Engine() = default;

  // One attempt on one value; no other column is tried. Gives the value to
  // write (the damaged one when applied, the given one otherwise) and the
  // defect.
  std::pair<std::string, manifest::Defect> Apply(const Order& order, const recipe::FieldInfo& field,
                                                 std::string_view value, const seed::Coordinate& at) const;

  // The order carried out in a row: the defect, the change and whether the
  // change is to be written.
  std::tuple<manifest::Defect, Change, bool> ApplyInRow(const Order& order, const CellLookup& cell) const;

 private:
  friend Engine New(catalog::Catalog, std::shared_ptr<const Mutators>, std::shared_ptr<const Providers>,
                    capability::Set, seed::Source);
  struct attemptAt;
  attemptAt attempt(const Order& order, const recipe::FieldInfo& field, std::string_view value,
                    const seed::Coordinate& at, bool present) const;
  attemptAt applyAt(const Order& order, std::string_view field, const Cell& found, bool present) const;

  // The catalog's entries by identifier, indexed once so that an attempt
  // copies no entry; shared by copies of the engine.
  std::shared_ptr<const std::map<std::string, catalog::Entry, std::less<>>> catalog;
  std::shared_ptr<const Mutators> mutators;
  std::shared_ptr<const Providers> providers;  // may be null
  capability::Set can;
  seed::Source source;
};

// The engine over the catalog, the mutators, the schemes (may be null), the
// run's capabilities and its seed. The mutators must not be null.
Engine New(catalog::Catalog described, std::shared_ptr<const Mutators> implementations,
           std::shared_ptr<const Providers> schemes, capability::Set can, seed::Source source);

}  // namespace vesk::corrupt
