// Tests that need a display: run under xvfb-run with Mesa's software renderer.
#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <fstream>
#include <unistd.h>
#include <thread>

#include "internal/gui/assets/assets.h"
#include "internal/gui/picture/picture.h"
#include "internal/gui/toolkit/painter.h"
#include "internal/gui/toolkit/png.h"
#include "internal/gui/toolkit/sheet.h"
#include "internal/gui/toolkit/svg.h"
#include "internal/gui/toolkit/window.h"

namespace vesk::toolkit {
namespace {

namespace fs = std::filesystem;

class Display : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto w = Window::Open({"vesk toolkit test", {testing::kSheetWidth, testing::kSheetHeight}, false});
    ASSERT_TRUE(w) << w.error().Text();
    window = std::move(*w);
    window->Show();
    auto t = TextEngine::Create();
    ASSERT_TRUE(t) << t.error().Text();
    text = std::move(*t);
    auto p = Painter::Create(*text);
    ASSERT_TRUE(p) << p.error().Text();
    painter = std::move(*p);
  }
  static void TearDownTestSuite() {
    painter.reset();
    text.reset();
    window.reset();
    Shutdown();
  }
  void SetUp() override {
    ASSERT_TRUE(window && painter);
    PollEvents();
  }
  Bitmap Frame() {
    auto f = painter->ReadFrame();
    EXPECT_TRUE(f) << f.error().Text();
    return f ? *f : Bitmap{};
  }
  static std::unique_ptr<Window> window;
  static std::unique_ptr<TextEngine> text;
  static std::unique_ptr<Painter> painter;
};

std::unique_ptr<Window> Display::window;
std::unique_ptr<TextEngine> Display::text;
std::unique_ptr<Painter> Display::painter;

TEST_F(Display, SheetMatchesItsReference) {
  ASSERT_TRUE(testing::DrawSheet(*painter, *text));
  const Bitmap frame = Frame();
  ASSERT_EQ(frame.width, testing::kSheetWidth);
  ASSERT_EQ(frame.height, testing::kSheetHeight);
  EXPECT_EQ(picture::LikeReference(frame, "testdata/sheet.png", "VESK_SHEET_WRITE", "vesk-sheet-actual.png"), "");
  auto reference = ReadPng("testdata/sheet.png");
  ASSERT_TRUE(reference) << reference.error().Text();
  const long allowed = picture::Allowed(frame);

  // The same comparison notices one small icon more.
  ASSERT_TRUE(testing::DrawSheet(*painter, *text));
  const auto icon = TintedIcon("x", assets::MustIcon("x"), {255, 255, 255, 255}, 1.6f, 22);
  ASSERT_TRUE(painter->DrawImage({300, 470, 22, 22}, icon));
  painter->End();
  const long changed = picture::Differing(Frame(), *reference);
  EXPECT_GT(changed, allowed);
  std::cout << "one icon more changes " << changed << " pixels; " << allowed << " may differ\n";
}

