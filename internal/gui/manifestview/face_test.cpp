// The drawn screen on the headless driver: what each area holds, and every
// control reached with Tab and worked from the keyboard.
#include "internal/gui/manifestview/face.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "internal/gui/manifestview/fixtures_test.h"
#include "internal/gui/paint/paint.h"
#include "internal/gui/screentest/screentest.h"
#include "internal/gui/shell/shell.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/canvas.h"
#include "internal/gui/toolkit/richtext.h"

namespace vesk::manifestview {
namespace {

using fixtures::English;
using Picker = screentest::FakePickerOf<pick::Picker, pick::Ask, pick::Answer>;

const char* kShop = "/home/ala/shop/expectation-manifest.json";
const char* kReply = "/home/ala/shop/app-response.json";

struct Screen : ::testing::Test {
  fixtures::Files files;
  screentest::FakeClipboard clipboard;
  std::shared_ptr<Picker> picker = std::make_shared<Picker>();
  std::optional<toolkit::Headless> on;
  std::shared_ptr<Face> face;

  void SetUp() override {
    files.manifests[kShop] = fixtures::ShopManifest();
    files.responses[kReply] = fixtures::Replies({{2, "rejected"}, {3, "accepted"}, {5, "accepted"}});
    auto h = screentest::Headless({1180, 860});
    ASSERT_TRUE(h) << h.error().Text();
    on.emplace(std::move(*h));
    face = NewWith(English(), picker, files.Read(), background::ReadHere, &clipboard);
    screentest::Show(*on, face->Content());
  }
  toolkit::Canvas& Canvas() { return on->window->GetCanvas(); }
  // A manifest of that many entries (400 unless said) read into the face,
  // shown in the window's frame, under its title and beside its sidebar;
  // gives the frame.
  auto ShowLongManifestFramed(int entries = 400) {
    std::vector<manifest::Defect> many;
    for (int row = 1; row <= entries; ++row) {
      many.push_back(fixtures::Damage(row, "pesel", "L3.checksum.off_by_one", "1", "2"));
    }
    files.manifests["/long.json"] = fixtures::Shop(entries, std::move(many));
    auto framed = shell::New({{"Check results", face->Content(), "clipboard-check", "Verify", {}}},
                             shell::Brand{"Brinmoor", "v0.3.0", "fully offline", {}});
    screentest::Show(*on, framed->Content());
    face->Presenter()->ReadManifest("/long.json");
    on->driver->Step();
    return framed;
  }
  void Key(std::string_view key) {
    Canvas().KeyPress(toolkit::KeyName(key), toolkit::ModNone);
    Canvas().KeyRelease(toolkit::KeyName(key), toolkit::ModNone);
    on->driver->Step();
  }
  // Tabs until the object holds the keyboard; false when it never does.
  bool TabTo(const toolkit::Object& o) {
    for (int i = 0; i < 40; ++i) {
      Key(toolkit::KeyTab);
      if (Canvas().Focused() == o) return true;
    }
    return false;
  }
};

TEST_F(Screen, TheKeyboardOpensAManifestAndReadsItsEntries) {
  ASSERT_TRUE(TabTo(face->OpenButton()));
  Key(toolkit::KeyReturn);
  ASSERT_TRUE(picker->Open());
  picker->Choose(kShop);
  on->driver->Step();
  ASSERT_TRUE(face->Table());
  EXPECT_TRUE(face->RespondButton() && !face->RespondButton()->Disabled());

  // The table takes the keyboard; Down moves the highlight and reads it out.
  ASSERT_TRUE(TabTo(face->Table()));
  Key(toolkit::KeyDown);
  Key(toolkit::KeyDown);
  const auto& v = *face->Presenter();
  ASSERT_TRUE(v.HasSelected());
  EXPECT_TRUE(v.HasHighlight());
  int at = v.Highlight().first;
  EXPECT_EQ(v.SelectedEntry(), v.Listing().entry(at));
  EXPECT_TRUE(v.Emphasised(at, v.Highlight().second));
  // The highlighted cell is bold and underlined while the table holds the keyboard.
  auto cell = std::dynamic_pointer_cast<toolkit::RichText>(face->Table()->CellOf({at, v.Highlight().second}));
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->Segments()[0].style.text_style.bold);
  EXPECT_TRUE(cell->Segments()[0].style.underline);
  // It goes when the keyboard leaves the table.
  Key(toolkit::KeyTab);
  ASSERT_NE(Canvas().Focused(), face->Table());
  cell = std::dynamic_pointer_cast<toolkit::RichText>(face->Table()->CellOf({at, v.Highlight().second}));
  ASSERT_TRUE(cell);
  EXPECT_FALSE(cell->Segments()[0].style.text_style.bold);
  EXPECT_FALSE(cell->Segments()[0].style.underline);

