// Text that Unicode allows and applications often mishandle: emoji, an
// invisible space, the decomposed form, letters whose normalisation is not
// stable, and the Turkish i. Nothing here draws from the seed.
#include <string>
#include <utility>

#include "internal/adapter/mutators/kinds.h"
#include "internal/adapter/mutators/position.h"
#include "internal/adapter/unicode/unicode.h"
#include "internal/text/text.h"

namespace vesk::mutators {
namespace {

using mutator::Outcome;
using mutator::Target;

constexpr std::string_view kSmilingFace = "\U0001F642";
// Four emoji of 4 bytes each, joined by three U+200D of 3 bytes each: 25 bytes and seven code
// points that a renderer knowing the sequence shows as one picture.
constexpr std::string_view kFamily = "\U0001F469\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
constexpr std::string_view kZeroWidthSpace = "\u200B";

// Stops at the first letter of whatever script, so 민준 counts as text and 2024-01-31 does not. The
// step is the length the decoder reports, so the scan goes on behind an invalid byte.
bool holdsLetter(std::string_view value) {
  for (size_t at = 0; at < value.size();) {
    const text::Rune r = text::DecodeRune(value, at);
    if (r.valid && unicode::IsLetter(r.cp)) return true;
    at += static_cast<size_t>(r.len);
  }
  return false;
}

Outcome withEmoji(std::string_view value, std::string_view emoji, std::string_view position) {
  // Tested before the letters, because an empty value holds none either and would otherwise be
  // reported as a code.
  if (value.empty())
    return mutator::Unfit("the value is empty, so the emoji would be the whole value rather than part of one");
  if (!holdsLetter(value))
    return mutator::Unfit("the value holds no letter, so it reads as a code such as a number or a date rather than as "
                          "text, and the acceptance this damage expects is about text");
  std::string insertion;
  // At either end a space parts the emoji from the text; in the middle it goes in bare, so Maria
  // becomes Ma, the emoji and ria.
  if (position == "end") {
    insertion.append(" ").append(emoji);
  } else if (position == "start") {
    insertion.append(emoji).append(" ");
  } else {
    insertion.append(emoji);
  }
  auto [out, refusal] = placed(value, insertion, position);
  if (!refusal.empty()) return mutator::Skipped(std::move(refusal));
  return mutator::Done(std::move(out));
}

// Only the first code point counts, as a combining mark belongs to the character just before it.
bool markFollows(std::string_view rest) {
  if (rest.empty()) return false;
  const text::Rune r = text::DecodeRune(rest, 0);
  return r.valid && unicode::IsMark(r.cp);
}

}  // namespace

Outcome emojiBasic::Damage(const Target& target) const {
  // The position is settled before the value is looked at, so a bad position on an empty value is
  // refused rather than called unfit.
  auto [position, refusal] = positionOf(target.Params);
  if (!refusal.empty()) return mutator::Skipped(std::move(refusal));
  return withEmoji(target.Value, kSmilingFace, position);
}

Outcome emojiZWJSequence::Damage(const Target& target) const { return withEmoji(target.Value, kFamily, "end"); }

Outcome zeroWidthSpace::Damage(const Target& target) const {
  auto [position, refusal] = positionOf(target.Params);
  if (!refusal.empty()) return mutator::Skipped(std::move(refusal));
  // Unlike the emoji, this asks for no letter, so 1234 is damaged too.
  if (target.Value.empty())
    return mutator::Unfit("the value is empty, and an invisible character on its own is a value that only looks "
                          "empty, which is a different test");
  auto [out, none] = placed(target.Value, kZeroWidthSpace, position);
  if (!none.empty()) return mutator::Skipped(std::move(none));
  return mutator::Done(std::move(out));
}

Outcome nfcVsNFD::Damage(const Target& target) const {
  const auto form = target.Params.Text("form");
  if (!form) return mutator::Skipped("no form was given, so nothing says which normalisation form to write");
  if (*form != "NFD")
    return mutator::Skipped(text::Quote(*form) +
                            " is not a form this build writes. It writes NFD, the decomposed form of the same text");
  if (target.Value.empty()) return mutator::Unfit("the value is empty, so there is nothing to write in another form");
  // A value already in NFD would come back unchanged. The NFC test inside only picks the reason:
  // Nowak is in both forms, e followed by U+0301 is in NFD alone.
  if (unicode::IsNormalized(unicode::Form::NFD, target.Value)) {
    if (unicode::IsNormalized(unicode::Form::NFC, target.Value))
      return mutator::Unfit("no character of the value has a decomposed form, so it is written the same in NFC and "
                            "NFD, as plain Latin letters, digits and punctuation always are");
    return mutator::Unfit("the value is already decomposed, so writing it in NFD would change nothing");
  }
  return mutator::Done(unicode::Normalize(unicode::Form::NFD, target.Value));
}

Outcome nonIdempotent::Damage(const Target& target) const {
  const std::string_view value = target.Value;
  const auto& modifiers = capitalModifiers();
  std::string out;
  // A UTF-8 code point takes at most 4 bytes, so even a value replaced letter by letter fits
  // without growing the buffer.
  out.reserve(value.size() * 4);
  bool replaced = false;
  for (size_t at = 0; at < value.size();) {
    const text::Rune r = text::DecodeRune(value, at);
    const auto len = static_cast<size_t>(r.len);
    if (r.valid && r.cp < 128) {
      // The table is keyed by capitals, so b and B find the same entry. A letter without one, such
      // as s, falls through to the copy below.
      if (const auto m = modifiers.find(text::ToUpper(r.cp)); m != modifiers.end()) {
        text::AppendRune(out, m->second);
        replaced = true;
        at += len;
        continue;
      }
    }
    // Copies the source bytes rather than encoding r.cp, so an invalid byte such as 0xFF survives
    // as it was.
    out.append(value.substr(at, len));
    at += len;
  }
  if (!replaced)
    return mutator::Unfit("the value holds no Latin letter that has a raised capital form, such as the B of bigbird, "
                          "so nothing in it changes between two normalisations");
  return mutator::Done(std::move(out));
}

Outcome turkishDotlessI::Damage(const Target& target) const {
  const std::string_view value = target.Value;
  const auto& counterparts = turkishCounterparts();
  std::string out;
  out.reserve(value.size() * 2);
  bool replaced = false;
  for (size_t at = 0; at < value.size();) {
    const text::Rune r = text::DecodeRune(value, at);
    const auto len = static_cast<size_t>(r.len);
    if (r.valid) {
      // An i carrying an accent of its own is left with it.
      const auto c = counterparts.find(r.cp);
      // Looks past the letter for an accent written as a separate mark: in i, U+0301, i the first
      // i stays and the second is swapped.
      if (c != counterparts.end() && !markFollows(value.substr(at + len))) {
        text::AppendRune(out, c->second);
        replaced = true;
        at += len;
        continue;
      }
    }
    out.append(value.substr(at, len));
    at += len;
  }
  if (!replaced)
    return mutator::Unfit("the value has no letter i or I without an accent, so there is nothing to swap for the "
                          "Turkish dotless i or dotted capital I");
  return mutator::Done(std::move(out));
}

}  // namespace vesk::mutators
