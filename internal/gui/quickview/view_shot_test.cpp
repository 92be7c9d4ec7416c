// The screen in the real window under Xvfb, in five states, stacked into one
// picture that a person has looked at and that later runs are compared with:
// ten social security numbers with a row under the pointer; PESEL numbers
// kept under a refusal, with the gender and birth-date rows; IBANs in the
// pl-PL locale, with their countries and masks in the aside; postal codes
// refused in pl-PL; sku with its pattern field refused. The size is what the
// screen gets of the window at its opening size, beside the sidebar.
#include <gtest/gtest.h>

#include "internal/adapter/i18n/i18n.h"
#include "internal/gui/quickview/view.h"
#include "internal/gui/screentest/screentest.h"
#include "internal/gui/screentest/shot.h"
#include "internal/gui/toolkit/app.h"

namespace vesk::quickview {
namespace {

using screentest::Stack;

TEST(QuickShot, TheScreenInItsMainStatesMatchesItsReference) {
  auto shooter = screentest::Shooter::Open({900, 760});
  ASSERT_TRUE(shooter) << shooter.error().Text();
  if ((*shooter)->Scale() != 1) GTEST_SKIP() << "the reference is drawn at scale 1";
  screentest::FakeWork work;
  screentest::FakeClipboard clipboard;
  Services s;
  s.Text = *i18n::English();
  s.Clipboard = &clipboard;
  s.Read = work.Read();
  auto view = New(std::move(s));
  (*shooter)->Show(view->Content());
  auto& canvas = (*shooter)->Window()->GetCanvas();
  std::vector<toolkit::Bitmap> shots;
  auto take = [&] {
    work.RunAll();
    auto picture = (*shooter)->Take();
    ASSERT_TRUE(picture) << picture.error().Text();
    shots.push_back(std::move(*picture));
  };

  view->seedBox->SetText("sprint-2026-10");
  view->generate->OnTapped();
  work.RunAll();
  (void)(*shooter)->Take();
  // The pointer over the third row.
  const auto& row = view->list->Built().at(2);
  if (auto at = canvas.AbsolutePositionOf(*row)) {
    canvas.PointerMove({at->x + 40, at->y + row->GetSize().height / 2});
  }
  take();

  canvas.PointerMove({5, 700});
  view->born->SetText("1990-05-01");
  view->gender->SetSelected("female");
  view->chooser->SetSelected("pesel");
  work.RunAll();
  view->born->SetText("1990-5-1");
  view->generate->OnTapped();
  take();

  view->locales->SetSelected("pl-PL");
  view->howMany->SetText("3");
  view->chooser->SetSelected("iban");
  take();

  // No postal codes in pl-PL: the note alone, and the reason in the aside.
  view->chooser->SetSelected("postal_code");
  take();

  // The pattern row of sku, its field refused.
  view->settingBoxes.at("pattern")->SetText("=##");
  view->chooser->SetSelected("sku");
  take();

  const toolkit::Bitmap sheet = Stack(shots);
  EXPECT_EQ(screentest::LikeReference(sheet, "testdata/quick.png", "VESK_QUICK_SHOT_WRITE", "vesk-quick-actual.png"), "");
  (*shooter)->Show(nullptr);
}

}  // namespace
}  // namespace vesk::quickview
