/*
 * Drives real buttons through a test canvas and checks their looks, the focus and the callback
 * counts as time is stepped with Pass. Time limits are tested just before and just after they fall
 * due, so a changed theme duration shows up here. The activation table makes a new button and new
 * counters for each row, while the hand-over table runs SetUp and TearDown around each row but
 * keeps the same four buttons.
 */
#include "internal/gui/parts/button.h"

#include <gtest/gtest.h>

#include "internal/gui/parts/parts_test_util.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::parts {
namespace {

using namespace std::chrono_literals;

class ButtonTest : public testing::WithApp {};

enum class Path { Tap, Space, Return, Enter, Escape, Letter, Down };
// Arriving is separate from Disabled, since Arrive() blocks activation while Disabled() stays
// false.
enum class State { Ready, Disabled, Arriving };

const char* Name(Path p) {
  switch (p) {
    case Path::Tap: return "tap";
    case Path::Space: return "space";
    case Path::Return: return "Return";
    case Path::Enter: return "KP_Enter";
    case Path::Escape: return "Escape";
    case Path::Letter: return "a letter";
    case Path::Down: return "Down";
  }
  return "";
}
const char* Name(State s) {
  switch (s) {
    case State::Ready: return "ready";
    case State::Disabled: return "disabled";
    case State::Arriving: return "arriving";
  }
  return "";
}

TEST_F(ButtonTest, ActivatesOnlyWhenReadyAndEscapeAlwaysReachesOnEscape) {
  struct Row {
    Path path;
    State state;
    int tapped;
    int escaped;
  };
  // Every row gives exact counts, so a doubled call fails as a missing one does. Escape has 1 in
  // all three states, because TypedKey handles it without the check in Activate().
  const Row rows[] = {
      {Path::Tap, State::Ready, 1, 0},       {Path::Space, State::Ready, 1, 0},
      {Path::Return, State::Ready, 1, 0},    {Path::Enter, State::Ready, 1, 0},
      {Path::Escape, State::Ready, 0, 1},    {Path::Letter, State::Ready, 0, 0},
      {Path::Down, State::Ready, 0, 0},      {Path::Tap, State::Disabled, 0, 0},
      {Path::Space, State::Disabled, 0, 0},  {Path::Return, State::Disabled, 0, 0},
      {Path::Enter, State::Disabled, 0, 0},  {Path::Escape, State::Disabled, 0, 1},
      {Path::Tap, State::Arriving, 0, 0},    {Path::Space, State::Arriving, 0, 0},
      {Path::Return, State::Arriving, 0, 0}, {Path::Enter, State::Arriving, 0, 0},
      {Path::Escape, State::Arriving, 0, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(Name(row.path)) + ", " + Name(row.state));
    int tapped = 0, escaped = 0;
    auto b = NewButton("Generate", [&] { ++tapped; });
    b->OnEscape = [&] { ++escaped; };
    Place({b->OnScreen()});
    // The keyboard is on the button first: a disabled button keeps a focus
    // it had, so every key still reaches it through the canvas.
    Canvas().Focus(b);
    // Stops here if the focus failed; otherwise the key rows expecting 0 would pass without any
    // key reaching the button.
    ASSERT_EQ(Canvas().Focused(), b);
    if (row.state == State::Disabled) b->Disable();
    if (row.state == State::Arriving) b->Arrive();
    switch (row.path) {
      case Path::Tap: Click(*b); break;
      case Path::Space: Canvas().TypeRune(U' '); break;
      case Path::Return: Key(toolkit::KeyReturn); break;
      case Path::Enter: Key(toolkit::KeyEnter); break;
      case Path::Escape: Key(toolkit::KeyEscape); break;
      case Path::Letter: Canvas().TypeRune(U'a'); break;
      case Path::Down: Key(toolkit::KeyDown); break;
    }
    EXPECT_EQ(tapped, row.tapped);
    EXPECT_EQ(escaped, row.escaped);
  }
}

TEST_F(ButtonTest, TheSpaceKeyItselfDoesNotActivateTwice) {
  int tapped = 0;
  auto b = NewButton("Generate", [&] { ++tapped; });
  Place({b->OnScreen()});
  Canvas().Focus(b);
  // A window hands a space as the key and as the character.
  Key(toolkit::KeySpace);
  Canvas().TypeRune(U' ');
  EXPECT_EQ(tapped, 1);
}

TEST_F(ButtonTest, LooksFollowPointerKeyboardAndDisabling) {
  auto b = NewButton("Open", nullptr);
  Place({b->OnScreen()});
  const auto p = MiddleOf(*b);
  Canvas().PointerMove(p);
  EXPECT_TRUE(b->Look().Hovered);
  Canvas().PointerDown(p, toolkit::ButtonPrimary, toolkit::ModNone);
  EXPECT_TRUE(b->Look().Pressed);
  EXPECT_TRUE(b->Look().Focused) << "a press gives the keyboard";
  // Dragged out and back: at rest, not pressed.
  Canvas().PointerMove({p.x, 500});
  // MouseOut clears both flags, so the return with the mouse button still held brings back the
  // hover alone.
  EXPECT_FALSE(b->Look().Hovered);
  EXPECT_FALSE(b->Look().Pressed);
  Canvas().PointerMove(p);
  EXPECT_TRUE(b->Look().Hovered);
  EXPECT_FALSE(b->Look().Pressed);
  Canvas().PointerUp(p, toolkit::ButtonPrimary, toolkit::ModNone);
  b->Disable();
  EXPECT_TRUE(b->Look().Disabled);
  b->Enable();
  EXPECT_FALSE(b->Look().Disabled);
  // The face shown is the look's.
  b->SetText("Open recipe");
  b->ShowIcon("folder-open");
  EXPECT_EQ(b->Look().Label, "Open recipe");
  EXPECT_EQ(b->Look().Icon, "folder-open");
}

TEST_F(ButtonTest, AConfirmationShowsForOneAndAHalfSecondsAtOneWidth) {
  auto b = NewButton("Copy", nullptr);
  b->Icon = "copy";
  // Fields are assigned before Place because, unlike SetText and ShowIcon, they call no Refresh.
  b->Confirmed = "Copied to clipboard";
  Place({toolkit::NewHBox({b->OnScreen(), toolkit::NewSpacer()})});
  const float before = b->MinSize().width;
  EXPECT_EQ(b->Look().Width, before);
  b->Confirm();
  EXPECT_TRUE(b->Confirming());
  EXPECT_EQ(b->Look().Label, "Copied to clipboard");
  EXPECT_EQ(b->Look().Icon, "check");
  EXPECT_EQ(b->MinSize().width, before);
  // A frame at the very moment it started ticks 0: not yet the way back.
  h.driver->Step();
  EXPECT_TRUE(b->Confirming());
  Advance(10ms);
  // Nothing is drawn between the turn on and the turn off.
  const auto faces = paint::FacesBuilt();
  // 10 + 1480 ms is 1.49 s, just short of the two 0.75 s legs; the next 20 ms pass the end. The
  // face count must stay still up to then, though the animation is running.
  Pass(1480ms);
  EXPECT_EQ(paint::FacesBuilt(), faces);
  EXPECT_TRUE(b->Confirming()) << "at 1.49 s";
  Pass(20ms);
  EXPECT_FALSE(b->Confirming()) << "at 1.51 s";
  EXPECT_EQ(b->Look().Label, "Copy");
  EXPECT_EQ(b->Look().Icon, "copy");
  EXPECT_EQ(b->MinSize().width, before);
}

TEST_F(ButtonTest, ConfirmRestartsSettleEndsAndNoConfirmedLabelMeansNoConfirmation) {
  auto b = NewButton("Copy", nullptr);
  b->Confirmed = "Copied";
  Place({b->OnScreen()});
  b->Confirm();
  Pass(1000ms);
  b->Confirm();  // the 1.5 s start again
  // 2.4 s after the first Confirm but 1.4 s after the second, so only a restarted count is still
  // on; 200 ms more makes 1.6 s.
  Pass(1400ms);
  EXPECT_TRUE(b->Confirming());
  Pass(200ms);
  EXPECT_FALSE(b->Confirming());

  b->Confirm();
  Pass(300ms);
  b->Settle();
  EXPECT_FALSE(b->Confirming());
  EXPECT_EQ(b->Look().Label, "Copy");
  // Settling with nothing running draws nothing.
  const auto faces = paint::FacesBuilt();
  b->Settle();
  EXPECT_EQ(paint::FacesBuilt(), faces);
  // Goes past the 1.5 s the settled run would have had, to show that nothing of it comes back.
  Pass(2000ms);
  EXPECT_FALSE(b->Confirming());

  auto plain = NewButton("Save", nullptr);
  Place({plain->OnScreen()});
  const auto width = plain->MinSize().width;
  // Confirm returns at once when Confirmed is empty, leaving the state and the drawing as they
  // were.
  plain->Confirm();
  EXPECT_FALSE(plain->Confirming());
  EXPECT_EQ(plain->Look().Label, "Save");
  EXPECT_EQ(plain->MinSize().width, width);
}

TEST_F(ButtonTest, AButtonGoneWhileConfirmingOrArrivingIsNoTrouble) {
  {
    // The block drops the only pointer to b with both timed states started. Nothing is asserted:
    // the ticks must find their weak state gone and return.
    auto b = NewButton("Copy", nullptr);
    b->Confirmed = "Copied";
    b->Confirm();
    b->Arrive();
  }
  Pass(2000ms);
}

TEST_F(ButtonTest, AnArrivingButtonIgnoresActivationForOneSecond) {
  int tapped = 0;
  auto b = NewButton("Stop", [&] { ++tapped; });
  Place({b->OnScreen()});
  b->Arrive();
  EXPECT_TRUE(b->Look().Disabled);
  EXPECT_FALSE(b->Disabled()) << "arriving is not disabling";
  // 990 ms lies inside the one-second pause and 1010 ms outside it; the click within it is
  // dropped, not kept for later.
  Pass(990ms);
  Click(*b);
  EXPECT_EQ(tapped, 0);
  Pass(20ms);
  EXPECT_FALSE(b->Arriving());
  EXPECT_FALSE(b->Look().Disabled);
  Click(*b);
  EXPECT_EQ(tapped, 1);
  // A second arrival during the first counts its own second.
  b->Arrive();
  Pass(500ms);
  b->Arrive();
  Pass(700ms);
  EXPECT_TRUE(b->Arriving()) << "1.2 s after the first, 0.7 s after the second";
  Pass(320ms);
  EXPECT_FALSE(b->Arriving());
}

// The run and stop buttons of a screen, with a file button as anchor and a
// field elsewhere on the page.
class HandoverTest : public testing::WithApp {
 public:
  // Runs once from the framework and again for each table row, so it also puts back the start
  // state: stop hidden, everything placed anew.
  void SetUp() override {
    WithApp::SetUp();
    stop->Hide();
    Place({toolkit::NewHBox({choose, run, stop}), other});
    hand.Anchor = choose;
  }
  // Visibility changes before Begin, because the canvas refuses focus to a hidden button and the
  // anchor would get it instead.
  void Start() {
    run->Hide();
    stop->Show();
    hand.Begin(stop, {run});
  }
  void Finish() {
    stop->Hide();
    run->Show();
    hand.End(run, {stop});
  }

