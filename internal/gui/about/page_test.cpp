// The About screen on a headless window: every button reached with Tab and
// worked from the keyboard, the disabled states, Forget, and the page
// scrolling with the keyboard and the wheel.
#include <gtest/gtest.h>

#include <algorithm>

#include "internal/gui/about/page.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/parts/scroll.h"
#include "internal/gui/screentest/screentest.h"

namespace vesk::about {
namespace {

// Stands in for the kept store: it gives a fixed folder and only counts the calls to Forget, so a
// test can tell one run from two.
class FakeKept final : public Kept {
 public:
  std::string Folder() const override { return "/home/ada/.config/dev.halvex.vesk"; }
  void Forget() override { ++forgot; }
  int forgot = 0;
};

// Every text the object shows, in drawing order.
void Texts(const toolkit::Object& o, std::vector<std::string>& out) {
  // A hidden object is skipped with everything under it, and a null one is let through, so a
  // caller may pass an optional part.
  if (!o || !o->Visible()) return;
  if (auto* t = dynamic_cast<toolkit::Text*>(o.get())) out.push_back(t->text);
  // A label gives its whole text as one entry and the walk stops there; its children are not
  // visited.
  if (auto* l = dynamic_cast<toolkit::Label*>(o.get())) {
    out.push_back(l->Text());
    return;
  }
  for (const auto& c : o->Children()) Texts(c, out);
}

// Compares whole entries, so the words must be the full text of one label or text object; a part
// of a sentence is not found.
bool Shows(const toolkit::Object& o, const std::string& words) {
  std::vector<std::string> all;
  Texts(o, all);
  return std::find(all.begin(), all.end(), words) != all.end();
}

// Holds one window with one page in it, together with what the page's saver and store were asked
// to do. Open may be called again in the same test once TearDown has run.
class PageTest : public ::testing::Test {
 public:
  // A failed ASSERT in here leaves only Open, not the test that called it, and page is then still
  // null.
  void Open(toolkit::Size size, bool saver, bool kept, bool notices = true) {
    auto made = screentest::Headless(size);
    ASSERT_TRUE(made) << made.error().Text();
    h = std::move(*made);
    auto report = Report();
    if (!notices) report.ThirdPartyNotices.clear();
    keeper = std::make_shared<FakeKept>();
    // Without a saver this stays an empty function, which the page takes as the sign to disable
    // both save buttons.
    Saver save;
    if (saver) save = [this](const Saving& s) { saved.push_back(s.Name); };
    page = NewPage(std::make_shared<Presenter>(*i18n::English(), report, version::Current(), false, save,
                                               kept ? std::shared_ptr<Kept>(keeper) : nullptr));
    screentest::Show(h, page->Content());
  }
  // The content leaves the window before the page and the window go. One test also calls this by
  // hand; h.window is null afterwards, so the framework's own call at the end does nothing more.
  void TearDown() override {
    if (h.window) h.window->SetContent(nullptr);
    page.reset();
    h = {};
  }
  toolkit::Canvas& Canvas() { return h.window->GetCanvas(); }
  void Key(std::string_view name, toolkit::Modifier mods = toolkit::ModNone) { screentest::Key(Canvas(), name, mods); }
  float Top() const { return page->Scroll->Offset().y; }
  // Whether the object lies whole inside the scroll area's view.
  bool InView(const toolkit::CanvasObject& o) {
    auto at = Canvas().AbsolutePositionOf(o);
    auto view = Canvas().AbsolutePositionOf(*page->Scroll);
    if (!at || !view) return false;
    return at->y >= view->y && at->y + o.GetSize().height <= view->y + page->Scroll->GetSize().height;
  }

