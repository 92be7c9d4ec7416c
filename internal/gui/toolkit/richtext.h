// Rich text: a run of inline segments, each with its own face, underline,
// colour and size, flowed into lines. Labels, table cells and dialog texts
// are made of it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "internal/gui/toolkit/object.h"

namespace vesk::toolkit {

// How text that is wider than its place breaks into lines. Word breaks
// after spaces and cuts a word only when it is wider than a whole line;
// Break cuts anywhere. Line feeds always start a new line.
enum class Wrapping { Off, Word, Break };
// Whether a line wider than its place is cut and ended with "…". A cut text
// does not wrap.
enum class Truncation { Off, Ellipsis };
enum class Alignment { Leading, Center, Trailing };

struct SegmentStyle {
  TextStyle text_style;
  bool underline = false;
  // Theme names: a colour and a size (a size the theme does not know is the
  // "text" size).
  std::string color_name = std::string(ColorForeground);
  std::string size_name = std::string(SizeText);
  bool operator==(const SegmentStyle&) const = default;
};

struct TextSegment {
  std::string text;
  SegmentStyle style;
  bool operator==(const TextSegment&) const = default;
};

// One laid-out line: pieces of segments from the left, and the line's
// measures.
struct FlowPiece {
  std::size_t segment = 0;
  std::string text;
  float x = 0;
  float width = 0;
};
struct FlowLine {
  std::vector<FlowPiece> pieces;
  float width = 0;  // without the spaces that hang past its end
  float height = 0;
  float ascent = 0;
};

// Lays the segments out in lines no wider than the width (a width of 0 or
// less: unbounded), as the running application measures text.
std::vector<FlowLine> FlowText(const std::vector<TextSegment>& segments, float width, Wrapping wrapping,
                               Truncation truncation);

class RichText : public CanvasObject {
 public:
  explicit RichText(std::vector<TextSegment> segments = {});

  const std::vector<TextSegment>& Segments() const { return segments_; }
  // Replaces the whole content and redraws.
  void SetSegments(std::vector<TextSegment> segments);
  // The segments' texts joined.
  std::string String() const;

  Wrapping GetWrapping() const { return wrapping_; }
  void SetWrapping(Wrapping wrapping);
  Truncation GetTruncation() const { return truncation_; }
  void SetTruncation(Truncation truncation);
  Alignment GetAlignment() const { return alignment_; }
  void SetAlignment(Alignment alignment);

  // The lines at the present width.
  const std::vector<FlowLine>& Lines() const;

  void Resize(Size to) override;
  // A wrapping text is as wide as its widest word (Break: its widest
  // character) and as high as its lines at the present width; a cut text as
  // wide as "…"; any other as its longest line.
  Size MinSize() const override;
  void Refresh() override;
  fault::Status Paint(Surface& s, Point origin) const override;

 private:
  // Forgets the lines, and the widest word unless only the width changed.
  void Invalidate(bool width_only = false) {
    cached_ = false;
    if (!width_only) least_known_ = false;
  }
  float LeastWidth() const;
  fault::Status PaintMixed(Surface& s, const FlowLine& line, Point at) const;

  std::vector<TextSegment> segments_;
  Wrapping wrapping_ = Wrapping::Off;
  Truncation truncation_ = Truncation::Off;
  Alignment alignment_ = Alignment::Leading;
  mutable bool cached_ = false;
  mutable float cached_width_ = 0;
  mutable std::vector<FlowLine> lines_;
  mutable bool least_known_ = false;
  mutable float least_ = 0;
  mutable const void* least_by_ = nullptr;
  mutable const Theme* least_theme_ = nullptr;
};

}  // namespace vesk::toolkit
