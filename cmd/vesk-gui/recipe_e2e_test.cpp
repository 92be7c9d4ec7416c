// The recipe screen in the built window, driven as a person would: an
// example taken, edited until a problem shows and fixed again, its dataset
// written and compared with what the console writes for the same recipe;
// closing with unsaved text; a termination signal in the middle of a long run.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "cmd/vesk-gui/drive_test.h"
#include "internal/gui/paint/icon.h"

namespace vesk::guitest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using toolkit::Bitmap;

// Where things stand in the 1120 by 780 window (the sidebar is 220 wide).
struct Box {
  int x0, y0, x1, y1;
};
constexpr Box kGutter{256, 190, 300, 632};           // the editor's line numbers and marks
constexpr Box kLineEnds{560, 190, 640, 632};         // right of the text, where only the caret's band shows
constexpr Box kCard{682, 392, 1086, 678};            // the check's card
constexpr Box kGenerate{686, 300, 850, 340};         // the Generate button
constexpr std::pair<int, int> kFirstExample{800, 500};  // bad-check-digits.yaml on the empty card
constexpr std::pair<int, int> kOpenButton{446, 145};
constexpr std::pair<int, int> kFolderField{822, 209};
constexpr std::pair<int, int> kLocationField{527, 105};  // in the window's own file dialog
constexpr Box kDialogReplies{540, 390, 800, 455};       // the replies of a question over the window

long Count(const Bitmap& shot, std::string_view token, Box b) {
  return CountOf(shot, paint::Ink(token), b.x0, b.y0, b.x1, b.y1);
}

// The Generate button enabled and whole: filled at both its ends.
bool GenerateOffered(const Bitmap& s) {
  return Count(s, "fill.primary", {kGenerate.x0 + 4, 306, kGenerate.x0 + 20, 334}) > 100 &&
         Count(s, "fill.primary", {kGenerate.x1 - 24, 306, kGenerate.x1 - 8, 334}) > 100;
}

// The rows of the box that hold the colour at least once.
std::vector<int> RowsWith(const Bitmap& shot, std::string_view token, Box b) {
  std::vector<int> rows;
  for (int y = b.y0; y < b.y1; ++y) {
    if (CountOf(shot, paint::Ink(token), b.x0, y, b.x1, y + 1) > 0) rows.push_back(y);
  }
  return rows;
}

// Pixels that differ between two frames of one size.
long Differing(const Bitmap& a, const Bitmap& b) {
  if (a.width != b.width || a.height != b.height) return 1L << 30;
  long n = 0;
  for (size_t i = 0; i < a.pixels.size(); i += 4) {
    const bool same =
        a.pixels[i] == b.pixels[i] && a.pixels[i + 1] == b.pixels[i + 1] && a.pixels[i + 2] == b.pixels[i + 2];
    n += same ? 0 : 1;
  }
  return n;
}

