// Showing a folder through the desktop's file manager on a bus of the
// test's own, else through a program.
#include <gtest/gtest.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "internal/adapter/dbus/testbus.h"
#include "internal/gui/outward/system.h"

namespace vesk::outward {
namespace {

namespace fs = std::filesystem;

struct Disk : ::testing::Test {
  void SetUp() override {
    // The process id keeps test programs that run at once apart; what an earlier one left under
    // the same id is cleared first.
    root = fs::temp_directory_path() / ("vesk-outward-show-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  std::string at(const std::string& rest) const { return (root / rest).string(); }
  fs::path root;
};

// The desktop's file manager on the test's own bus; it notes what it is shown.
struct FakeFileManager {
  std::mutex mu;
  std::vector<std::string> uris;
  // Null when the service could not start, so a test asserts it before going on.
  std::unique_ptr<dbus::testing::FakeService> service;

  explicit FakeFileManager(const std::string& address) {
    auto started = dbus::testing::FakeService::Start(
        address, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", [this](sd_bus_message* m, sd_bus*) {
          char** list = nullptr;
          const char* startup = nullptr;
          // The arguments are read in the order of the call, the list of addresses and then the
          // text after it. sd-bus hands over the list: each string is freed in the loop and the
          // array after it.
          int r = sd_bus_message_read_strv(m, &list);
          if (r >= 0) r = sd_bus_message_read(m, "s", &startup);
          if (r < 0) return r;
          {
            std::lock_guard lock(mu);
            for (char** p = list; *p; ++p) {
              uris.emplace_back(*p);
              free(*p);
            }
          }
          free(list);
          return sd_bus_reply_method_return(m, "");
        });
    if (started) service = std::move(*started);
  }
};

struct Showing : Disk {
  void SetUp() override {
    // Comes first, because the script and its notes go under root.
    Disk::SetUp();
    auto started = dbus::testing::PrivateBus::Start();
    ASSERT_TRUE(started) << started.error().Text();
    daemon = std::move(*started);
    // A stand-in for xdg-open that notes its arguments, one a line.
    program = root / "fake-open";
    // An address split at a space would show up as two lines; the exit code is 0 unless
    // FAKE_OPEN_CODE is set.
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> " << (root / "opened").string()
                           << "; done\nexit ${FAKE_OPEN_CODE:-0}\n";
    fs::permissions(program, fs::perms::owner_all);
  }
  std::function<fault::Result<std::unique_ptr<dbus::Bus>>()> bus() {
    return [address = daemon->Address()] { return dbus::Bus::At(address); };
  }
  // Empty when the program never ran, since there is then no file to read.
  std::string opened() {
    std::ifstream in(root / "opened");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::unique_ptr<dbus::testing::PrivateBus> daemon;
  fs::path program;
};

TEST_F(Showing, TheFileManagerOnTheBusIsAskedFirst) {
  FakeFileManager manager(daemon->Address());
  ASSERT_TRUE(manager.service);
  // A shell would split this name and run the command in it; the address has to carry it in
  // percent form instead, with the space as %20 and $ as %24.
  fs::create_directories(root / "a b;$(touch owned)");
  const Show show = showThrough(bus(), program.string());
  EXPECT_TRUE(show(at("a b;$(touch owned)")));
  std::lock_guard lock(manager.mu);
  EXPECT_EQ(manager.uris, std::vector<std::string>{"file://" + at("a%20b%3B%24%28touch%20owned%29")});
  EXPECT_EQ(opened(), "") << "no fallback when the file manager took it";
}

TEST_F(Showing, WithoutAFileManagerOrBusTheFolderGoesToTheProgramAsOneArgument) {
  fs::create_directories(root / "a b;$(touch owned)");
  const std::string folder = at("a b;$(touch owned)");
  // The bus is there but no file manager was started on it, so the call fails; on the next line
  // there is no bus at all. Both must end at the program.
  EXPECT_TRUE(showThrough(bus(), program.string())(folder));
  EXPECT_TRUE(showThrough([] { return dbus::Bus::At("unix:path=/nonexistent/bus"); }, program.string())(folder));
  const std::string uri = "file://" + at("a%20b%3B%24%28touch%20owned%29");
  EXPECT_EQ(opened(), uri + "\n" + uri + "\n");
  // A shell in between would have made this file, in the test's folder or in the working
  // directory.
  EXPECT_FALSE(fs::exists(root / "owned"));
  EXPECT_FALSE(fs::exists("owned"));

  auto missing = showThrough(bus(), (root / "no-such-program").string())(folder);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().Text().starts_with((root / "no-such-program").string() + " could not be started"))
      << missing.error().Text();

  // Written over the same file, so the right to run it stays.
  std::ofstream(program) << "#!/bin/sh\nexit 3\n";
  auto failed = showThrough(bus(), program.string())(folder);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().Text(), program.string() + " did not open the folder: it ended with exit code 3");
}

}  // namespace
}  // namespace vesk::outward
