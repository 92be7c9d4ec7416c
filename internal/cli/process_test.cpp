/*
 * Pins down how the tool sees the process it runs in: which descriptors count as a terminal, when
 * NO_COLOR is honoured, and what a refusal looks like in colour. The tests pass real descriptors
 * to isTerminal and FromProcess, with a lookup function in place of the process environment, so
 * the caller's own variables do not matter. Windows has its own terminal test and leaves out the
 * colour test, which needs a pseudo-terminal.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#else
#include <pty.h>
#include <termios.h>
#endif

#include <cstring>
#include <map>

#include "internal/cli/cli.h"
#include "internal/cli/clitest.h"

namespace vesk::cli {
namespace {

#ifdef _WIN32
TEST(Process, WhatCountsAsATerminalOnWindows) {
  int p[2];
  ASSERT_EQ(::_pipe(p, 4096, _O_BINARY), 0);
  const int devNull = ::_open("NUL", _O_WRONLY);
  ASSERT_GE(devNull, 0);
  char dir[] = "/tmp/vesk-cli-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/f";
  const int file = ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, 0644);
  ASSERT_GE(file, 0);

  EXPECT_TRUE(isTerminal(devNull));  // any character device
  EXPECT_FALSE(isTerminal(p[1]));
  EXPECT_FALSE(isTerminal(file));
  EXPECT_FALSE(isTerminal(-1));

  for (int fd : {p[0], p[1], devNull, file}) ::_close(fd);
  ::_unlink(path.c_str());
  ::_rmdir(dir);
}
#else
TEST(Process, WhatCountsAsATerminal) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  const int devNull = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(devNull, 0);
  char path[] = "/tmp/vesk-cli-XXXXXX";
  const int file = ::mkstemp(path);
  ASSERT_GE(file, 0);
  ::unlink(path);

  EXPECT_TRUE(isTerminal(slave));
  EXPECT_TRUE(isTerminal(devNull));  // any character device
  EXPECT_FALSE(isTerminal(p[1]));
  EXPECT_FALSE(isTerminal(file));
  EXPECT_FALSE(isTerminal(-1));
  // A number whose descriptor is already closed must answer false. It is tested at once, before
  // another open could reuse the number.
  const int gone = ::dup(file);
  ::close(gone);
  EXPECT_FALSE(isTerminal(gone));

  for (int fd : {master, slave, p[0], p[1], devNull, file}) ::close(fd);
}
#endif

TEST(Process, NoColorNeedsAValue) {
  // The text itself does not matter, only that there is some: "0" turns colour off just as "1"
  // does, and an empty value equals an unset one.
  const std::pair<const char*, bool> cases[] = {{nullptr, false}, {"", false}, {"1", true}, {"0", true}};
  for (const auto& [value, want] : cases) {
    const auto env = FromProcess({}, 1, 2, [value](const char* name) {
      return std::strcmp(name, "NO_COLOR") == 0 ? value : nullptr;
    });
    EXPECT_EQ(env.NoColorRequested, want) << (value ? value : "(unset)");
  }
}

#ifndef _WIN32
TEST(Process, ColourOnARealTerminal) {
  int master = -1, slave = -1;
  termios raw{};
  // Raw mode keeps the terminal from turning "\n" into "\r\n", which would break the exact
  // comparison below.
  cfmakeraw(&raw);
  ASSERT_EQ(::openpty(&master, &slave, nullptr, &raw, nullptr), 0);
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  auto env = FromProcess({"nope"}, out[1], slave, [](const char*) -> const char* { return nullptr; });
  ASSERT_TRUE(env.StderrIsTerminal);
  EXPECT_EQ(cli::Run(env, clitest::emptyTable()), 2);
  ::close(slave);
  ::close(out[1]);
  std::string err;
  char buf[1024];
  // The slave is closed by now, so the read hands over what is queued and then returns zero or an
  // error instead of blocking.
  for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) err.append(buf, static_cast<size_t>(n));
  EXPECT_EQ(err,
            "\x1b[31merror: \x1b[0munknown command nope\n"
            "       this build does not define that command\n"
            "       try: vesk --help\n");
  // Zero means end of file: the refusal put nothing on standard output.
  EXPECT_EQ(::read(out[0], buf, sizeof buf), 0);
  ::close(master);
  ::close(out[0]);
}
#endif

}  // namespace
}  // namespace vesk::cli
