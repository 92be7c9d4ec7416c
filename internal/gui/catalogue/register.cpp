/*
 * Builds the sample controls that the catalogue shows, one for each variant of each control. The
 * functions at the end, from buttons() to questions(), return tables that tie a control's name and
 * text key to a set of states and to its variants, and each variant carries a builder. A builder
 * runs later, when it is given the text catalogue and the samples, and makes fresh controls. It
 * returns the control, the object to place, and, where those two are only the on-screen object of
 * a larger piece, that piece as the third value.
 */
#include <algorithm>
#include <cmath>

#include "internal/gui/catalogue/catalogue.h"
#include "internal/gui/paint/box.h"
#include "internal/gui/paint/control.h"
#include "internal/gui/paint/paint.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/parts/button.h"
#include "internal/gui/parts/check.h"
#include "internal/gui/parts/command.h"
#include "internal/gui/parts/disclosure.h"
#include "internal/gui/parts/editor.h"
#include "internal/gui/parts/field.h"
#include "internal/gui/parts/keytable.h"
#include "internal/gui/parts/question.h"
#include "internal/gui/parts/rows.h"
#include "internal/gui/parts/select.h"
#include "internal/gui/parts/standing.h"
#include "internal/gui/parts/taprow.h"
#include "internal/gui/parts/valuelist.h"
#include "internal/gui/pick/pick.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/quick/quick.h"

