/*
 * Toggles a disclosure by mouse, by keyboard and by Open and Close, and checks that visibility,
 * chevron and layout agree after the steps. The positions recorded while closed are the base for
 * the later ones.
 */
#include "internal/gui/parts/disclosure.h"

#include <gtest/gtest.h>

#include "internal/gui/paint/box.h"
#include "internal/gui/parts/parts_test_util.h"

namespace vesk::parts {
namespace {

class DisclosureTest : public testing::WithApp {};

TEST_F(DisclosureTest, ClosedWhenMadeAndOpenedByTheHeaderOrTheScreen) {
  auto body = paint::Space(200, 120);
  auto d = NewDisclosure("What this build can generate", body);
  // A second object under the disclosure shows whether the window's layout moved with it, not just
  // the disclosure's own column.
  auto after = paint::Space(10, 10);
  Place({d->OnScreen(), after});
  EXPECT_FALSE(d->IsOpen());
  EXPECT_FALSE(body->Visible());
  EXPECT_EQ(d->Header()->Icon, "chevron-down");
  EXPECT_TRUE(d->Header()->Plain);
  EXPECT_TRUE(d->Header()->Leading);
  const float closed = d->OnScreen()->MinSize().height;
  const float below = after->Position().y;

  Click(*d->Header());
  EXPECT_TRUE(d->IsOpen());
  EXPECT_EQ(d->Header()->Icon, "chevron-up");
  EXPECT_EQ(d->OnScreen()->MinSize().height, closed + 120);
  EXPECT_EQ(after->Position().y, below + 120) << "what follows moves down";
  d->Open();
  EXPECT_TRUE(d->IsOpen()) << "opening an open one changes nothing";
  EXPECT_EQ(d->Header()->Icon, "chevron-up");

  // The header is a button: the keyboard toggles it too.
  Canvas().Focus(d->Header());
  Key(toolkit::KeyReturn);
  EXPECT_FALSE(d->IsOpen());
  EXPECT_EQ(after->Position().y, below);
  d->Close();
  EXPECT_FALSE(d->IsOpen());
  Canvas().TypeRune(U' ');
  EXPECT_TRUE(d->IsOpen());
}

TEST_F(DisclosureTest, TheHeaderWorksWhenOnlyTheFaceIsKept) {
  auto body = paint::Space(10, 40);
  // The disclosure itself dies at the end of this statement; the header's action must reach the
  // body through what the face still holds.
  toolkit::Object face = NewDisclosure("More options", body)->OnScreen();
  Place({face});
  Key(toolkit::KeyTab);
  Key(toolkit::KeyReturn);
  EXPECT_TRUE(body->Visible());
}

}  // namespace
}  // namespace vesk::parts
