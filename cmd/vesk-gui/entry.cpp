/*
 * Takes the window program from its command line to an exit code. The run first settles arguments,
 * text catalogue and renderer, then builds the driver, the application and the store of kept
 * settings, and after that the window with its frame. Showing the window decides what follows:
 * without a system window a second start is tried and then the causes are reported, otherwise the
 * window is fitted to the screen and the event loop runs. What differs between the shipped program
 * and another caller comes in through Parts, so the order of steps stays in one place.
 */
#include "cmd/vesk-gui/entry.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <future>

#include "cmd/vesk-gui/listening.h"
#include "cmd/vesk-gui/report.h"
#include "cmd/vesk-gui/words.h"
#include "internal/gui/appicon/appicon.h"
#include "internal/gui/background/closing.h"
#include "internal/gui/background/tidy.h"
#include "internal/gui/parts/scroll.h"
#include "internal/gui/toolkittheme/toolkittheme.h"
#include "internal/gui/toolkit/glfw_app.h"
#include "internal/gui/toolkit/window.h"

namespace vesk::guientry {
namespace {

// The writer holds the bare stream pointer, so the stream has to stay open as long as any copy of
// the writer. Flushing after each write puts a message out even if the process ends abruptly next.
Writer StreamWriter(std::FILE* f) {
  return [f](std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fflush(f);
  };
}

// The GLFW window beneath, when the window has one.
toolkit::Window* Native(toolkit::AppWindow& window) {
  auto* g = dynamic_cast<toolkit::GlfwWindow*>(&window);
  return g ? g->Native() : nullptr;
}

// A window without native access counts as opened; one with it opened when
// the system gave it a window.
bool windowOpened(toolkit::AppWindow& window) {
  auto* g = dynamic_cast<toolkit::GlfwWindow*>(&window);
  if (g == nullptr) return true;
  return g->Native() != nullptr && g->Native()->handle() != nullptr;
}

// Rethrowing is how the type behind an exception_ptr is reached; the pointer must not be null.
std::string DefectText(std::exception_ptr caught) {
  try {
    std::rethrow_exception(caught);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown crash";
  }
}

// The second value is false when no screen can be told: a scale of zero, below zero or NaN (hence
// the negated test), no primary screen, or a throw while asking. Callers then leave the window as
// it is.
std::pair<kept::Display, bool> primaryScreen(float scale) {
  if (!(scale > 0)) return {{}, false};
  try {
    const auto pixels = toolkit::PrimaryScreen();
    if (!pixels) return {{}, false};
    return kept::InUnits(*pixels, scale);
  } catch (...) {
    return {{}, false};
  }
}

}  // namespace

// Neither a missing storage root nor unreadable preferences stops the start: the first leaves the
// folder empty, the second is written to err and gives a store without preferences.
kept::Store keptBy(toolkit::App& app, const Writer& err) {
  std::string folder;
  if (auto root = app.StorageRoot()) folder = utf8(root->make_preferred());
  auto prefs = app.GetPreferences();
  if (!prefs) {
    // The window still opens; it only keeps nothing this run.
    err(prefs.error().Text() + "\n");
    return kept::New(nullptr, folder);
  }
  return kept::New(*prefs, folder);
}

kept::Size openingSize(const kept::Store& store) {
  const auto [size, ok] = store.Size();
  return ok ? size : kept::Opening;
}

// Needs a window that has been shown, since the native size and pixel width are read from it. The
// scale is pixels per unit: 1680 pixels across 1120 units give 1.5, and a place of 400 units
// becomes pixel 600. Without a native window the canvas scale is used and the window is not moved.
void fitToScreen(toolkit::AppWindow& window, kept::Size size) {
  float scale = window.GetCanvas().Scale();
  toolkit::Window* native = Native(window);
  if (native != nullptr) {
    const auto s = native->GetSize();
    if (s.width > 0) scale = static_cast<float>(native->PixelWidth()) / s.width;
  }
  const auto [display, ok] = primaryScreen(scale);
  if (!ok) return;
  const auto [fitted, changed] = sizeOnScreen(size, display);
  if (changed) {
    window.Resize({fitted.width / 2, fitted.height / 2});
    window.Resize(fitted);
  }
  if (native != nullptr) {
    const auto at = placeOnScreen(native->GetSize(), display);
    native->SetPosition(static_cast<int>(at.x * scale), static_cast<int>(at.y * scale));
  }
}

// The flag is worked out again after the least size is applied, because raising a cut size can
// bring it back to the size asked; the flag from Fit would then be out of date.
std::pair<kept::Size, bool> sizeOnScreen(kept::Size asked, const kept::Display& display) {
  auto [fitted, changed] = kept::Fit(asked, display);
  // A screen smaller than the least size gets the least size, laid out whole
  // and reached by moving the window, never a layout squeezed below it.
  fitted = {std::max(fitted.width, kept::Least.width), std::max(fitted.height, kept::Least.height)};
  return {fitted, fitted.width != asked.width || fitted.height != asked.height};
}

// Half the spare room goes on either side: 1120 by 780 on a 1920 by 1080 monitor stands at 400,
// 150. A window wider than the monitor would give a negative offset, which is held at 0 so the
// title bar's corner stays on it.
kept::Position placeOnScreen(kept::Size window, const kept::Display& display) {
  return {display.MonitorAt.x + std::max(0.0f, (display.Monitor.width - window.width) / 2),
          display.MonitorAt.y + std::max(0.0f, (display.Monitor.height - window.height) / 2)};
}

Parts shipped() {
  Parts p;
  p.out = StreamWriter(stdout);
  p.err = StreamWriter(stderr);
  p.catalogue = i18n::English;
  p.driver = []() -> fault::Result<std::unique_ptr<toolkit::Driver>> {
    auto d = toolkit::GlfwDriver::Create();
    if (!d) return fault::Fail(d.error());
    return std::unique_ptr<toolkit::Driver>(std::move(*d));
  };
  p.loadRenderer = loadRendererBeside;
  // The writer is copied into the callback, since p itself is gone or moved once this function
  // returns.
  p.again = [err = p.err](const Launch& asked, const Words& text) { return secondAttemptFor(asked, text, err).Try(); };
  p.look = [](toolkit::App& app) { app.SetTheme(toolkittheme::NewVisual()); };
  p.wheel = [](std::function<int()> lines) { parts::WheelLines = std::move(lines); };
  // Drawn on a thread of its own while the window system starts.
  p.icon = [] {
    // A future can't be copied but a std::function must be, so it is shared. Its result can be
    // taken once, so the setter is good for one call. If the setter is dropped unused, destroying
    // the future waits for the drawing to end.
    auto pictures = std::make_shared<std::future<fault::Result<std::vector<toolkit::Bitmap>>>>(
        std::async(std::launch::async, appicon::Pictures));
    return SetIcon([pictures](toolkit::App& app, toolkit::AppWindow& window) -> fault::Status {
      auto drawn = pictures->get();
      if (!drawn) return fault::Fail(drawn.error());
      app.SetIcon(appicon::Resource());
      window.SetIcon(*drawn);
      return {};
    });
  };
  p.tidy = [] { return background::TidyWhenLeftAlone(); };
  p.toolkitWords = [](const i18n::Catalogue& catalogue) { return toolkittheme::Speak(catalogue); };
  p.frame = frameFor;
  return p;
}

int run(std::span<const std::string> args, Desktop& desktop, const Parts& parts) {
  const Console console = desktop.speakThroughParentConsole();
  const Dialog dialog = [&desktop](const std::string& title, const std::string& message) {
    desktop.showInDialog(title, message);
  };
  // The title is taken from the English words because boxes may be needed before the catalogue has
  // been read.
  const std::string title = englishWords()("window.title");
  const auto stop = [&](const std::string& message, int code) {
    aloud(console.heard, parts.err, dialog, title, message);
    return code;
  };

  // Refused arguments end with their own exit code, later failures with the general one. Help
  // returns here too, before any driver exists.
  const auto launch = arguments(args, parts.out);
  if (!launch) return stop(launch.error().Text(), wrongInvocation);
  if (launch->help) return 0;

  const auto& catalogue = parts.catalogue();
  if (!catalogue) return stop(catalogue.error().Text(), failed);
  const Words text = wordsOf(*catalogue);
  const Renderer renderer = rendererFor(*launch, text, parts.err, parts.loadRenderer);
  // Nobody reads standard error without a console: a renderer that was asked
  // for and not loaded is told in a box before the window opens without it.
  if (renderer.asked && renderer.loaded && !fault::Is(*renderer.loaded, NotShipped) && !console.heard) {
    dialog(title, loadingSentence(text, renderer.loaded));
  }

  auto driver = parts.driver();
  if (!driver) return stop(driver.error().Text(), failed);
  toolkit::App app(std::string(applicationID), std::move(*driver));
  kept::Store store = keptBy(app, parts.err);
  // Drawing starts now, while the result is applied only after the window has been made.
  const SetIcon setIcon = parts.icon ? parts.icon() : SetIcon();
  if (parts.look) parts.look(app);
  if (parts.wheel) parts.wheel([&desktop] { return desktop.wheelLines(); });
  if (parts.toolkitWords) {
    if (auto ok = parts.toolkitWords(*catalogue); !ok) parts.err(ok.error().Text() + "\n");
  }

  Listening listening;
  // Stopping twice does nothing; it is stopped when the window closes and
  // again on every way out of here.
  std::function<void()> stopTidying;
  // A signal closes the window without asking while no work is held.
  std::function<void()> endOnSignal;
  // Holds a reference, so it runs whatever the function has been set to by the time of leaving,
  // and nothing if it was left empty. The signal hook is declared last and therefore ends first.
  struct Ends {
    std::function<void()>& stop;
    ~Ends() {
      if (stop) stop();
    }
  } tidyingEnds{stopTidying}, signalsEnd{endOnSignal};
  std::shared_ptr<toolkit::AppWindow> window;
  std::optional<fault::Error> unmade;
  if (auto made = app.NewWindow(text("window.title"))) {
    window = *made;
  } else {
    // The error is held back rather than returned, since a second start may still succeed.
    unmade = made.error();
  }
  if (window && setIcon) {
    if (auto ok = setIcon(app, *window); !ok) parts.err(ok.error().Text() + "\n");
  }
  std::shared_ptr<background::Closing> closing;
  background::Work work;
  if (window) {
    closing = background::NewClosing(background::WindowOf(window), background::WatchForClosing);
    work = {background::InBackground, background::ProduceInBackground, background::ReadInBackground,
            closing->Holder(),        closing->Asker(),                 background::EveryMoment};
    auto frame = parts.frame({*launch, renderer, *catalogue, work, app, window, store});
    if (!frame) {
      listening.done();
      return stop(frame.error().Text(), failed);
    }
    window->SetOnDropped([shell = *frame](toolkit::Point at, const std::vector<std::string>& files) {
      shell->Dropped(at, files);
    });
    revealOnShortcut(*window, *frame, *catalogue);
    window->SetContent((*frame)->Content());
    // The least size goes in before the opening size, and both before the window shows.
    window->SetLeastSize(kept::Least);
    window->Resize(openingSize(store));
    if (parts.tidy) stopTidying = parts.tidy();
    // The window is captured as a plain pointer: a shared one inside its own callback would keep
    // it alive through itself. A run showing the catalogue of controls leaves the kept size
    // untouched.
    window->SetOnClosed([&store, &parts, &stopTidying, catalogue = launch->catalogue, w = window.get()] {
      if (!catalogue) {
        if (auto ok = store.RememberSize(w->GetCanvas().GetSize()); !ok) parts.err(ok.error().Text() + "\n");
      }
      if (stopTidying) stopTidying();
    });
  }

  // The first showing tells whether a window really opened.
  std::exception_ptr defect;
  if (window) {
    try {
      window->Show();
    } catch (...) {
      // Held until it is known whether a window opened: without one it becomes a cause in the
      // report, with one it is thrown on to the caller.
      defect = std::current_exception();
    }
  }
  std::vector<std::string> causes = listening.done();
  if (!window || !windowOpened(*window)) {
    if (defect) causes.push_back(DefectText(defect));
    // The window system's own words are in the log; its failure is told
    // when the log gave none.
    if (unmade && causes.empty()) causes.push_back(unmade->Text());
    // A second start that ran gives its exit code as this run's; its error otherwise goes into the
    // report.
    auto again = parts.again(*launch, text);
    if (again) return *again;
    return stop(notOpened(text, causes, rendererSentence(text, again.error(), renderer.loaded)), failed);
  }
  if (defect) std::rethrow_exception(defect);

  fitToScreen(*window, openingSize(store));
  // The weak pointer lets the window go while the hook is still set; a signal after that does
  // nothing.
  endOnSignal = background::EndLoopOnSignals([w = std::weak_ptr<toolkit::AppWindow>(window)] {
    if (auto open = w.lock()) open->Close();
  });
  // The console is let go this late because the failure messages above depend on it.
  if (console.release) console.release();
  desktop.keepTitleBarDark(app, *window);
  if (parts.started) parts.started(app, *window);
  app.Run();
  return 0;
}

}  // namespace vesk::guientry
