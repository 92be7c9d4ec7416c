/*
 * Builds what the window shows. frameFor chooses between the catalogue of controls and the
 * five-screen frame; for the latter, assemble fills a Services, plug turns it into Views, and
 * sidebar gives each view its name, icon, group and drop handler before the shell is made.
 * Services has to be filled before plug runs, because the screens take what they need as they are
 * made. revealOnShortcut comes last, as it needs a finished shell. Callbacks hold the window, the
 * shell and the recipe view weakly, so a late call finds nothing and does nothing.
 */
#include "cmd/vesk-gui/frame.h"

#include <cstdlib>

#include "cmd/vesk-gui/words.h"
#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/gui/about/about.h"
#include "internal/gui/catalogue/catalogue.h"
#include "internal/gui/manifestview/face.h"
#include "internal/gui/outward/system.h"
#include "internal/gui/parts/button.h"
#include "internal/gui/quickview/view.h"
#include "internal/gui/recipeview/recipeview.h"
#include "internal/gui/takeview/view.h"
#include "internal/gui/toolkit/dialog.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::guientry {
namespace {

// An unset HOME and an empty one both give nullopt, so the recipe screen is never told to count
// from an empty folder name.
std::optional<std::string> homeFolder() {
  if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') return std::string(h);
  return std::nullopt;
}

// The drop handler of a screen that reads the first dropped file.
shell::Drop firstFileTo(std::function<void(const std::string&)> dropped) {
  // An empty handler stays empty. Wrapped, it would look like a screen that takes files, and the
  // first drop would call an empty std::function, which throws.
  if (!dropped) return {};
  return [dropped = std::move(dropped)](const std::vector<std::string>& files) {
    // A drop without a local file, such as one web address, gives no path and is ignored.
    if (auto path = shell::FirstFile(files)) dropped(*path);
  };
}

// The screens' open-folder buttons are the window's own buttons.
toolkit::Object folderButton(const std::string& label, const std::string& icon, background::Action tapped) {
  auto b = parts::NewButton(label, std::move(tapped));
  b->Icon = icon;
  return b;
}

// The window is not kept alive by what shows a dialog over it.
outward::Refused refusedOver(const std::shared_ptr<toolkit::AppWindow>& window) {
  return [w = std::weak_ptr<toolkit::AppWindow>(window)](const std::string& title, const std::string& message) {
    // A refusal that comes after the window has gone is dropped without a message.
    if (auto open = w.lock()) toolkit::ShowInformation(title, message, open);
  };
}

// The recipe screen, checking and writing through the built-in catalog.
View recipeScreen(const Services& s) {
  // Both pointers are dereferenced below. Services made without them, as a default Services is,
  // get a blank page that takes no files.
  if (!s.damage || !s.folders) return {toolkit::NewStack({}), {}};
  auto view = recipeview::View::New(s.text, recipeview::Checker(*s.damage), recipeview::Writer(), s.work, *s.folders,
                                    s.window);
  view->OfferLayersOf(*s.damage);
  view->CopyCommandTo(s.clipboard);
  if (s.home) view->CountFrom(*s.home);
  std::weak_ptr<recipeview::View> weak = view;
  return {recipeview::Holding(view), [weak](const std::string& path) {
            if (auto v = weak.lock()) v->Dropped({path});
          }};
}

}  // namespace

View emptyPage() { return {toolkit::NewStack({}), {}}; }

// Only take and recipe get a drop function here. Pointers in Services may be null: recipeScreen
// checks its own, and the About line checks kept before dereferencing it.
Views plug(const Services& s) {
  Views v;
  v.quick = {quickview::Screen(s.text, s.clipboard, s.work.Read), {}};
  auto take = takeview::New(s.text, s.window, s.damage, s.work, s.folders, s.clipboard);
  v.take = {take->Content(), [take](const std::string& path) { take->Dropped({path}); }};
  v.recipe = recipeScreen(s);
  v.results = {manifestview::Owning(manifestview::New(s.text, s.window, manifestview::FileReaders(), s.work.Read,
                                                      s.clipboard)),
               {}};
  v.about = {about::Content(s.text, s.report, s.versions, s.software, about::WindowSaver(s.text, s.window, s.work.Read),
                            s.kept ? about::KeptBy(*s.kept) : nullptr, s.renderer),
             {}};
  return v;
}

