/*
 * Runs the toolkit's canvases in GLFW windows. Wire sets the callbacks of a window; they find its
 * object through GLFW's user pointer and hand the input on to its canvas. Drawing does not happen
 * there: the driver's loop runs queued work and animations, draws the open windows when a redraw
 * is due, and then waits for events. The driver's list does not keep a window alive, so a frame
 * skips windows that are gone or closed. The windows share the driver's text engine, while each
 * has a painter of its own.
 */
#include "internal/gui/toolkit/glfw_app.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace vesk::toolkit {
namespace {

// Good just for windows that Wire has been called on, since it sets the pointer read here.
GlfwWindow* Of(GLFWwindow* w) { return static_cast<GlfwWindow*>(glfwGetWindowUserPointer(w)); }

class GlfwClipboard : public Clipboard {
 public:
  std::string Content() const override {
    const char* s = glfwGetClipboardString(nullptr);
    // GLFW gives null when the clipboard is empty or holds no text, and a string must not be made
    // from null. The text belongs to GLFW, so it is copied out.
    return s ? s : "";
  }
  void SetContent(const std::string& text) override { glfwSetClipboardString(nullptr, text.c_str()); }
};

}  // namespace

fault::Status PainterSurface::DrawText(Point top_left, std::string_view text, const FontResource& font, float size,
                                       Color color) {
  auto face = text_.Load(font);
  // A font that cannot be loaded ends the call with its error before anything is drawn.
  if (!face) return fault::Fail(face.error());
  return painter_.DrawText(top_left, text, **face, size, color, CurrentTheme().ColorOf(ColorDisabled, Variant::Dark));
}

// Gives an empty string for a key without a name, such as F13, and the key callback drops those.
// GLFW's codes for letters, digits and function keys run without gaps, so an offset is enough:
// GLFW_KEY_C is 2 after A and gives "C". Digits on the keypad share the names of the upper row,
// but the keypad's Enter has its own.
std::string KeyNameOf(int key) {
  if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) return std::string(1, static_cast<char>('A' + key - GLFW_KEY_A));
  if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return std::string(1, static_cast<char>('0' + key - GLFW_KEY_0));
  if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9) return std::string(1, static_cast<char>('0' + key - GLFW_KEY_KP_0));
  if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12) return "F" + std::to_string(key - GLFW_KEY_F1 + 1);
  static const std::map<int, std::string_view> names = {
      {GLFW_KEY_ENTER, KeyReturn},         {GLFW_KEY_KP_ENTER, KeyEnter},
      {GLFW_KEY_ESCAPE, KeyEscape},        {GLFW_KEY_TAB, KeyTab},
      {GLFW_KEY_SPACE, KeySpace},          {GLFW_KEY_BACKSPACE, KeyBackspace},
      {GLFW_KEY_DELETE, KeyDelete},        {GLFW_KEY_INSERT, KeyInsert},
      {GLFW_KEY_UP, KeyUp},                {GLFW_KEY_DOWN, KeyDown},
      {GLFW_KEY_LEFT, KeyLeft},            {GLFW_KEY_RIGHT, KeyRight},
      {GLFW_KEY_PAGE_UP, KeyPageUp},       {GLFW_KEY_PAGE_DOWN, KeyPageDown},
      {GLFW_KEY_HOME, KeyHome},            {GLFW_KEY_END, KeyEnd},
      {GLFW_KEY_LEFT_SHIFT, KeyLeftShift}, {GLFW_KEY_RIGHT_SHIFT, KeyRightShift},
      {GLFW_KEY_LEFT_CONTROL, KeyLeftControl}, {GLFW_KEY_RIGHT_CONTROL, KeyRightControl},
      {GLFW_KEY_LEFT_ALT, KeyLeftAlt},     {GLFW_KEY_RIGHT_ALT, KeyRightAlt},
      {GLFW_KEY_LEFT_SUPER, KeyLeftSuper}, {GLFW_KEY_RIGHT_SUPER, KeyRightSuper},
      {GLFW_KEY_APOSTROPHE, "'"},          {GLFW_KEY_COMMA, ","},
      {GLFW_KEY_MINUS, "-"},               {GLFW_KEY_PERIOD, "."},
      {GLFW_KEY_SLASH, "/"},               {GLFW_KEY_SEMICOLON, ";"},
      {GLFW_KEY_EQUAL, "="},               {GLFW_KEY_LEFT_BRACKET, "["},
      {GLFW_KEY_BACKSLASH, "\\"},          {GLFW_KEY_RIGHT_BRACKET, "]"},
      {GLFW_KEY_GRAVE_ACCENT, "`"},
  };
  const auto it = names.find(key);
  return it == names.end() ? std::string() : std::string(it->second);
}

