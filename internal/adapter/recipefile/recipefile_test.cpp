/*
 * Runs Read, Write and Changed against real files in temporary folders and compares the bytes on
 * disk, the text handed to the editor, the form and the stamp. The usual path is a file put down
 * raw, read, saved again in the form found, and then asked whether it changed. Other tests cover
 * the size limit, refusals, failed saves and paths outside ASCII. Expected refusal texts come from
 * recipeyaml::Unreadable, the same source Read uses.
 */
#include "internal/adapter/recipefile/recipefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "internal/adapter/recipeyaml/recipeyaml.h"

namespace vesk::recipefile {
namespace {

namespace fs = std::filesystem;

const std::string mark = "\xEF\xBB\xBF";

// A fresh folder per test, removed with everything in it.
class Folder {
 public:
  // mkdtemp overwrites the six X in place, so the pattern has to be a writable array; path_ copies
  // the result before the array goes away.
  Folder() {
    char pattern[] = "/tmp/vesk-recipefile-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  // The error_code forms report failure without throwing from a destructor. Owner rights come
  // first, since files cannot be deleted from a folder that lacks write permission.
  ~Folder() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Binary mode keeps line ends as given on platforms that translate them. The stream closes on
// return, so the bytes are written out before the next Read.
void Put(const std::string& path, std::string_view data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

std::string Get(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What the reader says of a text too large to read.
std::string TooLarge() { return recipeyaml::Unreadable(std::string(recipeyaml::MaxSize + 1, 'a'))->What; }

struct RoundTrip {
  const char* name;
  std::string disk;   // the file as found
  std::string text;   // what the editor gets
  Form form;
  std::string saved;  // the file after saving the same text in the same form
};

TEST(RecipeFile, OpensAndSavesInTheFormFound) {
  // The more frequent line end decides the form: three pairs against two line feeds give CRLF, two
  // against two do not. In "a\r\r\n" only the second carriage return belongs to a pair, so the
  // text becomes "a\r\n"; saving takes that as one line end and writes three bytes where there
  // were four.
  const RoundTrip cases[] = {
      {"empty", "", "", {false, false}, ""},
      {"line feeds", "a: 1\nb: 2\n", "a: 1\nb: 2\n", {false, false}, "a: 1\nb: 2\n"},
      {"pairs", "a: 1\r\nb: 2\r\n", "a: 1\nb: 2\n", {true, false}, "a: 1\r\nb: 2\r\n"},
      {"two pairs and two line feeds tie", "a\r\nb\r\nc\nd\n", "a\nb\nc\nd\n", {false, false}, "a\nb\nc\nd\n"},
      {"three pairs beat two line feeds", "a\r\nb\nc\r\nd\ne\r\n", "a\nb\nc\nd\ne\n", {true, false},
       "a\r\nb\r\nc\r\nd\r\ne\r\n"},
      {"one pair without a last line end", "a\r\nb", "a\nb", {true, false}, "a\r\nb"},
      {"a lone carriage return stays", "a\rb\r\n", "a\rb\n", {true, false}, "a\rb\r\n"},
      // The editor's text holds a pair again, which the save writes as one line end.
      {"a carriage return before a pair", "a\r\r\n", "a\r\n", {true, false}, "a\r\n"},
      {"marked", mark + "a: 1\n", "a: 1\n", {false, true}, mark + "a: 1\n"},
      {"marked with pairs", mark + "a: 1\r\n", "a: 1\n", {true, true}, mark + "a: 1\r\n"},
      {"two marks lose only the first", mark + mark + "a\n", mark + "a\n", {false, true}, mark + mark + "a\n"},
      {"a mark alone", mark, "", {false, true}, mark},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    const std::string path = dir / "r.yaml";
    Put(path, c.disk);
    auto opened = Read(path);
    ASSERT_TRUE(opened) << opened.error().Text();
    EXPECT_EQ(opened->Path, fs::absolute(path).string());
    EXPECT_EQ(opened->Text, c.text);
    EXPECT_EQ(opened->Form, c.form);
    // The stamp counts bytes on disk, mark and carriage returns included: the marked file with a
    // pair is 9 bytes while its text is 5.
    EXPECT_EQ(opened->Stamp.Size, static_cast<int64_t>(c.disk.size()));
    auto saved = Write(path, opened->Text, opened->Form);
    ASSERT_TRUE(saved) << saved.error().Text();
    EXPECT_EQ(Get(path), c.saved);
    EXPECT_EQ(saved->Size, static_cast<int64_t>(c.saved.size()));
    EXPECT_FALSE(Changed(path, *saved));
  }
}

// A pair in the text counts as one line end before the form is applied, so asking for pairs does
// not turn "\r\n" into "\r\r\n".
TEST(RecipeFile, WritesEveryLineEndTheWayTheFormSays) {
  struct Case {
    const char* name;
    std::string text;
    Form form;
    std::string saved;
  } cases[] = {
      {"pairs in the text, line feeds asked", "a\r\nb\nc\r\n", {false, false}, "a\nb\nc\n"},
      {"pairs in the text, pairs asked", "a\r\nb\nc\r\n", {true, false}, "a\r\nb\r\nc\r\n"},
      {"line feeds, pairs and a mark asked", "a\nb", {true, true}, mark + "a\r\nb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    const std::string path = dir / "r.yaml";
    ASSERT_TRUE(Write(path, c.text, c.form));
    EXPECT_EQ(Get(path), c.saved);
  }
}

TEST(RecipeFile, SizeBoundsCountAfterTheMark) {
  // Read takes in at most the mark, the limit and one more byte. A file four times the limit is
  // cut there, yet what was read is still over the limit, so it gets the same refusal.
  const size_t max = recipeyaml::MaxSize;
  struct Case {
    const char* name;
    std::string data;
    bool opens;
  } cases[] = {
      {"the limit after a mark", mark + std::string(max, 'a'), true},
      {"one byte more after a mark", mark + std::string(max + 1, 'a'), false},
      {"the limit without a mark", std::string(max, 'a'), true},
      {"one byte more without a mark", std::string(max + 1, 'a'), false},
      {"far past the limit", std::string(4 * max, 'a'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    const std::string path = dir / "big.yaml";
    Put(path, c.data);
    auto opened = Read(path);
    if (c.opens) {
      ASSERT_TRUE(opened) << opened.error().Text();
      // The mark does not count towards the limit, so a file of max + 3 bytes opens with a text of
      // exactly max.
      EXPECT_EQ(opened->Text.size(), max);
      continue;
    }
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind(), fault::Kind::Config);
    EXPECT_EQ(opened.error().message(), "big.yaml cannot be opened: " + TooLarge());
    EXPECT_EQ(opened.error().instead(), recipeyaml::Unreadable(std::string(max + 1, 'a'))->Hint);
    EXPECT_EQ(opened.error().Unwrap(), nullptr);
  }
}

TEST(RecipeFile, RefusesWhatTheReaderRefusesBeforeParsing) {
  // The lengths are passed in because a zero byte would otherwise end the literal. In the second
  // text 0xC3 opens a two byte sequence that 0x28 cannot continue.
  const std::string cases[] = {
      std::string("\xFF\xFE", 2) + std::string("v\0e\0", 4),  // UTF-16, little end first
      "name: \xC3\x28\n",                                        // not UTF-8
  };
  for (const std::string& data : cases) {
    Folder dir;
    const std::string path = dir / "odd.yaml";
    Put(path, data);
    auto opened = Read(path);
    ASSERT_FALSE(opened);
    // Asking the reader for its own words keeps this test about Read passing them on, with the
    // file's name in front.
    const auto refusal = recipeyaml::Unreadable(data);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(opened.error().kind(), fault::Kind::Config);
    EXPECT_EQ(opened.error().message(), "odd.yaml cannot be opened: " + refusal->What);
    EXPECT_EQ(opened.error().instead(), refusal->Hint);
  }
}

TEST(RecipeFile, ReadFailuresSayWhatFailed) {
  Folder dir;
  const std::string missing = dir / "missing.yaml";
  struct Case {
    const char* name;
    std::string path;
    std::string message;
    std::string instead;
    // Whether a lower error is kept under the message. The folder is refused on its status, not by
    // a failed call, so it has none.
    bool cause;
  } cases[] = {
      {"no path at all", "", "cannot open ", "", true},
      {"no such file", missing, "cannot open " + fs::absolute(missing).string(),
       "check that the file exists and that this account may read it", true},
      {"a folder", dir.path(), fs::absolute(dir.path()).string() + " is a folder rather than a recipe file",
       "choose the recipe file inside it", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto opened = Read(c.path);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind(), fault::Kind::IO);
    EXPECT_EQ(opened.error().message(), c.message);
    EXPECT_EQ(opened.error().instead(), c.instead);
    EXPECT_EQ(opened.error().Unwrap() != nullptr, c.cause);
  }
}

TEST(RecipeFile, ARelativePathOpensAsAbsolute) {
  Folder dir;
  Put(dir / "r.yaml", "a: 1\n");
  const fs::path before = fs::current_path();
  // The working folder belongs to the whole process. It is put back before the assertions, since a
  // failed ASSERT returns at once and would leave later tests in a removed folder.
  fs::current_path(dir.path());
  auto opened = Read("r.yaml");
  fs::current_path(before);
  ASSERT_TRUE(opened) << opened.error().Text();
  EXPECT_EQ(opened->Path, fs::absolute(dir / "r.yaml").string());
}

TEST(RecipeFile, AFailedSaveLeavesTheFileAsItWas) {
  Folder dir;
  const std::string path = dir / "r.yaml";
  Put(path, "a: 1\r\n");
  ::chmod(path.c_str(), 0444);
  // The file is read-only by now; the save has to fail and leave the old bytes, carriage return
  // included.
  auto saved = Write(path, "b: 2\n", Form{true, false});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().kind(), fault::Kind::IO);
  EXPECT_EQ(Get(path), "a: 1\r\n");

  auto nowhere = Write(dir / "gone/r.yaml", "a\n", Form{});
  ASSERT_FALSE(nowhere);
  EXPECT_EQ(nowhere.error().kind(), fault::Kind::IO);
}

TEST(RecipeFile, ChangedComparesSizeAndTime) {
  Folder dir;
  const std::string path = dir / "r.yaml";
  Put(path, "a: 1\n");
  auto opened = Read(path);
  ASSERT_TRUE(opened);
  EXPECT_FALSE(Changed(path, opened->Stamp));

  // Same size, another modification time.
  Put(path, "a: 2\n");
  // Two quick writes can get the same time on a coarse clock, so the time is moved back 400 days
  // to differ for certain.
  const auto when = fs::last_write_time(path) - std::chrono::hours(24 * 400);
  fs::last_write_time(path, when);
  EXPECT_TRUE(Changed(path, opened->Stamp));

  // Same time, another size.
  auto again = Read(path);
  ASSERT_TRUE(again);
  Put(path, "a: 22\n");
  // Putting the same time back leaves the size, 5 bytes against 6, as the sole difference.
  fs::last_write_time(path, when);
  EXPECT_TRUE(Changed(path, again->Stamp));

  // The empty stamp of a save that could not be described.
  EXPECT_TRUE(Changed(path, Stamp{}));

  fs::remove(path);
  // With no file to describe, Changed answers false whatever the stamp, even the empty one that
  // counted as changed while the file existed.
  EXPECT_FALSE(Changed(path, again->Stamp));
  EXPECT_FALSE(Changed(dir / "gone/r.yaml", Stamp{}));
}

TEST(RecipeFile, TheStampOfASaveMatchesTheNextRead) {
  Folder dir;
  const std::string path = dir / "r.yaml";
  auto saved = Write(path, "a: 1\nb: 2\n", Form{true, true});
  ASSERT_TRUE(saved);
  auto opened = Read(path);
  ASSERT_TRUE(opened);
  // Write takes its stamp by path after the replace, Read from the open descriptor. Both must
  // agree on 15 bytes, 3 for the mark and 6 for each line, and on the time.
  EXPECT_EQ(opened->Stamp, *saved);
  EXPECT_EQ(opened->Form, (Form{true, true}));
}

}  // namespace
}  // namespace vesk::recipefile

namespace vesk::recipefile {
namespace {

// A path beyond ASCII, as the system's file dialog gives one (UTF-8): the
// file is read, saved and watched under its own name, not one read in
// another code page.
TEST(RecipeFile, APathBeyondAsciiIsTheFilesOwn) {
  Folder dir;
  const std::string folder = dir / "przepisy łąka";
  const auto native = [](const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); };
  ASSERT_TRUE(fs::create_directory(native(folder)));
  const std::string path = folder + "/ludzie ż.yaml";
  auto saved = Write(path, "a: 1\n", Form{true, false});
  ASSERT_TRUE(saved) << saved.error().Text();
  {
    // Opens the file under a path built here, so a save that landed under a garbled name would
    // give no text. The block closes the stream before the next save.
    std::ifstream written(native(path), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "a: 1\r\n");
  }
  auto opened = Read(path);
  ASSERT_TRUE(opened) << opened.error().Text();
  const std::u8string whole = fs::absolute(native(path)).u8string();
  EXPECT_EQ(opened->Path, std::string(whole.begin(), whole.end()));
  EXPECT_EQ(opened->Text, "a: 1\n");
  EXPECT_EQ(opened->Stamp, *saved);
  EXPECT_FALSE(Changed(path, opened->Stamp));
  // One byte longer on disk, 7 against 6, so the change shows even if both saves get the same
  // time.
  auto again = Write(path, "a: 22\n", Form{true, false});
  ASSERT_TRUE(again) << again.error().Text();
  EXPECT_TRUE(Changed(path, opened->Stamp));
}

}  // namespace
}  // namespace vesk::recipefile
