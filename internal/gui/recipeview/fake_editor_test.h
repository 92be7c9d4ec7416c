// The editor as the screen sees it, for the screen's tests: its text, its
// marks, where the caret was sent, and what the screen handed it for
// completion, saving and the keyboard.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/gui/recipeview/recipeview.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::recipeview::testing {

class FakeEditor final : public Editing {
 public:
  explicit FakeEditor(std::function<void(const std::string&)> changed) : changed_(std::move(changed)) {}
  std::string Text() const override { return text_; }
  void SetText(std::string text) override {
    if (text == text_) return;
    text_ = std::move(text);
    changed_(text_);
  }
  // Typing: every keystroke reports the whole text.
  void Type(std::string_view more) {
    for (char c : more) SetText(text_ + c);
  }
  void MarkLines(const std::vector<size_t>& lines) override { marks = lines; }
  std::vector<size_t> Marked() const override { return marks; }
  void GoToLine(long line) override { went.push_back(line); }
  void SetPlaceHolder(std::string words) override { placeholder = std::move(words); }
  toolkit::Object Framed() override { return toolkit::NewVBox({}); }
  void Complete(parts::Completer ask) override { completer = std::move(ask); }
  void OnSave(std::function<void()> save) override { saveKey = std::move(save); }
  void Focus() override { ++focused; }

  std::vector<size_t> marks;
  std::vector<long> went;
  std::string placeholder;
  parts::Completer completer;
  std::function<void()> saveKey;
  int focused = 0;

 private:
  std::function<void(const std::string&)> changed_;
  std::string text_;
};

}  // namespace vesk::recipeview::testing
