/*
 * Works out where each object of a container goes and how much room the container needs. MinSize
 * and NaturalSize measure the objects without moving them, while Arrange moves and resizes them
 * inside a given size, counting from 0, 0. The layout classes stay private to the unnamed
 * namespace: callers get them from the factory functions near the end, or already joined to their
 * objects from the New functions. Measuring can depend on an earlier placing, as GridWrap keeps
 * its row count, and Box and Border place a second time when the first placing changed the heights
 * they relied on.
 */
#include "internal/gui/toolkit/layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vesk::toolkit {
namespace {

// A spacer stretches on one axis and can be fixed on the other, so the answer depends on the
// direction of the box. A spacer fixed along the box is measured and placed like an ordinary
// object.
bool Expands(const CanvasObject& o, bool vertical) {
  const auto* s = dynamic_cast<const Spacer*>(&o);
  if (s == nullptr) return false;
  return vertical ? !s->fix_vertical : !s->fix_horizontal;
}

// The largest of the shown objects' least (or natural) sizes on each axis.
Size Largest(const std::vector<Object>& objects, bool natural) {
  // The axes are taken separately, so the result may match no single object: 10 by 40 and 30 by 5
  // give 30 by 40. With nothing shown it stays at the default size.
  Size m;
  for (const auto& o : objects) {
    if (!o->Visible()) continue;
    const Size s = natural ? o->NaturalSize() : o->MinSize();
    m = {std::max(m.width, s.width), std::max(m.height, s.height)};
  }
  return m;
}

// Serves both directions: vertical_ picks the axis along which lengths are added up and shared
// out, and across it each shown object gets the full size. Arrange places a second time at most,
// so objects that keep changing their needs cannot make it loop.
class Box : public Layout {
 public:
  explicit Box(bool vertical) : vertical_(vertical) {}

  void Arrange(const std::vector<Object>& objects, Size size) override {
    // Text that wraps knows its height only once it has its width: when the
    // first placing changed what a column's objects need, they are placed
    // once more at those heights.
    if (Place(objects, size) && vertical_) Place(objects, size);
  }

 private:
  // Places the objects; true when one of them asks for another length now.
  bool Place(const std::vector<Object>& objects, Size size) {
    // Each object's least and wished-for length along the box.
    float least = 0, wished = 0;
    int spacers = 0;
    // Kept by object index. Hidden objects and expanding spacers stay at {0, 0}, so the loops over
    // lengths below need no test for them.
    std::vector<std::pair<float, float>> lengths(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
      const auto& o = objects[i];
      if (!o->Visible()) continue;
      if (Expands(*o, vertical_)) {
        ++spacers;
        continue;
      }
      const Size m = o->MinSize();
      const Size n = o->NaturalSize();
      const float lo = vertical_ ? m.height : m.width;
      // A natural length below the least is raised to it, which keeps hi - lo from going negative
      // in the sharing below.
      const float hi = std::max(lo, vertical_ ? n.height : n.width);
      lengths[i] = {lo, hi};
      least += lo;
      wished += hi;
    }
    const float along = vertical_ ? size.height : size.width;
    // Short of what is wished for, the room above the least is shared so
    // that the smaller wishes are met whole first and the largest gives way
    // (a long name is cut before the short words beside it): every object
    // gets its wish up to one cap, the cap as high as the room allows.
    float cap = std::numeric_limits<float>::infinity();
    // If every wish fits, the cap stays infinite and each object gets its full hi.
    if (wished > along) {
      std::vector<float> wishes;
      for (const auto& [lo, hi] : lengths) {
        if (hi > lo) wishes.push_back(hi - lo);
      }
      std::sort(wishes.begin(), wishes.end());
      // When even the least lengths do not fit, room is 0 and so is the cap: objects keep their
      // least lengths and run past the end instead of shrinking.
      float room = std::max(0.f, along - least);
      cap = 0;
      // Goes from the smallest wish up, asking whether all that are left could have this much.
      // With room 60 and wishes 10 and 80: 10 * 2 fits, leaving 50 and a cap of 10; 80 * 1 does
      // not fit, so the cap becomes 50. The objects then grow by 10 and 50, which uses up the 60.
      // The ascending sort is what makes one pass enough.
      for (size_t i = 0; i < wishes.size(); ++i) {
        const float left = static_cast<float>(wishes.size() - i);
        if (wishes[i] * left > room) {
          cap = room / left;
          break;
        }
        room -= wishes[i];
        cap = wishes[i];
      }
    }
    float fixed = 0;
    for (const auto& [lo, hi] : lengths) fixed += lo + std::min(hi - lo, cap);
    // Spacers get only what the capped lengths leave, so they shrink to nothing before an object
    // loses any of its wish. The test for spacers also keeps this from dividing by zero.
    const float share = spacers > 0 ? std::max(0.f, along - fixed) / spacers : 0;
    float at = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
      const auto& o = objects[i];
      if (!o->Visible()) continue;
      const auto [lo, hi] = lengths[i];
      const float len = Expands(*o, vertical_) ? share : lo + std::min(hi - lo, cap);
      if (vertical_) {
        o->Move({0, at});
        o->Resize({size.width, len});
      } else {
        o->Move({at, 0});
        o->Resize({len, size.height});
      }
      at += len;
    }
    // Resizing may have changed what an object needs, so the least lengths are asked for again and
    // compared with the ones used above. A wrapping grid does this: four cells of 30 by 20 first
    // ask for a height of 20, but for 80 once placed at a width of 30. Expanding spacers are
    // skipped because their entry holds no measured length.
    for (size_t i = 0; i < objects.size(); ++i) {
      const auto& o = objects[i];
      if (!o->Visible() || Expands(*o, vertical_)) continue;
      const Size m = o->MinSize();
      if ((vertical_ ? m.height : m.width) != lengths[i].first) return true;
    }
    return false;
  }

