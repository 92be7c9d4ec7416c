/*
 * Builds layout objects out of toolkit containers, turning step names into lengths through
 * theme::StepOf. Gaps are real objects: Spaced slips fixed rectangles between neighbours before a
 * box is made. TrailOrUnder and BesideOrUnder choose between one line and two, using a width
 * shared by their closures. Arranging stores that width and measuring reads it, so the least
 * height suits a new width only once the container has been placed at it.
 */
#include "internal/gui/paint/box.h"

#include <algorithm>

#include "internal/gui/theme/theme.h"

namespace vesk::paint {
namespace {

// The objects with a fixed rectangle between each neighbouring pair.
std::vector<Object> Spaced(std::vector<Object> objects, float width, float height) {
  std::vector<Object> out;
  // Gaps number one fewer than the objects, so twice the count is enough room without regrowing.
  out.reserve(objects.size() * 2);
  for (auto& o : objects) {
    // The gap goes in before an object, and only when one is already there, so an empty or
    // single-object list gets none.
    if (!out.empty()) out.push_back(Space(width, height));
    out.push_back(std::move(o));
  }
  return out;
}

}  // namespace

Object Column(std::string_view step, std::vector<Object> objects) {
  return toolkit::NewVBox(Spaced(std::move(objects), 0, theme::StepOf(step)));
}

Object Row(std::string_view step, std::vector<Object> objects) {
  return toolkit::NewHBox(Spaced(std::move(objects), theme::StepOf(step), 0));
}

Object Lead(Object leading, Object rest) { return toolkit::NewBorder(nullptr, nullptr, leading, nullptr, {rest}); }

Object Trail(Object rest, Object trailing) { return toolkit::NewBorder(nullptr, nullptr, nullptr, trailing, {rest}); }

Object TrailOrUnder(std::string_view step, Object rest, Object trailing) {
  const float gap = theme::StepOf(step);
  // The width of the last placing: the least height follows it, as a
  // wrapped text's does.
  auto width = std::make_shared<float>(-1);
  // A negative width means nothing has been placed yet and counts as fitting, so the first measure
  // is of the single line. The rest is judged by its natural width rather than its least, which
  // may be smaller. An exact fit stays on one line.
  auto fits = [gap, width](const std::vector<Object>& o) {
    const float both = o[0]->NaturalSize().width + gap + o[1]->MinSize().width;
    return *width < 0 || *width >= both;
  };
  auto least = [gap, fits](const std::vector<Object>& o) {
    const toolkit::Size r = o[0]->MinSize(), t = o[1]->MinSize();
    const float line = std::max(r.height, t.height);
    if (fits(o)) return toolkit::Size{r.width + gap + t.width, line};
    return toolkit::Size{std::max(r.width, t.width), line + gap + t.height};
  };
  // The width must be stored before fits is asked, since fits reads it; the closures are copied,
  // but the shared pointer keeps them on one value.
  auto arrange = [gap, width, fits](const std::vector<Object>& o, toolkit::Size size) {
    *width = size.width;
    const toolkit::Size t = o[1]->MinSize();
    if (fits(o)) {
      o[0]->Move({0, 0});
      o[0]->Resize({std::max(0.f, size.width - t.width - gap), size.height});
      o[1]->Move({size.width - t.width, 0});
      o[1]->Resize({t.width, size.height});
      return;
    }
    // The rest takes all the height above the trailing object. With a line of 34, a gap of 8 and a
    // trailing height of 34, the least height is 76 and top is 76 - 34 - 8 = 34, the line again.
    const float top = std::max(0.f, size.height - t.height - gap);
    o[0]->Move({0, 0});
    o[0]->Resize({size.width, top});
    // A place narrower than the trailing object would give a negative x, so it starts at 0 and is
    // cut to the width instead.
    o[1]->Move({std::max(0.f, size.width - t.width), top + gap});
    o[1]->Resize({std::min(size.width, t.width), t.height});
  };
  return std::make_shared<toolkit::Container>(toolkit::CustomLayout(least, arrange),
                                              std::vector<Object>{std::move(rest), std::move(trailing)});
}

Object BesideOrUnder(std::string_view step, Object first, Object second) {
  const float gap = theme::StepOf(step);
  // The width of the last placing, as in TrailOrUnder.
  auto width = std::make_shared<float>(-1);
  auto fits = [gap, width](const std::vector<Object>& o) {
    return *width < 0 || *width >= o[0]->MinSize().width + gap + o[1]->MinSize().width;
  };
  auto least = [gap, fits](const std::vector<Object>& o) {
    const toolkit::Size f = o[0]->MinSize(), s = o[1]->MinSize();
    if (fits(o)) return toolkit::Size{f.width + gap + s.width, std::max(f.height, s.height)};
    return toolkit::Size{std::max(f.width, s.width), f.height + gap + s.height};
  };
  auto arrange = [gap, width, fits](const std::vector<Object>& o, toolkit::Size size) {
    *width = size.width;
    const toolkit::Size f = o[0]->MinSize(), s = o[1]->MinSize();
    o[0]->Move({0, 0});
    o[0]->Resize({std::min(size.width, f.width), f.height});
    if (fits(o)) {
      o[1]->Move({f.width + gap, 0});
    } else {
      o[1]->Move({0, f.height + gap});
    }
    // The cut only matters when the second object is under the first; beside it, fits has already
    // found room for its whole width.
    o[1]->Resize({std::min(size.width, s.width), s.height});
  };
  return std::make_shared<toolkit::Container>(toolkit::CustomLayout(least, arrange),
                                              std::vector<Object>{std::move(first), std::move(second)});
}

Object Middle(Object object) { return toolkit::NewVBox({Spacer(), std::move(object), Spacer()}); }

Object On(Object ground, Object object) { return toolkit::NewStack({std::move(ground), std::move(object)}); }

Object Grid(toolkit::Size cell, std::vector<Object> objects) {
  return toolkit::NewGridWrap({std::max(1.f, cell.width), std::max(1.f, cell.height)}, std::move(objects));
}

Object Pad(std::string_view top, std::string_view bottom, std::string_view left, std::string_view right,
           Object object) {
  return toolkit::NewPadded(theme::StepOf(top), theme::StepOf(bottom), theme::StepOf(left), theme::StepOf(right),
                            std::move(object));
}

Object PadAll(std::string_view step, Object object) { return Pad(step, step, step, step, std::move(object)); }

Object PadLeft(std::string_view step, Object object) {
  // Pad takes names, and an unknown name becomes "tight" rather than nothing, so the bare sides
  // are given as plain zeros.
  return toolkit::NewPadded(0, 0, theme::StepOf(step), 0, std::move(object));
}

Object AtLeast(float width, float height, Object object) {
  // A stack is as large as its largest member on each side: 100 by 34 under an object of 10 by 50
  // gives 100 by 50.
  return toolkit::NewStack({Space(width, height), std::move(object)});
}

Object Space(float width, float height) {
  auto r = std::make_shared<toolkit::Rectangle>();
  r->min_size = {width, height};
  return r;
}

Object Gap(std::string_view step) { return Space(0, theme::StepOf(step)); }

Object Spacer() { return toolkit::NewSpacer(); }

Object Clear() { return std::make_shared<toolkit::Rectangle>(); }

}  // namespace vesk::paint
