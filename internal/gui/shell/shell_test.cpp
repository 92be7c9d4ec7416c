/*
 * Drives the frame in a headless window and checks what a person would meet there: the order of
 * captions and rows, the marked row, drops, keyboard use and positions. The fixture opens the
 * window, and its Show puts a frame's content into it. Tests then act through the frame's own
 * methods, key presses or window drops, and read the outcome from the frame's accessors or from a
 * recording of what was drawn. LocalPath and FirstFile are tested as plain functions without a
 * window.
 */
#include "internal/gui/shell/shell.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "internal/gui/paint/icon.h"
#include "internal/gui/screentest/fixture.h"
#include "internal/gui/toolkit/headless.h"
#include "internal/gui/toolkit/label.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/gui/toolkit/scroll.h"

namespace vesk::shell {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class ShellTest : public screentest::OnHeadless {
 public:
  void SetUp() override { Open({1120, 780}); }
  // Hands over the content and not the Shell, so a test must keep its own pointer to the frame for
  // as long as the screen buttons should work.
  void Show(const Shell& s) { h.window->SetContent(s.Content()); }
};

// A screen whose content is a fresh object of its own.
Screen Page(std::string name, std::string group, Drop dropped = {}) {
  // The new rectangle matters: Showing tells screens apart by the identity of their content.
  return {std::move(name), std::make_shared<toolkit::Rectangle>(), "zap", std::move(group), std::move(dropped)};
}

// Has no links; a test that needs some adds them to its copy.
Brand Branded() {
  return {"Brinmoor", "v0.3.0", "fully offline", {}};
}

// The first text drawn inside an object.
std::string FirstText(const toolkit::Object& o) {
  // Searches depth first. A child that yields an empty string counts as not found, and the search
  // goes on with the next one.
  if (auto t = std::dynamic_pointer_cast<toolkit::Text>(o)) return t->text;
  for (const auto& c : o->Children()) {
    if (auto found = FirstText(c); !found.empty()) return found;
  }
  return "";
}

// The column as a person reads it down the sidebar.
std::vector<std::string> Read(const Shell& s) {
  std::vector<std::string> out;
  for (const auto& o : s.Stack()->Objects()) {
    // A row is known by identity, and its place in Rows is also its place in Screens, which gives
    // the name. This test comes first because a row holds a text too and would otherwise read as a
    // caption.
    const auto row = std::find(s.Rows().begin(), s.Rows().end(), o);
    if (row != s.Rows().end()) {
      out.push_back("row " + s.Screens()[row - s.Rows().begin()].Name);
    } else if (std::dynamic_pointer_cast<toolkit::Spacer>(o)) {
      out.push_back("spacer");
    } else if (std::dynamic_pointer_cast<toolkit::Separator>(o)) {
      out.push_back("separator");
    } else {
      out.push_back("caption " + FirstText(o));
    }
  }
  return out;
}

TEST_F(ShellTest, CaptionsComeAtEachNewGroupAndOneSpacerBeforeTheFirstUngroupedScreen) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> screens;  // name, group
    std::vector<std::string> read;
  };
  // The capitals in the expected captions come from paint::Caption, as the frame passes the
  // group's name on unchanged. In the second case screen 4 has no group, so screen 5 gets caption
  // B anew though B was already used. In the third, screen 3 is ungrouped again but adds no second
  // spacer or separator.
  const std::vector<Case> cases = {
      {"the window's five screens",
       {{"Quick value", "Make data"},
        {"Damage a file", "Make data"},
        {"Recipe", "Make data"},
        {"Check results", "Verify"},
        {"About", ""}},
       {"caption MAKE DATA", "row Quick value", "row Damage a file", "row Recipe", "caption VERIFY",
        "row Check results", "spacer", "separator", "row About"}},
      {"a group again after an ungrouped screen",
       {{"1", "A"}, {"2", "A"}, {"3", "B"}, {"4", ""}, {"5", "B"}},
       {"caption A", "row 1", "row 2", "caption B", "row 3", "spacer", "separator", "row 4", "caption B", "row 5"}},
      {"two ungrouped screens share one spacer",
       {{"1", ""}, {"2", "A"}, {"3", ""}},
       {"spacer", "separator", "row 1", "caption A", "row 2", "row 3"}},
      {"no screens", {}, {}},
  };
  for (const auto& c : cases) {
    std::vector<Screen> screens;
    for (const auto& [name, group] : c.screens) screens.push_back(Page(name, group));
    const auto s = New(std::move(screens), Branded());
    EXPECT_THAT(Read(*s), ElementsAreArray(c.read)) << c.name;
  }
}

