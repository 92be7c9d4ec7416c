/*
 * Runs the recipe screen's opening, saving, dropping and closing against real files in a temporary
 * folder, with fakes for the editor, the chooser, the clipboard and the background work. Queued
 * work waits until RunAll, so a test can look at the screen while a read or save is pending and
 * again when it is done. Screen puts these parts together anew for each test, and RecipeFiles
 * supplies the headless toolkit. Results are judged by the bytes on disk, the status line, the
 * open question and the file the screen keeps.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "internal/gui/parts/button.h"
#include "internal/gui/parts/command.h"
#include "internal/gui/parts/field.h"
#include "internal/gui/recipeview/fake_editor_test.h"
#include "internal/gui/recipeview/recipeview.h"
#include "internal/gui/screentest/screentest.h"
#include "internal/gui/toolkit/label.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::recipeview {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using testing::FakeEditor;

using Picker = screentest::FakePickerOf<pick::Picker, pick::Ask, pick::Answer>;

// Binary mode keeps CRLF and the leading mark as they are on disk, which the tests on a file's
// form compare byte by byte.
std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
void put(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The callbacks given to the View capture this, so a Screen has to stay where it was built and
// must not be copied or moved.
struct Screen {
  screentest::FakeWork work;
  screentest::FakeFolders disk;
  screentest::FakeClipboard clipboard;
  std::shared_ptr<screentest::FoldersAs<outward::FileManager>> manager =
      std::make_shared<screentest::FoldersAs<outward::FileManager>>(disk);
  std::shared_ptr<Picker> picker = std::make_shared<Picker>();
  // Declared after the fakes it works with, so it is destroyed before them.
  std::shared_ptr<View> view;
  // Set by the editor factory below. The View owns the editor, and this pointer is good only as
  // long as the View keeps it.
  FakeEditor* editor = nullptr;
  std::string dir;
  std::vector<produce::Settings> writes;

  Screen() {
    dir = (fs::temp_directory_path() / "vesk-recipefiles-XXXXXX").string();
    // The fatal ASSERT macros cannot be used in a constructor, so the failure is only recorded.
    if (::mkdtemp(dir.data()) == nullptr) ADD_FAILURE() << "mkdtemp";
    i18n::Catalogue text = *i18n::English();
    Check check = [](std::string_view, std::string_view, generate::Halt&) { return Answer{}; };
    // Writes nothing to disk; it records the settings of each run for the tests to read.
    Write write = [this](std::string_view, produce::Settings settings,
                         generate::Halt&) -> fault::Result<produce::Written> {
      writes.push_back(std::move(settings));
      return produce::Written{};
    };
    auto folders = outward::NewFolders(text, manager, work.Read(), [](const std::string&, const std::string&) {});
    Options options;
    options.Picker = picker;
    options.Editor = [this](std::function<void(const std::string&)> changed) {
      auto e = std::make_shared<FakeEditor>(std::move(changed));
      editor = e.get();
      return e;
    };
    view = View::New(text, check, write, work.Work(), folders, nullptr, options);
    view->CopyCommandTo(&clipboard);
  }
  ~Screen() {
    // Taking an error_code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string at(std::string_view name) const { return (fs::path(dir) / name).string(); }
  std::string status() const { return view->FileName()->Text(); }
  // The words of the open question's replies.
  std::vector<std::string> replies() const {
    std::vector<std::string> out;
    if (auto q = view->Question()) {
      for (const auto& b : q->Buttons()) out.push_back(b->Text);
    }
    return out;
  }
  std::string sentence() const { return view->Question() ? view->Question()->Says() : ""; }
  // Replies count from zero in the order shown, so 0 is Cancel in the questions with a choice and
  // 2 is Save in the keep question. A question has to be open.
  void answer(int at) const { view->Question()->Answer(at); }
  void open(const std::string& path) {
    view->OpenFile(path);
    work.RunAll();
  }
};

class RecipeFiles : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can rely on app_ being
  // set.
  void SetUp() override {
    auto h = screentest::Headless({1200, 800});
    ASSERT_TRUE(h) << h.error().Text();
    app_.emplace(std::move(*h));
  }
  std::optional<toolkit::Headless> app_;
};

// A UTF-8 byte order mark followed by lines that end in CRLF.
constexpr std::string_view marked = "\xEF\xBB\xBF" "version: \"0.1\"\r\nseed: a\r\n";

TEST_F(RecipeFiles, ACrlfFileWithAMarkIsSavedBackInItsOwnForm) {
  Screen s;
  put(s.at("marked.yaml"), marked);
  s.view->OpenFile(s.at("marked.yaml"));
  // The read is queued but has not run, so the status line names the file while the editor is
  // still empty.
  EXPECT_EQ(s.status(), "Opening marked.yaml");
  s.work.RunAll();
  // The editor sees neither the mark nor the carriage returns; Form remembers both for the next
  // save.
  EXPECT_EQ(s.editor->Text(), "version: \"0.1\"\nseed: a\n");
  EXPECT_EQ(s.view->Kept().Path, s.at("marked.yaml"));
  EXPECT_TRUE(s.view->Kept().Form.CRLF);
  EXPECT_TRUE(s.view->Kept().Form.Marked);
  EXPECT_EQ(s.status(), "marked.yaml");
  EXPECT_EQ(s.editor->focused, 1);

  s.editor->SetText("version: \"0.1\"\nseed: b\n");
  EXPECT_EQ(s.status(), "marked.yaml (changes not saved)");
  s.editor->saveKey();  // Control+S
  EXPECT_EQ(s.status(), "Saving...");
  EXPECT_TRUE(s.view->Saving());
  EXPECT_FALSE(s.view->unsaved()) << "the text being written counts as saved";
  s.work.RunAll();
  EXPECT_EQ(bytesOf(s.at("marked.yaml")), "\xEF\xBB\xBF" "version: \"0.1\"\r\nseed: b\r\n");
  EXPECT_EQ(s.status(), "marked.yaml");
  // The stamp counts bytes on disk, not the editor's text: 23 characters there, plus three bytes
  // of mark and two carriage returns, make 28.
  EXPECT_EQ(s.view->Kept().Stamp.Size, static_cast<int64_t>(fs::file_size(s.at("marked.yaml"))));

  // Save as keeps the form too, and asks the chooser about the name.
  s.view->chooseToSave();
  ASSERT_TRUE(s.picker->Open());
  EXPECT_EQ(s.picker->Asks().back().Kind, pick::Kind::NewFile);
  EXPECT_EQ(s.picker->Asks().back().Title, "Save the recipe as");
  EXPECT_EQ(s.picker->Asks().back().Name, "marked.yaml");
  // The chooser starts in the folder of the kept file.
  EXPECT_EQ(s.picker->Asks().back().In, s.dir);
  s.picker->Choose(s.at("copy.yaml"));
  s.work.RunAll();
  EXPECT_EQ(bytesOf(s.at("copy.yaml")), "\xEF\xBB\xBF" "version: \"0.1\"\r\nseed: b\r\n");
  EXPECT_EQ(s.status(), "copy.yaml");
  EXPECT_THAT(s.view->commandLine(), HasSubstr(s.at("copy.yaml")));
}

TEST_F(RecipeFiles, AFileChangedOnDiskIsReplacedOnlyOnTheReplaceAnswer) {
  Screen s;
  put(s.at("orders.yaml"), "seed: a\n");
  s.open(s.at("orders.yaml"));
  const auto stamp = s.view->Kept().Stamp;
  // Stands in for another program. The new content is 24 bytes against the 8 that were read, so
  // the size in the stamp no longer fits.
  put(s.at("orders.yaml"), "seed: changed elsewhere\n");
  s.editor->SetText("seed: mine\n");
  s.view->Save();
  s.work.RunAll();
  ASSERT_TRUE(s.view->Asked());
  EXPECT_EQ(s.view->QuestionTitle(), "Replace the file?");
  EXPECT_EQ(s.sentence(),
            "orders.yaml was changed by another program after this window opened it. Saving replaces those changes "
            "with the recipe on this screen.");
  EXPECT_THAT(s.replies(), ElementsAre("Cancel", "Replace"));
  s.answer(0);
  s.work.RunAll();
  EXPECT_EQ(bytesOf(s.at("orders.yaml")), "seed: changed elsewhere\n");
  // Cancelling must leave the old stamp, or the next Save would take the other program's text for
  // the one it had read.
  EXPECT_EQ(s.view->Kept().Stamp, stamp);
  EXPECT_EQ(s.status(), "orders.yaml (changes not saved)");

  bool written = false;
  s.view->Save([&](bool w) { written = w; });
  s.work.RunAll();
  ASSERT_TRUE(s.view->Asked());
  // Replace begins a second save, which has to be run as well before done hears true.
  s.answer(1);
  s.work.RunAll();
  EXPECT_TRUE(written);
  EXPECT_EQ(bytesOf(s.at("orders.yaml")), "seed: mine\n");
  // "seed: mine" and its newline are 11 bytes, so the stamp is that of the file just written.
  EXPECT_EQ(s.view->Kept().Stamp.Size, 11);
  EXPECT_EQ(s.status(), "orders.yaml");
}

TEST_F(RecipeFiles, AFileThatCanNoLongerBeExaminedIsAskedAboutToo) {
  Screen s;
  put(s.at("gone.yaml"), "seed: a\n");
  s.open(s.at("gone.yaml"));
  // Removed behind the screen's back, so the save finds nothing it could compare its stamp with.
  fs::remove(s.at("gone.yaml"));
  s.editor->SetText("seed: b\n");
  s.view->Save();
  s.work.RunAll();
  ASSERT_TRUE(s.view->Asked());
  EXPECT_EQ(s.view->QuestionTitle(), "Replace the file?");
  // The question alone must not bring the file back; only the Replace answer below does.
  EXPECT_FALSE(fs::exists(s.at("gone.yaml")));
  s.answer(1);
  s.work.RunAll();
  EXPECT_EQ(bytesOf(s.at("gone.yaml")), "seed: b\n");
}

TEST_F(RecipeFiles, ASaveIsHeldWithAStopOfItsOwnAndClosingWaitsForIt) {
  Screen s;
  put(s.at("held.yaml"), "seed: a\n");
  s.open(s.at("held.yaml"));
  s.editor->SetText("seed: b\n");
  s.view->Save();
  // The hold is taken when the save is queued, before its task has run, so there is no gap in
  // which the window could close.
  EXPECT_EQ(s.work.Held(), 1);
  // Closing stops held work: the save is not cut short and the screen's run
  // is not touched.
  s.work.StopHeld();
  EXPECT_EQ(s.view->stage(), stageReady);
  EXPECT_EQ(s.work.Held(), 1);
  // Starts as true, so a false afterwards proves that the callback was called.
  bool again = true;
  s.view->Save([&](bool w) { again = w; });
  EXPECT_FALSE(again) << "a save while one runs is refused";
  EXPECT_EQ(s.status(), "Saving...");
  s.work.RunAll();
  EXPECT_EQ(s.work.Held(), 0);
  EXPECT_EQ(bytesOf(s.at("held.yaml")), "seed: b\n");
}

TEST_F(RecipeFiles, OpenAsksToKeepUnsavedTextBeforeTheChooser) {
  Screen s;
  // The empty text equals the empty text of a screen without a file, so keepFirst goes straight on
  // to the chooser.
  s.view->chooseToOpen();
  EXPECT_FALSE(s.view->Asked()) << "an empty editor with no file asks nothing";
  ASSERT_TRUE(s.picker->Open());
  s.picker->Cancel();

  s.editor->SetText("seed: typed\n");
  EXPECT_EQ(s.status(), "Not saved to a file yet");
  s.view->chooseToOpen();
  ASSERT_TRUE(s.view->Asked());
  EXPECT_FALSE(s.picker->Open());
  EXPECT_EQ(s.view->QuestionTitle(), "Save the recipe?");
  EXPECT_EQ(s.sentence(), "The recipe on this screen is not saved to a file. If you do not save it, it is lost.");
  EXPECT_THAT(s.replies(), ElementsAre("Cancel", "Don't save", "Save"));
  s.answer(0);
  EXPECT_FALSE(s.picker->Open());

  s.view->chooseToOpen();
  // Don't save only opens the chooser. The typed text stays in the editor until the chosen file
  // has been read.
  s.answer(1);
  ASSERT_TRUE(s.picker->Open());
  const auto& asked = s.picker->Asks().back();
  EXPECT_EQ(asked.Kind, pick::Kind::File);
  EXPECT_EQ(asked.Title, "Open a recipe");
  ASSERT_EQ(asked.Sorts.size(), 1u);
  EXPECT_THAT(asked.Sorts[0].Patterns, ElementsAre("*.yaml", "*.yml"));
  put(s.at("next.yaml"), "seed: next\n");
  s.picker->Choose(s.at("next.yaml"));
  s.work.RunAll();
  EXPECT_EQ(s.editor->Text(), "seed: next\n");
  EXPECT_EQ(s.status(), "next.yaml");
}

TEST_F(RecipeFiles, ADroppedFileIsReadFirstThenTheKeepQuestion) {
  Screen s;
  put(s.at("a.yaml"), "seed: a\n");
  put(s.at("b.yaml"), "seed: b\n");
  put(s.at("c.yaml"), "seed: c\n");
  s.open(s.at("a.yaml"));
  s.editor->SetText("seed: edited\n");
  // Two files are dropped and only b.yaml is read. No question is open yet, since asking waits for
  // the read.
  s.view->Dropped({s.at("b.yaml"), s.at("c.yaml")});
  EXPECT_EQ(s.status(), "Opening b.yaml");
  EXPECT_FALSE(s.view->Asked());
  s.work.RunAll();
  ASSERT_TRUE(s.view->Asked());
  EXPECT_EQ(s.sentence(), "a.yaml has changes that are not saved. If you do not save them, they are lost.");
  s.view->Dropped({s.at("c.yaml")});
  EXPECT_EQ(s.work.Waiting(), 0u) << "a drop while a question is open is ignored";
  // Cancel throws away the text read from b.yaml; both the editor and the kept file stay with
  // a.yaml.
  s.answer(0);
  EXPECT_EQ(s.editor->Text(), "seed: edited\n");
  EXPECT_EQ(s.status(), "a.yaml (changes not saved)");

  s.view->Dropped({s.at("b.yaml"), s.at("c.yaml")});
  s.work.RunAll();
  s.answer(1);
  EXPECT_EQ(s.editor->Text(), "seed: b\n");
  EXPECT_EQ(s.view->Kept().Path, s.at("b.yaml"));

  // Saved text asks nothing.
  s.view->Dropped({s.at("c.yaml")});
  s.work.RunAll();
  EXPECT_FALSE(s.view->Asked());
  EXPECT_EQ(s.editor->Text(), "seed: c\n");
}

TEST_F(RecipeFiles, ClosingAsksToKeepAndCancellingTheChooserStays) {
  Screen s;
  ASSERT_EQ(s.work.Questions().size(), 1u);
  // The question the View registered for closing, called here as the window would call it, with
  // one action to go on and one to stay.
  const auto closing = s.work.Questions().front();
  int went = 0, stayed = 0;
  closing([&] { ++went; }, [&] { ++stayed; });
  EXPECT_EQ(went, 1) << "nothing to keep";

  s.editor->SetText("seed: typed\n");
  closing([&] { ++went; }, [&] { ++stayed; });
  ASSERT_TRUE(s.view->Asked());
  // There is no kept file, so this Save has to go through the chooser, and the closing waits for
  // what comes of it.
  s.answer(2);  // Save, through Save as
  ASSERT_TRUE(s.picker->Open());
  EXPECT_EQ(s.picker->Asks().back().Name, "your-recipe.yaml");
  s.picker->Cancel();
  // The cancelled chooser gives an empty path, which counts as not written, so stay runs and goOn
  // does not.
  EXPECT_EQ(stayed, 1);
  EXPECT_EQ(went, 1);

  closing([&] { ++went; }, [&] { ++stayed; });
  s.answer(2);
  s.picker->Choose(s.at("kept.yaml"));
  s.work.RunAll();
  // The second goOn comes only after the write has run; choosing a name is not enough.
  EXPECT_EQ(went, 2);
  EXPECT_EQ(bytesOf(s.at("kept.yaml")), "seed: typed\n");
}

TEST_F(RecipeFiles, TheStatusLineAndTheCommandFollowTheKeptFile) {
  Screen s;
  EXPECT_EQ(s.status(), "");
  EXPECT_THAT(s.view->commandLine(), HasSubstr("your-recipe.yaml"));
  EXPECT_EQ(s.view->Command()->Note->text,
            "The file name above is an example. Save the recipe to a file, and this line names that file and can be "
            "copied.");
  EXPECT_TRUE(s.view->Command()->Copy->Disabled());
  put(s.at("my recipe.yaml"), "seed: a\n");
  s.open(s.at("my recipe.yaml"));
  // The path has a space in its name, so the command puts it in quotes to keep it one argument.
  EXPECT_EQ(s.view->commandLine(), "vesk generate '" + s.at("my recipe.yaml") + "'");
  EXPECT_EQ(s.view->Command()->Note->text,
            "This command runs the recipe saved in the file, which is what this screen shows.");
  EXPECT_FALSE(s.view->Command()->Copy->Disabled());
  s.editor->SetText("seed: b\n");
  EXPECT_EQ(s.view->Command()->Note->text,
            "This command runs the file as it was last saved, without the changes on this screen. Save first to "
            "include them.");
  // The text equals the kept text again, which is enough to count as saved.
  s.editor->SetText("seed: a\n");  // restored by hand
  EXPECT_EQ(s.status(), "my recipe.yaml");
  s.editor->SetText("");
  EXPECT_EQ(s.status(), "my recipe.yaml (changes not saved)") << "emptying keeps the file";
}

TEST_F(RecipeFiles, AFileThatCannotBeReadLeavesTheEditorAsItWas) {
  Screen s;
  s.editor->SetText("seed: mine\n");
  // A folder given as the recipe makes the read fail without depending on file permissions.
  s.open(s.dir);
  ASSERT_TRUE(s.view->Asked());
  EXPECT_EQ(s.view->QuestionTitle(), "The file was not opened");
  EXPECT_THAT(s.sentence(), HasSubstr("is a folder rather than a recipe file"));
  EXPECT_THAT(s.replies(), ElementsAre("OK"));
  s.answer(0);
  EXPECT_EQ(s.editor->Text(), "seed: mine\n");
  EXPECT_EQ(s.status(), "Not saved to a file yet");

  // The newest of two reads wins.
  put(s.at("one.yaml"), "seed: one\n");
  put(s.at("two.yaml"), "seed: two\n");
  s.editor->SetText("");
  // Both reads are asked for before either has run, so the second takes the place of the first and
  // only its text arrives.
  s.view->OpenFile(s.at("one.yaml"));
  s.view->OpenFile(s.at("two.yaml"));
  s.work.RunAll();
  EXPECT_EQ(s.editor->Text(), "seed: two\n");
}

TEST_F(RecipeFiles, AnExampleReplacesTheTextAndKeepsTheFile) {
  Screen s;
  put(s.at("mine.yaml"), "seed: a\n");
  s.open(s.at("mine.yaml"));
  s.editor->SetText("");
  ASSERT_EQ(s.view->ExampleButtons().size(), 8u);
  // Index 4 is orders.yaml, the fifth name in byte order.
  s.view->ExampleButtons()[4]->OnTapped();
  EXPECT_EQ(s.editor->Text(), s.view->Examples()[4].Recipe);
  // An example changes the text only. The kept file stays mine.yaml, so the next Save would go
  // into that file.
  EXPECT_EQ(s.view->Kept().Path, s.at("mine.yaml"));
  EXPECT_EQ(s.status(), "mine.yaml (changes not saved)");
  EXPECT_FALSE(s.view->Asked());
}

TEST_F(RecipeFiles, TabReachesTheFileButtonsAndTheExamplesAndSpaceWorksThem) {
  Screen s;
  screentest::Show(*app_, s.view->Content());
  auto& canvas = app_->window->GetCanvas();
  std::vector<toolkit::Object> chain;
  // Sixty steps have to be more than there are stops on the screen, since a control not reached by
  // then counts as unreachable. The focus may come round again, so repeats are left out of the
  // chain.
  for (int i = 0; i < 60; ++i) {
    canvas.FocusNext();
    if (auto f = canvas.Focused(); f && std::find(chain.begin(), chain.end(), f) == chain.end()) chain.push_back(f);
  }
  auto reached = [&](const toolkit::Object& o) { return std::find(chain.begin(), chain.end(), o) != chain.end(); };
  EXPECT_TRUE(reached(s.view->OpenButton()));
  EXPECT_TRUE(reached(s.view->SaveButton()));
  EXPECT_TRUE(reached(s.view->SaveAsButton()));
  for (const auto& b : s.view->ExampleButtons()) EXPECT_TRUE(reached(b)) << b->Text;
  // The example buttons share one width.
  for (const auto& b : s.view->ExampleButtons()) {
    // Sizes mean something only because Show has put the content on the canvas first.
    EXPECT_EQ(b->GetSize().width, s.view->ExampleButtons().front()->GetSize().width) << b->Text;
  }
  canvas.Focus(s.view->ExampleButtons()[0]);
  // A typed space presses the focused button, so this is the keyboard's way to what a tap does.
  canvas.TypeRune(U' ');
  EXPECT_EQ(s.editor->Text(), s.view->Examples()[0].Recipe);
  canvas.Focus(s.view->SaveAsButton());
  canvas.TypeRune(U' ');
  EXPECT_TRUE(s.picker->Open());
}

}  // namespace
}  // namespace vesk::recipeview

namespace vesk::recipeview {
namespace {

TEST_F(RecipeFiles, WithNoHomeARelativeFolderStandsBesideTheRecipesFile) {
  Screen s;
  put(s.at("people.yaml"), "version: \"0.1\"\n");
  s.open(s.at("people.yaml"));
  // A relative folder: with the recipe kept in dir, "out" has to reach the writer as dir/out.
  s.view->Out()->SetText("out");
  s.view->Start();
  s.work.RunAll();
  // The recording write function saw a single run, so writes[0] is the one started here.
  ASSERT_EQ(s.writes.size(), 1u);
  EXPECT_EQ(s.writes[0].Into, s.at("out"));
}

}  // namespace
}  // namespace vesk::recipeview
