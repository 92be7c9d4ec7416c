// "What this file holds": the card's words for an open file.
#include <map>

#include "internal/gui/prose/prose.h"
#include "internal/gui/takeview/takeview.h"
#include "internal/gui/toolkit/text.h"

namespace vesk::takeview {

namespace {

// A recognised scheme wins over the type. Without one, the type is named as it stands, except that
// "string" is worded as plain text.
ColumnRow columnOf(const i18n::Catalogue& text, const infer::Finding& f) {
  std::string as = f.Scheme;
  if (as.empty()) as = f.Type == "string" ? text.T("take.file.plain-text") : f.Type;
  return {f.Field, text.T("take.file.taken-for") + " " + as};
}

}  // namespace

// Groups stand in the order in which their basis first appears, and columns keep their file order
// inside a group. With bases A, B, A for id, pesel and code, the groups are id with code, then
// pesel.
std::vector<BasisGroup> Grouped(const i18n::Catalogue& text, const std::vector<infer::Finding>& findings) {
  std::vector<BasisGroup> groups;
  std::map<std::string, size_t> at;
  for (const auto& f : findings) {
    // The current size is the index the new group is about to get; for a basis seen before,
    // try_emplace leaves the old index alone.
    auto [it, fresh] = at.try_emplace(f.Basis, groups.size());
    if (fresh) {
      // Columns without a basis share one group too, with an empty reason.
      groups.push_back({{}, f.Basis.empty() ? std::string() : text.T("take.file.because") + " " + f.Basis});
    }
    groups[it->second].Rows.push_back(columnOf(text, f));
  }
  return groups;
}

Account AccountOf(const i18n::Catalogue& text, const take::Opened& file) {
  Account a;
  auto table = file.Table();
  const auto columns = static_cast<int64_t>(table.Columns.size());
  a.Entity = table.Entity;
  a.Counts = Shape(text, table.Rows, columns);
  if (columns == 1) a.Warnings.push_back(text.T("take.file.one-column"));
  if (file.HadByteOrderMark()) a.Warnings.push_back(text.T("take.file.byte-order-mark"));
  // Left empty when the source is already written the way the copy will be.
  if (file.WrittenOtherwise()) a.WrittenAs = prose::Standalone(take::WrittenAs);
  a.ColumnsCaption = text.T("take.file.columns");

  const auto& findings = file.Shape().Findings();
  size_t schemed = 0;
  for (const auto& f : findings) schemed += f.Scheme.empty() ? 0 : 1;
  // The notice counts every column, also those past the listed ones.
  std::vector<infer::Finding> shown(findings.begin(),
                                    findings.begin() + static_cast<long>(std::min(findings.size(), columnsListed)));
  a.Groups = Grouped(text, shown);
  // With 60 columns and 50 listed, this says 10.
  if (findings.size() > columnsListed) {
    a.More = text.T("take.file.more.columns") + ": " + std::to_string(findings.size() - columnsListed);
  }
  // Rests on the count over all findings, so a scheme in an unlisted column is enough to keep this
  // notice away.
  if (schemed == 0) a.NothingRecognised = text.T("take.file.nothing-recognised");
  for (const auto& r : file.Shape().Relations()) {
    a.Relations.push_back(toolkit::Isolated(r.Field) + " " + text.T("take.file.agrees-with") + " " +
                          toolkit::Isolated(r.With) + " " + r.Kind + ", " +
                          text.T("take.file.because") + " " + r.Basis);
  }
  a.NothingDeclared = text.T("take.file.nothing-declared");
  a.NotToldTitle = text.T("take.file.not-worked-out");
  a.NotToldIntro = text.T("take.file.not-inferred");
  for (const auto& s : file.NotInferred()) a.NotTold.push_back(prose::Standalone(s));
  a.Point = text.T("take.file.point");
  return a;
}

}  // namespace vesk::takeview
