// Damage to identifiers of numbering schemes: a broken check, a block the
// issuer never gives out, and a valid identifier that disagrees with the
// birth date or gender beside it.
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/adapter/mutators/kinds.h"
#include "internal/domain/provider/draw.h"
#include "internal/text/text.h"

namespace vesk::mutators {
namespace {

using mutator::Outcome;
using mutator::Target;

// Compares with the ASCII digits only, so the locale plays no part and bytes of other UTF-8
// characters do not pass.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Nine wraps to nought, so the result is one digit that always differs from the one given. The
// caller must pass a digit.
char next(char digit) { return digit == '9' ? '0' : static_cast<char>(digit + 1); }

// Byte positions of adjacent pairs of different digits, and how many pairs
// hold one digit twice. A value has few pairs; the list stays small.
struct pairs {
  // Each entry is the index of the first digit of its pair, counted from 0.
  std::vector<size_t> candidates;
  int identical = 0;
};

// Pairs may overlap. "1123a4" gives the candidates 1 and 2 for "12" and "23", one identical pair
// for "11", and nothing around the letter.
pairs transposablePairs(std::string_view value) {
  pairs out;
  // Written as i + 1 < size because size - 1 would wrap round to a huge number for an empty value.
  for (size_t i = 0; i + 1 < value.size(); ++i) {
    if (!isDigit(value[i]) || !isDigit(value[i + 1])) continue;
    if (value[i] == value[i + 1]) {
      ++out.identical;
    } else {
      out.candidates.push_back(i);
    }
  }
  return out;
}

// Meant for a value without candidates: the count of identical pairs tells apart a value with no
// digit pairs and one whose pairs would not change when swapped.
Outcome nothingHereToTranspose(int identical) {
  if (identical == 0)
    return mutator::Unfit(
        "no two adjacent characters of the value are both digits, so there is no pair here to "
        "transpose");
  return mutator::Unfit(
      "every pair of adjacent digits in the value holds one digit twice, so swapping any of them "
      "would leave the value exactly as it is");
}

// at + 1 must lie inside the value, which holds for the positions transposablePairs returns.
std::string transpose(std::string_view value, size_t at) {
  std::string out(value);
  std::swap(out[at], out[at + 1]);
  return out;
}

// The scheme a swap may go ahead on, or the refusal that stops it.
std::pair<std::shared_ptr<const provider::Provider>, std::optional<Outcome>> whatStopsATransposition(
    const Target& target) {
  // Either the scheme or the refusal is filled, never both. The parameters are checked first and
  // the value last, as judging the value needs the scheme.
  const auto position = target.Params.Text("position");
  if (!position)
    return {nullptr, mutator::Skipped("no position was given, so nothing says which pair of digits to swap")};
  if (*position != "random")
    return {nullptr, mutator::Skipped(text::Quote(*position) +
                                      " is not a position this build can swap at, because the only one it carries is "
                                      "\"random\", which draws the pair from the seed")};
  if (!target.Provider)
    return {nullptr, mutator::Skipped("the column follows no numbering scheme this build can check, and a swap nobody "
                                      "can check is a rejection nobody can promise")};
  const provider::Provider& scheme = *target.Provider;
  const provider::Verdict before = scheme.Validate(target.Value);
  // Asked before Valid, so a form the scheme does not check gets its own reason and is not
  // reported as a wrong value.
  if (before.Unsupported)
    return {nullptr, mutator::Skipped(std::string(scheme.ID()) +
                                      " recognises this form of its scheme and does not check it, so a swap in it "
                                      "would break nothing anybody could verify. " +
                                      before.Reason)};
  // A value that was already wrong would be rejected with or without the swap, so the swap would
  // prove nothing.
  if (!before.Valid)
    return {nullptr, mutator::Skipped("the value did not satisfy " + std::string(scheme.ID()) +
                                      " before this ran, so a swap cannot be what makes an application reject it. " +
                                      before.Reason)};
  return {target.Provider, std::nullopt};
}

// Judges the value after the swap, since changing two digits does not by itself show that the
// scheme will reject the result. The positions in the message count from 1: at 4 becomes positions
// 5 and 6.
Outcome verdictOnTheSwap(const provider::Provider& scheme, std::string damaged, size_t at) {
  const std::string swapped =
      "swapping the digits at positions " + std::to_string(at + 1) + " and " + std::to_string(at + 2);
  const std::string id(scheme.ID());
  const provider::Verdict after = scheme.Validate(damaged);
  if (after.Valid)
    return mutator::Skipped(swapped + " leaves a value " + id +
                            " still accepts, so a test given this row would find "
                            "nothing to reject");
  if (after.Unsupported)
    return mutator::Skipped(swapped + " produced a form " + id +
                            " does not check, so nothing here was verified as "
                            "rejected");
  if (const auto* narrower = provider::As<provider::Narrower>(scheme)) {
    // A value the narrower scheme rejects may still be good under a wider one that contains it.
    // Every wider scheme has to reject it outright; the first that accepts it, or does not check
    // its form, turns the result into a skip.
    for (const auto& wider : narrower->Within()) {
      if (!wider) continue;
      const provider::Verdict v = wider->Validate(damaged);
      if (!v.Valid && !v.Unsupported) continue;
      const std::string w(wider->ID());
      return mutator::Skipped(swapped + " breaks " + id + " but not " + w + ", and every " + id + " is valid as " + w +
                              " too, so an application reading this column as " + w + " would find nothing to reject");
    }
  }
  return mutator::Done(std::move(damaged));
}

// Year, month and day as they stand name a day of the Gregorian calendar.
bool isDay(provider::Date d) {
  // The month is checked first, so DaysInMonth is only asked about months 1 to 12.
  if (d.Month < 1 || d.Month > 12 || d.Day < 1) return false;
  return d.Day <= text::DaysInMonth(d.Year, d.Month);
}

// Takes the year as 64 bits because the moved year may not fit a date. The longest year, month and
// day together stay below the 64 bytes of the buffer.
std::string datePhrase(int64_t drift, int64_t year, int month, int day) {
  char date[64];
  std::snprintf(date, sizeof date, "%04lld-%02d-%02d", static_cast<long long>(year), month, day);
  return "moving the birth date by " + std::to_string(drift) + " years lands on " + date;
}

// Anything other than the two known texts has no opposite, and the caller then reports the value
// as unfit.
std::optional<provider::Gender> theOther(std::string_view carried) {
  if (carried == provider::kMale) return provider::Gender(provider::kFemale);
  if (carried == provider::kFemale) return provider::Gender(provider::kMale);
  return std::nullopt;
}

}  // namespace

// Works on the text alone and asks no scheme about the result. Adding one to the last digit turns
// 44051401359 into 44051401350, as nine wraps to nought; the length stays the same.
Outcome checksumOffByOne::Damage(const Target& target) const {
  const auto position = target.Params.Text("position");
  if (!position) return mutator::Skipped("no position was given, so nothing says which digit to change");
  if (*position != "last")
    return mutator::Skipped(text::Quote(*position) +
                            " is not a position this build can change, because only \"last\" is known to break the "
                            "check of every scheme it applies to");
  // Must come before the look at the last character, because back() on an empty string is
  // undefined.
  if (target.Value.empty()) return mutator::Unfit("the value is empty, so there is no digit to change");
  if (!isDigit(target.Value.back()))
    return mutator::Unfit("the value does not end in a digit, so there is nothing at the last position to add one to");
  std::string out = target.Value;
  out.back() = next(out.back());
  return mutator::Done(std::move(out));
}

Outcome checksumTransposedDigits::Damage(const Target& target) const {
  auto [scheme, refusal] = whatStopsATransposition(target);
  if (refusal) return std::move(*refusal);
  const pairs found = transposablePairs(target.Value);
  // Also keeps the bound of the draw below above nought.
  if (found.candidates.empty()) return nothingHereToTranspose(found.identical);
  const provider::Suffixed purpose(target.At.Purpose, ":transposed-digits");
  // The draw is keyed by entity, row, field and the purpose with a suffix of its own. With
  // candidates 1 and 2 in "1123", a draw of 1 picks position 2 and the value becomes "1132".
  const int64_t k =
      target.Source.IntN(seed::CoordinateRef(target.At.Entity, target.At.Row, target.At.Field, purpose.View()),
                         static_cast<int64_t>(found.candidates.size()));
  const size_t at = found.candidates[static_cast<size_t>(k)];
  return verdictOnTheSwap(*scheme, transpose(target.Value, at), at);
}

Outcome rangeUnassigned::Damage(const Target& target) const {
  // Null both when the column has no scheme and when its scheme lacks this ability; one refusal
  // covers the two cases.
  const auto* writable = target.Provider ? provider::As<provider::UnassignedWritable>(*target.Provider) : nullptr;
  if (!writable)
    return mutator::Skipped("this column follows no numbering scheme with a block its issuer never gives out");
  const auto block = target.Params.Text("target");
  if (!block) return mutator::Skipped("no target block was given, so nothing says where to move the value");
  auto moved = writable->WithUnassigned(target.Value, *block);
  // The scheme knows why it cannot write the block, so its own words are passed on.
  if (!moved) return mutator::Skipped(moved.error().Text());
  return mutator::Done(std::move(*moved));
}

// Shifts the date inside the identifier by whole years and lets the scheme rebuild the value
// around it, so the identifier stops agreeing with the birth date beside it. Month and day are
// kept as they were read.
Outcome nationalIDVsBirthdate::Damage(const Target& target) const {
  const auto* encoder = target.Provider ? provider::As<provider::DateEncoder>(*target.Provider) : nullptr;
  if (!encoder)
    return mutator::Skipped(
        "this column follows no numbering scheme that encodes a birth date, so there is none to "
        "move");
  const auto drift = target.Params.Whole("drift_years");
  if (!drift)
    return mutator::Skipped("no whole number of drift_years was given, so nothing says how far to move the date");
  if (*drift == 0)
    return mutator::Skipped("drift_years is nought, so the identifier would keep agreeing with the column beside it");
  const auto read = encoder->EncodedDate(target.Value);
  if (!read) return mutator::Unfit("no birth date can be read out of this value, so there is none to move");

  // A year past what a date holds cannot be written by any scheme; it is
  // answered without asking the scheme, and without overflow.
  int64_t year = 0;
  if (__builtin_add_overflow(static_cast<int64_t>(read->Year), *drift, &year))
    year = *drift > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  // Has to stand before the cast to int below, which would otherwise change a year that does not
  // fit.
  if (year > std::numeric_limits<int>::max() || year < std::numeric_limits<int>::min())
    return mutator::Skipped(datePhrase(*drift, year, read->Month, read->Day) +
                            ", which the numbering scheme cannot write");
  const provider::Date moved{static_cast<int>(year), read->Month, read->Day};
  auto rebuilt = encoder->WithDate(target.Value, moved);
  if (!rebuilt) {
    const std::string lands = datePhrase(*drift, moved.Year, moved.Month, moved.Day);
    // The scheme has refused already; this only picks the wording. 2000-02-29 moved by 1 lands on
    // 2001-02-29, which is not a day, while a real day means the scheme cannot express it.
    if (isDay(moved)) return mutator::Skipped(lands + ", which the numbering scheme cannot write");
    return mutator::Skipped(lands + ", which is not a day");
  }
  // A rebuild can succeed and change nothing: a scheme that kept only two digits of the year would
  // write the same text after a drift of 100. Such a value still agrees with its column.
  if (*rebuilt == target.Value)
    return mutator::Skipped("moving the birth date by " + std::to_string(*drift) +
                            " years left the value where it was");
  return mutator::Done(std::move(*rebuilt));
}

// Reads the gender out of the identifier, not out of the column beside it, and has the scheme
// rebuild the value with the opposite one.
Outcome nationalIDVsGender::Damage(const Target& target) const {
  const auto* encoder = target.Provider ? provider::As<provider::GenderEncoder>(*target.Provider) : nullptr;
  if (!encoder)
    return mutator::Skipped(
        "this column follows no numbering scheme that encodes a gender, so there is none to "
        "disagree with");
  const auto read = encoder->EncodedGender(target.Value);
  if (!read) return mutator::Unfit("no gender can be read out of this value, so there is none to change");
  const auto other = theOther(*read);
  // A scheme may read out a text that is neither of the two known genders; the message quotes what
  // it read.
  if (!other) return mutator::Unfit("this value carries no gender to turn round, it reads as " + *read);
  auto rebuilt = encoder->WithGender(target.Value, *other);
  if (!rebuilt) return mutator::Skipped("the value cannot be rebuilt around " + *other + ": " + rebuilt.error().Text());
  // An unchanged value would contradict nothing, so it is not passed off as damage.
  if (*rebuilt == target.Value)
    return mutator::Skipped("the value reads as " + *read + " and rebuilding it as " + *other + " changed nothing");
  return mutator::Done(std::move(*rebuilt));
}

}  // namespace vesk::mutators
