// The screen in the real window under Xvfb, in five states, stacked into one
// picture that a person has looked at and that later runs are compared with:
// ten social security numbers with a row under the pointer; PESEL numbers
// kept under a refusal, with the gender and birth-date rows; IBANs in the
// pl-PL locale, with their countries and masks in the aside; postal codes
// refused in pl-PL; sku with its pattern field refused. The size is what the
// screen gets of the window at its opening size, beside the sidebar.
#include <gtest/gtest.h>

#include <functional>

#include "internal/adapter/i18n/i18n.h"
#include "internal/gui/parts/taprow.h"
#include "internal/gui/quickview/view.h"
#include "internal/gui/screentest/screentest.h"
#include "internal/gui/screentest/shot.h"
#include "internal/gui/toolkit/app.h"

namespace vesk::quickview {
namespace {

using screentest::Stack;

// The screen shown by a shooter of its own, drawing through a fake of Work,
// and the pictures taken of it.
struct Shown {
  std::unique_ptr<screentest::Shooter> shooter;
  screentest::FakeWork work;
  screentest::FakeClipboard clipboard;
  std::shared_ptr<View> view;
  std::vector<toolkit::Bitmap> shots;

  // Empty once shown; else why not.
  std::string Open(toolkit::Size size) {
    auto opened = screentest::Shooter::Open(size);
    if (!opened) return opened.error().Text();
    shooter = std::move(*opened);
    Services s;
    s.Text = *i18n::English();
    s.Clipboard = &clipboard;
    s.Read = work.Read();
    view = New(std::move(s));
    shooter->Show(view->Content());
    return "";
  }
  toolkit::Canvas& Canvas() { return shooter->Window()->GetCanvas(); }
  void Take() {
    work.RunAll();
    auto picture = shooter->Take();
    ASSERT_TRUE(picture) << picture.error().Text();
    shots.push_back(std::move(*picture));
  }
  bool ARowSaysCopied() const {
    for (const auto& o : view->list->Built()) {
      if (auto row = std::dynamic_pointer_cast<parts::TapRow>(o); row && row->Confirmed()) return true;
    }
    return false;
  }
  // A row's "Copied" passes by the clock, which a busy machine's frames may
  // outlast: the state is made again until a picture is read while it holds.
  void TakeCopied(const std::function<void()>& make) {
    for (int tries = 0; tries < 20; ++tries) {
      make();
      work.RunAll();
      auto picture = shooter->Take();
      ASSERT_TRUE(picture) << picture.error().Text();
      if (ARowSaysCopied()) {
        shots.push_back(std::move(*picture));
        return;
      }
    }
    FAIL() << "no picture was read while a row said Copied";
  }
};

TEST(QuickShot, TheScreenInItsMainStatesMatchesItsReference) {
  Shown shown;
  ASSERT_EQ(shown.Open({900, 760}), "");
  if (shown.shooter->Scale() != 1) GTEST_SKIP() << "the reference is drawn at scale 1";
  auto& shooter = shown.shooter;
  auto& work = shown.work;
  auto& view = shown.view;
  auto& canvas = shown.Canvas();
  auto& shots = shown.shots;
  auto take = [&] { shown.Take(); };

  view->seedBox->SetText("sprint-2026-10");
  view->generate->OnTapped();
  work.RunAll();
  (void)shooter->Take();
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
  shooter->Show(nullptr);
}

// At the room the window leaves beside the sidebar at 1024 by 700 and at its
// least size, 1000 by 660: a uuid wider than the list, a row copied from the
// keyboard, the list moved sideways to the values' ends; a sku of a 64
// character pattern at its end with the hint beside it; birth dates the
// calendar or the scheme refuses, in whole sentences, the field marked; the
// IBAN aside above the command band.
TEST(QuickShot, WideValuesAndRefusedDatesAtTheSmallSizes) {
  struct Size {
    toolkit::Size room;
    const char* reference;
    const char* writeTo;
  };
  const Size sizes[] = {{{1024 - 220, 700}, "testdata/quick-1024.png", "VESK_QUICK_1024_WRITE"},
                        {{1000 - 220, 660}, "testdata/quick-least.png", "VESK_QUICK_LEAST_WRITE"}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(size.reference);
    Shown shown;
    ASSERT_EQ(shown.Open(size.room), "");
    if (shown.shooter->Scale() != 1) GTEST_SKIP() << "the reference is drawn at scale 1";
    auto& work = shown.work;
    auto& view = shown.view;
    auto& canvas = shown.Canvas();
    canvas.PointerMove({5, size.room.height - 5});
    auto take = [&] { shown.Take(); };
    const auto toTheEnd = [&] {
      for (int i = 0; i < 40; ++i) screentest::Key(canvas, "Right");
    };

    view->seedBox->SetText("sprint-2026-10");
    view->chooser->SetSelected("uuid");
    work.RunAll();
    canvas.Focus(view->list);
    screentest::Key(canvas, "Down");
    screentest::Key(canvas, "Down");
    shown.TakeCopied([&] { screentest::Key(canvas, "Return"); });
    // Return copies the same row again and keeps the list where it was.
    shown.TakeCopied([&] {
      screentest::Key(canvas, "Return");
      toTheEnd();
    });

    view->settingBoxes.at("pattern")->SetText("SKU-" + std::string(60, '#'));
    view->chooser->SetSelected("sku");
    work.RunAll();
    canvas.Focus(view->list);
    toTheEnd();
    take();

    canvas.Unfocus();
    view->chooser->SetSelected("pesel");
    work.RunAll();
    view->born->SetText("1990-02-30");
    view->generate->OnTapped();
    take();
    view->born->SetText("1799-12-31");
    view->generate->OnTapped();
    take();

    // IBANs in pl-PL: the aside taller than its room, scrolled within it.
    view->locales->SetSelected("pl-PL");
    view->chooser->SetSelected("iban");
    take();

    const toolkit::Bitmap sheet = Stack(shown.shots);
    EXPECT_EQ(screentest::LikeReference(sheet, size.reference, size.writeTo, "vesk-quick-small-actual.png"), "");
    shown.shooter->Show(nullptr);
  }
}

}  // namespace
}  // namespace vesk::quickview