  // The Show chooser, the card's run button, the detail area and the band's
  // format button are reached too.
  ASSERT_TRUE(TabTo(face->Chooser()));
  ASSERT_TRUE(TabTo(face->RespondButton()));
  Key(toolkit::KeyReturn);
  ASSERT_TRUE(picker->Open());
  picker->Choose(kReply);
  on->driver->Step();
  EXPECT_TRUE(v.HasResponse());
  ASSERT_TRUE(TabTo(face->CommandBand()->Copy));
  Key(toolkit::KeyReturn);
  EXPECT_THAT(clipboard.Put(), ::testing::ElementsAre(v.CommandNow().Line));
}

// Tab walks the screen from the top down: the band's buttons, the Show
// chooser, the table under it, the card at the foot, and the command band last.
TEST_F(Screen, TabWalksTheScreenFromTheTopDown) {
  ASSERT_TRUE(TabTo(face->OpenButton()));
  Key(toolkit::KeyReturn);
  ASSERT_TRUE(picker->Open());
  picker->Choose(kShop);
  on->driver->Step();
  ASSERT_TRUE(TabTo(face->RespondButton()));
  Key(toolkit::KeyReturn);
  ASSERT_TRUE(picker->Open());
  picker->Choose(kReply);
  on->driver->Step();
  ASSERT_TRUE(face->Presenter()->HasResponse());
  ASSERT_TRUE(face->Table());
  Canvas().Focus(face->RespondButton());
  std::vector<toolkit::Object> order;
  for (int i = 0; i < 12 && (order.empty() || order.back() != face->CommandBand()->Copy); ++i) {
    Key(toolkit::KeyTab);
    order.push_back(Canvas().Focused());
  }
  const auto at = [&](const toolkit::Object& o) { return std::find(order.begin(), order.end(), o) - order.begin(); };
  ASSERT_LT(at(face->Chooser()), static_cast<long>(order.size()));
  EXPECT_EQ(at(face->Table()), at(face->Chooser()) + 1);
  EXPECT_EQ(at(face->CommandBand()->Copy), static_cast<long>(order.size()) - 1);
  EXPECT_GT(at(face->CommandBand()->Copy), at(face->Table()) + 1) << "the card's controls stand between";
}

// Beside the sidebar of a window at its opening size the band's purpose line
// wraps to two lines; the band stands tall enough for both, above the steps.
TEST(ScreenBeside, TheBandHoldsItsWrappedPurposeLine) {
  fixtures::Files files;
  auto h = screentest::Headless({900, 780});
  ASSERT_TRUE(h) << h.error().Text();
  auto picker = std::make_shared<Picker>();
  auto face = NewWith(English(), picker, files.Read(), background::ReadHere, nullptr);
  screentest::Show(*h, face->Content());
  h->driver->Step();
  const auto content = std::dynamic_pointer_cast<toolkit::Container>(face->Content());
  ASSERT_TRUE(content);
  const auto& band = content->Objects().front();
  EXPECT_GE(band->GetSize().height, band->MinSize().height);
  h->window->SetContent(nullptr);
}

TEST_F(Screen, AFailedReadClearsTheTableAndTheCommandBand) {
  face->Presenter()->ReadManifest(kShop);
  on->driver->Step();
  ASSERT_TRUE(face->Table());
  EXPECT_TRUE(face->CommandBand()->OnScreen()->Visible());
  face->Presenter()->ReadManifest("/home/ala/notes.json");
  on->driver->Step();
  EXPECT_FALSE(face->Table());
  EXPECT_FALSE(face->CommandBand()->OnScreen()->Visible());
  EXPECT_EQ(face->CommandBand()->Line->Text(), "");
  EXPECT_FALSE(face->Chooser()->Visible() && face->Presenter()->FilterShown());
  EXPECT_TRUE(face->RespondButton()->Disabled());
}


TEST(ScreenLife, TheContentKeepsTheScreenAliveAndItsGoingEndsIt) {
  fixtures::Files files;
  files.manifests[kShop] = fixtures::ShopManifest();
  auto h = screentest::Headless({1180, 860});
  ASSERT_TRUE(h) << h.error().Text();
  // Without a window nothing is asked: the picker never picks.
  auto face = New(English(), nullptr, files.Read(), background::ReadHere, nullptr);
  std::weak_ptr<View> presenter = face->Presenter();
  face->Presenter()->ChooseManifest();
  EXPECT_EQ(face->Presenter()->Reading(), "");
  EXPECT_FALSE(face->Presenter()->HasPromise());

  toolkit::Object content = Owning(std::move(face));
  ASSERT_FALSE(presenter.expired());
  presenter.lock()->ReadManifest(kShop);
  EXPECT_TRUE(presenter.lock()->HasPromise());
  content.reset();
  EXPECT_TRUE(presenter.expired());
}

}  // namespace
}  // namespace vesk::manifestview