 public:
  Size NaturalSize(const std::vector<Object>& objects) const override { return Sum(objects, true); }
  Size MinSize(const std::vector<Object>& objects) const override { return Sum(objects, false); }

 private:
  // Adds up along the box and takes the largest across it, matching how Place spends the room.
  // Expanding spacers count here with their own sizes, though Place gives them only what is left
  // over.
  Size Sum(const std::vector<Object>& objects, bool natural) const {
    Size m;
    for (const auto& o : objects) {
      if (!o->Visible()) continue;
      const Size s = natural ? o->NaturalSize() : o->MinSize();
      if (vertical_) {
        m.width = std::max(m.width, s.width);
        m.height += s.height;
      } else {
        m.width += s.width;
        m.height = std::max(m.height, s.height);
      }
    }
    return m;
  }

  bool vertical_;
};

class Stack : public Layout {
 public:
  // Hidden objects are placed too, though Largest leaves them out of the measured sizes.
  void Arrange(const std::vector<Object>& objects, Size size) override {
    for (const auto& o : objects) {
      o->Move({0, 0});
      o->Resize(size);
    }
  }
  Size MinSize(const std::vector<Object>& objects) const override { return Largest(objects, false); }
  Size NaturalSize(const std::vector<Object>& objects) const override { return Largest(objects, true); }
};

// Holds its edges by pointer besides getting them in the object list, and tells them from the
// middle by comparing pointers. An edge therefore has to be the same object in both, as NewBorder
// sees to; otherwise the copy in the list would be laid out as part of the middle.
class Border : public Layout {
 public:
  Border(Object top, Object bottom, Object left, Object right)
      : top_(std::move(top)), bottom_(std::move(bottom)), left_(std::move(left)), right_(std::move(right)) {}

  void Arrange(const std::vector<Object>& objects, Size size) override {
    // A top or bottom that wraps knows its height only at its width.
    const float top = Shown(top_) ? top_->MinSize().height : 0;
    const float bottom = Shown(bottom_) ? bottom_->MinSize().height : 0;
    // The heights above must be read before this call, since placing is what may change them.
    // Place reads them afresh, so the second run uses the new ones.
    Place(objects, size);
    if ((Shown(top_) && top_->MinSize().height != top) || (Shown(bottom_) && bottom_->MinSize().height != bottom)) {
      Place(objects, size);
    }
  }

