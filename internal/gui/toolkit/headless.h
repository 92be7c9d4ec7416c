// The headless driver: the same application, canvas and widgets without a
// window or OpenGL, on a clock the caller moves, with input made up by the
// caller. Text is still measured through FreeType on the embedded fonts, so
// sizes match the window's.
#pragma once

#include <algorithm>

#include <condition_variable>
#include <memory>
#include <string>
#include <vector>

#include "internal/gui/toolkit/app.h"

namespace vesk::toolkit {

// A surface that keeps what was drawn, in order.
class RecordingSurface : public Surface {
 public:
  enum class Kind { Rect, Shadow, Line, Image, Text, PushClip, PopClip };
  struct Op {
    Kind kind;
    Rect rect;          // Text: its top-left; Line: from (x, y) to (width, height)
    RectStyle style;    // Rect
    Color color;        // Line, Text, Shadow
    std::string text;   // Text: the words; Image: the resource name
    std::string font;   // Text
    float size = 0;     // Text
  };

  void DrawRect(const Rect& rect, const RectStyle& style) override;
  void DrawShadow(const Rect& box, float radius, const BoxShadow& shadow) override;
  void DrawLine(Point from, Point to, float width, Color color) override;
  fault::Status DrawImage(const Rect& rect, const SvgResource& image) override;
  fault::Status DrawText(Point top_left, std::string_view text, const FontResource& font, float size,
                         Color color) override;
  void PushClip(const Rect& rect) override;
  void PopClip() override;

  std::vector<Op> ops;
};

class MemoryClipboard : public Clipboard {
 public:
  std::string Content() const override { return text_; }
  void SetContent(const std::string& text) override { text_ = text; }

 private:
  std::string text_;
};

class HeadlessWindow : public AppWindow {
 public:
  explicit HeadlessWindow(const TimeSource& time, std::string title) : canvas_(time), title_(std::move(title)) {}
  Canvas& GetCanvas() override { return canvas_; }
  void SetTitle(const std::string& title) override { title_ = title; }
  const std::string& Title() const { return title_; }
  void SetIcon(const std::vector<Bitmap>& pictures) override { icon_ = pictures; }
  const std::vector<Bitmap>& Icon() const { return icon_; }
  // Held at the least size, as a window manager holds a real window.
  void Resize(Size size) override {
    canvas_.Resize({std::max(size.width, LeastSize().width), std::max(size.height, LeastSize().height)});
  }
  void Show() override { shown_ = true; }
  void Hide() override { shown_ = false; }
  bool Shown() const { return shown_; }
  void Close() override;
  bool Closed() const override { return closed_; }

  // The person presses the window's close button.
  void AskToClose() { CloseAsked(); }
  // The person drops files on the window.
  void Drop(Point at, const std::vector<std::string>& uris) { Dropped(at, uris); }
  // Draws the canvas on a recording.
  fault::Status Draw(RecordingSurface& surface);

 private:
  Canvas canvas_;
  std::string title_;
  std::vector<Bitmap> icon_;
  bool shown_ = false;
  bool closed_ = false;
};

class HeadlessDriver : public Driver {
 public:
  // Fails only when FreeType cannot start.
  static fault::Result<std::unique_ptr<HeadlessDriver>> Create();

  fault::Result<std::shared_ptr<AppWindow>> NewWindow(const std::string& title) override;
  // Runs queued functions as they arrive, and ticks animations at the fake
  // time, until every window has closed.
  void Run() override;
  Clipboard& GetClipboard() override { return clipboard_; }
  TextEngine& Text() override { return *text_; }

  // Runs what is queued and ticks the animations once.
  void Step();
  // Moves the clock on and steps.
  void Advance(Duration by);
  FakeTime& Clock() { return *clock_; }

 protected:
  void WakeUp() override;

 private:
  HeadlessDriver(std::unique_ptr<FakeTime> time, FakeTime* clock, std::unique_ptr<TextEngine> text);
  bool AnyOpen() const;

  FakeTime* clock_;
  std::unique_ptr<TextEngine> text_;
  MemoryClipboard clipboard_;
  std::mutex wake_mu_;
  std::condition_variable wake_;
  bool woken_ = false;
};

// A running application over a headless driver.
struct Headless {
  std::unique_ptr<App> app;
  HeadlessDriver* driver = nullptr;
  std::shared_ptr<HeadlessWindow> window;
};
fault::Result<Headless> NewHeadless(const std::string& identifier, Size size);

}  // namespace vesk::toolkit