namespace vesk::catalogue {
namespace {

using textPicker = std::string (*)(const Samples&);
// These pickers let one builder serve several variants: the table names the picker, and the
// builder calls it once the samples are there.
std::string nothing(const Samples&) { return ""; }
std::string extreme(const Samples& s) { return s.Extreme; }
// The underscore is needed because long is a keyword.
std::string long_(const Samples& s) { return s.Long; }
std::string severalLines(const Samples& s) { return s.Lines; }

// For a control that is placed as it is, without a floor or a frame around it, so control and
// placed object are one and there is no further piece to hand back.
built same(Object o) { return {o, o, nullptr}; }

// ---- Buttons, choosers, check boxes -------------------------------------------

builder button(bool filled, std::string icon) {
  // The captures are copies because the lambda is stored in a table and runs after button() has
  // returned.
  return [filled, icon](const i18n::Catalogue&, const Samples& s) {
    auto b = filled ? parts::NewPrimaryButton(s.Word, nullptr) : parts::NewButton(s.Word, nullptr);
    if (!icon.empty()) b->ShowIcon(icon);
    return same(b);
  };
}

// place(false) and place(true) differ in Current alone, so the two samples show just what that
// flag changes.
builder place(bool current) {
  return [current](const i18n::Catalogue&, const Samples& s) {
    auto b = parts::NewButton(s.Word, nullptr);
    b->Leading = true;
    b->Plain = true;
    b->Current = current;
    // Last, as it redraws the face with the looks above.
    b->ShowIcon("zap");
    return same(b);
  };
}

built longButton(const i18n::Catalogue&, const Samples& s) { return same(parts::NewButton(s.Long, nullptr)); }

builder chooser(bool chosen) {
  return [chosen](const i18n::Catalogue&, const Samples& s) {
    auto c = parts::NewSelect(s.Values, nullptr);
    // front() on an empty list is undefined, so without values the chooser stays unselected even
    // when chosen is set.
    if (chosen && !s.Values.empty()) c->SetSelected(s.Values.front());
    return same(c);
  };
}

// The long text is added to a copy of the sample values, so the value selected below is one of the
// options and the shared samples stay unchanged.
built longChooser(const i18n::Catalogue&, const Samples& s) {
  auto options = s.Values;
  options.push_back(s.Long);
  auto c = parts::NewSelect(std::move(options), nullptr);
  // Selects by s.Long and not by options.back(), as options has been moved from by now.
  c->SetSelected(s.Long);
  return same(c);
}

builder check(bool on) {
  return [on](const i18n::Catalogue&, const Samples& s) {
    auto c = parts::NewCheck(s.Word, nullptr);
    c->SetChecked(on);
    return same(c);
  };
}

built longCheck(const i18n::Catalogue&, const Samples& s) { return same(parts::NewCheck(s.Long, nullptr)); }

// ---- Text fields and editors --------------------------------------------------

Object fieldPlaced(const std::shared_ptr<parts::FieldEntry>& e, float least) {
  // Only the width gets a floor here; the 0 sets none for the height.
  return paint::AtLeast(least, 0, parts::Standing(parts::Field(e)));
}

// The floor is measured from s.Word whatever pick returns, so the empty, extreme and long fields
// get the same least width and can be compared. A long text does not raise it.
builder field(textPicker pick) {
  return [pick](const i18n::Catalogue&, const Samples& s) {
    auto e = parts::NewFieldEntry();
    e->SetText(pick(s));
    return built{e, fieldPlaced(e, paint::FieldWidth(s.Word)), nullptr};
  };
}

// Here the floor comes from the hint and not from s.Word, so the field is measured for the text it
// has to show. The text itself is never set, which leaves the placeholder in view.
built hinted(const i18n::Catalogue& text, const Samples&) {
  auto e = parts::NewFieldEntry();
  const std::string hint = text.T("take.setting.out-hint");
  e->SetPlaceHolder(hint);
  return {e, fieldPlaced(e, paint::FieldWidth(hint)), nullptr};
}

// The note under the quick-values count field: "1 to 100000".
std::string countNote(const i18n::Catalogue& text) {
  std::string words = text.T("quick.note.count");
  // Each round replaces the first "%d" still in the text, so 1 goes to the first placeholder and
  // the limit to the second. The int64_t{1} gives both entries the same type, without which the
  // braced list would not compile.
  for (const int64_t n : {int64_t{1}, quick::MostShownAtOnce}) {
    // A translation with fewer placeholders is left as it is once they run out; the 2 is the
    // length of "%d".
    if (const size_t at = words.find("%d"); at != std::string::npos) words.replace(at, 2, std::to_string(n));
  }
  return words;
}

built notedField(const i18n::Catalogue& text, const Samples& s) {
  auto e = parts::NewFieldEntry();
  e->SetText(s.Word);
  return {e, paint::AtLeast(paint::FieldWidth(s.Word), 0, parts::Noted(e, countNote(text))), nullptr};
}

// Starts from notedField so that the two samples differ only in the invalid mark. The cast is
// unchecked: it holds because notedField puts a FieldEntry in the control slot, and must change
// along with it.
built refusedField(const i18n::Catalogue& text, const Samples& s) {
  built b = notedField(text, s);
  std::static_pointer_cast<parts::FieldEntry>(b.control)->SetInvalid(true);
  return b;
}

// Tall enough to show a recipe's first lines, as the recipe screen's editor does.
constexpr float EditorSampleHeight = 150;

// A word's width of text wraps nearly every line of a recipe: the text is
// at least as wide as a recipe's short lines ("    count: 10"), so that only
// the long ones wrap, and three states still stand side by side.
constexpr int EditorSampleColumns = 13;

// The text width is the larger of the sample word and 13 monospace columns, and the frame's own
// least width is added to it. With 104 for the columns, 90 for the word and 20.5 for the frame,
// that is 124.5, rounded up to 125. The editor's text plays no part in the floor, so the editor
// samples all get the same one.
Object editorSized(const std::shared_ptr<parts::Editor>& e, const Samples& s) {
  Object framed = e->Framed();
  // Zeros stand for any 13 characters, since in a monospace face they are equally wide.
  const float text = std::max(paint::FieldWidth(s.Word),
                              paint::Mono(std::string(EditorSampleColumns, '0'), "type.body", "text.primary")
                                  ->MinSize()
                                  .width);
  return paint::AtLeast(std::ceil(text + framed->MinSize().width), EditorSampleHeight, framed);
}

builder editor(textPicker pick) {
  return [pick](const i18n::Catalogue&, const Samples& s) {
    auto e = parts::NewEditor(nullptr);
    e->SetText(pick(s));
    return built{e, editorSized(e, s), nullptr};
  };
}

// Uses the same s.Lines and sizing as the plain several-lines sample, so the mark is the only
// difference between them.
built markedEditor(const i18n::Catalogue&, const Samples& s) {
  auto e = parts::NewEditor(nullptr);
  e->SetText(s.Lines);
  e->MarkLines({1});
  return {e, editorSized(e, s), nullptr};
}

// ---- Lists and values ---------------------------------------------------------

built table(const i18n::Catalogue&, const Samples& s) {
  // Row 0 of the sample is the header and the rest is the body. Four sample rows give shown = 3,
  // and an empty sample gives 0 and not -1.
  const auto rows = s.Table;
  const int columns = rows.empty() ? 0 : static_cast<int>(rows.front().size());
  const int shown = std::max(0, static_cast<int>(rows.size()) - 1);
  // Reads a cell by sample row, header included. Anything out of range is an empty text, so rows
  // shorter than the header are allowed. The rows are captured by value because the table keeps
  // these callbacks after this function returns.
  auto at = [rows](int row, int col) -> std::string {
    if (row < 0 || row >= static_cast<int>(rows.size())) return "";
    const auto& r = rows[static_cast<size_t>(row)];
    return col >= 0 && col < static_cast<int>(r.size()) ? r[static_cast<size_t>(col)] : "";
  };
  // Body rows are counted from 0 without the header, hence the + 1: body row 0 reads sample row 1.
  auto t = parts::NewKeyTable([shown, columns] { return std::pair{shown, columns}; },
                              [] { return paint::TableCell(); },
                              [at](toolkit::TableCellID id, const Object& o) { paint::SetTableCell(o, at(id.row + 1, id.col)); },
                              nullptr);
  t->ShowHeaderRow([] { return paint::TableCell(); },
                   [at](toolkit::TableCellID id, const Object& o) { paint::SetTableCell(o, at(0, id.col)); });
  std::vector<float> widths;
  float total = 0;
  for (int c = 0; c < columns; ++c) {
    float w = 0;
    // Starts at row 0 so that a header wider than its column's values still fits.
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) w = std::max(w, paint::FieldWidth(at(r, c)));
    widths.push_back(w);
    total += w;
  }
  t->Widths(widths, -1);
  // The table, the value list and the scrolled area share this height floor.
  const float high = theme::CatalogueAreaRows * paint::StandingHeight;
  return {t, paint::AtLeast(total, high, t->Framed()), nullptr};
}

// "quick.copy" while the pointer is on the row, else nothing.
std::string rowHint(const std::string& copy, bool hovered) { return hovered ? copy : ""; }

builder valueRow(size_t at) {
  return [at](const i18n::Catalogue& text, const Samples& s) {
    // Without sample values the row falls back to the word, as front() needs a non-empty list.
    const std::string value = s.Values.empty() ? s.Word : s.Values.front();
    // The row gets a function and not a finished face, so the face can be built again for each
    // hover state. The 1 is the number of digits for the row number, which is enough for the
    // indices 0 and 1 used in values().
    auto row = parts::NewTapRow(
        [at, value, hint = text.T("quick.copy")](bool hovered) {
          return parts::RowFace(at, 1, value, hovered, rowHint(hint, hovered));
        },
        nullptr);
    return same(row);
  };
}

// Repeats the sample values four times to get a longer list: three values make 12 rows. The digits
// are worked out once from that total and passed to every row, so the number column does not
// change from row to row.
built valueList(const i18n::Catalogue& text, const Samples& s) {
  std::vector<std::string> all;
  for (int i = 0; i < 4; ++i) all.insert(all.end(), s.Values.begin(), s.Values.end());
  const int digits = parts::DigitsOf(all.size());
  auto list = parts::NewValueList();
  // Called with an existing row object and the index it is to show, so rows can be reused. The
  // whole list is captured by value because the callback outlives this function.
  list->Hold(static_cast<int>(all.size()), 0, [all, digits, hint = text.T("quick.copy")](const Object& row, int at) {
    auto tap = std::dynamic_pointer_cast<parts::TapRow>(row);
    // An object that is not a TapRow is left untouched.
    if (!tap) return;
    const size_t i = static_cast<size_t>(at);
    // The new face takes its own copy of the value, so it does not depend on the list's lifetime.
    tap->Rebind(
        [i, digits, value = all[i], hint](bool hovered) {
          return parts::RowFace(i, digits, value, hovered, rowHint(hint, hovered));
        },
        nullptr);
  });
  return {list, paint::AtLeast(0, theme::CatalogueAreaRows * paint::StandingHeight, list->Framed()), nullptr};
}

// ---- Areas --------------------------------------------------------------------

Object lines(const std::string& text) {
  // Splits at each newline and makes one text object per piece. "a\nb" gives "a" and "b", "a\n"
  // gives "a" and an empty line, and an empty text gives one empty line, so the column has at
  // least one row.
  std::vector<Object> each;
  size_t from = 0;
  while (true) {
    const size_t end = text.find('\n', from);
    each.push_back(paint::Text(text.substr(from, end == std::string::npos ? std::string::npos : end - from), "type.body",
                               "text.primary"));
    if (end == std::string::npos) break;
    // This may equal the text's length after a final newline, which find and substr both accept.
    from = end + 1;
  }
  return paint::Column("tight", std::move(each));
}

built scroll(const i18n::Catalogue&, const Samples& s) {
  auto area = parts::NewKeyScroll(paint::PadAll("tight", lines(s.Lines)));
  return {area, paint::AtLeast(0, theme::CatalogueAreaRows * paint::StandingHeight, area->Framed()), nullptr};
}

builder disclosure(bool open) {
  return [open](const i18n::Catalogue&, const Samples& s) {
    std::string body;
    // Joins the values with newlines between them but none at the front, so lines() splits them
    // back into one row per value.
    for (size_t i = 0; i < s.Values.size(); ++i) body += (i ? "\n" : "") + s.Values[i];
    auto d = parts::NewDisclosure(s.Word, lines(body));
    if (open) d->Open();
    // Control and placed object are both the on-screen object; the disclosure itself goes along as
    // the third value.
    return built{d->OnScreen(), d->OnScreen(), d};
  };
}

// ---- Commands and questions ---------------------------------------------------

builder command(bool noted) {
  return [noted](const i18n::Catalogue& text, const Samples& s) {
    // Left unset, the optional means no sentence, which is not the same as an empty one.
    std::optional<std::string> note;
    if (noted) note = s.Word;
    auto c = parts::NewCommandLine(text.T("command.copy"), text.T("command.copied"), [] {}, note);
    // With a sentence the command is short, so that the sentence is what the sample shows. Without
    // one the command is the long and the extreme text together.
    c->SetText(noted ? s.Word : s.Long + " " + s.Extreme);
    return built{c->OnScreen(), c->OnScreen(), c};
  };
}

// There is one reply for each sample value, so the "three answers" variant in questions() fits
// only while the samples hold three values.
built question(const i18n::Catalogue&, const Samples& s) {
  std::vector<parts::Reply> replies;
  for (const auto& v : s.Values) replies.push_back({v, nullptr});
  auto q = parts::NewQuestion(s.Long, std::move(replies));
  return {q->OnScreen(), q->OnScreen(), q};
}

// The two variants share the long path text and differ only in the refusal passed to the dialog.
builder savedTo(bool refused) {
  return [refused](const i18n::Catalogue& text, const Samples& s) {
    auto q = pick::SaveDialog(text, s.Long, refused ? text.T("pick.save.not-whole") : "", pick::QuestionFaces());
    return built{q->OnScreen(), q->OnScreen(), q};
  };
}

built waiting(const i18n::Catalogue& text, const Samples&) {
  auto q = pick::Waiting(text, [] {});
  return {q->OnScreen(), q->OnScreen(), q};
}

}  // namespace