  void Place(const std::vector<Object>& objects, Size size) {
    const float top = Shown(top_) ? top_->MinSize().height : 0;
    const float bottom = Shown(bottom_) ? bottom_->MinSize().height : 0;
    float left = Shown(left_) ? left_->MinSize().width : 0;
    float right = Shown(right_) ? right_->MinSize().width : 0;
    {
      // An edge that would rather be wider grows into what the middle leaves.
      const float wl = Shown(left_) ? std::max(left, left_->NaturalSize().width) : 0;
      const float wr = Shown(right_) ? std::max(right, right_->NaturalSize().width) : 0;
      // Going in only when some edge wants more also keeps the divisor below above zero, as wl and
      // wr are never less than left and right.
      if (wl > left || wr > right) {
        const float middle = Largest(Middle(objects), false).width;
        const float room = std::max(0.f, size.width - middle - left - right);
        // Both edges get the same fraction of their wish. At width 80 with a middle of 40, edges
        // of 10 and 10 that would like 40 and 20 have 20 to share out of 40 wanted: part is 0.5,
        // they become 25 and 15, and the middle keeps its 40.
        const float part = std::min(1.f, room / (wl - left + wr - right));
        left += (wl - left) * part;
        right += (wr - right) * part;
      }
    }
    const float middle_h = std::max(0.f, size.height - top - bottom);
    if (Shown(top_)) {
      top_->Move({0, 0});
      top_->Resize({size.width, top});
    }
    if (Shown(bottom_)) {
      bottom_->Move({0, size.height - bottom});
      bottom_->Resize({size.width, bottom});
    }
    if (Shown(left_)) {
      left_->Move({0, top});
      left_->Resize({left, middle_h});
    }
    if (Shown(right_)) {
      right_->Move({size.width - right, top});
      right_->Resize({right, middle_h});
    }
    // All middle objects get the same rectangle, one over the other as in a stack.
    for (const auto& o : objects) {
      if (!o->Visible() || IsEdge(o)) continue;
      o->Move({left, top});
      o->Resize({std::max(0.f, size.width - left - right), middle_h});
    }
  }

  Size MinSize(const std::vector<Object>& objects) const override { return Sized(objects, false); }
  Size NaturalSize(const std::vector<Object>& objects) const override { return Sized(objects, true); }

 private:
  std::vector<Object> Middle(const std::vector<Object>& objects) const {
    std::vector<Object> m;
    for (const auto& o : objects) {
      if (!IsEdge(o)) m.push_back(o);
    }
    return m;
  }
  Size Sized(const std::vector<Object>& objects, bool natural) const {
    const Size middle = Largest(Middle(objects), natural);
    auto of = [natural](const Object& o) { return !Shown(o) ? Size{} : natural ? o->NaturalSize() : o->MinSize(); };
    const Size l = of(left_), r = of(right_), t = of(top_), b = of(bottom_);
    // Left, middle and right stand side by side, so their widths add up, while top and bottom span
    // the whole width and only matter when wider than that row. Heights work the other way round.
    const float row_w = l.width + middle.width + r.width;
    const float row_h = std::max({l.height, middle.height, r.height});
    return {std::max({row_w, t.width, b.width}), t.height + row_h + b.height};
  }
  // The null test comes first, which is what lets any edge be left out.
  static bool Shown(const Object& o) { return o && o->Visible(); }
  bool IsEdge(const Object& o) const { return o == top_ || o == bottom_ || o == left_ || o == right_; }
  Object top_, bottom_, left_, right_;
};

// Its height depends on its width, which MinSize is not told, so Arrange leaves the row count in
// rows_ for it. Until the first placing the grid asks for a single row.
class GridWrap : public Layout {
 public:
  // Raising the cell to at least 1 each way keeps the division by its width in Arrange away from
  // zero.
  explicit GridWrap(Size cell) : cell_{std::max(1.f, cell.width), std::max(1.f, cell.height)} {}

