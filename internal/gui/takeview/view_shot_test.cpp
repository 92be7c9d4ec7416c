// The screen in the real window under Xvfb in its three looks of the file,
// stacked into one picture that a person has looked at and that later runs
// are compared with: waiting for a file, a file being read, a file open;
// then the refusal card, a damage run under way and what it did.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

// The screen over fake work, shown in the shooter's window, and the
// pictures taken of it.
struct Shown {
  screentest::FakeWork work;
  std::shared_ptr<View> view;
  std::vector<toolkit::Bitmap> shots;
  explicit Shown(screentest::Shooter& shooter) : view(New(testing::Over(work))) { shooter.Show(view->Content()); }
  // The buttons that arrive stay out of reach for a moment; the pictures show them settled.
  void Take(screentest::Shooter& shooter) {
    auto picture = shooter.TakeWhen([&] { return !view->damage->Arriving() && !view->stop->Arriving(); });
    ASSERT_TRUE(picture) << picture.error().Text();
    shots.push_back(std::move(*picture));
  }
};

TEST(TakeShot, WaitingReadingAndOpenMatchTheReference) {
  auto shooter = screentest::Shooter::Open({1240, 760});
  ASSERT_TRUE(shooter) << shooter.error().Text();
  if ((*shooter)->Scale() != 1) GTEST_SKIP() << "the reference is drawn at scale 1";
  // A fixed folder, since the written account names it.
  testing::Folder f("vesk-take-shot");
  auto path = f.Put("people.csv", People());
  Shown on(**shooter);
  auto take = [&] {
    auto picture = (*shooter)->Take();
    ASSERT_TRUE(picture) << picture.error().Text();
    on.shots.push_back(std::move(*picture));
  };
  take();
  on.view->Open(path);
  take();
  on.work.RunAll();
  on.view->locale->SetSelected("pl-PL");
  on.work.RunAll();
  on.view->layers.at("L3")->SetChecked(true);
  on.view->layers.at("UNI")->SetChecked(true);
  on.view->options->Open();
  take();
  on.view->options->Close();

  const toolkit::Bitmap sheet = Stack(on.shots);
  EXPECT_EQ(screentest::LikeReference(sheet, screentest::OfThisSystem("testdata/take.png"), "VESK_TAKE_SHOT_WRITE",
                                      "vesk-take-actual.png"),
            "");

  // No kind of damage ticked: the refusal card; then a run under way and its account.
  on.shots.clear();
  on.view->layers.at("L3")->SetChecked(false);
  on.view->layers.at("UNI")->SetChecked(false);
  take();
  on.view->layers.at("L3")->SetChecked(true);
  on.view->layers.at("UNI")->SetChecked(true);
  on.view->model->SetShare("100%");
  // The buttons that arrive stay out of reach for a moment; the pictures show them settled.
  auto settled = [&] {
    auto picture = (*shooter)->TakeWhen([&] { return !on.view->damage->Arriving() && !on.view->stop->Arriving(); });
    ASSERT_TRUE(picture) << picture.error().Text();
    on.shots.push_back(std::move(*picture));
  };
  on.view->damage->OnTapped();
  settled();
  on.work.RunAll();
  settled();
  EXPECT_EQ(screentest::LikeReference(Stack(on.shots), screentest::OfThisSystem("testdata/take-run.png"),
                                      "VESK_TAKE_RUN_SHOT_WRITE", "vesk-take-run-actual.png"),
            "");
  (*shooter)->Show(nullptr);
}

