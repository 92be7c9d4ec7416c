/*
 * Checks how places in a recipe text get their line numbers, and how problems and notes are
 * recorded, shortened, sorted and handed over. The line tests give a parsed tree to linesIn, or
 * run Decode to see the lines arrive in the problems. The recording and finishing tests drive a
 * reader by hand, so its line map is absent unless a test sets it. A reader serves one result,
 * which moves its lists out.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "internal/adapter/recipeyaml/reader.h"
#include "internal/adapter/recipeyaml/print_test.h"

namespace vesk::recipeyaml {
namespace {

using recipe::Problem;
using ::testing::ElementsAre;
using ::testing::Pair;

yaml::File MustParse(std::string_view text) {
  auto f = yaml::Parse(text);
  EXPECT_TRUE(f.has_value()) << text;
  return f ? std::move(*f) : yaml::File{};
}

TEST(Lines, EveryKeyAndListEntryWithItsLine) {
  const yaml::File f = MustParse(
      "version: \"0.1\"\n"                        // 1
      "entities:\n"                               // 2
      "  customer:\n"                             // 3
      "    fields:\n"                             // 4
      "      status:\n"                           // 5
      "        values:\n"                         // 6
      "          - a\n"                           // 7
      "          -\n"                             // 8: no token, no line
      "          - c\n"                           // 9
      "    consistency:\n"                        // 10
      "      - first matches: [gender, age]\n"    // 11
      "    \"quoted key\": {inner: [x,\n"          // 12
      "      y]}\n");                             // 13
  EXPECT_THAT(linesIn(f), ElementsAre(Pair("entities", 2), Pair("entities.customer", 3),
                                      Pair("entities.customer.consistency", 10),
                                      Pair("entities.customer.consistency[0]", 11),
                                      Pair("entities.customer.consistency[0].first matches", 11),
                                      Pair("entities.customer.consistency[0].first matches[0]", 11),
                                      Pair("entities.customer.consistency[0].first matches[1]", 11),
                                      Pair("entities.customer.fields", 4), Pair("entities.customer.fields.status", 5),
                                      Pair("entities.customer.fields.status.values", 6),
                                      Pair("entities.customer.fields.status.values[0]", 7),
                                      Pair("entities.customer.fields.status.values[2]", 9),
                                      Pair("entities.customer.quoted key", 12),
                                      Pair("entities.customer.quoted key.inner", 12),
                                      Pair("entities.customer.quoted key.inner[0]", 12),
                                      Pair("entities.customer.quoted key.inner[1]", 13), Pair("version", 1)));
}

TEST(Lines, PlacesMetTwiceAndValuesNotEntered) {
  struct Case {
    std::string name, text;
    std::vector<std::pair<std::string, int64_t>> want;
  };
  const Case cases[] = {
      {"a key with a point beside a section", "a.b: 1\na:\n  b: 2\n  c: 3\n", {{"a", 2}, {"a.c", 4}}},
      {"a key with brackets beside a list", "x[0]: 1\nx: [7]\n", {{"x", 2}}},
      {"every document", "a: 1\n---\na: 2\nb: 3\n", {{"b", 4}}},
      {"anchored and tagged values are not entered", "a: &x {b: 1}\nc: !!map {d: 1}\ne: !!seq [1]\nf: {g: 1}\n",
       {{"a", 1}, {"c", 2}, {"e", 3}, {"f", 4}, {"f.g", 4}}},
      {"an anchored body", "--- &top\na: 1\n", {}},
      {"collection keys are not entered", "? [k]\n: {v: 1}\nz: 1\n", {{"z", 3}}},
      {"a scalar body", "word\n", {}},
  };
  for (const Case& c : cases) {
    const Lines got = linesIn(MustParse(c.text));
    const std::vector<std::pair<std::string, int64_t>> listed(got.begin(), got.end());
    EXPECT_EQ(listed, c.want) << c.name;
  }
}

TEST(Lines, LinesCountFromTheTextWithoutItsMark) {
  const Result r = Decode("\xEF\xBB\xBFversion: \"0.1\"\r\n\r\nnope: 1\r\n");
  EXPECT_THAT(r.Lines, ElementsAre(Pair("nope", 3), Pair("version", 1)));
  ASSERT_EQ(r.Problems.size(), 2u);
  EXPECT_EQ(r.Problems[0].Where, "entities");  // not written, so no line
  EXPECT_EQ(r.Problems[0].Line, 0);
  EXPECT_EQ(r.Problems[1].Where, "nope");
  EXPECT_EQ(r.Problems[1].Line, 3);
}

TEST(Lines, APlaceMetTwiceGetsNoLineInItsProblem) {
  // The top-level key "a.b" and the key b under a share one place.
  const Result r = Decode("version: \"0.1\"\na.b: 1\na: {b: 2}\n");
  EXPECT_THAT(r.Problems, ElementsAre(::testing::Field(&Problem::Where, "a"), ::testing::Field(&Problem::Where, "a.b"),
                                      ::testing::Field(&Problem::Where, "entities")));
  EXPECT_EQ(r.Problems[0].Line, 3);
  EXPECT_EQ(r.Problems[1].Line, 0);
}

// The letter ą takes two bytes in UTF-8, so at200 is 400 bytes long and stays whole only when
// characters are counted.
TEST(Recording, TextsAreShortenedAt200CodePoints) {
  std::string at200, at201;
  for (int i = 0; i < 200; ++i) at200 += "ą";
  at201 = at200 + "b";
  const std::string cut = at200 + "... (shortened)";
  reader r;
  r.report(at201, at201, at201, at201);
  r.report(at200, at200, at200, at200);
  r.reportOn("x", 7, std::string(199, 'w') + "\xFF\xFF", "", "");
  r.note(at201, at201, at201);
  EXPECT_EQ(r.problems[0], (Problem{cut, cut, cut, cut, 0}));
  EXPECT_EQ(r.problems[1], (Problem{at200, at200, at200, at200, 0}));
  // An invalid byte counts as one character.
  EXPECT_EQ(r.problems[2].What, std::string(199, 'w') + "\xFF... (shortened)");
  EXPECT_EQ(r.problems[2].Line, 7);
  EXPECT_EQ(r.unchecked[0], (recipe::Unchecked{cut, cut, cut}));
}

TEST(Recording, ReportTakesTheLineOfItsPlace) {
  reader r;
  r.report("a", "before parsing", "", "");
  r.lines = Lines{{"a", 4}, {"a.b", 5}};
  r.report("a.b", "x", "", "");
  r.report("a.c", "x", "", "");
  EXPECT_EQ(r.problems[0].Line, 0);
  EXPECT_EQ(r.problems[1].Line, 5);
  EXPECT_EQ(r.problems[2].Line, 0);
}

TEST(Finishing, SortedByPlaceThenTextByteByByteAndStable) {
  reader r;
  // Indexes are not read as numbers: a[10] sorts before a[2] because the byte 1 is below 2. B
  // comes before a for the same reason.
  for (const char* where : {"a[2]", "entities.a.count", "b", "a[10]", "entities.a", "B", ""})
    r.report(where, "x", "", "");
  // The hint takes no part in the order, so this problem and its twin below must come out as they
  // were reported.
  r.report("b", "same", "", "first");
  r.report("b", "a text", "", "");
  r.report("b", "same", "", "second");
  r.note("z", "n", "");
  r.note("a", "n2", "");
  r.note("a", "n1", "first");
  r.note("a", "n1", "second");
  const Result out = r.result({});
  std::vector<std::string> order;
  for (const Problem& p : out.Problems) order.push_back(p.Where + "/" + p.What + "/" + p.Hint);
  EXPECT_THAT(order, ElementsAre("/x/", "B/x/", "a[10]/x/", "a[2]/x/", "b/a text/", "b/same/first", "b/same/second",
                                 "b/x/", "entities.a/x/", "entities.a.count/x/"));
  std::vector<std::string> notes;
  for (const recipe::Unchecked& u : out.Unchecked) notes.push_back(u.Where + "/" + u.What + "/" + u.Reason);
  EXPECT_THAT(notes, ElementsAre("a/n1/first", "a/n1/second", "a/n2/", "z/n/"));
  EXPECT_EQ(out.Recipe.Unchecked, out.Unchecked);
}

TEST(Finishing, DefaultsOnlyForEmptySeedAndLocale) {
  recipe::Recipe given;
  given.Seed = "s";
  given.SeedGiven = true;
  given.Locale = "pl-PL";
  const Result kept = reader{}.result(given);
  EXPECT_EQ(kept.Recipe.Seed, "s");
  EXPECT_TRUE(kept.Recipe.SeedGiven);
  EXPECT_EQ(kept.Recipe.Locale, "pl-PL");
  recipe::Recipe emptied;
  emptied.SeedGiven = true;  // a seed written empty is still a seed written
  // result looks only at whether the seed is empty and leaves SeedGiven alone, so the default does
  // not hide that a seed was written.
  const Result filled = reader{}.result(emptied);
  EXPECT_EQ(filled.Recipe.Seed, "0");
  EXPECT_TRUE(filled.Recipe.SeedGiven);
  EXPECT_EQ(filled.Recipe.Locale, "en-US");
}

}  // namespace
}  // namespace vesk::recipeyaml
