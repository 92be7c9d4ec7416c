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
  // Where the row of the named entry lies on the canvas, scrolled into view.
  Point RowAt(const FileDialog& d, const std::string& name) {
    const auto& items = d.Listing();
    const auto it = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.name == name; });
    EXPECT_NE(it, items.end()) << name;
    const int row = static_cast<int>(it - items.begin());
    d.List()->ScrollToCell({row, 0});
    const Point at = *canvas().AbsolutePositionOf(*d.List());
    const float rh = d.List()->RowHeight();
    return {at.x + 20, at.y + d.List()->ScrollArea()->Position().y + rh * (static_cast<float>(row) + 0.5f) -
                           d.List()->ScrollArea()->Offset().y};
  }
  // A tap well after the last one, so the two make no double tap.
  void TapRow(const FileDialog& d, const std::string& name) {
    headless.driver->Advance(std::chrono::seconds(1));
    Tap(RowAt(d, name));
  }
  // Two taps within the double-tap time (the clock stands still between them).
  void DoubleTapRow(const FileDialog& d, const std::string& name) {
    headless.driver->Advance(std::chrono::seconds(1));
    const Point at = RowAt(d, name);
    Tap(at);
    Tap(at);
  }
  void Press(std::string_view key) { canvas().KeyPress(std::string(key), ModNone); }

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