  toolkit::Headless h;
  std::shared_ptr<Page> page;
  std::shared_ptr<FakeKept> keeper;
  std::vector<std::string> saved;
};

TEST_F(PageTest, TabReachesEveryButtonAndTheKeyboardWorksIt) {
  Open({900, 600}, true, true);
  struct Stop {
    toolkit::Object control;
    std::function<void()> work;
  };
  // The rows stand in Tab order. Return and the space bar each work a button, and the scroll
  // area's ring is checked while it still has the focus.
  const Stop stops[] = {
      {page->Save, [&] { Key(toolkit::KeyReturn); }},
      {page->Notices, [&] { Canvas().TypeRune(U' '); }},
      {page->Scroll, [&] { EXPECT_TRUE(page->Scroll->Ringed()); Key(toolkit::KeyDown); }},
      {page->Forget, [&] { Key(toolkit::KeyReturn); }},
  };
  for (const auto& s : stops) {
    Key(toolkit::KeyTab);
    // An ASSERT, because the key that follows goes to whatever has the focus and would work the
    // wrong control.
    ASSERT_EQ(Canvas().Focused(), s.control);
    s.work();
  }
  EXPECT_EQ(saved, (std::vector<std::string>{"vesk-license-report.json", "vesk-third-party-notices.md"}));
  EXPECT_FALSE(page->Scroll->Ringed()) << "the ring goes with the keyboard";
  EXPECT_EQ(keeper->forgot, 1);
  EXPECT_TRUE(page->Forget->Disabled()) << "Forget cannot be tapped a second time";
  EXPECT_EQ(page->ForgetLine->Text(), "Forgotten. Closing the window will not remember its size this time.");
  // No Tab was pressed since Forget ran, so this Return shows that the disabled button does not
  // answer the keyboard either.
  Key(toolkit::KeyReturn);
  EXPECT_EQ(keeper->forgot, 1);
  Key(toolkit::KeyTab);
  EXPECT_EQ(Canvas().Focused(), page->Save) << "round to the start, the disabled Forget passed by";
}

TEST_F(PageTest, DisabledButtonsArePassedByAndTheKeptSectionNeedsAStore) {
  // The first three flags say what the page is given, the last two which save buttons must then be
  // enabled.
  struct Case {
    std::string name;
    bool saver, kept, notices;
    bool save_on, notices_on;
  };
  const Case cases[] = {
      {"no saver", false, true, true, false, false},
      {"no notices", true, true, false, true, false},
      {"no store", true, false, true, true, true},
  };
  for (const auto& c : cases) {
    Open({900, 600}, c.saver, c.kept, c.notices);
    EXPECT_EQ(page->Save->Disabled(), !c.save_on) << c.name;
    EXPECT_EQ(page->Notices->Disabled(), !c.notices_on) << c.name;
    EXPECT_EQ(page->Forget != nullptr, c.kept) << c.name;
    std::vector<toolkit::Object> chain;
    // Four Tabs are more than the longest chain here, which has three stops, so each case also
    // goes round to its start.
    for (int i = 0; i < 4; ++i) {
      Key(toolkit::KeyTab);
      chain.push_back(Canvas().Focused());
    }
    std::vector<toolkit::Object> want;
    if (c.save_on) want.push_back(page->Save);
    if (c.notices_on) want.push_back(page->Notices);
    want.push_back(page->Scroll);
    if (c.kept) want.push_back(page->Forget);
    // The remainder repeats the expected chain: with no saver it is Scroll, Forget, Scroll,
    // Forget.
    for (size_t i = 0; i < chain.size(); ++i) EXPECT_EQ(chain[i], want[i % want.size()]) << c.name << " stop " << i;
    // Tapped directly, past the focus, so a disabled button must refuse by itself. The count is 0
    // without a saver, 1 without notices and 2 without a store.
    page->Save->Tapped({});
    page->Notices->Tapped({});
    EXPECT_EQ(saved.size(), size_t(c.save_on) + size_t(c.notices_on)) << c.name;
    // TearDown leaves this list alone, so it is emptied here or the next case would count these
    // names too.
    saved.clear();
    TearDown();
  }
}

TEST_F(PageTest, ThePageScrollsWithTheKeyboardAndTheWheel) {
  Open({900, 500}, true, true);
  const float view = page->Scroll->GetSize().height;
  const float whole = page->Scroll->Content()->GetSize().height;
  // With more than two views of content neither page step below is cut short: Page Down from 32
  // ends at view, and Page Up from the end stays above 0.
  ASSERT_GT(whole, view * 2) << "the page is taller than the window";
  Canvas().Focus(page->Scroll);
  struct Step {
    std::string_view key;
    float want;
  };
  // The distance one arrow key scrolls; a page key scrolls the view less this much, so a strip of
  // the old view stays visible.
  const float major = 32;
  // Each row starts where the one before ended. With a view of 400 and a whole of 1000 the offsets
  // would be 32, 64, 32, 400, 600, 600, 232, 0, 0; the repeated ones show that the ends hold.
  const Step steps[] = {
      {toolkit::KeyDown, major},
      {toolkit::KeyDown, 2 * major},
      {toolkit::KeyUp, major},
      {toolkit::KeyPageDown, major + view - major},
      {toolkit::KeyEnd, whole - view},
      {toolkit::KeyDown, whole - view},
      {toolkit::KeyPageUp, whole - view - (view - major)},
      {toolkit::KeyHome, 0},
      {toolkit::KeyUp, 0},
  };
  for (const auto& s : steps) {
    Key(s.key);
    EXPECT_FLOAT_EQ(Top(), s.want) << s.key;
  }
  const auto at = Canvas().AbsolutePositionOf(*page->Scroll);
  ASSERT_TRUE(at);
  // The pointer must lie over the scroll area for it to get the wheel. The page is at 0 here, and
  // a negative turn moves it down.
  Canvas().Wheel({at->x + 100, at->y + 100}, 0, -2);
  EXPECT_GT(Top(), 0) << "turning the wheel towards the person shows what lies below";
  const float down = Top();
  Canvas().Wheel({at->x + 100, at->y + 100}, 0, 1);
  EXPECT_LT(Top(), down);
}

// A notch moves the page by the system's lines of body text, as every
// scroll area (not the toolkit's own 25): three lines, ten, and with a page
// per notch the page's whole view.
TEST_F(PageTest, ANotchMovesThePageByTheSystemsLines) {
  Open({900, 500}, true, true);
  const auto at = Canvas().AbsolutePositionOf(*page->Scroll);
  ASSERT_TRUE(at);
  const float view = page->Scroll->GetSize().height, line = paint::BodyLine();
  // With a line height near nothing the expected distances would shrink to nothing too, and the
  // rows would prove little.
  ASSERT_GT(line, 10);
  // WheelLines is shared by the whole program, so it is put back after the loop. The loop uses
  // EXPECT, which does not return early and skip that.
  const auto kept = parts::WheelLines;
  struct Case {
    int lines;
    float moved;
  };
  // -1 stands for a page per notch and moves one view; 0 leaves the page where it is.
  for (const Case c : {Case{3, 3 * line}, Case{10, 10 * line}, Case{-1, view}, Case{0, 0}}) {
    parts::WheelLines = [c] { return c.lines; };
    // Starting from the top makes the offset after the notch equal to the distance moved.
    page->Scroll->ScrollToOffset({0, 0});
    Canvas().Wheel({at->x + 100, at->y + 100}, 0, -1);
    EXPECT_FLOAT_EQ(Top(), c.moved) << c.lines << " lines a notch";
  }
  parts::WheelLines = kept;
}

TEST_F(PageTest, ReachingForgetWithTabBringsItIntoView) {
  Open({900, 420}, true, true);
  ASSERT_FALSE(InView(*page->Forget)) << "the window is short enough to hide it";
  // Save, Notices, the scroll area, then Forget.
  for (int i = 0; i < 4; ++i) Key(toolkit::KeyTab);
  ASSERT_EQ(Canvas().Focused(), page->Forget);
  EXPECT_GT(Top(), 0);
  EXPECT_TRUE(InView(*page->Forget));
  Key(toolkit::KeyReturn);
  EXPECT_EQ(keeper->forgot, 1);
}

TEST_F(PageTest, WrappedSentencesTakeTheirWholeHeight) {
  Open({700, 600}, true, true);
  // The kept sentence wraps at this width; the line under Forget sits below
  // the button rather than over it.
  auto line = Canvas().AbsolutePositionOf(*page->ForgetLine);
  auto button = Canvas().AbsolutePositionOf(*page->Forget);
  ASSERT_TRUE(line && button);
  EXPECT_GE(line->y, button->y + page->Forget->GetSize().height);
  // Higher than its first line means the sentence takes at least two.
  EXPECT_GT(page->ForgetLine->GetSize().height, page->ForgetLine->Rich()->Lines().front().height)
      << "the sentence under Forget wraps at 700 wide";
  // The height given is exactly the height the wrapped words need, so nothing is cut off and no
  // gap is left.
  EXPECT_FLOAT_EQ(page->ForgetLine->GetSize().height, page->ForgetLine->MinSize().height);
}

// The sentence under Forget becomes shorter once Forget ran; it then stands
// as high as its new words and as close under the button as before.
TEST_F(PageTest, TheForgottenSentenceTakesItsOwnHeight) {
  Open({1020, 800}, true, true);
  auto button = Canvas().AbsolutePositionOf(*page->Forget);
  auto before = Canvas().AbsolutePositionOf(*page->ForgetLine);
  ASSERT_TRUE(button && before);
  // The sentence must start out wrapped, or there would be no extra height to lose.
  ASSERT_GT(page->ForgetLine->GetSize().height, page->ForgetLine->Rich()->Lines().front().height)
      << "what Forget does wraps at 1020 wide";
  page->Forget->OnTapped();
  // The new height and position are read only after the driver has taken a step.
  h.driver->Step();
  ASSERT_EQ(page->ForgetLine->Text(), "Forgotten. Closing the window will not remember its size this time.");
  EXPECT_FLOAT_EQ(page->ForgetLine->GetSize().height, page->ForgetLine->MinSize().height);
  auto after = Canvas().AbsolutePositionOf(*page->ForgetLine);
  ASSERT_TRUE(after);
  EXPECT_FLOAT_EQ(after->y, before->y);
}

TEST_F(PageTest, TheBuildCardShowsTheRendererSentenceAndOnlyTheSpecificationsScope) {
  // Builds the content without Open, since the renderer flag and the report differ from the
  // fixture's; the window still goes into h, so TearDown clears it.
  auto made = screentest::Headless({900, 600});
  ASSERT_TRUE(made) << made.error().Text();
  h = std::move(*made);
  const auto& text = *i18n::English();
  const std::string drawing = text.T("window.software.drawing");
  for (const bool software : {false, true}) {
    auto report = Report();
    // Two made-up sentences that differ, so the search can tell which scope the card took.
    report.Code.Scope = "the code scope";
    report.Spec.Scope = "the design notes scope";
    auto content = Content(text, report, version::Current(), software, nullptr, nullptr);
    screentest::Show(h, content);
    EXPECT_EQ(Shows(content, drawing), software);
    EXPECT_TRUE(Shows(content, "the design notes scope"));
    EXPECT_FALSE(Shows(content, "the code scope"));
    EXPECT_FALSE(Shows(content, text.T("about.heading.kept"))) << "no store, no kept section";
    EXPECT_TRUE(Shows(content, "10 lists  \u00b7  2 sources"));
    EXPECT_FALSE(Shows(content, license::Current().Notices.ExampleData)) << "the example notice is in the JSON only";
  }
  // Never put in a window: Shows walks the object tree alone.
  auto empty = Content(text, license::Report{}, version::Current(), false, nullptr, nullptr);
  for (const char* key : {"about.empty.data", "about.empty.embedded", "about.empty.components"}) {
    EXPECT_TRUE(Shows(empty, text.T(key))) << key;
  }
  EXPECT_FALSE(Shows(empty, text.T("about.column.version"))) << "an empty list has no heads";
}

// The saver lives in the window's content and must not keep the window.
TEST(WindowSaver, KeepsNoWindowAlive) {
  auto made = screentest::Headless({900, 600});
  ASSERT_TRUE(made) << made.error().Text();
  // Weak pointers watch both objects without keeping them alive themselves.
  std::weak_ptr<toolkit::HeadlessWindow> window = made->window;
  std::weak_ptr<toolkit::CanvasObject> content;
  {
    // The inner block drops the test's own hold on the content, which leaves the window as its
    // holder.
    auto c = Content(*i18n::English(), Report(), version::Current(), false,
                     WindowSaver(*i18n::English(), made->window, nullptr), nullptr);
    content = c;
    screentest::Show(*made, c);
  }
  *made = {};
  // A saver with a strong pointer would close a ring from window to content to saver and back, and
  // neither would expire.
  EXPECT_TRUE(window.expired());
  EXPECT_TRUE(content.expired());
}

}  // namespace
}  // namespace vesk::about
