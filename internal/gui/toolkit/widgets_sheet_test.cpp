// The widget sheet: labels, rich text, the separator, scroll areas, selects,
// a table and dialog buttons in their states, then the file dialog and the
// error dialog, drawn through the GL painter under Xvfb and stacked into one
// picture that is compared with its reference.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "internal/gui/picture/picture.h"
#include "internal/gui/picture/shooting.h"
#include "internal/gui/toolkit/dialog.h"
#include "internal/gui/toolkit/filedialog.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/gui/toolkit/select.h"
#include "internal/gui/toolkit/table.h"

namespace vesk::toolkit {
namespace {

namespace fs = std::filesystem;

// The sheet has three columns, 260 wide, starting at x 20, 320 and 620; the last ends at 880 and
// leaves the same margin of 20 as on the left.
constexpr float Width = 900;
constexpr float Height = 520;

using picture::Place;

// Medium is passed on like any other importance, so a call without a second argument still sets
// it.
std::shared_ptr<Label> Text(const std::string& words, Importance importance = Importance::Medium) {
  auto l = std::make_shared<Label>(words);
  l->SetImportance(importance);
  return l;
}

// Builds the first picture. Every object gets a fixed rectangle, so a change in one widget's
// minimum size does not push its neighbours about. States that need a canvas, the focus and the
// keyboard's highlight, come last, after the sheet has become its content.
Object Widgets(Canvas& canvas) {
  auto sheet = NewWithoutLayout({});
  // Labels.
  Place(sheet, Text("Plain label"), {20, 16, 260, 20});
  auto wrapped = Text("A longer sentence that wraps at word boundaries over the lines it needs.");
  wrapped->SetWrapping(Wrapping::Word);
  Place(sheet, wrapped, {20, 40, 260, 60});
  auto broken = Text("Wraps-anywhere-without-spaces-at-all-in-it");
  broken->SetWrapping(Wrapping::Break);
  // The four flags are bold, italic, monospace and symbol in that order, so this one asks for
  // monospace.
  broken->SetStyle({false, false, true, false});
  Place(sheet, broken, {20, 104, 260, 40});
  auto cut = Text("A sentence cut with an ellipsis where it ends");
  cut->SetTruncation(Truncation::Ellipsis);
  Place(sheet, cut, {20, 148, 260, 20});
  const Importance levels[] = {Importance::Low, Importance::Medium, Importance::High,
                               Importance::Success, Importance::Warning, Importance::Danger};
  const char* names[] = {"Low", "Medium", "High", "Success", "Warning", "Danger"};
  for (int i = 0; i < 6; ++i) {
    auto l = Text(names[i], levels[i]);
    l->SetStyle({true, false, false, false});
    // Three to a row: i = 4 gives column 1 and row 1, so "Warning" stands at x 20 + 88 = 108 and y
    // 176 + 22 = 198.
    Place(sheet, l, {20 + 88 * static_cast<float>(i % 3), 176 + 22 * static_cast<float>(i / 3), 84, 20});
  }
  const Alignment aligns[] = {Alignment::Leading, Alignment::Center, Alignment::Trailing};
  const char* aligned[] = {"leading", "centre", "trailing"};
  for (int i = 0; i < 3; ++i) {
    // The ground has the same rectangle as the label put over it, so the picture shows the
    // alignment against visible edges.
    auto ground = std::make_shared<Rectangle>(Color{40, 41, 46, 255});
    Place(sheet, ground, {20, 226 + 24 * static_cast<float>(i), 260, 20});
    auto l = Text(aligned[i]);
    l->SetAlignment(aligns[i]);
    Place(sheet, l, {20, 226 + 24 * static_cast<float>(i), 260, 20});
  }
  // Each style changes only what it is about; the other fields keep their defaults, as do the
  // segments written with {}. The theme's names are string views, hence the explicit std::string.
  SegmentStyle bold, mono, link, warn;
  bold.text_style.bold = true;
  mono.text_style.monospace = true;
  link.underline = true;
  link.color_name = std::string(ColorPrimary);
  warn.color_name = std::string(ColorWarning);
  warn.size_name = std::string(SizeSubHeadingText);
  auto rich = std::make_shared<RichText>(std::vector<TextSegment>{
      {"Rich text with ", {}}, {"bold", bold}, {", ", {}}, {"monospace", mono}, {", an ", {}},
      {"underlined link", link}, {" and a ", {}}, {"large warning", warn}, {" that wraps.", {}}});
  rich->SetWrapping(Wrapping::Word);
  Place(sheet, rich, {20, 304, 260, 90});
  Place(sheet, std::make_shared<Separator>(), {20, 404, 260, 1});
  // The counterpart of the wrapped text above: one segment wider than its place, to show
  // truncation in rich text.
  auto ticket = std::make_shared<RichText>(std::vector<TextSegment>{{"One line of rich text, cut at its end", mono}});
  ticket->SetTruncation(Truncation::Ellipsis);
  Place(sheet, ticket, {20, 414, 260, 20});

  // Selects: nothing chosen, chosen, focused, hovered, disabled.
  const std::vector<std::string> formats{"csv", "json", "sql"};
  // The first select keeps no choice. The others take formats[i % 3]: json, sql, csv and json
  // again, so the focused one shows sql and the disabled one json.
  for (int i = 0; i < 5; ++i) {
    auto s = std::make_shared<Select>(formats, nullptr);
    if (i > 0) s->SetSelected(formats[static_cast<std::size_t>(i % 3)]);
    if (i == 2) s->focused = true;
    if (i == 3) s->hovered = true;
    if (i == 4) s->Disable();
    // focused and hovered are assigned directly, without any event, so the refresh comes after
    // them to bring the state into the picture.
    s->Refresh();
    Place(sheet, s, {320, 16 + 42 * static_cast<float>(i), 260, 36});
  }
  // A vertical scroll area moved down a little, and a sideways one.
  auto rows = NewVBox({});
  // Twelve rows are more than the 120 units of the area can show, which leaves something to
  // scroll.
  for (int i = 0; i < 12; ++i) rows->Add(Text("Scrolled row " + std::to_string(i + 1)));
  auto down = std::make_shared<Scroll>(rows, ScrollDirection::Vertical);
  Place(sheet, std::make_shared<Rectangle>(Color{32, 32, 35, 255}), {320, 230, 260, 120});
  Place(sheet, down, {320, 230, 260, 120});
  // The offset is set once the area has its rectangle, because how far it can move depends on its
  // size and its content's.
  down->ScrollToOffset({0, 60});
  auto line = Text("vesk generate recipe.yaml --seed 42 --out ./data --format csv --overwrite");
  line->SetStyle({false, false, true, false});
  auto side = std::make_shared<Scroll>(line, ScrollDirection::Horizontal);
  Place(sheet, std::make_shared<Rectangle>(Color{32, 32, 35, 255}), {320, 360, 260, 32});
  Place(sheet, side, {320, 360, 260, 32});
  side->ScrollToOffset({120, 0});
  // Dialog buttons: plain, primary, focused, hovered, disabled.
  const char* words[] = {"Cancel", "Open", "Focused", "Hovered", "Disabled"};
  // The index picks both state and place: 1 is primary, 2 focused, 3 hovered, 4 disabled. Three
  // fit in a row, so "Hovered" starts the second one at x 320 and y 444.
  for (int i = 0; i < 5; ++i) {
    auto b = std::make_shared<DialogButton>(words[i], [] {}, i == 1);
    b->focused = i == 2;
    b->hovered = i == 3;
    if (i == 4) b->Disable();
    b->Refresh();
    Place(sheet, b, {320 + 88 * static_cast<float>(i % 3), 404 + 40 * static_cast<float>(i / 3), 80, 32});
  }

  // A table with its header row, a selected cell, a hovered one and the
  // keyboard's highlight.
  auto table = std::make_shared<Table>(
      [] { return std::pair{40, 3}; }, [] { return std::make_shared<Label>("cell"); },
      [](TableCellID id, const Object& cell) {
        std::static_pointer_cast<Label>(cell)->SetText("r" + std::to_string(id.row + 1) + " c" +
                                                        std::to_string(id.col + 1));
      });
  table->ShowHeaderRow([] { return Text("head"); },
                       [](TableCellID id, const Object& cell) {
                         auto l = std::static_pointer_cast<Label>(cell);
                         l->SetText("Column " + std::to_string(id.col + 1));
                         // The bold style is set by the filler rather than the maker, so it is
                         // applied whenever a header cell gets its words.
                         l->SetStyle({true, false, false, false});
                       });
  // Three columns of 100 are wider than the 260 of the table's place, so it has more to show
  // sideways as well as downwards.
  for (int c = 0; c < 3; ++c) table->SetColumnWidth(c, 100);
  Place(sheet, std::make_shared<Rectangle>(Color{32, 32, 35, 255}), {620, 16, 260, 420});
  Place(sheet, table, {620, 16, 260, 420});
  table->Select({2, 1});
  // The event goes straight to the table and not through the canvas, so the position is the
  // table's own: its left edge is x 0, not 620.
  table->MouseMoved({{150, 130}, {}, ButtonNone, ModNone});
  canvas.SetContent(sheet);
  // Keys go through the canvas to whatever holds the focus, so the content and the focus must be
  // set before the loop below. The keys carry the highlight away from the selected cell, and the
  // two can be told apart in the picture.
  canvas.Focus(table);
  for (const char* key : {"Down", "Down", "Down", "Down", "Down", "Right", "Right"}) canvas.KeyPress(key, ModNone);
  return sheet;
}

// The toolkit's own theme.
class Sheet : public picture::Shooting<picture::Shooter> {
 protected:
  void SetUp() override {
    // The turn is taken before the folder is touched and given back in TearDown after the folder
    // is gone, because the folder has the same fixed path in every run.
    turn = std::make_unique<picture::TakeTurns>("vesk-widget-sheet");
    tree = fs::temp_directory_path() / "vesk-widget-sheet";
    // Clears what an interrupted run may have left, as a stray file would change the list the
    // dialog shows. A folder that does not exist is no error here.
    fs::remove_all(tree);
    fs::create_directories(tree / "recipes");
    fs::create_directories(tree / "output");
    std::ofstream(tree / "people.csv") << "x";
    std::ofstream(tree / "orders.csv") << "x";
    Open({Width, Height});
  }
  void TearDown() override {
    fs::remove_all(tree);
    turn.reset();
  }

