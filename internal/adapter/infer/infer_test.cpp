/*
 * Checks what From decides about columns from samples built by hand, using schemes whose
 * validators are simple prefix tests, so the accepting schemes can be read off each value. The
 * table-driven test pins the whole Finding, explanation included, and then the field the schema
 * view gives for it. The other tests run a shipped provider's own values back through the
 * inference, look at the Schema as a view, and count how often the halt is asked. Fake, Narrow,
 * Halt and SampleOf come from the shared testing header.
 */
#include "internal/adapter/infer/infer.h"

#include <gtest/gtest.h>

#include "internal/adapter/infer/testing.h"
#include "internal/adapter/values/values.h"
#include "internal/domain/recipe/recipe.h"

namespace vesk::infer {
namespace {

using testing::Fake;
using testing::Halt;
using testing::Narrow;
using testing::SampleOf;
using scheme = std::shared_ptr<const provider::Provider>;

// The values differ only in their number, so a prefix test treats the whole column alike: Made(3,
// "ab") gives ab0, ab1 and ab2.
std::vector<std::string> Made(size_t n, const std::string& prefix) {
  std::vector<std::string> out;
  for (size_t i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

// The prefixes nest: "az" passes A.alpha alone, "abd" passes A.alpha and B.beta, and "abc" passes
// all three schemes with a check digit. Only C.narrow declares the other two as wider, so it can
// win a tie, while A.alpha against B.beta stays undecided. The list is deliberately out of name
// order, because the expected sentences name A.alpha before B.beta whatever order the schemes
// arrive in.
std::vector<scheme> MadeUpSchemes() {
  const auto alpha = std::make_shared<Fake>("A.alpha", [](std::string_view v) { return v.starts_with("a"); });
  const auto beta = std::make_shared<Fake>("B.beta", [](std::string_view v) { return v.starts_with("ab"); });
  return {
      std::make_shared<Narrow>("C.narrow", [](std::string_view v) { return v.starts_with("abc"); },
                               std::vector<scheme>{alpha, beta}),
      beta,
      alpha,
      // Accepts everything but carries no check digit, so it proves nothing.
      std::make_shared<Fake>("Z.loose", [](std::string_view) { return true; }, false),
  };
}

// One row of the table test. The name only labels a failure; header is the column's name in the
// table, and may differ from the sample's Field. The fields of want follow Finding's order: Field,
// Type, Scheme, Basis, NamePart.
struct Look {
  std::string name;
  std::string header;
  dataset::Sample sample;
  Finding want;
};

TEST(From, LooksAtEachColumn) {
  dataset::Sample capped = SampleOf("id", Made(1000, "ab"));
  // Makes the column hold more values than were sampled, so the sentence has to say "the first
  // 1000 of 5000" instead of claiming all of them were checked.
  capped.NonEmpty = 5000;
  // Repeats count as evidence: one text held eight times reaches the minimum of 8 just as eight
  // different texts would.
  dataset::Sample eightTimesOne = SampleOf("a", std::vector<std::string>(8, "az"));
  // The header must be recognised in this form, yet the Finding has to return its bytes exactly as
  // they were handed in.
  const std::string decomposed = "Imie\xCC\xA8 i nazwisko";  // e followed by a combining ogonek
  const std::vector<Look> cases = {
      {"every value blank", "a", SampleOf("a", {" ", "", "\t"}),
       {"a", "string", "", "the column holds no value at all, so nothing in it could confirm a numbering scheme", ""}},
      {"seven values", "a", SampleOf("a", Made(7, "abc")),
       {"a", "string", "",
        "it holds only 7 values, and recognising a numbering scheme takes at least 8, since a few values can pass "
        "a check digit by chance",
        ""}},
      {"one value", "a", SampleOf("a", {"abc"}),
       {"a", "string", "",
        "it holds only 1 value, and recognising a numbering scheme takes at least 8, since a few values can pass a "
        "check digit by chance",
        ""}},
      {"no scheme accepts", "a", SampleOf("a", Made(8, "x")),
       {"a", "string", "", "no numbering scheme this build carries accepted 8 values of this column", ""}},
      {"one rejected value rules a scheme out", "a", SampleOf("a", {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "x"}),
       {"a", "string", "", "no numbering scheme this build carries accepted 8 values of this column", ""}},
      {"one scheme accepts", "a", eightTimesOne,
       {"a", "identifier", "A.alpha",
        "every one of 8 values of this column was accepted by the A.alpha validator, and by no other scheme "
        "carrying a check digit",
        ""}},
      {"the narrowest of three", "a", SampleOf("a", Made(9, "abc")),
       {"a", "identifier", "C.narrow",
        "every one of 9 values of this column was accepted by the C.narrow validator and by A.alpha and by B.beta, "
        "and the definition of C.narrow puts every one of its values inside A.alpha and B.beta as well, so the "
        "narrower C.narrow was chosen",
        ""}},
      {"two alike", "a", SampleOf("a", Made(8, "abd")),
       {"a", "string", "", "8 values of this column were accepted by A.alpha and by B.beta alike, so no scheme was chosen",
        ""}},
      {"the first thousand of more", "id", capped,
       {"id", "string", "",
        "the first 1000 of 5000 values of this column were accepted by A.alpha and by B.beta alike, so no scheme "
        "was chosen",
        ""}},
      {"a surname header", "Nazwisko", SampleOf("Nazwisko", Made(10, "Kowalski")),
       {"Nazwisko", "string", "",
        "no numbering scheme this build carries accepted 10 values of this column, and its header is one this "
        "build reads as naming surnames",
        "surname"}},
      {"a name header on an identifier", "first_name", SampleOf("first_name", Made(8, "az")),
       {"first_name", "identifier", "A.alpha",
        "every one of 8 values of this column was accepted by the A.alpha validator, and by no other scheme "
        "carrying a check digit",
        ""}},
      {"a blank given-name column", "FIRST-NAME", SampleOf("FIRST-NAME", {""}),
       {"FIRST-NAME", "string", "",
        "the column holds no value at all, so nothing in it could confirm a numbering scheme, and its header is "
        "one this build reads as naming given names",
        "given"}},
      {"a decomposed full-name header", decomposed, SampleOf(decomposed, {"Anna Nowak"}),
       {decomposed, "string", "",
        "it holds only 1 value, and recognising a numbering scheme takes at least 8, since a few values can pass a "
        "check digit by chance, and its header is one this build reads as naming full names",
        "full"}},
      {"a header that merely contains a name word", "surname2", SampleOf("surname2", {"x"}),
       {"surname2", "string", "",
        "it holds only 1 value, and recognising a numbering scheme takes at least 8, since a few values can pass a "
        "check digit by chance",
        ""}},
      {"no sample at all", "lost", SampleOf("other", Made(8, "a")),
       {"lost", "string", "", "the column holds no value at all, so nothing in it could confirm a numbering scheme",
        ""}},
  };
  // The same schemes serve each case, so no case may depend on what an earlier one left behind.
  const auto schemes = MadeUpSchemes();
  for (const Look& c : cases) {
    Halt halt;
    // A table of one column and a span of one sample. In the last case the two names differ, so
    // the column ends up without a sample and must read like a blank one.
    const dataset::Table table{"t", {c.header}, 1, "", {}};
    auto got = From(table, std::span(&c.sample, 1), schemes, halt);
    ASSERT_TRUE(got) << c.name;
    // An assertion rather than an expectation, since the next line indexes the first finding.
    ASSERT_EQ(got->Findings().size(), 1u) << c.name;
    EXPECT_EQ(got->Findings()[0], c.want) << c.name;
    const auto fields = got->FieldsOf("t");
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].Name, c.header);
    EXPECT_EQ(fields[0].Type, c.want.Type);
    EXPECT_EQ(fields[0].Scheme, c.want.Scheme);
    EXPECT_EQ(fields[0].NamePart, c.want.NamePart);
    // Eight clean values might tempt an inference of uniqueness, presence, length or a value list;
    // none of these may be set from samples.
    EXPECT_FALSE(fields[0].Unique || fields[0].Required || fields[0].HasMaxLength || fields[0].Values);
    EXPECT_TRUE(fields[0].LengthUnit.empty());
  }
}

// Runs the real isbn and ean providers, where the narrower scheme must win just as C.narrow does
// among the made-up ones.
TEST(From, ShipsSchemesIntoIdentifiers) {
  const values::Source source = values::New("en-US", "inference");
  const auto isbn = source.ProviderNamed("isbn");
  ASSERT_NE(isbn, nullptr);
  std::vector<std::string> books;
  // The row is the only part of the request that changes, so the values are the same on each run;
  // twenty of them is well above the minimum of 8.
  for (int64_t row = 0; row < 20; ++row) {
    auto v = isbn->Generate({seed::Source("books"), {"t", row, "isbn", "value"}, {}});
    ASSERT_TRUE(v) << v.error().Text();
    books.push_back(*v);
  }
  const std::vector<dataset::Sample> samples = {SampleOf("book", books)};
  Halt halt;
  auto got = From({"t", {"book"}, 20, "", {}}, samples, source.Schemes(), halt);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->Findings()[0].Type, "identifier");
  EXPECT_EQ(got->Findings()[0].Scheme, "isbn");
  EXPECT_EQ(got->Findings()[0].Basis,
            "every one of 20 values of this column was accepted by the isbn validator and by ean, and the definition "
            "of isbn puts every one of its values inside ean as well, so the narrower isbn was chosen");
}

// Eight "abc" values make id an identifier, while the single surname stays text and gets its name
// part from the header alone.
TEST(Schema, IsAViewOfOneEntity) {
  const std::vector<dataset::Sample> samples = {SampleOf("id", Made(8, "abc")), SampleOf("surname", {"Nowak"})};
  Halt halt;
  auto got = From({"people", {"id", "surname"}, 8, "", {}}, samples, MadeUpSchemes(), halt);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->EntityNames(), std::vector<std::string>{"people"});
  EXPECT_EQ(got->FieldsOf("people").size(), 2u);
  // Entity names are compared with case, so a near miss yields no fields.
  EXPECT_TRUE(got->FieldsOf("People").empty());
  EXPECT_TRUE(got->ParentsOf("people").empty());
  EXPECT_TRUE(got->PrimaryKeyOf("people").empty());
  EXPECT_TRUE(got->RulesOf("people").empty());
  EXPECT_FALSE(got->Findings()[0].Text());
  EXPECT_TRUE(got->Findings()[1].Text());
  const auto caps = recipe::CapabilitiesOf(*got);
  // The list is compared in order and holds nothing about rules, in line with the empty RulesOf
  // above.
  EXPECT_EQ(caps, (std::vector<capability::Name>{"schema.field-type", "schema.person-name", "schema.surname"}));
  EXPECT_EQ(NotInferred().size(), 9u);
}

// Column a becomes an identifier and b stays text, so a full run asks the halt three times: for a,
// for b, and for a again before its relations are sought.
TEST(From, AStopLeavesNothing) {
  const std::vector<dataset::Sample> samples = {SampleOf("a", Made(8, "az")), SampleOf("b", {"x"})};
  const dataset::Table table{"t", {"a", "b"}, 8, "", {}};
  // Each number cuts the run at a different question: 0 before column a, 1 before column b, 2
  // before the relations of a. Even the last, with both columns already judged, must give an error
  // and no schema.
  for (const int allowed : {0, 1, 2}) {
    Halt halt(allowed);
    auto got = From(table, samples, MadeUpSchemes(), halt);
    ASSERT_FALSE(got) << allowed;
    EXPECT_EQ(got.error().kind(), fault::Kind::Terminated);
  }
  Halt never;
  EXPECT_TRUE(From(table, samples, MadeUpSchemes(), never));
  EXPECT_EQ(never.asked, 3);  // two columns and one identifier column
}

}  // namespace
}  // namespace vesk::infer