void WriteAll(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Every file of a folder by name; the manifest's time stamp blanked out.
std::map<std::string, std::string> FilesIn(const fs::path& dir) {
  static const std::regex stamp(R"("generated_at": ?"[^"]*")");
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string bytes = ReadAll(e.path());
    if (e.path().filename() == "expectation-manifest.json") {
      bytes = std::regex_replace(bytes, stamp, "\"generated_at\":\"\"");
    }
    files[e.path().filename().string()] = bytes;
  }
  return files;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class RecipeEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("vesk-gui-recipe-e2e-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "home");
  }
  void TearDown() override { fs::remove_all(root_); }

  // The window on its recipe screen, reached from the sidebar by the keyboard.
  std::unique_ptr<Driven> OnTheRecipeScreen() {
    auto d = Driven::Start(root_ / "home");
    if (!d) return nullptr;
    if (!ToTheRecipeScreen(*d, paint::Ink("mark.current"))) ADD_FAILURE() << "the recipe screen did not open";
    return d;
  }

  fs::path root_;
};

TEST_F(RecipeEndToEnd, AnExampleEditedCheckedWrittenAndClosedWithoutSaving) {
  auto d = OnTheRecipeScreen();
  ASSERT_TRUE(d) << "no window appeared";
  Bitmap shot = d->Settled();
  Driven::Keep(shot, "recipe-empty");

  // The first example on the empty card: a clean verdict.
  d->Tap(kFirstExample.first, kFirstExample.second);
  ASSERT_TRUE(d->Until([](const Bitmap& s) { return Count(s, "state.success", kCard) > 0; }, shot))
      << "the example was not judged clean";
  shot = d->Settled();
  Driven::Keep(shot, "recipe-opened");
  EXPECT_EQ(Count(shot, "ink.danger", kGutter), 0);

  // The editor has the keyboard. Half the rows damaged instead of a fifth
  // (the last lines are short, so Up goes line by line there), then an
  // output form this build does not know, four lines up.
  d->Key("ctrl+End Up Up End");
  d->Press("BackSpace", 4);
  d->Type("50%\"");
  d->Key("Up Up Up Up End");
  d->Press("BackSpace", 3);
  d->Type("xml");
  const auto marked = [](const Bitmap& s) {
    return Count(s, "ink.danger", kGutter) > 0 && Count(s, "state.danger", kCard) > 0;
  };
  ASSERT_TRUE(d->Until(marked, shot)) << "no problem was marked";
  // A line on the way may be marked first: judged once every key has been
  // handled and the program is idle.
  Idle(*d);
  ASSERT_TRUE(d->Until(marked, shot)) << "the problem's mark went once the keys were handled";
  shot = d->Settled();
  Driven::Keep(shot, "recipe-problem-marked");
  EXPECT_EQ(Count(shot, "state.success", kCard), 0) << "the clean verdict stayed beside the problem";
  // The mark stands on the caret's line: its rows lie within the band
  // behind that line.
  const std::vector<int> mark = RowsWith(shot, "ink.danger", kGutter);
  const std::vector<int> band = RowsWith(shot, "bg.current", kLineEnds);
  ASSERT_FALSE(mark.empty());
  ASSERT_FALSE(band.empty());
  EXPECT_GE(mark.front(), band.front());
  EXPECT_LE(mark.back(), band.back());
  EXPECT_EQ(Count(shot, "fill.primary", kGenerate), 0) << "Generate is offered for a recipe with a problem";

  d->Press("BackSpace", 3);
  d->Type("csv");
  const auto clean = [](const Bitmap& s) {
    return Count(s, "ink.danger", kGutter) == 0 && Count(s, "state.danger", kCard) == 0 &&
           Count(s, "state.success", kCard) > 0;
  };
  ASSERT_TRUE(d->Until(clean, shot)) << "the fixed recipe was not judged clean";
  shot = d->Settled();
  Driven::Keep(shot, "recipe-problem-fixed");

  // Esc, then Tab leaves the editor for the folder field; then the Choose
  // button, the tick box, and the form chooser, where Right twice is csv.
  const fs::path out = root_ / "out";
  d->Key("Escape Tab");
  d->Type(Driven::PathOf(out));
  d->Key("Tab Tab Tab Right Right Tab");
  ASSERT_TRUE(d->Until(GenerateOffered, shot))
      << "Generate was not offered";
  d->Key("space");
  ASSERT_TRUE(d->Until([&](const Bitmap&) { return fs::exists(out / "run-note.json"); }, shot, kPatience))
      << "the run wrote nothing";
  ASSERT_TRUE(d->Until([](const Bitmap& s) { return Count(s, "state.success", kCard) > 0; }, shot, kPatience));
  // Generate is back, whole, and offered again once its arrival pause is over.
  EXPECT_TRUE(d->Until(GenerateOffered, shot))
      << "Generate was not offered again after the run";
  shot = d->Settled();
  Driven::Keep(shot, "recipe-generated");

  // The console, given the same recipe text, seed and settings, writes the
  // same files (into the same folder, which the run note names); under wine
  // both vesk.exe and the Linux vesk, whose run note names the folder in its
  // own form.
  const fs::path windowWrote = root_ / "window-wrote";
  fs::rename(out, windowWrote);
  const std::string example = ReadAll(fs::path(VESK_SOURCE_DIR) / "examples" / "bad-check-digits.yaml");
  const fs::path recipe = root_ / "bad-check-digits.yaml";
  WriteAll(recipe, Replaced(example, "rows: \"20%\"", "rows: \"50%\""));
  const auto fromWindow = FilesIn(windowWrote);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : fromWindow) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"expectation-manifest.csv", "expectation-manifest.json", "number.csv",
                                             "run-note.json"}));
  for (const Console& c : Consoles()) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out);
    const Ran console = c.Run({"generate", "--out", c.Path(out), "--manifest", "csv", c.Path(recipe)});
    ASSERT_EQ(console.code, 0) << console.err;
    const auto fromConsole = FilesIn(out);
    for (const auto& [name, bytes] : fromConsole) {
      ASSERT_TRUE(fromWindow.contains(name)) << name << " was written only by the console";
      EXPECT_TRUE(AsTheConsoleNames(fromWindow.at(name), c, {out}) == bytes) << name << " differs";
    }
    EXPECT_EQ(fromWindow.size(), fromConsole.size());
  }

  // The text was never saved: closing asks first, Cancel keeps the window.
  const Bitmap before = d->Settled();
  ASSERT_TRUE(d->AskToClose());
  const auto asked = [&](const Bitmap& s) { return Differing(s, before) > 20000; };
  ASSERT_TRUE(d->Until(asked, shot)) << "closing asked nothing";
  shot = d->Settled();
  Driven::Keep(shot, "recipe-close-question");
  d->Key("Escape");  // the first reply, Cancel
  ASSERT_TRUE(d->Until([&](const Bitmap& s) { return Differing(s, before) < 2000; }, shot))
      << "the question stayed";
  Idle(*d);
  EXPECT_TRUE(d->Running());
  EXPECT_EQ(AwaitWindow(), d->Id());

  // Asked again, the reply before Save, "Don't save", closes it.
  ASSERT_TRUE(d->AskToClose());
  ASSERT_TRUE(d->Until(asked, shot)) << "the second close asked nothing";
  d->Settled();
  d->Key("shift+Tab space");
  const Ran ended = d->End(kPatience);
  EXPECT_EQ(ended.code, 0) << ended.err;
  EXPECT_FALSE(fs::exists(root_ / "home" / "your-recipe.yaml"));
}

