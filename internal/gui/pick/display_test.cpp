// The save dialog and its replace question on a real window under
// Xvfb, stacked into one picture compared with its reference
// (testdata/save.png; VESK_PICK_SHEET_WRITE names a file to write this run's
// picture to). The window's X11 handle is what the system dialog is owned by.
#include <gtest/gtest.h>

#include "internal/gui/pick/fakes_test.h"
#include "internal/gui/pick/pick.h"
#include "internal/gui/picture/shooting.h"
#include "internal/gui/screentest/shot.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::pick {

const i18n::Catalogue& English() {
  static const i18n::Catalogue text = *i18n::English();
  return text;
}

namespace {

constexpr float Width = 900;
constexpr float Height = 420;

class Sheet : public picture::Shooting<screentest::Shooter> {
 protected:
  // The window's own theme, as the program sets it before anything shows.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Open({Width, Height}));
    shooter->Show(toolkit::NewWithoutLayout({}));
  }
};

TEST_F(Sheet, TheWindowsHandleOwnsTheSystemDialog) {
  EXPECT_NE(parentOf(window), 0u);
  EXPECT_EQ(chooser::parentWindow(parentOf(window)).rfind("x11:", 0), 0u);
}

TEST_F(Sheet, TheSaveDialogAndItsReplaceQuestionMatchTheirReference) {
  toolkit::Canvas& canvas = window->GetCanvas();
  if (canvas.Scale() != 1) GTEST_SKIP() << "the reference is drawn at scale 1";
  auto dialogs = std::make_shared<FakeDialogs>();
  auto saver = std::make_shared<Saver>(English(), window, Ask{Kind::NewFile, "Save the recipe as", {}, "", ""},
                                       [](const std::string&, const std::optional<fault::Error>&) {},
                                       background::ReadHere, QuestionFaces(), dialogs, 32);
  saver->show("/home/someone/recipes/missing/people.yaml",
              "/home/someone/recipes/missing " + English().T("pick.save.no-folder"));
  const toolkit::Bitmap save = Frame();
  ASSERT_EQ(canvas.Overlays().size(), 1u);
  // Escape in the path field gives the question up.
  canvas.KeyPress("Escape", toolkit::ModNone);
  ASSERT_TRUE(canvas.Overlays().empty());
  saver->askToReplace("/home/someone/recipes/people.yaml", "/home/someone/recipes/people.yaml");
  ASSERT_EQ(canvas.Overlays().size(), 1u) << "one question at a time";
  const toolkit::Bitmap replace = Frame();

  EXPECT_EQ(screentest::LikeReference(screentest::Stack({save, replace}), "testdata/save.png", "VESK_PICK_SHEET_WRITE",
                                      "vesk-pick-actual.png"),
            "");
}

}  // namespace
}  // namespace vesk::pick
