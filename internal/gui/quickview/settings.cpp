// The setting fields, the count field's note and the value list's words.
#include <string>

#include "internal/gui/quickview/quickview.h"
#include "internal/text/text.h"

namespace vesk::quickview {

namespace {

// The words with each "%d" filled by the next number, in order.
std::string Filled(std::string words, std::initializer_list<int64_t> numbers) {
  // The search goes on behind each inserted number: "%d to %d" with 1 and 5 gives "1 to 5".
  // Numbers left over are ignored, and a "%d" left over stays in the words.
  size_t from = 0;
  for (int64_t n : numbers) {
    const size_t at = words.find("%d", from);
    if (at == std::string::npos) break;
    const std::string d = std::to_string(n);
    words.replace(at, 2, d);
    from = at + d.size();
  }
  return words;
}

}  // namespace

const std::map<std::string, SettingField>& SettingFields() {
  // Built on the first call and never deleted, so the returned reference stays valid until the
  // program ends.
  static const auto* fields = new std::map<std::string, SettingField>{
      {"pattern",
       {"quick.label.pattern", "quick.note.pattern", "quick.refused.pattern", static_cast<int>(quick::PatternLongest),
        quick::PatternTakes, "PL-?\?\?-#####-**"}},
  };
  return *fields;
}

std::string SettingRefusedSays(const i18n::Catalogue& text, std::string_view name) {
  const auto& fields = SettingFields();
  const auto it = fields.find(std::string(name));
  // A name without an entry gets the general refusal, which has no length to fill in.
  if (it == fields.end()) return text.T("quick.refused.setting-value");
  return Filled(text.T(it->second.Refused), {it->second.Longest});
}

std::string CountNote(const i18n::Catalogue& text) { return Filled(text.T("quick.note.count"), {1, mostShown}); }

// The appended 0 makes the text one digit longer than mostShown itself.
std::string CountSample() { return std::to_string(mostShown) + "0"; }

std::string CountedValues(const i18n::Catalogue& text, size_t count) {
  return text.Counted(static_cast<int64_t>(count), "quick.heading.value-counted", "quick.heading.values-counted");
}

size_t LongestAt(const std::vector<std::string>& values) {
  size_t best = 0, most = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    // Counts characters, not bytes: "żółw" is 4, though it takes 7 bytes in UTF-8.
    const size_t n = text::CountRunes(values[i]);
    // On a tie the first value wins. An empty list also gives 0, so the caller must check for
    // values before using the index.
    if (n > most) {
      most = n;
      best = i;
    }
  }
  return best;
}

std::string RowHint(const i18n::Catalogue& text, bool confirming, bool hovered) {
  // A running confirmation goes before hovering, so a row just copied says so while the pointer is
  // still on it.
  if (confirming) return text.T("quick.copied");
  if (hovered) return text.T("quick.copy");
  return "";
}

}  // namespace vesk::quickview
