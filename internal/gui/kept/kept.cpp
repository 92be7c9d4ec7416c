/*
 * Reads and writes the kept window size through the preference store and works out how large a
 * window may open on a display. A null store counts as success with nothing kept. For fitting,
 * InUnits turns pixels into units, and Fit cuts a size to the room that centred finds.
 */
#include "internal/gui/kept/kept.h"

#include <algorithm>

#include "internal/gui/toolkit/filedialog.h"

namespace vesk::kept {

bool Worth(Size size) { return size.width > 0 && size.height > 0; }

// Half a unit short still counts: a scaled canvas may round below the limit.
bool Keepable(Size size) { return size.width + 0.5f >= Least.width && size.height + 0.5f >= Least.height; }

Store New(toolkit::Preferences* prefs, std::string folder) { return Store(prefs, std::move(folder)); }

std::pair<toolkit::Size, bool> Store::Size() const {
  if (prefs_ == nullptr) return {{}, false};
  const toolkit::Size s{prefs_->Float(std::string(WidthKey)), prefs_->Float(std::string(HeightKey))};
  return {s, Keepable(s)};
}

fault::Status Store::RememberSize(toolkit::Size size) {
  // Skipping counts as success, so a caller cannot tell it from a write.
  if (forgot_ || !Keepable(size) || prefs_ == nullptr) return {};
  if (auto ok = prefs_->SetFloat(std::string(WidthKey), size.width); !ok) return ok;
  return prefs_->SetFloat(std::string(HeightKey), size.height);
}

fault::Status Store::Forget() {
  // Set before the removals, so no size is written later even if one of them fails.
  forgot_ = true;
  if (prefs_ == nullptr) return {};
  const std::string_view keys[] = {WidthKey, HeightKey, LastFolderKey, toolkit::FileDialogFolderKey,
                                   toolkit::FileDialogViewKey};
  // Reads as true until a removal fails; later failures do not replace the first.
  fault::Status first;
  for (const auto key : keys) {
    // Every key is tried even when one cannot be written away.
    if (auto ok = prefs_->Remove(std::string(key)); !ok && first) first = ok;
  }
  return first;
}

Size centred(const Display& d) {
  const float left = d.WorkAt.x - d.MonitorAt.x;
  const float right = (d.MonitorAt.x + d.Monitor.width) - (d.WorkAt.x + d.Work.width);
  const float top = d.WorkAt.y - d.MonitorAt.y;
  const float bottom = (d.MonitorAt.y + d.Monitor.height) - (d.WorkAt.y + d.Work.height);
  // A centred window has equal margins, so the wider bar counts on both sides: 40 at the bottom of
  // 1080 leaves 1000.
  const float across = std::max(left, right);
  const float down = std::max(top, bottom);
  return {d.Monitor.width - 2 * across, d.Monitor.height - 2 * down};
}

std::pair<Size, bool> Fit(Size size, const Display& display) {
  if (!Worth(display.Monitor) || !Worth(display.Work)) return {size, false};
  const Size room = centred(display);
  // Each side is cut on its own, and a room of 0 or less leaves the size alone.
  if (Worth(room) && !(size.width <= room.width && size.height <= room.height)) {
    return {{std::min(size.width, room.width), std::min(size.height, room.height)}, true};
  }
  return {size, false};
}

std::pair<Display, bool> InUnits(const toolkit::Display& p, float scale) {
  // Written this way round, the test also refuses NaN.
  if (!(scale > 0)) return {{}, false};
  const auto u = [scale](int v) { return static_cast<float>(v) / scale; };
  Display d;
  d.Monitor = {u(p.monitor_width), u(p.monitor_height)};
  d.MonitorAt = {u(p.monitor_x), u(p.monitor_y)};
  d.Work = {u(p.work_width), u(p.work_height)};
  d.WorkAt = {u(p.work_x), u(p.work_y)};
  return {d, true};
}

}  // namespace vesk::kept
