// The window's content: the sidebar frame with its five screens and the
// services they are made from, or, with "-catalogue", the catalogue of
// controls under the product's brand. Also Ctrl+K, which opens "Quick value".
//
// Plugging a screen in. Every screen is built in plug() (frame.cpp) from the
// Services below, one line a screen; until a screen's own module exists its
// line is the empty page, so its sidebar row opens an empty page and takes no
// dropped files. A screen module plugs itself in by
//   1. giving a function that makes its View from the Services, e.g.
//      View recipescreen::View(const guientry::Services&), or building the
//      View inline from its own New;
//   2. replacing its one line in plug(), e.g.
//        v.recipe = emptyPage();   becomes   v.recipe = recipescreen::View(s);
//   3. adding its module to vesk_guientry's DEPS.
// The sidebar rows, their order, icons and groups, and the routing of drops
// (the first dropped local file's path to View::dropped) stay as they are.
// The catalogue of controls plugs in the same way in catalogueFrame().
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cmd/vesk-gui/launch.h"
#include "cmd/vesk-gui/software.h"
#include "internal/adapter/i18n/i18n.h"
#include "internal/domain/catalog/catalog.h"
#include "internal/fault/fault.h"
#include "internal/gui/background/background.h"
#include "internal/gui/kept/kept.h"
#include "internal/gui/outward/outward.h"
#include "internal/gui/screens/screens.h"
#include "internal/gui/shell/shell.h"
#include "internal/gui/toolkit/app.h"
#include "internal/license/license.h"
#include "internal/version/version.h"

namespace vesk::guientry {

// What the screens are made from.
struct Services {
  i18n::Catalogue text;
  std::shared_ptr<toolkit::AppWindow> window;
  toolkit::Clipboard* clipboard = nullptr;
  // Opens web pages.
  std::shared_ptr<outward::Desktop> desktop;
  background::Work work;
  // The toolkit's information dialog over the window.
  outward::Refused refused;
  std::shared_ptr<outward::Folders> folders;
  // The built-in damage catalog.
  std::shared_ptr<const catalog::Catalog> damage;
  // The person's home folder, when it can be found; output folders are
  // shown relative to it.
  std::optional<std::string> home;
  // The About screen's.
  license::Report report;
  version::Set versions;
  bool software = false;
  // What the start-up said of the software renderer asked for; empty when
  // none was asked for.
  std::string renderer;
  kept::Store* kept = nullptr;
};

// What a screen gives the frame: its whole content, and what it does with the
// path of the first local file dropped on it (empty: it takes no files).
struct View {
  toolkit::Object content;
  std::function<void(const std::string& path)> dropped;
};

struct Views {
  View quick, take, recipe, results, about;
};

// A page with nothing on it, for a screen that is not built yet.
View emptyPage();
// Every screen made from the services; the seam above.
Views plug(const Services& s);

// The five sidebar records in their order, named, with icons and groups.
std::vector<shell::Screen> sidebar(const i18n::Catalogue& text, const Views& views);

// The damage catalog the program carries.
using DamageCatalog = std::function<fault::Result<catalog::Catalog>()>;

// The sidebar frame of the five screens. The one failure is a built-in damage
// catalog that cannot be read.
fault::Result<std::shared_ptr<shell::Shell>> assemble(const i18n::Catalogue& text,
                                                      std::shared_ptr<toolkit::AppWindow> window, toolkit::App& app,
                                                      bool software, kept::Store& kept, const background::Work& work,
                                                      const DamageCatalog& damage, std::string renderer = {});

// The catalogue of controls: its frame under Brand, with the samples. The one
// failure is a control the catalogue lists in a state it cannot take.
fault::Result<std::shared_ptr<shell::Shell>> catalogueFrame(const i18n::Catalogue& text, const shell::Brand& brand,
                                                            const screens::Samples& samples);

// What the entry hands the frame.
struct Framing {
  const Launch& launch;
  const Renderer& renderer;
  const i18n::Catalogue& text;
  const background::Work& work;
  toolkit::App& app;
  std::shared_ptr<toolkit::AppWindow> window;
  kept::Store& kept;
};
fault::Result<std::shared_ptr<shell::Shell>> frameFor(const Framing& f);

// Ctrl+K on the window opens the first screen named "screen.quick"; with no
// such screen it does nothing.
void revealOnShortcut(toolkit::AppWindow& window, const std::shared_ptr<shell::Shell>& shell,
                      const i18n::Catalogue& text);

}  // namespace vesk::guientry
