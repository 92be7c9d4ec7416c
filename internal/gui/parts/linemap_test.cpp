#include "internal/gui/parts/linemap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk::parts {
namespace {

struct Mapped {
  const char* name;
  std::string text;
  std::vector<std::size_t> starts;  // in characters
  std::vector<std::size_t> bytes;
  std::size_t total;
};

class LineMapBuild : public ::testing::TestWithParam<Mapped> {};

TEST_P(LineMapBuild, CountsLinesInCharactersAndBytes) {
  const Mapped& c = GetParam();
  lineMap m;
  m.build("an older text\nof two lines");
  m.build(c.text);
  EXPECT_EQ(m.text, c.text);
  EXPECT_EQ(m.starts, c.starts);
  EXPECT_EQ(m.bytes, c.bytes);
  EXPECT_EQ(m.total, c.total);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LineMapBuild,
    ::testing::Values(
        Mapped{"empty", "", {0}, {0}, 0},
        Mapped{"one_line", "seed: people", {0}, {0}, 12},
        Mapped{"ends_with_a_feed", "a\n", {0, 2}, {0, 2}, 2},
        Mapped{"only_feeds", "\n\n\n", {0, 1, 2, 3}, {0, 1, 2, 3}, 3},
        Mapped{"long_ascii_lines", "version: \"0.1\"\nlocale: en-US\n", {0, 15, 29}, {0, 15, 29}, 29},
        // Characters of two, three and four bytes inside and across eight-byte stretches.
        Mapped{"multi_byte", "name: Zoë Ångström\ncity: 東京都渋谷区\nflag: 🇵🇱🇵🇱", {0, 19, 32}, {0, 22, 47}, 42},
        // Each invalid byte is a character of its own, a cut sequence before a feed too.
        Mapped{"invalid_bytes", "ab\xff\x80" "cdefghij\xe2\x82" "\nx\xf0", {0, 15}, {0, 15}, 17},
        Mapped{"feed_after_a_lead_byte", "\xc3\n\xc3", {0, 2}, {0, 2}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A two-byte character at every place of a line longer than two stretches of
// eight: the next line starts one character later than its byte.
TEST(LineMapBuild, CharacterAtEveryPlaceOfALongLine) {
  for (std::size_t at = 0; at <= 20; ++at) {
    std::string line(20, 'x');
    line.insert(at, "é");
    lineMap m;
    m.build(line + "\nend");
    SCOPED_TRACE(at);
    EXPECT_EQ(m.starts, (std::vector<std::size_t>{0, 22}));
    EXPECT_EQ(m.bytes, (std::vector<std::size_t>{0, 23}));
    EXPECT_EQ(m.total, 25u);
    EXPECT_EQ(m.at(at), U'é');
    EXPECT_EQ(m.at(22), U'e');
  }
}

// An edit followed: the map is the one the new text builds, wherever the
// edit falls (at a line's start or end, over line feeds, beside characters
// of several bytes or invalid ones).
TEST(LineMapFollow, IsTheMapOfTheEditedText) {
  const std::string recipe = "version: \"0.1\"\nentities:\n  people:\n    count: 12\n    name: Zoë\n";
  struct Edit {
    const char* name;
    std::string from, to;
  };
  const Edit edits[] = {
      {"same", recipe, recipe},
      {"key_at_the_end", recipe, recipe + " "},
      {"key_at_the_start", recipe, "#" + recipe},
      {"key_in_a_line", recipe, "version: \"0.12\"\nentities:\n  people:\n    count: 12\n    name: Zoë\n"},
      {"backspace_at_the_end", recipe + " ", recipe},
      {"feed_typed", recipe, "version: \"0.1\"\nentities:\n  peo\nple:\n    count: 12\n    name: Zoë\n"},
      {"feed_typed_at_a_line_start", recipe, "version: \"0.1\"\n\nentities:\n  people:\n    count: 12\n    name: Zoë\n"},
      {"lines_joined", recipe, "version: \"0.1\"entities:\n  people:\n    count: 12\n    name: Zoë\n"},
      {"lines_removed", recipe, "version: \"0.1\"\n    name: Zoë\n"},
      {"lines_pasted", recipe, "version: \"0.1\"\nentities:\n  a:\n  b:\n  people:\n    count: 12\n    name: Zoë\n"},
      {"last_feed_removed", recipe, recipe.substr(0, recipe.size() - 1)},
      {"letter_of_two_bytes_replaced", recipe, "version: \"0.1\"\nentities:\n  people:\n    count: 12\n    name: Zoé\n"},
      {"same_first_byte", "a\xc3\xa9\nb\n", "a\xc3\xa8\nb\n"},
      {"invalid_byte_completed", "x\xe2\x82\ny\n", "x\xe2\x82\xac\ny\n"},
      {"sequence_cut", "x\xe2\x82\xac\ny\n", "x\xe2\x82\ny\n"},
      {"to_empty", recipe, ""},
      {"from_empty", "", recipe},
      {"repeated_lines", "a\na\na\na\n", "a\na\na\n"},
      {"all_new", "one\ntwo\n", "three\nfour\nfive"},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.name);
    lineMap followed, built;
    followed.build(e.from);
    followed.follow(e.to);
    built.build(e.to);
    EXPECT_EQ(followed.text, built.text);
    EXPECT_EQ(followed.starts, built.starts);
    EXPECT_EQ(followed.bytes, built.bytes);
    EXPECT_EQ(followed.total, built.total);
  }
}

// A long text, edited key by key at several places, stays the map its text
// builds; the edits reach past the stretches compared at once.
TEST(LineMapFollow, FollowsKeysTypedThroughALongText) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "  person_" + std::to_string(i) + ":\n    city: Łódź\n";
  lineMap m;
  m.build(text);
  const std::size_t places[] = {0, 7, 4000, text.size() / 2, text.size() - 1, text.size()};
  for (const std::size_t at : places) {
    for (const char* key : {"x", "\n", "é"}) {
      text.insert(at, key);
      m.follow(text);
      lineMap built;
      built.build(text);
      SCOPED_TRACE(std::to_string(at) + " " + key);
      ASSERT_EQ(m.starts, built.starts);
      ASSERT_EQ(m.bytes, built.bytes);
      ASSERT_EQ(m.total, built.total);
      text.erase(at, std::string_view(key).size());
      m.follow(text);
      built.build(text);
      ASSERT_EQ(m.starts, built.starts);
      ASSERT_EQ(m.bytes, built.bytes);
      ASSERT_EQ(m.total, built.total);
    }
  }
  EXPECT_EQ(m.text, text);
}

}  // namespace
}  // namespace vesk::parts