// On Windows, where no name holds a double quote, a folder pasted in quotes
// (Explorer's "Copy as path") is the folder inside them.
TEST_F(RecipeEndToEnd, AFolderInQuotesIsTheFolderTheyHoldOnWindows) {
  if (!UnderWine()) GTEST_SKIP() << "a double quote may stand in a file name here";
  auto d = OnTheRecipeScreen();
  ASSERT_TRUE(d) << "no window appeared";
  Bitmap shot = d->Settled();
  d->Tap(kFirstExample.first, kFirstExample.second);
  ASSERT_TRUE(d->Until([](const Bitmap& s) { return Count(s, "state.success", kCard) > 0; }, shot))
      << "the example was not judged clean";
  const fs::path out = root_ / "quoted out";
  d->Tap(kFolderField.first, kFolderField.second);
  d->Type("\"" + Driven::PathOf(out) + "\"");
  d->Key("Tab Tab Tab Tab");
  ASSERT_TRUE(d->Until(GenerateOffered, shot)) << "Generate was not offered";
  shot = d->Settled();
  Driven::Keep(shot, "recipe-quoted-folder");
  d->Key("space");
  ASSERT_TRUE(d->Until([&](const Bitmap&) { return fs::exists(out / "run-note.json"); }, shot))
      << "the run wrote nothing into the quoted folder";
  ASSERT_TRUE(d->Until([](const Bitmap& s) { return Count(s, "state.success", kCard) > 0; }, shot))
      << "the written run was not told";
  Driven::Keep(d->Settled(), "recipe-quoted-folder-written");
  for (const auto& e : fs::directory_iterator(root_)) {
    EXPECT_EQ(e.path().filename().string().find('"'), std::string::npos) << e.path();
  }
  // An example not saved asks first; "Don't save" closes.
  const Bitmap before = d->Settled();
  ASSERT_TRUE(d->AskToClose());
  ASSERT_TRUE(d->Until([&](const Bitmap& s) { return Differing(s, before) > 20000; }, shot))
      << "closing asked nothing about the unsaved example";
  d->Settled();
  d->Key("shift+Tab space");
  ExpectCleanEnd(*d);
}

// A long run: five million people, far longer than a stop takes to arrive.
class LongRun : public RecipeEndToEnd {
 protected:
  void SetUp() override {
    RecipeEndToEnd::SetUp();
    const std::string example = ReadAll(fs::path(VESK_SOURCE_DIR) / "examples" / "people-us.yaml");
    recipe_ = root_ / "many-people.yaml";
    WriteAll(recipe_, Replaced(example, "count: 100", "count: 5000000"));
    out_ = root_ / "many";
    fs::create_directories(out_);
  }

