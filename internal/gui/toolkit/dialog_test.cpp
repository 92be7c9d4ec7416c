#include "internal/gui/toolkit/dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "internal/gui/toolkit/filedialog.h"
#include "internal/gui/toolkit/headless.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::toolkit {
namespace {

namespace fs = std::filesystem;

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config = fs::temp_directory_path() / ("vesk-dialog-" + std::to_string(::getpid()));
    fs::remove_all(config);
    fs::create_directories(config / "tree");
#ifdef _WIN32
    ASSERT_EQ(::setenv("APPDATA", (config / "config").string().c_str(), 1), 0);
#else
    ASSERT_EQ(::setenv("XDG_CONFIG_HOME", (config / "config").c_str(), 1), 0);
#endif
    auto h = NewHeadless("dev.halvex.vesk", {800, 600});
    ASSERT_TRUE(h) << h.error().Text();
    headless = std::move(*h);
    window = headless.window;
  }
  void TearDown() override { fs::remove_all(config); }
  Canvas& canvas() { return window->GetCanvas(); }
  static void Touch(const fs::path& p) { std::ofstream(p) << "x"; }
  void Tap(Point p) {
    canvas().PointerDown(p, ButtonPrimary, ModNone);
    canvas().PointerUp(p, ButtonPrimary, ModNone);
  }
  void TapRow(const FileDialog& d, const std::string& name) {
    const auto& items = d.Listing();
    const auto it = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.name == name; });
    ASSERT_NE(it, items.end()) << name;
    const int row = static_cast<int>(it - items.begin());
    d.List()->ScrollToCell({row, 0});
    const Point at = *canvas().AbsolutePositionOf(*d.List());
    const float rh = d.List()->RowHeight();
    Tap({at.x + 20, at.y + d.List()->ScrollArea()->Position().y + rh * (static_cast<float>(row) + 0.5f) -
                        d.List()->ScrollArea()->Offset().y});
  }

  fs::path config;
  Headless headless;
  std::shared_ptr<HeadlessWindow> window;
};

TEST_F(DialogTest, InformationAndErrorDialogsCloseWithOk) {
  bool closed = false;
  {
    auto d = NewInformation("Saved", "The report is in the folder.", window);
    d->on_closed = [&] { closed = true; };
    d->Show();
  }  // a shown dialog lives on by itself
  ASSERT_EQ(canvas().Overlays().size(), 1u);
  auto ok = std::dynamic_pointer_cast<DialogButton>(canvas().Focused());
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->LabelText(), "OK");
  canvas().KeyPress("Return", ModNone);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(canvas().Overlays().empty());

  auto e = NewError(fault::New(fault::Kind::IO, "the disk is full"), window);
  EXPECT_EQ(e->Title(), "Error");
  e->Show();
  const Rect box = e->Box();
  EXPECT_NEAR(box.x + box.width / 2, 400, 1);  // in the middle of the window
  EXPECT_GE(box.width, 400);
  Tap({5, 5});  // outside the box: taken by the shade, nothing happens
  EXPECT_TRUE(e->Shown());
  Tap({box.x + box.width - 20, box.y + box.height - 20});
  EXPECT_FALSE(e->Shown());
}

TEST_F(DialogTest, CustomDialogHasNoButtonsAndGoesWhenItsContentSays) {
  auto content = std::make_shared<Label>("Working on it");
  auto d = NewCustomWithoutButtons("Please wait", content, window);
  d->Resize({300, 200});
  d->Show();
  EXPECT_TRUE(d->Buttons().empty());
  EXPECT_FALSE(canvas().Focused());
  EXPECT_EQ(d->Box(), (Rect{250, 200, 300, 200}));
  EXPECT_TRUE(canvas().Holds(*content));
  d->Hide();
  EXPECT_FALSE(canvas().Holds(*content));
}