TEST_F(Display, ShapesCoverWhatTheyShould) {
  const Color ground{10, 20, 30, 255};
  painter->Begin(window->PixelWidth(), window->PixelHeight(), 1, ground);
  painter->DrawRect({10, 10, 40, 20}, {{200, 100, 50, 255}});
  painter->DrawRect({60, 10, 40, 40}, {{0, 0, 0, 0}, {255, 255, 255, 255}, 2, 0});
  painter->DrawRect({110, 10, 40, 40}, {{255, 0, 0, 255}, {}, 0, 999});
  painter->DrawRect({160, 10, 40, 40}, {{0, 255, 0, 128}});
  painter->DrawLine({10, 70}, {200, 70}, 2, {0, 0, 255, 255});
  painter->End();
  const Bitmap f = Frame();
  struct Probe {
    int x, y;
    Color want;
  };
  const Probe probes[] = {
      {30, 20, {200, 100, 50, 255}},  // inside the fill
      {9, 20, ground},                 // just left of it: edges are exact on whole units
      {50, 20, ground},
      {60, 30, {255, 255, 255, 255}},  // the stroke straddles the edge
      {80, 30, ground},                // an outline leaves the inside clear
      {130, 30, {255, 0, 0, 255}},     // the circle's centre
      {111, 11, ground},               // its corner stays clear
      {180, 30, {5, 138, 15, 255}},    // half-transparent green over the ground
      {100, 70, {0, 0, 255, 255}},
      {100, 73, ground},
  };
  for (const auto& p : probes) {
    const auto* px = f.At(p.x, p.y);
    EXPECT_NEAR(px[0], p.want.r, 2) << p.x << "," << p.y;
    EXPECT_NEAR(px[1], p.want.g, 2) << p.x << "," << p.y;
    EXPECT_NEAR(px[2], p.want.b, 2) << p.x << "," << p.y;
  }
  // The circle's edge is anti-aliased: somewhere between ground and red.
  int partial = 0;
  for (int y = 8; y < 52; ++y) {
    for (int x = 108; x < 152; ++x) {
      const int r = f.At(x, y)[0];
      partial += r > 30 && r < 230;
    }
  }
  EXPECT_GE(partial, 40);  // most of the rim, which is about 125 pixels long
  EXPECT_LE(partial, 250);
}

TEST_F(Display, ShadowIsBlurredAndOffset) {
  const Color ground{255, 255, 255, 255};
  painter->Begin(window->PixelWidth(), window->PixelHeight(), 1, ground);
  painter->DrawShadow({100, 100, 100, 100}, 10, {{0, 0, 0, 255}, 20, 2, {0, 10}});
  painter->End();
  const Bitmap f = Frame();
  EXPECT_LT(f.At(150, 160)[0], 5);             // the middle of the shadow is dark
  EXPECT_EQ(f.At(150, 60)[0], 255);            // well above it, nothing
  EXPECT_GT(f.At(150, 93)[0], f.At(150, 215)[0]);  // moved down: lighter above than below
  // Blurred: the shade falls off gradually across the edge.
  int steps = 0;
  for (int x = 196; x < 230; ++x) steps += f.At(x, 150)[0] > 10 && f.At(x, 150)[0] < 245;
  EXPECT_GE(steps, 10);
}

TEST_F(Display, ClippingCutsDrawing) {
  const Color ground{0, 0, 0, 255};
  painter->Begin(window->PixelWidth(), window->PixelHeight(), 1, ground);
  painter->PushClip({20, 20, 100, 100});
  painter->PushClip({60, 0, 200, 40});  // within the first: 60..120 by 20..40
  painter->DrawRect({0, 0, 300, 300}, {{255, 255, 255, 255}});
  painter->PopClip();
  painter->DrawRect({0, 100, 300, 300}, {{0, 255, 0, 255}});  // 20..120 by 100..120
  painter->PopClip();
  painter->DrawRect({200, 200, 10, 10}, {{0, 0, 255, 255}});
  painter->End();
  const Bitmap f = Frame();
  EXPECT_EQ(f.At(70, 30)[0], 255);
  EXPECT_EQ(f.At(59, 30)[0], 0);
  EXPECT_EQ(f.At(70, 41)[0], 0);
  EXPECT_EQ(f.At(70, 110)[1], 255);
  EXPECT_EQ(f.At(70, 125)[1], 0);
  EXPECT_EQ(f.At(10, 110)[1], 0);
  EXPECT_EQ(f.At(205, 205)[2], 255);  // no region left after both pops
}

