// The frame of the window: a sidebar of fixed width at the left naming every
// screen under its group's caption, the product's name at its top and the
// links and a foot line at its bottom; at the right the open screen under its
// title. Files dropped on the window go to the open screen. The frame is made
// once with all its screens; only which one is open changes. Everything here
// runs on the drawing thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/gui/parts/button.h"
#include "internal/gui/toolkit/object.h"
#include "internal/gui/toolkit/scroll.h"

namespace vesk::shell {

// The sidebar's width at every window width, in pixels.
inline constexpr float SidebarWidth = 220;
// The bar at a row's left edge that marks the open screen.
inline constexpr float BarWidth = 3;
// The least height of the band the brand's name is centred in.
inline constexpr float BrandBand = 34;

// Files dropped on the window, as the window hands them over ("file://"
// addresses).
using Drop = std::function<void(const std::vector<std::string>& files)>;

struct Screen {
  std::string Name;         // the sidebar label, and the title while it is open
  toolkit::Object Content;  // built once by the screen and kept
  std::string Icon;         // an icon name; empty for none
  std::string Group;        // the caption it stands under; empty for none
  Drop OnDropped;           // empty: the screen takes no files
};

struct Link {
  std::string Name;
  std::string Icon;
  std::function<void()> Open;
};

struct Brand {
  std::string Name;     // the product's name; empty shows no brand mark
  std::string Version;  // "v0.3.0"
  std::string Promise;  // the short line of the foot
  std::vector<Link> Links;
};

// The local path a dropped address names: a "file:" address without a host
// (or with "localhost"), percent-decoded. Nothing for any other address, for
// a malformed escape and for an escaped NUL.
std::optional<std::string> LocalPath(std::string_view address);
// The local path of the first dropped file among the addresses; what a screen
// that reads one dropped file reads.
std::optional<std::string> FirstFile(const std::vector<std::string>& addresses);

class Shell : public std::enable_shared_from_this<Shell> {
 public:
  // Made only by New.
  class Made {
    Made() = default;
    friend std::shared_ptr<Shell> New(std::vector<Screen> screens, Brand brand);
  };
  Shell(Made, std::vector<Screen> screens, Brand brand);
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // The object the window shows; asked once.
  toolkit::Object Content() const { return content_; }
  // Shows the screen at the index (from 0); an index outside the list does nothing.
  void Open(int index);
  // Opens the first screen of exactly that name; none does nothing.
  void Reveal(std::string_view name);
  // The index of the screen whose content the body holds, and whether one does.
  std::pair<int, bool> Showing() const;
  // The window's handler of dropped files; the position is not used.
  void Dropped(toolkit::Point position, const std::vector<std::string>& files);

  const std::vector<Screen>& Screens() const { return screens_; }
  // The rows' buttons, screens first, then links, in sidebar order.
  const std::vector<std::shared_ptr<parts::Button>>& Buttons() const { return buttons_; }
  const std::vector<std::shared_ptr<parts::Button>>& LinkButtons() const { return link_buttons_; }
  // The marking bar of each screen's row.
  const std::vector<std::shared_ptr<toolkit::Rectangle>>& Marks() const { return marks_; }
  const std::shared_ptr<toolkit::Text>& Title() const { return title_; }
  const std::shared_ptr<toolkit::Container>& Body() const { return body_; }
  // The column's captions, rows, spacer and separator in order, without the
  // brand mark; and the foot's link rows and line.
  const std::shared_ptr<toolkit::Container>& Stack() const { return stack_; }
  const std::shared_ptr<toolkit::Container>& Foot() const { return foot_; }
  // The row of each screen, then of each link.
  const std::vector<toolkit::Object>& Rows() const { return rows_; }
  const std::vector<toolkit::Object>& LinkRows() const { return link_rows_; }

 private:
  friend std::shared_ptr<Shell> New(std::vector<Screen> screens, Brand brand);
  struct Item {
    std::shared_ptr<parts::Button> button;
    std::shared_ptr<toolkit::Rectangle> mark;
    toolkit::Object row;
  };
  Item newItem(std::shared_ptr<parts::Button> button) const;
  // Points the screens' buttons at the frame once it is owned.
  void wire();
  void show(size_t index, bool current);
  // Scrolls the column so that the row stands wholly in view.
  void inView(const toolkit::Object& row);
  toolkit::Object column();
  toolkit::Object brandMark() const;
  std::shared_ptr<toolkit::Container> foot() const;
  toolkit::Object frame(toolkit::Object column, toolkit::Object side) const;

  std::vector<Screen> screens_;
  Brand brand_;
  std::vector<std::shared_ptr<parts::Button>> buttons_;
  std::vector<std::shared_ptr<parts::Button>> link_buttons_;
  std::vector<std::shared_ptr<toolkit::Rectangle>> marks_;
  std::vector<toolkit::Object> rows_;
  std::vector<toolkit::Object> link_rows_;
  std::shared_ptr<toolkit::Container> body_;
  std::shared_ptr<toolkit::Text> title_;
  std::shared_ptr<toolkit::Container> stack_;
  std::shared_ptr<toolkit::Container> foot_;
  // The column's view: it scrolls only in a window shorter than the frame's
  // least height.
  std::shared_ptr<toolkit::Scroll> rows_view_;
  toolkit::Object content_;
};

// A row per screen and per link; opens the first screen if there is one. A
// row's button holds the frame weakly, so the frame goes with its last owner.
std::shared_ptr<Shell> New(std::vector<Screen> screens, Brand brand);

}  // namespace vesk::shell
