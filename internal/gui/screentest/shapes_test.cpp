// The kit's fakes over the window's own types: the picker, the file manager
// behind the folder buttons, and the question control's replies.
#include <gtest/gtest.h>

#include "internal/gui/outward/outward.h"
#include "internal/gui/parts/question.h"
#include "internal/gui/pick/pick.h"
#include "internal/gui/screentest/screentest.h"

namespace vesk::screentest {
namespace {

TEST(Shapes, ThePickerFakeStandsInForTheWindowsPicker) {
  FakePickerOf<pick::Picker, pick::Ask, pick::Answer> fake;
  // The call goes through the base type, as a screen would make it, so this fails to compile if
  // the fake no longer fits the window's picker.
  pick::Picker& picker = fake;
  std::string chosen;
  EXPECT_TRUE(picker.Pick({pick::Kind::NewFile, "Save", {}, "", "vesk-license-report.json"},
                          [&](const std::string& path, const std::optional<fault::Error>&) { chosen = path; }));
  // The first pick is still open, so this one is refused and its callback is never kept.
  EXPECT_FALSE(picker.Pick({}, [](const std::string&, const std::optional<fault::Error>&) {}));
  EXPECT_EQ(fake.Asks().at(0).Name, "vesk-license-report.json");
  // Answers the first pick through its own callback, on this thread and before Choose returns.
  fake.Choose("/tmp/report.json");
  EXPECT_EQ(chosen, "/tmp/report.json");
}

TEST(Shapes, TheFoldersFakeStandsInForTheFileManager) {
  FakeFolders folders;
  folders.AddFile("/out", "people.csv");
  // The adapter holds a reference to folders, so folders is declared first and outlives it.
  auto manager = std::make_shared<FoldersAs<outward::FileManager>>(folders);
  EXPECT_TRUE(manager->HasFolder("/out"));
  // Names not declared as files are left out, here orders.csv.
  EXPECT_EQ(manager->FilesThere("/out", {"people.csv", "orders.csv"}), std::vector<std::string>{"people.csv"});
  EXPECT_TRUE(manager->ShowFolder("/out"));
  EXPECT_EQ(folders.Shown(), std::vector<std::string>{"/out"});
}

TEST(Shapes, TheAskerFakeTakesTheQuestionControlsReplies) {
  FakeAskerOf<parts::Reply> asker;
  bool kept = false;
  // A reply may have no action; Answer checks for that before calling.
  asker.Asker()("Unsaved changes", "Keep them?", {{"Discard", nullptr}, {"Keep", [&] { kept = true; }}});
  EXPECT_EQ(asker.Words(), (std::vector<std::string>{"Discard", "Keep"}));
  asker.Answer(1);
  EXPECT_TRUE(kept);
}

}  // namespace
}  // namespace vesk::screentest
