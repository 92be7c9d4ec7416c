/*
 * Checks the pure text helpers first, then each platform's dialog. On Windows that means option
 * flags and result codes; elsewhere it means whole conversations with a portal. For these, a
 * private bus carries the call from Ask to FakePortal, which records what it was asked, replies
 * with a request handle and then plays out its Script. Tests compare the returned Answer with the
 * expected one and read the recorded call through Seen. The bus must be up before a FakePortal
 * starts, and Seen is useful only once Ask has returned.
 */
#include "internal/adapter/chooser/chooser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#include <shobjidl.h>
#else
#include <systemd/sd-bus.h>

#include "internal/adapter/dbus/testbus.h"
#endif

namespace vesk::chooser {
namespace {

namespace fs = std::filesystem;

// What follows "*." must be free of '*', '?' and further dots. "*.tar.gz" leaves "tar.gz", whose
// dot rules it out, so a half extension such as "gz" is not offered.
TEST(Pattern, TheDefaultExtensionComesFromASimplePatternOnly) {
  const struct {
    std::string_view pattern, extension;
  } table[] = {{"*.json", "json"}, {"*.tar.gz", ""}, {"json", ""}, {"*.js?n", ""}, {"*.*", ""}, {"*.", ""}, {"a*.json", ""}};
  for (const auto& row : table) EXPECT_EQ(extensionOfPattern(row.pattern), row.extension) << row.pattern;
  EXPECT_EQ(extensionOf({}), "");
  // The first sort alone decides: it has no pattern, so the "*.json" of the second is not
  // consulted.
  EXPECT_EQ(extensionOf({{"Nothing", {}}, {"JSON files", {"*.json"}}}), "");
  EXPECT_EQ(extensionOf({{"Recipes", {"*.yaml", "*.yml"}}}), "yaml");
}

#ifdef _WIN32
constexpr const char* kEvery = "*.*";
#else
constexpr const char* kEvery = "*";
#endif

TEST(Pattern, TypesAreTheSortsWithPatternsThenTheCatchAll) {
  const std::string all = std::string("All files (") + kEvery + ")";
  EXPECT_EQ(typesOf({{"JSON files", {"*.json"}}}, "All files"),
            (std::vector<FileType>{{"JSON files (*.json)", {"*.json"}}, {all, {kEvery}}}));
  // A sort without patterns is dropped, since a type that matches nothing would show an empty
  // list.
  EXPECT_EQ(typesOf({{"Empty", {}}, {"Text", {"*.csv", "*.tsv"}}}, "All files"),
            (std::vector<FileType>{{"Text (*.csv;*.tsv)", {"*.csv", "*.tsv"}}, {all, {kEvery}}}));
  // The catch-all comes only beside at least one real type. With none, the list stays empty and
  // the dialog gets no types.
  EXPECT_TRUE(typesOf({}, "All files").empty());
  EXPECT_TRUE(typesOf({{"Empty", {}}}, "All files").empty());
}

TEST(Pattern, AddressesAndTextsForTheBus) {
  // The length of 4 is given because a plain literal would end at its first 0 and the test would
  // see "a" alone.
  EXPECT_EQ(encode(std::string("a\0b\0", 4)), "ab");
  const struct {
    std::string_view uri;
    std::optional<std::string> path;
  } table[] = {
      {"file:///tmp/a%20b.csv", "/tmp/a b.csv"},
      {"file://localhost/home/p/%C5%81%C3%B3d%C5%BA", "/home/p/\xC5\x81\xC3\xB3\x64\xC5\xBA"},
      {"FILE:///x", "/x"},
      {"file://elsewhere/x", std::nullopt},
      {"https://example.org/x", std::nullopt},
      {"file:///bad%2", std::nullopt},
      {"file:///bad%zz", std::nullopt},
      {"file:///nul%00", std::nullopt},
  };
  // Escapes are decoded byte by byte, so "%C5%81" becomes the two UTF-8 bytes of one letter. The
  // scheme matches in either case, and the host may be empty or "localhost".
  for (const auto& row : table) EXPECT_EQ(PathOfFileURI(row.uri), row.path) << row.uri;
  // A parent of 0 means no owner window and gives an empty string, not "x11:0".
  EXPECT_EQ(parentWindow(0), "");
  EXPECT_EQ(parentWindow(0x3a0000b), "x11:3a0000b");
}

#ifdef _WIN32
// The options each kind adds to the dialog's own, and the cancel code.
TEST(Dialog, OptionsByKindAndTheCancelledResult) {
  // The numbers are sums of flags: 0x60 is 0x20 for picking folders plus 0x40 for file system
  // items, and 0x42 is 0x2 for the overwrite prompt plus the same 0x40. The cast 7 has no case of
  // its own and so gets the options of File.
  const struct {
    Kind kind;
    unsigned options;
  } table[] = {{Kind::Folder, 0x60}, {Kind::NewFile, 0x42}, {Kind::File, 0x1040}, {static_cast<Kind>(7), 0x1040}};
  for (const auto& row : table) EXPECT_EQ(optionsFor(row.kind), row.options) << static_cast<int>(row.kind);
  EXPECT_EQ(optionsFor(Kind::Folder), unsigned{FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM});
  EXPECT_TRUE(chooserCancelled(static_cast<long>(0x800704C7)));
  EXPECT_FALSE(chooserCancelled(0));
  EXPECT_FALSE(chooserCancelled(static_cast<long>(0x80004005)));  // E_FAIL
}
#else
// What the fake portal was asked.
struct Asked {
  std::string method, parent, title;
  std::map<std::string, std::string> texts;  // s and b options, b as "true"/"false", ay without its 0
  std::vector<FileType> filters;
  // Stays empty when the call carries no current_filter.
  FileType current;
};

// How the fake portal answers.
struct Script {
  // 0 is success and 1 is cancelled; the code under test takes other values as unanswered.
  uint32_t response = 0;
  // When empty, the "uris" entry is left out of the signal altogether, not sent as an empty list.
  std::vector<std::string> uris;
  bool vanish = false;  // leaves the bus instead of answering
};

// Reads one (sa(us)) structure and leaves the message just behind it, so calls can follow each
// other through an array. The number before each pattern is read to keep the position right and
// then dropped.
FileType readFilter(sd_bus_message* m) {
  FileType t;
  const char* name = nullptr;
  sd_bus_message_enter_container(m, 'r', "sa(us)");
  sd_bus_message_read(m, "s", &name);
  // The pointer refers to memory of the message, so the text is copied to outlive it.
  t.Shown = name;
  sd_bus_message_enter_container(m, 'a', "(us)");
  uint32_t kind = 0;
  const char* pattern = nullptr;
  while (sd_bus_message_read(m, "(us)", &kind, &pattern) > 0) t.Patterns.emplace_back(pattern);
  sd_bus_message_exit_container(m);
  sd_bus_message_exit_container(m);
  return t;
}

// Stands in for the desktop portal under its real bus name and path. The handler captures this, so
// the object must stay at one address while the service runs.
class FakePortal {
 public:
  explicit FakePortal(const std::string& address, Script script) : script_(std::move(script)) {
    auto started = dbus::testing::FakeService::Start(
        address, std::string(portalName), std::string(portalPath),
        [this](sd_bus_message* call, sd_bus* bus) { return Answer(call, bus); });
    // A failed start leaves service_ null, which Running reports. Tests assert that first, or a
    // missing portal would look like an Unanswered result.
    if (started) service_ = std::move(*started);
  }
  bool Running() const { return service_ != nullptr; }
  // Returns a copy under the lock, so a test can read it without sharing memory with the handler.
  Asked Seen() {
    std::lock_guard lock(mu_);
    return asked_;
  }

