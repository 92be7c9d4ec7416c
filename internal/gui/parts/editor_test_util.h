// The recipe editor on a headless window, between two fields, for the
// editor's tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "internal/gui/paint/box.h"
#include "internal/gui/parts/editor.h"
#include "internal/gui/parts/parts_test_util.h"
#include "internal/gui/toolkit/entry.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::parts::testing {

// Owns the editor and its neighbours for one test and records what the editor's change callback
// reports.
class WithEditor : public WithApp {
 public:
  static constexpr float EditorHeight = 400;
  void SetUp() override {
    WithApp::SetUp();
    editor = NewEditor([this](const std::string& t) {
      ++changes;
      last = t;
    });
    before = std::make_shared<toolkit::Entry>(false);
    after = std::make_shared<toolkit::Entry>(false);
    framed = editor->Framed();
    // The order in the box is the focus order the Escape and Tab tests expect: before, editor,
    // after.
    h.window->SetContent(toolkit::NewVBox({before, paint::AtLeast(0, EditorHeight, framed), after}));
    Canvas().Focus(editor);
  }
  void TearDown() override {
    // The controls are released before the base class takes the app down.
    editor.reset();
    before.reset();
    after.reset();
    framed.reset();
    WithApp::TearDown();
  }
  void Type(std::string_view words) {
    // Sends each byte as one character, so only ASCII words arrive as written.
    for (unsigned char c : words) Canvas().TypeRune(c);
  }
  // The editor's text with the caret at the end.
  void Start(std::string text) {
    editor->SetText(std::move(text));
    editor->SetCaretOffset(editor->Length());
  }

  std::shared_ptr<Editor> editor;
  std::shared_ptr<toolkit::Entry> before, after;
  toolkit::Object framed;
  // Counts reports from SetText as well as typing, so compare against a value taken after Start.
  int changes = 0;
  std::string last;
};

}  // namespace vesk::parts::testing
