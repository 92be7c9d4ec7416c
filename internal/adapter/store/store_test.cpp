/*
 * Runs the store against real files in a temporary folder and checks what is left on disk and what
 * each failure says. A typical test fills a Folder with Put, takes a Snapshot, drives a Set from
 * New through Create, Write and Commit or Discard, and compares the folder again with Snapshot,
 * Names or Get. Failures the real disk will not produce on demand come from Faulty, which is
 * handed to New or Replace, stands between the store and Disk, and logs the calls whose order
 * matters. A Set keeps a pointer to its Disk, so a Faulty is declared before the Set that uses it.
 * The umask belongs to the whole process, so a test that changes it puts it back before its next
 * ASSERT can return.
 */
#include "internal/adapter/store/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "internal/adapter/store/path.h"

namespace vesk::store {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed with everything in it.
class Folder {
 public:
  Folder() {
    // mkdtemp writes the letters it picks over the six X's, so the pattern has to be a modifiable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/vesk-store-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~Folder() {
    std::error_code ec;
    // ReadOnlyFolder leaves a folder without its write bit, and entries cannot be removed from
    // such a folder. The owner's bits are therefore added back to the folders below first, then to
    // the top one, before remove_all runs. The error_code arguments let a failed permission change
    // or removal pass without failing the test.
    for (auto& e : fs::recursive_directory_iterator(path_, ec))
      if (e.is_directory()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  // Joins with one slash and returns a plain string. Because / binds tighter than +, an expected
  // message such as dir / "a.csv" + " already exists" needs no parentheses, but a member call on
  // the result, such as c_str(), does.
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// The mode given to open is cut by the umask, so fchmod sets the exact bits afterwards: 0640 stays
// 0640 under any mask. The ASSERT macros return from the function they stand in, which is why Put
// returns void; a failure here leaves Put but not the calling test.
void Put(const std::string& path, std::string_view data, mode_t mode = 0644) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
  ::fchmod(fd, mode);
  ::close(fd);
}

// A missing file reads as an empty string, because nothing is copied from a stream that did not
// open. Comparing with non-empty text thus also proves the file is there; comparing with "" does
// not.
std::string Get(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// lstat looks at a link itself rather than at its target. The mask drops the file type and keeps
// the permission bits with setuid, setgid and sticky. A missing entry gives 0.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// Every entry of a folder tree: name, permission bits and contents.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string rel = fs::relative(e.path(), dir).string();
    // The bits are printed in decimal, so a 0644 file holding "x" is recorded as "420:x" and a
    // 0755 folder as "493:". Two snapshots are equal only when names, bits and contents agree,
    // which makes one comparison enough to show that a folder was left as it was.
    std::string what = std::to_string(ModeOf(e.path().string())) + ":";
    if (e.is_regular_file()) what += Get(e.path().string());
    out[rel] = what;
  }
  return out;
}

// Sorted, since a folder is listed in no fixed order. Within this unnamed namespace the function
// hides the class of the same name, which is why the tests spell the class store::Names.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Compares position by position and needs each pattern to cover the whole name. The patterns must
// therefore stand in sorted order too: ".a.csv.17.part" comes before ".a.csv.claim" because digits
// sort before letters.
bool Matches(const std::vector<std::string>& names, const std::vector<std::string>& patterns) {
  if (names.size() != patterns.size()) return false;
  for (size_t i = 0; i < names.size(); ++i)
    if (!std::regex_match(names[i], std::regex(patterns[i]))) return false;
  return true;
}

// std::errc converts by itself to an error_condition, not to an error_code, so the hooks need this
// explicit step.
std::error_code Err(std::errc e) { return std::make_error_code(e); }

// The real file system with a hook before each call that may fail and a log
// of the calls made.
class Faulty : public Disk {
 public:
  // An unset hook lets the call through, and so does a hook that returns an empty error_code. A
  // hook that returns an error makes the override fail with it; except in Close, the real call is
  // then not made.
  std::function<std::error_code(const std::string&, const std::string&)> rename;
  std::function<std::error_code(const std::string&)> create, mkdir, sync, close, syncDir, write;
  // Holds base names, noted before the hook is asked, so a move that was made to fail is listed as
  // well. Creating, writing, closing and making folders are not logged.
  std::vector<std::string> log;

  std::error_code Write(int fd, std::string_view bytes) override {
    // A write reaches the disk layer with a descriptor only, so the hook is given the path
    // remembered when CreateNew opened it. This is how a test can fail writes to ".part" files
    // alone.
    if (write)
      if (auto ec = write(names_[fd])) return ec;
    return Disk::Write(fd, bytes);
  }

  std::expected<int, std::error_code> CreateNew(const std::string& path, mode_t mode) override {
    if (create)
      if (auto ec = create(path)) return std::unexpected(ec);
    auto fd = Disk::CreateNew(path, mode);
    // Recorded only on success, since there is no descriptor to key the path by otherwise.
    if (fd) names_[*fd] = path;
    return fd;
  }
  std::error_code Mkdir(const std::string& path, mode_t mode) override {
    if (mkdir)
      if (auto ec = mkdir(path)) return ec;
    return Disk::Mkdir(path, mode);
  }
  std::error_code Sync(int fd) override {
    log.push_back("sync " + Base(names_[fd]));
    if (sync)
      if (auto ec = sync(names_[fd])) return ec;
    return Disk::Sync(fd);
  }
  std::error_code Close(int fd) override {
    // The name is copied before its entry goes, and the entry goes because the system may give the
    // same number to the next file opened. The real close runs even when the hook reports a
    // failure, so an injected error does not leave the descriptor open; the hook's error wins over
    // the real result.
    const std::string name = names_[fd];
    names_.erase(fd);
    std::error_code real = Disk::Close(fd);
    if (close)
      if (auto ec = close(name)) return ec;
    return real;
  }
  std::error_code Rename(const std::string& from, const std::string& to) override {
    log.push_back("rename " + Base(from) + " " + Base(to));
    if (rename)
      if (auto ec = rename(from, to)) return ec;
    return Disk::Rename(from, to);
  }
  std::error_code RenameNoReplace(const std::string& from, const std::string& to) override {
    // Logged with the same word as Rename and sent through the same hook, so a test can fail a
    // move without knowing whether the set may overwrite. The log does not tell the two kinds of
    // move apart.
    log.push_back("rename " + Base(from) + " " + Base(to));
    if (rename)
      if (auto ec = rename(from, to)) return ec;
    return Disk::RenameNoReplace(from, to);
  }
  std::error_code Remove(const std::string& path) override {
    log.push_back("remove " + Base(path));
    return Disk::Remove(path);
  }
  std::error_code SyncDir(const std::string& path) override {
    // Has no space and no path, so code that cuts a log line at its first space gets the whole
    // word.
    log.push_back("syncdir");
    if (syncDir)
      if (auto ec = syncDir(path)) return ec;
    return Disk::SyncDir(path);
  }

