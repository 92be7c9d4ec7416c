// The window's chooser: the toolkit's select (value, options, placeholder,
// change action, Left and Right stepping) drawing its own face and opening
// the choice panel over the window beside itself, with a shield under the
// panel that closes it on a tap outside. `Place` is the rule that puts a
// floating panel below or above its anchor. Drawing thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "internal/gui/parts/panel.h"
#include "internal/gui/parts/taprow.h"
#include "internal/gui/toolkit/select.h"

namespace vesk::parts {

// The most a floating panel stands high before it is cut to whole rows.
inline constexpr float PanelTallest = 470;

struct Placed {
  toolkit::Point at;
  toolkit::Size size;
  bool operator==(const Placed&) const = default;
};

// Where a panel of the wanted size (at least `least` high) stands in the
// room beside an anchor at `at` of the chooser's size: below it when it fits
// there or there is more room below, else above, "hairline" (4) from the
// anchor and from the room's edges.
Placed Place(toolkit::Size room, toolkit::Point at, toolkit::Size chooser, toolkit::Size wanted, float least);

class Select : public toolkit::Select {
 public:
  // Use NewSelect.
  Select(std::vector<std::string> options, std::function<void(const std::string&)> changed);
  ~Select() override;

  Object OnScreen() { return shared_from_this(); }
  // The panel shows these choices and words; their values become the
  // options; the chosen value is left as it is. Words left empty are the
  // catalogue's defaults.
  void SetChoices(std::vector<Choice> choices, PanelWords words);
  void Open();
  bool IsOpen() const { return panel_ != nullptr; }
  // The open panel, and what was laid over the window for it.
  const std::shared_ptr<Picker>& Panel() const { return panel_; }
  const Object& Overlay() const { return overlay_; }
  const std::shared_ptr<TapRow>& Shield() const { return shield_; }

  void FocusGained() override;
  void FocusLost() override;
  void MouseIn(const toolkit::MouseEvent& e) override;
  void MouseMoved(const toolkit::MouseEvent&) override {}
  void MouseOut() override;
  void MouseDown(const toolkit::MouseEvent& e) override;
  void MouseUp(const toolkit::MouseEvent& e) override;
  void TypedKey(const toolkit::KeyEvent& e) override;
  void TypedRune(char32_t r) override;
  void Tapped(const toolkit::PointEvent& e) override;
  std::unique_ptr<toolkit::WidgetRenderer> CreateRenderer() override;

  // Places the open panel again beside the chooser.
  void Fit();
  void ClosePanel();

 private:
  toolkit::Canvas* CanvasOf() const;

  std::vector<Choice> choices_;
  PanelWords words_;
  std::shared_ptr<Picker> panel_;
  Object overlay_;
  std::shared_ptr<TapRow> shield_;
  bool keyboard_is_here_ = false;
  bool pointer_is_here_ = false;
  bool pointer_is_down_ = false;
};

std::shared_ptr<Select> NewSelect(std::vector<std::string> options, std::function<void(const std::string&)> changed);

}  // namespace vesk::parts
