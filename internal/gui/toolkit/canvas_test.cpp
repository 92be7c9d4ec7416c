/*
 * Checks how a canvas routes keys, runes, pointer input and drawing, using a headless 400 by 300
 * window with no real display or clock. Probe widgets append a line to one shared log for each
 * call they record, so a test can compare both what arrived and in which order across widgets. The
 * usual path is to set the window's content, feed input through the canvas, then compare the log
 * or the focused object. The drawing tests render into a recording surface instead and inspect its
 * operations. Many expected positions rest on a probe being 20 units high and a vertical box
 * stacking its children without gaps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "internal/gui/toolkit/headless.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/gui/toolkit/scroll.h"

namespace vesk::toolkit {
namespace {

// A widget that takes everything and writes down what reached it.
class Probe : public DisableableWidget,
              public Focusable,
              public Tappable,
              public DoubleTappable,
              public Hoverable,
              public Mouseable,
              public Scrollable,
              public Shortcutable,
              public TabAcceptor {
 public:
  Probe(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}

  // The single rectangle gives a probe its minimum size of 40 by 20. In a vertical box the first
  // probe therefore covers y 0 to 20 and the second 20 to 40; changing this size breaks the
  // coordinates used in the pointer tests.
  std::unique_ptr<WidgetRenderer> CreateRenderer() override {
    class R : public WidgetRenderer {
     public:
      R() : ground_(std::make_shared<Rectangle>(Color{1, 2, 3, 255})) { ground_->min_size = {40, 20}; }
      void Layout(Size s) override { ground_->Resize(s); }
      Size MinSize() const override { return ground_->MinSize(); }
      void Refresh() override {}
      std::vector<Object> Objects() const override { return {ground_}; }

     private:
      std::shared_ptr<Rectangle> ground_;
    };
    return std::make_unique<R>();
  }

  void FocusGained() override { Say("focus"); }
  void FocusLost() override { Say("blur"); }
  // The cast to char keeps the log readable for ASCII runes only; a rune beyond that would lose
  // its upper bits here.
  void TypedRune(char32_t r) override { Say("rune " + std::string(1, static_cast<char>(r))); }
  void TypedKey(const KeyEvent& e) override { Say("key " + e.name); }
  bool AcceptsFocus() const override { return accepts; }
  // Logs the position within the widget first, then the one on the canvas, so a tap at canvas
  // 12,25 on a probe starting at y 20 reads "tap 12,5 12,25".
  void Tapped(const PointEvent& e) override { Say("tap " + At(e.position) + " " + At(e.absolute_position)); }
  void DoubleTapped(const PointEvent& e) override { Say("double " + At(e.position)); }
  void MouseIn(const MouseEvent& e) override { Say("in " + At(e.position)); }
  void MouseMoved(const MouseEvent& e) override { Say("moved " + At(e.position)); }
  void MouseOut() override { Say("out"); }
  // The button and modifiers are logged as plain numbers, so expected lines depend on the enum
  // values: "down 1 12,25 mods 2" is a primary press with Control held.
  void MouseDown(const MouseEvent& e) override {
    Say("down " + std::to_string(e.button) + " " + At(e.absolute_position) + " mods " + std::to_string(e.modifiers));
  }
  void MouseUp(const MouseEvent& e) override { Say("up " + std::to_string(e.button)); }
  void Scrolled(const ScrollEvent& e) override { Say("scroll " + std::to_string(int(e.dx)) + "," + std::to_string(int(e.dy))); }
  // Returning false hands the shortcut back to the canvas. A declined shortcut leaves no line in
  // the log, so a test sees only the ones the probe took.
  bool TypedShortcut(const Shortcut& s) override {
    if (takes.empty() || s.Name() != takes) return false;
    Say("shortcut " + s.Name());
    return true;
  }
  bool AcceptsTab() const override { return takes_tab; }

  // False makes the probe refuse the keyboard while it stays visible and enabled, a case apart
  // from hiding or disabling it.
  bool accepts = true;
  bool takes_tab = false;
  std::string takes;  // the one shortcut it takes

 private:
  // The casts drop any fraction, so positions that differ by less than one unit can look the same
  // in the log.
  static std::string At(Point p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }
  void Say(const std::string& what) { log_.push_back(name_ + ": " + what); }
  std::string name_;
  // Held by reference: the vector must outlive any call that reaches the probe.
  std::vector<std::string>& log_;
};

// GoogleTest builds a new fixture for each test, so focus, tap timing, shortcuts and log lines do
// not carry over from one test to the next.
class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto h = NewHeadless("dev.halvex.vesk", {400, 300});
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with an empty
    // headless window.
    ASSERT_TRUE(h) << h.error().Text();
    headless = std::move(*h);
  }
  std::shared_ptr<Probe> Make(const std::string& name) { return std::make_shared<Probe>(name, log); }
  Canvas& canvas() { return headless.window->GetCanvas(); }
  // Maps the focused object to its name by index, so both vectors must list the probes in the same
  // order. "?" means something outside the list holds the focus, "none" that nothing does.
  std::string FocusedName(const std::vector<std::shared_ptr<Probe>>& all, const std::vector<std::string>& names) {
    const auto f = canvas().Focused();
    for (size_t i = 0; i < all.size(); ++i) {
      if (f == all[i]) return names[i];
    }
    return f ? "?" : "none";
  }

  Headless headless;
  std::vector<std::string> log;
};

TEST_F(CanvasTest, TabWalksInDrawingOrderSkippingDisabledHiddenAndRefusing) {
  auto a = Make("a"), b = Make("b"), c = Make("c"), d = Make("d"), e = Make("e"), f = Make("f");
  b->Disable();
  c->Hide();
  e->accepts = false;
  // f sits inside a hidden box: hidden with it.
  auto hidden_box = NewVBox({f});
  hidden_box->Hide();
  headless.window->SetContent(NewVBox({a, b, NewHBox({c, d}), e, hidden_box}));
  const std::vector<std::shared_ptr<Probe>> all{a, b, c, d, e, f};
  const std::vector<std::string> names{"a", "b", "c", "d", "e", "f"};

  struct Step {
    Modifier mods;
    const char* focused;
  };
  // With nothing focused, the first Tab lands on a. The next skips b (disabled) and c (hidden) to
  // reach d, and the third wraps to a past e and f. Shift+Tab then wraps backwards to d, returns
  // to a and wraps to d again. The walk must end on d, because the refusals below expect the focus
  // to be still there.
  const Step steps[] = {{ModNone, "a"}, {ModNone, "d"}, {ModNone, "a"}, {ModShift, "d"}, {ModShift, "a"}, {ModShift, "d"}};
  for (const auto& s : steps) {
    canvas().KeyPress(std::string(KeyTab), s.mods);
    EXPECT_EQ(FocusedName(all, names), s.focused);
  }
  for (const auto& refused : {b, c, e, f}) {
    canvas().Focus(refused);
    EXPECT_EQ(FocusedName(all, names), "d");
  }
  // Enabled again, b takes its turn.
  b->Enable();
  canvas().Focus(a);
  canvas().KeyPress(std::string(KeyTab), ModNone);
  EXPECT_EQ(FocusedName(all, names), "b");
  EXPECT_EQ(log.front(), "a: focus");
}

TEST_F(CanvasTest, FocusIsConfinedToTheTopOverlay) {
  auto a = Make("a"), b = Make("b"), x = Make("x"), y = Make("y");
  headless.window->SetContent(NewVBox({a, b}));
  canvas().Focus(a);
  auto overlay = NewVBox({x, y});
  canvas().AddOverlay(overlay);
  EXPECT_EQ(overlay->GetSize(), (Size{400, 300}));  // the overlay gets the whole canvas
  EXPECT_EQ(canvas().Focused(), nullptr);
  // a is visible and enabled but lies in the layer below, so the request is refused and the
  // overlay stays without focus.
  canvas().Focus(a);
  EXPECT_EQ(canvas().Focused(), nullptr);
  canvas().KeyPress(std::string(KeyTab), ModNone);
  EXPECT_EQ(canvas().Focused(), x);
  canvas().KeyPress(std::string(KeyTab), ModNone);
  // The first of these two Tabs moves from x to y, the second wraps from y back to x.
  canvas().KeyPress(std::string(KeyTab), ModNone);
  EXPECT_EQ(canvas().Focused(), x);  // wraps within the overlay, never down to a or b
  canvas().TypeRune(U'q');
  // The pointer reaches only the overlay: a lies under x.
  log.clear();
  canvas().PointerDown({5, 5}, ButtonPrimary, ModNone);
  canvas().PointerUp({5, 5}, ButtonPrimary, ModNone);
  for (const auto& line : log) EXPECT_NE(line.substr(0, 2), "a:") << line;
  canvas().RemoveOverlay(overlay);
  EXPECT_EQ(canvas().Focused(), a);  // the focus below comes back
  // The blur being the last line shows that a got no focus call after it, although it is the
  // focused object again.
  EXPECT_EQ(log.back(), "x: blur");
  EXPECT_EQ(canvas().TopOverlay(), nullptr);
}

TEST_F(CanvasTest, ShortcutsReachTheCanvasWhenTheFocusedWidgetIgnoresThem) {
  auto editor = Make("editor");
  editor->takes = "Control+S";
  editor->takes_tab = true;
  headless.window->SetContent(NewVBox({editor, Make("other")}));
  canvas().Focus(editor);
  int palette = 0, saves = 0;
  canvas().AddShortcut({"K", ModControl}, [&] { ++palette; });
  canvas().AddShortcut({"S", ModControl}, [&] { ++saves; });
  // Drops the line from the focus call, so the comparison below can list exactly what the key
  // presses caused.
  log.clear();
  // The focused editor is offered the shortcut first and declines it, as it takes only Control+S;
  // then the canvas runs its own action. The exact log below also shows that K does not reach the
  // editor as a typed key.
  canvas().KeyPress("K", ModControl);
  EXPECT_EQ(palette, 1);
  canvas().KeyPress("S", ModControl);
  EXPECT_EQ(saves, 0);  // the editor took it
  canvas().KeyPress(std::string(KeyTab), ModNone);
  EXPECT_EQ(canvas().Focused(), editor);  // an editor that accepts Tab keeps it
  EXPECT_EQ(log, (std::vector<std::string>{"editor: shortcut Control+S", "editor: key Tab"}));
  canvas().RemoveShortcut({"K", ModControl});
  canvas().KeyPress("K", ModControl);
  EXPECT_EQ(palette, 1);
}

TEST_F(CanvasTest, KeysAndRunesGoToTheFocusOrTheCanvas) {
  auto a = Make("a");
  headless.window->SetContent(NewVBox({a}));
  std::vector<std::string> unfocused;
  canvas().on_typed_key = [&](const KeyEvent& e) { unfocused.push_back(e.name); };
  canvas().on_typed_rune = [&](char32_t) { unfocused.push_back("rune"); };
  canvas().KeyPress(std::string(KeyEscape), ModNone);
  canvas().TypeRune(U'z');
  canvas().KeyPress(std::string(KeyLeftShift), ModShift);  // modifiers alone are not typed
  canvas().Focus(a);
  // These reach the focused probe and bypass the canvas callbacks, so the unfocused list stays at
  // its two entries. The log shows the key names behind the constants, such as "Prior" for page up
  // and "KP_Enter" for the keypad's Enter.
  for (auto key : {KeyReturn, KeyEnter, KeyPageUp, KeyPageDown, KeyHome}) canvas().KeyPress(std::string(key), ModNone);
  canvas().TypeRune(U' ');
  EXPECT_EQ(unfocused, (std::vector<std::string>{"Escape", "rune"}));
  // The last entry ends in two spaces: the separator and the typed space itself.
  EXPECT_EQ(log, (std::vector<std::string>{"a: focus", "a: key Return", "a: key KP_Enter", "a: key Prior", "a: key Next",
                                           "a: key Home", "a: rune  "}));
}

TEST_F(CanvasTest, PointerInput) {
  auto a = Make("a"), b = Make("b");
  headless.window->SetContent(NewVBox({a, b}));  // a: 0-20, b: 20-40
  canvas().PointerMove({10, 5});
  canvas().PointerMove({12, 6});
  canvas().PointerMove({12, 25});
  canvas().PointerDown({12, 25}, ButtonPrimary, ModControl);
  canvas().PointerUp({12, 25}, ButtonPrimary, ModControl);
  canvas().Wheel({12, 25}, 0, 2);
  canvas().Wheel({12, 25}, -1, 0);
  canvas().PointerDown({12, 25}, ButtonSecondary, ModNone);
  canvas().PointerUp({12, 25}, ButtonSecondary, ModNone);  // not a tap
  canvas().PointerLeave();
  // The order matters: a hears the pointer leave before b hears it enter, b gains focus before it
  // sees the press, and the tap follows the release. One wheel notch becomes 25 units, so two give
  // 50. The secondary press adds no second focus line, as b already holds the focus.
  const std::vector<std::string> want{"a: in 10,5",  "a: moved 12,6", "a: out",     "b: in 12,5", "b: focus",
                                      "b: down 1 12,25 mods 2", "b: up 1", "b: tap 12,5 12,25", "b: scroll 0,50",
                                      "b: scroll -25,0", "b: down 2 12,25 mods 0", "b: up 2", "b: out"};
  EXPECT_EQ(log, want);
}

// Time moves only through the driver's Advance. The taps fall at 0, 200, 400 and 800 ms. The
// second completes a pair; the third comes only 200 ms later but cannot reuse the second, so it
// opens a new pair; the fourth is 400 ms after it, beyond the 300 ms limit.
TEST_F(CanvasTest, DoubleTapNeedsTwoTapsWithinTheDelay) {
  auto a = Make("a");
  headless.window->SetContent(NewVBox({a}));
  const auto tap = [&] {
    canvas().PointerDown({1, 1}, ButtonPrimary, ModNone);
    canvas().PointerUp({1, 1}, ButtonPrimary, ModNone);
  };
  const auto doubles = [&] { return std::count_if(log.begin(), log.end(), [](auto& l) { return l.starts_with("a: double"); }); };
  tap();
  headless.driver->Advance(std::chrono::milliseconds(200));
  tap();
  EXPECT_EQ(doubles(), 1);
  headless.driver->Advance(std::chrono::milliseconds(200));
  tap();  // the first of a new pair
  headless.driver->Advance(std::chrono::milliseconds(400));
  tap();  // too late
  EXPECT_EQ(doubles(), 1);
  // A press that ends elsewhere is no tap.
  log.clear();
  canvas().PointerDown({1, 1}, ButtonPrimary, ModNone);
  canvas().PointerUp({1, 100}, ButtonPrimary, ModNone);
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& l) { return l.starts_with("a: tap"); }), 0);
}

TEST_F(CanvasTest, APressOutsideAnythingFocusableTakesTheFocusAway) {
  auto a = Make("a");
  auto ground = std::make_shared<Rectangle>();
  ground->min_size = {10, 100};
  headless.window->SetContent(NewVBox({a, ground}));
  canvas().Focus(a);
  // The rectangle starts below the 20 high probe and spans y 20 to 120, so y 60 hits it, and a
  // rectangle is not focusable.
  canvas().PointerDown({5, 60}, ButtonPrimary, ModNone);
  EXPECT_EQ(canvas().Focused(), nullptr);
}

TEST_F(CanvasTest, WindowCloseInterceptAndDrops) {
  int asked = 0, closed = 0;
  headless.window->SetOnClosed([&] { ++closed; });
  headless.window->SetCloseIntercept([&] { ++asked; });
  // While an intercept is set, asking to close calls it instead of closing the window. Setting it
  // to null below restores the plain close, which runs the closed callback once.
  headless.window->AskToClose();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(headless.window->Closed());
  std::vector<std::string> dropped;
  headless.window->SetOnDropped([&](Point, const std::vector<std::string>& uris) { dropped = uris; });
  headless.window->Drop({3, 4}, {FileURI("/tmp/a b/ł.csv")});
  // The space becomes %20 and ł its two UTF-8 bytes, C5 82, each escaped; the slashes stay as they
  // are.
  EXPECT_EQ(dropped, (std::vector<std::string>{"file:///tmp/a%20b/%C5%82.csv"}));
  headless.window->SetCloseIntercept(nullptr);
  headless.window->AskToClose();
  EXPECT_TRUE(headless.window->Closed());
  EXPECT_EQ(closed, 1);
}

TEST_F(CanvasTest, DrawingGoesThroughTheSurfaceInOrderAtAbsolutePlaces) {
  auto title = std::make_shared<Text>("Brinmoor", Color{235, 239, 244, 255}, 21);
  title->style.bold = true;
  auto a = Make("a");
  // The padding arguments put the content at x 20 and y 10, so the first is the top and the third
  // the left. The content is then 400 - 20 = 380 wide, which the rectangle of the probe shows
  // below.
  headless.window->SetContent(NewPadded(10, 0, 20, 0, NewVBox({title, a})));
  // The text measures as FreeType measures the theme's font.
  TextEngine& engine = headless.driver->Text();
  auto face = engine.Load(CurrentTheme().Font({.bold = true}));
  ASSERT_TRUE(face);
  EXPECT_EQ(title->MinSize(), engine.Measure("Brinmoor", **face, 21));
  EXPECT_GT(title->MinSize().width, 50);
  EXPECT_EQ(canvas().AbsolutePositionOf(*a), (Point{20, 10 + title->MinSize().height}));

  RecordingSurface rec;
  ASSERT_TRUE(headless.window->Draw(rec));
  // Fatal, because the lines below index the three operations: the window's ground, the title and
  // the probe's rectangle.
  ASSERT_EQ(rec.ops.size(), 3u);
  EXPECT_EQ(rec.ops[0].kind, RecordingSurface::Kind::Rect);  // the window's ground
  EXPECT_EQ(rec.ops[0].rect, (Rect{0, 0, 400, 300}));
  EXPECT_EQ(rec.ops[1].kind, RecordingSurface::Kind::Text);
  EXPECT_EQ(rec.ops[1].text, "Brinmoor");
  EXPECT_EQ(rec.ops[1].font, "IBMPlexSans-SemiBold.ttf");
  EXPECT_EQ(rec.ops[1].rect.x, 20);
  EXPECT_EQ(rec.ops[2].rect, (Rect{20, 10 + title->MinSize().height, 380, 20}));
  // Hidden objects are not drawn.
  title->Hide();
  rec.ops.clear();
  ASSERT_TRUE(headless.window->Draw(rec));
  EXPECT_EQ(rec.ops.size(), 2u);
}

// A long content in a scroll area costs only what lies in view: what lies
// wholly outside the clip is passed over, with or without what it holds,
// and comes in when the view moves to it; a text whose box reaches into
// view is drawn.
TEST_F(CanvasTest, DrawingPassesOverWhatLiesOutsideTheClip) {
  std::vector<Object> rows;
  for (int i = 0; i < 200; ++i) {
    // The blue channel carries the row number, 0 to 199, which fits in a byte and lets a drawn
    // rectangle be traced back to its row.
    auto r = std::make_shared<Rectangle>(Color{10, 20, static_cast<std::uint8_t>(i % 200), 255});
    r->min_size = {50, 20};
    // Every other row inside a box of its own, which does not clip.
    rows.push_back(i % 2 ? Object(NewVBox({r})) : Object(r));
  }
  auto scroll = std::make_shared<Scroll>(NewVBox(rows), ScrollDirection::Vertical);
  // A container without layout leaves the scroll area at the place and size given by hand below,
  // so the view is exactly 100 high.
  headless.window->SetContent(NewWithoutLayout({scroll}));
  scroll->Move({0, 0});
  scroll->Resize({100, 100});
  const auto drawn = [this] {
    RecordingSurface rec;
    EXPECT_TRUE(headless.window->Draw(rec));
    std::vector<int> rows;
    for (const auto& op : rec.ops) {
      // Counts only the rows by their red and green values, leaving out other rectangles such as
      // the window's ground.
      if (op.kind == RecordingSurface::Kind::Rect && op.style.fill.r == 10 && op.style.fill.g == 20) {
        rows.push_back(op.style.fill.b);
      }
    }
    return rows;
  };
  auto first = drawn();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.front(), 0);
  // A view 100 high holds five rows of 20. The upper limit of 20 leaves room for rows at the edges
  // yet still fails if a large part of the 200 is drawn.
  EXPECT_GE(first.size(), 5u) << "rows in view were passed over";
  EXPECT_LT(first.size(), 20u) << "rows far out of view were drawn";
  scroll->ScrollToBottom();
  auto last = drawn();
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(last.back(), 199 % 200);
  EXPECT_LT(last.size(), 20u);

  // A text left of the view, then one whose box runs into it.
  auto wide = std::make_shared<Text>(std::string(200, 'w'), Color{1, 2, 3, 255});
  auto holder = NewWithoutLayout({wide});
  headless.window->SetContent(holder);
  // The box spans x -300 to -290, wholly left of the canvas. Widened to 400 it reaches x 100 and
  // is drawn, with the text itself unchanged, so it is the box that decides.
  wide->Move({-300, 10});
  wide->Resize({10, 20});
  RecordingSurface rec;
  ASSERT_TRUE(headless.window->Draw(rec));
  EXPECT_EQ(std::count_if(rec.ops.begin(), rec.ops.end(),
                          [](const auto& op) { return op.kind == RecordingSurface::Kind::Text; }),
            0)
      << "a leaf wholly outside is passed over";
  wide->Resize({400, 20});
  rec.ops.clear();
  ASSERT_TRUE(headless.window->Draw(rec));
  EXPECT_EQ(std::count_if(rec.ops.begin(), rec.ops.end(),
                          [](const auto& op) { return op.kind == RecordingSurface::Kind::Text; }),
            1);
}

// A renderer that wraps another one changes what it names and hands on the rest.
TEST_F(CanvasTest, WrappingRendererHandsOnWhatItDoesNotChange) {
  class Inner : public WidgetRenderer {
   public:
    explicit Inner(int& refreshed) : refreshed_(refreshed), r_(std::make_shared<Rectangle>()) { r_->min_size = {7, 8}; }
    void Layout(Size s) override { r_->Resize(s); }
    Size MinSize() const override { return r_->MinSize(); }
    void Refresh() override { ++refreshed_; }
    std::vector<Object> Objects() const override { return {r_}; }

   private:
    int& refreshed_;
    std::shared_ptr<Rectangle> r_;
  };
  class Tall : public WrappingRenderer {
   public:
    using WrappingRenderer::WrappingRenderer;
    // Inner() is the accessor inherited from WrappingRenderer, which hides the local class of the
    // same name inside Tall. The width 7 comes from the wrapped renderer, and only the height is
    // replaced by 34.
    Size MinSize() const override { return {Inner().MinSize().width, 34}; }
  };
  class W : public Widget {
   public:
    int refreshed = 0;
    std::unique_ptr<WidgetRenderer> CreateRenderer() override {
      return std::make_unique<Tall>(std::make_unique<Inner>(refreshed));
    }
  };
  auto w = std::make_shared<W>();
  EXPECT_EQ(w->MinSize(), (Size{7, 34}));
  w->Refresh();
  // Exactly one shows that the wrapper passed the refresh on, and that measuring the widget before
  // did not trigger one.
  EXPECT_EQ(w->refreshed, 1);
  w->Resize({50, 40});
  // The child is the wrapped renderer's rectangle, so its size shows that both the object list and
  // the layout call went through the wrapper.
  EXPECT_EQ(w->Children().at(0)->GetSize(), (Size{50, 40}));
}

}  // namespace
}  // namespace vesk::toolkit