TEST_F(ShellTest, OpeningMarksExactlyOneRowAndPlacesTheKeptContent) {
  std::vector<Screen> screens;
  for (const char* n : {"a", "b", "c", "d", "e"}) screens.push_back(Page(n, "G"));
  // Passes a copy of the list, so the contents can be compared by identity further down.
  const auto s = New(screens, Branded());
  Show(*s);
  // Reads the state of the rows and checks on the way that bar and button agree: a marked row has
  // its button current, and an unmarked bar is wholly transparent.
  const auto current = [&] {
    std::vector<bool> out;
    for (size_t i = 0; i < s->Buttons().size(); ++i) {
      const bool marked = s->Marks()[i]->style.fill == paint::Ink("mark.current");
      EXPECT_EQ(marked, s->Buttons()[i]->Current) << i;
      if (!marked) {
        EXPECT_EQ(s->Marks()[i]->style.fill.a, 0) << i;
      }
      out.push_back(s->Buttons()[i]->Current);
    }
    return out;
  };
  EXPECT_THAT(current(), ElementsAre(true, false, false, false, false));
  EXPECT_EQ(s->Title()->text, "a");
  // One step outside either end of the valid indexes 0 to 4. The screen that was open must stay
  // open.
  for (int outside : {-1, 5}) {
    s->Open(outside);
    EXPECT_EQ(s->Showing(), std::make_pair(0, true)) << outside;
  }
  s->Open(2);
  // A second Open of the same screen must change nothing: the body still holds one object, not
  // two.
  s->Open(2);
  EXPECT_THAT(current(), ElementsAre(false, false, true, false, false));
  EXPECT_EQ(s->Title()->text, "c");
  EXPECT_THAT(s->Body()->Objects(), ElementsAre(screens[2].Content));
  // The content is placed, not rebuilt: the first screen's object comes back.
  s->Reveal("a");
  EXPECT_THAT(s->Body()->Objects(), ElementsAre(screens[0].Content));
  // Names match exactly, so neither "A" nor an unknown name moves the frame away from "a".
  s->Reveal("A");
  s->Reveal("zz");
  EXPECT_EQ(s->Showing(), std::make_pair(0, true));
}

TEST_F(ShellTest, WithNoScreensNothingOpensAndADropIsIgnored) {
  // With an empty list the constructor opens nothing, so title and body stay empty. The drop must
  // return before it indexes the list, because Showing still gives index 0 along with false.
  const auto s = New({}, Branded());
  Show(*s);
  EXPECT_FALSE(s->Showing().second);
  EXPECT_TRUE(s->Body()->Objects().empty());
  EXPECT_EQ(s->Title()->text, "");
  s->Dropped({}, {"file:///tmp/a.csv"});
  s->Reveal("Quick value");
  EXPECT_FALSE(s->Showing().second);
}

