/*
 * Checks how columns are tied to an identifier column by gender or birth date: the counting
 * threshold, the date layouts, the inferred relations and the rules made from them. The builders
 * make small tables whose identifiers carry a gender letter and a date that Encoding can read
 * back, and Infer turns such a table into column samples and runs the inference on them. Many
 * tables sit just above or below the threshold of a hundred million arrangements, so their record
 * counts cannot be changed freely. The closing tests use the shipped Polish schemes and a wide
 * table that exercises the index.
 */
#include "internal/adapter/infer/relations.h"

#include <gtest/gtest.h>

#include "internal/adapter/infer/testing.h"
#include "internal/adapter/values/values.h"
#include "internal/domain/recipe/recipe.h"
#include "internal/text/text.h"

namespace vesk::infer {
namespace {

using testing::Encoding;
using testing::Halt;
using testing::SampleOf;

// The count is n! / (s1! s2! ...): {1, 2, 3} gives 720 / (1 * 2 * 6) = 60. Two groups of 15 would
// give 155117520 and twelve singles 479001600, so both come back as the cap, while 14 and 14 or
// eleven singles stay below it and must be exact. No groups at all count as one way.
TEST(Arrangements, CountsTheWaysExactlyBelowTheThreshold) {
  const std::vector<std::pair<std::vector<int64_t>, double>> cases = {
      {{15, 15}, 1e8},
      {{14, 14}, 40116600},
      {std::vector<int64_t>(12, 1), 1e8},
      {std::vector<int64_t>(11, 1), 39916800},
      {{30}, 1},
      {{}, 1},
      {{2, 1}, 3},
      {{1, 2, 3}, 60},
  };
  for (const auto& [sizes, want] : cases) EXPECT_EQ(arrangements(sizes), want) << sizes.size();
}

// Refused are a day or month without its leading zero, another separator, a trailing blank, and
// day and month swapped: 01.02.1990 is the first of February, not the second of January.
TEST(Writes, NeedsFourDigitYearsAndTwoDigitDaysAndMonths) {
  const provider::Date d{1990, 1, 2};
  struct Case {
    std::string value;
    dateLayout layout;
    bool want;
  };
  const std::vector<Case> cases = {
      {"1990-01-02", dateLayout::isoDash, true},   {"1990/01/02", dateLayout::isoSlash, true},
      {"02.01.1990", dateLayout::dayDot, true},    {"02-01-1990", dateLayout::dayDash, true},
      {"02/01/1990", dateLayout::daySlash, true},  {"19900102", dateLayout::compact, true},
      {"2.01.1990", dateLayout::dayDot, false},    {"02.1.1990", dateLayout::dayDot, false},
      {"1990-01-02", dateLayout::dayDash, false},  {"1990-01-02 ", dateLayout::isoDash, false},
      {"01.02.1990", dateLayout::dayDot, false},
  };
  for (const Case& c : cases) EXPECT_EQ(writes(c.value, d, c.layout), c.want) << c.value;
  // Four digits are the least a year takes, not the most: 12345 is written out whole, and year 7
  // is padded to 0007.
  EXPECT_TRUE(writes("12345-01-02", {12345, 1, 2}, dateLayout::isoDash));
  EXPECT_EQ(asWritten({7, 3, 4}, dateLayout::daySlash), "04/03/0007");
}

// One record per entry: the identifier column "id" and the others by name.
struct Records {
  // The identifier comes first in names, and a row needs a cell for each name, since Infer reads
  // row[c] unchecked.
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> rows;
};

// Turns the rows into one sample per column and infers with Encoding as the sole scheme. The table
// is called t, which is the name RulesOf has to be asked for.
fault::Result<Schema> Infer(const Records& r) {
  std::vector<dataset::Sample> samples;
  for (size_t c = 0; c < r.names.size(); ++c) {
    std::vector<std::string> column;
    for (const auto& row : r.rows) column.push_back(row[c]);
    samples.push_back(SampleOf(r.names[c], column));
  }
  const std::vector<std::shared_ptr<const provider::Provider>> schemes = {std::make_shared<Encoding>()};
  Halt halt;
  return From({"t", r.names, static_cast<int64_t>(r.rows.size()), "", {}}, samples, schemes, halt);
}

// The serial keeps identifiers apart without touching what Encoding reads: female, 2 January 1990,
// serial 5 becomes f199001025.
std::string Id(char gender, const provider::Date& d, size_t serial) {
  return gender + asWritten(d, dateLayout::compact) + std::to_string(serial);
}

// A step of 37 days gives distinct indexes distinct dates.
provider::Date Day(size_t i) {
  const text::Date d = text::CivilFromDays(7000 + static_cast<int64_t>(i) * 37);
  return {d.year, d.month, d.day};
}

// n records of each gender, written with the two given values; every record
// born on a day of its own.
Records Genders(size_t n, std::string female = "K", std::string male = "M") {
  Records r{{"id", "sex"}, {}};
  for (size_t i = 0; i < 2 * n; ++i) {
    // Even rows are female and odd ones male, which the cases below rely on when they spoil a row
    // by its number.
    const bool f = i % 2 == 0;
    r.rows.push_back({Id(f ? 'f' : 'm', Day(i), i), f ? female : male});
  }
  return r;
}

// n records with n birth dates written in the layout in a column "born".
Records Dates(size_t n, dateLayout layout) {
  Records r{{"id", "born"}, {}};
  for (size_t i = 0; i < n; ++i) r.rows.push_back({Id('f', Day(i), i), asWritten(Day(i), layout)});
  return r;
}

// The partners in want are compared as a whole and in order, so an extra relation fails a case as
// surely as a lacking one.
struct Case {
  std::string name;
  Records records;
  std::vector<std::pair<std::string, std::string>> want;  // (with, kind)
};

TEST(Relations, HoldOnlyBeyondAHundredMillionWays) {
  Records unknown = Genders(15);
  // Encoding accepts the letter u but reads no gender from it, so the scheme is still found while
  // one unreadable record rules the relation out.
  unknown.rows[20][0][0] = 'u';
  Records third = Genders(15);
  third.rows[7][1] = "X";
  Records oneValue = Genders(15, "K", "K");
  Records mixed = Dates(14, dateLayout::dayDot);
  mixed.rows[3][1] = asWritten(Day(3), dateLayout::isoDash);
  Records oneDigit = Dates(14, dateLayout::dayDot);
  // Dropping three characters removes the two-digit day and its dot, so the day comes back without
  // its leading zero. This needs Day(0) to fall before the tenth of a month; otherwise the text
  // would be unchanged and fourteen good dates would make a relation.
  oneDigit.rows[0][1] = std::to_string(Day(0).Day) + "." + asWritten(Day(0), dateLayout::dayDot).substr(3);
  Records undated = Dates(14, dateLayout::isoDash);
  // Month 00 passes the scheme's digit check but yields no date.
  undated.rows[13][0] = "f19900002x";
  Records ragged = Genders(16);  // the first records lack a value, so the index passes it over
  // Two female records drop out, leaving 14 against 16: C(30, 14) is 145422675, still above the
  // threshold. Starting from fifteen of each would leave 13 against 15, which is too few.
  ragged.rows[0][1] = "";
  ragged.rows[2][1] = "";
  Records raggedId = Genders(16);  // the identifier itself lacks a first value
  raggedId.rows[1][0] = " ";
  Records same = Genders(15);  // the same value in the identifier's place
  same.names = {"id", "copy"};
  for (auto& row : same.rows) row[1] = row[0];
  Records both{{"id", "born", "a_sex", "note"}, {}};  // 24 and 12: C(36, 12) ways
  for (size_t i = 0; i < 36; ++i) {
    const bool f = i % 3 != 0;
    // The column born stands before a_sex, so the expected order shows that relations follow
    // column position and not the name.
    both.rows.push_back({Id(f ? 'f' : 'm', Day(i), i), asWritten(Day(i), dateLayout::isoSlash), f ? "F" : "M", "n"});
  }

  const std::vector<Case> cases = {
      {"fifteen of each gender", Genders(15), {{"sex", "gender"}}},
      {"fourteen of each", Genders(14), {}},
      {"one gender only", Records{{"id", "sex"}, std::vector<std::vector<std::string>>(40, {"f19900102x", "K"})}, {}},
      {"a gender that cannot be read", unknown, {}},
      {"a third value", third, {}},
      {"one value for both genders", oneValue, {}},
      {"a column that is not indexed", ragged, {{"sex", "gender"}}},
      {"an identifier that is not indexed", raggedId, {{"sex", "gender"}}},
      {"twelve dates", Dates(12, dateLayout::dayDot), {{"born", "date"}}},
      {"eleven dates", Dates(11, dateLayout::dayDot), {}},
      {"every layout", Dates(12, dateLayout::compact), {{"born", "date"}}},
      {"two layouts mixed", mixed, {}},
      {"a one-digit day", oneDigit, {}},
      {"an identifier without a date", undated, {}},
      {"a copy of the identifier", same, {}},
      {"gender and date together", both, {{"born", "date"}, {"a_sex", "gender"}}},
  };
  for (const Case& c : cases) {
    auto got = Infer(c.records);
    ASSERT_TRUE(got) << c.name;
    // Without this check, a table whose identifier was not recognised would also show no
    // relations, and the cases that expect none would pass for the wrong reason.
    ASSERT_EQ(got->Findings()[0].Scheme, "XX.person") << c.name << ": " << got->Findings()[0].Basis;
    std::vector<std::pair<std::string, std::string>> found;
    for (const Relation& r : got->Relations()) {
      EXPECT_EQ(r.Field, "id");
      found.emplace_back(r.With, r.Kind);
    }
    EXPECT_EQ(found, c.want) << c.name;
  }
}

// Two relations of one identifier become a single rule. The relations keep column order, sex
// before born, while the rule sorts its partners by bytes, born before sex.
TEST(Relations, SayWhyAndMakeOneRule) {
  Records r{{"id", "sex", "born"}, {}};
  for (size_t i = 0; i < 30; ++i) {
    const bool f = i % 2 == 0;
    r.rows.push_back({Id(f ? 'f' : 'm', Day(i), i), f ? "K" : "M", asWritten(Day(i), dateLayout::dayDash)});
  }
  r.rows[29][2] = "";  // not sampled, so not shared
  auto got = Infer(r);
  ASSERT_TRUE(got);
  ASSERT_EQ(got->Relations().size(), 2u);
  EXPECT_EQ(got->Relations()[0],
            (Relation{"id", "sex", "gender",
                      "every one of 30 records holding both columns has the gender encoded in id standing for the "
                      "same value of sex, both genders appear, and the values could have been dealt out more than a "
                      "hundred million ways"}));
  EXPECT_EQ(got->Relations()[1],
            (Relation{"id", "born", "date",
                      "every one of 29 records holding both columns has the date encoded in id written in born, and "
                      "the dates could have been dealt out more than a hundred million ways"}));
  EXPECT_EQ(got->RulesOf("t"), (std::vector<recipe::Rule>{{"id", "matches", {"born", "sex"}}}));
  EXPECT_TRUE(got->RulesOf("u").empty());
  const auto caps = recipe::CapabilitiesOf(*got);
  EXPECT_NE(std::find(caps.begin(), caps.end(), capability::Name("schema.field-relations")), caps.end());
}

// The rule for b leads because b appears first, although a sorts before it, and its two relations
// are gathered although one of a stands between them.
TEST(Relations, RulesGroupByIdentifierInOrder) {
  const std::vector<Relation> relations = {
      {"b", "z", "gender", ""}, {"a", "y", "date", ""}, {"b", "c", "date", ""}};
  EXPECT_EQ(rulesOf(relations),
            (std::vector<recipe::Rule>{{"b", "matches", {"c", "z"}}, {"a", "matches", {"y"}}}));
}

// Through the shipped schemes: a PESEL column beside its holder's gender and birth date.
TEST(Relations, FoundBesideAPeselColumn) {
  const values::Source source = values::New("pl-PL", "inference");
  const auto pesel = source.ProviderNamed("PL.pesel");
  ASSERT_NE(pesel, nullptr);
  const auto* dates = provider::As<provider::DateEncoder>(*pesel);
  const auto* genders = provider::As<provider::GenderEncoder>(*pesel);
  ASSERT_TRUE(dates && genders);
  std::vector<std::string> ids, sexes, born, names;
  // Sixteen of each gender give C(32, 16) = 601080390 ways, and 32 distinct dates give far more,
  // so both relations clear the threshold.
  for (size_t i = 0; i < 32; ++i) {
    const bool f = i % 2 == 1;
    // The date goes in first and the gender into that result, so that one number carries both.
    auto v = dates->WithDate("44051401359", Day(i));
    ASSERT_TRUE(v) << v.error().Text();
    auto g = genders->WithGender(*v, f ? provider::kFemale : provider::kMale);
    ASSERT_TRUE(g) << g.error().Text();
    ids.push_back(*g);
    sexes.push_back(f ? "kobieta" : "mezczyzna");
    born.push_back(asWritten(Day(i), dateLayout::isoDash));
    names.push_back("Anna");
  }
  const std::vector<dataset::Sample> samples = {SampleOf("imie", names), SampleOf("pesel", ids),
                                                SampleOf("plec", sexes), SampleOf("data_urodzenia", born)};
  Halt halt;
  auto got = From({"osoby", {"imie", "pesel", "plec", "data_urodzenia"}, 32, "", {}}, samples, source.Schemes(), halt);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->Findings()[0].NamePart, "given");
  EXPECT_EQ(got->Findings()[1].Scheme, "PL.pesel") << got->Findings()[1].Basis;
  ASSERT_EQ(got->Relations().size(), 2u);
  EXPECT_EQ(got->Relations()[0].With, "plec");
  EXPECT_EQ(got->Relations()[0].Kind, "gender");
  EXPECT_EQ(got->Relations()[1].With, "data_urodzenia");
  EXPECT_EQ(got->Relations()[1].Kind, "date");
  EXPECT_EQ(got->RulesOf("osoby"), (std::vector<recipe::Rule>{{"pesel", "matches", {"data_urodzenia", "plec"}}}));
}

// The index must give exactly what trying every column gives: a wide table
// of decoys that each go wrong in one early record, beside true partners
// that the index files by pattern, by first value, and not at all.
TEST(Relations, TheIndexMissesNoPartner) {
  constexpr size_t records = 32;
  Records r{{"id"}, {}};
  for (size_t i = 0; i < records; ++i) r.rows.push_back({Id(i % 2 ? 'f' : 'm', Day(i), i)});
  for (size_t c = 0; c < 40; ++c) {
    r.names.push_back("c" + std::to_string(c));
    for (size_t i = 0; i < records; ++i) {
      std::string v = i % 2 ? "K" : "M";
      if (c == 23) {
        v = asWritten(Day(i), dateLayout::daySlash);
      } else if (c == 20) {
        if (i == 0) v = "";  // lacks its first record, so it is not indexed, and is a partner
      } else if (c == 35) {
        if (i == 12) v = "X";  // right in the first eight records, wrong later
      } else if (c % 4 == 0) {
        if (i == c % 10) v = "";  // not indexed, and wrong later
        if (i == 20) v = "X";
      } else if (c != 17 && i == c % 10) {
        // Column c1 goes wrong at index 1, where the index can see it; c9 goes wrong at index 9,
        // past the eight records it looks at, so the check over all records has to refuse it.
        // Column c17 is spared and stays a partner.
        v = "X";
      }
      r.rows[i].push_back(v);
    }
  }
  auto got = Infer(r);
  ASSERT_TRUE(got);
  std::vector<std::pair<std::string, std::string>> found;
  for (const Relation& rel : got->Relations()) found.emplace_back(rel.With, rel.Kind);
  EXPECT_EQ(found, (std::vector<std::pair<std::string, std::string>>{
                       {"c17", "gender"}, {"c20", "gender"}, {"c23", "date"}}));
}

}  // namespace
}  // namespace vesk::infer
