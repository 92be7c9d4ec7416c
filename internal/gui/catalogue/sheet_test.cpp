// The ten pages of the catalogue of controls in the frame, drawn through the
// GL painter under Xvfb with the window's theme, and compared with the
// reference pictures a person has looked at (testdata/page-NN.png). A page
// taller than the window is drawn at its top and scrolled to its end, the two
// pictures one above the other. VESK_CATALOGUE_SHEET_WRITE names a folder to
// write this run's pictures to. The window has the size it first opens at.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "internal/gui/catalogue/catalogue.h"
#include "internal/gui/paint/sheet_check.h"
#include "internal/gui/toolkit/glfw_app.h"
#include "internal/gui/toolkit/input.h"
#include "internal/gui/toolkittheme/toolkittheme.h"

namespace vesk::catalogue {
namespace {

constexpr float Width = 1120;
constexpr float Height = 780;

std::shared_ptr<pageArea> AreaOf(const Object& o) {
  if (auto a = std::dynamic_pointer_cast<pageArea>(o)) return a;
  for (const auto& c : o->Children()) {
    if (auto a = AreaOf(c)) return a;
  }
  return nullptr;
}

TEST(CatalogueSheet, EveryPageMatchesItsReference) {
  namespace fs = std::filesystem;
  const auto home = fs::temp_directory_path() / "vesk-catalogue-sheet";
  ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  auto driver = toolkit::GlfwDriver::Create();
  ASSERT_TRUE(driver) << driver.error().Text();
  auto* d = driver->get();
  auto app = std::make_unique<toolkit::App>("dev.halvex.vesk", std::move(*driver));
  app->SetTheme(toolkittheme::NewVisual());
  auto w = app->NewWindow("vesk catalogue sheet");
  ASSERT_TRUE(w) << w.error().Text();
  auto window = std::static_pointer_cast<toolkit::GlfwWindow>(*w);
  window->Resize({Width, Height});
  window->Show();
  if (window->GetCanvas().Scale() != 1) GTEST_SKIP() << "the references are drawn at scale 1";

  auto frame = Frame(*i18n::English(), screens::Brand(*i18n::English()), screens::CatalogueSamples());
  ASSERT_TRUE(frame) << frame.error().Text();
  window->SetContent((*frame)->Content());
  const char* out = std::getenv("VESK_CATALOGUE_SHEET_WRITE");
  for (int p = 0; p < PageCount; ++p) {
    (*frame)->Open(p);
    auto area = AreaOf((*frame)->Screens()[static_cast<size_t>(p)].Content);
    ASSERT_TRUE(area);
    std::vector<toolkit::Bitmap> shots;
    for (bool end : {false, true}) {
      if (end && !area->Overflows()) break;
      if (end) area->ScrollToBottom();
      d->Frame();
      ASSERT_TRUE(window->Draw());
      auto shot = window->GetPainter()->ReadFrame();
      ASSERT_TRUE(shot) << shot.error().Text();
      shots.push_back(std::move(*shot));
    }
    char name[32];
    std::snprintf(name, sizeof name, "page-%02d.png", p);
    if (out) ::setenv("VESK_CATALOGUE_PAGE_WRITE", (fs::path(out) / name).c_str(), 1);
    SCOPED_TRACE(name);
    paint::testing::ExpectLikeReference(paint::testing::Stack(shots), std::string("testdata/") + name,
                                        out ? "VESK_CATALOGUE_PAGE_WRITE" : "VESK_CATALOGUE_NO_WRITE",
                                        std::string("vesk-catalogue-") + name);
  }
  // In a short window the page keeps going under the window's edge: with
  // the keyboard on it, End shows its foot (testdata/page-scrolled.png).
  window->Resize({Width, 560});
  (*frame)->Open(PageButtons);
  auto area = AreaOf((*frame)->Screens()[PageButtons].Content);
  ASSERT_TRUE(area);
  window->GetCanvas().Focus(area);
  window->GetCanvas().KeyPress(std::string(toolkit::KeyEnd), toolkit::ModNone);
  d->Frame();
  ASSERT_TRUE(window->Draw());
  auto shot = window->GetPainter()->ReadFrame();
  ASSERT_TRUE(shot) << shot.error().Text();
  if (out) ::setenv("VESK_CATALOGUE_PAGE_WRITE", (fs::path(out) / "page-scrolled.png").c_str(), 1);
  paint::testing::ExpectLikeReference(*shot, "testdata/page-scrolled.png",
                                      out ? "VESK_CATALOGUE_PAGE_WRITE" : "VESK_CATALOGUE_NO_WRITE",
                                      "vesk-catalogue-page-scrolled.png");
  window->SetContent(nullptr);
  frame->reset();
  window->Close();
  window.reset();
  app.reset();
  toolkit::Shutdown();
  fs::remove_all(home);
}

}  // namespace
}  // namespace vesk::catalogue