TEST_F(ShellTest, DropsGoWholeToTheOpenScreenOnlyWhenItTakesFiles) {
  std::vector<std::vector<std::string>> quick, take;
  std::vector<Screen> screens = {
      Page("Quick value", "Make data"),
      Page("Damage a file", "Make data", [&](const std::vector<std::string>& f) { take.push_back(f); }),
      Page("About", ""),
  };
  const auto s = New(screens, Branded());
  // Drops reach the frame by way of the window's handler, the same path as in use, and not by a
  // direct call.
  h.window->SetOnDropped([s](toolkit::Point at, const std::vector<std::string>& f) { s->Dropped(at, f); });
  Show(*s);
  const std::vector<std::string> three = {"file:///a.csv", "file:///b.csv", "file:///c.csv"};
  struct Case {
    int open;
    std::vector<std::string> files;
    size_t taken;  // drops the take screen has had after this one
  };
  // The last number is a running total, not a count per case: it rises to 1 at the second drop and
  // must stay there through the empty drop and the one on a screen without a handler.
  const std::vector<Case> cases = {
      {0, three, 0},  // the quick screen takes no files
      {1, three, 1},
      {1, {}, 1},     // an empty drop hands nothing
      {2, three, 1},  // nor does the about screen
  };
  for (const auto& c : cases) {
    s->Open(c.open);
    h.window->Drop({400, 300}, c.files);
    EXPECT_EQ(take.size(), c.taken) << c.open;
    // The frame never switches screens for a drop.
    EXPECT_EQ(s->Showing(), std::make_pair(c.open, true));
  }
  // Three files dropped together arrive in one call, in their order, and not as three calls.
  ASSERT_EQ(take.size(), 1u);
  EXPECT_EQ(take[0], three);
}

