/*
 * Builds the short sentences the command reports share, and writes unchecked declarations out as
 * one warning followed by their details.
 */
#include "internal/cli/wording.h"

#include "internal/fault/fault.h"

namespace vesk::cli {

std::string counted(int64_t number, std::string_view word) {
  std::string out = std::to_string(number) + " ";
  out += word;
  // Exactly 1 stays singular, so 0 and -1 both take the "s". The word itself must form its plural
  // with a plain "s".
  if (number != 1) out += "s";
  return out;
}

std::string impliedLine(const generate::Implied& implied) {
  return implied.Entity + ": " + implied.Rule.Field + " follows " + fault::Listed(implied.Rule.With) +
         ", though no rule says so";
}

std::string uncheckedHeadline(int64_t count, bool detailHidden) {
  std::string out = count == 1 ? "1 declaration was not checked"
                               : std::to_string(count) + " declarations were not checked";
  if (detailHidden) out += ". Run without --quiet to see which.";
  return out;
}

void writeUnchecked(streams& s, const std::vector<recipe::Unchecked>& notes) {
  if (notes.empty()) return;
  // The headline takes the quiet level as a flag so that it can name the way to see the notes.
  s.warn(uncheckedHeadline(static_cast<int64_t>(notes.size()), s.level == verbosity::levelQuiet));
  for (const auto& n : notes) s.detail(n.Where + ": " + n.What + " - " + n.Reason);
}

}  // namespace vesk::cli
