/*
 * Builds labels and separators out of simpler drawn objects. A Label keeps its words and look in
 * its own fields, and Apply turns them into the single segment of a RichText, replacing the
 * previous one. OneObject then fits such an object to the whole widget, and the separator reuses
 * it with a themed rectangle.
 */
#include "internal/gui/toolkit/label.h"

#include "internal/gui/toolkit/app.h"

namespace vesk::toolkit {
namespace {

class OneObject : public WidgetRenderer {
 public:
  explicit OneObject(Object o) : o_(std::move(o)) {}
  void Layout(Size size) override {
    o_->Move({0, 0});
    o_->Resize(size);
  }
  Size MinSize() const override { return o_->MinSize(); }
  void Refresh() override { o_->Refresh(); }
  std::vector<Object> Objects() const override { return {o_}; }

 protected:
  Object o_;
};

class SeparatorRenderer : public OneObject {
 public:
  SeparatorRenderer() : OneObject(std::make_shared<Rectangle>()) { SeparatorRenderer::Refresh(); }
  // Equal both ways, so the line has its thickness whether it lies across a column or stands in a
  // row.
  Size MinSize() const override {
    const float thick = CurrentTheme().SizeOf(SizeSeparator);
    return {thick, thick};
  }
  void Refresh() override {
    // The cast holds because the constructor passes a Rectangle. The colour is looked up on each
    // refresh, not kept.
    static_cast<Rectangle&>(*o_).style.fill = CurrentTheme().ColorOf(ColorSeparator, Variant::Dark);
    RequestRedraw();
  }
};

}  // namespace

std::string_view ImportanceColor(Importance importance) {
  switch (importance) {
    case Importance::Low: return ColorDisabled;
    case Importance::Medium: return ColorForeground;
    case Importance::High: return ColorPrimary;
    case Importance::Success: return ColorSuccess;
    case Importance::Warning: return ColorWarning;
    case Importance::Danger: return ColorError;
  }
  // Reached only by a value cast from outside the enum.
  return ColorForeground;
}

Label::Label(std::string text) : text_(std::move(text)), rich_(std::make_shared<RichText>()) { Apply(); }

void Label::Apply() {
  SegmentStyle s;
  s.text_style = style_;
  s.color_name = std::string(ImportanceColor(importance_));
  s.size_name = size_name_;
  rich_->SetSegments({TextSegment{text_, std::move(s)}});
}

void Label::SetText(std::string text) {
  // Setting the same words again costs no new segment.
  if (text == text_) return;
  text_ = std::move(text);
  Apply();
}

void Label::SetStyle(TextStyle style) {
  style_ = style;
  Apply();
}

void Label::SetImportance(Importance importance) {
  importance_ = importance;
  Apply();
}

void Label::SetSizeName(std::string name) {
  size_name_ = std::move(name);
  Apply();
}

// The renderer shares rich_ with the label, so later setters change the object it already shows.
std::unique_ptr<WidgetRenderer> Label::CreateRenderer() { return std::make_unique<OneObject>(rich_); }

std::unique_ptr<WidgetRenderer> Separator::CreateRenderer() { return std::make_unique<SeparatorRenderer>(); }

}  // namespace vesk::toolkit