// No callback is set yet; Wire has to follow once the object is at its lasting address.
GlfwWindow::GlfwWindow(GlfwDriver& driver, std::unique_ptr<Window> window, std::unique_ptr<Painter> painter)
    : driver_(driver), window_(std::move(window)), painter_(std::move(painter)), canvas_(driver.Time()) {}

// Close returns at once on a window already closed, so nothing is torn down twice.
GlfwWindow::~GlfwWindow() { Close(); }

void GlfwWindow::Wire() {
  GLFWwindow* h = window_->handle();
  // Set before the callbacks, which all reach the object through it. It is a plain address, so the
  // object must not move while the window is open.
  glfwSetWindowUserPointer(h, this);
  glfwSetKeyCallback(h, [](GLFWwindow* w, int key, int, int action, int mods) {
    const std::string name = KeyNameOf(key);
    if (name.empty()) return;
    // Keeps GLFW's bits for Shift, Control, Alt and Super and drops those for Caps Lock and Num
    // Lock, which would make a shortcut fail to match. The cast relies on Modifier using the same
    // bits.
    const auto m = static_cast<Modifier>(mods & 15);
    if (action == GLFW_RELEASE) {
      Of(w)->canvas_.KeyRelease(name, m);
    } else {
      Of(w)->canvas_.KeyPress(name, m, action == GLFW_REPEAT);
    }
  });
  // Text comes by this way and not from the key names, because GLFW applies the keyboard layout to
  // it.
  glfwSetCharCallback(h, [](GLFWwindow* w, unsigned cp) { Of(w)->canvas_.TypeRune(static_cast<char32_t>(cp)); });
  glfwSetCursorPosCallback(h, [](GLFWwindow* w, double x, double y) {
    auto* self = Of(w);
    // Kept because GLFW tells no position with buttons, scrolling or drops; those callbacks use
    // the last one seen.
    self->pointer_ = {static_cast<float>(x), static_cast<float>(y)};
    self->canvas_.PointerMove(self->pointer_);
  });
  glfwSetCursorEnterCallback(h, [](GLFWwindow* w, int entered) {
    if (!entered) Of(w)->canvas_.PointerLeave();
  });
  glfwSetMouseButtonCallback(h, [](GLFWwindow* w, int button, int action, int mods) {
    auto* self = Of(w);
    // Further buttons, such as those on the side of a mouse, still reach the canvas, as
    // ButtonNone.
    const MouseButton b = button == GLFW_MOUSE_BUTTON_LEFT    ? ButtonPrimary
                          : button == GLFW_MOUSE_BUTTON_RIGHT ? ButtonSecondary
                          : button == GLFW_MOUSE_BUTTON_MIDDLE ? ButtonTertiary
                                                               : ButtonNone;
    const auto m = static_cast<Modifier>(mods & 15);
    if (action == GLFW_PRESS) {
      self->canvas_.PointerDown(self->pointer_, b, m);
    } else {
      self->canvas_.PointerUp(self->pointer_, b, m);
    }
  });
  glfwSetScrollCallback(h, [](GLFWwindow* w, double dx, double dy) {
    auto* self = Of(w);
    self->canvas_.Wheel(self->pointer_, static_cast<float>(dx), static_cast<float>(dy));
  });
  glfwSetDropCallback(h, [](GLFWwindow* w, int count, const char** paths) {
    std::vector<std::string> uris;
    // GLFW's paths are good until the callback returns, so they are turned into strings of our own
    // here.
    for (int i = 0; i < count; ++i) uris.push_back(FileURI(paths[i]));
    auto* self = Of(w);
    self->Dropped(self->pointer_, uris);
  });
  glfwSetWindowSizeCallback(h, [](GLFWwindow* w, int width, int height) {
    auto* self = Of(w);
    // Without a window manager nothing keeps to the size limit: a resize
    // below it is put back, and the canvas hears of the size it ends at. The
    // size told may be an old one with newer ones queued, so the window's own
    // size now decides.
    // On a screen smaller than the least size the size told may stay the
    // part in view while the window keeps its least size: the content is laid
    // out at the window's size, never below the least.
    if (self->window_->Held(width, height) != std::pair{width, height}) {
      int now_w = 0, now_h = 0;
      glfwGetWindowSize(w, &now_w, &now_h);
      const auto [held_w, held_h] = self->window_->Held(now_w, now_h);
      // Say the least size is 400 by 300 and 350 by 300 is told. If the window is by now 500 by
      // 300, nothing is set and the canvas gets 500 by 300. If it is still 350 wide, it is set to
      // 400, and the canvas gets that size without waiting for the next event.
      if (held_w != now_w || held_h != now_h) glfwSetWindowSize(w, held_w, held_h);
      self->canvas_.Resize({static_cast<float>(held_w), static_cast<float>(held_h)});
      return;
    }
    self->canvas_.Resize({static_cast<float>(width), static_cast<float>(height)});
  });
  // Asks for a frame and leaves the drawing to the driver's loop.
  glfwSetWindowRefreshCallback(h, [](GLFWwindow*) { RequestRedraw(); });
  glfwSetWindowCloseCallback(h, [](GLFWwindow* w) {
    // The window stays until the toolkit closes it, which the intercept may
    // put off or refuse.
    glfwSetWindowShouldClose(w, GLFW_FALSE);
    Of(w)->CloseAsked();
  });
  {
    // The size callback tells of changes, not of the size the window opened with, so the canvas
    // gets its first size here.
    const Size now = window_->GetSize();
    const auto [held_w, held_h] = window_->Held(static_cast<int>(now.width), static_cast<int>(now.height));
    canvas_.Resize({static_cast<float>(held_w), static_cast<float>(held_h)});
  }
}

