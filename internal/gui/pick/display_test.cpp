// The save dialog and its replace question on a real window under
// Xvfb, stacked into one picture compared with its reference
// (testdata/save.png; VESK_PICK_SHEET_WRITE names a file to write this run's
// picture to). The window's X11 handle is what the system dialog is owned by.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "internal/gui/pick/fakes_test.h"
#include "internal/gui/pick/pick.h"
#include "internal/gui/toolkit/glfw_app.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/gui/toolkit/png.h"
#include "internal/gui/toolkittheme/toolkittheme.h"

namespace vesk::pick {

const i18n::Catalogue& English() {
  static const i18n::Catalogue text = *i18n::English();
  return text;
}

namespace {

namespace fs = std::filesystem;

constexpr float Width = 900;
constexpr float Height = 420;

class Sheet : public ::testing::Test {
 protected:
  void SetUp() override {
    tree = fs::temp_directory_path() / "vesk-pick-sheet";
    fs::remove_all(tree);
    fs::create_directories(tree / ".config");
    ::setenv("XDG_CONFIG_HOME", (tree / ".config").c_str(), 1);
    auto driver = toolkit::GlfwDriver::Create();
    ASSERT_TRUE(driver) << driver.error().Text();
    d = driver->get();
    app = std::make_unique<toolkit::App>("org.example.picksheet", std::move(*driver));
    // The window's own theme, as the program sets it before anything shows.
    app->SetTheme(toolkittheme::NewVisual());
    auto w = app->NewWindow("vesk pick sheet");
    ASSERT_TRUE(w) << w.error().Text();
    window = std::static_pointer_cast<toolkit::GlfwWindow>(*w);
    window->Resize({Width, Height});
    window->Show();
    window->GetCanvas().SetContent(toolkit::NewWithoutLayout({}));
  }
  void TearDown() override {
    if (window) window->Close();
    window.reset();
    app.reset();
    toolkit::Shutdown();
    fs::remove_all(tree);
  }
  toolkit::Bitmap Frame() {
    d->Frame();
    EXPECT_TRUE(window->Draw());
    auto f = window->GetPainter()->ReadFrame();
    EXPECT_TRUE(f) << f.error().Text();
    return f ? *f : toolkit::Bitmap{};
  }

  fs::path tree;
  toolkit::GlfwDriver* d = nullptr;
  std::unique_ptr<toolkit::App> app;
  std::shared_ptr<toolkit::GlfwWindow> window;
};

toolkit::Bitmap Stack(const std::vector<toolkit::Bitmap>& parts) {
  toolkit::Bitmap out{parts.front().width, 0, {}};
  for (const auto& p : parts) {
    out.height += p.height;
    out.pixels.insert(out.pixels.end(), p.pixels.begin(), p.pixels.end());
  }
  return out;
}

long Differing(const toolkit::Bitmap& a, const toolkit::Bitmap& b, int tolerance) {
  long n = 0;
  for (size_t i = 0; i < a.pixels.size(); i += 4) {
    int worst = 0;
    for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(a.pixels[i + c] - b.pixels[i + c]));
    if (worst > tolerance) ++n;
  }
  return n;
}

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

  const toolkit::Bitmap sheet = Stack({save, replace});
  if (const char* out = std::getenv("VESK_PICK_SHEET_WRITE")) {
    ASSERT_TRUE(toolkit::WritePng(out, sheet));
  }
  auto reference = toolkit::ReadPng("testdata/save.png");
  ASSERT_TRUE(reference) << reference.error().Text();
  ASSERT_EQ(reference->width, sheet.width);
  ASSERT_EQ(reference->height, sheet.height);
  const long differ = Differing(sheet, *reference, 24);
  const long allowed = static_cast<long>(sheet.width) * sheet.height / 20000;
  std::cout << differ << " pixels differ from the reference; " << allowed << " may\n";
  if (differ > allowed) {
    const auto kept = (fs::temp_directory_path() / "vesk-pick-actual.png").string();
    (void)toolkit::WritePng(kept, sheet);
    ADD_FAILURE() << differ << " pixels differ (at most " << allowed << " may); this run's sheet is in " << kept;
  }
}

}  // namespace
}  // namespace vesk::pick
