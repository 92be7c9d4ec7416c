/*
 * Paints one fixed picture that exercises the painter and the text engine, between a single Begin
 * and End. The shapes, shadows, lines, clips and bitmap at the top have fixed coordinates. From
 * the faces on, a running y carries each row below the one before, so a change in text height
 * moves all that follows. A face that cannot be loaded, or a text or icon that cannot be drawn,
 * ends the sheet with that error.
 */
#include "internal/gui/toolkit/sheet.h"

#include "internal/gui/assets/assets.h"
#include "internal/gui/toolkit/svg.h"

namespace vesk::toolkit::testing {
namespace {

// Fixed here instead of asked from the theme, so the sheet keeps its colours whatever theme is
// set.
constexpr Color kWindow{0x1b, 0x1e, 0x23, 255};
constexpr Color kSurface{0x24, 0x28, 0x2d, 255};
constexpr Color kControl{0x2b, 0x2f, 0x35, 255};
constexpr Color kQuiet{0x3d, 0x42, 0x49, 255};
constexpr Color kEdge{0x7d, 0x84, 0x8d, 255};
constexpr Color kSecondary{0xac, 0xb4, 0xbd, 255};
constexpr Color kPrimary{0xeb, 0xef, 0xf4, 255};
constexpr Color kAccent{0x72, 0xab, 0xff, 255};
constexpr Color kFill{0x29, 0x71, 0xd5, 255};
constexpr Color kCurrent{0x25, 0x33, 0x48, 255};
constexpr Color kDanger{0xee, 0x62, 0x6d, 255};
constexpr Color kSuccess{0x3d, 0xa7, 0x66, 255};

}  // namespace

fault::Status DrawSheet(Painter& p, TextEngine& text) {
  p.Begin(kSheetWidth, kSheetHeight, 1, kWindow);

  // Shapes: plain, edged, pill, circle, outline, a floating panel with its shadow.
  p.DrawRect({24, 24, 80, 40}, {kControl});
  // Inset by 1, half the width of the edge.
  p.DrawRect(Rect{120, 24, 80, 40}.Inset(1), {kControl, kEdge, 2, 6});
  // A radius of 999 is more than any side allows. The painter has to cut it to half the shorter
  // side: 14 for this pill, 20 for the circle after it.
  p.DrawRect({216, 30, 96, 28}, {Color{0x72, 0xab, 0xff, 36}, {}, 0, 999});
  p.DrawRect({328, 24, 40, 40}, {kCurrent, {}, 0, 999});
  p.DrawRect(Rect{384, 24, 80, 40}.Inset(1), {{0, 0, 0, 0}, kAccent, 2, 10});
  p.DrawRect({480, 24, 40, 40}, {kFill, {}, 0, 6});
  p.DrawRect({536, 24, 18, 18}, {kAccent, {}, 0, 4});
  p.DrawRect({536, 46, 18, 18}, {kControl, kEdge, 2, 4});
  p.DrawRect({570, 24, 126, 40}, {kSurface, kQuiet, 1, 0});

  // Each shadow is drawn before its panel, which then covers the part beneath it.
  p.DrawShadow({40, 96, 200, 90}, 10, {Color{0, 0, 0, 156}, 26, 2, {0, 10}});
  p.DrawRect({40, 96, 200, 90}, {kSurface, kQuiet, 2, 10});
  p.DrawShadow({280, 96, 90, 90}, 45, {Color{0xee, 0x62, 0x6d, 200}, 12, 0, {6, 6}});
  p.DrawRect({280, 96, 90, 90}, {kControl, {}, 0, 999});

  // Lines: a hairline, a diagonal and a thick one.
  p.DrawLine({400, 100}, {690, 100}, 1, kQuiet);
  p.DrawLine({400, 112}, {520, 180}, 2, kSecondary);
  p.DrawLine({540, 180}, {690, 120}, 5, kSuccess);

  // Clipping: a circle cut to a window, and a nested region inside that.
  p.PushClip({560, 130, 60, 56});
  p.DrawRect({540, 110, 100, 100}, {kDanger, {}, 0, 999});
  // Only what lies in both regions shows: x from 600 to 620 and y from 130 to 150, a square of 20
  // by 20.
  p.PushClip({600, 110, 60, 40});
  p.DrawRect({560, 110, 100, 100}, {kPrimary});
  // One pop for each push; a clip left in place would cut everything drawn after it.
  p.PopClip();
  p.PopClip();

  // An image from pixels: a small gradient, stretched.
  Bitmap ramp{16, 16, {}};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // 15 * 17 = 255, so sixteen steps span the full range of a byte.
      const auto v = static_cast<std::uint8_t>(x * 17);
      ramp.pixels.insert(ramp.pixels.end(), {v, static_cast<std::uint8_t>(y * 17), 0xc0, 255});
    }
  }
  p.DrawBitmap({640, 140, 48, 48}, "sheet-ramp", ramp);

  // The six faces.
  float y = 206;
  for (auto name : assets::FontNames()) {
    auto bytes = assets::Font(name);
    if (!bytes) return fault::Fail(bytes.error());
    auto face = text.Load({std::string(name), *bytes});
    if (!face) return fault::Fail(face.error());
    // Each face writes its own name, then letters beyond ASCII that it must have glyphs for.
    const std::string line = std::string(name) + "  Ag The quick brown fox jumps 0123456789 Żółć…";
    if (auto ok = p.DrawText({24, y}, line, **face, 13, kPrimary); !ok) return ok;
    // Advances by the measured height, since the faces need not have equal line heights.
    y += text.Measure(line, **face, 13).height + 6;
  }
  auto regular = text.Load({"IBMPlexSans-Regular.ttf", *assets::Font("IBMPlexSans-Regular.ttf")});
  if (!regular) return fault::Fail(regular.error());
  float x = 24;
  for (float size : {11.f, 14.f, 16.f, 21.f}) {
    const std::string words = "Size " + std::to_string(static_cast<int>(size));
    if (auto ok = p.DrawText({x, y + 4}, words, **regular, size, kAccent); !ok) return ok;
    x += text.Measure(words, **regular, size).width + 24;
  }
  y += 40;

  // The icons at 12, 15 and 22 pixels.
  // Icons are tinted and stroked for their size as the window draws them.
  struct Row {
    float size;
    Color ink;
    float stroke;
  };
  // Strokes are in the icon's own units. For a box of 24 they come out at nearly one thickness: 12
  // * 2.6 / 24 = 1.3, 15 * 2.24 / 24 = 1.4 and 22 * 1.6 / 24 = 1.47 pixels.
  for (const Row row : {Row{12, kSecondary, 2.6f}, Row{15, kAccent, 2.24f}, Row{22, kPrimary, 1.6f}}) {
    float ix = 24;
    for (auto name : assets::IconNames()) {
      // Tint and size go into the name, such as "x-acb4bd-12.svg", so images kept by name are not
      // mixed up between rows.
      const auto icon = TintedIcon(name, assets::MustIcon(name), row.ink, row.stroke, row.size);
      if (auto ok = p.DrawImage({ix, y, row.size, row.size}, icon); !ok) {
        return ok;
      }
      // The same step in all rows lines each icon up with its other sizes, and leaves 7 pixels
      // between the largest.
      ix += 29;
    }
    y += row.size + 14;
  }
  p.End();
  return {};
}

}  // namespace vesk::toolkit::testing
