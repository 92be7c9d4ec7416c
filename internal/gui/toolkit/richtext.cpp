#include "internal/gui/toolkit/richtext.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/text.h"
#include "internal/text/text.h"

namespace vesk::toolkit {
namespace {

constexpr std::string_view Ellipsis = "…";

float SizeFor(const SegmentStyle& s) {
  const float v = CurrentTheme().SizeOf(s.size_name);
  return v > 0 ? v : CurrentTheme().SizeOf(SizeText);
}

FontMetrics MetricsFor(const SegmentStyle& s) {
  App* app = CurrentApp();
  if (app == nullptr) return {};
  TextEngine& engine = app->GetDriver().Text();
  auto face = engine.Load(app->GetTheme().Font(s.text_style));
  if (!face) return {};
  return engine.Metrics(**face, SizeFor(s));
}

float WidthOf(std::string_view t, const SegmentStyle& s) {
  if (t.empty()) return 0;
  return MeasureText(t, SizeFor(s), s.text_style).width;
}

enum class Kind { Word, Space, Feed };

// A stretch of one segment that wraps as one: a word, a run of spaces or a
// line feed (Break: every character of a word is its own atom).
struct Atom {
  std::size_t segment;
  std::string_view text;
  Kind kind;
};

// Where the text's grapheme clusters end, for a text that is not plain; none
// for a plain one, whose every code point is a cluster.
std::vector<std::size_t> ClusterEndsIfShaped(std::string_view t) {
  return PlainText(t) ? std::vector<std::size_t>{} : ClusterEnds(t);
}

std::vector<Atom> Atoms(const std::vector<TextSegment>& segments, bool each_character) {
  std::vector<Atom> out;
  for (std::size_t si = 0; si < segments.size(); ++si) {
    const std::string_view t = segments[si].text;
    // A character is a whole cluster: a letter with its marks, a flag.
    const std::vector<std::size_t> ends = each_character ? ClusterEndsIfShaped(t) : std::vector<std::size_t>{};
    auto inside = [&](std::size_t at) {
      return !ends.empty() && at > 0 && !std::binary_search(ends.begin(), ends.end(), at);
    };
    std::size_t i = 0;
    while (i < t.size()) {
      const auto r = text::DecodeRune(t, i);
      const std::size_t len = static_cast<std::size_t>(r.len);
      if (r.cp == '\r') {  // a carriage return draws nothing; a feed after it ends the line
        i += len;
        continue;
      }
      const Kind k = r.cp == '\n' ? Kind::Feed : text::IsSpace(r.cp) ? Kind::Space : Kind::Word;
      const bool joins = !out.empty() && out.back().segment == si && out.back().kind == k && k != Kind::Feed &&
                         (!(each_character && k == Kind::Word) || inside(i)) &&
                         out.back().text.data() + out.back().text.size() == t.data() + i;
      if (joins) {
        out.back().text = std::string_view(out.back().text.data(), out.back().text.size() + len);
      } else {
        out.push_back({si, t.substr(i, len), k});
      }
      i += len;
    }
  }
  return out;
}

class Lines {
 public:
  explicit Lines(const std::vector<TextSegment>& segments) : segments_(segments) {}

  void Add(std::size_t seg, std::string_view t, float w, bool word) {
    if (!cur_.pieces.empty() && cur_.pieces.back().segment == seg) {
      cur_.pieces.back().text += t;
      cur_.pieces.back().width += w;
    } else {
      cur_.pieces.push_back({seg, std::string(t), x_, w});
    }
    Touch(seg);
    x_ += w;
    if (word) {
      right_ = x_;
      has_word_ = true;
    }
  }
  void Touch(std::size_t seg) {
    last_ = seg;
    const FontMetrics m = MetricsFor(segments_[seg].style);
    cur_.height = std::max(cur_.height, m.line_height);
    cur_.ascent = std::max(cur_.ascent, m.ascent);
  }
  void End() {
    if (cur_.height == 0 && !segments_.empty()) Touch(last_);
    cur_.width = right_;
    out_.push_back(std::move(cur_));
    cur_ = {};
    x_ = right_ = 0;
    has_word_ = false;
  }
  float X() const { return x_; }
  bool HasWord() const { return has_word_; }
  std::vector<FlowLine> Take() {
    End();
    return std::move(out_);
  }

