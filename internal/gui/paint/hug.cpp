/*
 * Stacks two objects in a container with a custom layout that works out the split from least
 * heights at each arrangement.
 */
#include "internal/gui/paint/hug.h"

#include <algorithm>

#include "internal/gui/toolkit/layout.h"

namespace vesk::paint {

toolkit::Object HugOver(toolkit::Object area, toolkit::Object wanted, float floor, toolkit::Object rest,
                        float around) {
  auto min_size = [floor](const std::vector<toolkit::Object>& o) -> toolkit::Size {
    const toolkit::Size a = o[0]->MinSize(), r = o[1]->MinSize();
    return {std::max(a.width, r.width), a.height + std::max(floor, r.height)};
  };
  // Wanted is only measured here, never placed. In a height of 400 with floor 100, wanted 250 and
  // around 20, the area gets 270 and the rest 130, provided neither has a larger least height.
  auto arrange = [floor, wanted, around](const std::vector<toolkit::Object>& o, toolkit::Size size) {
    const float kept = std::max(floor, o[1]->MinSize().height);
    const float room = size.height - kept;
    const float tall = std::min(std::max(room, o[0]->MinSize().height), wanted->MinSize().height + around);
    const float high = std::max(0.f, std::min(tall, size.height));
    o[0]->Move({0, 0});
    o[0]->Resize({size.width, high});
    o[1]->Move({0, high});
    o[1]->Resize({size.width, std::max(0.f, size.height - high)});
  };
  return std::make_shared<toolkit::Container>(toolkit::CustomLayout(min_size, arrange),
                                              std::vector<toolkit::Object>{std::move(area), std::move(rest)});
}

}  // namespace vesk::paint
