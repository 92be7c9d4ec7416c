/*
 * Covers the position operations from the inside out: first the choice of a middle and the code
 * points that may stand beside it, then the reading of the parameter and the building of the text.
 * A further test runs the same steps on the catalog's own examples, so the two cannot drift apart
 * unnoticed. The shared Unicode tables are checked at the end.
 */
#include "internal/adapter/mutators/position.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/text/text.h"

namespace vesk::mutators {
namespace {

TEST(Position, MiddleOf) {
  struct Case {
    const char* name;
    std::string value;
    std::optional<size_t> want;
  };
  // In "żółw" three two-byte letters and one ASCII letter put boundary 2 at byte 4. With four
  // emoji between "ab" and "cd", boundaries 1 and 7 of 8 are equally far from the middle and the
  // lower wins. After "a" and three marks, the one usable boundary lies between b and c, at 1 + 6
  // + 1 = 8 bytes. Literals such as "\xff" "abc" are split because a, b and c are hex digits and
  // would otherwise be read into the escape.
  const std::vector<Case> cases = {
      {"two letters", "ab", 1},
      {"even length", "abcdef", 3},
      {"odd length takes the boundary before the middle code point", "Maria", 2},
      {"one letter", "a", std::nullopt},
      {"empty", "", std::nullopt},
      {"punctuation is ordinary", "--", 1},
      {"emoji are not", "\U0001F600\U0001F600", std::nullopt},
      {"offsets are bytes", "żółw", 4},
      {"a combining mark stays with its letter", "e\u0301x", std::nullopt},
      {"Hangul letters are not ordinary", "한국어", std::nullopt},
      {"Thai letters are not ordinary", "ภาษา", std::nullopt},
      {"the nearest usable boundary, not the middle", "ab\U0001F600\U0001F600\U0001F600\U0001F600cd", 1},
      {"nearest after the middle when nothing nearer", "a\u0301\u0301\u0301bc", 8},
      {"spaces, digits and symbols", "1 + $", 2},
      {"invalid bytes are never ordinary", "a\xff\xfe" "b", std::nullopt},
      {"an invalid byte counts as one code point", "\xff" "abc", 2},
      {"modifier symbols are not ordinary", "^^", std::nullopt},
      {"controls are not ordinary", "a\tb", std::nullopt},
      {"Greek, Cyrillic and Han are", "αд中", 2},
      {"kana", "カタカナ", 6},
  };
  for (const Case& c : cases) EXPECT_EQ(middleOf(c.value), c.want) << c.name;
}

TEST(Position, Ordinary) {
  struct Case {
    char32_t cp;
    bool want;
  };
  // Modifier letters such as U+1D2C count as ordinary because they are Latin letters, while the
  // modifier symbol "^" does not. U+2153, a fraction, passes as a number. The last value lies
  // beyond the Unicode range and must be answered with false like any other code point.
  const std::vector<Case> cases = {
      {U'a', true},    {U'Z', true},    {U'7', true},     {U' ', true},    {U'.', true},     {U'+', true},
      {U'$', true},    {0x00A0, true},  {0x0661, true},   {0x05D0, true},  {0x0531, true},   {0x3042, true},
      {0x4E2D, true},  {0x2153, true},  {U'^', false},    {U'`', false},   {0x0301, false},  {0x1F642, false},
      {0x00A9, false}, {U'\n', false},  {0x200B, false},  {0xFEFF, false}, {0xFFFD, false},  {0xD55C, false},
      {0x0E01, false}, {0x0915, false}, {0x1D2C, true},   {0x02B0, true},  {0x110000, false},
  };
  // The cast makes the failure message show the code point as a number; a char32_t cannot be
  // streamed to a narrow stream in C++20.
  for (const Case& c : cases) EXPECT_EQ(ordinary(c.cp), c.want) << std::hex << static_cast<uint32_t>(c.cp);
}

TEST(Position, PositionOf) {
  struct Case {
    const char* name;
    mutator::Parameters params;
    std::string position, refusal;
  };
  // Also expected for a whole number or a null: a parameter that holds no text is treated as if it
  // were not given.
  const std::string missing = "no position was given, so nothing says where in the value to put it";
  // The last case holds a quotation mark and a line break; both come back escaped, so the reason
  // stays on one line.
  const std::vector<Case> cases = {
      {"start", {{"position", std::string("start")}}, "start", ""},
      {"middle", {{"position", std::string("middle")}}, "middle", ""},
      {"end", {{"position", std::string("end")}}, "end", ""},
      {"missing", {}, "", missing},
      {"a whole number", {{"position", int64_t{3}}}, "", missing},
      {"null", {{"position", std::monostate{}}}, "", missing},
      {"capitalised", {{"position", std::string("Middle")}}, "", "the position \"Middle\" is none of start, middle or end"},
      {"escaped", {{"position", std::string("a\"b\n")}}, "", "the position \"a\\\"b\\n\" is none of start, middle or end"},
  };
  for (const Case& c : cases) {
    const auto [position, refusal] = positionOf(c.params);
    EXPECT_EQ(position, c.position) << c.name;
    EXPECT_EQ(refusal, c.refusal) << c.name;
  }
}

TEST(Position, Placed) {
  // Written out again because the constant in the implementation is local to its source file; the
  // two texts must be changed together.
  const std::string noMiddle =
      "the value has no place inside it with an ordinary letter, digit, space or punctuation mark on each side, so "
      "there is no middle this build can be sure of";
  struct Case {
    std::string value, position, want, refusal;
  };
  // The empty value shows the difference between the positions: start and end need nothing to
  // stand on and give just the insertion, while the middle is refused. Broken bytes pass through
  // unchanged, and in "\xff" "abc" the invalid byte counts as one of four code points, so the cut
  // falls between a and b.
  const std::vector<Case> cases = {
      {"abcdef", "middle", "abc|def", ""},
      {"Maria", "middle", "Ma|ria", ""},
      {"Maria", "start", "|Maria", ""},
      {"Maria", "end", "Maria|", ""},
      {"", "start", "|", ""},
      {"", "end", "|", ""},
      {"", "middle", "", noMiddle},
      {"한국어", "middle", "", noMiddle},
      {"a\xff", "end", "a\xff|", ""},
      {"\xff" "abc", "middle", "\xff" "a|bc", ""},
  };
  for (const Case& c : cases) {
    const auto [value, refusal] = placed(c.value, "|", c.position);
    EXPECT_EQ(value, c.want) << c.value << " " << c.position;
    EXPECT_EQ(refusal, c.refusal) << c.value << " " << c.position;
  }
}

// The catalog's examples of insertion damage agree with where the position
// operations put the insertion.
TEST(Position, AgreesWithTheBuiltInExamples) {
  const auto c = catalogyaml::Load();
  // Stops here on a failed load, because the catalog is dereferenced below.
  ASSERT_TRUE(c.has_value()) << c.error().Text();
  struct Case {
    const char* id;
    std::string insertion;
  };
  // The insertions are given here, next to the identifiers, and must equal the characters the
  // catalog shows in its examples.
  for (const Case& k : {Case{"UNI.emoji.basic", "\U0001F642"}, Case{"UNI.zero_width.space", "\u200B"}}) {
    const auto e = c->Lookup(k.id);
    ASSERT_TRUE(e.has_value()) << k.id;
    mutator::Parameters::Map params;
    // A default can be one of several types, and the visit copies whichever it holds into the map
    // under the parameter's name. The position thus comes from the catalog and not from this test.
    for (const auto& p : e->Parameters) std::visit([&](const auto& v) { params[p.Name] = v; }, p.Default);
    const auto [position, refusal] = positionOf(params);
    // Must stop the test: after a refusal the position is empty, and placed would take that for
    // the middle.
    ASSERT_EQ(refusal, "") << k.id;
    EXPECT_EQ(placed(e->Example.Before, k.insertion, position).first, e->Example.After) << k.id;
  }
}

TEST(Tables, CapitalModifiers) {
  const auto& m = capitalModifiers();
  // Together with the loop below, which finds 26 - 4 = 22 capitals present, this count rules out
  // keys other than A to Z.
  EXPECT_EQ(m.size(), 22u);
  for (char32_t letter = U'A'; letter <= U'Z'; ++letter) {
    const bool none = letter == U'S' || letter == U'X' || letter == U'Y' || letter == U'Z';
    // A missing key has to end the test here, since at() would throw on it.
    ASSERT_EQ(m.contains(letter), !none) << static_cast<char>(letter);
    // Every target is a modifier letter: raised, and not an ordinary capital.
    if (!none) {
      EXPECT_EQ(unicode::CategoryOf(m.at(letter)), unicode::Category::Lm) << static_cast<char>(letter);
    }
  }
  EXPECT_EQ(m.at(U'C'), char32_t{0xA7F2});
  EXPECT_EQ(m.at(U'V'), char32_t{0x2C7D});
  EXPECT_EQ(m.at(U'W'), char32_t{0x1D42});
}

TEST(Tables, TurkishCounterpartsAndStandaloneScripts) {
  EXPECT_EQ(turkishCounterparts(), (std::map<char32_t, char32_t>{{U'i', 0x0131}, {U'I', 0x0130}}));
  using S = unicode::Script;
  // The order is compared too, so reordering the scripts fails even though membership is
  // unchanged.
  EXPECT_THAT(standalone(), ::testing::ElementsAre(S::Latin, S::Greek, S::Cyrillic, S::Armenian, S::Hebrew, S::Arabic,
                                                   S::Han, S::Hiragana, S::Katakana));
}

}  // namespace
}  // namespace vesk::mutators
