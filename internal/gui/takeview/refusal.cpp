// The refusal card's words for each kind of refusal, and the vesk corrupt
// command line of the settings on screen.
#include <array>
#include <map>

#include "internal/commandline/commandline.h"
#include "internal/gui/takeview/takeview.h"

namespace vesk::takeview {

namespace {

// The catalogue keys of one kind of refusal, not the words themselves: RefusalOf looks them up at
// each call. An empty allowed means there is no fixed sentence, so what can be chosen has to come
// from the list the refusal carries.
struct RefusalWords {
  i18n::Key what, why, allowed, instead;
  // True where that list holds layer codes, which the card shows by their labels. Entries that
  // leave it out show the values as they come.
  bool layers = false;
};

// Built on the first call and kept for the life of the program, so the reference stays good. A
// kind missing here is not an error: RefusalOf falls back to unnamed.
const std::map<take::RefusalKind, RefusalWords>& refusalSays() {
  using K = take::RefusalKind;
  static const std::map<K, RefusalWords> says = {
      {K::NoLayers, {"take.refusal.no-layers", "take.refusal.no-layers.why", "", "take.refusal.no-layers.do", true}},
      {K::UnknownLayer,
       {"take.refusal.unknown-layer", "take.refusal.unknown-layer.why", "", "take.refusal.unknown-layer.do", true}},
      {K::UnreadableDelimiter,
       {"take.refusal.delimiter", "take.refusal.delimiter.why", "take.refusal.delimiter.allowed",
        "take.refusal.delimiter.do"}},
      {K::UnknownManifestForm,
       {"take.refusal.manifest-form", "take.refusal.manifest-form.why", "", "take.refusal.manifest-form.do"}},
      {K::UnreadableShare,
       {"take.refusal.share", "take.refusal.share.why", "take.refusal.share.allowed", "take.refusal.share.do"}},
      {K::UnknownPerRow, {"take.refusal.per-row", "take.refusal.per-row.why", "", "take.refusal.per-row.do"}},
      {K::WouldOverwriteSource,
       {"take.refusal.overwrite-source", "take.refusal.overwrite-source.why", "take.refusal.overwrite-source.allowed",
        "take.refusal.overwrite-source.do"}},
      {K::UnknownLocale, {"take.refusal.locale", "take.refusal.locale.why", "", "take.refusal.locale.do"}},
  };
  return says;
}

const RefusalWords unnamed{"take.refusal.unnamed", "take.refusal.unnamed.why", "", "take.refusal.unnamed.do"};

// The separator goes before each part except the first: L2 and L3 with a comma give "L2,L3". An
// empty list gives an empty string, which callers rely on.
std::string joined(const std::vector<std::string>& parts, std::string_view between) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? std::string(between) : "") + parts[i];
  return out;
}

}  // namespace

// The values listed in the refusal win over the fixed sentence of its kind. An unreadable share
// with an empty list gets the sentence about percentages, while an unknown locale with en-US and
// pl-PL gets "en-US, pl-PL".
RefusalCard RefusalOf(const i18n::Catalogue& text, const take::Refusal& refused) {
  const auto& says = refusalSays();
  auto found = says.find(refused.Kind);
  const RefusalWords& w = found == says.end() ? unnamed : found->second;
  RefusalCard card{text.T(w.what), text.T(w.why), "", text.T("take.refusal.instead") + ": " + text.T(w.instead)};
  std::string allowed;
  if (!refused.Allowed.empty()) {
    std::vector<std::string> shown;
    for (const auto& a : refused.Allowed) shown.push_back(w.layers ? damageparts::LayerLabel(text, a) : a);
    allowed = joined(shown, ", ");
  } else if (!w.allowed.empty()) {
    allowed = text.T(w.allowed);
  }
  // The label is added only when something follows it; otherwise Allowed stays empty.
  if (!allowed.empty()) card.Allowed = text.T("take.refusal.allowed") + ": " + allowed;
  return card;
}

// An empty answer does not mean that a run may start: it also comes back while no file is open.
// RefusedNow covers that case by answering true.
std::optional<take::Refusal> Presenter::RefusalNow() const {
  if (!opened_ || !s_.described) return std::nullopt;
  const take::Settings asked = Asked();
  auto r = take::Check(asked, *s_.described);
  // The output is checked only once the settings pass, so one refusal is told at a time and the
  // settings' own comes first.
  if (!r.Refused()) r = take::CheckOutput(path_, asked);
  if (!r.Refused()) return std::nullopt;
  return r;
}

// Built from Asked(), as the run is, so the line names the directory the copy would really go to
// even when none was typed. Values are handed over unquoted.
std::string Presenter::CommandText() const {
  if (path_.empty()) return {};
  const take::Settings a = Asked();
  auto line = commandline::New("corrupt");
  line.Flag("--layers", joined(a.Layers, ","));
  line.Flag("--rows", a.Rows);
  line.Flag("--per-row", a.PerRow);
  line.Flag("--exclude-fields", joined(a.ExcludeFields, ","));
  line.Flag("--delimiter", a.Delimiter);
  line.Flag("--locale", a.Locale);
  line.Flag("--seed", a.Seed);
  line.Flag("--out", a.Out);
  line.Flag("--manifest", a.Manifest);
  line.Switch("--overwrite", a.Overwrite);
  line.Argument(path_);
  return line.String();
}

// False when there is no clipboard or no open path, and the clipboard is then left as it was.
bool Presenter::CopyCommand() {
  if (!s_.clipboard) return false;
  const std::string line = CommandText();
  if (line.empty()) return false;
  s_.clipboard->SetContent(line);
  return true;
}

}  // namespace vesk::takeview