TEST_F(DialogTest, FileDialogWalksAFolderTreeToAFile) {
  const fs::path tree = config / "tree";
  fs::create_directories(tree / "alpha" / "beta");
  fs::create_directories(tree / "Zulu");
  fs::create_directories(tree / ".secret");
  Touch(tree / "alpha" / "beta" / "target.csv");
  Touch(tree / "alpha" / "other.txt");
  Touch(tree / "b.txt");
  Touch(tree / ".hidden");

  std::vector<std::optional<fs::path>> answers;
  auto d = NewFileOpen(
      [&](fault::Result<std::optional<fs::path>> got) {
        ASSERT_TRUE(got) << got.error().Text();
        answers.push_back(*got);
      },
      window);
  EXPECT_FALSE(d->SetLocation(tree / "b.txt"));  // a file is no place to start
  ASSERT_TRUE(d->SetLocation(tree));
  d->SetTitle("Choose the data");
  d->Resize({600, 400});
  d->Show();
  EXPECT_EQ(d->GetDialog()->Title(), "Choose the data");
  EXPECT_EQ(d->GetDialog()->Box(), (Rect{100, 100, 600, 400}));
  EXPECT_EQ(canvas().Focused(), d->LocationField());  // a path can be typed at once
  using Item = FileDialog::Item;
  EXPECT_EQ(d->Listing(), (std::vector<Item>{{"alpha", true}, {"Zulu", true}, {"b.txt", false}}));
  d->SetShowHidden(true);
  EXPECT_EQ(d->Listing(), (std::vector<Item>{{".secret", true}, {"alpha", true}, {"Zulu", true}, {".hidden", false},
                                             {"b.txt", false}}));
  d->SetShowHidden(false);

  // Into alpha by a tap, into beta by the keyboard, up again with Parent.
  TapRow(*d, "alpha");
  EXPECT_EQ(d->Folder(), tree / "alpha");
  EXPECT_EQ(d->LocationField()->Text(), (tree / "alpha").string());
  canvas().Focus(d->List());
  canvas().KeyPress("Return", ModNone);  // the highlight starts on the first row: beta
  EXPECT_EQ(d->Folder(), tree / "alpha" / "beta");
  EXPECT_TRUE(d->OpenButton()->Disabled());  // nothing chosen yet
  TapRow(*d, "target.csv");
  EXPECT_EQ(d->Chosen(), tree / "alpha" / "beta" / "target.csv");
  EXPECT_FALSE(d->OpenButton()->Disabled());

  // A folder that went away since it was listed: said, and the listing stays.
  ASSERT_TRUE(d->Enter(tree));
  fs::remove_all(tree / "Zulu");
  TapRow(*d, "Zulu");
  EXPECT_EQ(d->Folder(), tree);
  EXPECT_NE(d->Problem().find("cannot be read"), std::string::npos) << d->Problem();
  EXPECT_NE(d->Problem().find("Zulu"), std::string::npos);
  EXPECT_EQ(d->Listing().front().name, "alpha");

  // The location field takes a typed path to a file.
  d->LocationField()->SetText((tree / "alpha" / "beta" / "target.csv").string());
  canvas().Focus(d->LocationField());
  canvas().KeyPress("Return", ModNone);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], tree / "alpha" / "beta" / "target.csv");
  EXPECT_FALSE(d->GetDialog()->Shown());

  // The folder is kept for the next dialog, with the listing's layout.
  auto prefs = headless.app->GetPreferences();
  ASSERT_TRUE(prefs);
  EXPECT_EQ((*prefs)->String(std::string(FileDialogFolderKey)), tree.string());
  EXPECT_EQ((*prefs)->String(std::string(FileDialogViewKey)), "list");
  auto next = NewFolderOpen([&](fault::Result<std::optional<fs::path>> got) { answers.push_back(*got); }, window);
  next->Show();
  EXPECT_EQ(next->Folder(), tree);
  EXPECT_EQ(next->Listing(), (std::vector<Item>{{"alpha", true}}));  // folders only
  next->Open();
  EXPECT_EQ(answers.back(), tree);

  auto cancelled = NewFileOpen([&](fault::Result<std::optional<fs::path>> got) { answers.push_back(*got); }, window);
  cancelled->Show();
  cancelled->Cancel();
  EXPECT_EQ(answers.back(), std::nullopt);
}

}  // namespace
}  // namespace vesk::toolkit
