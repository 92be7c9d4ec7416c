// The ten pages of the catalogue of controls in the frame, drawn through the
// GL painter under Xvfb with the window's theme, and compared with the
// reference pictures a person has looked at (testdata/page-NN.png). A page
// taller than the window is drawn at its top and scrolled to its end, the two
// pictures one above the other. VESK_CATALOGUE_SHEET_WRITE names a folder to
// write this run's pictures to. The window has the size it first opens at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "internal/gui/catalogue/catalogue.h"
#include "internal/gui/screentest/shot.h"
#include "internal/gui/toolkit/input.h"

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
  auto shooter = screentest::Shooter::Open({Width, Height});
  ASSERT_TRUE(shooter) << shooter.error().Text();
  if ((*shooter)->Scale() != 1) GTEST_SKIP() << "the references are drawn at scale 1";

  auto frame = Frame(*i18n::English(), screens::Brand(*i18n::English()), screens::CatalogueSamples());
  ASSERT_TRUE(frame) << frame.error().Text();
  (*shooter)->Show((*frame)->Content());
  const char* out = std::getenv("VESK_CATALOGUE_SHEET_WRITE");
  const auto writing = [&](const char* name) { return out ? (fs::path(out) / name).string() : std::string(); };
  for (int p = 0; p < PageCount; ++p) {
    (*frame)->Open(p);
    auto area = AreaOf((*frame)->Screens()[static_cast<size_t>(p)].Content);
    ASSERT_TRUE(area);
    std::vector<toolkit::Bitmap> shots;
    for (bool end : {false, true}) {
      if (end && !area->Overflows()) break;
      if (end) area->ScrollToBottom();
      auto shot = (*shooter)->Take(1);
      ASSERT_TRUE(shot) << shot.error().Text();
      shots.push_back(std::move(*shot));
    }
    char name[32];
    std::snprintf(name, sizeof name, "page-%02d.png", p);
    SCOPED_TRACE(name);
    EXPECT_EQ(screentest::LikeReferenceWriting(screentest::Stack(shots), std::string("testdata/") + name,
                                               writing(name), std::string("vesk-catalogue-") + name),
              "");
  }
  // In a short window the page keeps going under the window's edge: with
  // the keyboard on it, End shows its foot (testdata/page-scrolled.png).
  (*shooter)->Resize({Width, 560});
  (*frame)->Open(PageButtons);
  auto area = AreaOf((*frame)->Screens()[PageButtons].Content);
  ASSERT_TRUE(area);
  (*shooter)->Canvas().Focus(area);
  (*shooter)->Canvas().KeyPress(std::string(toolkit::KeyEnd), toolkit::ModNone);
  auto shot = (*shooter)->Take(1);
  ASSERT_TRUE(shot) << shot.error().Text();
  EXPECT_EQ(screentest::LikeReferenceWriting(*shot, "testdata/page-scrolled.png", writing("page-scrolled.png"),
                                             "vesk-catalogue-page-scrolled.png"),
            "");
  (*shooter)->Show(nullptr);
}

}  // namespace
}  // namespace vesk::catalogue
