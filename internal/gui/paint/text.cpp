/*
 * Makes two families of text. Text objects take their colour from a token and their size from a
 * rung, and all pass through Styled; labels and table cells leave both to the toolkit's theme.
 * Paragraph and Cut share one quiet label and differ in what happens to words wider than their
 * place: the first wraps, the second ends in an ellipsis. A table cell is made empty by TableCell
 * and gets its words from SetTableCell.
 */
#include "internal/gui/paint/text.h"

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/icon.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/app.h"
#include "internal/text/text.h"

namespace vesk::paint {

std::shared_ptr<toolkit::Text> Styled(std::string_view words, std::string_view rung, std::string_view token,
                                      toolkit::TextStyle style) {
  auto t = std::make_shared<toolkit::Text>(std::string(words), Ink(token), theme::TypeSize(rung));
  t->style = style;
  return t;
}

std::shared_ptr<toolkit::Text> Text(std::string_view words, std::string_view rung, std::string_view token) {
  return Styled(words, rung, token, {});
}

std::shared_ptr<toolkit::Text> Strong(std::string_view words, std::string_view rung, std::string_view token) {
  return Styled(words, rung, token, {.bold = true});
}

std::shared_ptr<toolkit::Text> Mono(std::string_view words, std::string_view rung, std::string_view token) {
  return Styled(words, rung, token, {.monospace = true});
}

std::shared_ptr<toolkit::Text> Cuts(std::shared_ptr<toolkit::Text> text) {
  // Sets the flag on the object passed in and returns that same object, so other holders of it see
  // it cut as well; null passes through.
  if (text) text->cut = true;
  return text;
}

std::shared_ptr<toolkit::Text> Caption(std::string_view words) {
  // The capitals are in the words themselves, so a caption measures as it is drawn: "size" has the
  // width of "SIZE".
  return Strong(text::ToUpper(words), "type.label", "text.caption");
}

namespace {

std::shared_ptr<toolkit::Label> Quiet(std::string words) {
  auto l = std::make_shared<toolkit::Label>(std::move(words));
  l->SetImportance(toolkit::Importance::Low);  // the toolkit's "disabled" colour
  l->SetSizeName("type.body");
  return l;
}

}  // namespace

std::shared_ptr<toolkit::Label> Paragraph(std::string words) {
  auto l = Quiet(std::move(words));
  l->SetWrapping(toolkit::Wrapping::Word);
  return l;
}

std::shared_ptr<toolkit::Label> Cut(std::string words) {
  auto l = Quiet(std::move(words));
  l->SetTruncation(toolkit::Truncation::Ellipsis);
  return l;
}

// The sample has a capital and a descender, so it reaches both above and below the baseline.
float BodyLine() { return toolkit::MeasureText("Ag", theme::TypeSize("type.body"), {}).height; }

std::shared_ptr<toolkit::RichText> TableCell() {
  auto cell = std::make_shared<toolkit::RichText>(std::vector<toolkit::TextSegment>{{"", {}}});
  cell->SetWrapping(toolkit::Wrapping::Off);
  cell->SetTruncation(toolkit::Truncation::Ellipsis);
  return cell;
}

void SetTableCell(const toolkit::Object& cell, std::string words) {
  auto rich = std::dynamic_pointer_cast<toolkit::RichText>(cell);
  // The cast gives null for an object of another type and for a null cell, so both end here.
  if (!rich) return;
  // Replaces the whole list of segments, so nothing of the cell's earlier words remains.
  rich->SetSegments({{std::move(words), {}}});
  rich->Refresh();
}

toolkit::Object Points(std::string_view mark, std::vector<toolkit::Object> items) {
  std::vector<toolkit::Object> rows;
  rows.reserve(items.size());
  // Taken by reference so that each item can be moved into its row; the vector is the function's
  // own.
  for (auto& item : items) {
    // A box of one object keeps the mark at the top, level with the item's first line.
    auto lead = toolkit::NewVBox(
        {Pad("hairline", "hairline", "hairline", "tight", Text(mark, "type.body", "text.secondary"))});
    rows.push_back(Lead(lead, std::move(item)));
  }
  return Column("hairline", std::move(rows));
}

}  // namespace vesk::paint