namespace vesk::manifestview {
namespace {

// The card at the foot lays out what it shows whole: the run's eleven fields
// need no scrolling at the window's opening size (where the entries keep
// their least height beside it; a smaller window scrolls the card), and its
// text stands clear of the focus ring drawn round it at any size.
TEST_F(Screen, TheRunCardShowsEveryFieldAndItsTextClearsTheRing) {
  face->Presenter()->ReadManifest(kShop);
  on->driver->Step();
  ASSERT_TRUE(face->Presenter()->HasPromise());
  face->Presenter()->Toggle(cardRun);
  on->driver->Step();
  for (const toolkit::Size size : {toolkit::Size{1120 - 220, 780 - 60}, toolkit::Size{1000 - 220, 660 - 60}}) {
    on->window->Resize(size);
    const auto& detail = face->Detail();
    const toolkit::Object& inner = detail->Content();
    if (size.width == 1120 - 220) {
      EXPECT_LE(inner->MinSize().height, detail->GetSize().height + 0.5f) << "the run card scrolls";
    }
    const auto at = Canvas().AbsolutePositionOf(*detail->FocusRing().Frame());
    ASSERT_TRUE(at);
    // The first object inside the scroll's content: the card's text.
    const auto children = inner->Children();
    ASSERT_FALSE(children.empty());
    const auto text_at = Canvas().AbsolutePositionOf(*children.front());
    ASSERT_TRUE(text_at);
    EXPECT_GE(text_at->x - at->x, paint::EdgeWidth) << "the ring is drawn over the first letter";
    EXPECT_GE(text_at->y - at->y, paint::EdgeWidth);
  }
}

}  // namespace
}  // namespace vesk::manifestview