 private:
  // Filled by CreateNew and emptied by Close. Looking up a descriptor that did not come through
  // CreateNew yields an empty path, which no suffix test in the hooks matches.
  std::map<int, std::string> names_;
};

bool EndsWith(std::string_view s, std::string_view tail) {
  // The length is tested first because the subtraction is unsigned: for "a" and ".part", 1 - 5
  // would wrap to a huge position and substr would throw.
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Uses EXPECT because ASSERT cannot return from a function with a result. A failed Create is
// reported and gives a null pointer; a failed Write is reported and the file is still returned.
// The file stays open, and Commit is left to close it.
std::shared_ptr<File> MustCreate(Set& set, std::string_view name, std::string_view data) {
  auto f = set.Create(name);
  EXPECT_TRUE(f) << name << ": " << (f ? "" : f.error().Text());
  if (!f) return nullptr;
  EXPECT_TRUE((*f)->Write(data));
  return *f;
}

TEST(Create, RefusesUnusableNames) {
  struct Case {
    // A std::string and not a character pointer, because two of the names carry a zero byte. Their
    // length is given by hand: "con/\0." is 6 characters, where a plain literal would be cut after
    // "con/".
    std::string name;
    std::string message;
    std::string instead;
  };
  const std::string entity = "rename the entity";
  const Case cases[] = {
      {"", "an entity with no name cannot become a file", ""},
      {"a/b.csv", R"("a/b.csv" cannot be a file name because of the characters <>:"/\|?*)", entity},
      {"a\\b", R"("a\\b" cannot be a file name because of the characters <>:"/\|?*)", entity},
      // The characters are tested before zero bytes, paths, devices and endings.
      {std::string("con/\0.", 6), R"("con/\x00." cannot be a file name because of the characters <>:"/\|?*)", entity},
      {"what?", R"("what?" cannot be a file name because of the characters <>:"/\|?*)", entity},
      {std::string("a\0b", 3), "a name carrying a zero byte cannot become a file", ""},
      {".", R"("." is a path rather than a name, and a dataset never writes outside the directory it was given)",
       entity},
      {"..", R"(".." is a path rather than a name, and a dataset never writes outside the directory it was given)",
       entity},
      {"con.csv", R"("con.csv" is the name of a device rather than of a file)", entity},
      {"Con.json", R"("Con.json" is the name of a device rather than of a file)", entity},
      {"lpt9", R"("lpt9" is the name of a device rather than of a file)", entity},
      {"aux.tar.gz", R"("aux.tar.gz" is the name of a device rather than of a file)", entity},
      {"nul.", R"("nul." is the name of a device rather than of a file)", entity},
      {"data.", R"("data." ends in a dot or a space, which some systems drop, so the file would end up under a )"
                R"(different name than the one asked for)",
       entity},
      {"data ", R"("data " ends in a dot or a space, which some systems drop, so the file would end up under a )"
                R"(different name than the one asked for)",
       entity},
  };
  Folder dir;
  for (const auto& c : cases) {
    Set set = New(dir / "out", false);
    // In the expected texts the quoted name is escaped: a\b appears with its backslash doubled and
    // a zero byte as \x00. The two messages that quote no name also carry no advice.
    auto f = set.Create(c.name);
    ASSERT_FALSE(f) << c.name;
    EXPECT_EQ(f.error().kind(), fault::Kind::Config) << c.name;
    EXPECT_EQ(f.error().Text(), c.message);
    EXPECT_EQ(f.error().instead(), c.instead) << c.name;
    // Names, which says beforehand what a set would refuse, refuses alike.
    auto taken = store::Names().Take(c.name);
    ASSERT_FALSE(taken) << c.name;
    EXPECT_EQ(taken.error().Text(), f.error().Text());
    EXPECT_EQ(taken.error().instead(), c.instead) << c.name;
  }
  // The folder did not exist at the start and no case removes it, so this one check covers the
  // whole table. It would catch a Create that made the output folder before it looked at the name.
  EXPECT_FALSE(fs::exists(dir / "out")) << "a refused name touches nothing";
}

TEST(Create, AcceptsNamesThatOnlyLookLikeDevices) {
  Folder dir;
  // Near misses of the device rule: "console" and "conx" only begin like a device, "com0" and
  // "lpt0" carry a digit that is not refused, and ".con" has nothing before its first dot. The
  // space is inside "a b.csv" rather than at its end, and the last name is not ASCII.
  for (std::string name : {"console.csv", "com0.csv", ".con", "lpt0", "conx", "a b.csv", "\xc5\xbc.csv"}) {
    Set set = New(dir.path(), false);
    EXPECT_TRUE(set.Create(name)) << name;
    set.Discard();
  }
  EXPECT_TRUE(Names(dir.path()).empty());
}

TEST(Commit, MovesEveryFileIntoPlaceAndLeavesNothingElse) {
  Folder dir;
  // Neither "out" nor "deep" exists yet, so the first Create has to make both levels.
  Set set = New(dir / "out/deep", false);
  auto a = MustCreate(set, "a.csv", "id\n1\n");
  auto b = MustCreate(set, "expectation-manifest.json", "{}");
  ASSERT_TRUE(a && b);

  // While writing: temporaries beside claim markers, no final file yet.
  EXPECT_TRUE(Matches(Names(dir / "out/deep"),
                      {R"(\.a\.csv\.\d+\.part)", R"(\.a\.csv\.claim)", R"(\.expectation-manifest\.json\.\d+\.part)",
                       R"(\.expectation-manifest\.json\.claim)"}))
      << ::testing::PrintToString(Names(dir / "out/deep"));
  EXPECT_EQ(Dir(a->Name()), dir / "out/deep");
  // The mask can be read only by setting it, so it is set to 0 and put back at once.
  const mode_t umask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  EXPECT_EQ(ModeOf(dir / "out/deep/.a.csv.claim"), newFileMode & ~umask);
  EXPECT_EQ(ModeOf(dir / "out"), newDirMode & ~umask);

  ASSERT_TRUE(set.Commit());
  EXPECT_EQ(Names(dir / "out/deep"), (std::vector<std::string>{"a.csv", "expectation-manifest.json"}));
  EXPECT_EQ(Get(dir / "out/deep/a.csv"), "id\n1\n");
  EXPECT_EQ(Get(dir / "out/deep/expectation-manifest.json"), "{}");
  // The temporary file is created with 0600, so Commit has to widen it. Under a umask of 022 the
  // result is 0666 & ~022 = 0644.
  EXPECT_EQ(ModeOf(dir / "out/deep/a.csv"), 0666 & ~umask) << "a new file of the set gets a new file's bits";

  const auto before = Snapshot(dir.path());
  set.Discard();
  EXPECT_EQ(Snapshot(dir.path()), before) << "discard after a commit removes nothing";
}

TEST(Commit, EmptySetChangesNothing) {
  Folder dir;
  Put(dir / "keep.csv", "x");
  const auto before = Snapshot(dir.path());
  // With leave to replace and no file created, neither New nor Commit nor Discard may touch the
  // folder, not even for a marker.
  Set set = New(dir.path(), true);
  EXPECT_TRUE(set.Commit());
  set.Discard();
  EXPECT_EQ(Snapshot(dir.path()), before);
}

TEST(Commit, FlushesEachFileBeforeTheMovesAndTheFolderAfterThem) {
  Folder dir;
  // Gives the set one new file and one replacement, which makes three moves: the new a.csv into
  // place, the old b.csv aside, the new b.csv into place.
  Put(dir / "b.csv", "old");
  Faulty disk;
  Set set = New(dir.path(), true, disk);
  MustCreate(set, "a.csv", "1");
  MustCreate(set, "b.csv", "2");
  ASSERT_TRUE(set.Commit());
  std::vector<std::string> kinds;
  // Cuts each log line to its first word, so the random numbers in the names do not matter. A
  // removal whose name ends in ".old" becomes "remove old", which separates the set-aside copy
  // from any other removal. The comparison is exact, so one extra or misplaced call fails the
  // test.
  for (const auto& line : disk.log) kinds.push_back(line.substr(0, line.find(' ')) + (EndsWith(line, ".old") && line.starts_with("remove") ? " old" : ""));
  // Both syncs come first; the folder is flushed after the last move and
  // before the set-aside copy goes.
  const std::vector<std::string> want = {"sync", "sync", "rename", "rename", "rename", "syncdir", "remove old"};
  EXPECT_EQ(kinds, want) << ::testing::PrintToString(disk.log);
}

TEST(Claim, RefusesANameThatIsTaken) {
  Folder dir;
  Put(dir / "a.csv", "theirs");
  std::filesystem::create_directory(dir / "sub");
  const auto before = Snapshot(dir.path());

  Set set = New(dir.path(), false);
  auto f = set.Create("a.csv");
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().kind(), fault::Kind::IO);
  EXPECT_EQ(f.error().Text(), dir / "a.csv" + " already exists, and nothing has been written");
  EXPECT_EQ(f.error().instead(), "delete it, choose another directory, or allow replacing");
  EXPECT_TRUE(fault::Is(f.error(), ErrTaken));
  EXPECT_EQ(Snapshot(dir.path()), before) << "the marker is released again";

  // Anything at the name counts, a folder and a dangling link included.
  ::symlink("nowhere", (dir / "link.csv").c_str());
  // The link points to nothing, so a check that followed links would report the name as free. The
  // same set is used again after its refusal, which shows that a failed Create does not spoil the
  // set.
  for (std::string name : {"sub", "link.csv"}) {
    auto g = set.Create(name);
    ASSERT_FALSE(g) << name;
    EXPECT_TRUE(fault::Is(g.error(), ErrTaken)) << name;
  }
  set.Discard();
}

// The claim as this process would record it, made by a child that has
// ended by the time it is read.
std::string GoneHolder() {
  int pipe[2];
  if (::pipe(pipe) != 0) return {};
  const pid_t child = ::fork();
  // The child leaves through _exit, so it runs no exit handlers and does not flush buffers copied
  // from the parent. The parent closes its own write end before reading, as otherwise read would
  // not see the end of the pipe. waitpid must come before the claim is used: a child that has
  // ended but was not waited for still holds its process number.
  if (child == 0) {
    const std::string holder = System().Holder();
    (void)!::write(pipe[1], holder.data(), holder.size());
    ::_exit(0);
  }
  ::close(pipe[1]);
  std::string holder;
  char buf[512];
  for (ssize_t n; (n = ::read(pipe[0], buf, sizeof buf)) > 0;) holder.append(buf, static_cast<size_t>(n));
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return holder;
}

// The holder line of this process with its start told otherwise: the same
// number, a different process.
std::string Reused(std::string holder) {
  // Puts a zero before the last field: a line ending in " 5123" would end in " 05123". The earlier
  // fields, the process number among them, stay the same. Comparing the two starts by numeric
  // value would call them equal.
  const size_t at = holder.rfind(' ');
  return holder.substr(0, at + 1) + "0" + holder.substr(at + 1);
}

TEST(Claim, ADeadRunsClaimIsTakenAndItsFilesRemoved) {
  struct Case {
    const char* what;
    // A function and not a string, so the child is forked and reaped when its case runs rather
    // than while the table is built.
    std::function<std::string()> holder;
    bool taken;
  };
  const Case cases[] = {
      {"the run ended", [] { return GoneHolder(); }, true},
      {"its number now belongs to a later process", [] { return Reused(System().Holder()); }, true},
      {"the run is this live process", [] { return System().Holder(); }, false},
      {"an empty claim, which cannot be told", [] { return std::string(); }, false},
      {"a claim made on another machine",
       [] {
         // Replaces what stands before the first space and puts "elsewhere-" in front of what
         // follows, so the process number of an ended child is kept under a different host. A
         // number says nothing about a process on another machine, so such a claim has to be
         // respected.
         std::string h = GoneHolder();
         return "host elsewhere-" + h.substr(h.find(' ') + 1);
       },
       false},
  };
  for (const auto& c : cases) {
    Folder dir;
    // Of the three part lines only the first names a working file of a.csv; the second leads out
    // of the folder and the third belongs to b.csv. The file numbered 99 looks like a working file
    // of a.csv but is not listed in the claim. Taking over may remove only what is both listed and
    // of the right shape, here number 17.
    const std::string holder = c.holder();
    // What the dead run left: its claim, its unfinished file, and beside
    // them files it did not name.
    Put(dir / ".a.csv.claim", holder + "part .a.csv.17.part\npart ../outside.csv\npart .b.csv.3.part\n");
    Put(dir / ".a.csv.17.part", "id\n1\n");
    Put(dir / ".a.csv.99.part", "another run's");
    Put(dir / ".b.csv.3.part", "b");
    Set set = New(dir.path(), false);
    auto f = set.Create("a.csv");
    if (!c.taken) {
      // Where the holder is alive or cannot be judged, the claim counts as held. An empty claim
      // gives no process to ask about, so it is refused like a live one and its files stay.
      ASSERT_FALSE(f) << c.what;
      EXPECT_EQ(f.error().message(), "another run is writing " + dir / "a.csv" +
                                         " right now, or one was stopped before it could tidy up, and nothing has "
                                         "been written")
          << c.what;
      EXPECT_TRUE(set.Tidied().empty()) << c.what;
      EXPECT_EQ(Get(dir / ".a.csv.claim").substr(0, holder.size()), holder) << c.what << ": left as it was";
      EXPECT_TRUE(fs::exists(dir / ".a.csv.17.part")) << c.what;
      continue;
    }
    ASSERT_TRUE(f) << c.what << ": " << f.error().Text();
    // Tidied reports the final path that was claimed, not the working file that was removed.
    EXPECT_EQ(set.Tidied(), std::vector<std::string>{dir / "a.csv"}) << c.what;
    // The new claim is this run's own.
    EXPECT_EQ(Get(dir / ".a.csv.claim").substr(0, System().Holder().size()), System().Holder()) << c.what;
    ASSERT_TRUE((*f)->Write("id\n2\n"));
    ASSERT_TRUE(set.Commit()) << c.what;
    EXPECT_EQ(Get(dir / "a.csv"), "id\n2\n");
    // Number 17 is gone, while number 99 and the b.csv working file are still there, so neither a
    // listing in the claim nor a matching name was enough by itself.
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{".a.csv.99.part", ".b.csv.3.part", "a.csv"})) << c.what;
  }
}

