// What the window's frame is given beside its screens: the brand at the top
// and foot of the sidebar, and the sample data the catalogue of controls
// shows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "internal/adapter/i18n/i18n.h"
#include "internal/gui/background/background.h"
#include "internal/gui/outward/outward.h"
#include "internal/gui/shell/shell.h"

namespace vesk::screens {

// The product's name, "v" and the tool version, the promise "sidebar.offline",
// and no links: the catalogue of controls' brand.
shell::Brand Brand(const i18n::Catalogue& text);
// Brand with the window's two links, the project page and the support page.
shell::Brand WindowBrand(const i18n::Catalogue& text, std::shared_ptr<outward::Desktop> desktop, background::Read read,
                         outward::Refused refused);

// Texts of every length and shape the catalogue of controls fills its
// controls with.
struct Samples {
  std::string Word;
  std::string Long;
  std::string Extreme;
  std::string Lines;  // a recipe of eleven lines
  std::vector<std::string> Values;
  std::vector<std::vector<std::string>> Table;  // a header row, then six
};
Samples CatalogueSamples();

}  // namespace vesk::screens
