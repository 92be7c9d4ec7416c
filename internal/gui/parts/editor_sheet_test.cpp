// The recipe editor as the window draws it, under Xvfb: its gutter with a
// problem mark, the caret line's band and the suggestion panel open under
// the caret, compared with the picture a person has looked at
// (testdata/editor.png; VESK_EDITOR_SHEET_WRITE names a file to write this
// run's picture to).
#include <gtest/gtest.h>

#include <filesystem>

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/sheet_check.h"
#include "internal/gui/parts/editor.h"
#include "internal/gui/toolkit/glfw_app.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/gui/toolkittheme/toolkittheme.h"

namespace vesk::parts {
namespace {

constexpr float Width = 760;
constexpr float Height = 460;

constexpr const char* Recipe =
    "version: \"0.1\"\n"
    "seed: 42\n"
    "locale: en-US\n"
    "entities:\n"
    "  people:\n"
    "    count: 100\n"
    "    fields:\n"
    "      email:\n"
    "        generator: emial\n"
    "      city:\n"
    "        \n"
    "      note:\n"
    "        values: [a long list of words that does not fit on one row of the editor, so it wraps "
    "onto a second row, and the gutter numbers only its first]\n";

Completion Keys(const std::string&, size_t caret) {
  Completion c{static_cast<long>(caret), static_cast<long>(caret), {}};
  const std::pair<const char*, const char*> keys[] = {
      {"generator", "What fills the column"},        {"type", "The kind of value, such as a whole number"},
      {"unique", "No value repeats in the column"}, {"required", "The column is never empty"},
      {"max_length", "The longest value allowed"},  {"values", "A list of values to draw from"},
  };
  for (const auto& [k, d] : keys) c.Offers.push_back({{k, d}, std::string(k) + ": ", false});
  return c;
}

TEST(EditorSheet, GutterMarkBandAndSuggestionsMatchTheReference) {
  namespace fs = std::filesystem;
  const auto home = fs::temp_directory_path() / "vesk-editor-sheet";
  ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  auto driver = toolkit::GlfwDriver::Create();
  ASSERT_TRUE(driver) << driver.error().Text();
  auto* d = driver->get();
  auto app = std::make_unique<toolkit::App>("dev.halvex.vesk", std::move(*driver));
  app->SetTheme(toolkittheme::NewVisual());
  auto w = app->NewWindow("vesk editor sheet");
  ASSERT_TRUE(w) << w.error().Text();
  auto window = std::static_pointer_cast<toolkit::GlfwWindow>(*w);
  window->Resize({Width, Height});
  window->Show();
  if (window->GetCanvas().Scale() != 1) GTEST_SKIP() << "the reference is drawn at scale 1";

  auto editor = NewEditor(nullptr);
  editor->Suggest(Keys);
  window->SetContent(toolkit::NewPadded(24, 24, 24, 24, editor->Framed()));
  editor->SetText(Recipe);
  editor->MarkLines({9});
  window->GetCanvas().Focus(editor);
  editor->GoToLine(11);
  editor->SetCaretOffset(editor->CaretOffset());
  editor->SuggestHere();
  ASSERT_EQ(editor->Suggested().size(), 6u);

  d->Frame();
  ASSERT_TRUE(window->Draw());
  auto frame = window->GetPainter()->ReadFrame();
  ASSERT_TRUE(frame) << frame.error().Text();
  paint::testing::ExpectLikeReference(*frame, "testdata/editor.png", "VESK_EDITOR_SHEET_WRITE",
                                      "vesk-editor-actual.png");
  editor.reset();
  window->Close();
  window.reset();
  app.reset();
  toolkit::Shutdown();
  fs::remove_all(home);
}

}  // namespace
}  // namespace vesk::parts
