/*
 * Draws the chooser's face from its current state and runs the life of the panel that floats over
 * the window. Open builds the panel and its overlay, has Fit size and place it through Place, then
 * puts the overlay on the canvas and hands over the keyboard. A set panel_ means open; the panel's
 * callbacks lead back here to set the value, fit again or close. The input handlers keep flags
 * that the face reads when it is drawn.
 */
#include "internal/gui/parts/select.h"

#include <algorithm>

#include "internal/gui/paint/control.h"
#include "internal/gui/paint/box.h"
#include "internal/gui/parts/faced.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::parts {

using toolkit::Point;
using toolkit::Size;

Placed Place(Size room, Point at, Size chooser, Size wanted, float least) {
  const float gap = theme::StepOf("hairline");
  const float width = std::min(wanted.width, room.width - 2 * gap);
  float x = at.x;
  // Too far right, the panel slides left until its right edge is a gap from the room's; in a
  // narrow room the left gap wins.
  if (at.x + width + gap > room.width) x = std::max(gap, room.width - width - gap);
  const float h = std::min(wanted.height, PanelTallest);
  float y = at.y + chooser.height + gap;
  const float below = room.height - y - gap;
  const float above = at.y - 2 * gap;
  float height;
  // With a gap of 4, a room 600 high and a chooser 34 high at y 400, 158 is left below and 392
  // above. A panel 300 high goes above, at 400 - 4 - 300 = 96; one 150 high stays below.
  if (below >= h || below >= above) {
    height = std::max(least, std::min(h, below));
  } else {
    height = std::max(least, std::min(h, above));
    y = at.y - gap - height;
  }
  // `least` can make the panel higher than the space on its side, so it is pushed back into the
  // room, the top edge winning if both cannot hold.
  y = std::max(gap, std::min(y, room.height - height - gap));
  return {{x, y}, {width, height}};
}

Select::Select(std::vector<std::string> options, std::function<void(const std::string&)> changed)
    : toolkit::Select(std::move(options), std::move(changed)) {}

Select::~Select() {
  if (panel_) {
    panel_->onPick = nullptr;
    panel_->onClose = nullptr;
    panel_->onShape = nullptr;
  }
}

std::unique_ptr<toolkit::WidgetRenderer> Select::CreateRenderer() {
  return std::make_unique<FacedRenderer>([this] {
    // The width is worked out from the placeholder and every option, so it does not change with
    // the value chosen.
    std::vector<std::string> values{PlaceHolder()};
    values.insert(values.end(), Options().begin(), Options().end());
    const bool none = Selected().empty();
    return paint::ChooserFace({.Value = none ? PlaceHolder() : Selected(),
                               .Width = paint::ChooserWidth(values),
                               .Unchosen = none,
                               .Focused = keyboard_is_here_,
                               .Disabled = Disabled(),
                               .Hovered = pointer_is_here_,
                               .Pressed = pointer_is_down_});
  });
}

void Select::SetChoices(std::vector<Choice> choices, PanelWords words) {
  choices_ = std::move(choices);
  words_ = std::move(words);
  std::vector<std::string> options;
  options.reserve(choices_.size());
  for (const auto& c : choices_) options.push_back(c.Value);
  SetOptions(std::move(options));
}

toolkit::Canvas* Select::CanvasOf() const {
  auto* app = toolkit::CurrentApp();
  return app != nullptr ? app->GetDriver().CanvasForObject(*this) : nullptr;
}

void Select::Open() {
  if (panel_) return;
  toolkit::Canvas* canvas = CanvasOf();
  if (canvas == nullptr) return;
  // The panel gets a copy, so a later SetChoices does not reach one already open. Without choices,
  // the plain options serve.
  std::vector<Choice> choices = choices_;
  if (choices.empty()) {
    for (const auto& o : Options()) choices.push_back({.Value = o});
  }
  // This object owns the panel, so a strong pointer in the panel's callbacks would keep both alive
  // for good. shared_from_this needs a shared owner, which NewSelect provides.
  const std::weak_ptr<Select> self = std::static_pointer_cast<Select>(shared_from_this());
  panel_ = NewPicker(
      std::move(choices), Selected(), words_,
      [self](const std::string& value) {
        if (auto s = self.lock()) s->SetSelected(value);
      },
      [self] {
        if (auto s = self.lock()) s->ClosePanel();
      });
  panel_->onShape = [self] {
    if (auto s = self.lock()) s->Fit();
  };
  shield_ = NewTapRow([](bool) { return paint::Clear(); },
                      [self] {
                        if (auto s = self.lock()) s->ClosePanel();
                      });
  overlay_ = toolkit::NewStack({shield_, toolkit::NewWithoutLayout({panel_})});
  // Fitted before it is added, so the panel already has its size and place when the overlay goes
  // on the canvas.
  Fit();
  canvas->AddOverlay(overlay_);
  panel_->Reveal();
  if (panel_->Search()) {
    canvas->Focus(panel_->Search());
  } else {
    canvas->Focus(panel_);
  }
}

