/*
 * Checks the two brands and the sample texts. The link test follows a press of each link in two
 * steps: Open may only queue a job through the given read, and the desktop sees an address once
 * the test runs that job. No browser or thread is involved, since the fake desktop just records
 * what it is asked to open.
 */
#include "internal/gui/screens/screens.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace vesk::screens {
namespace {

using ::testing::ElementsAre;

// Reports success for every address, so the refused callback given to WindowBrand can do nothing
// in these tests.
struct FakeDesktop final : outward::Desktop {
  std::vector<std::string> opened;
  fault::Status OpenURL(const std::string& address) override {
    opened.push_back(address);
    return {};
  }
};

const i18n::Catalogue& English() { return *i18n::English(); }

TEST(Brand, NamesTheProductItsVersionAndPromiseWithoutLinks) {
  const shell::Brand b = Brand(English());
  EXPECT_EQ(b.Name, "Brinmoor");
  EXPECT_EQ(b.Version, "v0.3.0");
  EXPECT_EQ(b.Promise, "fully offline");
  EXPECT_TRUE(b.Links.empty());
}

TEST(Brand, TheWindowsBrandOpensTheProjectThenTheSupportPageInTheBackground) {
  auto desktop = std::make_shared<FakeDesktop>();
  std::vector<background::Reading> jobs;
  // Keeps the job without running it, which lets the test look at the state between press and
  // opening. The crash handler is dropped.
  const background::Read read = [&](background::Reading r, background::Crashed) { jobs.push_back(std::move(r)); };
  const shell::Brand b = WindowBrand(English(), desktop, read, [](const std::string&, const std::string&) {});
  EXPECT_EQ(b.Name, "Brinmoor");
  EXPECT_EQ(b.Promise, "fully offline");
  ASSERT_EQ(b.Links.size(), 2u);
  EXPECT_EQ(b.Links[0].Name, "GitHub");
  EXPECT_EQ(b.Links[0].Icon, "code-xml");
  EXPECT_EQ(b.Links[1].Name, "Donate");
  EXPECT_EQ(b.Links[1].Icon, "heart");
  for (const auto& link : b.Links) link.Open();
  EXPECT_TRUE(desktop->opened.empty()) << "a page opened on the drawing thread";
  for (auto& job : jobs) {
    // A job gives what is to run afterwards on the drawing thread, and that may be empty, so it is
    // checked before the call.
    if (auto told = job()) told();
  }
  EXPECT_THAT(desktop->opened, ElementsAre(std::string(outward::projectPage), std::string(outward::supportPage)));
}

TEST(CatalogueSamples, TheRecipeIsElevenLinesIndentedByTwoBlanksALevel) {
  const Samples s = CatalogueSamples();
  EXPECT_EQ(s.Lines.size(), 286u);
  // Eleven lines make ten breaks, because the last line has none after it.
  EXPECT_EQ(std::count(s.Lines.begin(), s.Lines.end(), '\n'), 10);
  EXPECT_NE(s.Lines.find("\n  customer:\n    count: 10\n    fields:\n      pesel: {generator: PL.pesel}\n"),
            std::string::npos);
  EXPECT_NE(s.Lines.find("\ncorruption:\n  layers: [L2, L3]\n  share: 5"), std::string::npos);
  EXPECT_EQ(s.Extreme, std::string(64, 'W'));
  ASSERT_EQ(s.Table.size(), 7u);
  for (const auto& row : s.Table) EXPECT_EQ(row.size(), 3u);
  EXPECT_THAT(s.Table.back(), ElementsAre("6", "ssn", "L3.sentinel.placeholder_value"));
  EXPECT_THAT(s.Values, ElementsAre("pl-PL", "en-US", "Łódź"));
}

}  // namespace
}  // namespace vesk::screens
