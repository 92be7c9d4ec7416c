// What the window keeps between runs: the size of its content when it last
// closed and the folder a file was last chosen in, in the toolkit's
// preference store of the application; and the arithmetic that fits a window
// into the primary monitor's work area.
#pragma once

#include <string>
#include <string_view>

#include "internal/fault/fault.h"
#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/geometry.h"
#include "internal/gui/toolkit/window.h"

namespace vesk::kept {

using Size = toolkit::Size;
using Position = toolkit::Point;

inline constexpr std::string_view WidthKey = "windowWidth";
inline constexpr std::string_view HeightKey = "windowHeight";
inline constexpr std::string_view LastFolderKey = "lastFolder";

// The size a window opens at when nothing is kept.
inline constexpr Size Opening{1120, 780};
// The least size of the window, the same whatever screen is open and
// whatever it shows: every screen lays itself out inside it, cutting or
// wrapping long words and scrolling what is wider or taller.
inline constexpr Size Least{1000, 660};

// Both sides greater than 0.
bool Worth(Size size);
// At least the least size on both sides: a window smaller than that (cut to
// a small screen) is not the size to open at next time.
bool Keepable(Size size);

// The primary monitor in toolkit units.
struct Display {
  Size Monitor;
  Position MonitorAt;
  Size Work;  // the monitor less the taskbar and docked bars
  Position WorkAt;
};

class Store {
 public:
  // prefs may be null (the store could not be opened): nothing is kept then.
  Store(toolkit::Preferences* prefs, std::string folder) : prefs_(prefs), folder_(std::move(folder)) {}

  // The kept size (a missing key reads as 0); ok when it is keepable.
  std::pair<toolkit::Size, bool> Size() const;
  // Writes the size unless Forget ran or the size is not keepable.
  fault::Status RememberSize(toolkit::Size size);
  const std::string& Folder() const { return folder_; }
  // Removes everything the window keeps; no size is written for the rest of
  // the run.
  fault::Status Forget();
  bool Forgot() const { return forgot_; }

 private:
  toolkit::Preferences* prefs_;
  std::string folder_;
  bool forgot_ = false;
};

Store New(toolkit::Preferences* prefs, std::string folder);

// The largest window that, centred on the whole monitor, keeps clear of the
// work area's edges on every side.
Size centred(const Display& display);

// The size cut down to the centred room when it does not fit; unchanged when
// the monitor, the work area or the room is not worth it.
std::pair<Size, bool> Fit(Size size, const Display& display);

// The display from a monitor measured in pixels, divided by the scale; not
// ok when the scale is 0 or less.
std::pair<Display, bool> InUnits(const toolkit::Display& pixels, float scale);

}  // namespace vesk::kept
