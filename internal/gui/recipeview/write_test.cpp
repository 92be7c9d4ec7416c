/*
 * Runs the real writer on small recipes and looks at what is left on the disk: the data files, the
 * run note with its overrides, and the manifest of a damaged run. Each test writes into a
 * temporary folder of its own, and the recipe text comes mostly from one builder that varies the
 * output folder and the damage policy. The tests of stopped, refused and failed runs compare the
 * folder's contents with what was expected to stay. One of them puts a refusing disk under the
 * store for the length of a single write.
 */
#include "internal/gui/recipeview/write.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "internal/adapter/json/reader.h"
#include "internal/adapter/store/disk.h"
#include "internal/gui/recipeview/halts_test.h"

namespace vesk::recipeview {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Owns a new folder and removes it with its contents at the end of the scope. It cannot be copied,
// since the first copy to go would delete the folder under the other.
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the chosen letters over the six X's in place, so it needs a string it may
    // change, and the path is taken from that string afterwards.
    std::string pattern = (fs::temp_directory_path() / "vesk-recipeview-XXXXXX").string();
    // A fatal assertion returns from its function, which a constructor does not allow, so the
    // failure is only added.
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    // The error code keeps the removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string path() const { return path_.string(); }
  std::string operator/(std::string_view name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every entry below the folder, hidden ones included, with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  // Names are relative to the folder and folders carry a fixed mark, so an added, removed or
  // changed entry makes two snapshots differ.
  std::map<std::string, std::string> seen;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    seen[fs::relative(e.path(), dir).string()] = e.is_regular_file() ? ReadFile(e.path().string()) : "<folder>";
  }
  return seen;
}

// A recipe for 300 rows of one entity, person, which the tests expect as person.csv. An empty
// folder leaves the dir line out altogether.
std::string Recipe(std::string_view dir, std::string_view policy = "") {
  std::string text =
      "version: \"0.1\"\n"
      "seed: write\n"
      "entities:\n"
      "  person:\n"
      "    count: 300\n"
      "    fields:\n"
      "      first: {generator: first_name}\n"
      "      card: {generator: card}\n"
      "output:\n"
      "  format: csv\n";
  // Single quotes: a Windows path's backslashes are no escapes there.
  if (!dir.empty()) text += "  dir: '" + std::string(dir) + "'\n";
  // The policy follows the output section, so it must bring whole lines that start at the left
  // margin; indented, it would be read as part of output.
  text += policy;
  return text;
}

// One entry of the run note's overrides. The default equality lets the matchers compare whole
// entries.
struct Override {
  std::string setting, fromRecipe, fromFlag;
  bool operator==(const Override&) const = default;
};
// GoogleTest finds this by its name and argument, and prints the three texts when a match fails.
void PrintTo(const Override& o, std::ostream* os) {
  *os << "{" << o.setting << ", " << o.fromRecipe << ", " << o.fromFlag << "}";
}

// Reads the overrides in the order the run note lists them, which the tests rely on.
std::vector<Override> OverridesIn(const std::string& runNote) {
  std::vector<Override> out;
  auto doc = json::Parse(ReadFile(runNote));
  if (!doc) {
    // Reported here because the empty list returned next would satisfy a test that expects no
    // overrides.
    ADD_FAILURE() << runNote << ": " << doc.error().Text();
    return out;
  }
  auto list = doc->Root().Find("overrides");
  // A note without the list counts as one with no overrides.
  if (!list) return out;
  for (size_t i = 0; i < list->size(); ++i) {
    const json::Node o = list->at(i);
    // The entries keep strings of their own, since the parsed document ends with this function.
    out.push_back({std::string(o.Find("setting")->text()), std::string(o.Find("from_recipe")->text()),
                   std::string(o.Find("from_flag")->text())});
  }
  return out;
}

TEST(Write, TheChosenFolderReplacesTheRecipesAndTheRunNoteSaysSo) {
  TempDir into;
  testing::CountingStop stop;
  // The recipe's folder is a relative one that must not appear: it should turn up only as the
  // recipe's side of the override, with the temporary folder as the other side.
  auto written = Writer()(Recipe("elsewhere"), produce::Settings{into.path(), false, "", {}}, stop);
  ASSERT_TRUE(written.has_value()) << written.error().Text();
  EXPECT_EQ(written->Rows, 300);
  EXPECT_FALSE(written->Damaged);
  EXPECT_THAT(OverridesIn(into / "run-note.json"),
              ElementsAre(Override{"output.dir", "elsewhere", into.path()}));
  EXPECT_TRUE(fs::exists(into / "person.csv"));
  EXPECT_FALSE(fs::exists("elsewhere"));
  // Every record written was counted.
  EXPECT_EQ(stop.Written(), 300);
}

