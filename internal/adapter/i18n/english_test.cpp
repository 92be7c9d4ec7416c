// The English file built into the window: what every screen relies on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "internal/adapter/i18n/i18n.h"

namespace vesk::i18n {
namespace {

using ::testing::ContainerEq;

const Catalogue& MustEnglish() {
  static const Catalogue none("en");
  const auto& got = English();
  EXPECT_TRUE(got.has_value()) << got.error().Text();
  return got ? *got : none;
}

TEST(English, ReadsAsEnglishWithExactlyTheDeclaredKeys) {
  const Catalogue& en = MustEnglish();
  EXPECT_EQ(en.Language(), "en");
  const std::vector<std::string> names = en.Names();
  EXPECT_EQ(names.size(), 650u);
  EXPECT_LT(names.front(), names.back());

  const std::set<std::string> declared(Keys().begin(), Keys().end());
  EXPECT_EQ(declared.size(), Keys().size()) << "a key is declared twice";
  EXPECT_THAT(std::set<std::string>(names.begin(), names.end()), ContainerEq(declared));
}

TEST(English, DeclaresTheWindowsKeysThenTheCatalogueOfControls) {
  const auto keys = Keys();
  ASSERT_EQ(keys.size(), 650u);
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].starts_with("catalogue."), i >= 594) << keys[i];
  }
  // Lower-case dotted words, inner parts joined by "-" or "_"; a country keeps
  // its code in capitals.
  const std::regex shape(R"([a-z]+(\.[a-z0-9]+([-_][a-z0-9]+)*)+|country\.[A-Z]{2})");
  for (const Key k : keys) EXPECT_TRUE(std::regex_match(k.begin(), k.end(), shape)) << k;
}

TEST(English, HoldsTheFamiliesOfKeysAtTheirSizes) {
  std::map<std::string, int> got;
  for (const std::string& k : MustEnglish().Names()) ++got[k.substr(0, k.find('.'))];
  const std::map<std::string, int> want = {
      {"recipe", 126}, {"take", 122},   {"manifest", 107}, {"quick", 68},  {"catalogue", 56}, {"about", 38},
      {"kind", 25},    {"toolkit", 27}, {"pick", 23},      {"window", 12}, {"folder", 9},     {"sidebar", 8},
      {"verify", 7},   {"screen", 5},   {"purpose", 4},    {"command", 3}, {"run", 2},        {"country", 2},
      {"chooser", 6},
  };
  EXPECT_THAT(got, ContainerEq(want));
}

// The arguments each pattern is filled with where the window uses it: "s" a
// text (a path, the system's words, a name), "d" a whole number. Every other
// text is shown as it stands and must hold neither.
const std::map<std::string_view, std::string_view> kFilledWith = {
    {"window.software.not-loaded", "s"},    // the loading failure
    {"window.software.not-beside", "s"},    // the missing file's path
    {"window.software.not-readable", "s"},  // the reading failure
    {"window.software.start-failed", "s"},  // the failure of the second start
    {"take.layer.code", "ss"},              // a layer's name, its code
    {"run.written.count", "dd"},            // records written, total rows
    {"quick.note.count", "dd"},             // 1, the most values shown
    {"quick.pick.matches", "dd"},           // choices matching, all choices
    {"chooser.matches", "dd"},              // choices matching, all choices
    {"quick.refused.pattern", "d"},         // the longest pattern
    {"quick.refused.date-none", "s"},       // the date typed
    {"quick.refused.date-held", "s"},       // the date typed
};

// The conversions of a text in order: "%s" gives s, "%d" gives d, any other
// "%" and a letter or "%" gives "?" (never used by the window).
std::string Conversions(std::string_view text) {
  std::string out;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '%') continue;
    const char c = text[i + 1];
    if (c == 's' || c == 'd') {
      out += c;
    } else if (c == '%' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      out += '?';
    }
  }
  return out;
}

TEST(English, EveryPatternTakesTheArgumentsItIsFilledWith) {
  const Catalogue& en = MustEnglish();
  for (const Key k : Keys()) {
    const auto it = kFilledWith.find(k);
    const std::string_view want = it == kFilledWith.end() ? "" : it->second;
    EXPECT_EQ(Conversions(en.T(k)), want) << k << ": " << en.T(k);
  }
  // Plain percent signs stay plain.
  EXPECT_EQ(en.T("recipe.key.rows"), "The share of rows to damage, such as 10%");
  EXPECT_EQ(Conversions(en.T("take.refusal.share.allowed")), "");
}

TEST(English, SpeaksWithTheTextsTheScreensQuote) {
  const Catalogue& en = MustEnglish();
  const struct {
    std::string_view key, want;
  } cases[] = {
      {"window.title", "Brinmoor"},
      {"toolkit.yes", "Yes"},
      {"toolkit.no", "No"},
      {"toolkit.file", "file"},
      {"toolkit.select-one", "(Select one)"},
      {"folder.there", "Already in this folder:"},
      {"folder.there.stops", "A run stops without writing anything unless you tick"},
      {"manifest.confidence.mark", "~"},
      {"quick.note.pattern", "# a digit, ? a letter, * either"},
      {"take.file.point", "\u2022"},
      {"kind.ssn", "Social Security number"},
      {"country.PL", "Poland"},
      {"run.written.count", "%d of %d"},
      {"take.layer.code", "%s (%s)"},
      {"catalogue.promise", "catalogue of controls"},
  };
  for (const auto& c : cases) EXPECT_EQ(en.T(c.key), c.want) << c.key;
  EXPECT_EQ(en.Counted(1, "take.count.record", "take.count.records") + " \u00b7 " +
                en.Counted(3, "take.count.column", "take.count.columns"),
            "1 record \u00b7 3 columns");
  for (const Key k : Keys()) EXPECT_FALSE(en.T(k).empty()) << k;
}

// One entry a line, so a translator's file reads the same way: every line is
// blank, a comment, or a key, a colon, a blank and a text.
TEST(English, WritesOneEntryALine) {
  const std::regex entry(R"([A-Za-z0-9._-]+: \S.*)");
  size_t entries = 0;
  std::string_view rest = embedded;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    ASSERT_NE(end, std::string_view::npos) << "the file ends without a line end";
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    if (line.empty() || line.starts_with("#")) continue;
    EXPECT_TRUE(std::regex_match(line.begin(), line.end(), entry)) << line;
    ++entries;
  }
  EXPECT_EQ(entries, Keys().size());
}

}  // namespace
}  // namespace vesk::i18n