namespace vesk::manifestview {
namespace {

// A long manifest in the window at its least size and at 1024 by 700: the
// columns fit the table's room (the Damage column narrowed so the Where
// column keeps its width and shows its place whole, no sideways bar,
// End moves the highlight to the last column without shifting the header),
// and the table keeps its least rows whole whatever the card at the foot
// wants, however far down the view stands.
TEST_F(Screen, TheTableFitsItsRoomAndKeepsWholeRows) {
  const auto framed = ShowLongManifestFramed();
  ASSERT_TRUE(face->Table());
  struct Case {
    const char* what;
    toolkit::Size size;
    int card;
  };
  const Case cases[] = {
      {"least, entry card", {1000, 660}, cardEntry},
      {"least, run card", {1000, 660}, cardRun},
      {"1024x700, entry card", {1024, 700}, cardEntry},
      {"1024x700, run card", {1024, 700}, cardRun},
  };
  const auto& table = face->Table();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (face->Presenter()->Showing() != c.card) face->Presenter()->Toggle(static_cast<cardShows>(c.card));
    on->window->Resize(c.size);
    on->driver->Step();
    EXPECT_LE(framed->Content()->MinSize().height, c.size.height) << "the screen asks for more than the window";
    const float rh = table->RowHeight();
    ASSERT_GT(rh, 0);
    const auto& scroll = table->ScrollArea();
    float wide = 0;
    for (int col = 0; col < theme::EntryColumns(); ++col) wide += table->ColumnWidth(col);
    EXPECT_LE(wide, scroll->GetSize().width + 0.01f) << "the columns are wider than the table";
    EXPECT_FALSE(scroll->HorizontalBar()->Visible()) << "a sideways bar under columns that fit";
    EXPECT_FLOAT_EQ(table->ColumnWidth(theme::EntryYieldingColumn), theme::EntryColumnWidths[theme::EntryYieldingColumn]);
    EXPECT_LT(table->ColumnWidth(theme::EntryStretchColumn), theme::EntryColumnWidths[theme::EntryStretchColumn]);
    EXPECT_GE(table->ColumnWidth(theme::EntryStretchColumn), theme::EntryStretchLeast);
    Canvas().Focus(table);
    Canvas().KeyPress(toolkit::KeyName(toolkit::KeyEnd), toolkit::ModNone);
    on->driver->Step();
    EXPECT_EQ(table->Highlighted()->col, theme::EntryColumns() - 1);
    EXPECT_EQ(scroll->Offset().x, 0) << "End shifted the header";
    const auto table_at = Canvas().AbsolutePositionOf(*table);
    const auto foot_at = Canvas().AbsolutePositionOf(*face->Detail());
    ASSERT_TRUE(table_at && foot_at);
    EXPECT_LE(table_at->y + table->GetSize().height, foot_at->y) << "the card lies over the table";
    for (const float down : {0.f, 37 * rh, 396 * rh}) {
      scroll->ScrollToOffset({0, down});
      on->driver->Step();
      const float top = scroll->Offset().y, foot = scroll->GetSize().height;
      int whole = 0;
      for (int r = 0; r < 400; ++r) {
        if (!table->CellOf({r, 0})) continue;
        const float row_top = static_cast<float>(r) * rh - top, row_bottom = row_top + rh;
        if (row_bottom <= 0) continue;
        EXPECT_LE(row_bottom, foot + 0.5f) << "row " << r << " is cut by the table's foot, " << down;
        if (row_top >= 0 && row_bottom <= foot + 0.5f) ++whole;
      }
      EXPECT_GE(whole, theme::EntryRowsAtLeast) << "at " << down;
    }
    scroll->ScrollToOffset({0, 0});
  }
  screentest::Show(*on, face->Content());
}

}  // namespace
}  // namespace vesk::manifestview