TEST(Write, OverridesAlreadyAskedForAreKeptBeforeTheFolder) {
  TempDir into;
  testing::Never never;
  // The writer adds its folder entry at the end of the list it is given, so the seed entry stays
  // first. The recipe names no folder, so the recipe's side of the folder entry is empty.
  produce::Settings settings{into.path(), false, "", {{"seed", "write", "7"}}};
  auto written = Writer()(Recipe(""), settings, never);
  ASSERT_TRUE(written.has_value()) << written.error().Text();
  EXPECT_THAT(OverridesIn(into / "run-note.json"),
              ElementsAre(Override{"seed", "write", "7"}, Override{"output.dir", "", into.path()}));
}

// The writer asks only whether a folder was chosen and does not compare it with the recipe's, so
// an equal one is recorded with the same path on both sides.
TEST(Write, TheSameFolderAsTheRecipesIsStillRecorded) {
  TempDir into;
  testing::Never never;
  auto written = Writer()(Recipe(into.path()), produce::Settings{into.path(), false, "", {}}, never);
  ASSERT_TRUE(written.has_value()) << written.error().Text();
  EXPECT_THAT(OverridesIn(into / "run-note.json"),
              ElementsAre(Override{"output.dir", into.path(), into.path()}));
}

TEST(Write, NoFolderWritesWhereTheRecipeSaysWithoutOverride) {
  TempDir into;
  testing::Never never;
  // Default settings have an empty folder, which makes the writer take the recipe's own and add no
  // override.
  auto written = Writer()(Recipe(into.path()), produce::Settings{}, never);
  ASSERT_TRUE(written.has_value()) << written.error().Text();
  EXPECT_TRUE(fs::exists(into / "person.csv"));
  EXPECT_THAT(OverridesIn(into / "run-note.json"), IsEmpty());
}

TEST(Write, ADamagedRecipeWritesItsManifestAndCounts) {
  TempDir into;
  testing::Never never;
  auto written = Writer()(Recipe("", "policy:\n  layers: [L3]\n  rows: \"50%\"\n"),
                          produce::Settings{into.path(), false, "csv", {}}, never);
  ASSERT_TRUE(written.has_value()) << written.error().Text();
  EXPECT_TRUE(written->Damaged);
  EXPECT_GT(written->Counts.Requested, 0);
  // Damage asked for need not all find a place, so the applied count is only bounded by the
  // requested one.
  EXPECT_LE(written->Counts.Applied, written->Counts.Requested);
  EXPECT_TRUE(fs::exists(into / "expectation-manifest.json"));
  EXPECT_THAT(written->Oversized, IsEmpty());
  // The files are listed relative to the folder written to.
  for (const auto& f : written->Files) EXPECT_TRUE(fs::exists(into / f)) << f;
}

// Stops plain and damaged runs after 0, 1 and 150 records of 300, six cases in all, each in a
// fresh folder, and compares the folder before and after.
TEST(Write, AStoppedWriteLeavesTheFolderAsItWas) {
  for (const std::string_view policy : {std::string_view(""), std::string_view("policy:\n  layers: [L2]\n")}) {
    for (const int64_t after : {int64_t{0}, int64_t{1}, int64_t{150}}) {
      TempDir into;
      // A file from before the run, which must survive with its bytes when the run's own files are
      // cleared away.
      std::ofstream(into / "keep.txt") << "mine";
      const auto before = Snapshot(into.path());
      testing::CountingStop stop(after);
      auto written = Writer()(Recipe("", policy), produce::Settings{into.path(), true, "", {}}, stop);
      ASSERT_FALSE(written.has_value()) << "stopped after " << after;
      // The kind and the text are both checked, as the writer passes a stop on without wording of
      // its own.
      EXPECT_EQ(written.error().kind(), fault::Kind::Interrupted);
      EXPECT_EQ(written.error().Text(), "the run ended early");
      EXPECT_EQ(Snapshot(into.path()), before) << "stopped after " << after << " " << policy;
    }
  }
}

TEST(Write, AFileAlreadyThereIsNotReplacedUnlessAllowed) {
  TempDir into;
  // This is the name the recipe's entity gives its data file, so the run meets it.
  std::ofstream(into / "person.csv") << "mine";
  testing::Never never;
  auto refused = Writer()(Recipe(""), produce::Settings{into.path(), false, "", {}}, never);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(ReadFile(into / "person.csv"), "mine");
  // The refusal comes before anything is left behind, the run note included.
  EXPECT_FALSE(fs::exists(into / "run-note.json"));

  // The same folder and recipe again; only the leave to replace differs.
  auto replaced = Writer()(Recipe(""), produce::Settings{into.path(), true, "", {}}, never);
  ASSERT_TRUE(replaced.has_value()) << replaced.error().Text();
  EXPECT_NE(ReadFile(into / "person.csv"), "mine");
}