void Select::Fit() {
  if (!panel_) return;
  toolkit::Canvas* canvas = CanvasOf();
  if (canvas == nullptr) return;
  const auto at = canvas->AbsolutePositionOf(*this);
  if (!at) return;
  const Size chooser = GetSize();
  const Size wanted{panel_->Width(chooser.width), panel_->ContentHeight()};
  Placed placed = Place(canvas->GetSize(), *at, chooser, wanted, panel_->MinSize().height);
  // Continuing the numbers at Place: if 300 is cut to 290, the top moves from 96 to 106 and the
  // lower edge stays at 396.
  const float fitted = panel_->Fitted(placed.size.height);
  if (placed.size.height > fitted) {
    // Above the chooser, the panel's lower edge stays where it was.
    if (at->y > placed.at.y) placed.at.y += placed.size.height - fitted;
    placed.size.height = fitted;
  }
  panel_->Resize(placed.size);
  if (panel_->Position() != placed.at) {
    panel_->Move(placed.at);
    toolkit::RequestRedraw();
  }
}

void Select::ClosePanel() {
  if (!panel_) return;
  if (toolkit::Canvas* canvas = CanvasOf()) {
    // The panel or its search field lets go of the keyboard first.
    if (canvas->TopOverlay() == overlay_) canvas->Unfocus();
    canvas->RemoveOverlay(overlay_);
  }
  // The panel may be the one running this (a pick, Escape): it goes on the
  // next turn of the loop, not under its own feet.
  auto gone = std::make_shared<std::pair<std::shared_ptr<Picker>, Object>>(std::move(panel_), std::move(overlay_));
  // IsOpen is false from here, so Open can build a new panel while the old one still waits for its
  // release.
  panel_.reset();
  overlay_.reset();
  shield_.reset();
  // The queued function shares the pair and keeps the panel alive until it runs; if RunOnMain
  // returns false, the pair is let go here.
  if (!toolkit::RunOnMain([gone] { gone->first.reset(); })) gone.reset();
  Refresh();
}

void Select::FocusGained() {
  keyboard_is_here_ = true;
  focused = true;
  Refresh();
}

void Select::FocusLost() {
  keyboard_is_here_ = false;
  focused = false;
  Refresh();
}

void Select::MouseIn(const toolkit::MouseEvent&) {
  pointer_is_here_ = true;
  hovered = true;
  Refresh();
}

// Leaving ends the press too, so the face does not stay pressed when the button is released
// elsewhere.
void Select::MouseOut() {
  pointer_is_here_ = false;
  pointer_is_down_ = false;
  hovered = false;
  pressed = false;
  Refresh();
}

void Select::MouseDown(const toolkit::MouseEvent&) {
  pointer_is_down_ = true;
  pressed = true;
  Refresh();
}

void Select::MouseUp(const toolkit::MouseEvent&) {
  pointer_is_down_ = false;
  pressed = false;
  Refresh();
}

// Up and Down open the panel instead of stepping the value; Left and Right step through the base
// class. Open does not check Disabled itself, so each input handler that calls it does.
void Select::TypedKey(const toolkit::KeyEvent& e) {
  if (Disabled()) return;
  const auto& k = e.name;
  if (k == toolkit::KeyUp || k == toolkit::KeyDown || k == toolkit::KeyReturn || k == toolkit::KeyEnter) {
    Open();
  } else if (k == toolkit::KeyLeft || k == toolkit::KeyRight) {
    toolkit::Select::TypedKey(e);
  }
}

void Select::TypedRune(char32_t r) {
  if (r == ' ' && !Disabled()) Open();
}

void Select::Tapped(const toolkit::PointEvent&) {
  if (!Disabled()) Open();
}

std::shared_ptr<Select> NewSelect(std::vector<std::string> options, std::function<void(const std::string&)> changed) {
  return std::make_shared<Select>(std::move(options), std::move(changed));
}

}  // namespace vesk::parts
