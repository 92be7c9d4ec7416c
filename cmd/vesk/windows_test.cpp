// The Windows build of the program, run under wine, beside the Linux build:
// the same recipe and seed give the same bytes, its output has no carriage
// returns, and Windows paths reach the files they name. Runs only when
// VESK_UNDER_TEST names the Windows build and VESK_UNDER_WINE is 1.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "process_test_util.h"

namespace {

namespace fs = std::filesystem;
using vesk::proctest::Ran;
using vesk::proctest::readAll;
using vesk::proctest::Scratch;

// Runs program in cwd with the arguments; output drained from both pipes.
Ran runIn(const char* program, const std::vector<std::string>& args, const fs::path& cwd) {
  Ran r;
  int o[2], e[2];
  if (::pipe(o) != 0 || ::pipe(e) != 0) {
    ADD_FAILURE() << "pipe";
    return r;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::string dir = cwd.string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::dup2(o[1], 1);
    ::dup2(e[1], 2);
    ::close(o[0]);
    ::close(e[0]);
    ::execv(program, argv.data());
    ::_exit(127);
  }
  ::close(o[1]);
  ::close(e[1]);
  using namespace std::chrono_literals;
  if (!vesk::proctest::drainBoth(o[0], r.out, e[0], r.err, vesk::proctest::Clock::now() + 120s)) {
    r.timedOut = true;
    ::kill(pid, SIGKILL);
  }
  ::close(o[0]);
  ::close(e[0]);
  vesk::proctest::recordExit(vesk::proctest::waitStatus(pid), r);
  EXPECT_FALSE(r.timedOut) << "the run did not end";
  return r;
}

std::map<std::string, std::string> contents(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = readAll(e.path());
  return out;
}

std::string withoutTimeStamp(const std::string& manifest) {
  static const std::regex stamp(R"("generated_at": "[^"]*")");
  return std::regex_replace(manifest, stamp, R"("generated_at": "")");
}

// The path as a Windows program under wine reaches it: drive Z: is the root
// of the Linux file system, with backslashes.
std::string onDriveZ(const fs::path& p) {
  std::string out = "Z:" + p.string();
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

class Windows : public testing::Test {
 protected:
  void SetUp() override {
    if (!vesk::proctest::underWine()) GTEST_SKIP() << "the Windows build is not under test";
    scratch_ = std::make_unique<Scratch>("vesk-windows");
  }

  const char* exe() const { return vesk::proctest::binary(); }
  const char* native() const { return VESK_BINARY; }
  const fs::path& dir() const { return scratch_->path(); }

  std::unique_ptr<Scratch> scratch_;
};

TEST_F(Windows, VersionIsTheSame) {
  const Ran w = runIn(exe(), {"--version"}, dir());
  const Ran l = runIn(native(), {"--version"}, dir());
  ASSERT_EQ(w.code, 0) << w.err;
  EXPECT_EQ(w.out, l.out);
  EXPECT_TRUE(w.out.starts_with("vesk ")) << w.out;
  EXPECT_EQ(w.err, "");
}

// Every example, with and without damage: the files of the two builds are the
// same bytes, the manifest's time stamp aside, and so is the log.
TEST_F(Windows, SameRecipeAndSeedGiveTheSameFiles) {
  for (const std::string example : {"people-us", "bad-check-digits", "people-pl", "names-and-unicode", "orders"}) {
    const std::string recipe = std::string(VESK_EXAMPLES) + "/" + example + ".yaml";
    // Each build in a folder of its own, with the same relative output folder,
    // so that the run notes name the same folder.
    const fs::path w = dir() / ("w-" + example), l = dir() / ("l-" + example);
    fs::create_directory(w);
    fs::create_directory(l);
    const std::vector<std::string> args{"generate", "--seed", "same", "--manifest", "csv", "--out", "out", recipe};
    const Ran rw = runIn(exe(), args, w);
    const Ran rl = runIn(native(), args, l);
    ASSERT_EQ(rw.code, 0) << example << "\n" << rw.err;
    ASSERT_EQ(rl.code, 0) << example << "\n" << rl.err;
    EXPECT_EQ(rw.err, rl.err) << example;
    const auto a = contents(w / "out"), b = contents(l / "out");
    ASSERT_EQ(a.size(), b.size()) << example;
    for (const auto& [name, bytes] : b) {
      ASSERT_TRUE(a.contains(name)) << example << ": " << name;
      if (name == "expectation-manifest.json") {
        EXPECT_EQ(withoutTimeStamp(a.at(name)), withoutTimeStamp(bytes)) << example;
      } else {
        EXPECT_EQ(a.at(name), bytes) << example << ": " << name;
      }
    }
  }
}

// The output is written as it is: line feeds alone, UTF-8 unchanged.
TEST_F(Windows, OutputHasLineFeedsOnlyAndUtf8AsWritten) {
  const std::vector<std::vector<std::string>> commands = {
      {"quick", "--seed", "7", "--count", "20", "first_name", "--locale", "pl-PL"},
      {"quick", "--seed", "7", "--count", "5", "pesel"},
      {"help", "generate"},
      {"validate", "--json", std::string(VESK_EXAMPLES) + "/people-pl.yaml"},
  };
  for (const auto& args : commands) {
    const Ran w = runIn(exe(), args, dir());
    const Ran l = runIn(native(), args, dir());
    EXPECT_EQ(w.code, l.code) << args[0];
    EXPECT_EQ(w.out, l.out) << args[0];
    EXPECT_EQ(w.err, l.err) << args[0];
    EXPECT_EQ(w.out.find('\r'), std::string::npos) << args[0];
  }
}

// Each build's licence report names what that build links: around the list
// of components the two reports are the same, with line feeds alone.
TEST_F(Windows, LicenseNamesWhatEachBuildLinks) {
  const Ran w = runIn(exe(), {"--license"}, dir());
  const Ran l = runIn(native(), {"--license"}, dir());
  ASSERT_EQ(w.code, 0) << w.err;
  ASSERT_EQ(l.code, 0) << l.err;
  EXPECT_EQ(w.out.find('\r'), std::string::npos);
  const auto part = [](const std::string& out, const std::string& from, const std::string& to) {
    const size_t a = out.find(from), b = out.find(to);
    return a == std::string::npos || b == std::string::npos || b < a ? std::string() : out.substr(a, b - a);
  };
  const std::string components = "\nThird party components:\n", data = "\nReference data built into this binary:\n",
                    notices = "\n# Notices of outside components: ";
  EXPECT_EQ(w.out.substr(0, w.out.find(components)), l.out.substr(0, l.out.find(components)));
  EXPECT_EQ(part(w.out, data, notices), part(l.out, data, notices));
  ASSERT_FALSE(part(w.out, data, notices).empty());
  const std::string wList = part(w.out, components, data), lList = part(l.out, components, data);
  struct Case {
    const char* module;
    bool onWindows, onLinux;
  };
  const Case cases[] = {
      {"  mingw-w64 run time (winpthreads, C run-time start-up) ", true, false},
      {"  GCC runtime libraries (libstdc++, libgcc), linked statically ", true, false},
      {"  GNU C Library (glibc) ", false, true},
      {"  ICU (libicu) ", true, true},
      {"  GLFW ", true, true},
      {"  libX11 ", false, true},
      {"  LLVM ", false, true},
      {"  Fontconfig ", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wList.find(std::string("\n") + c.module) != std::string::npos, c.onWindows) << c.module;
    EXPECT_EQ(lList.find(std::string("\n") + c.module) != std::string::npos, c.onLinux) << c.module;
  }
  EXPECT_NE(w.out.find(notices + "vesk.exe\n"), std::string::npos);
  EXPECT_NE(l.out.find(notices + "vesk\n"), std::string::npos);
}

// Refusals end with the same exit codes; the texts match where no path is in
// them.
TEST_F(Windows, ExitCodesMatch) {
  std::ofstream(dir() / "bad.yaml") << "version: \"0.1\"\nentities: [\n";
  const struct {
    std::vector<std::string> args;
    int code;
    bool sameText;
  } cases[] = {
      {{}, 2, true},
      {{"genrate"}, 2, true},
      {{"generate", "--nope", "x.yaml"}, 2, true},
      {{"validate", "bad.yaml"}, 3, true},
      {{"validate", "missing.yaml"}, 6, false},
      {{"quick", "--count", "0", "pesel"}, 2, true},
      {{"verify", "a.json", "b.json"}, 6, false},
  };
  for (const auto& c : cases) {
    const Ran w = runIn(exe(), c.args, dir());
    const Ran l = runIn(native(), c.args, dir());
    const std::string shown = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(w.code, c.code) << shown << "\n" << w.err;
    EXPECT_EQ(l.code, c.code) << shown << "\n" << l.err;
    if (c.sameText) {
      EXPECT_EQ(w.err, l.err) << shown;
    }
    EXPECT_EQ(w.err.find('\r'), std::string::npos) << shown;
  }
}

// A folder given with a drive letter and backslashes, made with its parents,
// holds the files a folder given the Linux way holds.
TEST_F(Windows, WindowsPathsReachTheirFiles) {
  const std::string recipe = std::string(VESK_EXAMPLES) + "/people-us.yaml";
  const fs::path nested = dir() / "a" / "b" / "out";
  const Ran w = runIn(exe(), {"generate", "--seed", "1", "--out", onDriveZ(nested), onDriveZ(recipe)}, dir());
  ASSERT_EQ(w.code, 0) << w.err;
  const Ran l = runIn(native(), {"generate", "--seed", "1", "--out", (dir() / "l").string(), recipe}, dir());
  ASSERT_EQ(l.code, 0) << l.err;
  EXPECT_EQ(contents(nested).size(), contents(dir() / "l").size());
  for (const auto& [name, bytes] : contents(dir() / "l")) {
    // The run note names the folder as it was given.
    if (name != "expectation-manifest.json" && name != "run-note.json") {
      EXPECT_EQ(readAll(nested / name), bytes) << name;
    }
  }

  // A second run without leave to replace is refused, and with it replaces.
  const Ran again = runIn(exe(), {"generate", "--seed", "1", "--out", onDriveZ(nested), recipe}, dir());
  EXPECT_EQ(again.code, 6) << again.err;
  const Ran replaced = runIn(exe(), {"generate", "--seed", "2", "--overwrite", "--out", onDriveZ(nested), recipe}, dir());
  EXPECT_EQ(replaced.code, 0) << replaced.err;
  for (const auto& [name, bytes] : contents(nested)) EXPECT_FALSE(name.starts_with(".")) << name;

  // A recipe whose table is named after a device is refused.
  std::ofstream(dir() / "device.yaml") << "version: \"0.1\"\nentities:\n  con:\n    count: 1\n    fields:\n"
                                          "      n:\n        type: integer\noutput:\n  format: csv\n";
  const Ran device = runIn(exe(), {"generate", "--out", onDriveZ(dir() / "dev"), "device.yaml"}, dir());
  EXPECT_NE(device.code, 0);
  EXPECT_NE(device.err.find("is the name of a device"), std::string::npos) << device.err;
}

// Damaging a file handed in gives the same bytes too.
TEST_F(Windows, CorruptGivesTheSameFiles) {
  std::ofstream(dir() / "people.csv") << "id,name,email\n1,Anna,anna@example.com\n2,Jan,jan@example.com\n"
                                         "3,Ola,ola@example.com\n4,Piotr,piotr@example.com\n";
  fs::create_directory(dir() / "w");
  fs::create_directory(dir() / "l");
  const std::vector<std::string> args{"corrupt", "--seed", "s", "--layers", "L2,L3", "--out", "out", (dir() / "people.csv").string()};
  const Ran w = runIn(exe(), args, dir() / "w");
  const Ran l = runIn(native(), args, dir() / "l");
  ASSERT_EQ(w.code, l.code) << w.err << "\n---\n" << l.err;
  ASSERT_EQ(l.code, 0) << l.err;
  EXPECT_EQ(w.err, l.err);
  const auto a = contents(dir() / "w" / "out"), b = contents(dir() / "l" / "out");
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [name, bytes] : b) {
    if (name == "expectation-manifest.json") {
      EXPECT_EQ(withoutTimeStamp(a.at(name)), withoutTimeStamp(bytes));
    } else {
      EXPECT_EQ(a.at(name), bytes) << name;
    }
  }
}

// A reader that went away is the output failure with its exit code, worded
// as on Linux.
TEST_F(Windows, AClosedReaderIsAnOutputFailure) {
  auto closedReader = [&](const char* program) {
    Ran r;
    int o[2];
    if (::pipe(o) != 0) return r;
    ::close(o[0]);
    const std::string err = (dir() / "err").string();
    std::vector<std::string> args{"quick", "--seed", "1", "--count", "100000", "pesel"};
    std::vector<char*> argv{const_cast<char*>(program)};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(o[1], 1);
      ::dup2(e, 2);
      ::signal(SIGPIPE, SIG_IGN);
      ::execv(program, argv.data());
      ::_exit(127);
    }
    ::close(o[1]);
    vesk::proctest::recordExit(vesk::proctest::waitStatus(pid), r);
    r.err = readAll(err);
    return r;
  };
  const Ran w = closedReader(exe());
  const Ran l = closedReader(native());
  EXPECT_EQ(w.code, 6) << w.err;
  EXPECT_EQ(l.code, 6) << l.err;
  EXPECT_EQ(w.err, l.err);
  EXPECT_TRUE(w.err.starts_with("error: cannot write to standard output: ")) << w.err;
}

}  // namespace