TEST(Claim, RecordsItsHolderAndItsFile) {
  Folder dir;
  Set set = New(dir.path(), false);
  auto f = set.Create("a.csv");
  ASSERT_TRUE(f);
  EXPECT_EQ(System().StandingOf(Get(dir / ".a.csv.claim")), Standing::Running);
  // The marker holds the base name of the temporary file and not its path. This line is what lets
  // a later run find and remove the file if this one ends early.
  EXPECT_EQ(Get(dir / ".a.csv.claim"), System().Holder() + "part " + Base((*f)->Name()) + "\n");
  EXPECT_EQ(System().StandingOf(GoneHolder()), Standing::Gone);
  set.Discard();
  EXPECT_TRUE(Names(dir.path()).empty());
}

// A full disk, a used-up quota or the file size limit, met while writing or
// flushing: told as such with what to do, and nothing of the set is left.
TEST(File, AFullDiskIsToldAndNothingIsLeft) {
  struct Case {
    const char* what;
    // Chooses which hook fails. A failed write shows at once from Write; a failed flush shows only
    // when Commit closes the file.
    bool onWrite;
    std::error_code err;
    std::string because;
    std::string instead;
  };
  const Case cases[] = {
      {"write, no space", true, Err(std::errc::no_space_on_device), ", because the disk is full",
       "free some space on the disk, or choose another folder"},
      {"write, size limit", true, Err(std::errc::file_too_large),
       ", because the file reached the largest size this program may write",
       "raise the limit on the size of files, or choose another folder"},
      {"write, quota", true, std::error_code(EDQUOT, std::generic_category()),
       ", because this account's share of the disk is used up", "free some space on the disk, or choose another folder"},
      {"flush, no space", false, Err(std::errc::no_space_on_device), ", because the disk is full",
       "free some space on the disk, or choose another folder"},
  };
  for (const auto& c : cases) {
    for (const bool overwrite : {false, true}) {
      Folder dir;
      Faulty disk;
      // Only ".part" files fail, so a claim marker can still be made and the error comes from the
      // data itself. Both hooks have the same type, so the conditional gives the chosen member
      // itself to assign to.
      const std::error_code err = c.err;
      (c.onWrite ? disk.write : disk.sync) = [err](const std::string& p) {
        return EndsWith(p, ".part") ? err : std::error_code();
      };
      Set set = New(dir.path(), overwrite, disk);
      auto f = set.Create("a.csv");
      ASSERT_TRUE(f) << c.what;
      // A placeholder that is replaced by whichever step fails. If neither did, the checks below
      // would fail on its empty text. Commit is skipped in the write cases, since their error is
      // already in hand.
      fault::Error failed = fault::Plain("");
      if (auto w = (*f)->Write("id\n"); !w) failed = w.error();
      if (auto done = c.onWrite ? fault::Status() : set.Commit(); !done) failed = done.error();
      // However a writer wraps it on the way up, the full disk comes out.
      const fault::Error told = Surfaced(fault::Wrap(fault::Kind::IO, failed, "cannot write the dataset"));
      EXPECT_EQ(told.kind(), fault::Kind::IO) << c.what;
      // The outer words "cannot write the dataset" are gone: Surfaced hands back the marked
      // failure from inside the wrapping, not the wrapper.
      EXPECT_EQ(told.Text(), "cannot write " + dir / "a.csv" + c.because) << c.what;
      EXPECT_EQ(told.instead(), c.instead) << c.what;
      EXPECT_TRUE(told.Is(ErrFull)) << c.what;
      set.Discard();
      EXPECT_TRUE(Names(dir.path()).empty()) << c.what;
    }
  }
}

