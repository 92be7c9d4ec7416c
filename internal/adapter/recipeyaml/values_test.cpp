// The value readers, each through a key that uses it, with every message.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "internal/adapter/recipeyaml/print_test.h"
#include "internal/adapter/recipeyaml/recipeyaml.h"

namespace vesk::recipeyaml {
namespace {

using recipe::Problem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string Repeat(std::string_view piece, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// A recipe of one field f that holds type: text and then the lines given,
// each indented under the field; the first of them stands on line 7.
std::string InField(std::string_view lines) {
  std::string out =
      "version: \"0.1\"\n"
      "entities:\n"
      "  t:\n"
      "    fields:\n"
      "      f:\n"
      "        type: text\n";
  size_t at = 0;
  while (at < lines.size()) {
    const size_t end = std::min(lines.find('\n', at), lines.size());
    out += "        ";
    out += lines.substr(at, end - at);
    out += '\n';
    at = end + 1;
  }
  return out;
}

// The same field at the end of a recipe whose first line is the one given.
std::string AtTop(std::string_view line) { return std::string(line) + "\n" + InField(""); }

const std::string kF = "entities.t.fields.f";
const std::string kQuoteIt = "put the value in quotes, because YAML reads 010 as 8 and 1.0 as 1";

const recipe::Field& OnlyField(const Result& r) { return r.Recipe.Entities.at(0).Fields.at(0); }

struct Case {
  std::string name, text;
  std::vector<Problem> want;
};

void ExpectEach(std::span<const Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(Decode(c.text).Problems, c.want) << c.name;
}

TEST(Text, EveryKindOfValueThatIsNotText) {
  const std::string single = "the value has to be a single piece of text";
  auto number = [&](std::string shown) {
    return std::vector<Problem>{{"name", "the value has to be text and YAML read " + shown + " as a number", "", kQuoteIt, 1}};
  };
  const Case cases[] = {
      {"text", AtTop("name: shop"), {}},
      {"quoted number", AtTop("name: \"12\""), {}},
      {"empty quotes", AtTop("name: ''"), {}},
      {"missing", AtTop("name:"), {{"name", "the value is missing", "", "write the value or remove the line", 1}}},
      {"tilde", AtTop("name: ~"), {{"name", "the value is missing", "", "write the value or remove the line", 1}}},
      {"boolean", AtTop("name: yes"),
       {{"name", "the value has to be text and YAML read it as true or false", "", kQuoteIt, 1}}},
      {"list", AtTop("name: [a]"), {{"name", single, "", "", 1}}},
      {"section", AtTop("name: {a: b}"), {{"name", single, "", "", 1}}},
      {"whole number", AtTop("name: 12"), number("12")},
      {"negative", AtTop("name: -3"), number("-3")},
      {"beyond int64", AtTop("name: 18446744073709551615"), number("18446744073709551615")},
      {"beyond uint64", AtTop("name: 99999999999999999999"), number("1e+20")},
      {"decimal", AtTop("name: 1.50"), number("1.5")},
      {"a million", AtTop("name: 1000000.0"), number("1e+06")},
      {"below a ten-thousandth", AtTop("name: 0.00001"), number("1e-05")},
      {"a ten-thousandth", AtTop("name: 0.0001"), number("0.0001")},
      {"infinity", AtTop("name: -.inf"), number("-Inf")},
      {"not a number", AtTop("name: .nan"), number("NaN")},
  };
  ExpectEach(cases);
}

TEST(Keys, KeysThatAreNotTextAreRefusedAtTheirSection) {
  const std::string hint = kQuoteIt;
  const Case cases[] = {
      {"number at the top", AtTop("1: x"), {{"", "the key 1 is not text", "", hint, 0}}},
      {"1.0 is 1", AtTop("1.0: x"), {{"", "the key 1 is not text", "", hint, 0}}},
      {"boolean", AtTop("on: x"), {{"", "the key true is not text", "", hint, 0}}},
      {"null", AtTop("null: x"), {{"", "the key  is not text", "", hint, 0}}},
      {"a list as key", "? [a, {b: c}]\n: x\n" + InField(""), {{"", "the key [a, {b: c}] is not text", "", hint, 0}}},
      {"in a field", InField("5: x"), {{kF, "the key 5 is not text", "", hint, 5}}},
      {"in the entities", "version: \"0.1\"\nentities:\n  true: {}\n", {{"entities", "the key true is not text", "", hint, 2}}},
      {"quoted numbers are text", AtTop("\"1\": x"),
       {{"1", "the recipe has no such key", "version, seed, locale, name, tag, entities, output, policy",
         "remove the line or check the spelling", 1}}},
  };
  ExpectEach(cases);
}

TEST(Keys, AKeyNestedAsDeepAsTheSizeAllowsIsShownWithoutRecursion) {
  std::string text(InField(""));
  while (text.size() < MaxSize - 8) text += "? ";
  text += "x\n";
  const Result r = Decode(text);
  ASSERT_EQ(r.Problems.size(), 1u);
  EXPECT_EQ(r.Problems[0].What, "the key " + Repeat("{", 192) + "... (shortened)");
}

TEST(OneOf, WordsOfAFixedList) {
  const Case cases[] = {
      {"known", AtTop("locale: pl-PL"), {}},
      {"case counts", AtTop("locale: EN-us"), {{"locale", "this build does not know EN-us", "en-US, pl-PL", "", 1}}},
      {"empty is a word outside the list", AtTop("locale: ''"), {{"locale", "this build does not know ", "en-US, pl-PL", "", 1}}},
      {"not text", AtTop("locale: 5"), {{"locale", "the value has to be text and YAML read 5 as a number", "", kQuoteIt, 1}}},
      {"unit", InField("counted_in: runes\nmax_length: 5"),
       {{kF + ".counted_in", "this build does not know runes", "characters, bytes, graphemes", "", 7}}},
  };
  ExpectEach(cases);
  EXPECT_EQ(Decode(AtTop("locale: EN-us")).Recipe.Locale, "en-US");  // refused, so the default
  EXPECT_EQ(Decode(AtTop("locale: pl-PL")).Recipe.Locale, "pl-PL");
}

TEST(Mapping, SectionsThatAreNotSections) {
  const Case cases[] = {
      {"missing", AtTop("output:"), {{"output", "the section is empty", "", "fill it in or remove it", 1}}},
      {"text", AtTop("output: csv"), {{"output", "this has to be a section with keys under it", "", "", 1}}},
      {"list", AtTop("output: [csv]"), {{"output", "this has to be a section with keys under it", "", "", 1}}},
      {"an empty section is a section", AtTop("output: {}"), {}},
  };
  ExpectEach(cases);
}

TEST(Sequence, ListsThatAreNotLists) {
  const std::string rules = "entities:\n  t:\n    fields:\n      f: {type: text}\n    consistency:";
  const Case cases[] = {
      {"missing", "version: \"0.1\"\n" + rules + "\n",
       {{"entities.t.consistency", "the list is empty", "", "fill it in or remove it", 6}}},
      {"text", "version: \"0.1\"\n" + rules + " rules\n",
       {{"entities.t.consistency", "this has to be a list", "", "write each entry on its own line starting with a dash",
         6}}},
      {"empty", "version: \"0.1\"\n" + rules + " []\n", {}},
  };
  ExpectEach(cases);
}

TEST(List, EntriesThatAreNotTextAreLeftOut) {
  const std::string start = "version: \"0.1\"\npolicy:\n  layers: L1\n  exclude_fields:\n";
  const Result r = Decode(start + "    - a\n    - 5\n    - [b]\n    - c\n" + InField("").substr(15));
  EXPECT_EQ(r.Problems,
            (std::vector<Problem>{
                {"policy.exclude_fields[1]", "the value has to be text and YAML read 5 as a number", "", kQuoteIt, 6},
                {"policy.exclude_fields[2]", "the value has to be a single piece of text", "", "", 7}}));
  EXPECT_THAT(r.Recipe.Policy.ExcludeFields, ElementsAre("a", "c"));
}

TEST(ListOrOne, OneTextIsAListOfOne) {
  const std::string field = InField("").substr(15);
  EXPECT_THAT(Decode("version: \"0.1\"\npolicy:\n  layers: L1\n" + field).Recipe.Policy.Layers, ElementsAre("L1"));
  EXPECT_THAT(Decode("version: \"0.1\"\npolicy:\n  layers: [L1, L2]\n" + field).Recipe.Policy.Layers,
              ElementsAre("L1", "L2"));
  EXPECT_EQ(Decode("version: \"0.1\"\npolicy:\n  layers: true\n" + field).Problems,
            (std::vector<Problem>{
                {"policy.layers", "the policy names no layers, so it orders no damage",
                 "one or more of L0, L1, L2, L3, L4, L5, SEC, UNI, REV",
                 "name the lines of defence to attack, or remove the policy section", 3},
                {"policy.layers", "the value has to be text and YAML read it as true or false", "", kQuoteIt, 3}}));
}

TEST(ValueList, DistinctNonEmptyTextsAndAListPresentWhateverItHolds) {
  struct ListCase {
    std::string name, lines;
    std::vector<Problem> want;
    std::vector<std::string> kept;
  };
  const std::string empty_hint = "write the values the field draws from, or remove values";
  const ListCase cases[] = {
      {"kept in order", "values: [b, a, c]", {}, {"b", "a", "c"}},
      {"a repetition at its own place", "values: [a, b, a]",
       {{kF + ".values[2]", "the list names \"a\" twice", "each value once", "remove the second one", 7}},
       {"a", "b"}},
      {"each entry on its own line", "values:\n  - a\n  - \"\"\n  - a",
       {{kF + ".values[1]", "the entry is empty", "a value of at least one character",
         "remove it, and give the field a share under empty if some rows should be blank", 9},
        {kF + ".values[2]", "the list names \"a\" twice", "each value once", "remove the second one", 10}},
       {"a"}},
      {"quotes escaped", "values: ['a\"b', 'a\"b']",
       {{kF + ".values[1]", "the list names \"a\\\"b\" twice", "each value once", "remove the second one", 7}},
       {"a\"b"}},
      {"empty", "values: []", {{kF + ".values", "the list of values is empty", "at least one value", empty_hint, 7}}, {}},
      {"quoted numbers", "values: [\"1\", \"2\"]", {}, {"1", "2"}},
      {"bare numbers", "values: [1, 2]",
       {{kF + ".values[0]", "the value has to be text and YAML read 1 as a number", "", kQuoteIt, 7},
        {kF + ".values[1]", "the value has to be text and YAML read 2 as a number", "", kQuoteIt, 7}},
       {}},
      {"missing", "values:", {{kF + ".values", "the list is empty", "", "fill it in or remove it", 7}}, {}},
      {"not a list", "values: a", {{kF + ".values", "this has to be a list", "", "write each entry on its own line starting with a dash", 7}}, {}},
  };
  for (const ListCase& c : cases) {
    const Result r = Decode(InField(c.lines));
    EXPECT_EQ(r.Problems, c.want) << c.name;
    ASSERT_TRUE(OnlyField(r).Values.has_value()) << c.name;
    EXPECT_EQ(*OnlyField(r).Values, c.kept) << c.name;
  }
  EXPECT_FALSE(OnlyField(Decode(InField(""))).Values.has_value());
}

TEST(Flag, OnlyTrueOrFalse) {
  const Problem refused{kF + ".unique", "this has to be true or false", "true, false", "write it without quotes", 7};
  const Case cases[] = {
      {"true", InField("unique: true"), {}},
      {"yes is true", InField("unique: yes"), {}},
      {"quoted", InField("unique: \"true\""), {refused}},
      {"a number", InField("unique: 1"), {refused}},
      {"missing", InField("unique:"), {refused}},
  };
  ExpectEach(cases);
  EXPECT_TRUE(OnlyField(Decode(InField("unique: yes"))).Unique);
  EXPECT_FALSE(OnlyField(Decode(InField("unique: \"true\""))).Unique);
  EXPECT_TRUE(OnlyField(Decode(InField("required: On"))).Required);
}

TEST(Share, TextEndingInAPercentSign) {
  struct ShareCase {
    std::string written;
    std::optional<double> read;  // none: refused with what
    std::string what, allowed = "a share such as 15%", hint = "";
  };
  const std::string sign = "the share has to end with a percent sign";
  const std::string nan = "the share is not a number";
  const std::string uncountable = "the share is not a number that can be counted with";
  const std::string plain = "write a plain number between 0 and 100 followed by a percent sign";
  const std::string outside = "the share is outside nought to a hundred percent";
  const ShareCase cases[] = {
      {"15%", 15, ""},
      {"0%", 0, ""},
      {"100%", 100, ""},
      {"12.5%", 12.5, ""},
      {"+1e1%", 10, ""},
      {"\"15\"", std::nullopt, sign},
      {"''", std::nullopt, sign},
      {"'15 %'", std::nullopt, nan},
      {"'%'", std::nullopt, nan},
      {"abc%", std::nullopt, nan},
      {"0x10%", std::nullopt, nan},
      {"INF%", std::nullopt, uncountable, "a share such as 15%", plain},
      {"-Infinity%", std::nullopt, uncountable, "a share such as 15%", plain},
      {"nan%", std::nullopt, uncountable, "a share such as 15%", plain},
      {"1e999%", std::nullopt, uncountable, "a share such as 15%", plain},
      {"-1%", std::nullopt, outside},
      {"100.5%", std::nullopt, outside},
  };
  for (const ShareCase& c : cases) {
    const Result r = Decode(InField("empty: " + c.written));
    const recipe::Field& f = OnlyField(r);
    if (c.read) {
      EXPECT_THAT(r.Problems, IsEmpty()) << c.written;
      EXPECT_TRUE(f.HasEmptyShare) << c.written;
      EXPECT_EQ(f.EmptyShare, *c.read) << c.written;
    } else {
      EXPECT_EQ(r.Problems, (std::vector<Problem>{{kF + ".empty", c.what, c.allowed, c.hint, 7}})) << c.written;
      EXPECT_FALSE(f.HasEmptyShare) << c.written;
    }
  }
  // A bare number is the text reader's problem.
  EXPECT_EQ(Decode(InField("empty: 15")).Problems,
            (std::vector<Problem>{{kF + ".empty", "the value has to be text and YAML read 15 as a number", "", kQuoteIt, 7}}));
}

TEST(Count, WholeNumbersExactTo2To53) {
  struct CountCase {
    std::string written;
    int64_t read;
    std::vector<Problem> want;
  };
  const std::string at = "entities.t.count";
  const Problem notWhole{at, "the number of rows has to be a whole number", "", "write it without quotes, such as count: 100", 4};
  const Problem tooLarge{at, "the number of rows is larger than this build can hold", "a whole number this build can count to",
                         "write a number of rows that a machine could produce", 4};
  const CountCase cases[] = {
      {"100", 100, {}},
      {"0", 0, {}},
      {"100.0", 100, {}},
      {"1e3", 1000, {}},
      {"9007199254740992.0", 9007199254740992, {}},
      {"-9007199254740992.0", 0, {{at, "the number of rows is below zero", "zero or more", "", 4}}},
      {"9223372036854775807", 9223372036854775807, {}},
      {"9007199254740994.0", 0, {tooLarge}},
      {"18446744073709551615", 0, {tooLarge}},
      {"99999999999999999999", 0, {tooLarge}},
      {"1.5", 0, {notWhole}},
      {"\"100\"", 0, {notWhole}},
      {".inf", 0, {notWhole}},
      {"true", 0, {notWhole}},
      {"", 0, {notWhole}},
      {"[1]", 0, {notWhole}},
      {"-1", 0, {{at, "the number of rows is below zero", "zero or more", "", 4}}},
  };
  for (const CountCase& c : cases) {
    const Result r = Decode("version: \"0.1\"\nentities:\n  t:\n    count: " + c.written + "\n    fields: {f: {type: text}}\n");
    EXPECT_EQ(r.Problems, c.want) << c.written;
    EXPECT_EQ(r.Recipe.Entities.at(0).Count, c.read) << c.written;
    EXPECT_TRUE(r.Recipe.Entities.at(0).HasCount) << c.written;  // written, usable or not
  }
  EXPECT_FALSE(Decode(InField("")).Recipe.Entities.at(0).HasCount);
}

TEST(MaxLength, FromOneToAMillion) {
  struct LengthCase {
    std::string written;
    std::optional<int64_t> read;
    std::string what, allowed = "", hint = "";
  };
  const LengthCase cases[] = {
      {"30", 30, ""},
      {"1", 1, ""},
      {"1000000", 1000000, ""},
      {"1000000.0", 1000000, ""},
      {"1000001", std::nullopt, "the maximum length is larger than this build will build a value to reach",
       "a whole number up to 1000000",
       "a column this wide is more than a test dataset can carry, so write the limit the system under test actually "
       "declares"},
      {"0", std::nullopt, "the maximum length is not above zero", "one or more",
       "remove the limit instead, because no value can be shorter than nothing"},
      {"-5", std::nullopt, "the maximum length is not above zero", "one or more",
       "remove the limit instead, because no value can be shorter than nothing"},
      {"\"30\"", std::nullopt, "the maximum length has to be a whole number", "",
       "write it without quotes, such as max_length: 30"},
      {"2.5", std::nullopt, "the maximum length has to be a whole number", "",
       "write it without quotes, such as max_length: 30"},
      {"1e300", std::nullopt, "the maximum length is larger than this build can hold",
       "a whole number this build can count to", "write a limit a value could actually reach"},
  };
  for (const LengthCase& c : cases) {
    const Result r = Decode(InField("max_length: " + c.written));
    const recipe::Field& f = OnlyField(r);
    if (c.read) {
      EXPECT_THAT(r.Problems, IsEmpty()) << c.written;
      EXPECT_TRUE(f.HasMaxLength);
      EXPECT_EQ(f.MaxLength, *c.read);
    } else {
      EXPECT_EQ(r.Problems, (std::vector<Problem>{{kF + ".max_length", c.what, c.allowed, c.hint, 7}})) << c.written;
      EXPECT_FALSE(f.HasMaxLength) << c.written;
      EXPECT_EQ(f.MaxLength, 0) << c.written;
    }
  }
}

TEST(Bound, NumbersStoredAsPlainDecimalText) {
  struct BoundCase {
    std::string written;
    std::string stored;  // empty: refused with what
    std::string what, allowed = "a number such as 1 or 99.99",
                      hint = "write it in plain digits without quotes, such as max_value: 100";
  };
  const BoundCase cases[] = {
      {"0.1", "0.1", ""},
      {"99.99", "99.99", ""},
      {"1e-7", "0.0000001", ""},
      {"1.5e6", "1500000", ""},
      {"-3", "-3", ""},
      {"+7", "7", ""},
      {"-0.5", "-0.5", ""},
      {"10000000000000", "10000000000000", ""},
      {"18446744073709551615", "18446744073709551615", ""},
      {"9999999999999.5", "9999999999999.5", ""},
      {"1e13", "", "a number this large is read exactly only when it is written without a decimal point",
       "a whole number, or a number with a point below 10000000000000",
       "write it as a whole number, or write a smaller bound"},
      {"-10000000000000.0", "", "a number this large is read exactly only when it is written without a decimal point",
       "a whole number, or a number with a point below 10000000000000",
       "write it as a whole number, or write a smaller bound"},
      {"99999999999999999999", "", "a number this large is read exactly only when it is written without a decimal point",
       "a whole number, or a number with a point below 10000000000000",
       "write it as a whole number, or write a smaller bound"},
      {"\"5\"", "", "the bound has to be a number and the recipe gives the text \"5\""},
      {"'a\"b'", "", "the bound has to be a number and the recipe gives the text \"a\\\"b\""},
      {".nan", "", "the bound has to be a number and YAML read NaN"},
      {"-.inf", "", "the bound has to be a number and YAML read -Inf"},
      {"", "", "the value is missing", "a number such as 1 or 99.99", "write the number or remove the line"},
      {"true", "", "the bound has to be a single number"},
      {"[1]", "", "the bound has to be a single number"},
      {"{a: 1}", "", "the bound has to be a single number"},
  };
  for (const BoundCase& c : cases) {
    const Result r = Decode(InField("max_value: " + c.written));
    const recipe::Field& f = OnlyField(r);
    EXPECT_EQ(f.MaxValue, c.stored) << c.written;
    if (c.stored.empty()) {
      EXPECT_EQ(r.Problems, (std::vector<Problem>{{kF + ".max_value", c.what, c.allowed, c.hint, 7}})) << c.written;
    } else {
      EXPECT_THAT(r.Problems, IsEmpty()) << c.written;
    }
  }
  EXPECT_EQ(OnlyField(Decode(InField("min_value: 0.25"))).MinValue, "0.25");
}

TEST(Settings, AnyOtherFieldKeyIsASettingInPlainFormWithANote) {
  const std::string reason =
      "nothing asked the generator whether it takes this setting. A misspelling of type, generator, expression, "
      "unique, required, max_length, counted_in, empty, values, min_value, max_value also lands here";
  const Result r = Decode(InField(
      "pattern: AB-###\n"
      "n: 5\n"
      "x: 1.50\n"
      "big: 1000000.0\n"
      "small: 0.00001\n"
      "on_off: yes\n"
      "none:\n"
      "uniqe: true\n"
      "l: [a, [b, 2], {k: v}, []]\n"
      "m: {a: 1, b: [2], c: {}, d: }\n"
      "blocks:\n"
      "  - a\n"
      "  - k: v\n"
      "    w: [x]"));
  EXPECT_THAT(r.Problems, IsEmpty());
  EXPECT_EQ(OnlyField(r).Parameters, (std::vector<recipe::Parameter>{{"pattern", "AB-###"},
                                                                      {"n", "5"},
                                                                      {"x", "1.5"},
                                                                      {"big", "1e+06"},
                                                                      {"small", "1e-05"},
                                                                      {"on_off", "true"},
                                                                      {"none", ""},
                                                                      {"uniqe", "true"},
                                                                      {"l", "[a, [b, 2], {k: v}, []]"},
                                                                      {"m", "{a: 1, b: [2], c: {}, d: }"},
                                                                      {"blocks", "[a, {k: v, w: [x]}]"}}));
  ASSERT_EQ(r.Unchecked.size(), 11u);
  // Sorted by place: big comes first.
  EXPECT_EQ(r.Unchecked[0], (recipe::Unchecked{kF + ".big", "the setting big", reason}));
  EXPECT_EQ(r.Recipe.Unchecked, r.Unchecked);
}

TEST(Settings, ASettingNestedDeepIsWrittenOutWithoutRecursion) {
  // Each "? " opens a mapping whose key is the next one.
  std::string value;
  while (value.size() < MaxSize - 200) value += "? ";
  const size_t depth = value.size() / 2;
  const Result r = Decode(InField("deep:\n  " + value + "x"));
  ASSERT_THAT(r.Problems, IsEmpty());
  EXPECT_EQ(OnlyField(r).Parameters.at(0).Value, Repeat("{", depth) + "x" + Repeat(": }", depth));
}

}  // namespace
}  // namespace vesk::recipeyaml
