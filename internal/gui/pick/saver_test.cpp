/*
 * Tests the save question from two sides: the saver against fake faces that record what was shown
 * and the replies given, and the real question faces worked by key presses on a headless window. A
 * saver test shows a question, calls a recorded reply and then looks at what was shown next or
 * answered. Reads run within the call unless a test passes its own, so results can be checked
 * straight after a reply. The fixture's folder, with one file and one empty folder in it, is what
 * typed paths are judged against.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "internal/gui/pick/fakes_test.h"
#include "internal/gui/parts/field.h"
#include "internal/gui/pick/pick.h"
#include "internal/gui/toolkit/headless.h"
#include "internal/gui/toolkit/input.h"

namespace vesk::pick {
namespace {

namespace fs = std::filesystem;

struct Saving : ::testing::Test {
  void SetUp() override {
    root = fs::temp_directory_path() / ("vesk-saver-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "folder");
    // A plain file serves twice: as something to replace, and as a path element that cannot be a
    // folder.
    std::ofstream(root / "taken.json") << "{}";
    auto made = toolkit::NewHeadless("org.example.savertest", {900, 700});
    ASSERT_TRUE(made) << made.error().Text();
    headless = std::move(*made);
  }
  void TearDown() override {
    // The fake faces keep the replies, which hold their dialog.
    faces->saves.clear();
    faces->replaces.clear();
    // The savers behind the replies share this window, so the application is let go only after the
    // replies are cleared.
    headless = {};
    fs::remove_all(root);
  }
  // With ReadHere the look and its outcome are over when the Save reply returns, so no test has to
  // step the driver for them.
  std::shared_ptr<Saver> saver(background::Read read = background::ReadHere) {
    return std::make_shared<Saver>(English(), headless.window, Ask{Kind::NewFile, "Save the recipe as", {}, "", ""},
                                   answers.Take(), std::move(read), faces, dialogs, 32);
  }
  std::string at(const std::string& rest) const { return (root / rest).string(); }

  fs::path root;
  toolkit::Headless headless;
  std::shared_ptr<FakeFaces> faces = std::make_shared<FakeFaces>();
  std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
  Answers answers;
};

// The refusal for a path that is empty or not absolute, which is decided before the disk is looked
// at.
const std::string notWhole = "Type the whole path of the file, from the start of the disk.";

TEST_F(Saving, TheJudgingOfATypedPath) {
  // A row with a problem expects the question again, a row with replace expects the replace
  // question, and the others expect an answer.
  const struct {
    std::string typed;
    std::string problem;  // the sentence shown again; empty when answered or asked to replace
    std::string answer;   // the path answered
    bool replace = false;
  } table[] = {
      {"report.json", notWhole, ""},
      {"out/report.json", notWhole, ""},
      {"   ", notWhole, ""},
      {"", notWhole, ""},
      {at("folder"), at("folder") + " is a folder. Add the name of the file after it.", ""},
      {at("folder") + "/", at("folder") + " is a folder. Add the name of the file after it.", ""},
      {at("missing/report.json"),
       at("missing") + " is not a folder that exists. Choose one that does, or create it first.", ""},
      {at("taken.json/report.json"),
       at("taken.json") + " is not a folder that exists. Choose one that does, or create it first.", ""},
      {"  " + at("folder/report.json") + " \t", "", at(Slashed("folder/report.json"))},
      {at("folder/../folder/./new.json"), "", at(Slashed("folder/new.json"))},
      {at("taken.json"), "", "", true},
  };
  for (const auto& row : table) {
    // The fakes are shared by the rows, so they are emptied for the counts below to speak of this
    // row alone.
    faces->saves.clear();
    faces->replaces.clear();
    answers.got.clear();
    auto s = saver();
    s->show(row.typed, "");
    faces->Save();
    if (!row.problem.empty()) {
      // Two showings: the one the row started with and the one that carries the problem.
      ASSERT_EQ(faces->saves.size(), 2u) << row.typed;
      const SaveSight& again = faces->saves.back().sight;
      EXPECT_EQ(again.Sentence, row.problem) << row.typed;
      EXPECT_TRUE(again.Invalid) << row.typed;
      // The untrimmed text comes back, even for the row of three spaces.
      EXPECT_EQ(again.Typed, row.typed) << "the typed text is kept";
      EXPECT_TRUE(answers.got.empty()) << row.typed;
    } else if (row.replace) {
      // A file that is there gives no answer yet; the replace question has to be settled first.
      EXPECT_TRUE(answers.got.empty());
      ASSERT_EQ(faces->replaces.size(), 1u);
    } else {
      ASSERT_EQ(answers.got.size(), 1u) << row.typed;
      // The answer is the cleaned path: the spaces and tab around it are gone, and
      // "folder/../folder/./new.json" has become "folder/new.json".
      EXPECT_EQ(answers.got[0].path, row.answer);
      EXPECT_FALSE(answers.got[0].failure);
    }
  }
}

TEST_F(Saving, AFileThereIsReplacedOnlyWhenThePersonSaysSo) {
  auto s = saver();
  s->show(at("taken.json"), "");
  // The whole sight is compared, so a changed label or icon fails here as much as a changed
  // sentence.
  EXPECT_EQ(faces->saves[0].sight,
            (SaveSight{"Save the recipe as", "Type the path of the file, or choose the folder it goes in.", false,
                       at("taken.json"), "Save to", "Choose a folder...", "folder-open", "Cancel", "Save"}));
  faces->Save();
  ASSERT_EQ(faces->replaces.size(), 1u);
  EXPECT_EQ(faces->replaces[0].sight,
            (ReplaceSight{"Replace the file?", "taken.json is there already. Replacing it puts the new file in its place.",
                          "Cancel", "Replace"}));
  // Cancelling the replacement is a step back, not an end: the path question returns unmarked,
  // with the same text and no answer given.
  faces->replaces[0].cancel();
  ASSERT_EQ(faces->saves.size(), 2u);
  EXPECT_EQ(faces->saves[1].sight.Typed, at("taken.json"));
  EXPECT_FALSE(faces->saves[1].sight.Invalid);
  EXPECT_TRUE(answers.got.empty());

  // Saving the same text again must ask again; the earlier cancel is not remembered as a decision.
  faces->Save();
  ASSERT_EQ(faces->replaces.size(), 2u);
  faces->replaces[1].replace();
  ASSERT_EQ(answers.got.size(), 1u);
  EXPECT_EQ(answers.got[0].path, at("taken.json"));
}

TEST_F(Saving, ThePathIsLookedAtOffTheDrawingThreadAndACrashIsAnswered) {
  // This read runs nothing. It keeps both halves, so the test decides when, and with which of
  // them, the look ends.
  std::vector<std::pair<background::Reading, background::Crashed>> reads;
  auto s = saver([&](background::Reading r, background::Crashed c) { reads.emplace_back(std::move(r), std::move(c)); });
  s->show(at("folder/new.json"), "");
  faces->Save();
  ASSERT_EQ(reads.size(), 1u);
  // Save alone must not answer, since the path has not been looked at.
  EXPECT_TRUE(answers.got.empty());
  // The crash half turns a failure into an action, and the last pair of brackets runs that action,
  // as the drawing thread would.
  reads[0].second(fault::FromPanic("stat fell over"))();
  ASSERT_EQ(answers.got.size(), 1u);
  EXPECT_EQ(answers.got[0].path, "");
  // An empty path alone would read as a cancel, so the failure has to come with it.
  ASSERT_TRUE(answers.got[0].failure);
  EXPECT_EQ(fault::KindOf(*answers.got[0].failure), fault::Kind::Runtime);
}

TEST_F(Saving, TheFolderButtonPutsTheChosenFolderBeforeTheTypedName) {
  auto s = saver();
  // The leading spaces must be gone before the path is split, or the folder handed to the dialog
  // below would not match.
  s->show("  " + at("folder/report.json"), "");
  faces->saves[0].acts.chooseFolder();
  ASSERT_EQ(dialogs->opened.size(), 1u);
  EXPECT_TRUE(dialogs->opened[0].folder);
  EXPECT_EQ(dialogs->opened[0].dress.Title, "");
  EXPECT_EQ(dialogs->opened[0].dress.In, at("folder"));
  // The chosen folder replaces the typed one and the name "report.json" stays.
  dialogs->opened[0].answer(std::optional<fs::path>(Rooted("/srv/elsewhere")));
  EXPECT_EQ(faces->saves[0].field->typed, Rooted("/srv/elsewhere/report.json"));

  // Given up, or failed: the field stays as it was.
  faces->saves[0].acts.chooseFolder();
  // An empty optional is a dialog closed without a choice, and the failure further down is one
  // that broke. Neither may touch the text.
  dialogs->opened[1].answer(std::optional<fs::path>());
  faces->saves[0].acts.chooseFolder();
  dialogs->opened[2].answer(fault::Fail(fault::New(fault::Kind::IO, "unreadable")));
  EXPECT_EQ(faces->saves[0].field->typed, Rooted("/srv/elsewhere/report.json"));

  // An empty field takes the folder alone.
  faces->saves[0].field->typed = "";
  faces->saves[0].acts.chooseFolder();
  dialogs->opened[3].answer(std::optional<fs::path>(Rooted("/srv/elsewhere")));
  EXPECT_EQ(faces->saves[0].field->typed, Rooted("/srv/elsewhere"));
  // Choosing a folder only edits the field; an answer still needs Save.
  EXPECT_TRUE(answers.got.empty()) << "the save dialog stays open";
}

TEST_F(Saving, TheQuestionWithoutAWindowIsHandedOverAlive) {
  // Nothing shows it, so whoever asked for it must get it whole.
  auto field = SaveDialog(English(), "/tmp/report.json", "", QuestionFaces());
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->Typed(), "/tmp/report.json");
  EXPECT_NE(field->OnScreen(), nullptr);
}

TEST_F(Saving, TheCatalogueOfControlsShowsTheQuestionWithoutAWindow) {
  auto field = SaveDialog(English(), "report.json", "", faces);
  ASSERT_EQ(faces->saves.size(), 1u);
  // A title belongs to a window, so without one it is left empty.
  EXPECT_EQ(faces->saves[0].sight.Title, "");
  EXPECT_EQ(faces->saves[0].sight.Sentence, "Type the path of the file, or choose the folder it goes in.");
  EXPECT_FALSE(faces->saves[0].sight.Invalid);
  // The very field the faces built is handed back, not one made from it.
  EXPECT_EQ(field, faces->saves[0].field);
  faces->Save();
  ASSERT_EQ(faces->saves.size(), 2u) << "paths are still checked, at once";
  // "report.json" is not absolute, so Save leads to a second showing with the refusal, although
  // nobody listens for an answer.
  EXPECT_EQ(faces->saves[1].sight.Sentence, notWhole);

  SaveDialog(English(), "x", "a problem", faces);
  EXPECT_EQ(faces->saves.back().sight.Sentence, "a problem");
  EXPECT_TRUE(faces->saves.back().sight.Invalid);

  int stopped = 0;
  auto waiting = Waiting(English(), [&] { ++stopped; });
  EXPECT_EQ(waiting->Says(), "Your system opened a window of its own to choose in. It may be behind this one.");
  ASSERT_EQ(waiting->Buttons().size(), 1u);
  EXPECT_EQ(waiting->Buttons()[0]->Text, "Stop choosing");
  // Reply 0 is the one button there is, and it must run the stop action once.
  waiting->Answer(0);
  EXPECT_EQ(stopped, 1);
}

TEST_F(Saving, WhatStandsAtAPath) {
  // A link to itself cannot be resolved, so looking beneath it gives an error rather than a plain
  // yes or no.
  fs::create_symlink(root / "loop", root / "loop");
  const struct {
    std::string path;
    Found found;
  } table[] = {
      {at("taken.json"), Found::isThere},
      {at("folder"), Found::isFolder},
      {at("folder/new.json"), Found::free},
      {at("missing/new.json"), Found::noFolder},
      {at("taken.json/new.json"), Found::noFolder},
      {at("loop/new.json"), Found::free},  // its folder cannot be looked at: left to the writer
  };
  // look is called directly here, which separates what is found on the disk from what the saver
  // says about it.
  for (const auto& row : table) EXPECT_EQ(look(row.path), row.found) << row.path;
}

// The save question on the program's own controls, worked from the keyboard
// alone: Tab goes field, folder button, Cancel, Save and round again; Return
// in the field saves what is typed, Escape in it or on a reply cancels; with
// nothing holding the keyboard Return saves and Escape cancels.
TEST_F(Saving, TheSaveQuestionFromTheKeyboard) {
  toolkit::Canvas& canvas = headless.window->GetCanvas();
  const struct {
    int tabs;         // Tab presses after the field takes the keyboard; -1: the keyboard taken away
    std::string key;  // then this key
    std::string did;  // "save", "cancel", "folder" or "" (nothing)
  } table[] = {
      {0, "Return", "save"},   {0, "KP_Enter", "save"}, {0, "Escape", "cancel"}, {1, "Return", "folder"},
      {1, "Escape", "cancel"}, {2, "Return", "cancel"}, {3, "Return", "save"},   {3, "Escape", "cancel"},
      {4, "Return", "save"},  // round to the field again
      {-1, "Return", "save"},  {-1, "Escape", "cancel"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(std::to_string(row.tabs) + " tabs, " + row.key);
    // New faces and a new list for each row keep the replies of one row out of the next.
    auto faced = QuestionFaces();
    std::vector<std::string> did;
    // The saver only supplies the words and is gone after this line; the replies below are the
    // test's own.
    SaveSight sight = saver()->sight(at("folder/x.json"), "");
    auto field = faced->ShowSave(sight,
                                 {[&] { did.push_back("cancel"); },
                                  [&](const std::string& t) { did.push_back("save " + t); },
                                  [&] { did.push_back("folder"); }},
                                 headless.window);
    ASSERT_EQ(canvas.Overlays().size(), 1u);
    // The field must have the keyboard without a click or a Tab, since the tab counts in the table
    // start from it.
    auto* entry = dynamic_cast<toolkit::Entry*>(canvas.Focused().get());
    ASSERT_NE(entry, nullptr) << "the path field takes the keyboard";
    EXPECT_EQ(entry->Text(), at("folder/x.json"));
    // The ring has four stops, so 1 is the folder button, 2 Cancel, 3 Save, and 4 is the field
    // again.
    for (int i = 0; i < row.tabs; ++i) canvas.KeyPress(std::string(toolkit::KeyTab), toolkit::ModNone);
    // A row of -1 skips the loop above and leaves no control focused, so the key has to be
    // answered by the question itself.
    if (row.tabs < 0) canvas.Unfocus();
    canvas.KeyPress(row.key, toolkit::ModNone);
    const std::string want = row.did == "save" ? "save " + at("folder/x.json") : row.did;
    // Comparing the whole list also catches a key handled twice, say by the field and again by the
    // question around it.
    EXPECT_EQ(did, std::vector<std::string>{want});
    // The folder button leaves the question open; every reply hides it.
    EXPECT_EQ(canvas.Overlays().size(), row.did == "folder" ? 1u : 0u);
    // After the folder row the question is still open. It is closed here so the next row starts
    // with an empty canvas; what this Escape adds to the list is not checked.
    if (!canvas.Overlays().empty()) canvas.KeyPress(std::string(toolkit::KeyEscape), toolkit::ModNone);
    EXPECT_TRUE(canvas.Overlays().empty());
  }
}

// A refused path is shown in a field marked refused, and what the folder
// button puts in the field is what Save then takes.
TEST_F(Saving, TheSaveQuestionsFieldIsTheOneSaved) {
  auto faced = QuestionFaces();
  std::vector<std::string> saved;
  // Passing a problem is what makes the sight invalid, and the field must take the mark over from
  // it.
  auto field = faced->ShowSave(saver()->sight("x.json", notWhole),
                               {[] {}, [&](const std::string& t) { saved.push_back(t); }, [] {}}, headless.window);
  auto* entry = dynamic_cast<parts::FieldEntry*>(headless.window->GetCanvas().Focused().get());
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->Invalid());
  // Put is the call the saver makes with a chosen folder, so this follows the same way in without
  // opening a dialog.
  field->Put(at("folder/x.json"));
  headless.window->GetCanvas().KeyPress(std::string(toolkit::KeyReturn), toolkit::ModNone);
  // The saved text is what Put wrote, not the "x.json" the question opened with.
  EXPECT_EQ(saved, std::vector<std::string>{at("folder/x.json")});
}

// The replace question: Escape on it goes back, its filled reply replaces.
TEST_F(Saving, TheReplaceQuestionFromTheKeyboard) {
  toolkit::Canvas& canvas = headless.window->GetCanvas();
  for (const std::string key : {"Escape", "Return"}) {
    SCOPED_TRACE(key);
    std::string did;
    // The faces are gone after this statement, while the question must stay up and working in the
    // window.
    QuestionFaces()->ShowReplace({"Replace the file?", "x.json is there already.", "Cancel", "Replace"},
                                 [&] { did = "cancel"; }, [&] { did = "replace"; }, headless.window);
    ASSERT_EQ(canvas.Overlays().size(), 1u);
    canvas.KeyPress(key, toolkit::ModNone);
    // No Tab is pressed before the key, so Return has to reach the filled reply from the state the
    // question opens in.
    EXPECT_EQ(did, key == "Escape" ? "cancel" : "replace");
    EXPECT_TRUE(canvas.Overlays().empty());
  }
}

}  // namespace
}  // namespace vesk::pick
