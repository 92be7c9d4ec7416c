/*
 * Builds the window's frame and runs what happens in it: opening a screen, passing on dropped
 * files and scrolling a focused row into view. The constructor makes the rows, then the title and
 * body, then the column, foot and scroll area, and last the frame that lays them out; later steps
 * read members set by earlier ones. New then wires the buttons, which needs a shared owner. A tap
 * or Reveal ends in Open, which marks one row and fills the body. The body is the sole record of
 * the open screen, and Showing reads it back for drops. The address functions keep no state.
 */
#include "internal/gui/shell/shell.h"

#include <algorithm>

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/icon.h"
#include "internal/gui/paint/paint.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/parts/scroll.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/label.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/gui/toolkit/scroll.h"

namespace vesk::shell {
namespace {

using toolkit::Object;

// Gives -1 for a character that is no hex digit, so a caller must test the sign before it combines
// two digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Folds A to Z and no other bytes, whatever the locale, so "FILE:" equals "file:" while bytes
// above ASCII must match exactly.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A sidebar button tells when it takes the keyboard, so that a row the
// scrolled column hides comes into view.
class SidebarButton final : public parts::Button {
 public:
  using parts::Button::Button;
  void FocusGained() override {
    parts::Button::FocusGained();
    // Calls a copy, so the function stays alive even if the call replaces the member.
    if (const auto tell = focused) tell();
  }
  // Stays empty on the links' buttons: they stand in the foot, which does not scroll.
  std::function<void()> focused;
};

// A sidebar button: plain, its icon (when named) and label at the leading edge.
std::shared_ptr<parts::Button> place(const std::string& label, const std::string& icon, std::function<void()> tapped) {
  auto b = std::make_shared<SidebarButton>(label, std::move(tapped));
  b->Plain = true;
  b->Leading = true;
  b->Icon = icon;
  return b;
}

// After the width of a row's bar, inset "related": where captions, the
// brand and the foot line start.
Object alongTheBar(Object object) {
  return paint::Lead(paint::Space(BarWidth, 0), paint::PadLeft("related", std::move(object)));
}

Object heading(const std::string& name) {
  return paint::Pad("related", "hairline", "tight", "hairline", alongTheBar(paint::Caption(name)));
}

// Alpha 0: an unmarked bar keeps its place in the row but is not seen.
toolkit::Color Clear() { return {0, 0, 0, 0}; }

}  // namespace

std::optional<std::string> LocalPath(std::string_view address) {
  constexpr std::string_view scheme = "file:";
  // An address shorter than the scheme fails here on its length, so the substr on the next line
  // cannot start past the end and throw.
  if (!SameLetters(address.substr(0, scheme.size()), scheme)) return std::nullopt;
  std::string_view rest = address.substr(scheme.size());
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    // Another machine's file is no file here.
    if (!host.empty() && !SameLetters(host, "localhost")) return std::nullopt;
    rest.remove_prefix(slash);
  }
  // Refuses a relative address such as "file:tmp/x" and a bare "file:".
  if (rest.empty() || rest.front() != '/') return std::nullopt;
  // A query or a fragment is no part of a file's path.
  rest = rest.substr(0, rest.find_first_of("?#"));
  // Decoding comes after the cut, so an escaped %3F or %23 stays in the file's name as ? or #.
  std::string path;
  path.reserve(rest.size());
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    // Both digits must be there: in "/%4" the percent is at 1 and the size is 3, so 1 + 2 reaches
    // the end and the address is refused.
    if (i + 2 >= rest.size()) return std::nullopt;
    const int hi = HexDigit(rest[i + 1]);
    const int lo = HexDigit(rest[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // Works byte by byte, so a UTF-8 letter such as %C5%81 comes out as its two bytes.
    const char c = static_cast<char>(hi * 16 + lo);
    if (c == '\0') return std::nullopt;
    path += c;
    // Steps over the digits, so nothing is decoded twice: "%2541" gives "%41", not "A".
    i += 2;
  }
#ifdef _WIN32
  // "/C:/a/b" is the drive's "C:\a\b".
  if (path.size() >= 3 && path[0] == '/' && path[2] == ':' &&
      ((path[1] >= 'a' && path[1] <= 'z') || (path[1] >= 'A' && path[1] <= 'Z'))) {
    path.erase(0, 1);
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
  }
#endif
  return path;
}

std::optional<std::string> FirstFile(const std::vector<std::string>& addresses) {
  for (const auto& a : addresses) {
    if (auto p = LocalPath(a)) return p;
  }
  return std::nullopt;
}

Shell::Shell(Made, std::vector<Screen> screens, Brand brand)
    : screens_(std::move(screens)), brand_(std::move(brand)) {
  for (size_t i = 0; i < screens_.size(); ++i) {
    // Made without a tap handler, because weak_from_this is still empty while the constructor
    // runs. The three lists grow together, so one index serves a screen, its button, its mark and
    // its row.
    Item item = newItem(place(screens_[i].Name, screens_[i].Icon, {}));
    buttons_.push_back(item.button);
    marks_.push_back(item.mark);
    rows_.push_back(item.row);
  }
  for (const auto& link : brand_.Links) {
    // A link's handler holds its own copy of the function and not the frame, so it needs no wiring
    // later.
    Item item = newItem(place(link.Name, link.Icon, [open = link.Open] {
      if (open) open();
    }));
    link_buttons_.push_back(item.button);
    link_rows_.push_back(item.row);
  }
  body_ = toolkit::NewStack({});
  title_ = paint::Strong("", "type.body", "text.primary");
  // The toolkit's sub-heading size and foreground: the theme leaves both to it.
  const auto& look = toolkit::CurrentTheme();
  title_->text_size = look.SizeOf(toolkit::SizeSubHeadingText);
  title_->color = look.ColorOf(toolkit::ColorForeground, toolkit::Variant::Dark);
  const auto side = toolkit::NewBorder(
      toolkit::NewPadded(theme::StepOf("section"), 0, theme::StepOf("major"), theme::StepOf("major"), title_),
      nullptr, nullptr, nullptr, {body_});
  // Sets stack_ as well. This call, foot_ and rows_view_ must all come before frame, which puts
  // them in its container.
  const Object col = column();
  foot_ = foot();
  // The wheel moves the rows by the system's lines, as every scroll area.
  rows_view_ = parts::NewScroll(col);
  content_ = frame(col, side);
  if (!screens_.empty()) Open(0);
}

// The frame owns the buttons, so a strong pointer in their handlers would be a cycle that keeps
// both alive. The lock holds the frame for the length of one call.
void Shell::wire() {
  const std::weak_ptr<Shell> self = weak_from_this();
  for (size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->OnTapped = [self, i] {
      if (auto s = self.lock()) s->Open(static_cast<int>(i));
    };
    // The cast holds because place makes every button in this list as a SidebarButton.
    static_cast<SidebarButton&>(*buttons_[i]).focused = [self, i] {
      if (auto s = self.lock()) s->inView(s->rows_[i]);
    };
  }
}

void Shell::inView(const Object& row) {
  // The row's place in the column: within the stack, under the brand mark.
  float top = row->Position().y;
  // With no brand name the stack is itself the scrolled content; otherwise it lies lower, inside
  // the border that holds the brand mark.
  if (stack_ != rows_view_->Content()) top += stack_->Position().y;
  const float bottom = top + row->GetSize().height;
  const toolkit::Point at = rows_view_->Offset();
  const float seen = rows_view_->GetSize().height;
  // Moves no further than needed. With a view 200 high at offset 0, a row from 300 to 340 gives
  // offset 140, and a row already in view moves nothing.
  if (top < at.y) {
    rows_view_->ScrollToOffset({at.x, top});
  } else if (bottom > at.y + seen) {
    rows_view_->ScrollToOffset({at.x, bottom - seen});
  }
}

Shell::Item Shell::newItem(std::shared_ptr<parts::Button> button) const {
  Item item;
  item.button = std::move(button);
  item.mark = std::make_shared<toolkit::Rectangle>(Clear());
  item.row = paint::Lead(paint::On(paint::Space(BarWidth, 0), item.mark),
                         paint::Pad("hairline", "hairline", "tight", "tight", item.button));
  return item;
}

void Shell::show(size_t index, bool current) {
  buttons_[index]->Current = current;
  marks_[index]->style.fill = current ? paint::Ink("mark.current") : Clear();
  buttons_[index]->Refresh();
  marks_[index]->Refresh();
}

void Shell::Open(int index) {
  if (index < 0 || static_cast<size_t>(index) >= screens_.size()) return;
  // Goes over all rows, so the row marked before is cleared without having to be remembered.
  for (size_t i = 0; i < screens_.size(); ++i) show(i, i == static_cast<size_t>(index));
  title_->text = screens_[index].Name;
  title_->Refresh();
  body_->SetObjects({screens_[index].Content});
  body_->Refresh();
}

void Shell::Reveal(std::string_view name) {
  for (size_t i = 0; i < screens_.size(); ++i) {
    if (screens_[i].Name == name) {
      Open(static_cast<int>(i));
      return;
    }
  }
}

// Finds the screen by the identity of its content, so two screens must not share one object: the
// first would be reported for both. The index means nothing when the second value is false.
std::pair<int, bool> Shell::Showing() const {
  const auto& held = body_->Objects();
  if (held.empty() || !held.front()) return {0, false};
  for (size_t i = 0; i < screens_.size(); ++i) {
    if (screens_[i].Content == held.front()) return {static_cast<int>(i), true};
  }
  return {0, false};
}

void Shell::Dropped(toolkit::Point, const std::vector<std::string>& files) {
  const auto [index, showing] = Showing();
  if (!showing || files.empty()) return;
  // Never a switch of screens: a screen that takes no files ignores the drop.
  if (const auto& take = screens_[index].OnDropped) take(files);
}

// Captions follow changes of group. Groups A, A, none, A read: caption, two rows, spacer,
// separator, row, then caption A again, since the ungrouped screen cleared the group before it.
Object Shell::column() {
  std::vector<Object> parts;
  std::string before;
  bool ungrouped = false;
  for (size_t i = 0; i < screens_.size(); ++i) {
    const std::string& group = screens_[i].Group;
    if (group.empty() && !ungrouped) {
      ungrouped = true;
      parts.push_back(toolkit::NewSpacer());
      parts.push_back(std::make_shared<toolkit::Separator>());
    } else if (!group.empty() && group != before) {
      parts.push_back(heading(group));
    }
    parts.push_back(rows_[i]);
    before = group;
  }
  stack_ = toolkit::NewVBox(std::move(parts));
  if (brand_.Name.empty()) return stack_;
  return toolkit::NewBorder(brandMark(), nullptr, nullptr, nullptr, {stack_});
}

Object Shell::brandMark() const {
  return paint::Pad("hairline", "section", "tight", "hairline",
                    paint::AtLeast(0, BrandBand,
                                   alongTheBar(paint::Middle(paint::Strong(brand_.Name, "type.body", "text.primary")))));
}

std::shared_ptr<toolkit::Container> Shell::foot() const {
  std::vector<Object> parts(link_rows_.begin(), link_rows_.end());
  if (!brand_.Promise.empty()) {
    // The version is shown only along with a promise; without one there is no line at all.
    const std::string line = brand_.Version.empty() ? brand_.Promise : brand_.Version + "  ·  " + brand_.Promise;
    parts.push_back(paint::Pad("hairline", "related", "tight", "hairline",
                               alongTheBar(paint::Text(line, "type.label", "text.secondary"))));
  }
  return toolkit::NewVBox(std::move(parts));
}

Object Shell::frame(Object column, Object side) const {
  Object ground = paint::Fill("bg.surface", 0);
  // The frame's least height holds the column over the foot, but a window
  // may still be made shorter than that (a small screen, a window manager
  // that ignores the limit): the rows then scroll above the foot instead of
  // running on under it.
  auto least = [column](const std::vector<Object>& o) {
    // Measures the column itself and not o[1], the scroll area around it, so that the least height
    // has room for every row.
    const toolkit::Size col = column->MinSize();
    const toolkit::Size s = o[2]->MinSize();
    const toolkit::Size f = o[3]->MinSize();
    return toolkit::Size{s.width + SidebarWidth, std::max(s.height, col.height + f.height)};
  };
  // Both functions go by position in the container's list: ground, rows, side, foot. At 1120 by
  // 500 with a foot 80 high, the rows get 220 by 420, the side 900 by 500, and the foot starts at
  // 420.
  auto arrange = [](const std::vector<Object>& o, toolkit::Size size) {
    const float foot = o[3]->MinSize().height;
    o[0]->Move({0, 0});
    o[0]->Resize({SidebarWidth, size.height});
    o[1]->Move({0, 0});
    o[1]->Resize({SidebarWidth, std::max(0.f, size.height - foot)});
    o[2]->Move({SidebarWidth, 0});
    o[2]->Resize({std::max(0.f, size.width - SidebarWidth), size.height});
    o[3]->Move({0, size.height - foot});
    o[3]->Resize({SidebarWidth, foot});
  };
  return std::make_shared<toolkit::Container>(toolkit::CustomLayout(least, arrange),
                                              std::vector<Object>{ground, rows_view_, side, foot_});
}

std::shared_ptr<Shell> New(std::vector<Screen> screens, Brand brand) {
  auto s = std::make_shared<Shell>(Shell::Made{}, std::move(screens), std::move(brand));
  s->wire();
  return s;
}

}  // namespace vesk::shell
