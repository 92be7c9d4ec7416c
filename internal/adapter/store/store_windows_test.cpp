// The file set on Windows, on the real file system: exclusive creation, the
// two renames, the read-only attribute standing in for the permission bits,
// and Windows paths in what the set writes and says.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "internal/adapter/store/files_test.h"
#include "internal/adapter/store/path.h"
#include "internal/adapter/store/store.h"

namespace vesk::store {
namespace {

namespace fs = std::filesystem;

// A temporary folder for one test, made by the constructor and removed with everything in it by
// the destructor. Each test declares it first, so it is destroyed last, after the sets that work
// inside it. Keep one object per folder: the destructor removes whatever path it holds, so a copy
// would remove the folder early.
class Folder {
 public:
  Folder() {
    char pattern[] = "/tmp/vesk-store-XXXXXX";
    path_ = Clean(::mkdtemp(pattern));
  }
  ~Folder() {
    std::error_code ec;
    // Attributes are reset before the removal, since Windows can refuse to delete a read-only file
    // and those from MakeReadOnly would then stay behind.
    for (auto& e : fs::recursive_directory_iterator(path_, ec)) {
      SetFileAttributesW(e.path().wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return Join(path_, name); }

 private:
  std::string path_;
};

// The stream is a temporary, so the file is flushed and closed when the statement ends, before a
// test reads or renames it. Binary mode keeps "\n" from being written as "\r\n".
void Put(const std::string& path, std::string_view data) {
  std::ofstream(path, std::ios::binary) << data;
}

using store::testing::Entries;
using store::testing::Read;

void MakeReadOnly(const std::string& path) {
  SetFileAttributesW(fs::path(path).wstring().c_str(), FILE_ATTRIBUTE_READONLY);
}

// Write, Sync, Close and the renames answer with an error, so false means success here, while
// CreateNew answers with a result that is true on success.
TEST(WindowsDisk, CreateNewIsExclusiveAndRenamesKeepTheirPromise) {
  Folder dir;
  Disk& disk = System();
  auto fd = disk.CreateNew(dir / "a", 0600);
  ASSERT_TRUE(fd);
  EXPECT_FALSE(disk.Write(*fd, "first"));
  EXPECT_FALSE(disk.Sync(*fd));
  EXPECT_FALSE(disk.Close(*fd));
  // The first descriptor is already closed, so this refusal comes from the file being there and
  // not from an open handle.
  const auto again = disk.CreateNew(dir / "a", 0600);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), std::errc::file_exists);
  EXPECT_EQ(Read(dir / "a"), "first");

  Put(dir / "b", "second");
  // Refusing to replace: both stay as they were.
  EXPECT_EQ(disk.RenameNoReplace(dir / "a", dir / "b"), std::errc::file_exists);
  EXPECT_EQ(Read(dir / "a"), "first");
  EXPECT_EQ(Read(dir / "b"), "second");
  // Replacing: the earlier file is gone.
  EXPECT_FALSE(disk.Rename(dir / "a", dir / "b"));
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"b"});
  EXPECT_EQ(Read(dir / "b"), "first");
  EXPECT_FALSE(disk.RenameNoReplace(dir / "b", dir / "c"));
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"c"});
  EXPECT_FALSE(disk.SyncDir(dir.path()));

  // Two sound 32-bit draws agree by chance only once in about 4.3 billion runs.
  uint32_t a = 0, b = 0;
  EXPECT_TRUE(RandomBytes(&a, sizeof a));
  EXPECT_TRUE(RandomBytes(&b, sizeof b));
  EXPECT_NE(a, b);
}

// Only the read-only attribute is known: it clears the owner's write bit,
// and a mode without that bit sets it.
TEST(WindowsDisk, ReadOnlyAttributeStandsForThePermissionBits) {
  Folder dir;
  Disk& disk = System();
  Put(dir / "w", "x");
  Put(dir / "r", "x");
  MakeReadOnly(dir / "r");
  const struct {
    std::string name;
    bool writable;
  } cases[] = {{"w", true}, {"r", false}};
  for (const auto& c : cases) {
    auto st = disk.Stat(dir / c.name);
    ASSERT_TRUE(st) << c.name;
    // 0200 is the owner's write bit in octal: 0644 & 0200 gives 0200, and 0444 & 0200 gives 0.
    EXPECT_EQ((st->mode & 0200) != 0, c.writable) << c.name;
    EXPECT_FALSE(st->Dir());
    EXPECT_FALSE(st->Link());
  }
  auto folder = disk.Lstat(dir.path());
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->Dir());
  EXPECT_EQ(disk.Stat(dir / "none").error(), std::errc::no_such_file_or_directory);

  auto fd = disk.CreateNew(dir / "m", 0644);
  ASSERT_TRUE(fd);
  // The mode is changed through the open descriptor and read back by path after the close, which
  // shows that the change outlasts the handle.
  EXPECT_FALSE(disk.Chmod(*fd, 0444));
  EXPECT_FALSE(disk.Close(*fd));
  EXPECT_EQ(disk.Stat(dir / "m")->mode & 0200, 0);
}

