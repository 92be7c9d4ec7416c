/*
 * Runs an application without a real window: drawing calls become entries in a list, time moves
 * when the caller advances it, and the main loop sleeps until it is woken. NewHeadless builds the
 * driver, hands it to an App and opens one window. A caller then queues work or moves the clock,
 * steps the driver and draws the window on a recording to inspect it.
 */
#include "internal/gui/toolkit/headless.h"

namespace vesk::toolkit {

void RecordingSurface::DrawRect(const Rect& rect, const RectStyle& style) {
  ops.push_back({Kind::Rect, rect, style, style.fill, {}, {}, 0});
}

void RecordingSurface::DrawShadow(const Rect& box, float, const BoxShadow& shadow) {
  ops.push_back({Kind::Shadow, box, {}, shadow.color, {}, {}, 0});
}

void RecordingSurface::DrawLine(Point from, Point to, float width, Color color) {
  ops.push_back({Kind::Line, {from.x, from.y, to.x, to.y}, {}, color, {}, {}, width});
}

fault::Status RecordingSurface::DrawImage(const Rect& rect, const SvgResource& image) {
  ops.push_back({Kind::Image, rect, {}, {}, image.name, {}, 0});
  return {};
}

fault::Status RecordingSurface::DrawText(Point top_left, std::string_view text, const FontResource& font, float size,
                                         Color color) {
  ops.push_back({Kind::Text, {top_left.x, top_left.y, 0, 0}, {}, color, std::string(text), font.name, size});
  return {};
}

void RecordingSurface::PushClip(const Rect& rect) { ops.push_back({Kind::PushClip, rect, {}, {}, {}, {}, 0}); }
void RecordingSurface::PopClip() { ops.push_back({Kind::PopClip, {}, {}, {}, {}, {}, 0}); }

void HeadlessWindow::Close() {
  // A second call does nothing, so NotifyClosed runs once. The flag is set before it, so a handler
  // that asks Closed() gets true.
  if (closed_) return;
  closed_ = true;
  shown_ = false;
  NotifyClosed();
}

fault::Status HeadlessWindow::Draw(RecordingSurface& surface) {
  return canvas_.Draw(surface, CurrentTheme().ColorOf(ColorBackground, Variant::Dark));
}

HeadlessDriver::HeadlessDriver(std::unique_ptr<FakeTime> time, FakeTime* clock, std::unique_ptr<TextEngine> text)
    : Driver(std::move(time)), clock_(clock), text_(std::move(text)) {}

fault::Result<std::unique_ptr<HeadlessDriver>> HeadlessDriver::Create() {
  auto text = TextEngine::Create();
  if (!text) return fault::Fail(text.error());
  auto time = std::make_unique<FakeTime>();
  // Taken before the move: the base Driver owns the clock, and this pointer keeps it reachable as
  // a FakeTime.
  FakeTime* clock = time.get();
  return std::unique_ptr<HeadlessDriver>(new HeadlessDriver(std::move(time), clock, std::move(*text)));
}

fault::Result<std::shared_ptr<AppWindow>> HeadlessDriver::NewWindow(const std::string& title) {
  auto w = std::make_shared<HeadlessWindow>(Time(), title);
  windows_.push_back(w);
  return std::shared_ptr<AppWindow>(w);
}

bool HeadlessDriver::AnyOpen() const {
  for (const auto& w : windows_) {
    // A window that has been destroyed without Close fails to lock and counts as closed.
    if (auto win = w.lock(); win && !win->Closed()) return true;
  }
  return false;
}

void HeadlessDriver::Step() {
  RunQueued();
  Animations().Tick();
}

void HeadlessDriver::Advance(Duration by) {
  // The clock moves first, so the animations tick at the new time.
  clock_->Advance(by);
  Step();
}

void HeadlessDriver::WakeUp() {
  {
    // Setting the flag under the lock keeps a wake from slipping between Run's test of it and its
    // sleep.
    std::lock_guard lock(wake_mu_);
    woken_ = true;
  }
  wake_.notify_one();
}

void HeadlessDriver::Run() {
  for (;;) {
    Step();
    if (!AnyOpen()) return;
    std::unique_lock lock(wake_mu_);
    // A wake that came during Step left the flag set, so this returns at once. Several wakes may
    // merge into one pass.
    wake_.wait(lock, [&] { return woken_; });
    woken_ = false;
  }
}

fault::Result<Headless> NewHeadless(const std::string& identifier, Size size) {
  auto driver = HeadlessDriver::Create();
  if (!driver) return fault::Fail(driver.error());
  Headless h;
  // Taken before the App receives ownership, so it is valid only while the driver lives.
  h.driver = driver->get();
  h.app = std::make_unique<App>(identifier, std::move(*driver));
  auto w = h.app->NewWindow("headless");
  if (!w) return fault::Fail(w.error());
  h.window = std::static_pointer_cast<HeadlessWindow>(*w);
  h.window->Resize(size);
  return h;
}

}  // namespace vesk::toolkit
