/*
 * Keeps an editable text and draws it as rows of one fixed height inside a scroll area. The text
 * is a single UTF-8 string, while carets, selections and undo steps count code points, so a table
 * of lines and wrapped rows translates between places, bytes, rows and pixels. Sync brings that
 * table up to date with the font, size and wrap width, and the lookups below it rely on its having
 * run. Keys, mouse and menu end in a caret move or in Replace, which records an undo step, changes
 * the text through ApplyReplace, then refits the scroll area, reports the change and scrolls the
 * caret into view.
 */
#include "internal/gui/toolkit/entry.h"

#include <algorithm>
#include <cmath>

#include "internal/text/text.h"

namespace vesk::toolkit {
namespace {

// Taken off the wrap width and added to the content width, so the caret still fits after the last
// character of a full row.
constexpr float CaretWidth = 2;
// How much of a selected line break shows at the end of its row.
constexpr float BreakMark = 4;

// Looked up again at each use and not kept, so a changed theme shows the next time something is
// drawn or refreshed.
Color Named(std::string_view name) { return CurrentTheme().ColorOf(name, Variant::Dark); }
float Sized(std::string_view name) { return CurrentTheme().SizeOf(name); }

// UTF-8 bytes after a code point's first have the top bits 10: 0xA9 & 0xC0 is 0x80, while the lead
// byte 0xC3 gives 0xC0.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Whether a byte place lies between two whole, valid code points, so that
// text joined there decodes as its parts did.
bool CleanSeam(std::string_view s, std::size_t at) {
  // A continuation byte just after the seam could attach itself to whatever now stands before it.
  if (at < s.size() && IsContinuation(static_cast<unsigned char>(s[at]))) return false;
  if (at == 0) return true;
  // A code point has at most four bytes, so three steps back reach its first byte. For "é" (C3 A9)
  // and a seam at 2, start goes from 1 to 0, and the two bytes decoded there end exactly at 2.
  std::size_t start = at - 1;
  for (int back = 0; back < 3 && start > 0 && IsContinuation(static_cast<unsigned char>(s[start])); ++back) --start;
  const auto r = text::DecodeRune(s, start);
  return r.valid && start + static_cast<std::size_t>(r.len) == at;
}

// Beyond ASCII anything but a space counts as part of a word, so a double click also takes in
// accented letters and whole runs of Chinese characters.
bool IsWordRune(char32_t c) {
  return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= 0x80 && !text::IsSpace(c));
}

// A single-line entry holds no line break: each becomes a space.
std::string OneLine(std::string_view s) {
  // "a\r\nb" becomes "a b", one space for the pair; a lone carriage return is replaced too. The
  // result is never longer than the input, so the reserved room suffices.
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += ' ';
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') {
      out += ' ';
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

// The text's drawing: only the rows in view are drawn.
class EntryContent : public CanvasObject {
 public:
  // Only the reference is stored here: the entry is still being constructed when it makes its
  // content.
  explicit EntryContent(Entry& entry) : entry_(entry) {}
  Size MinSize() const override {
    // ContentWidth reads line widths without syncing, and it is evaluated before RowCount would do
    // so.
    entry_.Sync();
    return {entry_.ContentWidth(), static_cast<float>(entry_.RowCount()) * entry_.RowHeight()};
  }
  fault::Status Paint(Surface& s, Point origin) const override;

 private:
  Entry& entry_;
};

// The first text that fails to draw ends the painting with its status, so the rows below it and
// the caret are left out.
fault::Status EntryContent::Paint(Surface& s, Point origin) const {
  Entry& e = entry_;
  e.Sync();
  const float rh = e.RowHeight();
  const FontResource font = CurrentTheme().Font(e.style_);
  const float size = Sized(SizeText);
  const bool off = e.Disabled();
  // An empty text has no row to draw, yet the caret further down is still painted, over the start
  // of the placeholder.
  if (e.text_.empty()) {
    if (!e.placeholder_.empty()) {
      if (auto ok = s.DrawText(origin, e.placeholder_, font, size, Named(ColorPlaceholder)); !ok) return ok;
    }
  } else if (rh > 0) {
    const Point view = e.scroll_->Offset();
    const float height = e.scroll_->GetSize().height;
    const int rows = e.RowCount();
    // With rows 20 high, an offset of 50 and a view of 60, first is floor(2.5) = 2 and last is
    // ceil(5.5) = 6. The clamps keep both on real rows when the offset lies beyond the text.
    const int first = std::clamp(static_cast<int>(std::floor(view.y / rh)), 0, rows - 1);
    const int last = std::clamp(static_cast<int>(std::ceil((view.y + height) / rh)), 0, rows - 1);
    const auto selected = e.Selection();
    const Color ink = Named(off ? ColorDisabled : ColorForeground);
    for (int row = first; row <= last; ++row) {
      const float top = origin.y + static_cast<float>(row) * rh;
      if (selected) {
        const std::size_t start = e.RowStart(row);
        const std::size_t end = start + static_cast<std::size_t>(e.RowLimit(row));
        // The part of the selection on this row. a may equal b: with "abc" and a selection from 3
        // to 5, no character of the first row is covered, but its line break is, and the mark
        // below still has to show. A selection that ends exactly at a row's start leaves that row
        // unmarked.
        const std::size_t a = std::max(selected->first, start), b = std::min(selected->second, end);
        if (a <= b && selected->first <= end && selected->second > start) {
          // Each stretch as it is seen: text in both directions may show a
          // selection in several pieces.
          auto covered = e.Covered(row, a - start, b - start);
          if (selected->second > end) {
            // The mark goes right of everything already covered, since in text of mixed direction
            // the row's last column need not be its rightmost point.
            const float at = e.ColumnX(row, e.RowLimit(row));
            covered.push_back({covered.empty() ? at : std::max(at, covered.back().second), 0});
            covered.back().second = covered.back().first + BreakMark;
          }
          for (const auto& [x1, x2] : covered) {
            // Painted before the words, so the selection lies behind them.
            if (x2 > x1) s.DrawRect({origin.x + x1, top, x2 - x1, rh}, {Named(ColorSelection)});
          }
        }
      }
      const std::string_view words = e.RowText(row);
      if (!words.empty()) {
        if (auto ok = s.DrawText({origin.x, top}, words, font, size, ink); !ok) return ok;
      }
    }
  }
  // Drawn last, over text and selection, and only while the entry has the focus and is enabled.
  if (e.focused_ && !off) {
    const Point at = e.CaretPosition();
    s.DrawRect({origin.x + at.x, origin.y + at.y, CaretWidth, rh}, {Named(ColorPrimary)});
  }
  return {};
}

// The entry's ground and edge, and its scroll area over the text.
class EntryRenderer : public WidgetRenderer {
 public:
  // Refresh runs here so that the ground has its colours before it is first shown.
  explicit EntryRenderer(Entry& entry) : entry_(entry), ground_(std::make_shared<Rectangle>()) { Refresh(); }

  void Layout(Size size) override {
    // The ground fills the whole entry; the padding applies to the scroll area alone.
    ground_->Resize(size);
    const float pad = Sized(SizeInnerPadding);
    const float width = std::max(0.f, size.width - 2 * pad);
    auto& scroll = *entry_.scroll_;
    if (entry_.multi_line_) {
      // The view is whole rows, what is left over stays empty below, so no
      // row shows cut at the foot either.
      float high = std::max(0.f, size.height - 2 * pad);
      const float rh = entry_.RowHeight();
      // A height of 90 with rows of 20 gives floor(4.5) = 4 rows, or 80. The small addition keeps
      // a quotient such as 4.9999 from losing a row to rounding. A view lower than one row stays
      // as it is, or it would shrink to nothing.
      if (rh > 0 && high >= rh) high = std::floor(high / rh + 1e-3f) * rh;
      scroll.Move({pad, pad});
      scroll.Resize({width, high});
    } else {
      const float rh = entry_.RowHeight();
      // A single row is centred in the height and ignores the vertical padding: in an entry 36
      // high, a row of 20 starts at 8.
      scroll.Move({pad, std::max(0.f, (size.height - rh) / 2)});
      scroll.Resize({width, std::min(rh, size.height)});
    }
    // A new width can wrap the text differently and move the caret to another row although its
    // place is the same, so it is revealed and reported again.
    entry_.Reveal();
    entry_.NotifyCaret();
  }
  Size MinSize() const override {
    const float pad = Sized(SizeInnerPadding);
    // Room for three rows, or one in a single-line entry: with rows of 20 and a padding of 4 that
    // makes 68 or 28. The text itself has no influence, as it scrolls.
    const float rows = entry_.multi_line_ ? 3 : 1;
    return {2 * pad + CaretWidth, rows * entry_.RowHeight() + 2 * pad};
  }
  void Refresh() override {
    ground_->style.fill = Named(ColorInputBackground);
    // The edge takes the primary colour only with focus and while enabled, so a change of either
    // has to come through here.
    ground_->style.stroke = Named(entry_.focused_ && !entry_.Disabled() ? ColorPrimary : ColorInputBorder);
    ground_->style.stroke_width = Sized(SizeInputBorder);
    ground_->style.radius = Sized(SizeInputRadius);
  }
  std::vector<Object> Objects() const override { return {ground_, entry_.scroll_}; }

 private:
  Entry& entry_;
  std::shared_ptr<Rectangle> ground_;
};

Entry::Entry(bool multi_line)
    : multi_line_(multi_line),
      content_(std::make_shared<EntryContent>(*this)),
      scroll_(std::make_shared<Scroll>(content_, ScrollDirection::Both)) {
  // Even an empty text yields one line. lines_ must never be empty, because TotalCps and RowCount
  // call back() on it unchecked.
  RebuildLines(text_);
  // Many rows stop only at a row's top, so none shows cut at the top.
  if (multi_line_) scroll_->step = [this] { return RowHeight(); };
}

// The step function captures this, and the scroll area is shared, so it may outlive the entry.
Entry::~Entry() { scroll_->step = nullptr; }

std::unique_ptr<WidgetRenderer> Entry::CreateRenderer() { return std::make_unique<EntryRenderer>(*this); }

// ---- Layout -----------------------------------------------------------------

Entry::Measure Entry::Current() const {
  // Everything the widths and breaks depend on. Without an app or a loadable face, engine stays
  // null: widths and row height are then 0 and nothing wraps.
  Measure m;
  if (App* app = CurrentApp()) {
    TextEngine& engine = app->GetDriver().Text();
    if (auto face = engine.Load(app->GetTheme().Font(style_))) {
      m.face = *face;
      m.engine = &engine;
    }
  }
  m.size = Sized(SizeText);
  // A view 200 wide wraps at 198. A view without a size yet gives 0, which WrapLine takes as no
  // wrapping, until a later Sync sees the real width.
  if (multi_line_ && wrapping_ != Wrapping::Off) m.wrap = std::max(0.f, scroll_->GetSize().width - CaretWidth);
  return m;
}

// Measures with the values kept by the last Sync, unlike RowHeight, which asks for the current
// ones and so needs no Sync before it.
float Entry::Width(std::string_view s) const {
  if (measure_.engine == nullptr || s.empty()) return 0;
  return measure_.engine->Measure(s, *measure_.face, measure_.size).width;
}

// The height is 0 when there is no engine, so callers must check it before dividing by it.
float Entry::RowHeight() const {
  const Measure m = Current();
  return m.engine ? m.engine->Metrics(*m.face, m.size).line_height : 0;
}

// The line break belongs to no line, and text that ends in one has an empty line after it: "ab\n"
// gives lines of 2 and 0 bytes. The rows are left empty, which is how Sync knows a line that still
// has to be wrapped.
std::vector<Entry::Line> Entry::Split(std::string_view from_text) {
  std::vector<Line> out;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = from_text.find('\n', begin);
    const std::string_view part = from_text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
    Line line;
    line.bytes = static_cast<std::uint32_t>(part.size());
    line.cps = static_cast<std::uint32_t>(text::CountRunes(part));
    out.push_back(std::move(line));
    if (end == std::string_view::npos) break;
    begin = end + 1;
  }
  return out;
}

void Entry::RebuildLines(std::string_view from_text) const {
  lines_ = Split(from_text);
  // No line's start is counted as known any more, so the next Sync works through the whole table.
  valid_ = 0;
  widest_stale_ = true;
}

// Breaks a line again from from_row on and keeps the rows before it. Those rows must still match
// the text, as their starts and widths are taken over unchanged.
void Entry::WrapLine(Line& line, std::string_view whole, std::size_t from_row) const {
  // Copied, not referenced, because the resize below removes this row. With a from_row that does
  // not exist, the work starts over at the line's beginning.
  const Row start = from_row > 0 && from_row < line.rows.size() ? line.rows[from_row] : Row{};
  if (from_row >= line.rows.size()) from_row = 0;
  line.rows.resize(from_row);
  const std::string_view view = whole.substr(start.byte);
  if (measure_.wrap <= 0 || measure_.engine == nullptr) {
    // Without wrapping a line still gets one row, over the whole line and not just the view, as
    // any kept rows are replaced. A line without rows would pass for one not wrapped yet.
    line.rows = {Row{0, 0, Width(whole)}};
    line.cps = static_cast<std::uint32_t>(text::CountRunes(whole));
    line.width = line.rows[0].width;
    return;
  }
  // Used as one entry per code point: glyphs[i] is taken as the start of the i-th code point in
  // view.
  const auto glyphs = measure_.engine->Layout(view, *measure_.face, measure_.size);
  const float total = Width(view);
  const std::size_t n = glyphs.size();
  const bool plain = PlainText(view);
  std::vector<std::uint32_t> at(n + 1);  // byte of each code point in view
  std::vector<bool> space(n);
  for (std::size_t i = 0, b = 0; i < n; ++i) {
    const auto r = text::DecodeRune(view, b);
    at[i] = static_cast<std::uint32_t>(b);
    space[i] = r.cp == ' ' || r.cp == '\t';
    b += static_cast<std::size_t>(r.len);
  }
  // One entry past the last code point, so a row that ends with the text can be pushed like the
  // others; x(n) is the full width to match.
  at[n] = static_cast<std::uint32_t>(view.size());
  auto x = [&](std::size_t i) { return i < n ? glyphs[i].x : total; };
  auto push = [&](std::size_t from, std::size_t to) {
    // Indices count from the start of view, while rows are stored relative to their line, hence
    // the added start.
    line.rows.push_back({start.cp + static_cast<std::uint32_t>(from), start.byte + at[from], x(to) - x(from)});
  };
  // Greedy: a row breaks after its last space, or inside a word that is
  // wider than the row; spaces may hang past the edge.
  std::size_t begin = 0, brk = 0;
  // With characters 10 wide and a wrap width of 50, "abc defgh" sets brk to 4 after the space. At
  // "f" the row would be 60 wide, so "abc " is pushed and the next row begins at 4. "defgh" then
  // measures exactly 50 and stays whole.
  for (std::size_t i = 0; i < n; ++i) {
    if (space[i]) {
      brk = i + 1;
      continue;
    }
    // A loop, since what is left after a break at a space may itself be too wide. Requiring i >
    // begin leaves at least one code point on a row, so the loop ends even when one character is
    // wider than the view.
    while (i > begin && x(i + 1) - x(begin) > measure_.wrap) {
      // Once a break has used it, brk is no longer past begin, and a long word is cut right before
      // the character that does not fit.
      std::size_t next = brk > begin ? brk : i;
      // The code points of one cluster share its start: the row breaks before it.
      while (!plain && next > begin + 1 && x(next) == x(next - 1)) --next;
      push(begin, next);
      begin = next;
    }
  }
  // Also runs for an empty line, giving it the one row the caret needs.
  push(begin, n);
  line.cps = start.cp + static_cast<std::uint32_t>(n);
  line.width = 0;
  for (const auto& r : line.rows) line.width = std::max(line.width, r.width);
}

// To be called before the line tables are read. It compares the current font, size and wrap width
// with those last used and does only what has become stale; when nothing changed it costs little.
void Entry::Sync() const {
  const Measure m = Current();
  if (!(m == measure_)) {
    measure_ = m;
    // Widths and breaks all depend on the measure, so each line loses its rows and is wrapped
    // again below.
    for (auto& l : lines_) l.rows.clear();
    valid_ = 0;
    widest_stale_ = true;
  }
  const std::size_t n = lines_.size();
  // The tables are searched whole, so they must not keep lines that are gone.
  if (line_cp_.size() != n) {
    line_byte_.resize(n);
    line_cp_.resize(n);
    line_row_.resize(n);
  }
  if (valid_ >= n) return;
  // Each start follows from the line before it, plus one for the line break: in "ab\ncde" the
  // second line starts at byte 3 and place 3. Its first row depends on how many rows the previous
  // line has, so a line must be wrapped before the next one is reached.
  for (std::size_t i = valid_; i < n; ++i) {
    if (i == 0) {
      line_byte_[0] = line_cp_[0] = line_row_[0] = 0;
    } else {
      line_byte_[i] = line_byte_[i - 1] + lines_[i - 1].bytes + 1;
      line_cp_[i] = line_cp_[i - 1] + lines_[i - 1].cps + 1;
      line_row_[i] = line_row_[i - 1] + lines_[i - 1].rows.size();
    }
    if (lines_[i].rows.empty()) WrapLine(lines_[i], std::string_view(text_).substr(line_byte_[i], lines_[i].bytes), 0);
  }
  valid_ = n;
}

float Entry::ContentWidth() const {
  // Wrapped rows are fitted to the view, so they ask for no width of their own.
  if (multi_line_ && wrapping_ != Wrapping::Off) return 0;
  // Going through all lines is put off until the width is asked for, and the result is kept until
  // an edit or a new measure may have made it wrong.
  if (widest_stale_) {
    widest_ = 0;
    for (const auto& l : lines_) widest_ = std::max(widest_, l.width);
    widest_stale_ = false;
  }
  return widest_ + CaretWidth;
}

// Counts line breaks as well: "ab\ncde" has 3 + 3 = 6. Needs an up-to-date table, as do LineOf,
// LineText and ByteOf.
std::size_t Entry::TotalCps() const { return line_cp_.back() + lines_.back().cps; }

std::size_t Entry::LineOf(std::size_t place) const {
  const auto it = std::upper_bound(line_cp_.begin(), line_cp_.end(), place);
  return static_cast<std::size_t>(it - line_cp_.begin()) - 1;
}

// A place where a line wraps counts as the start of the following row: with rows at 0 and 4, place
// 4 is on row 1.
std::size_t Entry::RowInLine(const Line& line, std::size_t rel_cp) const {
  const auto it = std::upper_bound(line.rows.begin(), line.rows.end(), rel_cp,
                                   [](std::size_t v, const Row& r) { return v < r.cp; });
  return static_cast<std::size_t>(it - line.rows.begin()) - 1;
}

std::string_view Entry::LineText(std::size_t line) const {
  return std::string_view(text_).substr(line_byte_[line], lines_[line].bytes);
}

// Counts bytes from the start of the row and not of the line, which keeps this quick in very long
// wrapped lines. A place past the end of the text gives the text's last byte position.
std::size_t Entry::ByteOf(std::size_t place) const {
  const std::size_t li = LineOf(place);
  const Line& line = lines_[li];
  const std::size_t rel = std::min<std::size_t>(place - line_cp_[li], line.cps);
  const Row& row = line.rows[RowInLine(line, rel)];
  const std::string_view rest = LineText(li).substr(row.byte);
  return line_byte_[li] + row.byte + text::PrefixBytes(rest, rel - row.cp);
}

int Entry::RowCount() const {
  Sync();
  return static_cast<int>(line_row_.back() + lines_.back().rows.size());
}

// A row out of range is moved to the nearest real one. The result points into text_, so it must
// not be kept across an edit.
std::string_view Entry::RowText(int row, std::size_t* line_out, std::size_t* row_in_line) const {
  Sync();
  row = std::clamp(row, 0, RowCount() - 1);
  const auto it = std::upper_bound(line_row_.begin(), line_row_.end(), static_cast<std::size_t>(row));
  const std::size_t li = static_cast<std::size_t>(it - line_row_.begin()) - 1;
  const std::size_t k = static_cast<std::size_t>(row) - line_row_[li];
  const Line& line = lines_[li];
  const std::size_t end = k + 1 < line.rows.size() ? line.rows[k + 1].byte : line.bytes;
  if (line_out) *line_out = li;
  if (row_in_line) *row_in_line = k;
  return LineText(li).substr(line.rows[k].byte, end - line.rows[k].byte);
}

std::size_t Entry::RowStart(int row) const {
  std::size_t li = 0, k = 0;
  RowText(row, &li, &k);
  return line_cp_[li] + lines_[li].rows[k].cp;
}

int Entry::RowOf(std::size_t place) const {
  Sync();
  place = std::min(place, TotalCps());
  const std::size_t li = LineOf(place);
  return static_cast<int>(line_row_[li] + RowInLine(lines_[li], place - line_cp_[li]));
}

// The last column the caret may take on a row: past its last character on
// the last row of a line, before it on a row that wraps (that place belongs
// to the next row).
int Entry::RowLimit(int row) const {
  // For the rows "abc " and "defgh" of one line, the limits are 3 and 5: column 4 of the first row
  // is the same place as column 0 of the second.
  std::size_t li = 0, k = 0;
  RowText(row, &li, &k);
  const Line& line = lines_[li];
  const std::uint32_t end = k + 1 < line.rows.size() ? line.rows[k + 1].cp : line.cps;
  const int count = static_cast<int>(end - line.rows[k].cp);
  return k + 1 < line.rows.size() ? std::max(0, count - 1) : count;
}

// False means that plain measuring will do, or that there is no engine, and out is left untouched;
// callers then take their simpler route.
bool Entry::RowClusters(int row, LineClusters& out) const {
  const std::string_view words = RowText(row);
  if (measure_.engine == nullptr || PlainText(words)) return false;
  out = measure_.engine->Clusters(words, *measure_.face, measure_.size);
  return true;
}

// A place stands beside the cluster before it, where the text just typed
// ends, and at the start of the row beside the first.
float Entry::ColumnX(int row, int column) const {
  // Plain text is measured up to the column. Otherwise a column inside a cluster stands at the
  // cluster's trailing edge: with one that covers columns 2 to 5, columns 3, 4 and 5 share one x.
  LineClusters cl;
  if (!RowClusters(row, cl)) {
    const std::string_view words = RowText(row);
    return Width(words.substr(0, text::PrefixBytes(words, static_cast<std::size_t>(std::max(0, column)))));
  }
  if (cl.clusters.empty()) return 0;
  const auto at = static_cast<std::uint32_t>(std::max(0, column));
  if (at == 0) return cl.clusters.front().Leading();
  for (const TextCluster& c : cl.clusters) {
    if (c.cp + c.cps >= at) return c.Trailing();
  }
  return cl.clusters.back().Trailing();
}

// a and b are columns within the row. The stretches come back from left to right without overlaps,
// which Paint relies on when it places the break mark after the last one.
std::vector<std::pair<float, float>> Entry::Covered(int row, std::size_t a, std::size_t b) const {
  std::vector<std::pair<float, float>> out;
  LineClusters cl;
  if (!RowClusters(row, cl)) {
    const float x1 = ColumnX(row, static_cast<int>(a)), x2 = ColumnX(row, static_cast<int>(b));
    if (x2 > x1) out.push_back({x1, x2});
    return out;
  }
  for (const TextCluster& c : cl.clusters) {
    // Only clusters wholly inside the range count.
    if (c.cp >= a && c.cp + c.cps <= b && c.x1 > c.x0) out.push_back({c.x0, c.x1});
  }
  std::sort(out.begin(), out.end());
  // Clusters side by side are painted as one.
  std::vector<std::pair<float, float>> joined;
  // The stretches {0, 10}, {10, 20} and {30, 40} become {0, 20} and {30, 40}. The small tolerance
  // closes gaps that come from rounding.
  for (const auto& r : out) {
    if (!joined.empty() && r.first <= joined.back().second + 0.01f) {
      joined.back().second = std::max(joined.back().second, r.second);
    } else {
      joined.push_back(r);
    }
  }
  return joined;
}

// Gives the place one cluster further in reading order, so the caret and deletions treat a letter
// and its combining marks as one. At either end of the text the place comes back unchanged.
std::size_t Entry::ClusterStep(std::size_t place, bool forward) const {
  Sync();
  const std::size_t total = TotalCps();
  if (forward ? place >= total : place == 0) return place;
  const std::size_t li = LineOf(place);
  const std::size_t rel = place - line_cp_[li];
  // The line feed is a step of its own.
  if (forward ? rel >= lines_[li].cps : rel == 0) return forward ? place + 1 : place - 1;
  const std::string_view line = LineText(li);
  if (PlainText(line)) return forward ? place + 1 : place - 1;
  std::size_t before = 0, cp = 0, b = 0;
  // ClusterEnds gives byte ends, and cp keeps the count in code points. For an "e" with a
  // combining accent followed by "x", the ends are 2 and 3: forward from 0 gives 2, back from 3
  // gives 2, and back from 2 gives 0.
  for (const std::size_t end : ClusterEnds(line)) {
    cp += text::CountRunes(line.substr(b, end - b));
    b = end;
    if (forward && cp > rel) return line_cp_[li] + cp;
    if (!forward && cp >= rel) return line_cp_[li] + before;
    before = cp;
  }
  return forward ? line_cp_[li] + lines_[li].cps : line_cp_[li] + before;
}

// The arrow keys follow what is seen, which in text of mixed direction differs from reading order.
// No value means the row is plain or cannot be measured, and TypedKey uses ClusterStep instead.
std::optional<std::size_t> Entry::VisualStep(bool right) const {
  const int row = CaretRow();
  LineClusters cl;
  if (!RowClusters(row, cl) || cl.clusters.empty()) return std::nullopt;
  const std::size_t start = RowStart(row);
  const auto limit = static_cast<std::uint32_t>(RowLimit(row));
  // The row's places as they are seen, from the left; places drawn at one
  // spot in the order of the text.
  std::vector<std::pair<float, std::uint32_t>> seen{{cl.clusters.front().Leading(), 0}};
  for (const TextCluster& c : cl.clusters) {
    // On a row that wraps, the end of the last cluster belongs to the next row, so it is no stop
    // here.
    if (c.cp + c.cps <= limit) seen.push_back({c.Trailing(), c.cp + c.cps});
  }
  std::sort(seen.begin(), seen.end());
  const auto here = static_cast<std::uint32_t>(caret_ - start);
  std::size_t at = 0;
  while (at < seen.size() && seen[at].second != here) ++at;
  // The neighbour to the left or right, whichever place in the text it has.
  if (at < seen.size() && (right ? at + 1 < seen.size() : at > 0)) return start + seen[right ? at + 1 : at - 1].second;
  // At the row's edge: on to the next row's start or the last row's end.
  if (right) return row + 1 < RowCount() ? RowStart(row + 1) : caret_;
  return row > 0 ? RowStart(row - 1) + static_cast<std::size_t>(RowLimit(row - 1)) : caret_;
}

int Entry::CaretRow() const { return RowOf(caret_); }
int Entry::CaretColumn() const { return static_cast<int>(caret_ - RowStart(CaretRow())); }

// Relative to the content, not to the view: Paint adds its origin, and Reveal compares the result
// with the scroll offset.
Point Entry::CaretPosition() const {
  const int row = CaretRow();
  return {ColumnX(row, CaretColumn()), static_cast<float>(row) * RowHeight()};
}

std::size_t Entry::OffsetAt(Point in_entry) const {
  Sync();
  const float rh = RowHeight();
  const Point view = scroll_->Offset();
  // From the entry to the content: with the scroll area at 4 and an offset of 40, a point at y 24
  // lies at 60, which is row 3 when rows are 20 high. Points above or below the text go to the
  // first or last row.
  const float x = in_entry.x - scroll_->Position().x + view.x;
  const float y = in_entry.y - scroll_->Position().y + view.y;
  const int row = rh > 0 ? std::clamp(static_cast<int>(std::floor(y / rh)), 0, RowCount() - 1) : 0;
  const std::string_view words = RowText(row);
  const int limit = RowLimit(row);
  int best = 0;
  LineClusters cl;
  if (limit > 0 && RowClusters(row, cl) && !cl.clusters.empty()) {
    // The cluster under the point: its start when on the half it is read
    // from, else its end.
    const TextCluster* under = nullptr;
    for (const TextCluster& c : cl.clusters) {
      // The distance is 0 for a point within a cluster, so outside of them the nearest one wins.
      const float gap = x < c.x0 ? c.x0 - x : x > c.x1 ? x - c.x1 : 0;
      const float best_gap = under == nullptr ? 0
                             : x < under->x0 ? under->x0 - x : x > under->x1 ? x - under->x1 : 0;
      if (under == nullptr || gap < best_gap) under = &c;
    }
    const bool first_half = x < (under->x0 + under->x1) / 2;
    // In a cluster read from right to left the halves swap: a point on its left half means the
    // place after it.
    const std::uint32_t place = first_half != under->rtl ? under->cp : under->cp + under->cps;
    // Held to the row's limit, as the place beyond it would put the caret on the next row.
    best = std::min(static_cast<int>(place), limit);
  } else if (measure_.engine != nullptr && limit > 0) {
    const auto glyphs = measure_.engine->Layout(words, *measure_.face, measure_.size);
    const float total = Width(words);
    // The nearest boundary wins, and on a tie the earlier one. With boundaries at 0, 10 and 20, an
    // x of 14 is 4 away from the second and 6 from the third, giving column 1.
    float best_gap = std::abs(x);
    for (int k = 1; k <= limit; ++k) {
      const float at = static_cast<std::size_t>(k) < glyphs.size() ? glyphs[static_cast<std::size_t>(k)].x : total;
      if (std::abs(x - at) < best_gap) {
        best_gap = std::abs(x - at);
        best = k;
      }
    }
  }
  return RowStart(row) + static_cast<std::size_t>(best);
}

// ---- Text and settings ------------------------------------------------------

void Entry::SetText(std::string text) {
  text_ = multi_line_ ? std::move(text) : OneLine(text);
  RebuildLines(text_);
  // The caret is limited by TotalCps, which reads the tables, so they must describe the new text
  // first.
  Sync();
  caret_ = std::min(caret_, TotalCps());
  anchor_.reset();
  // The steps hold places in the old text and would mean nothing in the new one.
  history_.clear();
  done_ = 0;
  typing_open_ = false;
  Changed();
  Reveal();
  NotifyCaret();
}

void Entry::SetPlaceHolder(std::string words) {
  placeholder_ = std::move(words);
  Refresh();
}

void Entry::SetWrapping(Wrapping wrapping) {
  // A single-line entry stays unwrapped whatever is asked. No rows are rebuilt here: the next Sync
  // notices the new wrap width.
  wrapping_ = multi_line_ ? wrapping : Wrapping::Off;
  scroll_->Refit();
  Refresh();
}

void Entry::SetTextStyle(TextStyle style) {
  style_ = style;
  scroll_->Refit();
  Refresh();
}

void Entry::SetScrollDirection(ScrollDirection direction) { scroll_->SetDirection(direction); }

// Not a move by the user, so a selection is dropped even while Shift is held.
void Entry::SetCaretOffset(std::size_t place) { MoveTo(place, false); }

// The column is limited by the row it lands on, so the caret cannot slip to the next row.
void Entry::SetCaret(int row, int column) {
  row = std::clamp(row, 0, RowCount() - 1);
  column = std::clamp(column, 0, RowLimit(row));
  MoveTo(RowStart(row) + static_cast<std::size_t>(column), false);
}

std::optional<std::pair<std::size_t, std::size_t>> Entry::Selection() const {
  // An anchor at the caret selects nothing. A mouse press and the Shift key leave it so, ready for
  // the next move to extend from.
  if (!anchor_ || *anchor_ == caret_) return std::nullopt;
  return std::pair{std::min(*anchor_, caret_), std::max(*anchor_, caret_)};
}

std::string Entry::Between(std::size_t from, std::size_t to) const {
  Sync();
  // Expects from not to be after to.
  const std::size_t a = ByteOf(from), b = ByteOf(to);
  return text_.substr(a, b - a);
}

std::string Entry::SelectedText() const {
  const auto s = Selection();
  return s ? Between(s->first, s->second) : std::string();
}

void Entry::SelectAll() {
  Sync();
  anchor_ = 0;
  caret_ = TotalCps();
  // Ends the current run of typing, so what is typed next becomes an undo step of its own.
  typing_open_ = false;
  Reveal();
  NotifyCaret();
  Refresh();
}

void Entry::Select(std::size_t from, std::size_t to) {
  Sync();
  const std::size_t total = TotalCps();
  // The caret goes to the second place even when that is the smaller one, so later extending
  // continues from there.
  anchor_ = std::min(from, total);
  caret_ = std::min(to, total);
  typing_open_ = false;
  Reveal();
  NotifyCaret();
  Refresh();
}

// ---- Editing ----------------------------------------------------------------

void Entry::ApplyReplace(std::size_t from, std::size_t to, std::string_view with) {
  // Changes the text and its tables only. Caret, history and callbacks are left to Replace, Undo
  // and Redo, which share this function.
  Sync();
  const std::size_t total = TotalCps();
  from = std::min(from, total);
  to = std::clamp(to, from, total);
  // Lines, rows and bytes are looked up before the text changes, since the tables describe the old
  // text.
  const std::size_t la = LineOf(from), lb = LineOf(to);
  const std::size_t bf = ByteOf(from), bt = ByteOf(to);
  float old_width = 0;
  for (std::size_t i = la; i <= lb; ++i) old_width = std::max(old_width, lines_[i].width);
  const std::size_t row = RowInLine(lines_[la], from - line_cp_[la]);
  text_.replace(bf, bt - bf, with);
  const long delta = static_cast<long>(with.size()) - static_cast<long>(bt - bf);
  float new_width = 0;
  // The quick way needs an edit within one line whose two seams fall between whole code points. If
  // bytes could join into another character, the code point counts of the rows kept would no
  // longer hold.
  if (la == lb && with.find('\n') == std::string_view::npos && CleanSeam(text_, bf) &&
      CleanSeam(text_, bf + with.size())) {
    // Within one line: the rows before the edited one stay, except two, whose
    // breaks may depend on a word that reaches into it.
    Line& line = lines_[la];
    line.bytes = static_cast<std::uint32_t>(static_cast<long>(line.bytes) + delta);
    WrapLine(line, LineText(la), row >= 2 ? row - 2 : 0);
    new_width = line.width;
  } else {
    const std::size_t begin = line_byte_[la];
    // The old end of the last line touched, shifted by the change in length. Replacing places 1 to
    // 4 of "ab\ncd" with "X" has a delta of 1 - 3 = -2, so the end is 5 - 2 = 3 and the region is
    // "aXd".
    const std::size_t end = static_cast<std::size_t>(static_cast<long>(line_byte_[lb] + lines_[lb].bytes) + delta);
    const std::string_view region = std::string_view(text_).substr(begin, end - begin);
    std::vector<Line> fresh = Split(region);
    std::size_t b = begin;
    for (auto& l : fresh) {
      // Wrapped at once and not left to Sync, because the new width is needed for the widest line
      // below.
      WrapLine(l, std::string_view(text_).substr(b, l.bytes), 0);
      new_width = std::max(new_width, l.width);
      b += l.bytes + 1;
    }
    lines_.erase(lines_.begin() + static_cast<long>(la), lines_.begin() + static_cast<long>(lb) + 1);
    lines_.insert(lines_.begin() + static_cast<long>(la), std::make_move_iterator(fresh.begin()),
                  std::make_move_iterator(fresh.end()));
  }
  // The starts of the edited line stay; those after it are counted again,
  // now, so that places read next see the new lines.
  valid_ = std::min(valid_, la + 1);
  Sync();
  if (!widest_stale_) {
    // If the widest line became narrower, another may be the widest now, so it has to be searched
    // for again. Otherwise a comparison is enough: with 80 as the widest, a line that grows from
    // 50 to 90 simply makes it 90.
    if (old_width >= widest_ && new_width < old_width) {
      widest_stale_ = true;
    } else {
      widest_ = std::max(widest_, new_width);
    }
  }
}

void Entry::Replace(std::size_t from, std::size_t to, std::string_view with, bool typing) {
  if (from == to && with.empty()) return;
  // The removed text and the old caret are noted before the edit, as both are gone afterwards.
  Step step{from, Between(from, to), std::string(with), text::CountRunes(with), caret_, 0, typing};
  // Steps that were undone are dropped: after a new edit their places no longer fit, and there is
  // nothing left to redo.
  history_.resize(done_);
  ApplyReplace(from, to, with);
  // Limited because inserted bytes may join with their neighbours and decode to fewer code points
  // than they had alone.
  caret_ = std::min(from + step.inserted_cps, TotalCps());
  if (selecting_) {
    // With Shift still held, the next move selects from here and not from where the old selection
    // began.
    anchor_ = caret_;
  } else {
    anchor_.reset();
  }
  step.caret_after = caret_;
  Step* last = history_.empty() ? nullptr : &history_.back();
  // Typing "a" at 5 and then "b" at 6 makes one step, since 5 + 1 is where the second begins, and
  // one undo removes both. Typing over a selection starts a new step, as its removed text has to
  // be kept; the letters after it join that one.
  if (typing && typing_open_ && last != nullptr && last->typing && step.removed.empty() &&
      last->at + last->inserted_cps == from) {
    last->inserted += step.inserted;
    last->inserted_cps += step.inserted_cps;
    last->caret_after = step.caret_after;
  } else {
    history_.push_back(std::move(step));
  }
  done_ = history_.size();
  typing_open_ = typing;
  Changed();
  Reveal();
  NotifyCaret();
}

void Entry::DeleteSelection() {
  if (const auto s = Selection()) Replace(s->first, s->second, "", false);
}

void Entry::Changed() {
  // Refitted before the callers go on to Reveal, so that scrolling works with the new content
  // size.
  scroll_->Refit();
  Refresh();
  // Reached from SetText, Undo and Redo too, and before the caret's move is reported.
  if (on_changed) on_changed(text_);
}

void Entry::Copy(Clipboard& to) const {
  // Without a selection the clipboard keeps what it had.
  if (Selection()) to.SetContent(SelectedText());
}

void Entry::Cut(Clipboard& to) {
  if (Disabled() || !Selection()) return;
  // Copied first, because deleting also ends the selection.
  to.SetContent(SelectedText());
  DeleteSelection();
}

void Entry::Paste(const Clipboard& from) {
  if (Disabled()) return;
  // Tested after line breaks are replaced; pasted text is never joined with typing, so one undo
  // takes back the whole paste.
  const std::string got = multi_line_ ? from.Content() : OneLine(from.Content());
  if (got.empty()) return;
  const auto s = Selection();
  Replace(s ? s->first : caret_, s ? s->second : caret_, got, false);
}

void Entry::Undo() {
  if (Disabled() || done_ == 0) return;
  // Steps before done_ are applied, those from it on are undone. If a step replaced "x" at 5 with
  // "ab", undoing puts "x" in place of 5 to 7. The step is not used after Changed, whose handler
  // may clear the history.
  const Step& s = history_[--done_];
  ApplyReplace(s.at, s.at + s.inserted_cps, s.removed);
  caret_ = std::min(s.caret_before, TotalCps());
  anchor_.reset();
  typing_open_ = false;
  Changed();
  Reveal();
  NotifyCaret();
}

void Entry::Redo() {
  if (Disabled() || done_ >= history_.size()) return;
  const Step& s = history_[done_++];
  // The mirror of Undo: what stands in the text now is the removed part, so its length gives the
  // range to replace.
  ApplyReplace(s.at, s.at + text::CountRunes(s.removed), s.inserted);
  caret_ = std::min(s.caret_after, TotalCps());
  anchor_.reset();
  typing_open_ = false;
  Changed();
  Reveal();
  NotifyCaret();
}

// ---- Caret ------------------------------------------------------------------

void Entry::MoveTo(std::size_t place, bool by_user) {
  Sync();
  place = std::min(place, TotalCps());
  // The first move with Shift fixes the anchor at the old caret, so this must come before caret_
  // changes. Other moves end the selection.
  if (by_user && selecting_) {
    if (!anchor_) anchor_ = caret_;
  } else {
    anchor_.reset();
  }
  caret_ = place;
  typing_open_ = false;
  Reveal();
  NotifyCaret();
  Refresh();
}

void Entry::NotifyCaret() {
  const Reported now{caret_, CaretRow(), CaretColumn()};
  // The row and column are compared as well, because rewrapping can change them while the place
  // stays.
  if (now == reported_) return;
  // Stored before the callback, so that a handler which leads back here does not report the same
  // position twice.
  reported_ = now;
  if (on_caret_moved) on_caret_moved();
}

void Entry::Reveal() {
  const Size view = scroll_->GetSize();
  // Before the first layout there is no view to scroll; the renderer's Layout calls this again.
  if (view.width <= 0 || view.height <= 0) return;
  const Point at = CaretPosition();
  const float rh = RowHeight();
  Point to = scroll_->Offset();
  // Scrolls no further than needed. In a view 60 high at offset 0, a caret row of 20 at y 80 moves
  // the offset to 80 + 20 - 60 = 40, which puts the row at the bottom.
  if (at.y < to.y) to.y = at.y;
  if (at.y + rh > to.y + view.height) to.y = at.y + rh - view.height;
  if (at.x < to.x) to.x = at.x;
  if (at.x + CaretWidth > to.x + view.width) to.x = at.x + CaretWidth - view.width;
  scroll_->ScrollToOffset(to);
}

// ---- Input ------------------------------------------------------------------

void Entry::Enable() {
  DisableableWidget::Enable();
  Renderer().Refresh();
}

void Entry::Disable() {
  // KeyUp ignores events while disabled, so a Shift released in that time would otherwise still
  // count as held.
  selecting_ = false;
  pressing_ = false;
  CloseMenu();
  DisableableWidget::Disable();
  Renderer().Refresh();
}

void Entry::FocusGained() {
  focused_ = true;
  Renderer().Refresh();
  Refresh();
}

void Entry::FocusLost() {
  focused_ = false;
  // The release of a key or button may not arrive here once the focus is elsewhere.
  selecting_ = false;
  pressing_ = false;
  typing_open_ = false;
  Renderer().Refresh();
  Refresh();
}

void Entry::TypedRune(char32_t r) {
  // Control characters are not inserted this way; line breaks and tabs come through TypedKey.
  if (Disabled() || r < 0x20 || r == 0x7F) return;
  const std::string typed = text::EncodeRune(r);
  const auto s = Selection();
  Replace(s ? s->first : caret_, s ? s->second : caret_, typed, true);
}

void Entry::TypedKey(const KeyEvent& e) {
  if (Disabled()) return;
  Sync();
  const auto s = Selection();
  const std::string& k = e.name;
  const int row = CaretRow();
  const int column = CaretColumn();
  auto to_row = [&](int r) {
    // The column is taken from the caret at each key press, so it is not remembered across a
    // shorter row: from column 10 through a row with limit 3, the caret goes on at 3.
    r = std::clamp(r, 0, RowCount() - 1);
    MoveTo(RowStart(r) + static_cast<std::size_t>(std::min(column, RowLimit(r))), true);
  };
  if (k == KeyLeft) {
    // Without Shift, an arrow key closes the selection at the edge it points to instead of
    // stepping from the caret.
    if (s && !selecting_) {
      MoveTo(s->first, true);
    } else if (const auto to = VisualStep(false)) {
      MoveTo(*to, true);
    } else if (caret_ > 0) {
      MoveTo(ClusterStep(caret_, false), true);
    }
  } else if (k == KeyRight) {
    if (s && !selecting_) {
      MoveTo(s->second, true);
    } else if (const auto to = VisualStep(true)) {
      MoveTo(*to, true);
    } else {
      MoveTo(ClusterStep(caret_, true), true);
    }
  } else if (k == toolkit::KeyUp) {
    to_row(row - 1);
  } else if (k == toolkit::KeyDown) {
    to_row(row + 1);
  } else if (k == KeyPageUp || k == KeyPageDown) {
    const float rh = RowHeight();
    // As many whole rows as fit, and at least one, so the key has an effect even in a very low
    // view: 110 with rows of 20 gives 5.
    const int page = rh > 0 ? std::max(1, static_cast<int>(scroll_->GetSize().height / rh)) : 1;
    to_row(k == KeyPageUp ? row - page : row + page);
  } else if (k == KeyHome) {
    MoveTo(RowStart(row), true);
  } else if (k == KeyEnd) {
    MoveTo(RowStart(row) + static_cast<std::size_t>(RowLimit(row)), true);
  } else if (k == KeyBackspace) {
    if (s) {
      DeleteSelection();
    } else if (caret_ > 0) {
      // Removes the whole cluster before the caret, so an accent does not go without its letter.
      Replace(ClusterStep(caret_, false), caret_, "", false);
    }
  } else if (k == KeyDelete) {
    if (s) {
      DeleteSelection();
    } else if (caret_ < TotalCps()) {
      Replace(caret_, ClusterStep(caret_, true), "", false);
    }
  } else if ((k == KeyReturn || k == KeyEnter) && multi_line_) {
    // Not counted as typing, so a line break is undone by itself and the text typed after it
    // starts a new step.
    Replace(s ? s->first : caret_, s ? s->second : caret_, "\n", false);
  } else if (k == KeyTab && tab_typed) {
    // A tab, by contrast, joins the run of typing. Unless tab_typed is set, the key is left alone.
    Replace(s ? s->first : caret_, s ? s->second : caret_, "\t", true);
  }
}

void Entry::KeyDown(const KeyEvent& e) {
  if (Disabled()) return;
  if (e.name == KeyLeftShift || e.name == KeyRightShift) {
    selecting_ = true;
    // An existing selection keeps its anchor, so pressing Shift again goes on extending it.
    if (!Selection()) anchor_ = caret_;
  }
}

void Entry::KeyUp(const KeyEvent& e) {
  if (Disabled()) return;
  if (e.name == KeyLeftShift || e.name == KeyRightShift) selecting_ = false;
}

// Returns whether the shortcut was one of the entry's own, even if it had nothing to do, as with a
// copy without a selection.
bool Entry::RunShortcut(const Shortcut& s, Clipboard* clipboard) {
  if (Disabled()) return false;
  // Apart from Shift, Control must be the only modifier, so Control with Alt is refused.
  const bool control = (s.modifiers & ~ModShift) == ModControl;
  if (!control) return false;
  const bool shift = (s.modifiers & ModShift) != 0;
  Clipboard* board = clipboard;
  if (board == nullptr && CurrentApp() != nullptr) board = &CurrentApp()->GetClipboard();
  const std::string& k = s.key;
  if (k == KeyHome || k == KeyEnd) {
    Sync();
    // Counts as a move by the user: with Shift held it selects up to the start or end of the text.
    MoveTo(k == KeyHome ? 0 : TotalCps(), true);
    return true;
  }
  if (k == "Z") {
    shift ? Redo() : Undo();
    return true;
  }
  if (shift) return false;
  if (k == "Y") {
    Redo();
  } else if (k == "A") {
    SelectAll();
  } else if ((k == "C" || k == "X" || k == "V") && board != nullptr) {
    if (k == "C") Copy(*board);
    if (k == "X") Cut(*board);
    if (k == "V") Paste(*board);
  } else {
    return false;
  }
  return true;
}

void Entry::MouseDown(const MouseEvent& e) {
  if (Disabled()) return;
  if (e.button == ButtonSecondary) {
    ShowMenu(e.absolute_position);
    return;
  }
  if (e.button != ButtonPrimary) return;
  const std::size_t place = OffsetAt(e.position);
  const bool extend = selecting_ || (e.modifiers & ModShift) != 0;
  if (extend) {
    if (!anchor_) anchor_ = caret_;
  } else {
    // Anchor and caret start at one place, so a plain click selects nothing until the pointer is
    // dragged. MoveTo is not used here because it would drop the anchor.
    anchor_ = place;
  }
  caret_ = place;
  pressing_ = true;
  typing_open_ = false;
  Reveal();
  NotifyCaret();
  Refresh();
}

void Entry::MouseMoved(const MouseEvent& e) {
  if (!pressing_ || Disabled()) return;
  caret_ = OffsetAt(e.position);
  Reveal();
  NotifyCaret();
  Refresh();
}

void Entry::MouseUp(const MouseEvent& e) {
  if (!pressing_ || e.button != ButtonPrimary) return;
  // Takes in the release position, in case the pointer moved since the last event.
  MouseMoved(e);
  pressing_ = false;
}

void Entry::DoubleTapped(const PointEvent& e) {
  if (Disabled()) return;
  Sync();
  const std::size_t place = OffsetAt(e.position);
  const std::size_t li = LineOf(place);
  const std::string_view line = LineText(li);
  // Decoded into a list so that the search can also walk backwards. In "foo bar_1" a double click
  // at place 6 widens to 4 and 9, which selects "bar_1".
  std::vector<char32_t> cps;
  for (std::size_t b = 0; b < line.size();) {
    const auto r = text::DecodeRune(line, b);
    cps.push_back(r.cp);
    b += static_cast<std::size_t>(r.len);
  }
  std::size_t a = place - line_cp_[li], z = a;
  while (a > 0 && IsWordRune(cps[a - 1])) --a;
  while (z < cps.size() && IsWordRune(cps[z])) ++z;
  // Between characters that belong to no word, caret and selection stay as they are.
  if (a == z) return;
  anchor_ = line_cp_[li] + a;
  caret_ = line_cp_[li] + z;
  // Small movements before the button is released must not drag the word's selection.
  pressing_ = false;
  Reveal();
  NotifyCaret();
  Refresh();
}

// ---- Menu -------------------------------------------------------------------

void Entry::ShowMenu(Point absolute) {
  if (Disabled() || CurrentApp() == nullptr) return;
  Canvas* canvas = CurrentApp()->GetDriver().CanvasForObject(*this);
  if (canvas == nullptr) return;
  CloseMenu();
  // The menu's actions may run after the entry is gone, so they hold it weakly and do nothing
  // then. shared_from_this needs an entry owned by a shared_ptr.
  const std::weak_ptr<Entry> self = std::dynamic_pointer_cast<Entry>(shared_from_this());
  auto with = [self](void (*act)(Entry&, Clipboard&)) {
    return [self, act] {
      auto e = self.lock();
      if (e && CurrentApp()) act(*e, CurrentApp()->GetClipboard());
    };
  };
  std::vector<EntryMenu::Item> items{
      {Localize("Cut"), with([](Entry& e, Clipboard& c) { e.Cut(c); })},
      {Localize("Copy"), with([](Entry& e, Clipboard& c) { e.Copy(c); })},
      {Localize("Paste"), with([](Entry& e, Clipboard& c) { e.Paste(c); })},
      {Localize("Select all"), with([](Entry& e, Clipboard&) { e.SelectAll(); })},
      {Localize("Undo"), with([](Entry& e, Clipboard&) { e.Undo(); })},
      {Localize("Redo"), with([](Entry& e, Clipboard&) { e.Redo(); })},
  };
  auto menu = std::make_shared<EntryMenu>(absolute, std::move(items));
  canvas->AddOverlay(menu);
  // With the focus the menu receives keys itself, so that Escape can close it.
  canvas->Focus(menu);
  menu_ = menu;
}

void Entry::CloseMenu() {
  auto menu = menu_.lock();
  // Forgotten first, whatever happens below; calling this with no menu open does nothing.
  menu_.reset();
  if (!menu || CurrentApp() == nullptr) return;
  if (Canvas* canvas = CurrentApp()->GetDriver().CanvasForObject(*menu)) canvas->RemoveOverlay(menu);
}

namespace {

float MenuRowHeight() { return MeasureText("M", Sized(SizeText), {}).height + 2 * Sized(SizeInnerPadding); }

class MenuRenderer : public WidgetRenderer {
 public:
  MenuRenderer(EntryMenu& menu, const std::vector<std::string>& words)
      : menu_(menu), box_(std::make_shared<Rectangle>()) {
    // The colour given here is a filler that Refresh replaces right away.
    for (const auto& w : words) texts_.push_back(std::make_shared<Text>(w, Color{}));
    Refresh();
  }
  void Layout(Size) override {
    if (texts_.empty()) return;
    // Rows are placed with the same ItemBounds that Tapped tests against, so what is seen and what
    // reacts to a tap agree.
    const Rect first = menu_.ItemBounds(0);
    const float pad = Sized(SizeInnerPadding);
    box_->Move({first.x, first.y});
    box_->Resize({first.width, first.height * static_cast<float>(texts_.size())});
    for (std::size_t i = 0; i < texts_.size(); ++i) {
      const Rect r = menu_.ItemBounds(i);
      texts_[i]->Move({r.x + pad, r.y});
      texts_[i]->Resize({r.width - 2 * pad, r.height});
    }
  }
  Size MinSize() const override { return {}; }
  void Refresh() override {
    box_->style = {Named(ColorMenuBackground), Named(ColorInputBorder), Sized(SizeInputBorder), Sized(SizeInputRadius)};
    for (auto& t : texts_) t->color = Named(ColorForeground);
  }
  std::vector<Object> Objects() const override {
    std::vector<Object> out{box_};
    out.insert(out.end(), texts_.begin(), texts_.end());
    return out;
  }

