// One kind of damage as the damage engine sees it: given one value and all
// that is known of its column, a mutator returns the damaged value or why it
// could not damage it. Nothing here chooses what to damage or writes anything.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "internal/domain/provider/provider.h"
#include "internal/domain/recipe/recipe.h"
#include "internal/domain/seed/seed.h"

namespace vesk::mutator {

// A parameter value of any kind the catalog's text holds: absent, text, a
// signed or unsigned whole number, another number, true or false.
using Value = std::variant<std::monostate, std::string, int64_t, uint64_t, double, bool>;

// The parameters of a catalog entry with their values. Copies share the map,
// which never changes once made.
class Parameters {
 public:
  using Map = std::map<std::string, Value, std::less<>>;

  Parameters() = default;
  Parameters(Map values);  // NOLINT: parameters are their map
  Parameters(std::initializer_list<Map::value_type> values) : Parameters(Map(values)) {}

  // The value when it is held as text; nothing for a missing name or any
  // other kind (a number is not text).
  std::optional<std::string> Text(std::string_view name) const;
  // The value when it is held as a whole number, signed or unsigned; nothing
  // for a missing name, any other kind, or an unsigned number past the
  // largest signed one.
  std::optional<int64_t> Whole(std::string_view name) const;

  // Every parameter, for mutators that read other kinds.
  const Map& All() const;

 private:
  std::shared_ptr<const Map> values_;
};

// The result of one damage; made only by Done, Skipped or Unfit.
class Outcome {
 public:
  bool Applied() const { return applied_; }
  // The damaged value; empty unless applied.
  const std::string& Value() const { return value_; }
  // Not done because the value does not suit the damage; another field of
  // the row may be tried for the same order.
  bool ValueUnfit() const { return unfit_; }
  // Why the damage was not done; empty when applied.
  const std::string& Reason() const { return reason_; }

 private:
  friend Outcome Done(std::string value);
  friend Outcome Skipped(std::string reason);
  friend Outcome Unfit(std::string reason);
  Outcome(std::string value, bool applied, bool unfit, std::string reason)
      : value_(std::move(value)), applied_(applied), unfit_(unfit), reason_(std::move(reason)) {}

  std::string value_;
  bool applied_ = false;
  bool unfit_ = false;
  std::string reason_;
};

// Applied, holding the damaged value.
Outcome Done(std::string value);
// Not applied, with its reason.
Outcome Skipped(std::string reason);
// Not applied because the value does not suit the damage, with its reason.
Outcome Unfit(std::string reason);

// What a mutator damages.
struct Target {
  std::string Value;  // as it stands in the row
  recipe::FieldInfo Field;
  // Where the damage is drawn; a mutator that draws appends its own suffix
  // to the purpose.
  seed::Coordinate At;
  seed::Source Source;
  // The column's identifier scheme; null when it follows none.
  std::shared_ptr<const provider::Provider> Provider;
  Parameters Params;  // the catalog entry's parameters with their defaults
};

// One kind of damage, under the identifier of its catalog entry (a layer, a
// topic and a name joined by points, such as "L3.checksum.off_by_one").
// Mutators keep no state between calls, so one may damage values on several
// threads at once.
class Mutator {
 public:
  virtual ~Mutator() = default;
  // Never fails other than through the outcome.
  virtual Outcome Damage(const Target& target) const = 0;
  virtual std::string_view ID() const = 0;
};

}  // namespace vesk::mutator
