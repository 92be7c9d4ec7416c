// Runs the built program as a process: exit codes, a reader that went away,
// and the colour of the log on a real terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "process_test_util.h"

namespace {

using vesk::proctest::drainBoth;
using vesk::proctest::Ran;

// Starts the program by fork and exec, gathers what it wrote and how it ended in a Ran, and
// compares both with fixed expectations. Out picks where standard output goes: a pipe that is
// read, a pipe with no reader, or no descriptor at all; other helpers put standard error on a
// terminal or stop reading after one line. After the fork the test closes its own writing ends,
// since end of file comes only when no process holds one. Standard output is read or closed before
// the wait, because a child blocked on a full pipe would not end.
enum class Out { Pipe, ClosedPipe, Closed };

std::string drain(int fd) {
  std::string all;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      all.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // end of file, or EIO once a terminal's other side has closed
  }
  return all;
}

// The program gets exactly `env` as its environment, so a NO_COLOR set for the test runner cannot
// change a result. A failed exec ends the child with 127, which keeps it from running on into the
// tests.
[[noreturn]] void execVesk(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<char*> argv = vesk::proctest::argvFor(args);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  ::execve(VESK_BINARY, argv.data(), envp.data());
  ::_exit(127);
}

// A child ended by a signal leaves the code at -1 and sets signalled instead.
void waitFor(pid_t pid, Ran& r) { vesk::proctest::recordExit(vesk::proctest::waitStatus(pid), r); }

Ran run(const std::vector<std::string>& args, Out out = Out::Pipe, std::vector<std::string> env = {}) {
  int o[2], e[2];
  EXPECT_EQ(::pipe(o), 0);
  EXPECT_EQ(::pipe(e), 0);
  if (out == Out::ClosedPipe) {
    ::close(o[0]);
    // Closing before the fork means the child inherits no reading end either, so its write finds
    // no reader at all. The -1 tells drainBoth to skip this stream.
    o[0] = -1;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (out == Out::Closed) {
      ::close(1);
    } else {
      ::dup2(o[1], 1);
    }
    ::dup2(e[1], 2);
    execVesk(args, env);
  }
  ::close(o[1]);
  ::close(e[1]);
  Ran r;
  drainBoth(o[0], r.out, e[0], r.err);
  if (o[0] >= 0) ::close(o[0]);
  ::close(e[0]);
  waitFor(pid, r);
  return r;
}

// Standard error (and input) on a terminal, standard output on a pipe.
Ran runOnTerminal(const std::vector<std::string>& args, std::vector<std::string> env = {}) {
  int master = -1, slave = -1;
  termios raw{};
  // In raw mode the terminal passes a line feed through as it is; turned into a carriage return
  // and line feed, it would not match the expected texts.
  cfmakeraw(&raw);
  EXPECT_EQ(::openpty(&master, &slave, nullptr, &raw, nullptr), 0);
  int o[2];
  EXPECT_EQ(::pipe(o), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    ::dup2(o[1], 1);
    ::dup2(slave, 2);
    execVesk(args, env);
  }
  ::close(slave);
  ::close(o[1]);
  Ran r;
  r.out = drain(o[0]);
  ::close(o[0]);
  waitFor(pid, r);
  // Read only after the exit, so the text must fit in the terminal's buffer. With the other side
  // closed in both processes, the read ends rather than waiting for more.
  r.err = drain(master);
  ::close(master);
  return r;
}

TEST(Binary, ExitCodes) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string outStart;
    std::string errStart;
  };
  const Case cases[] = {
      {{}, 2, "", "error: no command given\n"},
      {{"--version"}, 0, "vesk 0.3.0\ncorruption catalog 0.1\n", ""},
      {{"--version", "--json"}, 0, "{\"tool\":\"0.3.0\",", ""},
      {{"--license", "--json"}, 0, "{\"tool_version\":\"0.3.0\",", ""},
      {{"--help"}, 0, "vesk produces test data", ""},
      {{"help", "generate"}, 0, "Produce the dataset a recipe describes.\n", ""},
      {{"help", "generators"}, 0, "Generators this build can fill a field with.\n", ""},
      {{"help", "genrate"}, 2, "", "error: no help for genrate\n"},
      {{"--version", "--license", "--json"}, 2, "", "error: --json was given with more than one report\n"},
      {{"genrate"}, 2, "", "error: unknown command genrate\n"},
      {{"--seed", "1"}, 2, "", "error: flag provided but not defined: -seed\n"},
      {{"--json=maybe"}, 2, "", "error: invalid boolean value \"maybe\" for -json: parse error\n"},
      {{"--quiet", "--verbose"}, 2, "", "error: --quiet and --verbose were both given\n"},
  };
  for (const auto& c : cases) {
    const Ran r = run(c.args);
    std::string shown;
    for (const auto& a : c.args) shown += "[" + a + "]";
    EXPECT_EQ(r.code, c.code) << shown << "\n" << r.err;
    EXPECT_TRUE(r.out.starts_with(c.outStart)) << shown << "\n" << r.out;
    // Any text starts with an empty string, so an empty expectation needs its own check that
    // nothing was written.
    if (c.outStart.empty()) {
      EXPECT_EQ(r.out, "") << shown;
    }
    EXPECT_TRUE(r.err.starts_with(c.errStart)) << shown << "\n" << r.err;
    if (c.errStart.empty()) {
      EXPECT_EQ(r.err, "") << shown;
    }
  }
}