 private:
  // Reads the whole call, stores it, replies with the handle and then sends Response, or leaves
  // the bus. Gives back 1 once the call is handled and a negative number when sending fails.
  int Answer(sd_bus_message* m, sd_bus* bus) {
    Asked a;
    a.method = sd_bus_message_get_member(m);
    const char* parent = nullptr;
    const char* title = nullptr;
    sd_bus_message_read(m, "ss", &parent, &title);
    a.parent = parent;
    a.title = title;
    sd_bus_message_enter_container(m, 'a', "{sv}");
    // Each pass enters one key and value pair; the result 0 at the end of the array stops the
    // loop.
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
      const char* key = nullptr;
      sd_bus_message_read(m, "s", &key);
      const char* contents = nullptr;
      // A variant can be entered only with its signature, so that is looked up first and then
      // picks the branch below.
      sd_bus_message_peek_type(m, nullptr, &contents);
      const std::string inner = contents;
      sd_bus_message_enter_container(m, 'v', inner.c_str());
      if (inner == "s") {
        const char* s = nullptr;
        sd_bus_message_read(m, "s", &s);
        a.texts[key] = s;
      } else if (inner == "b") {
        // sd-bus stores a boolean into an int; a C++ bool here would be overrun.
        int b = 0;
        sd_bus_message_read(m, "b", &b);
        a.texts[key] = b ? "true" : "false";
      } else if (inner == "ay") {
        const void* bytes = nullptr;
        size_t size = 0;
        sd_bus_message_read_array(m, 'y', &bytes, &size);
        std::string s(static_cast<const char*>(bytes), size);
        EXPECT_TRUE(s.ends_with('\0')) << "a path closed by a 0";
        if (s.ends_with('\0')) s.pop_back();
        a.texts[key] = s;
      } else if (inner == "a(sa(us))") {
        sd_bus_message_enter_container(m, 'a', "(sa(us))");
        while (sd_bus_message_at_end(m, false) == 0) a.filters.push_back(readFilter(m));
        sd_bus_message_exit_container(m);
      } else if (inner == "(sa(us))") {
        a.current = readFilter(m);
      } else {
        // An unread value has to be skipped, because a container cannot be left before its end.
        sd_bus_message_skip(m, inner.c_str());
      }
      // Leaves the variant, then the pair around it.
      sd_bus_message_exit_container(m);
      sd_bus_message_exit_container(m);
    }
    // The unique name without its leading colon: ":1.42" becomes "1.42" here and "1_42" after the
    // loop. The caller builds the same path and has subscribed to it before calling.
    std::string sender = sd_bus_message_get_sender(m) + 1;
    for (auto& c : sender) {
      if (c == '.') c = '_';
    }
    const std::string handle = std::string(portalPath) + "/request/" + sender + "/" + a.texts["handle_token"];
    {
      std::lock_guard lock(mu_);
      // Stored before the reply goes out, so the record is complete by the time Ask can return.
      asked_ = a;
    }
    int r = sd_bus_reply_method_return(m, "o", handle.c_str());
    if (r < 0) return r;
    if (script_.vanish) {
      // The call was answered but no Response follows. The caller can then stop waiting only by
      // noticing that the name has lost its owner.
      service_->Leave();
      return 1;
    }
    sd_bus_message* signal = nullptr;
    r = sd_bus_message_new_signal(bus, &signal, handle.c_str(), std::string(requestInterface).c_str(), "Response");
    if (r < 0) return r;
    sd_bus_message_append(signal, "u", script_.response);
    sd_bus_message_open_container(signal, 'a', "{sv}");
    if (!script_.uris.empty()) {
      sd_bus_message_open_container(signal, 'e', "sv");
      sd_bus_message_append(signal, "s", "uris");
      sd_bus_message_open_container(signal, 'v', "as");
      sd_bus_message_open_container(signal, 'a', "s");
      for (const auto& u : script_.uris) sd_bus_message_append(signal, "s", u.c_str());
      // Closes the array, the variant and the pair, in the reverse of the order they were opened.
      sd_bus_message_close_container(signal);
      sd_bus_message_close_container(signal);
      sd_bus_message_close_container(signal);
    }
    sd_bus_message_close_container(signal);
    r = sd_bus_send(bus, signal, nullptr);
    // Our reference is dropped whether or not sending worked.
    sd_bus_message_unref(signal);
    return r < 0 ? r : 1;
  }