// The state set is given by address and belongs to the whole control, so every variant in the list
// shares it. It has to match what the builders return, because apply() refuses a state whose
// interface the control lacks.
std::vector<control> buttons() {
  return {{"Button",
           "catalogue.control.button",
           &pressable,
           {
               {"catalogue.variant.outlined", false, false, button(false, "")},
               {"catalogue.variant.icon", false, false, button(false, "copy")},
               {"catalogue.variant.filled", false, false, button(true, "")},
               {"catalogue.variant.place", false, false, place(false)},
               {"catalogue.variant.current", false, false, place(true)},
               {"catalogue.variant.long.label", true, false, longButton},
           }}};
}

std::vector<control> choosers() {
  return {{"Select",
           "catalogue.control.select",
           &pressable,
           {
               {"catalogue.variant.nothing", false, false, chooser(false)},
               {"catalogue.variant.chosen", false, false, chooser(true)},
               {"catalogue.variant.long.value", true, false, longChooser},
           }}};
}

std::vector<control> checks() {
  return {{"Check",
           "catalogue.control.check",
           &pressable,
           {
               {"catalogue.variant.off", false, false, check(false)},
               {"catalogue.variant.on", false, false, check(true)},
               {"catalogue.variant.long.label", true, false, longCheck},
           }}};
}

