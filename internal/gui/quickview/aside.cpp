// The aside: what the chosen generator produces in the chosen locale.
#include <string>

#include "internal/adapter/unicode/unicode.h"
#include "internal/gui/quickview/quickview.h"
#include "internal/gui/theme/theme.h"
#include "internal/text/text.h"

namespace vesk::quickview {

// The aside's width less one group step on either side: 330 - 2 * 16 = 298.
float MaskRoom() { return asideWidth - 2 * theme::StepOf("group"); }

namespace {

bool LetterOrDigit(char32_t cp) {
  return unicode::IsLetter(cp) || unicode::CategoryOf(cp) == unicode::Category::Nd;
}

// The first flag that holds decides the pill, so the order of the checks matters when a
// description has several set; with none set the warning is shown.
Pill RangePill(const i18n::Catalogue& text, const quick::Description& d) {
  if (d.Unissued) {
    return {text.T("quick.about.unissued"), "state.success", "check", text.T("quick.about.range.unissued")};
  }
  if (d.ReservedRange) {
    return {text.T("quick.about.harbour"), "state.success", "shield-check", text.T("quick.about.range.reserved")};
  }
  if (d.TestForm) {
    return {text.T("quick.about.test-only"), "state.success", "check", text.T("quick.about.range.test-only")};
  }
  return {text.T("quick.about.range"), "state.warning", "triangle-alert", text.T("quick.about.range.none")};
}

}  // namespace

// With room for ten characters "000-00-0000" is cut into "000-", "00-" and "0000"; the first two
// make 7, the third would make 11, so it starts a new line.
std::vector<std::string> MaskLines(std::string_view mask, const std::function<bool(std::string_view)>& fits) {
  if (fits(mask)) return {std::string(mask)};
  std::vector<std::string> pieces;
  std::string piece;
  for (size_t i = 0; i < mask.size();) {
    const text::Rune r = text::DecodeRune(mask, i);
    // At least one byte is taken each time, or the loop would never end.
    const size_t len = static_cast<size_t>(r.len > 0 ? r.len : 1);
    piece.append(mask.substr(i, len));
    i += len;
    if (!(r.valid && LetterOrDigit(r.cp))) {
      pieces.push_back(std::move(piece));
      piece.clear();
    }
  }
  pieces.push_back(std::move(piece));
  std::vector<std::string> lines;
  std::string line;
  for (const auto& p : pieces) {
    // An empty line takes its piece unmeasured, so a run wider than the room stands whole.
    if (line.empty() || fits(line + p)) {
      line += p;
    } else {
      lines.push_back(std::move(line));
      line = p;
    }
  }
  lines.push_back(std::move(line));
  return lines;
}

std::optional<Aside> AsideOf(const i18n::Catalogue& text, std::string_view generator, std::string_view locale,
                             const std::function<bool(std::string_view)>& fits) {
  if (generator.empty()) return std::nullopt;
  const quick::Description d = quick::Describe(generator, locale);
  Aside a;
  a.Heading = std::string(generator);
  a.Produces = d.Produces;
  if (!d.Scheme.empty()) a.Produces += " (" + d.Scheme + ")";
  for (const auto& code : d.Countries) a.Countries.push_back(text.T("country." + code));
  a.Scheme = !d.Scheme.empty();
  // Without a scheme the masks, length, check digit and range keep their defaults.
  if (a.Scheme) {
    for (const auto& m : d.Masks) {
      for (auto& l : MaskLines(m, fits)) a.MaskLines.push_back(std::move(l));
    }
    if (!d.Masks.empty()) a.Length = Length(text, d.Masks);
    a.CheckDigit = text.T(d.CheckDigit ? "quick.about.check-digit.carried" : "quick.about.check-digit.none");
    a.Range = RangePill(text, d);
  }
  // Set with or without a scheme, so either kind of generator can give its reason.
  a.Unavailable = d.Unavailable;
  return a;
}

}  // namespace vesk::quickview