namespace vesk::manifestview {
namespace {

// Every line of text the card shows, in the window's coordinates: its top
// and its bottom.
void linesOf(toolkit::Canvas& canvas, const toolkit::Object& o, std::vector<std::pair<float, float>>& out) {
  if (!o->Visible()) return;
  if (auto rich = std::dynamic_pointer_cast<toolkit::RichText>(o)) {
    const auto at = canvas.AbsolutePositionOf(*rich);
    if (!at) return;
    float total = 0;
    for (const auto& l : rich->Lines()) total += l.height;
    // A text taller than its lines draws them in its middle.
    float top = at->y + std::max(0.f, (rich->GetSize().height - total) / 2);
    for (const auto& l : rich->Lines()) {
      out.push_back({top, top + l.height});
      top += l.height;
    }
    return;
  }
  if (auto text = std::dynamic_pointer_cast<toolkit::Text>(o)) {
    const auto at = canvas.AbsolutePositionOf(*text);
    if (!at || text->text.empty()) return;
    const float h = text->MinSize().height, top = at->y + (text->GetSize().height - h) / 2;
    out.push_back({top, top + h});
    return;
  }
  for (const auto& child : o->Children()) linesOf(canvas, child, out);
}

// The card at the foot, given less room than its content wants, shows whole
// lines only: at rest, after the keys, the wheel, a drag that lets go
// anywhere, and at its end, no line is cut by the edge of its view. The
// chosen entry's card, which fits whole at the least size, keeps its lines
// whole under the same keys, and so does the format card at the opening size.
TEST_F(Screen, TheCardShowsWholeLinesWhereverItStops) {
  const auto framed = ShowLongManifestFramed();
  ASSERT_TRUE(face->Table());
  face->Table()->Select({0, 0});
  on->driver->Step();
  struct Case {
    const char* what;
    toolkit::Size size;
    int card;
    bool scrolls;
  };
  const Case cases[] = {
      {"least, entry card", {1000, 660}, cardEntry, false},  {"least, run card", {1000, 660}, cardRun, true},
      {"least, format card", {1000, 660}, cardFormat, true}, {"1024x700, format card", {1024, 700}, cardFormat, true},
      {"opening size, format card", {1120, 780}, cardFormat, false},
  };
  const auto& detail = face->Detail();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (face->Presenter()->Showing() != c.card) face->Presenter()->Toggle(static_cast<cardShows>(c.card));
    on->window->Resize(c.size);
    on->driver->Step();
    if (c.scrolls) {
      ASSERT_GT(detail->Content()->MinSize().height, detail->GetSize().height) << "the card shows all it holds";
    } else {
      ASSERT_LE(detail->Content()->MinSize().height, detail->GetSize().height + 0.5f) << "the card scrolls";
    }
    Canvas().Focus(detail);
    const auto whole = [&](std::string_view after) {
      on->driver->Step();
      const auto at = Canvas().AbsolutePositionOf(*detail);
      ASSERT_TRUE(at);
      const float top = at->y, bottom = at->y + detail->GetSize().height;
      std::vector<std::pair<float, float>> lines;
      linesOf(Canvas(), detail->Content(), lines);
      int shown = 0;
      for (const auto& [from, to] : lines) {
        if (to <= top + 0.5f || from >= bottom - 0.5f) continue;
        EXPECT_TRUE(from >= top - 0.5f && to <= bottom + 0.5f)
            << "after " << after << ": a line from " << from << " to " << to << " is cut by the view from " << top
            << " to " << bottom;
        ++shown;
      }
      EXPECT_GE(shown, 1) << "after " << after;
    };
    Key(toolkit::KeyHome);
    whole("Home");
    for (const std::string_view key : {toolkit::KeyDown, toolkit::KeyDown, toolkit::KeyPageDown, toolkit::KeyUp,
                            toolkit::KeyPageUp, toolkit::KeyEnd}) {
      Key(key);
      whole(key);
    }
    detail->ScrollToOffset({0, 0});
    detail->Scrolled({{10, 10}, {}, 0, -25});
    whole("a notch of the wheel");
    detail->ScrollToOffset({0, 23});
    whole("a drag let go at 23");
  }
  screentest::Show(*on, face->Content());
}

}  // namespace
}  // namespace vesk::manifestview

