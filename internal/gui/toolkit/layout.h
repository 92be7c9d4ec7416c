// Layouts: how a container places its objects. Hidden objects take no room.
// No layout puts a gap of its own between objects: every gap is an object
// the program places (the window's theme sets the toolkit's padding to 0).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "internal/gui/toolkit/object.h"

namespace vesk::toolkit {

class Layout {
 public:
  virtual ~Layout() = default;
  virtual void Arrange(const std::vector<Object>& objects, Size size) = 0;
  virtual Size MinSize(const std::vector<Object>& objects) const = 0;
  // The size the objects would take with all the room they would like.
  virtual Size NaturalSize(const std::vector<Object>& objects) const { return MinSize(objects); }
};

// Top to bottom, each at full width and its least height; expanding spacers
// share the height left over.
std::shared_ptr<Layout> VBoxLayout();
// Left to right, each at full height and its least width; expanding spacers
// share the width left over. (In both boxes an object that would rather be
// larger than its least, such as a cut text, gets up to that size as the
// room allows, the room short of it shared in proportion.)
std::shared_ptr<Layout> HBoxLayout();
// Every object over the whole size, the first drawn first.
std::shared_ptr<Layout> StackLayout();
// The edge objects at their least heights (top, bottom) and widths (left,
// right), a left or right edge that would rather be wider getting that as
// far as the middle keeps its least width; every other object fills the
// middle. Any of the four may be none.
std::shared_ptr<Layout> BorderLayout(Object top, Object bottom, Object left, Object right);
// Cells of one size, left to right, wrapping into rows at the width.
std::shared_ptr<Layout> GridWrapLayout(Size cell);
// Every object over the size less the insets.
std::shared_ptr<Layout> PaddedLayout(float top, float bottom, float left, float right);
// Pairs of objects as rows: the first of each pair in a column as wide as the
// widest of them, the second taking the rest of the width; a row is as high
// as the taller of its pair.
std::shared_ptr<Layout> FormLayout();
// A layout of the caller's: its least size and its placing, over the objects.
std::shared_ptr<Layout> CustomLayout(std::function<Size(const std::vector<Object>&)> min_size,
                                     std::function<void(const std::vector<Object>&, Size)> arrange);

// Shorthands for containers.
std::shared_ptr<Container> NewVBox(std::vector<Object> objects);
std::shared_ptr<Container> NewHBox(std::vector<Object> objects);
std::shared_ptr<Container> NewStack(std::vector<Object> objects);
std::shared_ptr<Container> NewBorder(Object top, Object bottom, Object left, Object right,
                                     std::vector<Object> middle);
std::shared_ptr<Container> NewGridWrap(Size cell, std::vector<Object> objects);
std::shared_ptr<Container> NewPadded(float top, float bottom, float left, float right, Object object);
std::shared_ptr<Container> NewForm(std::vector<Object> label_field_pairs);
std::shared_ptr<Container> NewWithoutLayout(std::vector<Object> objects);
std::shared_ptr<Spacer> NewSpacer();

}  // namespace vesk::toolkit
