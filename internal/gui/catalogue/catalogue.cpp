/*
 * Gives each page number its controls from the register and builds the catalogue's frame out of
 * all the pages. Frame walks the page numbers in order, has page() build each one from controlsOf,
 * and hands the finished screens to the shell. The first page that fails to build ends the whole,
 * and its error goes to the caller.
 */
#include "internal/gui/catalogue/catalogue.h"

namespace vesk::catalogue {

std::vector<control> controlsOf(int p) {
  switch (p) {
    case PageButtons: return buttons();
    case PageChoosers: return choosers();
    case PageChecks: return checks();
    case PageText: return texts();
    case PageLines: return editors();
    case PageLists: return lists();
    case PageValues: return values();
    case PageAreas: return areas();
    case PageCommands: return commands();
    case PageQuestions: return questions();
    default: return {};
  }
}

fault::Result<std::shared_ptr<shell::Shell>> Frame(const i18n::Catalogue& text, shell::Brand brand,
                                                   const Samples& samples) {
  struct listed {
    const char* key;
    const char* icon;
  };
  // Indexed by the page number, like the switch in controlsOf: the order must follow the Page
  // enum, or a sidebar row would carry another page's name and icon.
  static constexpr listed pages[PageCount] = {
      {"catalogue.page.buttons", "play"},          {"catalogue.page.choosers", "chevrons-up-down"},
      {"catalogue.page.checks", "check"},          {"catalogue.page.text", "file-code"},
      {"catalogue.page.lines", "file-cog"},        {"catalogue.page.lists", "clipboard-check"},
      {"catalogue.page.values", "copy"},           {"catalogue.page.areas", "chevron-down"},
      {"catalogue.page.commands", "code-xml"},     {"catalogue.page.questions", "info"},
  };
  brand.Promise = text.T("catalogue.promise");
  const std::string group = text.T("catalogue.group");
  std::vector<shell::Screen> screens;
  for (int p = 0; p < PageCount; ++p) {
    auto area = page(text, samples, controlsOf(p));
    if (!area) return fault::Fail(area.error());
    // Tab passes a page by while it fits the window.
    (*area)->StopOnlyWhenItScrolls();
    screens.push_back({text.T(pages[p].key), (*area)->Framed(), pages[p].icon, group, {}});
  }
  return shell::New(std::move(screens), std::move(brand));
}

}  // namespace vesk::catalogue
