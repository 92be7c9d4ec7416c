// The screen in the real window under Xvfb in its three looks of the file,
// stacked into one picture that a person has looked at and that later runs
// are compared with: waiting for a file, a file being read, a file open;
// then the refusal card, a damage run under way and what it did.
#include <gtest/gtest.h>

#include "internal/gui/screentest/shot.h"
#include "internal/gui/takeview/testing_test.h"
#include "internal/gui/takeview/view.h"
#include "internal/gui/toolkit/app.h"

namespace vesk::takeview {
namespace {

using screentest::Stack;

std::string People() {
  std::string out = "id,pesel,birth_date,first_name,city\n";
  static const char* names[] = {"Anna", "Piotr", "Maria", "Jan", "Zofia", "Tomasz"};
  static const char* cities[] = {"Krak\u00f3w", "Gda\u0144sk", "\u0141\u00f3d\u017a", "Pozna\u0144"};
  for (int r = 0; r < 120; ++r) {
    char date[16];
    std::snprintf(date, sizeof date, "19%02d-%02d-%02d", 70 + r % 30, 1 + r % 12, 1 + r % 28);
    out += std::to_string(r + 1) + "," + testing::Pesel(1970 + r % 30, 1 + r % 12, 1 + r % 28, 100 + r * 7) + "," +
           date + "," + names[r % 6] + "," + cities[r % 4] + "\n";
  }
  return out;
}

TEST(TakeShot, WaitingReadingAndOpenMatchTheReference) {
  auto shooter = screentest::Shooter::Open({1240, 760});
  ASSERT_TRUE(shooter) << shooter.error().Text();
  if ((*shooter)->Scale() != 1) GTEST_SKIP() << "the reference is drawn at scale 1";
  // A fixed folder, since the written account names it.
  testing::Folder f("vesk-take-shot");
  auto path = f.Put("people.csv", People());
  screentest::FakeWork work;
  Services s;
  s.text = testing::English();
  s.described = testing::Embedded();
  s.openFile = [](const std::string& p, const take::Settings& settings, corrupt::Halt& halt) {
    return take::Open(p, settings, halt);
  };
  s.work = work.Work();
  auto view = New(std::move(s));
  (*shooter)->Show(view->Content());
  std::vector<toolkit::Bitmap> shots;
  auto take = [&] {
    auto picture = (*shooter)->Take();
    ASSERT_TRUE(picture) << picture.error().Text();
    shots.push_back(std::move(*picture));
  };
  take();
  view->Open(path);
  take();
  work.RunAll();
  view->locale->SetSelected("pl-PL");
  work.RunAll();
  view->layers.at("L3")->SetChecked(true);
  view->layers.at("UNI")->SetChecked(true);
  view->options->Open();
  take();
  view->options->Close();

  const toolkit::Bitmap sheet = Stack(shots);
  EXPECT_EQ(screentest::LikeReference(sheet, screentest::OfThisSystem("testdata/take.png"), "VESK_TAKE_SHOT_WRITE",
                                      "vesk-take-actual.png"),
            "");

  // No kind of damage ticked: the refusal card; then a run under way and its account.
  shots.clear();
  view->layers.at("L3")->SetChecked(false);
  view->layers.at("UNI")->SetChecked(false);
  take();
  view->layers.at("L3")->SetChecked(true);
  view->layers.at("UNI")->SetChecked(true);
  view->model->SetShare("100%");
  // The buttons that arrive stay out of reach for a moment; the pictures show them settled.
  auto settled = [&] {
    auto picture = (*shooter)->TakeWhen([&] { return !view->damage->Arriving() && !view->stop->Arriving(); });
    ASSERT_TRUE(picture) << picture.error().Text();
    shots.push_back(std::move(*picture));
  };
  view->damage->OnTapped();
  settled();
  work.RunAll();
  settled();
  EXPECT_EQ(screentest::LikeReference(Stack(shots), screentest::OfThisSystem("testdata/take-run.png"),
                                      "VESK_TAKE_RUN_SHOT_WRITE", "vesk-take-run-actual.png"),
            "");
  (*shooter)->Show(nullptr);
}

}  // namespace
}  // namespace vesk::takeview