TEST(Claim, RefusesANameAnotherRunHolds) {
  Folder dir;
  Set first = New(dir.path(), false);
  ASSERT_TRUE(first.Create("a.csv"));

  // Both sets belong to this process, so the first marker names a running holder and is not taken
  // over.
  Set second = New(dir.path(), false);
  auto f = second.Create("a.csv");
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().kind(), fault::Kind::IO);
  EXPECT_EQ(f.error().Text(), "another run is writing " + dir / "a.csv" +
                                  " right now, or one was stopped before it could tidy up, and nothing has been "
                                  "written");
  EXPECT_EQ(f.error().instead(), "wait for that run to finish, or delete " + dir / ".a.csv.claim" +
                                     " if nothing is running");
  // Kept apart from ErrTaken so that a caller can tell a finished file in the way from a name
  // another run is still working on.
  EXPECT_FALSE(fault::Is(f.error(), ErrTaken));
  second.Discard();
  EXPECT_TRUE(fs::exists(dir / ".a.csv.claim")) << "the other run's marker is not ours to remove";
  first.Discard();
  EXPECT_TRUE(Names(dir.path()).empty());
}

TEST(Claim, SameNameTwiceInOneSet) {
  Folder dir;
  // Leave to replace is given on purpose: the refusal then comes from the names this set has
  // already taken and not from a file found at the final name. The kind is Config, as the remedy
  // is to rename an entity and has nothing to do with the disk.
  Set set = New(dir.path(), true);
  ASSERT_TRUE(set.Create("a.csv"));
  const auto before = Snapshot(dir.path());
  auto f = set.Create("a.csv");
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().kind(), fault::Kind::Config);
  EXPECT_EQ(f.error().Text(),
            "this run writes a.csv twice, because an entity is named after a file the run itself leaves beside the "
            "data. One of the two would replace the other and nothing would say so");
  EXPECT_EQ(f.error().instead(), "rename the entity");
  EXPECT_EQ(Snapshot(dir.path()), before);
  set.Discard();
}

