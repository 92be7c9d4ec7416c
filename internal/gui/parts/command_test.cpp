/*
 * Drives the command band in a test window and reads back its scroll offset, its Copy button and
 * the places of its parts. Each band test makes a band, puts its OnScreen object up with Place and
 * then sets the text, since sizes and positions mean something only once the band is laid out. The
 * last test leaves the band and checks the size and text settings that Standing and Sentence give.
 */
#include "internal/gui/parts/command.h"

#include <gtest/gtest.h>

#include "internal/gui/paint/box.h"
#include "internal/gui/parts/parts_test_util.h"
#include "internal/gui/parts/standing.h"

namespace vesk::parts {
namespace {

using namespace std::chrono_literals;

class CommandTest : public testing::WithApp {};

const std::string kLong =
    "vesk generate --recipe /home/someone/recipes/customers-with-addresses.yaml --rows 100000 --seed 42 "
    "--format csv --output /home/someone/out/customers.csv --damage 0.05";

TEST_F(CommandTest, ANewCommandIsSeenFromItsStartAndTheSameOneKeepsTheScroll) {
  auto c = NewCommandLine("Copy", "Copied", nullptr);
  Place({c->OnScreen()});
  c->SetText(kLong);
  EXPECT_EQ(c->Line->Text(), kLong);
  auto& s = *c->Scroller();
  ASSERT_GT(s.Content()->MinSize().width, s.GetSize().width) << "the line overflows the band";
  EXPECT_EQ(s.Direction(), toolkit::ScrollDirection::Horizontal);
  // The offset has to be away from zero first, or keeping the scroll and returning to the start
  // would look the same.
  s.ScrollToOffset({120, 0});
  ASSERT_EQ(s.Offset().x, 120);
  c->SetText(kLong);
  EXPECT_EQ(s.Offset().x, 120);
  c->SetText(kLong + " --quiet");
  EXPECT_EQ(s.Offset().x, 0);
  EXPECT_EQ(s.Offset().y, 0);
}

TEST_F(CommandTest, CopyRunsTheScreensActionAndConfirmsAtOneWidth) {
  std::shared_ptr<CommandLine> c;
  int copies = 0;
  // c is captured by reference because it is still empty here: the action reads it only when Copy
  // is tapped, after the assignment.
  c = NewCommandLine("Copy", "Copied to clipboard", [&] {
    ++copies;
    h.driver->GetClipboard().SetContent(c->Line->Text());
    c->Copy->Confirm();
  }, "Paths are shown as they will be on this computer");
  Place({c->OnScreen()});
  c->SetText("vesk quick iban --count 5");
  EXPECT_EQ(c->Copy->Icon, "copy");
  ASSERT_TRUE(c->Note);
  EXPECT_EQ(c->Note->text, "Paths are shown as they will be on this computer");
  // Measured while the short label shows: the confirmed label is longer, so equal widths later
  // prove that room for it was there from the start.
  const float width = c->Copy->GetSize().width;
  const float x = c->Copy->Position().x;
  Canvas().Focus(c->Copy);
  Key(toolkit::KeyReturn);
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(h.driver->GetClipboard().Content(), "vesk quick iban --count 5");
  EXPECT_TRUE(c->Copy->Confirming());
  EXPECT_EQ(c->Copy->Look().Label, "Copied to clipboard");
  EXPECT_EQ(c->Copy->MinSize().width, width);
  EXPECT_EQ(c->Copy->Position().x, x);
  Pass(1600ms);
  EXPECT_FALSE(c->Copy->Confirming());
  EXPECT_EQ(c->Copy->MinSize().width, width);
}

TEST_F(CommandTest, ThePromptLeadsTheLineAndCopyEndsIt) {
  auto c = NewCommandLine("Copy", "Copied", nullptr);
  Place({c->OnScreen()});
  c->SetText("vesk validate recipe.yaml");
  const auto line = Canvas().AbsolutePositionOf(*c->Scroller());
  const auto copy = Canvas().AbsolutePositionOf(*c->Copy);
  ASSERT_TRUE(line && copy);
  EXPECT_GT(line->x, 32) << "after the prompt, inside the band's sides";
  EXPECT_EQ(copy->x + c->Copy->GetSize().width, 800 - 32);
  EXPECT_LT(line->x + c->Scroller()->GetSize().width, copy->x + 1);
}

TEST_F(CommandTest, StandingHoldsAControlAtLeastOneControlHigh) {
  // The 34 is a floor and not a fixed height: 10 rises to 34, while 50 stays 50.
  EXPECT_EQ(Standing(paint::Space(40, 10))->MinSize().height, 34);
  EXPECT_EQ(Standing(paint::Space(40, 10))->MinSize().width, 40);
  EXPECT_EQ(Standing(paint::Space(40, 50))->MinSize().height, 50);
  auto s = Sentence("Test data for people who need it now.");
  EXPECT_EQ(s->GetWrapping(), toolkit::Wrapping::Word);
  EXPECT_EQ(s->GetImportance(), toolkit::Importance::Medium);
  EXPECT_EQ(s->GetAlignment(), toolkit::Alignment::Leading);
}

}  // namespace
}  // namespace vesk::parts
