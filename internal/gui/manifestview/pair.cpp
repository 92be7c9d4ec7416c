/*
 * Turns a value before and after a change into two texts in which the difference can be seen.
 * Characters that draw nothing become code point notation such as <U+00A0>. When the two values
 * are canonically equivalent but encoded differently, they are cut into matching pieces, and in
 * each piece that differs one side is spelled out by code points. pairShown chooses between the
 * two treatments, and piecesOf relies on the equivalence that sameTextApart has established.
 */
#include "internal/gui/manifestview/pair.h"

#include <cstdio>

#include "internal/text/text.h"

namespace vesk::manifestview {
namespace {

// Spaces beyond ASCII, such as U+00A0, count as drawing nothing because they can't be told from a
// plain space, which is left alone.
bool drawsNothing(char32_t cp) {
  if (cp < 0x80) return cp < 0x20 || cp == 0x7F;  // the controls; the space draws
  switch (unicode::CategoryOf(cp)) {
    case unicode::Category::Cc:
    case unicode::Category::Cf:
    case unicode::Category::Zl:
    case unicode::Category::Zp:
    case unicode::Category::Zs:
      return true;
    default:
      return false;
  }
}

// Pads to at least four hex digits: U+301 gives <U+0301>. The longest code point, U+10FFFF, takes
// ten characters and the terminator, well within the buffer.
void appendNotation(std::string& out, char32_t cp) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "<U+%04X>", static_cast<unsigned>(cp));
  out += digits;
}

// The byte just past the decomposition segment starting at from, and how
// many bytes its decomposition takes.
std::pair<size_t, size_t> step(std::string_view text, size_t from) {
  const size_t end = unicode::SegmentEnd(unicode::Form::NFD, text, from);
  return {end, unicode::Normalize(unicode::Form::NFD, text.substr(from, end - from)).size()};
}

}  // namespace

std::string visible(std::string_view value) {
  size_t i = 0;
  // Looks for the first character that needs notation. Reaching the end means there is none, and
  // the value is returned byte for byte.
  for (; i < value.size();) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c >= 0x20 && c < 0x7F) {
      ++i;
      continue;
    }
    const text::Rune r = text::DecodeRune(value, i);
    if (r.valid && drawsNothing(r.cp)) break;
    i += static_cast<size_t>(r.len);
  }
  if (i == value.size()) return std::string(value);
  std::string out;
  out.reserve(value.size() + 16);
  for (i = 0; i < value.size();) {
    const text::Rune r = text::DecodeRune(value, i);
    if (r.valid && drawsNothing(r.cp)) {
      appendNotation(out, r.cp);
    } else {
      text::AppendRune(out, r.cp);  // an invalid byte decodes as U+FFFD
    }
    i += static_cast<size_t>(r.len);
  }
  return out;
}

bool alreadyIn(unicode::Form form, std::string_view value) { return unicode::QuickCheckYes(form, value); }

bool sameTextApart(std::string_view before, std::string_view after) {
  if (before == after) return false;
  // A text has just one NFC form, so two different strings both in NFC can't be equivalent; the
  // same holds for NFD below. These checks spare the full normalization, and a false from them
  // only means it has to be done.
  if (alreadyIn(unicode::Form::NFC, before) && alreadyIn(unicode::Form::NFC, after)) return false;
  if (alreadyIn(unicode::Form::NFD, before) && alreadyIn(unicode::Form::NFD, after)) return false;
  return unicode::Normalize(unicode::Form::NFD, before) == unicode::Normalize(unicode::Form::NFD, after);
}

// Walks both sides segment by segment and closes a piece whenever they have produced equally many
// decomposed bytes. For "aé" with U+00E9 against "a", "e", U+0301, both reach 1 after "a" and 4 at
// the end, giving two pieces. The pieces are views into the arguments, which must outlive them.
std::vector<piece> piecesOf(std::string_view before, std::string_view after) {
  std::vector<piece> pieces;
  size_t atBefore = 0, atAfter = 0;        // where each side's next segment starts
  size_t fromBefore = 0, fromAfter = 0;    // where the current piece began
  size_t grownBefore = 0, grownAfter = 0;  // decomposed bytes produced so far
  while (atBefore < before.size() || atAfter < after.size()) {
    // Advances the side that is behind, before going first on a tie. A side that is used up is
    // never stepped, so each turn consumes input.
    if (atBefore >= before.size() || (grownAfter < grownBefore && atAfter < after.size())) {
      const auto [end, grown] = step(after, atAfter);
      atAfter = end;
      grownAfter += grown;
    } else {
      const auto [end, grown] = step(before, atBefore);
      atBefore = end;
      grownBefore += grown;
    }
    // Equal counts mark a true boundary only because the two decompositions are the same bytes.
    if (grownBefore == grownAfter) {
      pieces.push_back(
          {before.substr(fromBefore, atBefore - fromBefore), after.substr(fromAfter, atAfter - fromAfter)});
      fromBefore = atBefore;
      fromAfter = atAfter;
    }
  }
  // Equivalent texts meet at the end and leave nothing here; for others, the unmatched rest
  // becomes one last piece.
  if (fromBefore < before.size() || fromAfter < after.size()) {
    pieces.push_back({before.substr(fromBefore), after.substr(fromAfter)});
  }
  return pieces;
}

std::string writtenOut(std::string_view stretch) {
  std::string out;
  for (size_t i = 0; i < stretch.size();) {
    const text::Rune r = text::DecodeRune(stretch, i);
    const size_t next = i + static_cast<size_t>(r.len);
    // The first character stays readable when more follow: "e" with U+0301 gives e<U+0301>. A lone
    // character has nothing to follow it and is written as notation, so U+212B gives <U+212B>.
    if (i == 0 && next < stretch.size()) {
      out += visible(stretch.substr(0, next));
    } else {
      appendNotation(out, r.cp);
    }
    i = next;
  }
  return out;
}

std::pair<std::string, std::string> pairShown(std::string_view before, std::string_view after) {
  if (!sameTextApart(before, after)) return {visible(before), visible(after)};
  std::string shownBefore, shownAfter;
  for (const piece& p : piecesOf(before, after)) {
    if (p.before == p.after) {
      shownBefore += visible(p.before);
      shownAfter += visible(p.after);
      continue;
    }
    // Spells out the side with more code points, where the split is. On a tie the after side is
    // spelled out: U+00C5 changed to U+212B shows Å against <U+212B>. Writing out just one side
    // keeps the two apart.
    if (text::CountRunes(p.before) > text::CountRunes(p.after)) {
      shownBefore += writtenOut(p.before);
      shownAfter += visible(p.after);
    } else {
      shownBefore += visible(p.before);
      shownAfter += writtenOut(p.after);
    }
  }
  return {std::move(shownBefore), std::move(shownAfter)};
}

}  // namespace vesk::manifestview