TEST(Claim, FolderAtTheFinalNameWithOverwrite) {
  Folder dir;
  fs::create_directory(dir / "a.csv");
  // Leave to replace covers files only. The folder is listed without a Discard first, so the
  // refusal itself must leave no temporary file or marker.
  Set set = New(dir.path(), true);
  auto f = set.Create("a.csv");
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().kind(), fault::Kind::IO);
  EXPECT_EQ(f.error().Text(), dir / "a.csv" +
                                  " is a directory, which a file of the dataset cannot replace, and nothing has been "
                                  "written");
  EXPECT_EQ(f.error().instead(), "move the directory away, or choose another directory to write to");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"a.csv"});
}

TEST(Claim, MarkerThatCannotBeFinishedIsRemoved) {
  struct Case {
    const char* what;
    std::errc err;
    std::string text;
    std::string instead;
  };
  Folder dir;
  const Case cases[] = {
      {"io", std::errc::io_error, "cannot write " + dir / "a.csv" + ": input/output error", ""},
      {"full", std::errc::no_space_on_device, "cannot write " + dir / "a.csv" + ", because the disk is full",
       "free some space on the disk, or choose another folder"},
  };
  for (const auto& c : cases) {
    Faulty disk;
    const std::errc err = c.err;
    // The marker already exists when its close fails, and Faulty has really closed it, so there is
    // a file on the disk to be removed. The suffix test keeps the failure away from the ".part"
    // file.
    disk.close = [err](const std::string& p) { return EndsWith(p, ".claim") ? Err(err) : std::error_code(); };
    Set set = New(dir.path(), false, disk);
    auto f = set.Create("a.csv");
    ASSERT_FALSE(f) << c.what;
    EXPECT_EQ(f.error().Text(), c.text) << c.what;
    EXPECT_EQ(f.error().instead(), c.instead) << c.what;
    set.Discard();
    EXPECT_TRUE(Names(dir.path()).empty()) << c.what;
  }
}

TEST(Commit, ReplacesSettingTheEarlierFilesAsideUntilAllAreInPlace) {
  Folder dir;
  Put(dir / "a.csv", "old a");
  Set set = New(dir.path(), true);
  MustCreate(set, "a.csv", "new a");
  EXPECT_EQ(Get(dir / "a.csv"), "old a") << "final files are untouched while writing";
  ASSERT_TRUE(set.Commit());
  // Neither the temporary file nor the copy set aside remains once Commit has succeeded.
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"a.csv"});
  EXPECT_EQ(Get(dir / "a.csv"), "new a");
}

TEST(Names, RefusesANameTakenTwiceAsTheSetDoes) {
  Folder dir;
  Set set = New(dir.path(), false);
  store::Names names;
  for (const std::string name : {"people.csv", "run-note.json"}) {
    ASSERT_TRUE(set.Create(name));
    ASSERT_TRUE(names.Take(name));
  }
  const auto again = set.Create("run-note.json");
  const auto taken = names.Take("run-note.json");
  ASSERT_FALSE(again);
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().kind(), fault::Kind::Config);
  // The two texts are compared with each other and not with a literal, so the check made
  // beforehand and the real refusal cannot drift apart in wording.
  EXPECT_EQ(taken.error().Text(), again.error().Text());
  EXPECT_EQ(taken.error().instead(), "rename the entity");
  set.Discard();
}

TEST(Commit, FilesInPlaceGetANewFilesModeOrKeepTheReplacedOnes) {
  struct Case {
    const char* name;
    mode_t umask;
    bool overwrite;
    // Without an earlier file the mode is 0666 less the umask, so 027 gives 0640. With one, its
    // bits are carried over and the umask plays no part: 0644 stays 0644 even under 077.
    std::optional<mode_t> earlier;  // the file already there
    mode_t want;
  };
  const Case cases[] = {
      {"new file, usual mask", 022, false, std::nullopt, 0644},
      {"new file, group-friendly mask", 002, false, std::nullopt, 0664},
      {"new file, private mask", 077, false, std::nullopt, 0600},
      {"new file with --overwrite", 027, true, std::nullopt, 0640},
      {"a 0644 file replaced under a private mask stays 0644", 077, true, 0644, 0644},
      {"a 0640 file replaced stays 0640", 022, true, 0640, 0640},
      {"a 0600 file replaced stays 0600", 022, true, 0600, 0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    if (c.earlier) Put(dir / "a.csv", "old", *c.earlier);
    // Set after the earlier file is written and kept through both Create and Commit, so whichever
    // of them reads the mask sees the one under test. It is put back before the next ASSERT, which
    // could otherwise return with the mask still changed for later tests.
    const mode_t was = ::umask(c.umask);
    Set set = New(dir.path(), c.overwrite);
    auto file = MustCreate(set, "a.csv", "new");
    EXPECT_EQ(ModeOf(file->Name()), 0600u) << "the temporary file is the owner's alone";
    const auto done = set.Commit();
    ::umask(was);
    ASSERT_TRUE(done) << done.error().Text();
    EXPECT_EQ(Get(dir / "a.csv"), "new");
    EXPECT_EQ(ModeOf(dir / "a.csv"), c.want);
  }
}

TEST(Commit, FailedSecondMoveLeavesTheFolderAsItWas) {
  Folder dir;
  Put(dir / "a.csv", "old a", 0644);
  Put(dir / "b.csv", "old b", 0640);
  Put(dir / "c.csv", "old c", 0600);
  const auto before = Snapshot(dir.path());

  Faulty disk;
  // Fails only the move of the new b.csv into place. By then a.csv has been replaced and the old
  // b.csv is aside. Undoing must return the old b.csv, move the new a.csv back to its temporary
  // name and only then return the old a.csv. The ".part" test lets the old b.csv through on its
  // way back.
  disk.rename = [&](const std::string& from, const std::string& to) {
    return EndsWith(from, ".part") && to == dir / "b.csv" ? Err(std::errc::io_error) : std::error_code();
  };
  Set set = New(dir.path(), true, disk);
  auto a = MustCreate(set, "a.csv", "new a");
  MustCreate(set, "b.csv", "new b");
  MustCreate(set, "c.csv", "new c");

  auto done = set.Commit();
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().kind(), fault::Kind::IO);
  EXPECT_EQ(done.error().message(), "cannot put " + dir / "b.csv" + " in place");
  // Before the discard: every final file as it was, the new ones back under
  // their temporary names.
  EXPECT_EQ(Get(dir / "a.csv"), "old a");
  EXPECT_EQ(Get(dir / "b.csv"), "old b");
  EXPECT_EQ(Get(dir / "c.csv"), "old c");
  // The new content has to be back under its temporary name, because that is the name under which
  // Discard finds it.
  EXPECT_EQ(Get(a->Name()), "new a");
  bool cTouched = false;
  // "c.csv" is also part of its working names, so this catches setting the old file aside as well
  // as moving the new one in. Only renames count, since c.csv is flushed along with the others
  // before the first move.
  for (const auto& line : disk.log) cTouched |= line.find("c.csv") != std::string::npos && line.starts_with("rename");
  EXPECT_FALSE(cTouched) << "the third file was never moved";

  set.Discard();
  EXPECT_EQ(Snapshot(dir.path()), before);
}

