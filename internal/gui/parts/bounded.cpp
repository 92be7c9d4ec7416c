/*
 * Keeps an entry's text within a character filter and a limit, telling a paste from typing by
 * comparing the text before and after a change. A paste that breaks a rule is refused whole by
 * pasted; typing is cut back quietly by bound. The callback set by Bounded asks pasted first and
 * then bound, and a text that passes both unaltered becomes the held text and goes on to the
 * earlier callback. Any other outcome sets the entry's text, which runs the callback again.
 */
#include <algorithm>

#include "internal/gui/parts/field.h"
#include "internal/text/text.h"

namespace vesk::parts {
namespace {

// The characters of a text as byte pieces, an invalid byte being one.
struct Piece {
  // A view into the text that was split, which must outlive the piece.
  std::string_view bytes;
  char32_t cp;
};

std::vector<Piece> Split(std::string_view s) {
  std::vector<Piece> out;
  for (size_t i = 0; i < s.size();) {
    const auto r = text::DecodeRune(s, i);
    out.push_back({s.substr(i, static_cast<size_t>(r.len)), r.cp});
    i += static_cast<size_t>(r.len);
  }
  return out;
}

void Append(std::string& out, const std::vector<Piece>& pieces, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) out += pieces[i].bytes;
}

}  // namespace

bool Digits(char32_t c) { return c >= U'0' && c <= U'9'; }
bool DigitsAndDashes(char32_t c) { return Digits(c) || c == U'-'; }

std::string bound(std::string_view text, int longest, const Takes& takes) {
  std::string out;
  int kept = 0;
  for (const auto& p : Split(text)) {
    // Counts kept characters, so refused ones use up nothing: "1a2b3" with a limit of 2 gives "12"
    // for digits. Zero or less means no limit.
    if (longest > 0 && kept >= longest) break;
    if (takes && !takes(p.cp)) continue;
    out += p.bytes;
    ++kept;
  }
  return out;
}

std::pair<std::string, PasteRefusal> pasted(std::string_view held, std::string_view typed, int longest,
                                            const Takes& takes) {
  const auto was = Split(held);
  const auto now = Split(typed);
  size_t start = 0;
  while (start < was.size() && start < now.size() && was[start].bytes == now[start].bytes) ++start;
  // The common ending never reaches into the common beginning of either text.
  size_t end = 0;
  while (end < was.size() - start && end < now.size() - start &&
         was[was.size() - 1 - end].bytes == now[now.size() - 1 - end].bytes) {
    ++end;
  }
  // From "9123" to "9453" one character matches at each end, so 2 arrived: "45".
  const size_t arrived = now.size() - start - end;
  // One character or none counts as typing and is returned unfiltered; the caller has to run bound
  // on it.
  if (arrived < 2) return {std::string(typed), PasteTaken};
  std::string middle;
  Append(middle, now, start, start + arrived);
  // Trimmed before both checks, so blanks around a paste neither refuse it nor count towards the
  // limit.
  const std::string trimmed(text::TrimSpace(middle));
  const auto inner = Split(trimmed);
  if (takes && std::any_of(inner.begin(), inner.end(), [&](const Piece& p) { return !takes(p.cp); })) {
    return {std::string(held), PasteForeign};
  }
  if (longest > 0 && start + inner.size() + end > static_cast<size_t>(longest)) {
    return {std::string(held), PasteTooLong};
  }
  std::string whole;
  Append(whole, now, 0, start);
  whole += trimmed;
  Append(whole, now, now.size() - end, now.size());
  return {whole, PasteTaken};
}

void Bounded(toolkit::Entry& entry, int longest, Takes takes, std::function<void(PasteRefusal)> refused) {
  // Taken over here, so the entry's own callback must be set before Bounded; setting one
  // afterwards would replace the bounds.
  auto previous = entry.on_changed;
  auto held = std::make_shared<std::string>(bound(entry.Text(), longest, takes));
  toolkit::Entry* e = &entry;  // the callback lives in the entry
  entry.on_changed = [e, held, longest, takes = std::move(takes), refused = std::move(refused),
                      previous = std::move(previous)](const std::string& typed) {
    auto [kept, why] = pasted(*held, typed, longest, takes);
    if (why != PasteTaken) {
      // Setting it back comes through here as an ordinary change.
      e->SetText(*held);
      if (refused) refused(why);
      return;
    }
    if (kept == typed) {
      auto cut = bound(typed, longest, takes);
      if (cut == typed) {
        *held = typed;
        if (previous) previous(typed);
      } else {
        e->SetText(cut);
      }
      return;
    }
    e->SetText(kept);
  };
}

}  // namespace vesk::parts