// The real disk, refusing in one way: new files in a read-only folder, or
// writes to working files once the disk is full.
class Refusing final : public store::Disk {
 public:
  explicit Refusing(std::errc err, bool onCreate) : err_(err), onCreate_(onCreate) {}
  // The refusal comes before the real disk is reached, so no file is made. With onCreate false the
  // call goes through and the failure waits for Write.
  std::expected<int, std::error_code> CreateNew(const std::string& path, mode_t mode) override {
    if (onCreate_) return std::unexpected(std::make_error_code(err_));
    return Disk::CreateNew(path, mode);
  }
  // Refuses before any byte is written, which leaves working files already created for the store
  // to clear away.
  std::error_code Write(int fd, std::string_view bytes) override {
    if (!onCreate_) return std::make_error_code(err_);
    return Disk::Write(fd, bytes);
  }

 private:
  std::errc err_;
  // True refuses new files, false refuses writes; one object never refuses both.
  bool onCreate_;
};

// What the screen shows of a failed write names the folder or file chosen,
// says why in words and what to try, never a hidden working file, and the
// folder is as it was.
TEST(Write, AFolderThatCannotTakeTheRunIsToldWithWhatToDo) {
  struct Case {
    const char* what;
    std::errc err;
    bool onCreate;
    std::string said;  // after the folder
  };
  const Case cases[] = {
      {"read-only", std::errc::read_only_file_system, true,
       "/person.csv, because the folder is read-only. Choose a folder this account can write to"},
      {"not this account's", std::errc::permission_denied, true,
       "/person.csv, because this account may not write there. Choose a folder this account can write to"},
      {"full", std::errc::no_space_on_device, false,
       "/person.csv, because the disk is full. Free some space on the disk, or choose another folder"},
  };
  for (const auto& c : cases) {
    // Each refusal is met with and without leave to replace, because the two ways open different
    // files first.
    for (const bool replace : {false, true}) {
      TempDir into;
      std::ofstream(into / "keep.txt") << "mine";
      const auto before = Snapshot(into.path());
      Refusing disk(c.err, c.onCreate);
      // The store uses this disk until another is installed. It is taken out straight after the
      // write and before the assertions, since a fatal one returns at once and would leave the
      // store with a disk that no longer exists.
      store::Install(&disk);
      testing::Never never;
      auto written = Writer()(Recipe(""), produce::Settings{into.path(), replace, "", {}}, never);
      store::Install(nullptr);
      ASSERT_FALSE(written.has_value()) << c.what;
      EXPECT_EQ(fault::KindOf(written.error()), fault::Kind::IO) << c.what;
      const std::string said = fault::Says(written.error());
      // With leave to replace, no claim is taken and the working file is
      // the first thing refused.
      const std::string first = replace && c.onCreate ? "cannot open a temporary file in " + into.path()
                                                      : "cannot write " + into.path();
      // The folder and the file are joined with the system's separator.
      const std::string joined =
          std::string(1, static_cast<char>(std::filesystem::path::preferred_separator)) + c.said.substr(1);
      // Without a claim the message names only the folder, so the expected text is cut from its
      // comma on: "cannot open a temporary file in", the folder, then ", because the folder is
      // read-only" and the advice. In the other cases the file name stays, joined to the folder.
      const std::string expected =
          replace && c.onCreate ? first + c.said.substr(c.said.find(','))
                                : first + joined;
      EXPECT_EQ(said, expected) << c.what << (replace ? ", replacing" : "");
      // These endings belong to working files that the user did not choose and must not be told
      // of.
      EXPECT_THAT(said, ::testing::Not(::testing::HasSubstr(".part"))) << c.what;
      EXPECT_THAT(said, ::testing::Not(::testing::HasSubstr(".claim"))) << c.what;
      EXPECT_EQ(Snapshot(into.path()), before) << c.what;
    }
  }
}

// Five unique values are asked of a list of two, so planning fails. The writer plans before it
// writes, which is why the folder is still empty.
TEST(Write, APlanningFailureComesBackUnchanged) {
  TempDir into;
  testing::Never never;
  auto refused = Writer()(
      "version: \"0.1\"\nentities:\n  t:\n    count: 5\n    fields:\n      v: {values: [a, b], unique: true}\n",
      produce::Settings{into.path(), false, "", {}}, never);
  ASSERT_FALSE(refused.has_value());
  EXPECT_THAT(refused.error().Text(), ::testing::HasSubstr("unique"));
  EXPECT_THAT(Snapshot(into.path()), IsEmpty());
}

}  // namespace
}  // namespace vesk::recipeview