TEST(LocalPath, TurnsFileAddressesIntoDecodedLocalPaths) {
  struct Case {
    const char* address;
    std::optional<std::string> path;
  };
  const std::vector<Case> cases = {
      {"file:///tmp/a.csv", "/tmp/a.csv"},
      {"file:///tmp/a%20b.csv", "/tmp/a b.csv"},
      {"file:///tmp/%C5%81%C3%B3d%C5%BA.csv", "/tmp/Łódź.csv"},
      {"file:///tmp/50%25%3F%23.csv", "/tmp/50%?#.csv"},
      {"file:///tmp/a%2fb", "/tmp/a/b"},
      {"FILE:///tmp/x", "/tmp/x"},
      {"file://localhost/tmp/x", "/tmp/x"},
      {"file:/tmp/x", "/tmp/x"},
      {"file:///tmp/x?y#z", "/tmp/x"},
      {"file://other.host/tmp/x", std::nullopt},
      {"file://host", std::nullopt},
      {"file:tmp/x", std::nullopt},
      {"file:///tmp/%zz", std::nullopt},
      {"file:///tmp/%4", std::nullopt},
      {"file:///tmp/a%00b", std::nullopt},
      {"https://example.com/a.csv", std::nullopt},
      {"/tmp/a.csv", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(LocalPath(c.address), c.path) << c.address;
}

TEST(LocalPath, TheFirstFileIsTheFirstLocalFileAmongTheAddresses) {
  EXPECT_EQ(FirstFile({"file:///a%20b.csv", "file:///c.csv"}), "/a b.csv");
  // A web address and a file on another host are passed over; they do not end the search.
  EXPECT_EQ(FirstFile({"https://example.com/x", "file://elsewhere/y", "file:///c.csv"}), "/c.csv");
  EXPECT_EQ(FirstFile({"https://example.com/x"}), std::nullopt);
  EXPECT_EQ(FirstFile({}), std::nullopt);
  // The window's own addresses read back as the paths they came from.
  for (const char* p : {"/tmp/a b.csv", "/tmp/Łódź/recipe (2).yaml", "/tmp/50%.csv"}) {
    // The percent sign is the telling case: left unescaped, "%.c" in "/tmp/50%.csv" would be read
    // as a malformed escape and the path refused.
    EXPECT_EQ(FirstFile({toolkit::FileURI(p)}), p);
  }
#ifdef _WIN32
  // A drive's paths, as the window system hands them over on Windows.
  const struct {
    std::string path, address;
  } drives[] = {
      {"C:\\Users\\Łucja\\dane 1.csv", "file:///C:/Users/%C5%81ucja/dane%201.csv"},
      {"d:\\x.yaml", "file:///d:/x.yaml"},
      {"C:\\", "file:///C:/"},
  };
  for (const auto& d : drives) {
    EXPECT_EQ(toolkit::FileURI(d.path), d.address) << d.path;
    EXPECT_EQ(FirstFile({toolkit::FileURI(d.path)}), d.path) << d.path;
  }
#endif
}

TEST_F(ShellTest, EverySidebarRowIsReachedWithTabAndWorksFromTheKeyboard) {
  int project = 0;
  Brand brand = Branded();
  brand.Links = {{"GitHub", "code-xml", [&] { ++project; }}, {"Donate", "heart", [] {}}};
  const auto s = New({Page("a", "G"), Page("b", "G"), Page("c", "")}, brand);
  Show(*s);
  std::vector<toolkit::Object> order;
  for (const auto& b : s->Buttons()) order.push_back(b);
  for (const auto& b : s->LinkButtons()) order.push_back(b);
  // Goes round twice, ten presses for three screens and two links, to show that Tab wraps from the
  // last link to the first row: press 5 must land on order[0] again.
  for (size_t i = 0; i < order.size() * 2; ++i) {
    Canvas().KeyPress(std::string(toolkit::KeyTab), toolkit::ModNone);
    EXPECT_EQ(Canvas().Focused(), order[i % order.size()]) << i;
  }
  // Focus the second row: Space opens it; Return on the third opens that one.
  while (Canvas().Focused() != order[1]) Canvas().FocusNext();
  // Space arrives as a typed character, Return and Enter as key presses; all of them must end in
  // the button's tap.
  Canvas().TypeRune(U' ');
  EXPECT_EQ(s->Showing(), std::make_pair(1, true));
  Canvas().FocusNext();
  Canvas().KeyPress(std::string(toolkit::KeyReturn), toolkit::ModNone);
  EXPECT_EQ(s->Showing(), std::make_pair(2, true));
  // One step past the last screen's row is the first link, whose own function runs and is counted.
  Canvas().FocusNext();
  Canvas().KeyPress(std::string(toolkit::KeyEnter), toolkit::ModNone);
  EXPECT_EQ(project, 1);
  // A link row is never current.
  EXPECT_FALSE(s->LinkButtons()[0]->Current);
}

TEST_F(ShellTest, TheSidebarKeepsItsWidthAndTheFootSitsAtTheBottom) {
  Brand brand = Branded();
  brand.Links = {{"GitHub", "code-xml", [] {}}};
  const auto s = New({Page("a", "G"), Page("b", "")}, brand);
  Show(*s);
  for (const float width : {900.f, 1400.f}) {
    h.window->Resize({width, 640});
    const auto body = Canvas().AbsolutePositionOf(*s->Body());
    ASSERT_TRUE(body);
    EXPECT_EQ(body->x, SidebarWidth) << width;
    // The sidebar takes 220 of either width, so the body is 680 wide in a window of 900 and 1180
    // in one of 1400.
    EXPECT_EQ(s->Body()->GetSize().width, width - SidebarWidth) << width;
    const auto foot = Canvas().AbsolutePositionOf(*s->Foot());
    ASSERT_TRUE(foot);
    // The foot's lower edge meets the window's height of 640, whatever the width.
    EXPECT_EQ(foot->y + s->Foot()->GetSize().height, 640) << width;
    EXPECT_EQ(s->Foot()->GetSize().width, SidebarWidth);
  }
  // The least size: the screen side's least width and 220 by the taller of
  // the screen side and the column over the foot.
  auto wide = std::make_shared<toolkit::Rectangle>();
  wide->min_size = {500, 10};
  // This frame is never shown: its least size can be asked for without a window.
  const auto sized = New({{"a", wide, "", "G", {}}, Page("b", "")}, brand);
  const toolkit::Size least = sized->Content()->MinSize();
  EXPECT_EQ(least.width, SidebarWidth + 500);
  // 4 + the 34 of the brand's band + 24 over the rows, and the foot.
  EXPECT_FLOAT_EQ(least.height, 62 + sized->Stack()->MinSize().height + sized->Foot()->MinSize().height);
  // Changes the content already in the frame. The least size must follow without a rebuild, and
  // now the screen side is the taller one, so the column and foot no longer decide it.
  wide->min_size = {500, 2000};
  EXPECT_EQ(sized->Content()->MinSize().height, 2000 + 24 + sized->Title()->MinSize().height);
}

TEST_F(ShellTest, TheBrandMarkAndFootLineStartTwentyThreePixelsIn) {
  const auto s = New({Page("a", "G")}, Branded());
  Show(*s);
  toolkit::RecordingSurface drawn;
  ASSERT_TRUE(h.window->Draw(drawn));
  // Keyed by the text, so a text drawn twice keeps its last place. That does for the three looked
  // up here, each with a single place to be checked, but not for the title "a", which is also a
  // row's label.
  std::map<std::string, toolkit::Rect> texts;
  for (const auto& op : drawn.ops) {
    if (op.kind == toolkit::RecordingSurface::Kind::Text) texts[op.text] = op.rect;
  }
  // These checks come first because the lookups below would add an empty rectangle for a missing
  // text and then compare with that.
  ASSERT_TRUE(texts.count("Brinmoor"));
  ASSERT_TRUE(texts.count("v0.3.0  ·  fully offline"));
  ASSERT_TRUE(texts.count("G"));
  EXPECT_EQ(texts["Brinmoor"].x, 23);
  EXPECT_EQ(texts["v0.3.0  ·  fully offline"].x, 23);
  EXPECT_EQ(texts["G"].x, 23);
  // The title stands at the screen side, 32 in and 24 down.
  bool titled = false;
  for (const auto& op : drawn.ops) {
    // The place tells the title from the row's label of the same text: 220 + 32 puts it at 252, to
    // the right of the sidebar.
    if (op.kind == toolkit::RecordingSurface::Kind::Text && op.text == "a" && op.rect.x == SidebarWidth + 32) {
      titled = true;
      EXPECT_EQ(op.rect.y, 24);
      EXPECT_EQ(op.size, toolkit::CurrentTheme().SizeOf(toolkit::SizeSubHeadingText));
    }
  }
  EXPECT_TRUE(titled);
}

TEST_F(ShellTest, ABrandWithoutANameOrPromiseLeavesItsPartsOut) {
  // Has a version but no promise, and the version alone must not bring up a foot line.
  const auto plain = New({Page("a", "G")}, Brand{"", "v0.3.0", "", {}});
  Show(*plain);
  toolkit::RecordingSurface drawn;
  ASSERT_TRUE(h.window->Draw(drawn));
  for (const auto& op : drawn.ops) {
    if (op.kind == toolkit::RecordingSurface::Kind::Text) {
      EXPECT_NE(op.text, "v0.3.0");
    }
  }
  // The rows start at the top of the column.
  const auto caption = Canvas().AbsolutePositionOf(*plain->Stack());
  ASSERT_TRUE(caption);
  // Without a brand mark nothing stands above the stack, so it starts at the very top of the
  // window.
  EXPECT_EQ(caption->y, 0);
  EXPECT_TRUE(plain->Foot()->Objects().empty());
  // The other half: a promise without a version stands alone, with no dot before it. The frame
  // needs no screens for its foot.
  const auto promised = New({}, Brand{"Brinmoor", "", "fully offline", {}});
  EXPECT_EQ(FirstText(promised->Foot()), "fully offline");
}

}  // namespace
}  // namespace vesk::shell