TEST(Commit, NamesWhatCouldNotBeTakenBack) {
  Folder dir;
  Put(dir / "a.csv", "old a");
  Put(dir / "b.csv", "old b");
  Faulty disk;
  // Two failures: the new b.csv cannot go in, and then the new a.csv cannot be moved back out. The
  // old a.csv cannot return while the new one holds its name, so it stays under its ".old" name
  // and the message has to say where. That name carries a number, hence the pattern.
  disk.rename = [&](const std::string& from, const std::string& to) {
    if (EndsWith(from, ".part") && to == dir / "b.csv") return Err(std::errc::io_error);
    if (from == dir / "a.csv" && EndsWith(to, ".part")) return Err(std::errc::io_error);  // putting back
    return std::error_code();
  };
  Set set = New(dir.path(), true, disk);
  MustCreate(set, "a.csv", "new a");
  MustCreate(set, "b.csv", "new b");
  auto done = set.Commit();
  ASSERT_FALSE(done);
  const std::regex want("cannot put " + dir / "b.csv" +
                        R"( in place\. These were written and could not be taken back: )" + dir / "a.csv" +
                        R"(\. The files they were to replace are kept under these names: )" + dir.path() +
                        R"(/\.a\.csv\.\d+\.old)");
  EXPECT_TRUE(std::regex_match(done.error().message(), want)) << done.error().message();
  EXPECT_EQ(Get(dir / "a.csv"), "new a");
  EXPECT_EQ(Get(dir / "b.csv"), "old b");
  set.Discard();
}

TEST(Commit, FailedSetAsidePutsBackWhatMoved) {
  Folder dir;
  Put(dir / "a.csv", "old a");
  Put(dir / "b.csv", "old b");
  const auto before = Snapshot(dir.path());
  Faulty disk;
  // Strikes one step earlier than a failed move into place: b.csv is still at its own name, so
  // only the finished replacement of a.csv has to be undone.
  disk.rename = [&](const std::string& from, const std::string& to) {
    return from == dir / "b.csv" && EndsWith(to, ".old") ? Err(std::errc::io_error) : std::error_code();
  };
  Set set = New(dir.path(), true, disk);
  MustCreate(set, "a.csv", "new a");
  MustCreate(set, "b.csv", "new b");
  auto done = set.Commit();
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().message(), "cannot move the earlier " + dir / "b.csv" + " aside");
  set.Discard();
  EXPECT_EQ(Snapshot(dir.path()), before) << "the unique set-aside file is removed again";
}

TEST(Commit, FailedFlushOrCloseMovesNothing) {
  struct Case {
    const char* what;
    // Sets the hooks of a fresh Faulty for each case, so one case's failure does not carry into
    // the next.
    std::function<void(Faulty&)> arm;
    std::string prefix;  // of the message
  };
  const Case cases[] = {
      {"sync", [](Faulty& d) { d.sync = [](const std::string&) { return Err(std::errc::io_error); }; },
       "cannot close "},
      {"close", [](Faulty& d) {
         d.close = [](const std::string& p) { return EndsWith(p, ".part") ? Err(std::errc::io_error) : std::error_code(); };
       },
       "cannot close "},
  };
  for (const auto& c : cases) {
    Folder dir;
    Put(dir / "a.csv", "old a");
    const auto before = Snapshot(dir.path());
    Faulty disk;
    c.arm(disk);
    Set set = New(dir.path(), true, disk);
    auto f = MustCreate(set, "a.csv", "new a");
    auto done = set.Commit();
    ASSERT_FALSE(done) << c.what;
    // The file the user asked for, never the hidden one it is written under.
    EXPECT_EQ(done.error().message(), c.prefix + dir / "a.csv") << c.what;
    EXPECT_EQ(Get(dir / "a.csv"), "old a") << c.what;
    set.Discard();
    EXPECT_EQ(Snapshot(dir.path()), before) << c.what;
  }
}

TEST(Commit, FailedFolderFlushPutsEverythingBack) {
  Folder dir;
  Put(dir / "a.csv", "old a");
  const auto before = Snapshot(dir.path());
  Faulty disk;
  // The folder is flushed after the last move, so by now both files are in place. The old a.csv
  // still exists, as copies set aside are removed only after this flush, and can come back. b.csv
  // replaced nothing and simply has to go.
  disk.syncDir = [](const std::string&) { return Err(std::errc::io_error); };
  Set set = New(dir.path(), true, disk);
  MustCreate(set, "a.csv", "new a");
  MustCreate(set, "b.csv", "new b");
  auto done = set.Commit();
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().message(), "cannot flush " + dir.path() + " to the disk");
  set.Discard();
  EXPECT_EQ(Snapshot(dir.path()), before);
}

TEST(Commit, NeverOverwritesAFileThatTurnedUpWithoutLeaveToReplace) {
  Folder dir;
  Set set = New(dir.path(), false);
  MustCreate(set, "a.csv", "ours");
  // Create found the name free, so only the move itself can notice this file. Without leave to
  // replace, the move must fail on an existing name; a plain rename would overwrite it silently.
  Put(dir / "a.csv", "theirs");  // after the claim, before the commit
  auto done = set.Commit();
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().message(), "cannot put " + dir / "a.csv" + " in place");
  set.Discard();
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"a.csv"});
  EXPECT_EQ(Get(dir / "a.csv"), "theirs");
}

TEST(Disk, LinkInsteadNeverReplaces) {
  Folder dir;
  Put(dir / "from", "new");
  Put(dir / "to", "old");
  EXPECT_EQ(LinkInstead(dir / "from", dir / "to"), std::errc::file_exists);
  EXPECT_EQ(Get(dir / "from"), "new");
  EXPECT_EQ(Get(dir / "to"), "old");
  // The result is an error_code, so false means success. The source name is gone afterwards, as it
  // would be after a rename.
  EXPECT_FALSE(LinkInstead(dir / "from", dir / "other"));
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"other", "to"}));
  EXPECT_EQ(Get(dir / "other"), "new");
}

