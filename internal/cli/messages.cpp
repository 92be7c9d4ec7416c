// The small wording helpers the reports of generate share with the other
// commands.
#include "internal/cli/generate.h"

namespace vesk::cli {

// Only exactly 1 keeps the singular: for the word "row", 0 gives "0 rows" and 2 gives "2 rows".
// The word must form its plural with a plain s.
std::string counted(int64_t number, std::string_view word) {
  if (number == 1) return "1 " + std::string(word);
  return std::to_string(number) + " " + std::string(word) + "s";
}

// An empty list gives an empty string, one name stands alone, and three names give "a, b and c".
std::string listOf(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
    out += names[i];
  }
  return out;
}

void sayTidied(streams& s, const std::vector<std::string>& finals) {
  for (const auto& final : finals) {
    s.note("a run that no longer exists had left an unfinished " + final +
           " behind, stopped before it could tidy up; that was removed before this run wrote it");
  }
}

std::string impliedLine(const generate::Implied& implied) {
  return implied.Entity + ": " + implied.Rule.Field + " follows " + listOf(implied.Rule.With) +
         ", though no rule says so";
}

// The verb changes with the number too, which counted cannot do, so both wordings are spelled out:
// 1 takes "was", 3 takes "were".
std::string uncheckedHeadline(size_t count, bool detailHidden) {
  std::string out = count == 1 ? std::string("1 declaration was not checked")
                               : std::to_string(count) + " declarations were not checked";
  if (detailHidden) out += ". Run without --quiet to see which.";
  return out;
}

// An empty list prints nothing, so this never announces 0 declarations.
void writeUnchecked(streams& s, const std::vector<recipe::Unchecked>& notes) {
  if (notes.empty()) return;
  s.warn(uncheckedHeadline(notes.size(), s.level == verbosity::levelQuiet));
  for (const auto& n : notes) s.detail(n.Where + ": " + n.What + " - " + n.Reason);
}

}  // namespace vesk::cli
