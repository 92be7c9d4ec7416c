// Widgets on a real window: drawn through the GL painter under Xvfb.
#include <gtest/gtest.h>

#include "internal/gui/toolkit/glfw_app.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::toolkit {
namespace {

// A small button-like widget: a filled ground with a label, which turns
// another colour while it holds the keyboard.
class Chip : public Widget, public Focusable {
 public:
  // Takes the label by value and moves it in, so the caller's string is copied at most once.
  explicit Chip(std::string label) : label_(std::move(label)) {}
  std::unique_ptr<WidgetRenderer> CreateRenderer() override {
    // The renderer keeps a reference to its chip, so it must not outlive it. It hands out one
    // object, holder_, which stacks the ground under the padded label; size and minimum size are
    // both passed on to that stack.
    class R : public WidgetRenderer {
     public:
      explicit R(Chip& c)
          : chip_(c), ground_(std::make_shared<Rectangle>()), text_(std::make_shared<Text>(c.label_, Color{255, 255, 255, 255}, 13)),
            holder_(NewStack({ground_, NewPadded(8, 8, 12, 12, text_)})) {
        ground_->style.radius = 6;
        Refresh();
      }
      void Layout(Size s) override { holder_->Resize(s); }
      Size MinSize() const override { return holder_->MinSize(); }
      // The fill is chosen from focused_ at the moment of the call, so whoever changes the flag
      // must set it first and refresh afterwards.
      void Refresh() override { ground_->style.fill = chip_.focused_ ? Color{41, 113, 213, 255} : Color{43, 47, 53, 255}; }
      std::vector<Object> Objects() const override { return {holder_}; }

     private:
      // Members are initialised in the order they are declared here, and holder_ is built from
      // ground_ and text_; it has to stay below them.
      Chip& chip_;
      std::shared_ptr<Rectangle> ground_;
      std::shared_ptr<Text> text_;
      std::shared_ptr<Container> holder_;
    };
    return std::make_unique<R>(*this);
  }
  void FocusGained() override {
    focused_ = true;
    Refresh();
  }
  void FocusLost() override {
    focused_ = false;
    Refresh();
  }
  void TypedRune(char32_t) override {}
  void TypedKey(const KeyEvent&) override {}

 private:
  std::string label_;
  bool focused_ = false;
};

TEST(WidgetsDisplay, WidgetsDrawThroughThePainter) {
  auto driver = GlfwDriver::Create();
  ASSERT_TRUE(driver) << driver.error().Text();
  // Taken before the driver moves into the app, since the unique pointer is empty after that and
  // Frame is still to be called on it.
  GlfwDriver* d = driver->get();
  App app("dev.halvex.vesk", std::move(*driver));
  auto w = app.NewWindow("vesk widgets");
  ASSERT_TRUE(w) << w.error().Text();
  auto window = std::static_pointer_cast<GlfwWindow>(*w);
  auto first = std::make_shared<Chip>("Generate");
  auto second = std::make_shared<Chip>("Stop");
  auto rule = std::make_shared<Rectangle>(Color{61, 66, 73, 255});
  rule->min_size = {0, 1};
  auto spacer = NewSpacer();
  window->SetContent(NewPadded(24, 24, 24, 24, NewVBox({NewHBox({first, second, spacer}), rule})));
  window->Resize({320, 120});
  window->Show();
  // The focus is given before the frame is drawn, so the picture holds one chip in each state:
  // first unfocused, second focused.
  window->GetCanvas().Focus(second);
  d->Frame();
  ASSERT_TRUE(window->Draw());

  auto frame = window->GetPainter()->ReadFrame();
  ASSERT_TRUE(frame) << frame.error().Text();
  const float scale = window->GetCanvas().Scale();
  // Turns a point in screen units into a pixel of the frame: at scale 2 the point {28, 40} reads
  // pixel (56, 80). Alpha is set to 255 so that only red, green and blue are compared.
  const auto pixel = [&](Point p) {
    const auto* px = frame->At(static_cast<int>(p.x * scale), static_cast<int>(p.y * scale));
    return Color{px[0], px[1], px[2], 255};
  };
  const auto first_at = *window->GetCanvas().AbsolutePositionOf(*first);
  const auto second_at = *window->GetCanvas().AbsolutePositionOf(*second);
  EXPECT_EQ(first_at, (Point{24, 24}));
  // The row leaves no gap between its objects, so the second chip starts where the first one's
  // minimum width ends.
  EXPECT_EQ(second_at.x, 24 + first->MinSize().width);
  // Inside each chip, clear of its label: the ground of its state.
  EXPECT_EQ(pixel({first_at.x + 4, first_at.y + first->GetSize().height / 2}), (Color{43, 47, 53, 255}));
  EXPECT_EQ(pixel({second_at.x + 4, second_at.y + second->GetSize().height / 2}), (Color{41, 113, 213, 255}));
  // The label's white shows somewhere inside the first chip.
  int bright = 0;
  // Samples one point per screen unit. Red above 200 can come only from the label, as the two
  // grounds have a red of 43 and 41.
  for (float y = first_at.y; y < first_at.y + first->GetSize().height; ++y) {
    for (float x = first_at.x; x < first_at.x + first->GetSize().width; ++x) bright += pixel({x, y}).r > 200;
  }
  EXPECT_GT(bright, 20);
  // The window's ground beside the chips.
  EXPECT_EQ(pixel({300, 30}), CurrentTheme().ColorOf(ColorBackground, Variant::Dark));
  window->Close();
  Shutdown();
}

}  // namespace
}  // namespace vesk::toolkit