 private:
  EntryMenu& menu_;
  std::shared_ptr<Rectangle> box_;
  std::vector<std::shared_ptr<Text>> texts_;
};

}  // namespace

EntryMenu::EntryMenu(Point at, std::vector<Item> items) : at_(at), items_(std::move(items)) {}

std::vector<std::string> EntryMenu::Words() const {
  std::vector<std::string> out;
  for (const auto& i : items_) out.push_back(i.word);
  return out;
}

Rect EntryMenu::ItemBounds(std::size_t i) const {
  const float pad = Sized(SizeInnerPadding);
  float width = 0;
  for (const auto& item : items_) width = std::max(width, MeasureText(item.word, Sized(SizeText), {}).width);
  // One padding stands left of the words; the rest is room to their right.
  width += 4 * pad;
  const float row = MenuRowHeight();
  const Size room = GetSize();
  // Kept inside the canvas: a menu near an edge opens towards the middle.
  float x = at_.x, y = at_.y;
  if (x + width > room.width) x = std::max(0.f, room.width - width);
  // In a room 300 high, six rows of 30 opened at 200 would end at 380, so the menu starts at 300 -
  // 180 = 120. The limit at 0 keeps the first rows visible when the room is too small for all.
  if (y + row * static_cast<float>(items_.size()) > room.height) {
    y = std::max(0.f, room.height - row * static_cast<float>(items_.size()));
  }
  return {x, y + row * static_cast<float>(i), width, row};
}

std::unique_ptr<WidgetRenderer> EntryMenu::CreateRenderer() { return std::make_unique<MenuRenderer>(*this, Words()); }

void EntryMenu::Tapped(const PointEvent& e) {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const Rect r = ItemBounds(i);
    if (e.position.x >= r.x && e.position.x < r.Right() && e.position.y >= r.y && e.position.y < r.Bottom()) {
      // Copied before closing, since removing the overlay may release the menu and its items. A
      // tap outside the rows just closes the menu.
      const auto action = items_[i].action;
      Close();
      if (action) action();
      return;
    }
  }
  Close();
}

void EntryMenu::TypedKey(const KeyEvent& e) {
  if (e.name == KeyEscape) Close();
}

void EntryMenu::Close() {
  if (CurrentApp() == nullptr) return;
  if (Canvas* canvas = CurrentApp()->GetDriver().CanvasForObject(*this)) canvas->RemoveOverlay(shared_from_this());
}

}  // namespace vesk::toolkit