namespace vesk::manifestview {
namespace {

// A table of 110,000 entries at 1024 by 700, at the least size and at 2560
// by 1440: every way to its end (the bar dragged to the bottom, pages on as
// the track moves them, the wheel, Control+End, End, Page Down) shows the
// same last whole rows, and no empty slot under them.
TEST_F(Screen, EveryWayToTheEndOfALongTableShowsItsLastRows) {
  constexpr int entries = 110000;
  const auto framed = ShowLongManifestFramed(entries);
  ASSERT_TRUE(face->Table());
  const auto& table = face->Table();
  const auto& scroll = table->ScrollArea();
  for (const toolkit::Size size : {toolkit::Size{1024, 700}, toolkit::Size{1000, 660}, toolkit::Size{2560, 1440}}) {
    on->window->Resize(size);
    on->driver->Step();
    const float rh = table->RowHeight();
    ASSERT_GT(rh, 0);
    const float view = scroll->GetSize().height;
    const float seen = view - (scroll->HorizontalBar()->Visible() ? toolkit::CurrentTheme().SizeOf(toolkit::SizeScrollBarSmall) : 0);
    const int whole = static_cast<int>(std::floor(seen / rh + 1e-3f));
    ASSERT_GE(whole, theme::EntryRowsAtLeast);
    const auto corner = Canvas().AbsolutePositionOf(*scroll);
    ASSERT_TRUE(corner);
    const auto& thumb = scroll->VerticalBar();
    const float track_x = corner->x + scroll->GetSize().width - 4;
    const auto top = [&] {
      Canvas().Focus(table);
      Canvas().KeyPress(toolkit::KeyName(toolkit::KeyHome), toolkit::ModControl);
      on->driver->Step();
    };
    const auto key = [&](std::string_view name, toolkit::Modifier mods) {
      Canvas().Focus(table);
      Canvas().KeyPress(toolkit::KeyName(name), mods);
      Canvas().KeyRelease(toolkit::KeyName(name), mods);
      on->driver->Step();
    };
    struct Way {
      const char* what;
      std::function<void()> move;
    };
    const Way ways[] = {
        {"the bar dragged to the bottom",
         [&] {
           const toolkit::Point from{track_x, corner->y + thumb->Position().y + thumb->GetSize().height / 2};
           Canvas().PointerMove(from);
           Canvas().PointerDown(from, toolkit::ButtonPrimary, toolkit::ModNone);
           Canvas().PointerMove({from.x, from.y + view / 2});
           Canvas().PointerMove({from.x - 40, corner->y + view + 200});
           Canvas().PointerUp({from.x - 40, corner->y + view + 200}, toolkit::ButtonPrimary, toolkit::ModNone);
           on->driver->Step();
         }},
        {"pages on, as the track moves them",
         [&] {
           scroll->ScrollToOffset({0, static_cast<float>(entries - 4 * whole) * rh});
           for (int i = 0; i < 8; ++i) scroll->Page(1, +1);
           on->driver->Step();
         }},
        {"the wheel",
         [&] {
           for (int i = 0; i < 3; ++i) Canvas().Wheel({corner->x + 50, corner->y + 50}, 0, -40000);
           on->driver->Step();
         }},
        {"Control+End", [&] { key(toolkit::KeyEnd, toolkit::ModControl); }},
        {"Control+End, then End",
         [&] {
           key(toolkit::KeyEnd, toolkit::ModControl);
           key(toolkit::KeyEnd, toolkit::ModNone);
         }},
        {"Page Down",
         [&] {
           table->Highlight({entries - 5 * whole, 0});
           for (int i = 0; i < 8; ++i) key(toolkit::KeyPageDown, toolkit::ModNone);
         }},
    };
    for (const Way& way : ways) {
      SCOPED_TRACE(std::to_string(static_cast<int>(size.width)) + "x" + std::to_string(static_cast<int>(size.height)) +
                   ", " + way.what);
      top();
      way.move();
      const float at = scroll->Offset().y;
      std::vector<int> shown, last;
      for (int r = entries - 2 * whole; r < entries; ++r) {
        if (!table->CellOf({r, 0})) continue;
        const float y = static_cast<float>(r) * rh - at;
        if (y > -0.5f && y + rh < seen + 0.5f) shown.push_back(r);
      }
      for (int r = entries - whole; r < entries; ++r) last.push_back(r);
      EXPECT_EQ(shown, last) << "the view stands " << at / rh << " rows down, rows " << rh << " high";
    }
  }
  screentest::Show(*on, face->Content());
}

}  // namespace
}  // namespace vesk::manifestview

