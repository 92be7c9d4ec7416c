// Damage to the declared shape of a value, whatever it means: text in a
// number column, a text past the column's limit, an empty text.
#include <cstdint>
#include <string>
#include <utility>

#include "internal/adapter/mutators/kinds.h"
#include "internal/text/text.h"

namespace vesk::mutators {
namespace {

using mutator::Outcome;
using mutator::Target;

struct knobs {
  int64_t overshoot = 0;
  std::string unit;
  std::string refusal;  // empty when the parameters are usable
};

knobs knobsOf(const mutator::Parameters& params) {
  knobs k;
  const auto overshoot = params.Whole("overshoot");
  if (!overshoot) {
    k.refusal = "no whole number of overshoot was given, so nothing says how far past the limit to go";
    return k;
  }
  if (*overshoot <= 0) {
    k.refusal = "an overshoot of " + std::to_string(*overshoot) + " would not take the value past the limit";
    return k;
  }
  const auto unit = params.Text("unit");
  if (!unit) {
    k.refusal = "no unit was given, so nothing says what the overshoot counts";
    return k;
  }
  k.overshoot = *overshoot;
  k.unit = *unit;
  return k;
}

std::string unusable(const Target& target, std::string_view unit) {
  const std::string declared = target.Field.Unit().Name;
  if (unit != declared)
    return "the overshoot counts " + std::string(unit) + " and the limit is declared in " + declared +
           ", and this build only goes past a limit in the unit it was written in";
  if (declared == "graphemes")
    return "the limit is declared in graphemes, which this build cannot count, so it cannot promise a value that goes "
           "past it";
  if (target.Value.empty()) return "the value is empty, so there is no character to repeat to make it longer";
  return "";
}

// The last code point of a non-empty value, read from its end; a last byte
// that does not end valid UTF-8 gives U+FFFD.
char32_t lastOf(std::string_view value) {
  size_t start = value.size() - 1;
  while (start > 0 && value.size() - start < 4 && (static_cast<unsigned char>(value[start]) & 0xC0) == 0x80) --start;
  const text::Rune r = text::DecodeRune(value, start);
  if (r.valid && start + static_cast<size_t>(r.len) == value.size()) return r.cp;
  return text::kReplacement;
}

// The value followed by as many copies of its last code point as bring it to
// exactly the wanted length; the caller has made sure the copies land on it.
std::string padTo(std::string_view value, int64_t wanted, const recipe::LengthUnit& unit) {
  const std::string filler = text::EncodeRune(lastOf(value));
  const int64_t step = unit.Count(filler);
  const int64_t copies = (wanted - unit.Count(value)) / step;
  std::string out;
  out.reserve(value.size() + filler.size() * static_cast<size_t>(copies));
  out.append(value);
  for (int64_t i = 0; i < copies; ++i) out.append(filler);
  return out;
}

}  // namespace

Outcome stringInNumeric::Damage(const Target& target) const {
  const auto replacement = target.Params.Text("value");
  if (!replacement) return mutator::Skipped("no value was given to write in place of the number");
  if (replacement->empty())
    return mutator::Skipped("the replacement is empty, which is a different defect with an entry of its own");
  if (target.Value == *replacement)
    return mutator::Unfit("the value is already " + text::Quote(*replacement) +
                          ", so writing it again would change nothing");
  return mutator::Done(*replacement);
}

Outcome stringEmpty::Damage(const Target& target) const {
  if (target.Value.empty()) return mutator::Unfit("the value is already empty, so emptying it would change nothing");
  return mutator::Done("");
}

Outcome exceedsMaxLength::Damage(const Target& target) const {
  const knobs k = knobsOf(target.Params);
  if (!k.refusal.empty()) return mutator::Skipped(k.refusal);
  if (std::string refusal = unusable(target, k.unit); !refusal.empty()) return mutator::Skipped(std::move(refusal));

  const recipe::LengthUnit unit = target.Field.Unit();
  const int64_t wanted = target.Field.MaxLength + k.overshoot;
  const int64_t present = unit.Count(target.Value);
  if (present >= wanted)
    return mutator::Unfit("the value is already " + std::to_string(present) + " " + unit.Name +
                          " long, which is not short of " + std::to_string(wanted));
  const int64_t step = unit.Count(text::EncodeRune(lastOf(target.Value)));
  const int64_t shortfall = wanted - present;
  if (shortfall % step != 0)
    return mutator::Unfit("the value ends in a character of " + std::to_string(step) + " " + unit.Name + " and is " +
                          std::to_string(shortfall) + " short of " + std::to_string(wanted) +
                          ", so repeating it steps over the mark rather than onto it");
  return mutator::Done(padTo(target.Value, wanted, unit));
}

}  // namespace vesk::mutators