TEST(Discard, AfterPartialWritesLeavesNothingBehind) {
  Folder dir;
  for (bool overwrite : {false, true}) {
    Set set = New(dir / "run", overwrite);
    // The three files are in different states when Discard comes: a.csv written and closed, b.csv
    // open with an empty write, c.json open and not written to. The second pass starts in the
    // folder the first one left behind.
    auto a = MustCreate(set, "a.csv", "id\n1\n");
    MustCreate(set, "b.csv", "");
    ASSERT_TRUE(set.Create("c.json"));
    ASSERT_TRUE(a->Close());
    set.Discard();
    EXPECT_TRUE(Names(dir / "run").empty()) << "overwrite " << overwrite;
    EXPECT_TRUE(fs::is_directory(dir / "run")) << "a folder made for the run stays";
    EXPECT_FALSE(a->Write("more")) << "a discarded file takes no more bytes";
  }
}

TEST(Create, FolderBelowAFileIsRefused) {
  Folder dir;
  Put(dir / "plain", "x");
  Set set = New(dir / "plain/out", false);
  auto f = set.Create("a.csv");
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().kind(), fault::Kind::IO);
  // The message names the ancestor that is in the way, "plain", and not just the folder asked for,
  // since "plain" is what the user has to move.
  EXPECT_EQ(f.error().message(),
            "cannot make the output directory " + dir / "plain/out" + ", because " + dir / "plain" +
                " is a file rather than a folder");
  EXPECT_EQ(f.error().instead(), "choose another folder, or move that file out of the way");
}

TEST(Create, FolderThisAccountMayNotWrite) {
  struct Case {
    const char* what;
    bool overwrite;
    std::function<void(Faulty&)> arm;
    std::string message;
    std::string instead;
  };
  // Shared by the whole table. The mkdir cases come first, while "out" does not exist yet; a later
  // case makes it and it stays, so the marker cases find it ready.
  Folder dir;
  const std::string out = dir / "out";
  const std::string denied = ", because this account may not write there";
  const Case cases[] = {
      {"mkdir", false,
       [](Faulty& d) { d.mkdir = [](const std::string&) { return Err(std::errc::permission_denied); }; },
       "cannot make the output directory " + out + denied, "choose a folder this account can write to"},
      {"folder, read-only", false,
       [](Faulty& d) { d.mkdir = [](const std::string&) { return Err(std::errc::read_only_file_system); }; },
       "cannot make the output directory " + out + ", because the folder is read-only",
       "choose a folder this account can write to"},
      {"temporary", true,
       [](Faulty& d) {
         // Fails only the temporary file. In the case without leave to replace, the marker has
         // been made by then and must be released again.
         d.create = [](const std::string& p) {
           return EndsWith(p, ".part") ? Err(std::errc::operation_not_permitted) : std::error_code();
         };
       },
       "cannot open a temporary file in " + out + denied, "choose a folder this account can write to"},
      {"temporary, claimed", false,
       [](Faulty& d) {
         d.create = [](const std::string& p) {
           return EndsWith(p, ".part") ? Err(std::errc::no_space_on_device) : std::error_code();
         };
       },
       "cannot open a temporary file in " + out + ", because the disk is full",
       "free some space on the disk, or choose another folder"},
      {"temporary, no reason in words", true,
       [](Faulty& d) {
         d.create = [](const std::string& p) { return EndsWith(p, ".part") ? Err(std::errc::io_error) : std::error_code(); };
       },
       "cannot open a temporary file in " + out, ""},
      {"marker", false,
       [](Faulty& d) { d.create = [](const std::string&) { return Err(std::errc::permission_denied); }; },
       "cannot write " + out + "/a.csv" + denied, "choose a folder this account can write to"},
      {"marker, read-only", false,
       [](Faulty& d) { d.create = [](const std::string&) { return Err(std::errc::read_only_file_system); }; },
       "cannot write " + out + "/a.csv, because the folder is read-only", "choose a folder this account can write to"},
  };
  for (const auto& c : cases) {
    Faulty disk;
    c.arm(disk);
    Set set = New(out, c.overwrite, disk);
    auto f = set.Create("a.csv");
    ASSERT_FALSE(f) << c.what;
    EXPECT_EQ(f.error().kind(), fault::Kind::IO) << c.what;
    EXPECT_EQ(f.error().message(), c.message) << c.what;
    EXPECT_EQ(f.error().instead(), c.instead) << c.what;
    // Text is searched as well as message, so a working name is caught even if it comes in through
    // the wrapped cause.
    EXPECT_EQ(f.error().Text().find(".part"), std::string::npos) << c.what << ": " << f.error().Text();
    EXPECT_EQ(f.error().Text().find(".claim"), std::string::npos) << c.what << ": " << f.error().Text();
    if (fs::exists(out)) {
      EXPECT_TRUE(Names(out).empty()) << c.what << ": the claim is released";
    }
  }
}

// A name the folder takes, but not the hidden working names a little longer
// beside it: the failure names the file chosen, with what to do.
TEST(Create, ANameTooLongForTheWorkingNamesIsToldByItsOwnName) {
  struct Case {
    const char* what;
    size_t length;
    bool overwrite;
  };
  const Case cases[] = {
      {"the working copy's name is too long", 244, false},
      {"the working copy's name is too long, replacing", 244, true},
      {"the claim's name is too long", 250, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Folder dir;
    const std::string out = dir / "out";
    // The length includes the four characters of ".csv". With the usual limit of 255 bytes, a name
    // of 244 gives a claim of 1 + 244 + 6 = 251, which fits, and a working name of 251 plus its
    // digits, which is too long from five digits on. A name of 250 fits by itself, but its claim
    // needs 257.
    const std::string name = std::string(c.length - 4, 'n') + ".csv";
    Set set = New(out, c.overwrite);
    auto f = set.Create(name);
    ASSERT_FALSE(f);
    EXPECT_EQ(f.error().kind(), fault::Kind::IO);
    EXPECT_EQ(f.error().message(), "cannot write " + out + "/" + name + ", because its name is too long for this folder");
    EXPECT_EQ(f.error().instead(), "use a shorter file name");
    EXPECT_EQ(f.error().Text().find(".part"), std::string::npos) << f.error().Text();
    EXPECT_EQ(f.error().Text().find(".claim"), std::string::npos) << f.error().Text();
    if (fs::exists(out)) EXPECT_TRUE(Names(out).empty()) << "nothing is left behind";
  }
}

TEST(Create, ReadOnlyFolder) {
  Folder dir;
  const std::string out = dir / "ro";
  fs::create_directory(out);
  ::chmod(out.c_str(), 0555);
  if (::access(out.c_str(), W_OK) == 0) {
    GTEST_SKIP() << "this account writes into folders whatever their permission bits (running as root)";
  }
  // With leave to replace, the temporary file is the first thing to fail. Without it, the claim
  // marker comes first, so the second message names a.csv instead of a temporary file.
  Set set = New(out, true);
  auto f = set.Create("a.csv");
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().message(), "cannot open a temporary file in " + out + ", because this account may not write there");
  Set claimed = New(out, false);
  auto g = claimed.Create("a.csv");
  ASSERT_FALSE(g);
  EXPECT_EQ(g.error().message(), "cannot write " + out + "/a.csv, because this account may not write there");
}