namespace vesk::manifestview {
namespace {

// The reason a response of a later major version is refused, as its reader
// words it: long enough to wrap to many lines anywhere on the screen.
fault::Error LaterVersion(const std::string& path) {
  return fault::New(fault::Kind::Config,
                    path + " is written to version 9.0 of the response format, and this build speaks 0.2. A "
                           "different major version is one where what a field means has changed, so a comparison "
                           "against it would be a verdict on your application drawn from a document this build "
                           "cannot read")
      .DoInstead("write the record to a version this build speaks, or use a build that speaks the one it is written to");
}

// The texts under an object whose words begin so.
void textsStarting(const toolkit::Object& o, std::string_view start, std::vector<std::shared_ptr<toolkit::Text>>& out) {
  if (!o || !o->Visible()) return;
  if (auto t = std::dynamic_pointer_cast<toolkit::Text>(o); t && t->text.starts_with(start)) out.push_back(t);
  for (const auto& c : o->Children()) textsStarting(c, start, out);
}

// A file that fails with a long reason, a response after a manifest or a
// manifest after another: the step keeps one line, its words cut to the
// window and starting with the reason, its button as high as the other
// step's; the table keeps its least rows; and the card holds the whole
// sentence, wrapped, at 1024 by 700, at the least size and at 2560 by 1440.
TEST_F(Screen, AFailedFileKeepsItsStepOnOneLineAndTheCardTellsItWhole) {
  const auto framed = ShowLongManifestFramed();
  const std::string response = "/home/ala/shop/answers-written-by-a-much-newer-build.json";
  const std::string manifest = "/home/ala/shop/expectation-manifest-cut-short.json";
  files.failing.emplace(response, LaterVersion(response));
  files.failing.emplace(manifest, fault::New(fault::Kind::Config,
                                             manifest + " is not a manifest this build can read. It has to be the JSON "
                                                        "manifest a run wrote, rather than one of the forms exported "
                                                        "beside it: line 14, column 182: the text ends before the value "
                                                        "does"));
  struct Case {
    const char* what;
    std::string path;
    bool response;
  };
  const Case cases[] = {{"a response of a later version", response, true},
                        {"a truncated manifest", manifest, false}};
  for (const Case& c : cases) {
    if (c.response) {
      face->Presenter()->ReadResponse(c.path);
    } else {
      face->Presenter()->ReadManifest(c.path);
    }
    on->driver->Step();
    ASSERT_EQ(face->Presenter()->Showing(), cardUnread);
    for (const toolkit::Size size : {toolkit::Size{1024, 700}, toolkit::Size{1000, 660}, toolkit::Size{2560, 1440}}) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(static_cast<int>(size.width)) + "x" +
                   std::to_string(static_cast<int>(size.height)));
      on->window->Resize(size);
      on->driver->Step();
      EXPECT_LE(framed->Content()->MinSize().height, size.height) << "the screen asks for more than the window";
      std::vector<std::shared_ptr<toolkit::Text>> lines;
      textsStarting(face->Content(), "could not be read: ", lines);
      ASSERT_EQ(lines.size(), 1u);
      const auto& line = lines[0];
      EXPECT_TRUE(line->cut) << "the reason is not cut where it does not fit";
      EXPECT_TRUE(line->text.starts_with("could not be read: it is ")) << line->text;
      const auto at = Canvas().AbsolutePositionOf(*line);
      ASSERT_TRUE(at);
      EXPECT_LE(at->x + line->GetSize().width, size.width + 0.5f) << "the line runs past the window";
      EXPECT_FLOAT_EQ(face->RespondButton()->GetSize().height, face->OpenButton()->GetSize().height);
      if (c.response) {
        const auto& table = face->Table();
        ASSERT_TRUE(table);
        EXPECT_GE(table->RowsPerPage(), theme::EntryRowsAtLeast);
      }
      // The whole sentence wrapped in the card: shown whole where there is
      // room, else clear of the card's bar and brought whole to its end.
      const auto& detail = face->Detail();
      const float held = detail->Content()->MinSize().height;
      // With no table to keep, the card is given all it asks for.
      if (size.height >= 1440 || !c.response) {
        EXPECT_LE(held, detail->GetSize().height + 0.5f) << "the card leaves part to scroll to";
      }
      if (held > detail->GetSize().height + 0.5f) {
        EXPECT_LE(detail->Content()->Children().front()->GetSize().width,
                  detail->GetSize().width - toolkit::CurrentTheme().SizeOf(toolkit::SizeScrollBar) + 0.5f)
            << "the reason runs under the card's bar";
        Canvas().Focus(detail);
        Key(toolkit::KeyEnd);
        EXPECT_NEAR(detail->Offset().y + detail->GetSize().height, detail->Content()->GetSize().height, 0.5f);
        Key(toolkit::KeyHome);
      }
      std::vector<std::string> told;
      for (const auto& b : face->Presenter()->Blocks()) told.push_back(b.Said.Text);
      ASSERT_EQ(told.size(), 1u);
      EXPECT_NE(told[0].find(c.path + " is "), std::string::npos) << told[0];
    }
  }
  screentest::Show(*on, face->Content());
}

}  // namespace
}  // namespace vesk::manifestview