  // The recipe opened through Open... and the path typed into the dialog's
  // location field.
  void OpenTheRecipe(Driven& d, const char* keep = nullptr) {
    const Bitmap before = d.Settled();
    Bitmap shot;
    d.Tap(kOpenButton.first, kOpenButton.second);
    const Bitmap dialog = d.AwaitDialog(before);
    if (keep != nullptr) Driven::Keep(dialog, keep);
    if (!UnderWine()) d.Tap(kLocationField.first, kLocationField.second);
    d.AnswerDialog(recipe_);
    ASSERT_TRUE(d.Until([](const Bitmap& s) { return Count(s, "state.success", kCard) > 0; }, shot))
        << "the opened recipe was not judged clean";
  }

  // The folder entered, then Tab past Choose, the tick box and the form
  // chooser to Generate, once the recipe's verdict offers it (a disabled
  // button takes no keyboard); gives the frame once the run is under way.
  Bitmap StartTheRun(Driven& d) {
    Bitmap shot;
    d.Tap(kFolderField.first, kFolderField.second);
    const std::string folder = Driven::PathOf(out_);
    EXPECT_EQ(d.Enter(folder), folder) << "the folder field never held the folder";
    Idle(d);
    EXPECT_TRUE(d.Until(GenerateOffered, shot)) << "Generate was not offered";
    d.Key("Tab Tab Tab Tab");
    EXPECT_TRUE(d.Until([](const Bitmap& s) { return Count(s, "mark.focus", kGenerate) > 100; }, shot))
        << "Generate did not take the keyboard";
    d.Key("space");
    // Under way once its unfinished files stand in the folder.
    EXPECT_TRUE(d.Until([&](const Bitmap&) { return !fs::is_empty(out_); }, shot))
        << "the run did not start: " << out_ << " stayed empty; beside it " << ::testing::PrintToString(NamesIn(root_))
        << (GenerateOffered(shot) ? ", and Generate is offered still" : "");
    // The Stop button has the keyboard once its arrival pause is over.
    EXPECT_TRUE(d.Until([](const Bitmap& s) { return Count(s, "mark.focus", kGenerate) > 100; }, shot))
        << "the Stop button did not take the keyboard";
    return shot;
  }

  fs::path recipe_, out_;
};

TEST_F(LongRun, ATerminationSignalStopsItAndLeavesNothing) {
  auto d = OnTheRecipeScreen();
  ASSERT_TRUE(d) << "no window appeared";
  ASSERT_NO_FATAL_FAILURE(OpenTheRecipe(*d, "recipe-open-dialog"));
  Driven::Keep(StartTheRun(*d), "recipe-run-going");
  ASSERT_TRUE(d->Terminate());
  const Ran ended = d->End(kPatience);
  EXPECT_EQ(ended.code, 0) << ended.err;
  const auto left = NamesIn(out_);
  EXPECT_TRUE(left.empty()) << left.size() << " files left, the first " << left.front();
}

// Closing during a run stops the run first; the question about the unsaved
// change comes only once nothing of the run is left, and Don't save closes.
TEST_F(LongRun, ClosingStopsItThenAsksAboutTheUnsavedChange) {
  auto d = OnTheRecipeScreen();
  ASSERT_TRUE(d) << "no window appeared";
  ASSERT_NO_FATAL_FAILURE(OpenTheRecipe(*d));
  // A comment added at the end: the kept file now differs from the screen.
  d->Key("ctrl+End");
  d->Type("# edited");
  Idle(*d);
  const Bitmap running = StartTheRun(*d);
  ASSERT_TRUE(d->AskToClose());
  Bitmap shot;
  const auto asked = [&](const Bitmap& s) {
    return Differing(s, running) > 20000 && Count(s, "fill.primary", kDialogReplies) > 500;
  };
  ASSERT_TRUE(d->Until(asked, shot, kPatience)) << "closing asked nothing";
  EXPECT_TRUE(NamesIn(out_).empty()) << "the question came while the run still had files in the folder";
  shot = d->Settled();
  Driven::Keep(shot, "recipe-close-after-run");
  d->Key("shift+Tab space");  // "Don't save", the reply before Save
  const Ran ended = d->End(kPatience);
  EXPECT_EQ(ended.code, 0) << ended.err;
  EXPECT_EQ(ReadAll(recipe_).find("# edited"), std::string::npos) << "the change was saved";
  const auto left = NamesIn(out_);
  EXPECT_TRUE(left.empty()) << left.size() << " files left, the first " << left.front();
}

}  // namespace
}  // namespace vesk::guitest