  std::unique_ptr<picture::TakeTurns> turn;
  fs::path tree;
};

// Takes three frames of the same window one after another and compares them as one stacked
// picture. Each stage must remove what it showed before the next is drawn.
TEST_F(Sheet, EveryWidgetInItsStatesMatchesItsReference) {
  Canvas& canvas = shooter->Canvas();
  if (canvas.Scale() != 1) GTEST_SKIP() << "the reference is drawn at scale 1";
  Widgets(canvas);
  const Bitmap widgets = Frame();

  // An empty sheet replaces the widgets, so that the dialogs are drawn over a plain ground.
  canvas.SetContent(NewWithoutLayout({}));
  auto files = NewFileOpen([](auto) {}, window);
  ASSERT_TRUE(files->SetLocation(tree));
  files->Resize({Width - 64, Height - 64});
  files->Show();
  // The index counts the listed entries from 0: the two folders come first, then orders.csv and
  // people.csv.
  files->Pick(2);  // orders.csv
  const Bitmap file_dialog = Frame();
  files->Cancel();

  auto error = NewError(fault::New(fault::Kind::IO, "the folder /data/out cannot be read: Permission denied"), window);
  error->Show();
  const Bitmap error_dialog = Frame();
  error->Hide();

  // Checked first and fatal, as a frame of another size could not be compared usefully with the
  // reference.
  ASSERT_EQ(widgets.width, static_cast<int>(Width));
  // The comparison answers with a text, and the empty one means a match; otherwise the text
  // appears in the test's failure.
  EXPECT_EQ(picture::LikeReference(picture::Stack({widgets, file_dialog, error_dialog}),
                                   picture::OfThisSystem("testdata/widgets.png"),
                                   "VESK_WIDGET_SHEET_WRITE", "vesk-widgets-actual.png"),
            "");
}

}  // namespace
}  // namespace vesk::toolkit