// Return takes the default reply and Escape gives up, wherever the keyboard
// is in the box, and neither reaches the screen beneath it.
TEST_F(DialogTest, InformationAndErrorBoxesCloseWithReturnAndEscape) {
  struct Case {
    const char* what;
    bool error;
    std::string key;
    bool unfocused;  // the keyboard taken away by a press on the box's ground
  };
  const Case cases[] = {
      {"information, Return on OK", false, "Return", false},
      {"information, keypad Enter on OK", false, "KP_Enter", false},
      {"information, Escape on OK", false, "Escape", false},
      {"information, Return with nothing focused", false, "Return", true},
      {"information, Escape with nothing focused", false, "Escape", true},
      {"error, Return with nothing focused", true, "Return", true},
      {"error, Escape on OK", true, "Escape", false},
  };
  std::vector<std::string> beneath;
  canvas().on_typed_key = [&](const KeyEvent& e) { beneath.push_back(e.name); };
  for (const auto& c : cases) {
    bool closed = false;
    auto d = c.error ? NewError(fault::New(fault::Kind::IO, "the disk is full"), window)
                     : NewInformation("The page did not open", "No browser answered.", window);
    d->on_closed = [&] { closed = true; };
    d->Show();
    if (c.unfocused) {
      const Rect box = d->Box();
      Tap({box.x + 4, box.y + box.height / 2});
      ASSERT_FALSE(canvas().Focused()) << c.what;
    }
    canvas().KeyPress(c.key, ModNone);
    EXPECT_TRUE(closed) << c.what;
    EXPECT_FALSE(d->Shown()) << c.what;
    EXPECT_TRUE(canvas().Overlays().empty()) << c.what;
  }
  EXPECT_TRUE(beneath.empty()) << beneath.front();
  // With no dialog the screen hears its keys again.
  canvas().KeyPress("Return", ModNone);
  EXPECT_EQ(beneath, std::vector<std::string>{"Return"});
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

  // A tap chooses alpha; a double tap goes into it; into beta by the
  // keyboard.
  TapRow(*d, "alpha");
  EXPECT_EQ(d->Folder(), tree);
  EXPECT_EQ(d->Chosen(), tree / "alpha");
  DoubleTapRow(*d, "alpha");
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
  DoubleTapRow(*d, "Zulu");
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

// The keys every file dialog answers, in the open dialog over a small tree:
// each row starts in a fresh dialog at the tree, focus in the path field.
TEST_F(DialogTest, OpenDialogAnswersTheKeysOfEveryFileDialog) {
  const fs::path tree = config / "tree";
  fs::create_directories(tree / "alpha" / "beta");
  Touch(tree / "alpha" / "beta" / "target.csv");
  Touch(tree / "alpha" / "other.txt");
  Touch(tree / "b.txt");
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    fs::path folder;                       // where the dialog stands after the keys
    std::optional<std::optional<fs::path>> answer;  // none: still open
  };
  const Case cases[] = {
      {"Tab to the listing, Return enters the highlighted folder", {"Tab", "Tab", "Tab", "Return"}, tree / "alpha", {}},
      {"Return twice enters a folder and a folder in it", {"Tab", "Tab", "Tab", "Return", "Return"},
       tree / "alpha" / "beta", {}},
      {"Return on a file takes it", {"Tab", "Tab", "Tab", "Return", "Return", "Return"}, tree / "alpha" / "beta",
       std::optional<fs::path>{tree / "alpha" / "beta" / "target.csv"}},
      {"Down then Return takes the file under the folders", {"Tab", "Tab", "Tab", "Down", "Return"}, tree,
       std::optional<fs::path>{tree / "b.txt"}},
      {"Backspace in the listing goes up", {"Tab", "Tab", "Tab", "Return", "BackSpace"}, tree, {}},
      {"Up goes up, then Return enters the folder it came from",
       {"Tab", "Tab", "Tab", "Return", "Tab", "Tab", "Tab", "space", "Tab", "Tab", "Return"}, tree / "alpha", {}},
      {"Backspace in the field edits the path, it does not go up", {"BackSpace"}, tree, {}},
      {"Escape in the field cancels", {"Escape"}, tree, std::optional<fs::path>{}},
      {"Escape in the listing cancels", {"Tab", "Tab", "Tab", "Return", "Escape"}, tree / "alpha",
       std::optional<fs::path>{}},
      {"Escape on a button cancels", {"Tab", "Escape"}, tree, std::optional<fs::path>{}},
  };
  for (const auto& c : cases) {
    std::optional<std::optional<fs::path>> answer;
    auto d = NewFileOpen(
        [&](fault::Result<std::optional<fs::path>> got) {
          ASSERT_TRUE(got) << got.error().Text();
          answer = *got;
        },
        window);
    ASSERT_TRUE(d->SetLocation(tree));
    d->Show();
    ASSERT_EQ(canvas().Focused(), d->LocationField()) << c.what;
    for (const auto& k : c.keys) {
      if (k == "space") {
        canvas().TypeRune(' ');
      } else {
        Press(k);
      }
    }
    EXPECT_EQ(d->Folder(), c.folder) << c.what;
    EXPECT_EQ(answer, c.answer) << c.what;
    EXPECT_EQ(d->GetDialog()->Shown(), !c.answer.has_value()) << c.what;
    if (d->GetDialog()->Shown()) d->Cancel();
  }
}

// The dialog opens with the location's path chosen whole: what is typed
// replaces it, and an arrow key keeps it to edit.
TEST_F(DialogTest, ATypedPathTakesThePlaceOfTheOneShown) {
  const fs::path tree = config / "tree";
  Touch(tree / "b.txt");
  struct Case {
    const char* what;
    std::vector<std::string> keys;  // "=x" types x
    std::string field;
  };
  const Case cases[] = {
      {"typed at once", {"=/elsewhere"}, "/elsewhere"},
      {"End first keeps the path and adds to it", {"End", "=/x"}, tree.string() + "/x"},
      {"BackSpace empties the field", {"BackSpace"}, ""},
  };
  for (const auto& c : cases) {
    auto d = NewFileOpen([](fault::Result<std::optional<fs::path>>) {}, window);
    ASSERT_TRUE(d->SetLocation(tree));
    d->Show();
    for (const auto& k : c.keys) {
      if (k.starts_with('=')) {
        for (const char ch : k.substr(1)) canvas().TypeRune(static_cast<char32_t>(ch));
      } else {
        Press(k);
      }
    }
    EXPECT_EQ(d->LocationField()->Text(), c.field) << c.what;
    d->Cancel();
  }
}