namespace vesk::manifestview {
namespace {

// The chosen entry's card at the least size, at 1024 by 700 and larger:
// every line of it shows whole without scrolling (its margins give way to
// make the room at the least size), the table keeps its least whole rows
// above it, and nothing lies over anything. Where there is room, nothing
// gives way: the card's first line stands as far under the table as at
// 2560 by 1440.
TEST_F(Screen, TheChosenEntryShowsEveryLineBesideTheTablesLeastRows) {
  const auto framed = ShowLongManifestFramed();
  ASSERT_TRUE(face->Table());
  const auto& table = face->Table();
  const auto& scroll = table->ScrollArea();
  const auto& detail = face->Detail();
  table->Select({12, 3});
  on->driver->Step();
  ASSERT_EQ(face->Presenter()->Showing(), cardEntry);
  struct Case {
    const char* what;
    toolkit::Size size;
    bool roomy;
  };
  const Case cases[] = {
      {"2560x1440", {2560, 1440}, true},
      {"opening size", {1120, 780}, true},
      {"1024x700", {1024, 700}, true},
      {"least", {1000, 660}, false},
  };
  float roomyDrop = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    on->window->Resize(c.size);
    on->driver->Step();
    EXPECT_LE(framed->Content()->MinSize().height, c.size.height) << "the screen asks for more than the window";
    const auto at = Canvas().AbsolutePositionOf(*detail);
    const auto table_at = Canvas().AbsolutePositionOf(*table);
    const auto band_at = Canvas().AbsolutePositionOf(*face->CommandBand()->OnScreen());
    ASSERT_TRUE(at && table_at && band_at);
    const float top = at->y, bottom = at->y + detail->GetSize().height;
    std::vector<std::pair<float, float>> lines;
    linesOf(Canvas(), detail->Content(), lines);
    ASSERT_GE(lines.size(), 3u) << "the card holds its heading, what is expected and the values";
    for (const auto& [from, to] : lines) {
      EXPECT_TRUE(from >= top - 0.5f && to <= bottom + 0.5f)
          << "a line from " << from << " to " << to << " is outside the card's view from " << top << " to " << bottom;
    }
    EXPECT_LE(detail->Content()->MinSize().height, detail->GetSize().height + 0.5f) << "the card scrolls";
    EXPECT_LE(table_at->y + table->GetSize().height, top) << "the card lies over the table";
    EXPECT_LE(bottom, band_at->y) << "the card runs under the command band";
    const float rh = table->RowHeight();
    ASSERT_GT(rh, 0);
    int whole = 0;
    for (int r = 0; r < 400; ++r) {
      if (!table->CellOf({r, 0})) continue;
      const float row_top = static_cast<float>(r) * rh - scroll->Offset().y;
      if (row_top >= 0 && row_top + rh <= scroll->GetSize().height + 0.5f) ++whole;
    }
    EXPECT_GE(whole, theme::EntryRowsAtLeast);
    const float drop = lines.front().first - (table_at->y + table->GetSize().height);
    if (roomyDrop < 0) roomyDrop = drop;
    if (c.roomy) {
      EXPECT_FLOAT_EQ(drop, roomyDrop) << "a margin gave way where there is room";
    } else {
      EXPECT_LT(drop, roomyDrop);
    }
  }
  screentest::Show(*on, face->Content());
}

}  // namespace
}  // namespace vesk::manifestview
