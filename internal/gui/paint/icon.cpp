/*
 * Wraps an icon resource in an image whose least size is a square of the given size.
 */
#include "internal/gui/paint/icon.h"

namespace vesk::paint {

std::shared_ptr<toolkit::Image> Icon(std::string_view name, std::string_view token, float size) {
  auto image = std::make_shared<toolkit::Image>(IconResource(name, token, size));
  image->min_size = {size, size};
  return image;
}

}  // namespace vesk::paint