// Tab walks every control of the dialog in reading order and round again;
// Open joins once something is chosen.
TEST_F(DialogTest, TabWalksTheFileDialogInReadingOrder) {
  const fs::path tree = config / "tree";
  Touch(tree / "b.txt");
  auto d = NewFileOpen([](fault::Result<std::optional<fs::path>>) {}, window);
  ASSERT_TRUE(d->SetLocation(tree));
  d->Show();
  const std::vector<Object> order{d->LocationField(), d->UpButton(), d->HiddenButton(), d->List(), d->CancelButton()};
  for (size_t i = 1; i <= order.size(); ++i) {
    Press("Tab");
    EXPECT_EQ(canvas().Focused(), order[i % order.size()]) << "after " << i << " Tabs";
  }
  TapRow(*d, "b.txt");
  canvas().Focus(d->LocationField());
  const std::vector<Object> chosen{d->UpButton(), d->HiddenButton(), d->List(), d->CancelButton(), d->OpenButton(),
                                   d->LocationField()};
  for (const auto& want : chosen) {
    Press("Tab");
    EXPECT_EQ(canvas().Focused(), want);
  }
  Press("Tab");
  canvas().KeyPress("Tab", ModShift);
  EXPECT_EQ(canvas().Focused(), d->LocationField());
  // The path field says what it holds.
  EXPECT_EQ(d->LocationLabel()->Text(), "Location");
  EXPECT_EQ(d->UpButton()->LabelText(), "Up");
  d->Cancel();
}

// A wheel notch over the listing moves it by the rows its owner gives per
// notch, a page for a negative count, and by one row when none is given;
// the turn back comes home.
TEST_F(DialogTest, AWheelNotchMovesTheFileListByTheLinesItIsGiven) {
  const fs::path tree = config / "tree";
  for (int i = 0; i < 80; ++i) Touch(tree / ("f" + std::to_string(100 + i) + ".csv"));
  struct Case {
    std::optional<int> lines;
    int rows;  // rows moved; 0: a page
  };
  const Case cases[] = {{std::nullopt, 1}, {1, 1}, {3, 3}, {10, 10}, {-1, 0}};
  for (const auto& c : cases) {
    auto d = NewFileOpen([](fault::Result<std::optional<fs::path>>) {}, window);
    if (c.lines) d->wheel_lines = [n = *c.lines] { return n; };
    ASSERT_TRUE(d->SetLocation(tree));
    d->Show();
    const auto& list = d->List();
    const Point at = *canvas().AbsolutePositionOf(*list);
    const Point middle{at.x + list->GetSize().width / 2, at.y + list->GetSize().height / 2};
    const int rows = c.rows > 0 ? c.rows : list->RowsPerPage();
    ASSERT_GT(list->RowsPerPage(), 3);
    canvas().Wheel(middle, 0, -1);
    EXPECT_NEAR(list->ScrollArea()->Offset().y, static_cast<float>(rows) * list->RowHeight(), 0.5f)
        << (c.lines ? std::to_string(*c.lines) : std::string("unset")) << " lines per notch";
    canvas().Wheel(middle, 0, 1);
    EXPECT_NEAR(list->ScrollArea()->Offset().y, 0, 0.5f);
    d->Cancel();
  }
}

// The listing's one column is as wide as the list, whatever room the dialog
// asked for and whatever the window leaves it: no sideways bar, no name cut
// for want of a column.
TEST_F(DialogTest, TheFileListFitsItsRoomAtEverySize) {
  const fs::path tree = config / "tree";
  for (int i = 0; i < 30; ++i) Touch(tree / ("f" + std::to_string(100 + i) + ".csv"));
  struct Case {
    Size asked;
    Size window;
  };
  const Case cases[] = {{{640, 460}, {800, 600}}, {{1056, 716}, {800, 600}}, {{1056, 716}, {1120, 780}},
                        {{936, 596}, {1000, 660}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.asked.width) + " asked in " + std::to_string(c.window.width));
    window->Resize(c.window);
    auto d = NewFileOpen([](fault::Result<std::optional<fs::path>>) {}, window);
    ASSERT_TRUE(d->SetLocation(tree));
    d->Resize(c.asked);
    d->Show();
    headless.driver->Step();
    const auto& list = d->List();
    EXPECT_LE(list->ColumnWidth(0), list->GetSize().width);
    EXPECT_GT(list->ColumnWidth(0), list->GetSize().width - 2);
    EXPECT_FALSE(list->ScrollArea()->HorizontalBar()->Visible()) << "a sideways bar under one column";
    d->Cancel();
  }
}

