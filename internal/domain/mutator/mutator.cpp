/*
 * Holds the parameter lookups and the three ways to make an Outcome. Text and Whole both read
 * through All, and a missing name or an unsuitable kind gives nothing rather than an error.
 */
#include "internal/domain/mutator/mutator.h"

#include <limits>

namespace vesk::mutator {

Parameters::Parameters(Map values) : values_(std::make_shared<const Map>(std::move(values))) {}

const Parameters::Map& Parameters::All() const {
  // Default-made parameters hold no map; this static empty one outlives the call, so the returned
  // reference stays valid.
  static const Map kNone;
  return values_ ? *values_ : kNone;
}

std::optional<std::string> Parameters::Text(std::string_view name) const {
  const Map& all = All();
  // The map's std::less<> lets a string_view be looked up without building a string.
  auto it = all.find(name);
  if (it == all.end()) return std::nullopt;
  if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::nullopt;
}

std::optional<int64_t> Parameters::Whole(std::string_view name) const {
  const Map& all = All();
  auto it = all.find(name);
  if (it == all.end()) return std::nullopt;
  if (const auto* i = std::get_if<int64_t>(&it->second)) return *i;
  if (const auto* u = std::get_if<uint64_t>(&it->second)) {
    // Past the signed range there is no faithful answer; saying none beats
    // handing a mutator a negative count.
    if (*u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(*u);
  }
  return std::nullopt;
}

Outcome Done(std::string value) { return Outcome(std::move(value), true, false, ""); }

Outcome Skipped(std::string reason) { return Outcome("", false, false, std::move(reason)); }

Outcome Unfit(std::string reason) { return Outcome("", false, true, std::move(reason)); }

}  // namespace vesk::mutator
