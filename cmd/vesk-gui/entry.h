// The window program from its start to the end of the event loop.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "cmd/vesk-gui/desktop.h"
#include "cmd/vesk-gui/frame.h"
#include "cmd/vesk-gui/launch.h"
#include "cmd/vesk-gui/software.h"
#include "internal/adapter/i18n/i18n.h"
#include "internal/gui/background/background.h"
#include "internal/gui/kept/kept.h"
#include "internal/gui/toolkit/app.h"

namespace vesk::guientry {

inline constexpr std::string_view applicationID = "dev.halvex.vesk";

using SetIcon = std::function<fault::Status(toolkit::App&, toolkit::AppWindow&)>;

// What the start-up is made of beyond its own steps.
struct Parts {
  Writer out;  // standard output
  Writer err;  // standard error
  // The window's text catalogue.
  std::function<const fault::Result<i18n::Catalogue>&()> catalogue;
  std::function<fault::Result<std::unique_ptr<toolkit::Driver>>()> driver;
  std::function<fault::Status()> loadRenderer;
  // The second start after a first showing without a window.
  std::function<fault::Result<int>(const Launch&, const Words&)> again;
  // The application's theme.
  std::function<void(toolkit::App&)> look;
  // Begins drawing the application's icon; gives what sets it on the
  // application and the window.
  std::function<SetIcon()> icon;
  // Hands the toolkit its own words in the catalogue's language.
  std::function<fault::Status(const i18n::Catalogue&)> toolkitWords;
  // Tells the controls how many lines a wheel notch scrolls.
  std::function<void(std::function<int()>)> wheel;
  // The window's frame: its content, where dropped files go, what Ctrl+K opens.
  std::function<fault::Result<std::shared_ptr<shell::Shell>>(const Framing&)> frame;
  // Starts tidying while the window is left alone; gives stop.
  std::function<std::function<void()>()> tidy;
  // Runs once the application has started, before the event loop.
  std::function<void(toolkit::App&, toolkit::AppWindow&)> started;
};

// The parts of the program as it ships.
Parts shipped();

// The exit code of a run with the arguments (without the program path).
int run(std::span<const std::string> args, Desktop& desktop, const Parts& parts);

// The kept-settings store of the application.
kept::Store keptBy(toolkit::App& app, const Writer& err);
kept::Size openingSize(const kept::Store& store);
// The size the window takes on a screen: the size asked, cut to the room
// centred on the monitor clear of its work area's edges, never below the
// least size; changed when that is not the size asked.
std::pair<kept::Size, bool> sizeOnScreen(kept::Size asked, const kept::Display& display);
// Where a window of that size stands: centred on the monitor, its top-left
// corner on the monitor where it is wider or taller than that.
kept::Position placeOnScreen(kept::Size window, const kept::Display& display);
// Fits the shown window into the primary monitor's work area and centres it.
void fitToScreen(toolkit::AppWindow& window, kept::Size size);

}  // namespace vesk::guientry
