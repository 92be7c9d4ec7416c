// The window's scroll areas and their one wheel rule: a notch moves the view
// by the lines the system asks for, counted in lines of body text, instead of
// the toolkit's fixed step. Beside the plain area: the focus ring drawn round
// an area that holds the keyboard, an area whose wheel steps stop at the top
// of a row, and a layer laid over a toolkit widget that scales the wheel for
// the widget's own scroll area. Drawing thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "internal/gui/toolkit/object.h"
#include "internal/gui/toolkit/scroll.h"

namespace vesk::parts {

using toolkit::Object;

// The lines one wheel notch moves; negative: a whole view per notch. Gives
// theme::WheelLinesDefault (3) until the window's entry puts in one that
// reads the system setting; set once, before the window opens.
extern std::function<int()> WheelLines;

// How far one notch moves a view of that size: WheelLines() body lines, or
// the view itself when WheelLines() is negative.
float NotchDistance(float view);
// The same for a given number of lines and height of a body line.
float NotchDistance(float view, int lines, float line);
// The same event with its vertical delta scaled from the toolkit's notch (25)
// to NotchDistance(view).
toolkit::ScrollEvent WheelTurned(const toolkit::ScrollEvent& e, float view);
// The same with a line of the given height: a table's line is its row.
toolkit::ScrollEvent WheelTurned(const toolkit::ScrollEvent& e, float view, float line);

// A scroll area that keeps its view inside the content and scales the wheel.
class Scroll : public toolkit::Scroll {
 public:
  Scroll(Object content, toolkit::ScrollDirection direction);

  // KeepInside, then the toolkit's least size.
  toolkit::Size MinSize() const override;
  void Scrolled(const toolkit::ScrollEvent& e) override;

  // Pulls an offset past the content's end back, telling on_scrolled.
  void KeepInside();

 protected:
  // Applies an event already scaled.
  void Turn(const toolkit::ScrollEvent& e);
  // The length the wheel's view is measured on: the height, or the width of
  // an area that scrolls sideways only.
  float View() const;
};

std::shared_ptr<Scroll> NewScroll(Object content);
std::shared_ptr<Scroll> NewSideScroll(Object content);

// The frame drawn round a control that holds the keyboard: transparent until
// set on, then edged in "mark.focus".
class Ring {
 public:
  explicit Ring(float radius);
  // A stack of the control with the frame over it.
  Object Framed(Object control) const;
  void Set(bool on);
  bool On() const { return on_; }
  const std::shared_ptr<toolkit::Rectangle>& Frame() const { return frame_; }

 private:
  std::shared_ptr<toolkit::Rectangle> frame_;
  bool on_ = false;
};

// Of the places the view may stop at (tops, in order), the one nearest the
// aim, each held at most at end; of two equally near, the higher.
float StopNear(float aim, float end, const std::vector<float>& tops);

// A vertical area whose wheel steps stop at the top of one of the visible
// items of `rows`, its content. The aim keeps the distance the wheel asked
// for, so small notches add up rather than sticking at one row.
class RowScroll : public Scroll {
 public:
  explicit RowScroll(std::shared_ptr<toolkit::Container> rows);

  void Scrolled(const toolkit::ScrollEvent& e) override;
  float StopNear(float aim) const;
  // The top of every visible item of rows, in order.
  std::vector<float> Tops() const;
  // Where the wheel wants the view, before it stops at a row.
  float Aim() const { return aim_; }

 private:
  float End() const;

  std::shared_ptr<toolkit::Container> rows_;
  float aim_ = 0;
  float stood_ = 0;
};

std::shared_ptr<RowScroll> NewRowScroll(std::shared_ptr<toolkit::Container> rows);

// A layer that draws nothing, laid over a widget's objects, that takes only
// the wheel and hands it, scaled, to the widget's one scroll area. With none
// or several it hides, so the wheel goes on to the widget's own handling.
class WheelLayer : public toolkit::Widget, public toolkit::Scrollable {
 public:
  explicit WheelLayer(const std::vector<Object>& objects);

  // Looks among the objects for the toolkit's scroll areas.
  void Find(const std::vector<Object>& objects);
  std::shared_ptr<toolkit::Scroll> Area() const { return area_.lock(); }

  void Scrolled(const toolkit::ScrollEvent& e) override;
  bool WouldMove(const toolkit::ScrollEvent& e) const override;
  std::unique_ptr<toolkit::WidgetRenderer> CreateRenderer() override;

  // The height of the widget's own line, when it is not a line of body text.
  std::function<float()> line;

 private:
  std::weak_ptr<toolkit::Scroll> area_;
};

// A widget's renderer with a wheel layer over everything it draws.
class Wheeled : public toolkit::WrappingRenderer {
 public:
  explicit Wheeled(std::unique_ptr<toolkit::WidgetRenderer> inner);

  void Layout(toolkit::Size size) override;
  // The widget's objects followed by the layer; the layer looks for the
  // area again whenever the widget's objects changed.
  std::vector<Object> Objects() const override;
  const std::shared_ptr<WheelLayer>& Layer() const { return layer_; }

 private:
  std::shared_ptr<WheelLayer> layer_;
  mutable std::vector<Object> kept_;
};

std::unique_ptr<Wheeled> WithWheel(std::unique_ptr<toolkit::WidgetRenderer> inner);

}  // namespace vesk::parts
