// The window's picker against a fake desktop portal on a bus of the test's
// own, with its dialog on a real background read and the answer handed back
// through the headless application's drawing-thread queue.
#include <gtest/gtest.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "internal/adapter/dbus/testbus.h"
#include "internal/gui/pick/fakes_test.h"
#include "internal/gui/pick/pick.h"
#include "internal/gui/toolkit/headless.h"

namespace vesk::pick {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Answers every request at once with the response code and the one address.
int answering(sd_bus_message* m, sd_bus* bus, uint32_t response, const std::string& uri) {
  // A bus message is read strictly in order, so the parent window and the title have to be taken
  // off before the options that follow them can be entered.
  const char* parent = nullptr;
  const char* title = nullptr;
  sd_bus_message_read(m, "ss", &parent, &title);
  std::string token;
  sd_bus_message_enter_container(m, 'a', "{sv}");
  // Entering gives 0 once the array has no entry left, which ends the loop. Each entry's value
  // must be read or skipped before the entry is left, or leaving it fails.
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* key = nullptr;
    sd_bus_message_read(m, "s", &key);
    if (std::string(key) == "handle_token") {
      const char* t = nullptr;
      sd_bus_message_read(m, "v", "s", &t);
      token = t;
    } else {
      sd_bus_message_skip(m, "v");
    }
    sd_bus_message_exit_container(m);
  }
  // A unique bus name such as ":1.42" loses its colon here and its dots below, giving "1_42". The
  // request's path is then ".../request/1_42/" and the token, which the caller can work out before
  // the reply reaches it.
  std::string sender = sd_bus_message_get_sender(m) + 1;
  for (auto& c : sender) {
    if (c == '.') c = '_';
  }
  const std::string handle = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
  // The handle is replied first and the answer signalled on that same path after it, the order a
  // portal keeps.
  int r = sd_bus_reply_method_return(m, "o", handle.c_str());
  if (r < 0) return r;
  // Without an address the signal carries a dictionary of no entries; otherwise it has one entry,
  // "uris", holding a list of one string.
  if (uri.empty()) {
    return sd_bus_emit_signal(bus, handle.c_str(), "org.freedesktop.portal.Request", "Response", "ua{sv}", response, 0);
  }
  return sd_bus_emit_signal(bus, handle.c_str(), "org.freedesktop.portal.Request", "Response", "ua{sv}", response, 1,
                            "uris", "as", 1, uri.c_str());
}

// Gives each test a headless window and a bus of its own. No portal is on that bus until the test
// starts one, so a test that starts none meets a missing portal.
struct ThroughThePortal : ::testing::Test {
  void SetUp() override {
    root = fs::temp_directory_path() / ("vesk-pick-portal-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "config");
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    auto made = toolkit::NewHeadless("org.example.pickportal", {900, 700});
    ASSERT_TRUE(made) << made.error().Text();
    headless = std::move(*made);
    auto started = dbus::testing::PrivateBus::Start();
    ASSERT_TRUE(started) << started.error().Text();
    daemon = std::move(*started);
  }
  void TearDown() override {
    // The kept replies hold their saver, and the saver holds the window, so they go before the
    // headless application does.
    faces->saves.clear();
    headless = {};
    fs::remove_all(root);
  }
  std::shared_ptr<Picker> picker() {
    const std::string address = daemon->Address();
    // The address is copied into the question, which opens its connection only when asked and
    // needs nothing of the fixture by then.
    return On(English(), headless.window,
              {background::ReadInBackground,
               [address](const chooser::Question& q) {
                 return chooser::Ask(q, [address] { return dbus::Bus::At(address); });
               },
               dialogs, faces, 32});
  }
  // Runs the drawing thread's queue until the picker answered.
  bool Answered(size_t count) {
    // The answer arrives through the driver's queue, so waiting without Step would not end. After
    // 20 seconds this gives false and the test fails instead of hanging.
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (answers.got.size() < count) {
      if (std::chrono::steady_clock::now() > end) return false;
      headless.driver->Step();
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  fs::path root;
  toolkit::Headless headless;
  std::unique_ptr<dbus::testing::PrivateBus> daemon;
  std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
  std::shared_ptr<FakeFaces> faces = std::make_shared<FakeFaces>();
  Answers answers;
};

TEST_F(ThroughThePortal, AChosenFileIsAnsweredAndItsFolderKept) {
  auto portal = dbus::testing::FakeService::Start(
      daemon->Address(), "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
      [](sd_bus_message* m, sd_bus* bus) { return answering(m, bus, 0, "file:///data/in/my%20people.csv"); });
  ASSERT_TRUE(portal) << portal.error().Text();
  auto p = picker();
  ASSERT_TRUE(p->Pick({Kind::File, "Choose a file to damage", {Text(English())}, "", ""}, answers.Take()));
  ASSERT_TRUE(Answered(1));
  // The "%20" of the address has become a space, so the answer is a plain path.
  EXPECT_EQ(answers.got[0].path, "/data/in/my people.csv");
  EXPECT_FALSE(answers.got[0].failure);
  EXPECT_EQ(lastFolder(), "/data/in");
  // A portal that answered leaves the fallback dialogs unopened.
  EXPECT_TRUE(dialogs->opened.empty());
}

TEST_F(ThroughThePortal, ACancelAnswersNothing) {
  // Response code 1 is the portal's word for a person who cancelled, and no address comes with it.
  auto portal = dbus::testing::FakeService::Start(
      daemon->Address(), "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
      [](sd_bus_message* m, sd_bus* bus) { return answering(m, bus, 1, ""); });
  ASSERT_TRUE(portal);
  auto p = picker();
  ASSERT_TRUE(p->Pick({Kind::Folder, "", {}, "", ""}, answers.Take()));
  ASSERT_TRUE(Answered(1));
  EXPECT_EQ(answers.got[0].path, "");
  // A cancel is an empty path without a failure; it must not be taken for a broken portal and lead
  // to the fallback.
  EXPECT_FALSE(answers.got[0].failure);
  EXPECT_TRUE(dialogs->opened.empty());
}

TEST_F(ThroughThePortal, NoPortalFallsBackOnTheDrawingThread) {
  auto p = picker();
  ASSERT_TRUE(p->Pick({Kind::NewFile, "Save the license report", {JSON(English())}, root.string(),
                       "vesk-license-report.json"},
                      answers.Take()));
  const auto end = std::chrono::steady_clock::now() + 20s;
  // This waits for the save question rather than an answer: no answer can come before Save is
  // pressed on it.
  while (faces->saves.empty() && std::chrono::steady_clock::now() < end) {
    headless.driver->Step();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(faces->saves.size(), 1u);
  // The proposed folder and name reach the field joined as one whole path.
  EXPECT_EQ(faces->saves[0].sight.Typed, (root / "vesk-license-report.json").string());
  faces->Save();
  ASSERT_TRUE(Answered(1)) << "the path is looked at on a read of its own";
  EXPECT_EQ(answers.got[0].path, (root / "vesk-license-report.json").string());
  EXPECT_EQ(lastFolder(), root.string());
}

}  // namespace
}  // namespace vesk::pick