  void Arrange(const std::vector<Object>& objects, Size size) override {
    // At least one column, even when the width is less than a cell; i / across relies on it.
    const int across = std::max(1, static_cast<int>(std::floor(size.width / cell_.width)));
    int i = 0;
    for (const auto& o : objects) {
      if (!o->Visible()) continue;
      o->Move({static_cast<float>(i % across) * cell_.width, static_cast<float>(i / across) * cell_.height});
      o->Resize(cell_);
      // Counts shown objects only, so a hidden one leaves no empty cell.
      ++i;
    }
    // Rounds up: 5 objects with 3 across give (5 + 2) / 3 = 2 rows. With nothing shown the
    // division gives 0, which is raised to 1.
    rows_ = std::max(1, (i + across - 1) / across);
  }

  // One cell wide; as high as the rows the last placing needed.
  Size MinSize(const std::vector<Object>& objects) const override {
    const bool any = std::any_of(objects.begin(), objects.end(), [](const Object& o) { return o->Visible(); });
    if (!any) return {};
    return {cell_.width, cell_.height * static_cast<float>(rows_)};
  }

 private:
  Size cell_;
  int rows_ = 1;
};

// The insets come in the order top, bottom, left, right. They count towards the size even when
// every object is hidden.
class Padded : public Layout {
 public:
  Padded(float top, float bottom, float left, float right) : t_(top), b_(bottom), l_(left), r_(right) {}
  void Arrange(const std::vector<Object>& objects, Size size) override {
    for (const auto& o : objects) {
      o->Move({l_, t_});
      o->Resize({std::max(0.f, size.width - l_ - r_), std::max(0.f, size.height - t_ - b_)});
    }
  }
  Size MinSize(const std::vector<Object>& objects) const override {
    const Size m = Largest(objects, false);
    return {m.width + l_ + r_, m.height + t_ + b_};
  }
  Size NaturalSize(const std::vector<Object>& objects) const override {
    const Size m = Largest(objects, true);
    return {m.width + l_ + r_, m.height + t_ + b_};
  }

 private:
  float t_, b_, l_, r_;
};

// Takes the list as label, field, label, field, so the order of the objects carries the meaning. A
// last object without a partner is neither measured nor placed.
class Form : public Layout {
 public:
  void Arrange(const std::vector<Object>& objects, Size size) override {
    const float label_w = LabelWidth(objects);
    float y = 0;
    // Writing the bound as i + 1 < size, not i < size - 1, keeps an empty list from wrapping round
    // the unsigned size.
    for (size_t i = 0; i + 1 < objects.size(); i += 2) {
      const auto& label = objects[i];
      const auto& field = objects[i + 1];
      // A row goes away only when both its objects are hidden; with one still shown it keeps its
      // place and that one's height.
      if (!label->Visible() && !field->Visible()) continue;
      const float h = RowHeight(label, field);
      label->Move({0, y});
      label->Resize({label_w, h});
      field->Move({label_w, y});
      field->Resize({std::max(0.f, size.width - label_w), h});
      y += h;
    }
  }
  Size MinSize(const std::vector<Object>& objects) const override {
    float field_w = 0, h = 0;
    for (size_t i = 0; i + 1 < objects.size(); i += 2) {
      if (!objects[i]->Visible() && !objects[i + 1]->Visible()) continue;
      if (objects[i + 1]->Visible()) field_w = std::max(field_w, objects[i + 1]->MinSize().width);
      h += RowHeight(objects[i], objects[i + 1]);
    }
    return {LabelWidth(objects) + field_w, h};
  }

 private:
  static float LabelWidth(const std::vector<Object>& objects) {
    float w = 0;
    for (size_t i = 0; i + 1 < objects.size(); i += 2) {
      if (objects[i]->Visible()) w = std::max(w, objects[i]->MinSize().width);
    }
    return w;
  }
  static float RowHeight(const Object& label, const Object& field) {
    return std::max(label->Visible() ? label->MinSize().height : 0.f,
                    field->Visible() ? field->MinSize().height : 0.f);
  }
};