TEST(Binary, ReaderThatWentAwayGivesSix) {
  const Ran gone = run({"--version"}, Out::ClosedPipe);
  EXPECT_FALSE(gone.signalled) << "a closed pipe must not kill the program";
  EXPECT_EQ(gone.code, 6);
  EXPECT_TRUE(gone.err.starts_with("error: cannot write to standard output: Broken pipe\n       try: whatever the output"))
      << gone.err;

  // With descriptor 1 closed the write fails for another reason than a broken pipe, so only the
  // text before the reason is compared.
  const Ran closed = run({"--version"}, Out::Closed);
  EXPECT_EQ(closed.code, 6);
  EXPECT_TRUE(closed.err.starts_with("error: cannot write to standard output: ")) << closed.err;
}

TEST(Binary, ColourOnlyOnATerminal) {
  const std::string red = "\x1b[31merror: \x1b[0munknown command nope\n";
  const std::string bare = "error: unknown command nope\n";
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string start;
  };
  // An empty NO_COLOR counts as not set, the later of two --no-color flags wins, and after -- the
  // flag is a plain argument.
  const Case cases[] = {
      {{"nope"}, {}, red},
      {{"nope"}, {"NO_COLOR="}, red},
      {{"nope"}, {"NO_COLOR=1"}, bare},
      {{"nope", "--no-color"}, {}, bare},
      {{"nope", "--no-color", "--no-color=false"}, {}, red},
      {{"nope", "--", "--no-color"}, {}, red},
  };
  for (const auto& c : cases) {
    const Ran r = runOnTerminal(c.args, c.env);
    std::string shown;
    for (const auto& a : c.args) shown += "[" + a + "]";
    EXPECT_EQ(r.code, 2) << shown;
    EXPECT_TRUE(r.err.starts_with(c.start)) << shown << "\n" << r.err;
    // Only the prefix is ever coloured.
    const size_t after = c.start == red ? red.size() : 0;
    // Where the bare text is expected the search starts at 0, so a single escape anywhere fails
    // the case.
    EXPECT_EQ(r.err.find('\x1b', after), std::string::npos) << shown;
  }
  // Standard error on a pipe is never coloured.
  EXPECT_TRUE(run({"nope"}).err.starts_with(bare));
}

// Reads standard output up to its first line, then closes it, as `head -n 1`
// does; the program is killed if it outlives the deadline.
Ran runAndTakeOneLine(const std::vector<std::string>& args, int deadlineSeconds) {
  int o[2], e[2];
  EXPECT_EQ(::pipe(o), 0);
  EXPECT_EQ(::pipe(e), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The reading ends stay with the test alone, or closing one would not
    // reach the program.
    ::close(o[0]);
    ::close(e[0]);
    ::dup2(o[1], 1);
    ::dup2(e[1], 2);
    execVesk(args, {});
  }
  ::close(o[1]);
  ::close(e[1]);
  Ran r;
  char c = 0;
  // One byte at a time, so that out holds the first line and nothing after it. The deadline does
  // not cover this loop; it counts from the closing of the pipe.
  while (::read(o[0], &c, 1) == 1) {
    r.out.push_back(c);
    if (c == '\n') break;
  }
  ::close(o[0]);
  ::fcntl(e[0], F_SETFL, O_NONBLOCK);
  char buf[4096];
  int status = 0;
  // Time is counted in sleeps of 10 ms, not by a clock: a deadline of 60 s is 6000 rounds, plus
  // whatever the calls themselves take.
  for (int waited = 0;; waited += 10) {
    // The descriptor does not block, so an empty pipe ends this loop and the exit can be checked.
    // Emptying it each round keeps the program from stalling on a full pipe.
    for (ssize_t n; (n = ::read(e[0], buf, sizeof buf)) > 0;) r.err.append(buf, static_cast<size_t>(n));
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (waited >= deadlineSeconds * 1000) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ADD_FAILURE() << "still running after " << deadlineSeconds << " s";
      break;
    }
    ::usleep(10000);
  }
  // Picks up what the program wrote between the last read and its exit.
  for (ssize_t n; (n = ::read(e[0], buf, sizeof buf)) > 0;) r.err.append(buf, static_cast<size_t>(n));
  ::close(e[0]);
  vesk::proctest::recordExit(status, r);
  return r;
}

TEST(Binary, QuickStopsOnceItsReaderHasEnough) {
  // At 12 bytes a line the whole output would be 1.2 GB, far more than a pipe holds, so the
  // program still has lines to write when the reader leaves.
  const Ran r = runAndTakeOneLine({"quick", "pesel", "--count", "100000000"}, 60);
  EXPECT_FALSE(r.signalled);
  EXPECT_EQ(r.code, 6) << r.err;
  ASSERT_EQ(r.out.size(), 12u) << r.out;
  // Eleven digits and a line feed make 12 bytes, so the first character that is no digit is the
  // last one, at index 11.
  EXPECT_EQ(r.out.find_first_not_of("0123456789"), 11u) << r.out;
  // Searched for rather than expected at the start, as a run without --seed also names the seed it
  // drew on this stream.
  EXPECT_TRUE(r.err.find("error: cannot write to standard output: Broken pipe\n") != std::string::npos) << r.err;
}

TEST(Binary, QuickWithASeedRepeatsItself) {
  const Ran first = run({"quick", "pesel", "--seed", "abc", "--count", "3"});
  const Ran again = run({"quick", "pesel", "--seed", "abc", "--count", "3"});
  EXPECT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.out, again.out);
  // Three lines of 12 bytes; this also rules out two runs that agree only because both wrote
  // nothing.
  EXPECT_EQ(first.out.size(), 36u) << first.out;
  EXPECT_EQ(first.err, "");
  const Ran fresh = run({"quick", "pesel"});
  EXPECT_EQ(fresh.code, 0);
  EXPECT_TRUE(fresh.err.starts_with("drawn from seed ")) << fresh.err;
}

}  // namespace
