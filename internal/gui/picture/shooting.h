// A GoogleTest fixture for tests that take several pictures of one window:
//
//   class Sheet : public picture::Shooting<screentest::Shooter> {
//    protected:
//     void SetUp() override { Open({900, 620}); }
//   };
//   TEST_F(Sheet, ...) { window->SetContent(...); parts.push_back(Frame()); ... }
//
// For test programs only; the shooter is any with a static Open(size), this
// module's own or the screen test kit's.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "internal/gui/picture/picture.h"

namespace vesk::picture {

template <class S>
class Shooting : public ::testing::Test {
 protected:
  // Opens the window of that size; a failure fails the test, and from SetUp
  // leaves its body unrun.
  void Open(toolkit::Size size) {
    auto opened = S::Open(size);
    ASSERT_TRUE(opened) << opened.error().Text();
    shooter = std::move(*opened);
    window = shooter->Window();
  }
  // The window drawn after one frame (or that many), as a picture; empty
  // when it could not be read, which fails the test.
  toolkit::Bitmap Frame(int frames = 1) {
    auto f = shooter->Take(frames);
    EXPECT_TRUE(f) << f.error().Text();
    return f ? std::move(*f) : toolkit::Bitmap{};
  }

  std::unique_ptr<S> shooter;
  std::shared_ptr<toolkit::GlfwWindow> window;
};

}  // namespace vesk::picture