// Both functions must be set, since calling an empty std::function throws. The natural size is the
// base class's, which is the least size again.
class Custom : public Layout {
 public:
  Custom(std::function<Size(const std::vector<Object>&)> m, std::function<void(const std::vector<Object>&, Size)> a)
      : min_(std::move(m)), arrange_(std::move(a)) {}
  void Arrange(const std::vector<Object>& objects, Size size) override { arrange_(objects, size); }
  Size MinSize(const std::vector<Object>& objects) const override { return min_(objects); }

 private:
  std::function<Size(const std::vector<Object>&)> min_;
  std::function<void(const std::vector<Object>&, Size)> arrange_;
};

}  // namespace

std::shared_ptr<Layout> VBoxLayout() { return std::make_shared<Box>(true); }
std::shared_ptr<Layout> HBoxLayout() { return std::make_shared<Box>(false); }
std::shared_ptr<Layout> StackLayout() { return std::make_shared<Stack>(); }
std::shared_ptr<Layout> BorderLayout(Object top, Object bottom, Object left, Object right) {
  return std::make_shared<Border>(std::move(top), std::move(bottom), std::move(left), std::move(right));
}
std::shared_ptr<Layout> GridWrapLayout(Size cell) { return std::make_shared<GridWrap>(cell); }
std::shared_ptr<Layout> PaddedLayout(float top, float bottom, float left, float right) {
  return std::make_shared<Padded>(top, bottom, left, right);
}
std::shared_ptr<Layout> FormLayout() { return std::make_shared<Form>(); }
std::shared_ptr<Layout> CustomLayout(std::function<Size(const std::vector<Object>&)> min_size,
                                     std::function<void(const std::vector<Object>&, Size)> arrange) {
  return std::make_shared<Custom>(std::move(min_size), std::move(arrange));
}

std::shared_ptr<Container> NewVBox(std::vector<Object> objects) {
  return std::make_shared<Container>(VBoxLayout(), std::move(objects));
}
std::shared_ptr<Container> NewHBox(std::vector<Object> objects) {
  return std::make_shared<Container>(HBoxLayout(), std::move(objects));
}
std::shared_ptr<Container> NewStack(std::vector<Object> objects) {
  return std::make_shared<Container>(StackLayout(), std::move(objects));
}
std::shared_ptr<Container> NewBorder(Object top, Object bottom, Object left, Object right,
                                     std::vector<Object> middle) {
  // In reading order, which the keyboard's Tab follows: top, left, middle,
  // right, bottom.
  std::vector<Object> all;
  // Edges that are none are left out here because the layouts call Visible on each object in the
  // list without a null test. The middle objects are added unchecked, so they must not be null.
  for (const Object& o : {top, left}) {
    if (o) all.push_back(o);
  }
  all.insert(all.end(), middle.begin(), middle.end());
  for (const Object& o : {right, bottom}) {
    if (o) all.push_back(o);
  }
  // The edges are copied, not moved, so that the layout and the list share the same objects and
  // IsEdge can match them.
  return std::make_shared<Container>(BorderLayout(top, bottom, left, right), std::move(all));
}
std::shared_ptr<Container> NewGridWrap(Size cell, std::vector<Object> objects) {
  return std::make_shared<Container>(GridWrapLayout(cell), std::move(objects));
}
std::shared_ptr<Container> NewPadded(float top, float bottom, float left, float right, Object object) {
  return std::make_shared<Container>(PaddedLayout(top, bottom, left, right), std::vector<Object>{std::move(object)});
}
std::shared_ptr<Container> NewForm(std::vector<Object> label_field_pairs) {
  return std::make_shared<Container>(FormLayout(), std::move(label_field_pairs));
}
std::shared_ptr<Container> NewWithoutLayout(std::vector<Object> objects) {
  // With no layout set, the objects stay where the caller moved them.
  return std::make_shared<Container>(nullptr, std::move(objects));
}
std::shared_ptr<Spacer> NewSpacer() { return std::make_shared<Spacer>(); }

}  // namespace vesk::toolkit
