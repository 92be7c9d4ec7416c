// A run stopped by a signal, held inside its tidy-up while more signals
// arrive, and a run killed outright followed by a new one: the folder is
// left as it was found, and the next run is never refused for good.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "internal/adapter/store/disk.h"
#include "internal/adapter/store/files_test.h"
#include "internal/cli/cli.h"

namespace vesk::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLong = R"(version: "0.1"
seed: long
entities:
  person:
    count: 100000000
    fields:
      word:
        values: [alpha, beta, gamma]
)";

// The real disk, with two stops a test can wait for: the run's first write
// is told on `told`, and its first removal of a working file (the tidy-up)
// is told there too and then waits for a byte on `go`.
class Holding final : public store::Disk {
 public:
  Holding(int told, int go) : told_(told), go_(go) {}
  std::error_code Write(int fd, std::string_view bytes) override {
    if (!wrote_) {
      wrote_ = true;
      (void)!::write(told_, "w", 1);
    }
    return Disk::Write(fd, bytes);
  }
  std::error_code Remove(const std::string& path) override {
    if (!held_ && path.ends_with(".part")) {
      held_ = true;
      (void)!::write(told_, "h", 1);
      char c = 0;
      // Signals that land here are caught and the read goes on.
      while (::read(go_, &c, 1) < 0 && errno == EINTR) {
      }
    }
    return Disk::Remove(path);
  }

 private:
  int told_;
  int go_;
  bool wrote_ = false;
  bool held_ = false;
};

using store::testing::Entries;
using store::testing::Read;

