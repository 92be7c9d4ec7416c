// The recipe screen's aids in the real window under Xvfb: the built-in
// examples on the empty card with the editor's suggestions open beside them,
// and the disclosure of what this build can generate opened; each compared
// with the picture kept beside this test.
#include <gtest/gtest.h>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/gui/parts/disclosure.h"
#include "internal/gui/parts/editor.h"
#include "internal/gui/parts/keyscroll.h"
#include "internal/gui/recipeview/recipeview.h"
#include "internal/gui/screentest/screentest.h"
#include "internal/gui/screentest/shot.h"
#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/canvas.h"
#include "internal/gui/toolkit/scroll.h"

namespace vesk::recipeview {
namespace {

// The window's editor, within reach of the test.
class reachable final : public Editing {
 public:
  explicit reachable(std::function<void(const std::string&)> changed) : editor(parts::NewEditor(std::move(changed))) {}
  std::string Text() const override { return editor->Text(); }
  void SetText(std::string text) override {
    // Text the editor already holds is not set again, so a caller may pass the same text twice
    // without disturbing the editor.
    if (text != editor->Text()) editor->SetText(std::move(text));
  }
  void MarkLines(const std::vector<size_t>& lines) override { editor->MarkLines(lines); }
  std::vector<size_t> Marked() const override { return editor->Marked(); }
  void GoToLine(long line) override { editor->GoToLine(line); }
  void SetPlaceHolder(std::string words) override { editor->SetPlaceHolder(std::move(words)); }
  toolkit::Object Framed() override { return editor->Framed(); }
  void Complete(parts::Completer ask) override { editor->Suggest(std::move(ask)); }
  void OnSave(std::function<void()> save) override { editor->OnSave = std::move(save); }

  // Shared, because the fixture copies this pointer and goes on using the editor while the view
  // holds the wrapper around it.
  std::shared_ptr<parts::Editor> editor;
};

struct Aids {
  std::shared_ptr<View> view;
  std::shared_ptr<parts::Editor> editor;
};

// Builds a whole view over fake work and fake folders, with a real window to draw it in. A fatal
// failure or a skip in SetUp keeps the test body from running, so the tests use the members
// without checking them for null.
class AidsShots : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = screentest::Shooter::Open({1280, 900});
    ASSERT_TRUE(s) << s.error().Text();
    shooter_ = std::move(*s);
    if (shooter_->Scale() != 1) GTEST_SKIP() << "the references are drawn at scale 1";
    auto catalog = catalogyaml::Load();
    ASSERT_TRUE(catalog) << catalog.error().Text();
    const i18n::Catalogue text = *i18n::English();
    auto manager = std::make_shared<screentest::FoldersAs<outward::FileManager>>(disk_);
    auto folders = outward::NewFolders(text, manager, work_.Read(), [](const std::string&, const std::string&) {});
    Options options;
    // The view calls this to get its editor, and the lambda puts the inner one in editor_ on the
    // way. Until that call editor_ is null.
    options.Editor = [this](std::function<void(const std::string&)> changed) {
      auto e = std::make_shared<reachable>(std::move(changed));
      editor_ = e->editor;
      return e;
    };
    // The checker gets its own copy of the catalog, which leaves the local one whole for
    // OfferLayersOf on the next line.
    view_ = View::New(text, Checker(*catalog), Writer(), work_.Work(), folders, nullptr, options);
    view_->OfferLayersOf(*catalog);
  }

  // Returns an empty string when the picture matches and the reason when it does not, so comparing
  // with "" prints that reason. The name "can-generate" is looked up as testdata/can-generate.png.
  std::string shot(const std::string& name) {
    auto picture = shooter_->Take(6);
    if (!picture) return picture.error().Text();
    return screentest::LikeReference(*picture, "testdata/" + name + ".png", "VESK_RECIPE_SHOT_WRITE",
                                     "vesk-recipe-" + name + "-actual.png");
  }

  // Members are destroyed from the last to the first, so the fixture lets go of the editor and the
  // view before the fakes and the window they were built on.
  std::unique_ptr<screentest::Shooter> shooter_;
  screentest::FakeWork work_;
  screentest::FakeFolders disk_;
  std::shared_ptr<View> view_;
  std::shared_ptr<parts::Editor> editor_;
};

TEST_F(AidsShots, TheExamplesWithTheSuggestionsOpen) {
  shooter_->Show(view_->Content());
  (void)shooter_->Take(2);
  shooter_->Window()->GetCanvas().Focus(editor_);
  editor_->SuggestHere();
  // Checked before the picture is taken, so an empty list of suggestions fails here and not as a
  // difference between images.
  ASSERT_FALSE(editor_->Suggested().empty());
  EXPECT_EQ(shot("examples-suggested"), "");
}

TEST_F(AidsShots, WhatThisBuildCanGenerateOpened) {
  view_->Editor().SetText("version: \"0.1\"\nentities:\n  person:\n    fields:\n      id: {generator: ssn}\n");
  // Runs the work waiting in the fake before the view is shown, so the picture does not depend on
  // timing.
  work_.RunAll();
  shooter_->Show(view_->Content());
  view_->Generators()->Open();
  (void)shooter_->Take(2);
  // Down to the foot of the card, where the list ends.
  static_cast<toolkit::Scroll&>(*view_->CardScroll()).ScrollToBottom();
  (void)shooter_->Take(2);
  EXPECT_EQ(shot("can-generate"), "");
}

}  // namespace
}  // namespace vesk::recipeview