TEST(WindowsSet, CommitsIntoANestedFolderGivenWithBackslashes) {
  Folder dir;
  // Neither "out" nor "deep" exists yet, so the set has to make both levels.
  const std::string out = dir.path() + "\\out\\deep";
  Set set = New(out, false);
  for (const std::string name : {"a.csv", "expectation-manifest.json"}) {
    auto f = set.Create(name);
    ASSERT_TRUE(f) << f.error().Text();
    EXPECT_TRUE((*f)->Write("data of " + name));
    // For "a.csv" this accepts a name such as ".a.csv.123.part".
    EXPECT_TRUE(std::regex_match(Base((*f)->Name()), std::regex("\\." + name + "\\.[0-9]+\\.part")))
        << (*f)->Name();
  }
  EXPECT_EQ(Entries(out).size(), 4u) << "two temporary files and two claims";
  ASSERT_TRUE(set.Commit());
  // Discard after a successful Commit must leave the committed files alone; the four entries have
  // become the two final names.
  set.Discard();
  EXPECT_EQ(Entries(out), (std::set<std::string>{"a.csv", "expectation-manifest.json"}));
  EXPECT_EQ(Read(out + "\\a.csv"), "data of a.csv");

  // A second run into the folder is refused, with the path as Windows writes it.
  Set second = New(out, false);
  auto refused = second.Create("a.csv");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(fault::Is(refused.error(), ErrTaken));
  EXPECT_EQ(refused.error().Text(), Clean(out) + "\\a.csv already exists, and nothing has been written");
  // The temporary folder was asked for with forward slashes, so Clean must have turned them round.
  EXPECT_EQ(Clean(out).find('/'), std::string::npos);
  second.Discard();
  EXPECT_EQ(Entries(out), (std::set<std::string>{"a.csv", "expectation-manifest.json"}));
}

TEST(WindowsSet, ReplacesAndDiscards) {
  Folder dir;
  Put(dir / "a.csv", "earlier");
  Put(dir / "keep.txt", "kept");
  {
    // With true the set may take the place of an existing file; with false, as above, Create
    // refuses the name.
    Set set = New(dir.path(), true);
    auto f = set.Create("a.csv");
    ASSERT_TRUE(f);
    EXPECT_TRUE((*f)->Write("later"));
    ASSERT_TRUE(set.Commit());
    set.Discard();
  }
  EXPECT_EQ(Read(dir / "a.csv"), "later");
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"a.csv", "keep.txt"}));
  {
    Set set = New(dir.path(), false);
    auto f = set.Create("b.csv");
    ASSERT_TRUE(f);
    EXPECT_TRUE((*f)->Write("never"));
    // Without a Commit, Discard takes away the temporary file and the claim, and "b.csv" never
    // appears.
    set.Discard();
  }
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"a.csv", "keep.txt"}));
}

// A name that Windows would send to a device never reaches the disk.
TEST(WindowsSet, DeviceNamesAreRefused) {
  Folder dir;
  Set set = New(dir.path(), false);
  // Device names count in either case and with extensions, so "Aux.tar.gz" is judged by "Aux".
  // Windows drops a final dot or space, so "name." and "name " would both land on "name".
  for (const std::string name : {"con.csv", "NUL", "lpt1.json", "Aux.tar.gz", "name.", "name "}) {
    auto f = set.Create(name);
    EXPECT_FALSE(f) << name;
  }
  set.Discard();
  EXPECT_TRUE(Entries(dir.path()).empty());
}

// Replace is true on success, both when it makes the file and when it overwrites one.
TEST(WindowsReplace, KeepsWritabilityAndRefusesReadOnlyFiles) {
  Folder dir;
  ASSERT_TRUE(Replace(dir / "new.yaml", "a: 1\n"));
  EXPECT_EQ(Read(dir / "new.yaml"), "a: 1\n");
  ASSERT_TRUE(Replace(dir / "new.yaml", "a: 2\n"));
  EXPECT_EQ(Read(dir / "new.yaml"), "a: 2\n");
  EXPECT_NE(System().Stat(dir / "new.yaml")->mode & 0200, 0);

  Put(dir / "ro.yaml", "kept");
  MakeReadOnly(dir / "ro.yaml");
  auto refused = Replace(dir / "ro.yaml", "lost");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Text(), (dir / "ro.yaml") + " is read-only, and nothing has been written");
  EXPECT_EQ(Read(dir / "ro.yaml"), "kept");

  auto folder = Replace(dir.path(), "x");
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().Text(), dir.path() + " is a folder, and nothing has been written");
  // The exact listing also shows that neither refusal left a temporary file behind.
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"new.yaml", "ro.yaml"}));
}

TEST(WindowsFolders, FilesThereAndAFileInTheWay) {
  Folder dir;
  Put(dir / "a.csv", "x");
  fs::create_directory(dir / "b.csv");
  const std::vector<std::string> names{"a.csv", "b.csv", "c.csv"};
  // "b.csv" exists but is a folder and "c.csv" is missing, so only "a.csv" is reported.
  EXPECT_EQ(FilesThere(dir.path(), names), std::vector<std::string>{"a.csv"});

  // The path runs through a file. The error surfaces at Create, and it names "a.csv", the part in
  // the way, as the cause.
  Set set = New(dir / "a.csv\\below", false);
  auto f = set.Create("x.csv");
  ASSERT_FALSE(f);
  EXPECT_NE(f.error().Text().find(", because " + (dir / "a.csv") + " is a file rather than a folder"),
            std::string::npos)
      << f.error().Text();
  set.Discard();
}

}  // namespace
}  // namespace vesk::store