namespace vesk::shell {
namespace {

TEST_F(ShellTest, TheFrameGoesWithItsLastOwnerEvenWhileItsContentIsShown) {
  auto s = New({Page("a", "G"), Page("b", "G")}, Branded());
  Show(*s);
  // Keeps a button alive on purpose. It holds the frame weakly, so it must not keep the frame
  // alive as well.
  const auto second = s->Buttons()[1];
  const std::weak_ptr<Shell> held = s;
  // Drops the one strong pointer. If a handler held the frame strongly, the weak pointer would not
  // expire here.
  s.reset();
  EXPECT_TRUE(held.expired());
  // Its rows are still on the canvas; pressing one does nothing.
  Canvas().Focus(second);
  // The button still runs its handler, which finds the frame gone and returns. The test passes by
  // getting through this without touching freed memory.
  Canvas().TypeRune(U' ');
}

}  // namespace
}  // namespace vesk::shell

namespace vesk::shell {
namespace {

// However short the window, the foot stands under the rows, never over
// them. The frame's least height holds the column and the foot together; a
// window made shorter anyway gives the rows a scroll area that ends where
// the foot begins, and scrolled to its end the last row stands above it.
TEST_F(ShellTest, TheFootNeverCoversTheRows) {
  Brand brand = Branded();
  brand.Links = {{"Project page", "code-xml", [] {}}, {"Support", "info", [] {}}};
  const auto s = New({Page("Quick value", "Make data"), Page("Damage a file", "Make data"),
                      Page("Recipe", "Make data"), Page("Results", "Check"), Page("About", "")},
                     brand);
  Show(*s);
  // Taken from the frame itself, so the heights tried below stay on the right side of the limit if
  // the theme's sizes change.
  const float least = s->Content()->MinSize().height;
  ASSERT_FLOAT_EQ(least, 62 + s->Stack()->MinSize().height + s->Foot()->MinSize().height)
      << "the least height still holds every row over the foot";
  const auto frame = std::dynamic_pointer_cast<toolkit::Container>(s->Content());
  ASSERT_TRUE(frame);
  // Relies on the order of the frame's objects, where the rows' scroll area comes second, after
  // the ground.
  const auto scroll = std::dynamic_pointer_cast<toolkit::Scroll>(frame->Objects()[1]);
  ASSERT_TRUE(scroll) << "the column stands in a scroll area";
  const auto bottomOf = [&](const toolkit::Object& o) {
    const auto at = Canvas().AbsolutePositionOf(*o);
    return at ? at->y + o->GetSize().height : -1.f;
  };
  // Two roomy heights, the exact limit, then two below it. At the limit all rows must still fit
  // without scrolling.
  for (const float height : {780.f, 540.f, least, least - 60, 300.f}) {
    SCOPED_TRACE(height);
    h.window->Resize({1120, height});
    const auto foot = Canvas().AbsolutePositionOf(*s->Foot());
    ASSERT_TRUE(foot);
    EXPECT_FLOAT_EQ(foot->y, height - s->Foot()->MinSize().height) << "the foot keeps its place";
    // Checks the scroll area and not just the rows, since its edge is what cuts off the rows that
    // do not fit.
    EXPECT_LE(bottomOf(scroll), foot->y);
    if (height >= least) {
      for (const auto& row : s->Rows()) EXPECT_LE(bottomOf(row), foot->y);
    } else {
      EXPECT_GT(bottomOf(s->Rows().back()), foot->y) << "the last row is scrolled out of view";
      scroll->ScrollToBottom();
      // At the end of the scroll the last row's lower edge meets the top of the foot, with no gap
      // and no overlap.
      EXPECT_FLOAT_EQ(bottomOf(s->Rows().back()), foot->y);
      // Back to the top, so that what brings the last row into view next is the focus alone.
      scroll->ScrollToOffset({0, 0});
      // Tab to a hidden row brings it into view, and back up again.
      Canvas().Focus(s->Buttons()[3]);
      // From the fourth button the next stop is the fifth and last. Its row moves up just far
      // enough, so its lower edge lands exactly on the foot.
      Canvas().FocusNext();
      ASSERT_EQ(Canvas().Focused(), s->Buttons().back());
      EXPECT_FLOAT_EQ(bottomOf(s->Rows().back()), foot->y);
      Canvas().Focus(s->Buttons().front());
      const auto top = Canvas().AbsolutePositionOf(*s->Rows().front());
      ASSERT_TRUE(top);
      // The small margin allows for rounding: a row scrolled exactly to the top edge may come out
      // a hair above 0.
      EXPECT_GE(top->y, -0.01f) << "the first row stands in view";
      // Leaves no row focused, so that the next height starts afresh and focusing a button counts
      // as a change.
      Canvas().Unfocus();
    }
  }
}

}  // namespace
}  // namespace vesk::shell
