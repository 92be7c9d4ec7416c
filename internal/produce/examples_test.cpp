/*
 * Holds the example recipes to what they promise. One table says which recipes exist and what each
 * should contain and write; the folder is compared with it, and two tests then run once for each
 * row. The first reads the recipe and its leading comment without producing data, the second plans
 * it and writes it to a temporary folder. A new or renamed example therefore needs its table row,
 * its seed and its comment changed together.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "internal/adapter/values/values.h"
#include "internal/produce/produce.h"
#include "internal/produce/support_test.h"

namespace vesk::produce {
namespace {

using namespace ::testing;
using namespace fixture;

const std::string kExamples = VESK_EXAMPLES_DIR;

// What each example is and what a run of it writes besides the damage files.
struct Example {
  std::string name;
  std::string locale;
  std::vector<std::string> data;
  // Empty when the recipe does no damage, in which case the comment must not promise damage files.
  std::vector<std::string> layers;
};

// Rows have to stay sorted by name: the folder test sorts what it finds on disk but takes this
// table in the order written.
const std::vector<Example>& Examples() {
  static const std::vector<Example> all = {
      {"bad-check-digits.yaml", "en-US", {"number.csv"}, {"L3"}},
      {"companies-pl.yaml", "pl-PL", {"company.csv"}, {}},
      {"form-validation.yaml", "pl-PL", {"signup.csv"}, {"L2", "L4"}},
      {"names-and-unicode.yaml", "en-US", {"person.csv"}, {"UNI", "REV"}},
      {"orders.yaml", "en-US", {"dataset.json"}, {}},
      {"people-pl.yaml", "pl-PL", {"person.csv"}, {}},
      {"people-us.yaml", "en-US", {"person.csv"}, {}},
      {"test-numbers.yaml", "en-US", {"number.csv"}, {}},
  };
  return all;
}

// The leading comment: every line from the top that begins with "#", the
// "#" and one blank taken off.
std::vector<std::string> Comment(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size() && text[from] == '#') {
    size_t end = text.find('\n', from);
    // A last line without a line break ends with the text; from then becomes size + 1 and the loop
    // stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from + 1, end - from - 1);
    if (!line.empty() && line[0] == ' ') line.erase(0, 1);
    lines.push_back(line);
    from = end + 1;
  }
  return lines;
}

TEST(Examples, TheFolderHoldsTheEightRecipes) {
  std::vector<std::string> found;
  // Takes every entry of the folder, not just recipes, so a stray file fails the test as well. The
  // order of a directory listing is unspecified, hence the sort.
  for (const auto& e : std::filesystem::directory_iterator(kExamples)) found.push_back(e.path().filename().string());
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (const auto& e : Examples()) names.push_back(e.name);
  EXPECT_EQ(found, names);
}

class EachExample : public ::testing::TestWithParam<Example> {};

TEST_P(EachExample, ReadsCleanlyAndSaysWhatItIs) {
  const std::set<std::string> describedLayers = {"L0", "L1", "L2", "L3", "L4", "L5", "REV", "UNI"};
  const Example& ex = GetParam();
  const std::string text = ReadFile(kExamples + "/" + ex.name);
  const recipeyaml::Result read = recipeyaml::Decode(text);
  EXPECT_THAT(read.Problems, IsEmpty());
  EXPECT_THAT(read.Unchecked, IsEmpty());
  const recipe::Recipe& rec = read.Recipe;
  EXPECT_EQ(rec.Version, "0.1");
  // The seed is the file name without ".yaml", 5 characters: "orders.yaml" needs the seed
  // "orders".
  EXPECT_EQ(rec.Seed, ex.name.substr(0, ex.name.size() - 5));
  EXPECT_EQ(rec.Locale, ex.locale);
  EXPECT_EQ(rec.Policy.Layers, ex.layers);

  // What the recipe check asks of the generators and the catalog.
  const values::Source source = values::New(rec.Locale, rec.Seed);
  for (const auto& entity : rec.Entities) {
    EXPECT_FALSE(entity.ParentColumnCollision().has_value()) << entity.Name;
    for (const auto& field : entity.Fields) {
      if (field.Generator.empty()) continue;
      EXPECT_TRUE(source.Known(field.Generator)) << field.Name;
      const generate::Judged can = source.CanProduce(field.Generator, rec.Locale);
      EXPECT_TRUE(can.Yes) << field.Name << ": " << can.Reason;
    }
  }
  for (const auto& layer : rec.Policy.Layers) EXPECT_TRUE(describedLayers.contains(layer)) << layer;

  // The comment: a summary, what the rows hold, the command, what a run writes.
  const std::vector<std::string> comment = Comment(text);
  // Four parts of at least one line each and the three empty lines between them make 7.
  ASSERT_GE(comment.size(), 7u);
  EXPECT_FALSE(comment[0].empty());
  std::vector<size_t> blanks;
  for (size_t i = 0; i < comment.size(); ++i) {
    if (comment[i].empty()) blanks.push_back(i);
  }
  ASSERT_EQ(blanks.size(), 3u);
  // Comment() has taken off one blank already, so the two left here stand for three in the file.
  // The index is in range because a third empty line follows the second.
  EXPECT_EQ(comment[blanks[1] + 1], "  vesk generate " + ex.name) << "three blanks after the #";
  // The command stands alone on one line between two empty ones.
  EXPECT_EQ(blanks[2], blanks[1] + 2);
  // The lines of the last part are joined with single blanks, so the sentence may be wrapped
  // anywhere between words.
  std::string last;
  for (size_t i = blanks[2] + 1; i < comment.size(); ++i) last += (last.empty() ? "" : " ") + comment[i];
  const std::vector<std::string> writes = Writes(ex.data, !ex.layers.empty(), "");
  EXPECT_THAT(last, StartsWith("A run writes " + fault::Listed(writes) + ", and the same seed "));
  EXPECT_THAT(last, HasSubstr(" on every machine."));
}

TEST_P(EachExample, PlansAndWritesWhatItsCommentNames) {
  const text::TimePoint at = std::chrono::sys_days{std::chrono::year{2024} / 1 / 2};
  const Example& ex = GetParam();
  const recipe::Recipe rec = Read(ReadFile(kExamples + "/" + ex.name));
  NeverHalt never;
  auto ready = Prepare(rec, values::New(rec.Locale, rec.Seed), never);
  ASSERT_TRUE(ready.has_value()) << ready.error().Text();
  EXPECT_THAT(ready->Plan().Notes, IsEmpty());
  TempDir dir;
  auto w = ready->Write(Settings{dir.path(), false, "", {}}, never, at);
  ASSERT_TRUE(w.has_value()) << w.error().Text();
  // Goes by whether this run reports damage, not by the layers the recipe names.
  const std::vector<std::string> expected = Writes(ex.data, w->Damaged, "");
  EXPECT_EQ(w->Files, expected);
  // Files is compared in the order given by Writes, the folder's listing against a sorted copy.
  std::vector<std::string> sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(Listing(dir.path()), sorted);
  for (const auto& name : ex.data) EXPECT_GT(ReadFile(dir / name).size(), 100u) << name;
}

INSTANTIATE_TEST_SUITE_P(Examples, EachExample, ::testing::ValuesIn(Examples()),
                         [](const ::testing::TestParamInfo<Example>& info) {
                           // GoogleTest allows letters, digits and underscores in these names, so
                           // the ending goes and hyphens are replaced: "people-pl.yaml" becomes
                           // "people_pl".
                           std::string name = info.param.name.substr(0, info.param.name.size() - 5);
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace vesk::produce