struct Scratch {
  fs::path path;
  Scratch() {
    char pattern[] = "/tmp/vesk-tidyup-XXXXXX";
    path = ::mkdtemp(pattern);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

char Next(int fd) {
  char c = 0;
  while (::read(fd, &c, 1) < 0 && errno == EINTR) {
  }
  return c;
}

struct Ended {
  bool exited = false;
  int code = -1;
  int signal = 0;
  std::string err;
};

// Runs generate in a child over the holding disk: the first signal once it
// writes, the rest (or SIGKILL) once it is inside its tidy-up, then lets it go.
Ended Stop(const fs::path& dir, const std::vector<int>& signals) {
  int told[2], go[2];
  if (::pipe(told) != 0 || ::pipe(go) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(told[0]);
    ::close(go[1]);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    Holding disk(told[1], go[0]);
    store::Install(&disk);
    const int out = ::open((dir / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open((dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const Environment env = FromProcess({"generate", "--out", (dir / "out").string(), (dir / "long.yaml").string()},
                                        out, err, [](const char*) -> const char* { return nullptr; });
    ::_exit(Run(env));
  }
  ::close(told[1]);
  ::close(go[0]);
  Ended r;
  if (Next(told[0]) == 'w') {
    ::kill(child, signals.front());
    if (Next(told[0]) == 'h') {
      // A signal sent is pending at once, so each lands inside the tidy-up.
      for (size_t i = 1; i < signals.size(); ++i) ::kill(child, signals[i]);
    }
  }
  // A child killed outright has closed its end: the write must fail quietly.
  void (*earlier)(int) = std::signal(SIGPIPE, SIG_IGN);
  (void)!::write(go[1], "g", 1);
  std::signal(SIGPIPE, earlier);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ::close(told[0]);
  ::close(go[1]);
  r.exited = WIFEXITED(status);
  r.code = r.exited ? WEXITSTATUS(status) : -1;
  r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  r.err = Read(dir / "stderr");
  return r;
}

const std::string interrupted =
    "error: stopped before the dataset was complete. No output file was left behind and the temporary files this "
    "run made are gone\n"
    "       try: nothing was left behind, so the same command can simply be run again\n";
const std::string terminated =
    "error: stopped by the system before the dataset was complete. No output file was left behind and the "
    "temporary files this run made are gone\n"
    "       try: nothing was left behind, so the same command can simply be run again\n";

TEST(TidyUp, LaterSignalsNeverCutItShort) {
  struct Case {
    std::vector<int> signals;
    int code;
    std::string err;
  };
  const Case cases[] = {
      {{SIGINT}, 130, interrupted},
      {{SIGINT, SIGINT}, 130, interrupted},
      {{SIGINT, SIGINT, SIGINT}, 130, interrupted},
      {{SIGINT, SIGTERM}, 130, interrupted},
      {{SIGTERM}, 143, terminated},
      {{SIGTERM, SIGTERM, SIGINT}, 143, terminated},
  };
  for (const auto& c : cases) {
    Scratch scratch;
    fs::create_directory(scratch.path / "out");
    std::ofstream(scratch.path / "out" / "keep.txt") << "already here\n";
    std::ofstream(scratch.path / "long.yaml") << kLong;
    const Ended r = Stop(scratch.path, c.signals);
    const std::string what = std::to_string(c.signals.size()) + " signals, first " + std::to_string(c.signals[0]);
    EXPECT_TRUE(r.exited) << what << ": killed by " << r.signal;
    EXPECT_EQ(r.code, c.code) << what;
    EXPECT_EQ(r.err, c.err) << what;
    EXPECT_EQ(Entries(scratch.path / "out"), std::set<std::string>{"keep.txt"}) << what;
  }
}

// Killed outright inside the tidy-up, the run leaves its claim and working
// file; the next run knows the claim's run is gone, removes what it left,
// says so, and writes.
TEST(TidyUp, ANewRunTakesOverFromOneKilledOutright) {
  Scratch scratch;
  const fs::path out = scratch.path / "out";
  fs::create_directory(out);
  std::ofstream(out / "keep.txt") << "already here\n";
  std::ofstream(scratch.path / "long.yaml") << kLong;
  const Ended killed = Stop(scratch.path, {SIGINT, SIGKILL});
  EXPECT_EQ(killed.signal, SIGKILL);
  bool claimLeft = false;
  for (const auto& name : Entries(out)) claimLeft = claimLeft || name == ".person.csv.claim";
  ASSERT_TRUE(claimLeft) << "the killed run left nothing to take over";

  std::ofstream(scratch.path / "short.yaml") << R"(version: "0.1"
seed: short
entities:
  person:
    count: 2
    fields:
      word:
        values: [alpha]
)";
  const int o = ::open((scratch.path / "stdout2").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int e = ::open((scratch.path / "stderr2").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const Environment env = FromProcess({"generate", "--out", out.string(), (scratch.path / "short.yaml").string()}, o,
                                      e, [](const char*) -> const char* { return nullptr; });
  EXPECT_EQ(cli::Run(env), 0) << Read(scratch.path / "stderr2");
  ::close(o);
  ::close(e);
  EXPECT_EQ(Entries(out), (std::set<std::string>{"keep.txt", "person.csv", "run-note.json"}));
  const std::string said = Read(scratch.path / "stderr2");
  EXPECT_NE(said.find("a run that no longer exists had left an unfinished " + (out / "person.csv").string() +
                      " behind, stopped before it could tidy up; that was removed before this run wrote it"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find(".claim"), std::string::npos) << said;
  EXPECT_EQ(said.find(".part"), std::string::npos) << said;
}

// The real disk, full from the first write of a working file on.
class Full final : public store::Disk {
 public:
  std::expected<int, std::error_code> CreateNew(const std::string& path, mode_t mode) override {
    auto fd = Disk::CreateNew(path, mode);
    if (fd && path.ends_with(".part")) parts_.insert(*fd);
    return fd;
  }
  std::error_code Write(int fd, std::string_view bytes) override {
    if (parts_.contains(fd)) return std::make_error_code(std::errc::no_space_on_device);
    return Disk::Write(fd, bytes);
  }
  std::error_code Close(int fd) override {
    parts_.erase(fd);
    return Disk::Close(fd);
  }

 private:
  std::set<int> parts_;
};

TEST(FullDisk, ToldWithWhatToDoAndNothingIsLeft) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
  };
  Scratch scratch;
  const fs::path out = scratch.path / "out";
  std::ofstream(scratch.path / "short.yaml") << R"(version: "0.1"
seed: short
entities:
  person:
    count: 2000
    fields:
      word:
        values: [alpha]
)";
  {
    std::ofstream source(scratch.path / "records.csv");
    source << "id,word\n";
    for (int i = 0; i < 2000; ++i) source << i << ",w" << i << "\n";
  }
  const Case cases[] = {
      {"generate", {"generate", "--out", out.string(), (scratch.path / "short.yaml").string()}},
      {"corrupt",
       {"corrupt", "--layers", "L2,L3", "--out", out.string(), (scratch.path / "records.csv").string()}},
  };
  for (const auto& c : cases) {
    fs::create_directories(out);
    std::ofstream(out / "keep.txt") << "already here\n";
    Full full;
    store::Install(&full);
    const int o = ::open((scratch.path / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open((scratch.path / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const Environment env = FromProcess(c.args, o, e, [](const char*) -> const char* { return nullptr; });
    const int code = cli::Run(env);
    store::Install(nullptr);
    ::close(o);
    ::close(e);
    const std::string said = Read(scratch.path / "stderr");
    EXPECT_EQ(code, 6) << c.what << ": " << said;
    EXPECT_NE(said.find("error: cannot write " + out.string() + "/"), std::string::npos) << c.what << ": " << said;
    EXPECT_NE(said.find(", because the disk is full\n"
                        "       try: free some space on the disk, or choose another folder\n"),
              std::string::npos)
        << c.what << ": " << said;
    EXPECT_EQ(said.find(".part"), std::string::npos) << c.what << ": " << said;
    EXPECT_EQ(Entries(out), std::set<std::string>{"keep.txt"}) << c.what;
    fs::remove_all(out);
  }
}

}  // namespace
}  // namespace vesk::cli
