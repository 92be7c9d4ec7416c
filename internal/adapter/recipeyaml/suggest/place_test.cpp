#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "internal/adapter/recipeyaml/suggest/caret_test.h"
#include "internal/adapter/recipeyaml/suggest/place.h"

namespace vesk::recipeyaml {
namespace {

using Words = std::vector<std::string_view>;

std::optional<spot> SpotOf(const withCaret& c) {
  const recipeLines lines(c.text);
  const auto [index, column] = lines.locate(c.caret);
  return spotAt(lines, index, column);
}

TEST(Lines, KeysIndentationAndEntries) {
  const recipeLines lines(
      "a: 1\r\n"
      "  \"b c\": \n"
      "\t d: 2\n"
      "- e: x  # note\n"
      "  # only a comment\n"
      "f#g: [1]\n"
      "'h: i'\n"
      "{j: k}\n"
      "x: {y: z}");
  struct Want {
    int indent;
    bool item, hasKey, opens, blank;
    std::string_view key;
  } want[] = {
      {0, false, true, false, false, "a"},    {2, false, true, true, false, "b c"},
      {0, false, true, false, false, "d"},    {0, true, true, false, false, "e"},
      {2, false, false, false, true, ""},     {0, false, true, false, false, "f#g"},
      {0, false, false, false, false, ""},    {0, false, false, false, false, ""},
      {0, false, true, false, false, "x"},
  };
  ASSERT_EQ(lines.size(), std::size(want));
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].indent, want[i].indent);
    EXPECT_EQ(lines[i].item, want[i].item);
    EXPECT_EQ(lines[i].hasKey, want[i].hasKey);
    EXPECT_EQ(lines[i].opens, want[i].opens);
    EXPECT_EQ(lines[i].blank, want[i].blank);
    EXPECT_EQ(lines[i].key, want[i].key);
  }
  // The carriage return counts as a code point of the text but not of the line.
  EXPECT_EQ(lines[1].start, 6u);
  EXPECT_EQ(lines.locate(4), (std::pair<size_t, size_t>{0, 4}));
  EXPECT_EQ(lines.locate(5), (std::pair<size_t, size_t>{0, 4}));
}

TEST(Lines, KeysWrittenInTheText) {
  const recipeLines lines(
      "entities:\n"
      "  customer:\n"
      "    fields:\n"
      "      id: {type: integer}\n"
      "      name:\n"
      "        generator: given_name\n"
      "  order:\n"
      "    count: 3\n"
      "    fields:\n"
      "      id:\n"
      "      total:\n"
      "  customer:\n"
      "    fields:\n"
      "      ignored:\n"
      "output:\n"
      "  format: csv\n");
  EXPECT_EQ(lines.entityNames(), (Words{"customer", "order", "customer"}));
  EXPECT_EQ(lines.fieldNames("customer"), (Words{"id", "name"}));
  EXPECT_EQ(lines.fieldNames("order"), (Words{"id", "total"}));
  EXPECT_EQ(lines.fieldNames("nobody"), Words{});
  EXPECT_EQ(lines.allFieldNames(), (Words{"id", "name", "total"}));
  const std::string_view top[] = {"output"};
  EXPECT_EQ(lines.keysUnder(top), Words{"format"});
}

TEST(Place, WhereTheCaretStands) {
  struct Case {
    const char* name;
    std::string_view text;
    Path mapping;
    std::string_view key;
    bool listed;
    std::string_view rule, typed;
    Words taken;
  } cases[] = {
      {"a flow mapping after a key", "output: {format: c|", {"output"}, "format", false, "", "c", {}},
      {"a key in a flow mapping", "output: {format: csv, di|}", {"output"}, "", false, "", "di", {"format"}},
      {"a list at its key's indentation", "layers:\n- L1\n- |\n- L3\nname: x", {}, "layers", true, "", "",
       {"L1", "L3"}},
      {"a block list under its key", "policy:\n  layers:\n    - L1\n    - L|2\n", {"policy"}, "layers", true, "", "L",
       {"L1"}},
      {"the second of three flow entries", "policy:\n  exclude_fields: [email, na|me, id]", {"policy"},
       "exclude_fields", true, "", "na", {"email", "id"}},
      {"a rule word after its field",
       "entities:\n  c:\n    consistency:\n      - email ma|", {"entities", "c", "consistency"}, "", false, "email",
       "ma", {}},
      {"a rule's other field", "entities:\n  c:\n    consistency:\n      - email matches: na|",
       {"entities", "c", "consistency"}, "email matches", false, "", "na", {}},
      {"a rule's flow list", "entities:\n  c:\n    consistency:\n      - email matches: [a, |]",
       {"entities", "c", "consistency"}, "email matches", true, "", "", {"a"}},
      {"a caret in the leading spaces", "policy:\n|  rows: 5", {}, "", false, "", "", {"policy"}},
      {"one space in", "policy:\n |  rows: 5", {"policy"}, "", false, "", "", {}},
      {"a key led by a tab is at the top", "\tseed: x\n|", {}, "", false, "", "", {"seed"}},
      {"keys after the caret are taken too", "a:\n  b: 1\n  |\n  c: 2\nd: 3", {"a"}, "", false, "", "", {"b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const withCaret marked = Caret(c.text);
    const auto at = SpotOf(marked);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->mapping, c.mapping);
    EXPECT_EQ(at->key, c.key);
    EXPECT_EQ(at->listed, c.listed);
    EXPECT_EQ(at->rule, c.rule);
    EXPECT_EQ(at->typed, c.typed);
    EXPECT_EQ(at->taken, c.taken);
  }
}

TEST(Place, NoPlace) {
  const char* cases[] = {
      "# vers|",
      "seed: x # c|",
      "name: \"abc|",
      "name: 'a b|",
      "layers: [L1]|",
      "output: {format: csv}|",
      "seed:|",
      "locale: en U|",
      "policy:\n  layers:\n    - name: x\n      |",
      "policy:\n  layers:\n    - name: |",
      "policy:\n  layers:\n    - {a: |",
      "[a, |",
      "seed: x\n  |",
      "- |",
      "output:\n  format: c\"sv|",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(SpotOf(Caret(text)));
  }
}

TEST(Place, TheWordAroundTheCaret) {
  struct Case {
    std::string_view text;
    size_t from, to;
    bool keyed;
  } cases[] = {
      {"ver|sion", 0, 7, false},
      {"ver|sion: \"0.1\"", 0, 7, true},
      {"ver|sion  : x", 0, 7, true},
      {"ver|sion\t: x", 0, 7, false},
      {"  \xC5\xBC\xC3\xB3|\xC5\x82w: 1", 2, 6, true},
      {"output: {format: c|sv, dialect: x}", 17, 20, false},
      {"entities:\n  c:\n    consistency:\n      - email  m|at", 47, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const withCaret marked = Caret(c.text);
    const auto at = SpotOf(marked);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->from, c.from);
    EXPECT_EQ(at->to, c.to);
    EXPECT_EQ(at->keyed, c.keyed);
  }
}

}  // namespace
}  // namespace vesk::recipeyaml
