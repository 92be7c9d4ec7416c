/*
 * Checks the catalogue from lookup up to the built-in file, using small YAML texts written inline.
 * The lookup tests read their texts through MustParse, which reports a failed parse and carries on
 * with an empty catalogue. The refusal tests call Parse or Builtin directly and compare the
 * wording, including the line and column of the offending node. The Builtin tests start from the
 * real embedded file and drop or add one entry, so they depend on the keys it declares and on
 * their order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/adapter/i18n/i18n.h"

namespace vesk::i18n {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The streamed message is evaluated only when the expectation fails, so error() is not touched on
// a successful result. The fallback lets the calling test go on and report its own mismatches.
Catalogue MustParse(std::string_view language, std::string_view raw) {
  auto got = Parse(language, raw);
  EXPECT_TRUE(got.has_value()) << got.error().Text();
  return got ? *got : Catalogue(std::string(language));
}

// The column nouns and country.US are left out on purpose for the tests that need a missing key,
// and the first line is a comment that must not turn into an entry. The "10%" shows that a percent
// sign comes through unchanged.
constexpr std::string_view kSmall =
    "# Counted nouns.\n"
    "take.count.record: record\n"
    "take.count.records: records\n"
    "toolkit.yes: \"Yes\"\n"
    "country.PL: Poland\n"
    "recipe.key.rows: The share of rows to damage, such as 10%\n";

TEST(T, GivesTheTextOrElseTheKey) {
  const Catalogue c = MustParse("en", kSmall);
  const struct {
    std::string_view key, want;
  } cases[] = {
      {"take.count.record", "record"},
      {"toolkit.yes", "Yes"},
      {"country.PL", "Poland"},
      {"recipe.key.rows", "The share of rows to damage, such as 10%"},
      {"country.US", "country.US"},  // not in this catalogue
      {"country.pl", "country.pl"},  // keys are told apart by case
      {"", ""},
  };
  for (const auto& c2 : cases) EXPECT_EQ(c.T(c2.key), c2.want) << c2.key;
}

// Every text falls back to its key, and Counted does so through T, which gives "2
// take.count.records".
TEST(T, AnEmptyCatalogueShowsEveryKey) {
  const Catalogue none("en");
  EXPECT_EQ(none.T("window.title"), "window.title");
  EXPECT_EQ(none.Counted(2, "take.count.record", "take.count.records"), "2 take.count.records");
  EXPECT_TRUE(none.Names().empty());
  EXPECT_EQ(none.Language(), "en");
}

// The choice is made on the exact value 1, not on its size: -1 takes the plural and keeps its
// sign. INT64_MIN is included because negating it would overflow.
TEST(Counted, OneTakesTheFirstKeyEveryOtherCountTheSecond) {
  const Catalogue c = MustParse("en", kSmall);
  const struct {
    int64_t n;
    std::string_view want;
  } cases[] = {
      {1, "1 record"},
      {0, "0 records"},
      {12, "12 records"},
      {-1, "-1 records"},
      {1000000, "1000000 records"},
      {INT64_MIN, "-9223372036854775808 records"},
  };
  for (const auto& c2 : cases) {
    EXPECT_EQ(c.Counted(c2.n, "take.count.record", "take.count.records"), c2.want) << c2.n;
  }
  // The singular branch falls back to the key as well when the noun is missing.
  EXPECT_EQ(c.Counted(1, "take.count.column", "take.count.columns"), "1 take.count.column");
}

TEST(Names, EveryKeyInByteOrderAndAFreshListEachTime) {
  // The keys are chosen so that byte order differs from dictionary order: capital B sorts before
  // every lower-case letter, and after the shared "a" the order is "-", then ".", then "_".
  const Catalogue c = MustParse("en", "b.x: 1\nB.x: 2\na-b.c: 3\na.b: 4\na_b.c: 5\n");
  std::vector<std::string> names = c.Names();
  EXPECT_THAT(names, ElementsAre("B.x", "a-b.c", "a.b", "a_b.c", "b.x"));
  // Emptying the returned list must leave the catalogue as it was, which the second call confirms.
  names.clear();
  EXPECT_EQ(c.Names().size(), 5u);
}

TEST(Language, IsTheCodeTheCatalogueWasReadAs) {
  EXPECT_EQ(MustParse("pl", "toolkit.yes: Tak\n").Language(), "pl");
  // An empty file still yields a catalogue of the language asked for, since the code comes from
  // the caller and not from the file.
  EXPECT_EQ(MustParse("en", "").Language(), "en");
}

TEST(Parse, TakesEveryScalarAsWrittenAndNothingElse) {
  // Each line is a different way of writing a scalar. The doubled quote inside single quotes reads
  // as one, the quoted tilde is text and not null, a key with nothing after it holds the empty
  // text, and a comment after a text is cut off together with the blank before it.
  const Catalogue c = MustParse("en",
                                "plain: Open folder...\n"
                                "yes-plain: Yes\n"
                                "number: 10\n"
                                "single: 'it''s: quoted'\n"
                                "double: \"What the system reported:\"\n"
                                "mark: \"~\"\n"
                                "empty:\n"
                                "# a comment, not an entry\n"
                                "after: x # and a comment after a text\n");
  const struct {
    std::string_view key, want;
  } cases[] = {
      {"plain", "Open folder..."}, {"yes-plain", "Yes"}, {"number", "10"}, {"single", "it's: quoted"},
      {"double", "What the system reported:"}, {"mark", "~"}, {"empty", ""}, {"after", "x"},
  };
  for (const auto& c2 : cases) EXPECT_EQ(c.T(c2.key), c2.want) << c2.key;
  // Equal counts show that the comment line in the middle added no entry.
  EXPECT_EQ(c.Names().size(), std::size(cases));
}

TEST(Parse, AnEmptyDocumentIsAnEmptyCatalogue) {
  // The four inputs reach the empty result by different routes: a file or document with nothing in
  // it, and an explicit null as the root.
  for (const std::string_view raw : {"", "# nothing yet\n", "---\n", "~\n"}) {
    EXPECT_TRUE(MustParse("en", raw).Names().empty()) << raw;
  }
}

TEST(Parse, RefusesWhatIsNotOneFlatMappingOfTexts) {
  const struct {
    std::string_view name, raw, want;
  } cases[] = {
      {"a nested mapping under a key", "a.b: x\nwindow:\n  title: Brinmoor\n",
       "the en catalogue is not readable: [3:3] the text of window is a map where text is needed"},
      {"a list under a key", "a.b: [x, y]\n",
       "the en catalogue is not readable: [1:6] the text of a.b is a list where text is needed"},
      {"a list for a key", "[a, b]: x\n",
       "the en catalogue is not readable: [1:1] a key is a list where text is needed"},
      {"an alias", "a: &t x\nb: *t\n",
       "the en catalogue is not readable: [2:4] the text of b is an alias where text is needed"},
      {"a list as the document", "- a\n- b\n",
       "the en catalogue is not readable: [1:1] the catalogue is a list where a mapping of texts is needed"},
      {"a text as the document", "just words\n",
       "the en catalogue is not readable: [1:1] the catalogue is text where a mapping of texts is needed"},
      {"a second document", "a: x\n---\nb: y\n",
       "the en catalogue is not readable: [3:1] a second document, where a catalogue is one"},
      {"a repeated key", "a: x\nb: y\na: z\n",
       "the en catalogue is not readable: [3:1] mapping key \"a\" already defined at [1:1]"},
  };
  for (const auto& c : cases) {
    const auto got = Parse("en", c.raw);
    ASSERT_FALSE(got.has_value()) << c.name;
    EXPECT_EQ(got.error().Text(), c.want) << c.name;
  }
}

// The reader's error stays reachable through Unwrap, and the full text is the message, a colon and
// that cause. The kind is Unknown at this level because Parse assigns none; Builtin adds Runtime.
TEST(Parse, KeepsTheReadersOwnWordsAsTheCause) {
  const auto got = Parse("en", "a: \"never closed\n");
  ASSERT_FALSE(got.has_value());
  const fault::Error& e = got.error();
  EXPECT_EQ(e.message(), "the en catalogue is not readable");
  ASSERT_NE(e.Unwrap(), nullptr);
  EXPECT_THAT(e.Unwrap()->Text(), HasSubstr("while scanning a quoted scalar"));
  EXPECT_EQ(e.Text(), "the en catalogue is not readable: " + e.Unwrap()->Text());
  EXPECT_EQ(fault::KindOf(e), fault::Kind::Unknown);
}

// Uses the nested mapping that Parse refuses above, to show that Builtin puts its own sentence in
// front and leaves the inner text and position intact.
TEST(Builtin, AFileThatCannotBeReadIsADefectNotAWindowOfKeys) {
  const auto got = Builtin("en", "window:\n  title: Brinmoor\n");
  ASSERT_FALSE(got.has_value());
  const fault::Error& e = got.error();
  EXPECT_EQ(fault::KindOf(e), fault::Kind::Runtime);
  EXPECT_EQ(e.Text(),
            "internal defect: the en texts built into the window could not be used: "
            "the en catalogue is not readable: [2:3] the text of window is a map where text is needed");
  EXPECT_EQ(fault::InsteadOf(e), "report this together with the version printed by vesk --version");
}

// The embedded file with one entry dropped, or one added.
std::string EnglishWithout(std::string_view key) {
  std::string raw(embedded);
  // The leading line end ties the match to the start of a line, so a key that is the tail of a
  // longer one is not hit. It also means the very first line of the file cannot be found this way.
  const std::string line = "\n" + std::string(key) + ": ";
  const size_t at = raw.find(line);
  EXPECT_NE(at, std::string::npos) << key;
  // Erases from the first character of the entry through its line end and keeps the line end
  // before it. With that one at 10 and the next at 30, the 20 characters from 11 to 30 go.
  raw.erase(at + 1, raw.find('\n', at + 1) - at);
  return raw;
}

TEST(Builtin, AFileThatLacksOrAddsKeysIsADefect) {
  {
    const auto got = Builtin("en", EnglishWithout("toolkit.quit"));
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(fault::KindOf(got.error()), fault::Kind::Runtime);
    EXPECT_THAT(got.error().Text(), HasSubstr("the en catalogue does not match the window's keys: "
                                              "it has no text for toolkit.quit"));
  }
  {
    // An empty file parses well and fails only on the comparison of keys. All 650 are missing, so
    // three are named in declared order and 647 are left for the count.
    const auto got = Builtin("en", "");
    ASSERT_FALSE(got.has_value());
    EXPECT_THAT(got.error().Text(), HasSubstr("it has no text for window.title, window.not-opened.body, "
                                              "window.not-opened.reason and 647 more"));
  }
  {
    // The added line is a separate entry only because the embedded file ends with a line end.
    const auto got = Builtin("en", std::string(embedded) + "window.subtitle: Extra\n");
    ASSERT_FALSE(got.has_value());
    EXPECT_THAT(got.error().Text(),
                HasSubstr("it has texts for keys the window never asks for: window.subtitle"));
  }
}

TEST(Builtin, TheEmbeddedFileIsUsable) {
  const auto got = Builtin("en", embedded);
  ASSERT_TRUE(got.has_value()) << got.error().Text();
  EXPECT_THAT(got->T("window.title"), StartsWith("Brinmoor"));
}

}  // namespace
}  // namespace vesk::i18n