// Fields use typeable, which has no pressed state.
std::vector<control> texts() {
  return {{"FieldEntry",
           "catalogue.control.field",
           &typeable,
           {
               {"catalogue.variant.empty", false, false, field(nothing)},
               {"catalogue.variant.hinted", true, false, hinted},
               {"catalogue.variant.noted", false, false, notedField},
               {"catalogue.variant.refused", false, false, refusedField},
               {"catalogue.variant.extreme", false, false, field(extreme)},
               {"catalogue.variant.long.value", false, false, field(long_)},
           }}};
}

std::vector<control> editors() {
  return {{"Editor",
           "catalogue.control.editor",
           &writable,
           {
               {"catalogue.variant.empty", false, false, editor(nothing)},
               {"catalogue.variant.lines", false, false, editor(severalLines)},
               {"catalogue.variant.marked.line", false, false, markedEditor},
           }}};
}

std::vector<control> lists() {
  return {{"KeyTable", "catalogue.control.table", &focusable, {{"catalogue.variant.rows", true, false, table}}}};
}

// The single rows are shown with and without the pointer, the whole list with and without the
// focus, so they are two controls with a set each.
std::vector<control> values() {
  return {{"TapRow",
           "catalogue.control.taprow",
           &hoverable,
           {
               {"catalogue.variant.unbanded", true, true, valueRow(0)},
               {"catalogue.variant.banded", true, true, valueRow(1)},
           }},
          {"ScrolledRows", "catalogue.control.values", &focusable, {{"catalogue.variant.rows", true, true, valueList}}}};
}

// The disclosure's variants are open and closed, set by its builder, and still shows each of them
// at rest only.
std::vector<control> areas() {
  return {{"KeyScroll", "catalogue.control.scroll", &focusable, {{"catalogue.variant.overflowed", true, false, scroll}}},
          {"Disclosure",
           "catalogue.control.disclosure",
           &still,
           {
               {"catalogue.variant.closed", true, false, disclosure(false)},
               {"catalogue.variant.opened", true, false, disclosure(true)},
           }}};
}

std::vector<control> commands() {
  return {{"CommandLine",
           "catalogue.control.command",
           &still,
           {
               {"catalogue.variant.long.value", true, true, command(false)},
               {"catalogue.variant.with.sentence", true, true, command(true)},
           }}};
}

std::vector<control> questions() {
  return {{"Question",
           "catalogue.control.question",
           &still,
           {
               {"catalogue.variant.three.answers", true, false, question},
               {"catalogue.variant.long.value", true, false, savedTo(false)},
               {"catalogue.variant.refused", true, false, savedTo(true)},
               {"catalogue.variant.one.answer", true, false, waiting},
           }}};
}

}  // namespace vesk::catalogue