TEST_F(Display, TextLandsWhereItIsMeasured) {
  auto face = text->Load({"IBMPlexSans-SemiBold.ttf", *assets::Font("IBMPlexSans-SemiBold.ttf")});
  ASSERT_TRUE(face);
  painter->Begin(window->PixelWidth(), window->PixelHeight(), 1, {0, 0, 0, 255});
  const std::string words = "HHHH HHHH";
  ASSERT_TRUE(painter->DrawText({40, 50}, words, **face, 22, {255, 255, 255, 255}));
  painter->End();
  const Bitmap f = Frame();
  const Size size = text->Measure(words, **face, 22);
  int left = f.width, right = -1, top = f.height, bottom = -1;
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      if (f.At(x, y)[0] > 128) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
  }
  EXPECT_NEAR(left, 40 + 2, 3);  // H's side bearing
  EXPECT_NEAR(right, 40 + size.width - 2, 4);
  EXPECT_GE(top, 50);
  EXPECT_LE(bottom, 50 + size.height);
  EXPECT_GT(bottom - top, 12);  // a capital at 22 stands about 15 high
}

// Inked pixels of a frame: the box around those with some channel over a
// threshold, and whether any of them has colour of its own.
struct Ink {
  int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
  bool coloured = false;
  bool reddish = true;
};
Ink InkOf(const Bitmap& f, int x0, int x1) {
  Ink ink;
  for (int y = 0; y < f.height; ++y) {
    for (int x = std::max(0, x0); x < std::min(f.width, x1); ++x) {
      const auto* p = f.At(x, y);
      if (std::max({p[0], p[1], p[2]}) <= 60) continue;
      ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
      const int spread = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
      ink.coloured = ink.coloured || spread > 60;
      ink.reddish = ink.reddish && p[0] > p[1] + 40 && p[0] > p[2] + 40;
    }
  }
  return ink;
}

// A glyph from another face stands on the line's baseline and leaves the
// text before and after it where it would be; the line box holds it.
TEST_F(Display, FallbackGlyphsKeepTheLineAndTheTextBesideIt) {
  const auto folder = fs::temp_directory_path() / ("vesk-display-fallback-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  auto mono = *assets::Font("IBMPlexMono-Regular.ttf");
  std::ofstream((folder / "mono.woff2").string(), std::ios::binary)
      .write(reinterpret_cast<const char*>(mono.data()), static_cast<std::streamsize>(mono.size()));
  text->SetFallbacks(FileFallbacks({{(folder / "mono.woff2").string(), 0},
                                    {"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", 0},
                                    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0}}));
  auto face = text->Load({"IBMPlexSans-Regular.ttf", *assets::Font("IBMPlexSans-Regular.ttf")});
  ASSERT_TRUE(face);
  const Color white{255, 255, 255, 255};
  auto drawn = [&](std::vector<std::pair<float, std::string>> pieces, Color notation = {0, 0, 0, 0}) {
    painter->Begin(window->PixelWidth(), window->PixelHeight(), 1, {0, 0, 0, 255});
    for (const auto& [x, words] : pieces) EXPECT_TRUE(painter->DrawText({x, 40}, words, **face, 22, white, notation));
    painter->End();
    return Frame();
  };
  const float ag = text->Measure("Ag", **face, 22).width;
  const float line = text->Metrics(**face, 22).line_height;
  // (A vertical box-drawing line is drawn past its line box on purpose, to
  // join the lines above and below; the horizontal one stays inside.)
  for (const std::string middle : {"\u2500\u2500", "\u4f50\u85e4", "\U0001F600"}) {
    SCOPED_TRACE(middle);
    const float mid = text->Measure(middle, **face, 22).width;
    const Bitmap whole = drawn({{40, "Ag" + middle + "Ag"}});
    const Bitmap apart = drawn({{40, "Ag"}, {40 + ag + mid, "Ag"}});
    // Outside the middle the two frames are the same, to the pixel.
    const int cut0 = static_cast<int>(40 + ag), cut1 = static_cast<int>(40 + ag + mid) + 1;
    long off = 0;
    for (int y = 0; y < whole.height; ++y) {
      for (int x = 0; x < whole.width; ++x) {
        if (x >= cut0 && x < cut1) continue;
        for (int c = 0; c < 3; ++c) off += whole.At(x, y)[c] != apart.At(x, y)[c];
      }
    }
    EXPECT_EQ(off, 0);
    // The middle is drawn, inside the line box.
    const Ink ink = InkOf(whole, cut0, cut1);
    ASSERT_GE(ink.right, ink.left);
    EXPECT_GE(ink.top, 40);
    EXPECT_LE(ink.bottom, 40 + line);
    EXPECT_EQ(ink.coloured, middle == "\U0001F600");
  }
  // A character no face has: its notation, in the notation's ink.
  const float before = text->Measure("Ag", **face, 22).width;
  const Bitmap spelt = drawn({{40, "Ag\u0378"}}, {230, 40, 40, 255});
  const Ink notation = InkOf(spelt, static_cast<int>(40 + before) + 1, spelt.width);
  ASSERT_GE(notation.right, notation.left);
  EXPECT_TRUE(notation.reddish);
  EXPECT_NEAR(notation.right, 40 + text->Measure("Ag<U+0378>", **face, 22).width, 4);
  text->SetFallbacks(NoFallbacks());
  fs::remove_all(folder);
}