TEST(Replace, CreatesReplacesAndKeepsTheMode) {
  Folder dir;
  const mode_t old = ::umask(0077);  // a new file gets 0644 whatever the umask
  EXPECT_TRUE(Replace(dir / "new.yaml", "a: 1\n"));
  ::umask(old);
  EXPECT_EQ(Get(dir / "new.yaml"), "a: 1\n");
  EXPECT_EQ(ModeOf(dir / "new.yaml"), 0644u);

  Put(dir / "kept.yaml", "old", 0640);
  EXPECT_TRUE(Replace(dir / "kept.yaml", "new"));
  EXPECT_EQ(Get(dir / "kept.yaml"), "new");
  EXPECT_EQ(ModeOf(dir / "kept.yaml"), 0640u);

  // Empty data must still replace the file and not count as nothing to do. The mode check also
  // proves the file exists, as Get returns "" for a missing one.
  Put(dir / "wide.yaml", "old", 0755);
  EXPECT_TRUE(Replace(dir / "wide.yaml", ""));
  EXPECT_EQ(Get(dir / "wide.yaml"), "");
  EXPECT_EQ(ModeOf(dir / "wide.yaml"), 0755u);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"kept.yaml", "new.yaml", "wide.yaml"}));
}

TEST(Replace, ThroughALinkReplacesWhatItPointsTo) {
  Folder dir;
  fs::create_directory(dir / "real");
  Put(dir / "real/recipe.yaml", "old", 0600);
  ::symlink("real", (dir / "dirlink").c_str());
  ::symlink("dirlink/recipe.yaml", (dir / "link.yaml").c_str());
  // The path goes through two links: link.yaml points to dirlink/recipe.yaml, and dirlink is
  // itself a link to real. Resolving only the last component would not be enough to reach
  // real/recipe.yaml.
  EXPECT_TRUE(Replace(dir / "link.yaml", "new"));
  EXPECT_TRUE(fs::is_symlink(dir / "link.yaml"));
  EXPECT_EQ(Get(dir / "real/recipe.yaml"), "new");
  EXPECT_EQ(ModeOf(dir / "real/recipe.yaml"), 0600u);
  EXPECT_EQ(Names(dir / "real"), std::vector<std::string>{"recipe.yaml"});

  // Relative paths stay relative.
  auto resolved = Resolve("./" + fs::relative(dir / "link.yaml", fs::current_path()).string(), System());
  ASSERT_TRUE(resolved);
  // The resolved path may still hold ".." parts, so both sides are compared as absolute,
  // normalised paths.
  EXPECT_EQ(fs::absolute(*resolved).lexically_normal(), fs::path(dir / "real/recipe.yaml"));
  EXPECT_FALSE(resolved->starts_with("/")) << *resolved;
}

TEST(Replace, RefusesAndWritesNothing) {
  Folder dir;
  // A rename needs write permission on the folder and not on the file it replaces, so Replace has
  // to look at the file's own bits before it starts. Without that look, a read-only file would be
  // replaced with no complaint.
  Put(dir / "ro.yaml", "old", 0444);
  fs::create_directory(dir / "folder");
  struct Case {
    std::string path;
    std::string message;
    std::string instead;
  };
  const Case cases[] = {
      {dir / "ro.yaml", dir / "ro.yaml" + " is read-only, and nothing has been written",
       "save it under another name, or make the file writable first"},
      {dir / "folder", dir / "folder" + " is a folder, and nothing has been written",
       "choose a file name rather than a folder"},
      {dir / "missing/x.yaml", "cannot write " + dir / "missing/x.yaml" + ", and nothing has changed",
       "check that the folder exists and that this account may write in it"},
  };
  const auto before = Snapshot(dir.path());
  for (const auto& c : cases) {
    auto done = Replace(c.path, "new");
    ASSERT_FALSE(done) << c.path;
    EXPECT_EQ(done.error().kind(), fault::Kind::IO);
    EXPECT_EQ(done.error().message(), c.message);
    EXPECT_EQ(done.error().instead(), c.instead);
  }
  EXPECT_EQ(Snapshot(dir.path()), before);
}

TEST(Replace, FailedWriteOrMoveLeavesTheEarlierFile) {
  struct Case {
    const char* what;
    std::function<void(Faulty&)> arm;
    std::string message;
    std::string instead;
  };
  Folder dir;
  const std::string target = dir / "r.yaml";
  // The hooks apply to any path, since Replace deals with a single file. A failed flush or close
  // counts as a failed write; a failed move has its own message and advice.
  const Case cases[] = {
      {"sync", [](Faulty& d) { d.sync = [](const std::string&) { return Err(std::errc::no_space_on_device); }; },
       "cannot write " + target + ", and the earlier file is as it was", "check that the disk has room and try again"},
      {"close", [](Faulty& d) { d.close = [](const std::string&) { return Err(std::errc::io_error); }; },
       "cannot write " + target + ", and the earlier file is as it was", "check that the disk has room and try again"},
      {"rename", [](Faulty& d) { d.rename = [](const std::string&, const std::string&) { return Err(std::errc::device_or_resource_busy); }; },
       "cannot put " + target + " in place, and the earlier file is as it was",
       "close any program that holds the file open and try again"},
  };
  Put(target, "old", 0640);
  const auto before = Snapshot(dir.path());
  for (const auto& c : cases) {
    Faulty disk;
    c.arm(disk);
    auto done = Replace(target, "new", disk);
    ASSERT_FALSE(done) << c.what;
    EXPECT_EQ(done.error().message(), c.message) << c.what;
    EXPECT_EQ(done.error().instead(), c.instead) << c.what;
    // Includes names and bits, so a leftover temporary file or a changed mode fails as surely as
    // changed content. The same target then serves the next case.
    EXPECT_EQ(Snapshot(dir.path()), before) << c.what;
  }
}

TEST(FilesThere, NamesWhatIsAlreadyThereButFolders) {
  Folder dir;
  Put(dir / "a.csv", "");
  fs::create_directory(dir / "b.csv");
  ::symlink("nowhere", (dir / "c.csv").c_str());
  const std::vector<std::string> names = {"d.csv", "c.csv", "b.csv", "a.csv"};
  // The result follows the order of the request, not the alphabet: d.csv is absent, c.csv counts
  // although its link points nowhere, b.csv is a folder and a.csv is an empty file.
  EXPECT_EQ(FilesThere(dir.path(), names), (std::vector<std::string>{"c.csv", "a.csv"}));
  // A folder that does not exist holds no files, so the answer is an empty list and not a failure.
  EXPECT_TRUE(FilesThere(dir / "missing", names).empty());
}

}  // namespace
}  // namespace vesk::store