  // Made once for each fixture, so flags such as disabled or arriving carry over between rows.
  std::shared_ptr<Button> choose = NewButton("Choose file", nullptr);
  std::shared_ptr<Button> run = NewPrimaryButton("Generate", nullptr);
  std::shared_ptr<Button> stop = NewButton("Stop", nullptr);
  std::shared_ptr<Button> other = NewButton("Elsewhere", nullptr);
  Handover hand;
};

TEST_F(HandoverTest, FocusFollowsTheRunOnlyWhenTheRunTookIt) {
  struct Row {
    const char* name;
    std::function<void(HandoverTest&)> before;  // where the keyboard is as the run starts
    std::function<void(HandoverTest&)> during;  // what the person does while it runs
    const char* after_begin;
    const char* after_end;
  };
  auto focus = [](std::shared_ptr<Button> HandoverTest::*which) {
    return [which](HandoverTest& t) { t.Canvas().Focus(t.*which); };
  };
  auto nothing = [](HandoverTest&) {};
  // The run button gets the keyboard back only if Begin moved it and it is still on stop, or
  // nowhere, at the end. In the last row `other` is enabled again, yet the keyboard goes to run,
  // since had_ does not record who held it.
  const Row rows[] = {
      {"keyboard on the run button", focus(&HandoverTest::run), nothing, "Stop", "Generate"},
      {"keyboard elsewhere", focus(&HandoverTest::other), nothing, "Elsewhere", "Elsewhere"},
      {"keyboard nowhere", nothing, nothing, "", ""},
      {"moved meanwhile", focus(&HandoverTest::run), focus(&HandoverTest::other), "Stop", "Elsewhere"},
      {"taken away meanwhile", focus(&HandoverTest::run), [](HandoverTest& t) { t.Canvas().Unfocus(); }, "Stop",
       "Generate"},
      {"keyboard on a control disabled by the start",
       [](HandoverTest& t) {
         // Focused first and disabled after, since it is the kept focus on a disabled control that
         // Begin must notice.
         t.Canvas().Focus(t.other);
         t.other->Disable();
       },
       [](HandoverTest& t) { t.other->Enable(); }, "Stop", "Generate"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    row.before(*this);
    Start();
    auto label = [&] {
      auto f = Canvas().Focused();
      // No focus reads as an empty string, which no button here has as its label. The cast relies
      // on the focused object being a Button.
      return f ? std::dynamic_pointer_cast<Button>(f)->Text : std::string();
    };
    EXPECT_EQ(label(), row.after_begin);
    EXPECT_TRUE(stop->Arriving());
    Pass(1100ms);
    row.during(*this);
    Finish();
    EXPECT_EQ(label(), row.after_end);
    EXPECT_TRUE(run->Arriving());
    TearDown();
  }
}

TEST_F(HandoverTest, TheAnchorTakesTheKeyboardWhenTheButtonCannot) {
  Canvas().Focus(run);
  run->Hide();
  // The stop button is not shown: the toolkit refuses it the keyboard.
  hand.Begin(stop, {run});
  EXPECT_EQ(Canvas().Focused(), choose);
}

TEST_F(HandoverTest, WithoutAnAnchorOnlyTheArrivalStarts) {
  hand.Anchor = nullptr;
  // Without an anchor CanvasOf returns null, so Begin leaves had_ false and End stops there; the
  // focus stays on run even while it is hidden.
  Canvas().Focus(run);
  Start();
  EXPECT_EQ(Canvas().Focused(), run);
  EXPECT_TRUE(stop->Arriving());
  Finish();
  EXPECT_TRUE(run->Arriving());
  EXPECT_EQ(Canvas().Focused(), run);
}

}  // namespace
}  // namespace vesk::parts