 private:
  const std::vector<TextSegment>& segments_;
  std::vector<FlowLine> out_;
  FlowLine cur_;
  float x_ = 0;
  float right_ = 0;
  bool has_word_ = false;
  std::size_t last_ = 0;
};

// The byte ends of a text's characters: its clusters, or for a plain text
// its code points.
std::vector<std::size_t> CharacterEnds(std::string_view t) {
  std::vector<std::size_t> ends = ClusterEndsIfShaped(t);
  if (!ends.empty() || t.empty()) return ends;
  for (std::size_t i = 0; i < t.size();) {
    i += static_cast<std::size_t>(text::DecodeRune(t, i).len);
    ends.push_back(i);
  }
  return ends;
}

// Cuts a line so that it and "…" fit the width, between whole clusters. A
// shaped text is measured by its beginnings, since its letters take other
// forms alone.
void Cut(FlowLine& line, const std::vector<TextSegment>& segments, float width) {
  std::vector<FlowPiece> kept;
  float x = 0;
  for (const auto& piece : line.pieces) {
    const SegmentStyle& style = segments[piece.segment].style;
    const float ell = WidthOf(Ellipsis, style);
    const bool shaped = !PlainText(piece.text);
    // A shaped text's letters take other forms alone: each cluster's width
    // is the one it has in the whole.
    const LineClusters clusters = shaped ? MeasureClusters(piece.text, SizeFor(style), style.text_style) : LineClusters{};
    const std::vector<std::size_t> ends = shaped ? std::vector<std::size_t>{} : CharacterEnds(piece.text);
    const std::size_t count = shaped ? clusters.clusters.size() : ends.size();
    FlowPiece part{piece.segment, {}, x, 0};
    std::size_t from = 0;
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t end = shaped ? clusters.clusters[k].byte + clusters.clusters[k].bytes : ends[k];
      const float w = shaped ? clusters.clusters[k].x1 - clusters.clusters[k].x0
                             : WidthOf(std::string_view(piece.text).substr(from, end - from), style);
      if (x + w + ell > width) {
        part.text += Ellipsis;
        part.width = shaped ? WidthOf(part.text, style) : part.width + ell;
        kept.push_back(std::move(part));
        line.pieces = std::move(kept);
        line.width = line.pieces.back().x + line.pieces.back().width;
        return;
      }
      part.text.append(piece.text, from, end - from);
      part.width += w;
      x += w;
      from = end;
    }
    kept.push_back(std::move(part));
  }
}

}  // namespace

std::vector<FlowLine> FlowText(const std::vector<TextSegment>& segments, float width, Wrapping wrapping,
                               Truncation truncation) {
  if (segments.empty()) {
    const FontMetrics m = MetricsFor({});
    return {FlowLine{{}, 0, m.line_height, m.ascent}};
  }
  const bool wraps = wrapping != Wrapping::Off && truncation == Truncation::Off && width > 0;
  const auto atoms = Atoms(segments, wrapping == Wrapping::Break);
  Lines lines(segments);
  std::size_t i = 0;
  while (i < atoms.size()) {
    const Atom& a = atoms[i];
    if (a.kind == Kind::Feed) {
      lines.Touch(a.segment);
      lines.End();
      ++i;
      continue;
    }
    if (a.kind == Kind::Space) {
      // Spaces hang past the end of a line rather than start the next.
      lines.Add(a.segment, a.text, WidthOf(a.text, segments[a.segment].style), false);
      ++i;
      continue;
    }
    // A word may run over several segments with nothing between them.
    std::size_t end = i + 1;
    if (wrapping != Wrapping::Break) {
      while (end < atoms.size() && atoms[end].kind == Kind::Word) ++end;
    }
    std::vector<float> widths;
    float whole = 0;
    for (std::size_t k = i; k < end; ++k) {
      widths.push_back(WidthOf(atoms[k].text, segments[atoms[k].segment].style));
      whole += widths.back();
    }
    if (wraps && lines.HasWord() && lines.X() + whole > width) lines.End();
    if (wraps && lines.X() + whole > width) {
      // Wider than a whole line: cut it between characters.
      for (std::size_t k = i; k < end; ++k) {
        const SegmentStyle& style = segments[atoms[k].segment].style;
        const std::string_view t = atoms[k].text;
        std::size_t b = 0;
        for (const std::size_t end : CharacterEnds(t)) {
          const float w = WidthOf(t.substr(b, end - b), style);
          if (lines.HasWord() && lines.X() + w > width) lines.End();
          lines.Add(atoms[k].segment, t.substr(b, end - b), w, true);
          b = end;
        }
      }
    } else {
      for (std::size_t k = i; k < end; ++k) lines.Add(atoms[k].segment, atoms[k].text, widths[k - i], true);
    }
    i = end;
  }
  auto out = lines.Take();
  if (truncation == Truncation::Ellipsis && width > 0) {
    for (auto& line : out) {
      if (line.width > width) Cut(line, segments, width);
    }
  }
  return out;
}

