// The compact list the recipe editor shows its offers in: one compact option
// row per choice, details cut to the panel's width, steered by the editor,
// which keeps the keyboard. Drawing thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "internal/gui/parts/scroll.h"
#include "internal/gui/parts/taprow.h"
#include "internal/gui/toolkit/object.h"

namespace vesk::parts {

// One entry of a panel: the value chosen and shown, a detail beside it, a
// small note at the right and a group heading (none when empty).
struct Choice {
  std::string Value;
  std::string Detail;
  std::string Note;
  std::string Group;
  bool operator==(const Choice&) const = default;
};

class offerPanel : public toolkit::Widget {
 public:
  // Use newOfferPanel.
  offerPanel(std::vector<Choice> choices, std::function<void(const std::string&)> pick,
             std::function<void()> dismiss);

  // The row the keyboard is on; -1 without rows.
  int current() const { return current_; }
  // To the next row in the step's direction; nothing at either end.
  void move(int step);
  // Calls the pick action with the row's value, then the dismiss action.
  void pick(int index);
  // The width asked for beside a chooser of that width.
  float Width(float chooser) const;
  // The height that shows every row.
  float ContentHeight() const;
  // The height cut so that the list ends after a whole row; unchanged when
  // no row fits.
  float Fitted(float height) const;
  // Cuts every row's detail so that the row fits the width.
  void fitDetails(float width);
  // Scrolls the least distance that shows the current row whole.
  void reveal();
  // The values shown, in order.
  std::vector<std::string> Values() const;
  std::string DetailShown(int index) const { return rows_.at(static_cast<size_t>(index)).drawn; }

  std::unique_ptr<toolkit::WidgetRenderer> CreateRenderer() override;

 private:
  struct Row {
    Choice full;
    std::string drawn;  // the detail as drawn, perhaps cut
    std::shared_ptr<TapRow> tap;
  };
  void redraw(size_t i);

  std::vector<Row> rows_;
  std::function<void(const std::string&)> on_pick_;
  std::function<void()> on_close_;
  float name_width_ = 0;
  float natural_ = 0;
  int current_ = -1;
  std::shared_ptr<toolkit::Container> list_;
  std::shared_ptr<RowScroll> scroll_;
  toolkit::Object body_;
};

std::shared_ptr<offerPanel> newOfferPanel(std::vector<Choice> choices,
                                               std::function<void(const std::string&)> pick,
                                               std::function<void()> dismiss);

// Where a floating panel goes beside an anchor within the room: below it when
// there is room, else above, at most 470 high, 4 from every edge.
struct Placed {
  toolkit::Point at;
  toolkit::Size size;
};
Placed placeNear(toolkit::Size room, toolkit::Point at, toolkit::Size chooser, toolkit::Size wanted, float least);

}  // namespace vesk::parts