// The object can outlive its window, which Close takes away; from then on this call and those
// below like it do nothing to the window.
void GlfwWindow::SetTitle(const std::string& title) {
  if (window_) window_->SetTitle(title);
}

void GlfwWindow::SetIcon(const std::vector<Bitmap>& pictures) {
  if (window_) window_->SetIcon(pictures);
}

void GlfwWindow::Resize(Size size) {
  if (!window_) return;
  window_->SetSize(size);
  // The window keeps its least size whatever is asked; so does its content.
  const auto [held_w, held_h] = window_->Held(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
  // Rounding serves the check against the least size alone: a width of 800.4 is checked as 800,
  // and the canvas still gets 800.4.
  canvas_.Resize({std::max(size.width, static_cast<float>(held_w)), std::max(size.height, static_cast<float>(held_h))});
}

void GlfwWindow::SetLeastSize(Size least) {
  AppWindow::SetLeastSize(least);
  if (!window_) return;
  window_->SetLeastSize(least);
  const Size now = canvas_.GetSize();
  const auto [held_w, held_h] = window_->Held(static_cast<int>(now.width), static_cast<int>(now.height));
  // The canvas grows to a raised limit but does not shrink to a lowered one. At 300 by 500 with a
  // least size of 400 by 300 it becomes 400 by 500.
  if (held_w > now.width || held_h > now.height) {
    canvas_.Resize({static_cast<float>(held_w), static_cast<float>(held_h)});
  }
}

void GlfwWindow::Show() {
  if (window_) window_->Show();
  // Frame draws nothing unless a redraw is due, so a window just shown has to ask for one.
  RequestRedraw();
}

void GlfwWindow::Hide() {
  if (window_) window_->Hide();
}

void GlfwWindow::Close() {
  if (!window_) return;
  // The order matters: the painter goes while this window's context exists and is current, then
  // the window. The notice comes last, so whoever hears it and calls back finds the window already
  // closed.
  window_->MakeCurrent();
  painter_.reset();
  window_.reset();
  NotifyClosed();
}

fault::Status GlfwWindow::Draw() {
  if (!window_) return {};
  window_->MakeCurrent();
  const Size size = window_->GetSize();
  const int pw = window_->PixelWidth(), ph = window_->PixelHeight();
  // Device pixels to a toolkit unit: 1600 pixels over a width of 800 give 2. A window of no width
  // gets 1, which avoids dividing by zero.
  const float scale = size.width > 0 ? static_cast<float>(pw) / size.width : 1;
  canvas_.SetScale(scale);
  const Color bg = CurrentTheme().ColorOf(ColorBackground, Variant::Dark);
  painter_->Begin(pw, ph, scale, bg);
  PainterSurface surface(*painter_, driver_.Text());
  // The outcome is held until End has run, so a canvas that fails still leaves the painter's frame
  // closed.
  auto ok = canvas_.Draw(surface, bg);
  painter_->End();
  return ok;
}

void GlfwWindow::Present() {
  if (window_) window_->SwapBuffers();
}

GlfwDriver::GlfwDriver(std::unique_ptr<TextEngine> text)
    : Driver(std::make_unique<SystemTime>()), text_(std::move(text)), clipboard_(std::make_unique<GlfwClipboard>()) {}

GlfwDriver::~GlfwDriver() = default;

fault::Result<std::unique_ptr<GlfwDriver>> GlfwDriver::Create() {
  // Made before the driver, since this step can fail; a driver thus has its text engine from the
  // start.
  auto text = TextEngine::Create();
  if (!text) return fault::Fail(text.error());
  (*text)->SetFallbacks(SystemFallbacks());
  return std::unique_ptr<GlfwDriver>(new GlfwDriver(std::move(*text)));
}

fault::Result<std::shared_ptr<AppWindow>> GlfwDriver::NewWindow(const std::string& title) {
  auto w = Window::Open({title, {800, 600}, true});
  if (!w) return fault::Fail(w.error());
  // If the painter cannot be made, the window opened above is released on return and nothing is
  // added to the list.
  auto p = Painter::Create(*text_);
  if (!p) return fault::Fail(p.error());
  std::shared_ptr<GlfwWindow> win(new GlfwWindow(*this, std::move(*w), std::move(*p)));
  win->Wire();
  windows_.push_back(win);
  return std::shared_ptr<AppWindow>(win);
}

// A window that is closed but still held by someone does not count as open.
bool GlfwDriver::AnyOpen() const {
  for (const auto& w : windows_) {
    if (auto win = w.lock(); win && !win->Closed()) return true;
  }
  return false;
}

void GlfwDriver::Frame() {
  // Queued work and animations come first, so that a redraw they ask for is met in this same
  // frame.
  RunQueued();
  Animations().Tick();
  // TakeRedraw stands first so that it is called on every frame, also while an animation runs.
  if (!TakeRedraw() && !Animations().Busy()) return;
  for (const auto& w : windows_) {
    auto win = std::static_pointer_cast<GlfwWindow>(w.lock());
    if (!win || win->Closed()) continue;
    // A failure is logged and the loop goes on, so one window that cannot draw does not keep the
    // others from their frame.
    if (auto ok = win->Draw(); !ok) LogFailure("a frame could not be drawn", ok.error().Text());
    win->Present();
  }
}

void GlfwDriver::Run() {
  while (AnyOpen()) {
    Frame();
    // Frame may have closed the last window; without this second look the loop would go on to wait
    // for events with no window left.
    if (!AnyOpen()) break;
    if (Animations().Busy()) {
      // While something moves the wait ends after a sixtieth of a second at the latest, so the
      // next step is drawn without any input. Otherwise there is no time limit, and an idle
      // program does not keep drawing.
      WaitEvents(1.0 / 60);
    } else {
      WaitEvents();
    }
  }
}

}  // namespace vesk::toolkit
