/*
 * These tests run the bus client against a private dbus-daemon and a fake service on it. They
 * cover a call with its reply, a signal sent after the reply, error answers, a name nobody owns,
 * an address with no daemon, and the text of match rules. The service answers on its own thread
 * over its own connection, so the two sides meet only through the daemon.
 */
#include "internal/adapter/dbus/dbus.h"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include "internal/adapter/dbus/testbus.h"

namespace vesk::dbus {
namespace {

using namespace std::chrono_literals;

const Target echo{"org.example.Echo", "/org/example/Echo", "org.example.Echo"};

// Answers Shout with its text in capitals, then signals Heard with the text;
// Fail answers with a D-Bus error.
int echoing(sd_bus_message* call, sd_bus* bus) {
  // Fail is tested before the arguments are read, because the test calls it with none. Every other
  // method name falls through to the Shout path.
  if (sd_bus_message_is_method_call(call, "org.example.Echo", "Fail")) {
    return sd_bus_reply_method_errorf(call, "org.example.Error.Refused", "not today");
  }
  const char* text = nullptr;
  int r = sd_bus_message_read(call, "s", &text);
  if (r < 0) return r;
  std::string loud(text);
  // toupper takes an int that must fit an unsigned char, so a negative char has to be cast first.
  for (auto& c : loud) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  r = sd_bus_reply_method_return(call, "s", loud.c_str());
  if (r < 0) return r;
  // The signature "sa{sv}" consumes the text, then an entry count of 1, then the key, the
  // variant's type "u" and its value 7.
  return sd_bus_emit_signal(bus, "/org/example/Echo", "org.example.Echo", "Heard", "sa{sv}", text, 1, "count", "u", 7u);
}

// The daemon is a fixture member, so it outlives the service and client that a test body holds as
// locals.
struct Bus_ : ::testing::Test {
  void SetUp() override {
    auto started = testing::PrivateBus::Start();
    ASSERT_TRUE(started) << started.error().Text();
    daemon = std::move(*started);
  }
  std::unique_ptr<testing::PrivateBus> daemon;
};

TEST_F(Bus_, ACallGetsItsReplyAndTheSignalAfterIt) {
  auto service = testing::FakeService::Start(daemon->Address(), echo.destination, echo.path, echoing);
  ASSERT_TRUE(service) << service.error().Text();
  auto bus = Bus::At(daemon->Address());
  ASSERT_TRUE(bus) << bus.error().Text();
  EXPECT_TRUE((*bus)->UniqueName().starts_with(":"));

  std::string heard;
  uint32_t count = 0;
  // The handler writes to heard and count by reference; both are declared before watch and so are
  // destroyed after it.
  auto watch = (*bus)->OnSignal({"", echo.path, echo.interface, "Heard", ""}, [&](In& in) {
    heard = in.String().value_or("?");
    auto ok = in.Entries([&](const std::string& key, std::string_view contents, In& value) -> fault::Result<bool> {
      if (key != "count" || contents != "u") return false;
      auto n = value.Uint();
      if (!n) return fault::Fail(n.error());
      count = *n;
      return true;
    });
    EXPECT_TRUE(ok);
  });
  ASSERT_TRUE(watch);

  auto reply = (*bus)->Call(echo, "Shout", [](Out& out) { out.String("quiet words"); }, 5s);
  ASSERT_TRUE(reply) << reply.error().Text();
  EXPECT_EQ(reply->Args().String().value_or(""), "QUIET WORDS");
  // Call may return before the signal is handled, so the bus is processed until the handler has
  // filled heard.
  ASSERT_TRUE((*bus)->ProcessUntil([&] { return !heard.empty(); }));
  EXPECT_EQ(heard, "quiet words");
  EXPECT_EQ(count, 7u);
}

TEST_F(Bus_, AnErrorReplyAndAMissingServiceAreFailures) {
  auto service = testing::FakeService::Start(daemon->Address(), echo.destination, echo.path, echoing);
  ASSERT_TRUE(service);
  auto bus = Bus::At(daemon->Address());
  ASSERT_TRUE(bus);

  auto refused = (*bus)->Call(echo, "Fail", nullptr, 5s);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Text(), "the bus answered org.example.Error.Refused: not today");
  // A service that answers with an error exists, so this failure must stay distinct from a missing
  // one.
  EXPECT_FALSE(fault::Is(refused.error(), ErrNoService));

  auto missing = (*bus)->Call({"org.example.Nobody", "/", "org.example.Nobody"}, "Hello", nullptr, 5s);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(fault::Is(missing.error(), ErrNoService)) << missing.error().Text();
}

TEST(Bus, NoDaemonAtTheAddressIsAFailure) {
  auto bus = Bus::At("unix:path=/nonexistent/vesk/bus");
  ASSERT_FALSE(bus);
  EXPECT_TRUE(bus.error().Text().starts_with("the bus at unix:path=/nonexistent/vesk/bus did not answer")) << bus.error().Text();
}

TEST(Bus, AMatchRuleCarriesOnlyPlainValues) {
  // The empty first field leaves no key in the rule.
  EXPECT_EQ(Rule({"", "/a/b", "org.x.Y", "Z", "org.n"}).value_or(""),
            "type='signal',path='/a/b',interface='org.x.Y',member='Z',arg0='org.n'");
  // A quote would end the quoted value early, so the rule is refused, as is one with a backslash.
  EXPECT_FALSE(Rule({"", "/a'", "", "", ""}));
  EXPECT_FALSE(Rule({"", "", "", "", "a\\b"}));
}

}  // namespace
}  // namespace vesk::dbus