// At 1024 by 700 and at the least size, 1000 by 660, beside the 220-wide
// sidebar: More options open under a plan, then the account of a run. Every
// field keeps its right edge in the column, the account starts at the card's
// top and each card's scroll bar stays inside its card.
TEST(TakeShot, TheSmallSizesKeepEveryFieldAndCardWhole) {
  struct Size {
    toolkit::Size size;
    const char* reference;
    const char* variable;
  };
  const Size sizes[] = {
      {{1024 - 220, 700}, "testdata/take-1024.png", "VESK_TAKE_1024_SHOT_WRITE"},
      {{1000 - 220, 660}, "testdata/take-least.png", "VESK_TAKE_LEAST_SHOT_WRITE"},
  };
  testing::Folder f("vesk-take-small-shot");
  auto path = f.Put("people.csv", People());
  for (const Size& at : sizes) {
    SCOPED_TRACE(at.reference);
    std::filesystem::remove(f.dir / "people.corrupted.csv");
    std::filesystem::remove(f.dir / "expectation-manifest.json");
    path = f.Put("people.csv", People());
    auto shooter = screentest::Shooter::Open(at.size);
    ASSERT_TRUE(shooter) << shooter.error().Text();
    if ((*shooter)->Scale() != 1) GTEST_SKIP() << "the reference is drawn at scale 1";
    Shown on(**shooter);
    auto take = [&] { on.Take(**shooter); };
    on.view->Open(path);
    on.work.RunAll();
    on.view->layers.at("L3")->SetChecked(true);
    on.view->model->SetShare("100%");
    on.view->options->Open();
    on.view->stepsScroll->ScrollToBottom();
    take();
    on.view->options->Close();
    on.view->stepsScroll->ScrollToOffset({0, 0});
    on.view->damage->OnTapped();
    on.work.RunAll();
    take();
    // A file that grew under the run: the failure, and the file read again.
    on.view->model->SetOverwrite(true);
    on.view->damage->OnTapped();
    std::ofstream(path, std::ios::binary | std::ios::app) << "121,00000000000,1990-01-01,Ola,Lodz\n";
    on.work.RunAll();
    take();
    on.view->cardScroll->ScrollToBottom();
    take();
    EXPECT_EQ(screentest::LikeReference(Stack(on.shots), screentest::OfThisSystem(at.reference), at.variable,
                                        std::string("vesk-") + std::to_string(static_cast<int>(at.size.height)) +
                                            "-actual.png"),
              "");
    (*shooter)->Show(nullptr);
  }
}

// At 1024 by 700: a file with CR LF line ends, whose card says how the copy
// is written; then a UTF-16 file, named by its encoding with what to do, in
// whole sentences.
TEST(TakeShot, TheCardSaysHowTheCopyIsWrittenAndAWideFileIsNamed) {
  auto shooter = screentest::Shooter::Open({1024 - 220, 700});
  ASSERT_TRUE(shooter) << shooter.error().Text();
  if ((*shooter)->Scale() != 1) GTEST_SKIP() << "the reference is drawn at scale 1";
  testing::Folder f("vesk-take-said-shot");
  const std::string crlf = f.Put("people.csv", "id,name\r\n1,Anna\r\n2,Jan\r\n");
  const std::string wide = f.Put("wide.csv", std::string("\xFF\xFEi\0d\0\n\0" "1\0\n\0", 12));
  Shown on(**shooter);
  for (const auto& path : {crlf, wide}) {
    on.view->Open(path);
    on.work.RunAll();
    auto picture = (*shooter)->Take();
    ASSERT_TRUE(picture) << picture.error().Text();
    on.shots.push_back(std::move(*picture));
  }
  EXPECT_EQ(screentest::LikeReference(Stack(on.shots), screentest::OfThisSystem("testdata/take-said.png"),
                                      "VESK_TAKE_SAID_SHOT_WRITE", "vesk-take-said-actual.png"),
            "");
  (*shooter)->Show(nullptr);
}

// At 1024 by 700, a file named in Hebrew: the card's sentences of the files
// it would write and of those it wrote read left to right, the name as it
// reads alone.
TEST(TakeShot, AHebrewNameKeepsTheCardsSentencesLeftToRight) {
  auto shooter = screentest::Shooter::Open({1024 - 220, 700});
  ASSERT_TRUE(shooter) << shooter.error().Text();
  if ((*shooter)->Scale() != 1) GTEST_SKIP() << "the reference is drawn at scale 1";
  testing::Folder f("vesk-take-hebrew-shot");
  const std::string path = f.Put("\u05d0\u05e0\u05e9\u05d9\u05dd-\u05e0\u05d0\u05e1.csv", "id,name\n1,Anna\n2,Jan\n3,Ewa\n");
  Shown on(**shooter);
  auto take = [&] { on.Take(**shooter); };
  on.view->Open(path);
  on.work.RunAll();
  on.view->layers.at("L2")->SetChecked(true);
  on.view->model->SetShare("100%");
  take();
  on.view->damage->OnTapped();
  on.work.RunAll();
  take();
  EXPECT_EQ(screentest::LikeReference(Stack(on.shots), screentest::OfThisSystem("testdata/take-hebrew.png"),
                                      "VESK_TAKE_HEBREW_SHOT_WRITE", "vesk-take-hebrew-actual.png"),
            "");
  (*shooter)->Show(nullptr);
}

}  // namespace
}  // namespace vesk::takeview