RichText::RichText(std::vector<TextSegment> segments) : segments_(std::move(segments)) {}

void RichText::SetSegments(std::vector<TextSegment> segments) {
  segments_ = std::move(segments);
  Invalidate();
  Refresh();
}

std::string RichText::String() const {
  std::string out;
  for (const auto& s : segments_) out += s.text;
  return out;
}

void RichText::SetWrapping(Wrapping wrapping) {
  wrapping_ = wrapping;
  Invalidate();
  Refresh();
}

void RichText::SetTruncation(Truncation truncation) {
  truncation_ = truncation;
  Invalidate();
  Refresh();
}

void RichText::SetAlignment(Alignment alignment) {
  alignment_ = alignment;
  RequestRedraw();
}

const std::vector<FlowLine>& RichText::Lines() const {
  const float width = GetSize().width;
  if (!cached_ || cached_width_ != width) {
    lines_ = FlowText(segments_, width, wrapping_, truncation_);
    cached_width_ = width;
    cached_ = true;
  }
  return lines_;
}

void RichText::Resize(Size to) {
  if (to.width != GetSize().width) Invalidate(true);
  CanvasObject::Resize(to);
}

void RichText::Refresh() {
  Invalidate();
  CanvasObject::Refresh();
}

Size RichText::MinSize() const {
  const auto& lines = Lines();
  float height = 0, widest = 0;
  for (const auto& l : lines) {
    height += l.height;
    widest = std::max(widest, l.width);
  }
  if (truncation_ == Truncation::Ellipsis) {
    return {segments_.empty() ? 0 : WidthOf(Ellipsis, segments_.front().style), height};
  }
  if (wrapping_ == Wrapping::Off) return {widest, height};
  // The widest word does not depend on the width: layouts ask for it again
  // and again, and a long paragraph measures every word.
  // Kept for the running application and its theme only: either measures.
  const void* by = CurrentApp();
  const Theme* theme = &CurrentTheme();
  if (!least_known_ || by == nullptr || least_by_ != by || least_theme_ != theme) {
    least_ = LeastWidth();
    least_known_ = true;
    least_by_ = by;
    least_theme_ = theme;
  }
  return {least_, height};
}

float RichText::LeastWidth() const {
  float least = 0;
  for (const auto& a : Atoms(segments_, true)) {
    if (a.kind != Kind::Word) continue;
    least = std::max(least, WidthOf(a.text, segments_[a.segment].style));
  }
  if (wrapping_ == Wrapping::Word) {
    // Words at their whole width, across segments: but a word longer than a
    // line of some twenty characters (a name, a path) is broken across lines
    // rather than widening whatever holds it.
    const float longest = 16 * (segments_.empty() ? 13.f : CurrentTheme().SizeOf(segments_.front().style.size_name));
    float run = 0;
    for (const auto& a : Atoms(segments_, false)) {
      if (a.kind != Kind::Word) {
        run = 0;
        continue;
      }
      run += WidthOf(a.text, segments_[a.segment].style);
      least = std::max(least, run);
    }
    least = std::min(least, longest);
  }
  return least;
}