TEST_F(Display, ScreenshotWritesTheFrame) {
  painter->Begin(window->PixelWidth(), window->PixelHeight(), 1, {30, 60, 90, 255});
  painter->DrawRect({5, 5, 10, 10}, {{250, 0, 0, 255}});
  painter->End();
  // A name of this run's own: runs of other builds may share the temporary folder.
  const auto path =
      (fs::temp_directory_path() / ("vesk-toolkit-screenshot-" + std::to_string(std::random_device{}()) + ".png"))
          .string();
  ASSERT_TRUE(Screenshot(*painter, path));
  auto back = ReadPng(path);
  ASSERT_TRUE(back) << back.error().Text();
  EXPECT_EQ(back->width, window->PixelWidth());
  EXPECT_EQ(back->pixels, Frame().pixels);
  EXPECT_EQ(back->At(10, 10)[0], 250);
  EXPECT_EQ(back->At(30, 30)[2], 90);
  fs::remove(path);
  EXPECT_FALSE(Screenshot(*painter, "/nonexistent-folder/shot.png"));
}

TEST_F(Display, WindowReportsItsSizeScaleAndScreen) {
  EXPECT_TRUE(window->Visible());
  EXPECT_FLOAT_EQ(window->ContentScale(), 1);
  EXPECT_EQ(window->GetSize(), (Size{testing::kSheetWidth, testing::kSheetHeight}));
  auto screen = PrimaryScreen();
  ASSERT_TRUE(screen);
  // xvfb-run is given one 1280 by 1024 screen.
  EXPECT_EQ(screen->monitor_width, 1280);
  EXPECT_EQ(screen->monitor_height, 1024);
  EXPECT_EQ(screen->monitor_x, 0);
  EXPECT_LE(screen->work_width, 1280);
  EXPECT_GT(screen->work_width, 0);
}

TEST_F(Display, ResizingChangesTheDrawingSize) {
  window->SetSize({400, 300});
  for (int i = 0; i < 50 && window->PixelWidth() != 400; ++i) WaitEvents(0.02);
  EXPECT_EQ(window->PixelWidth(), 400);
  EXPECT_EQ(window->PixelHeight(), 300);
  window->SetSize({testing::kSheetWidth, testing::kSheetHeight});
  for (int i = 0; i < 50 && window->PixelWidth() != testing::kSheetWidth; ++i) WaitEvents(0.02);
  EXPECT_EQ(window->PixelWidth(), testing::kSheetWidth);
}

TEST_F(Display, EventLoopSleepsUntilWokenUp) {
  using clock = std::chrono::steady_clock;
  PollEvents();
  std::atomic<bool> posted = false;
  const auto start = clock::now();
  std::thread waker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    posted = true;
    PostWakeUp();
  });
  while (!posted) WaitEvents(20);  // without the wake-up this sleeps for 20 seconds
  const auto waited = clock::now() - start;
  waker.join();
  EXPECT_GE(waited, std::chrono::milliseconds(140));
  EXPECT_LT(waited, std::chrono::seconds(5));
}

}  // namespace
}  // namespace vesk::toolkit
