/*
 * Runs short JSON literals through the reader and compares what comes back: the tree, the place of
 * a value, or the exact wording of a failure. Tables of cases set each input beside its expected
 * message, so a change in wording or in how columns are counted shows up here. The outcome of a
 * parse is asserted before its tree or its error is read. Nodes point into the parsed document, so
 * the document stays in a local variable for as long as they are used.
 */
#include "internal/adapter/json/reader.h"

#include <gtest/gtest.h>

namespace vesk::json {
namespace {

TEST(Parse, FaultsArePlacedByLineAndColumn) {
  struct Case {
    std::string in;
    std::string said;
  };
  const Case cases[] = {
      {"", "line 1, column 1: the text ends before the value does"},
      {"   \n ", "line 2, column 2: the text ends before the value does"},
      {"{\"a\": 1,\n \"b\" 2}", "line 2, column 6: a colon belongs after the member name"},
      {"[1 2]", "line 1, column 4: a comma or a closing bracket belongs here"},
      {"{\"a\":1 \"b\":2}", "line 1, column 8: a comma or a closing brace belongs here"},
      {"{1:2}", "line 1, column 2: a member name in double quotes belongs here"},
      {"{\"a\":\n  tru}", "line 2, column 6: this cannot start a value"},
      {"[\"abc", "line 1, column 6: the text ends before the value does"},
      {"\"a\\x\"", "line 1, column 3: a text holds a control character or a backslash that starts no escape"},
      {"\"\\u12g4\"", "line 1, column 2: a \\u escape needs four hexadecimal digits"},
      {"[1.]", "line 1, column 4: a number has a point without digits after it"},
      {"{} x", "line 1, column 4: something other than white space follows the value"},
      {"{}{}", "line 1, column 3: something other than white space follows the value"},
      {std::string("{}\0{", 4), "line 1, column 3: something other than white space follows the value"},
      {std::string("[\0]", 3), "line 1, column 2: a NUL byte stands here"},
      {"\xef\xbb\xbf{}", "line 1, column 1: this cannot start a value"},
  };
  for (const auto& c : cases) {
    const auto doc = Parse(c.in);
    ASSERT_FALSE(doc) << c.in;
    EXPECT_EQ(doc.error().Text(), c.said) << c.in;
    // A malformed text has to come back as a plain failure, not as one that counts as a fault.
    EXPECT_FALSE(doc.error().IsFault());
  }
}

TEST(Parse, TreeKeepsOrderTextsNumbersAndPlaces) {
  const std::string in =
      "{\"s\": \"a\\\"\\\\\\u00e9\\ud83d\\ude42\",\n"
      " \"n\": -12.5e3, \"big\": 123456789012345678901234567890,\n"
      "  \"t\": true, \"f\": false, \"z\": null, \"l\": [1, [], {}], \"bad\": \"x\xffy\"}  \n";
  const auto doc = Parse(in);
  ASSERT_TRUE(doc) << doc.error().Text();
  const Node r = doc->Root();
  ASSERT_EQ(r.type(), Type::Object);
  ASSERT_EQ(r.size(), 8u);
  const char* names[] = {"s", "n", "big", "t", "f", "z", "l", "bad"};
  for (size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r.name(i), names[i]);
  EXPECT_EQ(r.at(0).text(), "a\"\\\xc3\xa9\xf0\x9f\x99\x82");
  EXPECT_EQ(r.at(1).text(), "-12.5e3");
  // Thirty digits fit in no 64-bit integer, so this holds only while numbers are kept as written
  // and converted on request.
  EXPECT_EQ(r.at(2).text(), "123456789012345678901234567890");
  EXPECT_TRUE(r.at(3).boolean());
  EXPECT_FALSE(r.at(4).boolean());
  EXPECT_TRUE(r.at(5).IsNull());
  EXPECT_EQ(r.at(6).size(), 3u);
  EXPECT_EQ(r.at(6).at(1).type(), Type::Array);
  EXPECT_EQ(r.at(6).at(2).type(), Type::Object);
  EXPECT_EQ(r.at(7).text(), "x\xef\xbf\xbdy");

  struct Where {
    Node node;
    Position want;
  };
  // Columns count bytes of the raw text, before escapes are decoded. On the second line a space,
  // the quoted n, a colon and a space fill columns 1 to 6, so -12.5e3 starts at column 7.
  const Where places[] = {
      {r, {1, 1}},
      {r.name_node(0), {1, 2}},
      {r.at(0), {1, 7}},
      {r.at(1), {2, 7}},
      {r.at(2), {2, 23}},
      {r.at(3), {3, 8}},
      {r.at(5), {3, 31}},
      {r.at(6), {3, 42}},
      {r.at(6).at(1), {3, 46}},
      {r.at(6).at(2), {3, 50}},
  };
  for (const auto& w : places) {
    EXPECT_EQ(w.node.position(), w.want) << w.want.line << ":" << w.want.column;
  }
}

TEST(Find, LenientAsACommonDecoder) {
  const auto doc = Parse(
      R"({"Seed": "a", "seed": "b", "LOCALE": "pl", "tag": "t", "tag": null, "KELVIN": 1, "x": null})");
  ASSERT_TRUE(doc);
  const Node r = doc->Root();
  EXPECT_EQ(r.Find("seed")->text(), "b");     // the last of the names that match counts
  EXPECT_EQ(r.Find("locale")->text(), "pl");  // letter case does not matter
  EXPECT_EQ(r.Find("tag")->text(), "t");      // null leaves the earlier value in place
  EXPECT_EQ(r.Find("\xe2\x84\xaa" "elvin")->text(), "1");  // Kelvin sign folds with k
  EXPECT_FALSE(r.Find("x"));                  // null alone counts as absent
  EXPECT_FALSE(r.Find("missing"));
  // A prefix of "seed" is no match; the whole name has to agree.
  EXPECT_FALSE(r.Find("se"));
  EXPECT_FALSE(r.at(0).Find("seed"));         // not an object

  const std::string_view known[] = {"seed", "locale", "tag", "kelvin"};
  // The index counts repeated members too: the two seeds, LOCALE, the two tags and KELVIN take 0
  // to 5, which leaves x at 6. Unlike Find, Unknown does not pass over a member written as null.
  EXPECT_EQ(r.Unknown(known), std::optional<size_t>(6));
  const std::string_view all[] = {"seed", "locale", "tag", "kelvin", "X"};
  EXPECT_EQ(r.Unknown(all), std::nullopt);
}

TEST(Typed, WrongTypesAndNumbersAreRefusedWithTheirPlace) {
  const auto doc = Parse("{\"a\": \"1\", \"b\": 1.0, \"c\": 1e2, \"d\": 9223372036854775808,\n"
                         "\"e\": -9223372036854775808, \"f\": [], \"g\": 0, \"h\": -0}");
  ASSERT_TRUE(doc);
  const Node r = doc->Root();
  struct Case {
    std::string member;
    std::string said;  // empty: read
  };
  // AsInt judges the spelling, not the value: 1.0 and 1e2 are whole in value but are refused for
  // their fraction and exponent. 9223372036854775808 is 2^63, one more than an int64_t holds,
  // while the same digits with a minus are exactly the smallest int64_t and are read.
  const Case cases[] = {
      {"a", "line 1, column 7: a text where a whole number belongs"},
      {"b", "line 1, column 17: the number 1.0 is not a whole number"},
      {"c", "line 1, column 27: the number 1e2 is not a whole number"},
      {"d", "line 1, column 37: the number 9223372036854775808 does not fit in a 64-bit whole number"},
      {"e", ""},
      {"f", "line 2, column 33: a list where a whole number belongs"},
      {"g", ""},
      {"h", ""},
  };
  for (const auto& c : cases) {
    const auto v = r.Find(c.member)->AsInt();
    if (c.said.empty()) {
      EXPECT_TRUE(v) << c.member;
    } else {
      ASSERT_FALSE(v) << c.member;
      EXPECT_EQ(v.error().Text(), c.said);
    }
  }
  EXPECT_EQ(*r.Find("e")->AsInt(), INT64_MIN);
  EXPECT_EQ(r.Find("g")->AsString().error().Text(), "line 2, column 42: a number where a text belongs");
  EXPECT_EQ(r.Find("f")->AsBool().error().Text(), "line 2, column 33: a list where a true or false belongs");
  EXPECT_TRUE(r.Expect(Type::Object));
}

TEST(Parse, NestingIsBoundedWithoutRecursion) {
  // Gives well-formed text of exactly the depth asked for, so nested(2) is "[[]]" and nothing but
  // the depth can make it fail.
  const auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(Parse(nested(kMaxDepth)));
  // One level too many fails at the bracket that opens it, the 10001st byte, before any closing
  // bracket is reached.
  const auto deeper = Parse(nested(kMaxDepth + 1));
  ASSERT_FALSE(deeper);
  EXPECT_EQ(deeper.error().Text(), "line 1, column 10001: the values nest more than 10000 levels deep");
  // Far past the bound, and unclosed: refused the same way, without a deep stack.
  EXPECT_FALSE(Parse(std::string(1'000'000, '[')));
}

TEST(ParseFirst, TellsWhatFollowsTheFirstValue) {
  struct Case {
    std::string in;
    bool more;
    std::string said;  // a reading failure of what follows
  };
  // Only the next token is examined, not a whole value: an unclosed "{" counts as more, whereas a
  // text or word that breaks off is a failure. For "{} trux" the word starts at column 4 and goes
  // wrong at the x, column 7.
  const Case cases[] = {
      {"{}", false, ""},
      {"{} \n\t", false, ""},
      {"{} {", true, ""},
      {"{}[", true, ""},
      {"{} 12", true, ""},
      {"{} \"x\"", true, ""},
      {"{} null", true, ""},
      {"{} x", false, "line 1, column 4: this cannot start a value"},
      {"{}\n ]", false, "line 2, column 2: this cannot start a value"},
      {"{} \"abc", false, "line 1, column 8: the text ends before the value does"},
      {"{} tru", false, "line 1, column 7: the text ends before the value does"},
      {"{} trux", false, "line 1, column 7: this cannot start a value"},
  };
  for (const auto& c : cases) {
    const auto doc = ParseFirst(c.in);
    ASSERT_TRUE(doc) << c.in;
    // Each input opens with "{}", so the first value ends at offset 2 whatever follows, and
    // MoreFollows starts from there.
    EXPECT_EQ(doc->End(), 2u);
    const auto more = MoreFollows(c.in, doc->End());
    if (c.said.empty()) {
      ASSERT_TRUE(more) << c.in;
      EXPECT_EQ(*more, c.more) << c.in;
    } else {
      ASSERT_FALSE(more) << c.in;
      EXPECT_EQ(more.error().Text(), c.said);
    }
  }
}

}  // namespace
}  // namespace vesk::json