// A line whose pieces mix directions reads as one paragraph: ordered as a
// whole, each stretch of one direction drawn in its piece's look. A bold
// word inside a right-to-left sentence stays where it is read.
fault::Status RichText::PaintMixed(Surface& s, const FlowLine& line, Point at) const {
  std::string all;
  std::vector<std::size_t> starts;  // of each piece in the line, and the end
  for (const auto& piece : line.pieces) {
    starts.push_back(all.size());
    all += piece.text;
  }
  // The spaces a wrapped line ends with hang past its end.
  while (!all.empty() && all.back() == ' ') all.pop_back();
  starts.push_back(all.size());
  float x = at.x;
  auto draw = [&](std::size_t k, std::size_t from, std::size_t to, bool rtl) -> fault::Status {
    const SegmentStyle& style = segments_[line.pieces[k].segment].style;
    const Color ink = CurrentTheme().ColorOf(style.color_name, Variant::Dark);
    const FontMetrics m = MetricsFor(style);
    const float y = at.y + line.ascent - m.ascent;
    const std::string_view part = std::string_view(all).substr(from, to - from);
    const float w = WidthOf(part, style);
    // A right-to-left stretch with no letter of its own (spaces, a dash
    // between two pieces) takes the line's direction: its clusters from the
    // right.
    std::vector<std::string_view> drawn{part};
    if (rtl && !VisualRuns(part).front().rtl) {
      drawn.clear();
      std::size_t b = 0;
      for (const std::size_t e : ClusterEnds(part)) {
        drawn.insert(drawn.begin(), part.substr(b, e - b));
        b = e;
      }
    }
    float dx = x;
    for (const std::string_view t : drawn) {
      if (auto ok = s.DrawText({dx, y}, t, CurrentTheme().Font(style.text_style), SizeFor(style), ink); !ok) return ok;
      if (drawn.size() > 1) dx += WidthOf(t, style);
    }
    if (style.underline) s.DrawRect({x, std::round(at.y + line.ascent + 1), w, 1}, {ink});
    x += w;
    return {};
  };
  for (const DirectionRun& run : VisualRuns(all)) {
    // The pieces the stretch runs over, from the left.
    const std::size_t first = static_cast<std::size_t>(
        std::upper_bound(starts.begin(), starts.end() - 1, run.from) - starts.begin() - 1);
    std::size_t last = first;
    while (last + 1 < line.pieces.size() && starts[last + 1] < run.to) ++last;
    for (std::size_t n = 0; n <= last - first; ++n) {
      const std::size_t k = run.rtl ? last - n : first + n;
      const std::size_t from = std::max(run.from, starts[k]), to = std::min(run.to, starts[k + 1]);
      if (from >= to) continue;
      if (auto ok = draw(k, from, to, run.rtl); !ok) return ok;
    }
  }
  return {};
}

fault::Status RichText::Paint(Surface& s, Point origin) const {
  const auto& lines = Lines();
  const Size size = GetSize();
  float total = 0;
  for (const auto& l : lines) total += l.height;
  float top = origin.y + std::max(0.f, (size.height - total) / 2);
  for (const auto& line : lines) {
    const float room = size.width - line.width;
    const float shift = alignment_ == Alignment::Leading ? 0 : alignment_ == Alignment::Center ? room / 2 : room;
    if (line.pieces.size() > 1 && !std::ranges::all_of(line.pieces, [](const FlowPiece& p) { return PlainText(p.text); })) {
      if (auto ok = PaintMixed(s, line, {origin.x + shift, top}); !ok) return ok;
      top += line.height;
      continue;
    }
    for (const auto& piece : line.pieces) {
      const SegmentStyle& style = segments_[piece.segment].style;
      const Color ink = CurrentTheme().ColorOf(style.color_name, Variant::Dark);
      const FontMetrics m = MetricsFor(style);
      const float x = origin.x + shift + piece.x;
      const float y = top + line.ascent - m.ascent;
      // The spaces a wrapped line ends with hang past its end; drawn, a
      // right-to-left line would show them at its start.
      std::string_view shown = piece.text;
      if (&piece == &line.pieces.back() && shown.ends_with(' ') && !PlainText(shown)) {
        while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
      }
      if (auto ok = s.DrawText({x, y}, shown, CurrentTheme().Font(style.text_style), SizeFor(style), ink); !ok) {
        return ok;
      }
      if (style.underline) {
        s.DrawRect({x, std::round(top + line.ascent + 1), piece.width, 1}, {ink});
      }
    }
    top += line.height;
  }
  return {};
}

}  // namespace vesk::toolkit