// What the dialogs say of a typed path that leads nowhere: a missing file is
// named as a missing file, a missing folder as a missing folder.
TEST_F(DialogTest, TypedPathsThatLeadNowhereAreNamedForWhatIsMissing) {
  const fs::path tree = config / "tree";
  Touch(tree / "b.txt");
  struct Case {
    FileDialog::Mode mode;
    fs::path typed;
    std::string says;
  };
  const Case cases[] = {
      {FileDialog::Mode::File, tree / "missing.csv",
       (tree / "missing.csv").string() + " is not a file that exists. Check the name, or choose the file in the list."},
      {FileDialog::Mode::File, "missing.csv",
       (tree / "missing.csv").string() + " is not a file that exists. Check the name, or choose the file in the list."},
      {FileDialog::Mode::File, tree / "gone" / "missing.csv", (tree / "gone").string() + " is not a folder that exists."},
      {FileDialog::Mode::Folder, tree / "gone", (tree / "gone").string() + " is not a folder that exists."},
      {FileDialog::Mode::Folder, tree / "b.txt", (tree / "b.txt").string() + " is a file. Choose a folder."},
  };
  for (const auto& c : cases) {
    bool answered = false;
    auto d = std::make_shared<FileDialog>(
        c.mode, [&](fault::Result<std::optional<fs::path>>) { answered = true; }, window);
    ASSERT_TRUE(d->SetLocation(tree));
    d->Show();
    d->LocationField()->SetText(c.typed.string());
    Press("Return");
    EXPECT_EQ(d->Problem(), c.says) << c.typed;
    EXPECT_FALSE(answered) << c.typed;
    EXPECT_EQ(d->Folder(), tree) << c.typed;
    d->Cancel();
  }
}

// The folder dialog: a tap chooses a folder and Open takes it; a double tap
// enters it; with nothing chosen Open takes the folder shown.
TEST_F(DialogTest, FolderDialogChoosesByTapAndEntersByDoubleTap) {
  const fs::path tree = config / "tree";
  fs::create_directories(tree / "alpha" / "beta");
  fs::create_directories(tree / "gamma");
  std::vector<std::optional<fs::path>> answers;
  auto open = [&] {
    auto d = NewFolderOpen([&](fault::Result<std::optional<fs::path>> got) { answers.push_back(*got); }, window);
    EXPECT_TRUE(d->SetLocation(tree));
    d->Show();
    return d;
  };
  auto d = open();
  TapRow(*d, "gamma");
  EXPECT_EQ(d->Folder(), tree);
  d->OpenButton()->Activate();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers.back(), tree / "gamma");

  d = open();
  DoubleTapRow(*d, "alpha");
  EXPECT_EQ(d->Folder(), tree / "alpha");
  EXPECT_TRUE(d->GetDialog()->Shown());
  d->OpenButton()->Activate();
  EXPECT_EQ(answers.back(), tree / "alpha");

  d = open();
  headless.driver->Advance(std::chrono::seconds(1));
  Tap(RowAt(*d, "alpha"));
  Tap(RowAt(*d, "gamma"));  // two quick taps on two rows make no double tap
  EXPECT_EQ(d->Folder(), tree);
  EXPECT_EQ(d->Chosen(), tree / "gamma");
  d->Cancel();
}

}  // namespace
}  // namespace vesk::toolkit
