/*
 * Tests animations on the headless driver, whose clock moves only when a test calls Advance. Tick
 * functions record the fractions they receive, and the tests compare these with the time that was
 * advanced. The cases cover the exact ends, stopping and restarting, also from within a tick, and
 * an animation that outlives its application.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "internal/gui/toolkit/headless.h"

namespace vesk::toolkit {
namespace {

using std::chrono::milliseconds;

// Gives each test its own application, since Animation::Start does nothing without a current one.
class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto h = NewHeadless("dev.halvex.vesk", {100, 100});
    ASSERT_TRUE(h) << h.error().Text();
    headless = std::move(*h);
  }
  Headless headless;
};

TEST_F(AnimationTest, AutoReverseTurnsAtExactlyOneAndEndsAtExactlyZero) {
  struct Case {
    const char* name;
    milliseconds step;
  };
  // Steps that land on the turn and the end, and steps that jump past them.
  for (const Case c : {Case{"even steps", milliseconds(75)}, Case{"uneven steps", milliseconds(333)},
                       Case{"one long step", milliseconds(2000)}}) {
    SCOPED_TRACE(c.name);
    std::vector<float> ticks;
    auto a = std::make_shared<Animation>(milliseconds(750), [&](float f) { ticks.push_back(f); });
    a->auto_reverse = true;
    a->Start();
    // The bound keeps an animation that never ends from hanging the test. Steps of 75 ms need 20
    // rounds to cover both legs of 750 ms.
    for (int i = 0; i < 100 && a->Running(); ++i) headless.driver->Advance(c.step);
    ASSERT_FALSE(a->Running());
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_EQ(ticks.back(), 0.0f);
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), 1.0f), 1);
    const auto turn = std::find(ticks.begin(), ticks.end(), 1.0f) - ticks.begin();
    // Steps of 333 ms show the shape: about 0.444 and 0.888, then 1 at 999 ms, about 0.224 at 1332
    // ms and 0 at 1665 ms.
    for (long i = 1; i < static_cast<long>(ticks.size()); ++i) {
      if (i <= turn) {
        EXPECT_GT(ticks[i], ticks[i - 1]);
      } else {
        EXPECT_LT(ticks[i], ticks[i - 1]);
      }
    }
    for (float f : ticks) {
      EXPECT_GE(f, 0.0f);
      EXPECT_LE(f, 1.0f);
    }
  }
}

TEST_F(AnimationTest, LinearTicksFollowTheClock) {
  std::vector<float> ticks;
  auto a = std::make_shared<Animation>(milliseconds(1000), [&](float f) { ticks.push_back(f); });
  a->Start();
  // The fourth step reaches 1000 ms and ends the animation, so the fifth must add no tick.
  for (int i = 0; i < 5; ++i) headless.driver->Advance(milliseconds(250));
  EXPECT_EQ(ticks, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
  EXPECT_FALSE(a->Running());
}

TEST_F(AnimationTest, AnAnimationThatOutlivesItsApplicationCanStillBeStoppedAndStarted) {
  auto a = std::make_shared<Animation>(milliseconds(750), [](float) {});
  a->Start();
  // Dropping the application destroys its animator, which clears the running flag and the back
  // pointer, so the Stop below has nothing to reach.
  headless = {};
  EXPECT_FALSE(a->Running());
  a->Stop();
  auto again = NewHeadless("dev.halvex.vesk", {100, 100});
  ASSERT_TRUE(again) << again.error().Text();
  headless = std::move(*again);
  // Start looks up the current application afresh and so lands on the second one's animator.
  a->Start();
  EXPECT_TRUE(a->Running());
  a->Stop();
}

TEST_F(AnimationTest, StopAndRestart) {
  std::vector<float> ticks;
  auto a = std::make_shared<Animation>(milliseconds(1000), [&](float f) { ticks.push_back(f); });
  a->Start();
  headless.driver->Advance(milliseconds(500));
  a->Stop();
  headless.driver->Advance(milliseconds(500));
  EXPECT_EQ(ticks, (std::vector<float>{0.5f}));
  a->Start();  // from the beginning
  headless.driver->Advance(milliseconds(100));
  // The restart resets the start time, so the next tick is 200 / 1000 = 0.2 and not 0.3.
  a->Start();
  headless.driver->Advance(milliseconds(200));
  EXPECT_EQ(ticks, (std::vector<float>{0.5f, 0.1f, 0.2f}));
}

// A tick that stops its own animation, as a button's arrival does at the end.
TEST_F(AnimationTest, ATickMayStopOrRestartItsAnimation) {
  int ticks = 0;
  std::shared_ptr<Animation> a;
  a = std::make_shared<Animation>(milliseconds(100), [&](float f) {
    ++ticks;
    // The first two ends restart the animation and the third does not, so the remaining steps add
    // no ticks.
    if (f == 1.0f && ticks < 3) a->Start();
  });
  a->Start();
  for (int i = 0; i < 10; ++i) headless.driver->Advance(milliseconds(100));
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(a->Running());
  a.reset();
}

}  // namespace
}  // namespace vesk::toolkit