  Script script_;
  std::mutex mu_;
  Asked asked_;
  // Declared last so that it is destroyed first, while the script, lock and record used by its
  // handler still exist.
  std::unique_ptr<dbus::testing::FakeService> service_;
};

// Gives each test a bus of its own, so the desktop's real portal is neither asked nor in the way.
struct Portal : ::testing::Test {
  void SetUp() override {
    auto started = dbus::testing::PrivateBus::Start();
    ASSERT_TRUE(started) << started.error().Text();
    daemon = std::move(*started);
    // The process id keeps test processes running side by side out of each other's folder.
    folder = fs::temp_directory_path() / ("vesk-chooser-" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  Connect OnPrivateBus() {
    // The address is captured by value, so the function does not depend on the fixture; each call
    // opens a new connection.
    return [address = daemon->Address()] { return dbus::Bus::At(address); };
  }
  std::unique_ptr<dbus::testing::PrivateBus> daemon;
  fs::path folder;
};

TEST_F(Portal, OpeningAFileOffersItsTypesAndStartFolder) {
  FakePortal portal(daemon->Address(), {0, {"file:///data/my%20people.csv"}});
  ASSERT_TRUE(portal.Running());
  // A name is given on purpose, to show below that opening a file does not pass it on.
  const Question q{Kind::File, 0x1c00007, "Choose a file to damage", {{"Comma separated text", {"*.csv", "*.tsv"}}},
                   "All files", folder.string(), "ignored.csv"};
  EXPECT_EQ(Ask(q, OnPrivateBus()), (Answer{"/data/my people.csv", Outcome::Chosen}));
  Asked seen = portal.Seen();
  EXPECT_EQ(seen.method, "OpenFile");
  EXPECT_EQ(seen.parent, "x11:1c00007");
  EXPECT_EQ(seen.title, "Choose a file to damage");
  EXPECT_EQ(seen.filters, (std::vector<FileType>{{"Comma separated text (*.csv;*.tsv)", {"*.csv", "*.tsv"}},
                                                 {"All files (*)", {"*"}}}));
  EXPECT_EQ(seen.current, seen.filters.front());
  EXPECT_EQ(seen.texts["current_folder"], folder.string());
  EXPECT_EQ(seen.texts["multiple"], "false");
  EXPECT_EQ(seen.texts["modal"], "true");
  EXPECT_FALSE(seen.texts.contains("directory"));
  EXPECT_FALSE(seen.texts.contains("current_name")) << "a file to open gets no name";
}

TEST_F(Portal, SavingSuggestsTheNameAndAddsTheDefaultExtension) {
  const std::string typed = (folder / "report").string();
  // 18 counts "vesk-", the 0 and "license.json": 5 + 1 + 12.
  const Question q{Kind::NewFile, 0, "", {{"JSON files", {"*.json"}}}, "All files", "", std::string("vesk-\0license.json", 18)};
  // Declared outside the block, whose end removes the first portal before the second starts under
  // the same name.
  Asked seen;
  {
    FakePortal portal(daemon->Address(), {0, {"file://" + typed}});
    ASSERT_TRUE(portal.Running());
    // "report" has no dot and nothing exists at the longer path, so ".json" is added.
    EXPECT_EQ(Ask(q, OnPrivateBus()), (Answer{typed + ".json", Outcome::Chosen}));
    seen = portal.Seen();
  }
  EXPECT_EQ(seen.method, "SaveFile");
  EXPECT_EQ(seen.parent, "");
  EXPECT_EQ(seen.texts["current_name"], "vesk-license.json") << "the character 0 is left out";
  EXPECT_FALSE(seen.texts.contains("current_folder")) << "an empty start folder sets none";
  EXPECT_FALSE(seen.texts.contains("multiple"));

  // With a file of the longer name there, the name stays as typed.
  std::ofstream(typed + ".json") << "{}";
  FakePortal again(daemon->Address(), {0, {"file://" + typed}});
  EXPECT_EQ(Ask(q, OnPrivateBus()), (Answer{typed, Outcome::Chosen}));
}

TEST_F(Portal, AFolderIsChosenInDirectoryModeWithoutTypesOrName) {
  FakePortal portal(daemon->Address(), {0, {"file:///srv/out"}});
  ASSERT_TRUE(portal.Running());
  // The start path exists but is no folder, which a mere check for existence would let through.
  std::ofstream(folder / "a-file") << "x";
  const Question q{Kind::Folder, 0, "Choose the folder to write into", {{"JSON files", {"*.json"}}}, "All files",
                   (folder / "a-file").string(), "name.json"};
  EXPECT_EQ(Ask(q, OnPrivateBus()), (Answer{"/srv/out", Outcome::Chosen}));
  Asked seen = portal.Seen();
  EXPECT_EQ(seen.method, "OpenFile");
  EXPECT_EQ(seen.texts["directory"], "true");
  EXPECT_TRUE(seen.filters.empty());
  EXPECT_FALSE(seen.texts.contains("current_name"));
  EXPECT_FALSE(seen.texts.contains("current_folder")) << "a start path naming a file sets no folder";
}

TEST_F(Portal, HowTheDialogEndsDecidesTheAnswer) {
  const Question q{Kind::File, 0, "", {}, "All files", "", ""};
  // Cancelling counts as Chosen with an empty path, because the person did answer. Unanswered is
  // for a dialog that gave no usable result.
  const struct {
    const char* what;
    Script script;
    Answer answer;
  } table[] = {
      {"cancelled", {1, {}}, {"", Outcome::Chosen}},
      {"ended otherwise", {2, {}}, {"", Outcome::Unanswered}},
      {"chosen, but no path", {0, {}}, {"", Outcome::Unanswered}},
      {"chosen elsewhere than on disk", {0, {"https://example.org/x"}}, {"", Outcome::Unanswered}},
      {"the portal left", {0, {}, true}, {"", Outcome::Unanswered}},
  };
  for (const auto& row : table) {
    // A new portal for each row; the one before is gone by the end of its pass.
    FakePortal portal(daemon->Address(), row.script);
    ASSERT_TRUE(portal.Running());
    EXPECT_EQ(Ask(q, OnPrivateBus()), row.answer) << row.what;
    EXPECT_TRUE(portal.Seen().filters.empty()) << "no sort, no types, not even the catch-all";
  }
}

TEST_F(Portal, NoPortalOrNoBusIsUnanswered) {
  const Question q{Kind::File, 0, "", {}, "All files", "", ""};
  // The bus works but nobody owns the portal's name, so the call itself fails. In the next line
  // even connecting fails.
  EXPECT_EQ(Ask(q, OnPrivateBus()), (Answer{"", Outcome::Unanswered}));
  EXPECT_EQ(Ask(q, [] { return dbus::Bus::At("unix:path=/nonexistent/bus"); }), (Answer{"", Outcome::Unanswered}));
}

TEST(Chooser, ACrashOnTheDialogsThreadIsRaisedInTheCaller) {
  const Question q{Kind::File, 0, "", {}, "All files", "", ""};
  // The exception travels through the promise and is thrown again by the future. Left to escape
  // the thread's function, it would end the process.
  EXPECT_THROW(Ask(q, []() -> fault::Result<std::unique_ptr<dbus::Bus>> { throw std::runtime_error("boom"); }),
               std::runtime_error);
}

#endif

}  // namespace
}  // namespace vesk::chooser
