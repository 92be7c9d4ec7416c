// Labels: one text in one face and colour, wrapped or cut as the owner says;
// and the separator, a line between parts of a window.
#pragma once

#include <memory>
#include <string>

#include "internal/gui/toolkit/richtext.h"

namespace vesk::toolkit {

// How much a label's words matter, which decides their colour: low is the
// theme's "disabled", medium its "foreground", high its "primary", and the
// last three its "success", "warning" and "error".
enum class Importance { Low, Medium, High, Success, Warning, Danger };

std::string_view ImportanceColor(Importance importance);

class Label : public Widget {
 public:
  explicit Label(std::string text = {});

  const std::string& Text() const { return text_; }
  void SetText(std::string text);

  Alignment GetAlignment() const { return rich_->GetAlignment(); }
  void SetAlignment(Alignment alignment) { rich_->SetAlignment(alignment); }
  Wrapping GetWrapping() const { return rich_->GetWrapping(); }
  void SetWrapping(Wrapping wrapping) { rich_->SetWrapping(wrapping); }
  Truncation GetTruncation() const { return rich_->GetTruncation(); }
  void SetTruncation(Truncation truncation) { rich_->SetTruncation(truncation); }
  const TextStyle& Style() const { return style_; }
  void SetStyle(TextStyle style);
  Importance GetImportance() const { return importance_; }
  void SetImportance(Importance importance);
  // A size by theme name; one the theme does not know is the "text" size.
  void SetSizeName(std::string name);

  // The text as laid out at the present width.
  const std::shared_ptr<RichText>& Rich() const { return rich_; }

  std::unique_ptr<WidgetRenderer> CreateRenderer() override;

 private:
  void Apply();

  std::string text_;
  TextStyle style_;
  Importance importance_ = Importance::Medium;
  std::string size_name_ = std::string(SizeText);
  std::shared_ptr<RichText> rich_;
};

// A line as long as its place and as thick as the theme's "separator" size,
// in its "separator" colour.
class Separator : public Widget {
 public:
  std::unique_ptr<WidgetRenderer> CreateRenderer() override;
};

}  // namespace vesk::toolkit