// A record's place in this list is the index the shell opens it by, so Recipe is 2. The
// "screen.quick" name must come from the same key that revealOnShortcut looks up.
std::vector<shell::Screen> sidebar(const i18n::Catalogue& text, const Views& views) {
  const std::string make = text.T("sidebar.group.make");
  return {
      {text.T("screen.quick"), views.quick.content, "zap", make, {}},
      {text.T("screen.take"), views.take.content, "file-x", make, firstFileTo(views.take.dropped)},
      {text.T("screen.recipe"), views.recipe.content, "file-cog", make, firstFileTo(views.recipe.dropped)},
      {text.T("screen.manifest"), views.results.content, "clipboard-check", text.T("sidebar.group.check"), {}},
      {text.T("screen.about"), views.about.content, "info", "", {}},
  };
}

fault::Result<std::shared_ptr<shell::Shell>> assemble(const i18n::Catalogue& text,
                                                      std::shared_ptr<toolkit::AppWindow> window, toolkit::App& app,
                                                      bool software, kept::Store& kept, const background::Work& work,
                                                      const DamageCatalog& damage, std::string renderer) {
  // The clipboard and the store go in as bare pointers, so app and kept must outlive the screens
  // made here.
  Services s;
  s.text = text;
  s.window = window;
  s.clipboard = &app.GetClipboard();
  s.desktop = outward::DesktopOf(app);
  s.work = work;
  s.refused = refusedOver(window);
  // Reads s.refused, so it must follow the line that sets it; earlier, the folders would be given
  // an empty callback.
  s.folders = std::make_shared<outward::Folders>(outward::NewFolders(
      text, outward::NewFileManager(outward::ShowInFileManager), work.Read, s.refused, folderButton));
  auto read = damage();
  if (!read) return fault::Fail(fault::Wrap(fault::Kind::Runtime, read.error(), "this build cannot read its own catalog of damage"));
  s.damage = std::make_shared<const catalog::Catalog>(std::move(*read));
  s.home = homeFolder();
  s.report = license::WindowReport();
  s.versions = version::Current();
  s.software = software;
  s.renderer = std::move(renderer);
  s.kept = &kept;
  const Views views = plug(s);
  return shell::New(sidebar(text, views), screens::WindowBrand(text, s.desktop, work.Read, s.refused));
}

fault::Result<std::shared_ptr<shell::Shell>> catalogueFrame(const i18n::Catalogue& text, const shell::Brand& brand,
                                                            const screens::Samples& samples) {
  return catalogue::Frame(text, brand, samples);
}

fault::Result<std::shared_ptr<shell::Shell>> frameFor(const Framing& f) {
  // This path touches neither the store nor the damage catalog, so an unreadable catalog cannot
  // stop the catalogue of controls.
  if (f.launch.catalogue) return catalogueFrame(f.text, screens::Brand(f.text), screens::CatalogueSamples());
  const std::string said = f.renderer.asked ? loadingSentence(wordsOf(f.text), f.renderer.loaded) : "";
  return assemble(f.text, f.window, f.app, f.renderer.software(), f.kept, f.work, catalogyaml::Load, said);
}

void revealOnShortcut(toolkit::AppWindow& window, const std::shared_ptr<shell::Shell>& shell,
                      const i18n::Catalogue& text) {
  // The name is looked up once, now, and kept in the callback; the shell is held weakly so that
  // the window's shortcut does not keep it alive.
  window.GetCanvas().AddShortcut({"K", toolkit::ModControl},
                                 [s = std::weak_ptr<shell::Shell>(shell), name = text.T("screen.quick")] {
                                   if (auto open = s.lock()) open->Reveal(name);
                                 });
}

}  // namespace vesk::guientry
