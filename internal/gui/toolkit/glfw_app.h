// The driver for a real window: GLFW for windows and input, the GL painter
// for drawing. Everything but RunOnMain runs on the process's main thread.
#pragma once

#include <memory>
#include <string>

#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/painter.h"
#include "internal/gui/toolkit/window.h"

namespace vesk::toolkit {

// Objects draw through the GL painter, fonts loaded through its engine.
class PainterSurface : public Surface {
 public:
  PainterSurface(Painter& painter, TextEngine& text) : painter_(painter), text_(text) {}
  void DrawRect(const Rect& rect, const RectStyle& style) override { painter_.DrawRect(rect, style); }
  void DrawShadow(const Rect& box, float radius, const BoxShadow& shadow) override {
    painter_.DrawShadow(box, radius, shadow);
  }
  void DrawLine(Point from, Point to, float width, Color color) override { painter_.DrawLine(from, to, width, color); }
  fault::Status DrawImage(const Rect& rect, const SvgResource& image) override {
    return painter_.DrawImage(rect, image);
  }
  fault::Status DrawText(Point top_left, std::string_view text, const FontResource& font, float size,
                         Color color) override;
  void PushClip(const Rect& rect) override { painter_.PushClip(rect); }
  void PopClip() override { painter_.PopClip(); }

 private:
  Painter& painter_;
  TextEngine& text_;
};

// The GLFW key's name, or empty for a key the toolkit does not name.
std::string KeyNameOf(int glfw_key);

class GlfwDriver;

class GlfwWindow : public AppWindow {
 public:
  ~GlfwWindow() override;
  Canvas& GetCanvas() override { return canvas_; }
  void SetTitle(const std::string& title) override;
  void SetIcon(const std::vector<Bitmap>& pictures) override;
  void Resize(Size size) override;
  void SetLeastSize(Size least) override;
  void Show() override;
  void Hide() override;
  void Close() override;
  bool Closed() const override { return window_ == nullptr; }

  // Draws the canvas; the frame can be read back from the painter until
  // Present shows it.
  fault::Status Draw();
  void Present();
  Window* Native() const { return window_.get(); }
  Painter* GetPainter() const { return painter_.get(); }

 private:
  friend class GlfwDriver;
  GlfwWindow(GlfwDriver& driver, std::unique_ptr<Window> window, std::unique_ptr<Painter> painter);
  void Wire();

  GlfwDriver& driver_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Painter> painter_;
  Canvas canvas_;
  Point pointer_;
};

class GlfwDriver : public Driver {
 public:
  static fault::Result<std::unique_ptr<GlfwDriver>> Create();
  ~GlfwDriver() override;

  fault::Result<std::shared_ptr<AppWindow>> NewWindow(const std::string& title) override;
  void Run() override;
  Clipboard& GetClipboard() override { return *clipboard_; }
  TextEngine& Text() override { return *text_; }
  // Handles what has arrived, runs the queue and the animations, and draws
  // the windows once.
  void Frame();

 protected:
  void WakeUp() override { PostWakeUp(); }

 private:
  GlfwDriver(std::unique_ptr<TextEngine> text);
  bool AnyOpen() const;

  std::unique_ptr<TextEngine> text_;
  std::unique_ptr<Clipboard> clipboard_;
};

}  // namespace vesk::toolkit
