/*
 * Checks the name lists and the four name mutators that draw from them. One group of checks reads
 * the lists directly. The rest go through Damage: ExpectRows compares single outcomes, reasons
 * included, while Drawn gathers the names given over many rows to show which candidates remain.
 * The last test repeats the draw by hand from the seed and the cell's coordinate, which ties the
 * mutators to the order of their lists.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "internal/adapter/mutators/kinds.h"
#include "internal/adapter/mutators/names.h"
#include "internal/adapter/mutators/outcome_test.h"
#include "internal/adapter/unicode/unicode.h"
#include "internal/text/text.h"

namespace vesk::mutators {
namespace {

using namespace testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Expected both for an empty name part and for a part the damage has no list for, such as "given"
// for apostrophes. Outcomes are compared for equality, so the wording must match to the letter.
const std::string kNoList =
    "nothing says this column holds the kind of name this damage supplies, and that name is expected accepted only "
    "in such a column";

// A max of 0 means no limit: HasMaxLength is then left as it was and the unit is dropped, so a
// column limited to zero cannot be made this way. With a limit and an empty unit, the tests below
// expect the length to be counted in characters.
mutator::Target NameColumn(std::string value, std::string part, int64_t max = 0, std::string unit = "") {
  mutator::Target t = TargetOf(std::move(value));
  t.Field.NamePart = std::move(part);
  if (max > 0) {
    t.Field.HasMaxLength = true;
    t.Field.MaxLength = max;
    t.Field.LengthUnit = std::move(unit);
  }
  return t;
}

// Every name the mutator gives for a column, over many rows.
std::set<std::string> Drawn(const mutator::Mutator& m, const mutator::Target& base) {
  // Only the row changes between draws; seed, entity, column and purpose stay those of the base
  // target. The result is therefore the same on each run, and 200 rows leave next to no chance
  // that one of at most six names goes undrawn.
  std::set<std::string> out;
  for (int64_t row = 0; row < 200; ++row) {
    mutator::Target t = base;
    t.At.Row = row;
    const auto o = m.Damage(t);
    EXPECT_TRUE(o.Applied()) << o.Reason();
    out.insert(o.Value());
  }
  return out;
}

TEST(NameLists, AreComposedAndByPart) {
  // Composed form matters for the length limits: "Dvořák" is 6 code points composed but would be 8
  // with its two marks split off, and would then no longer fit the 6-character column tested
  // below.
  for (const nameLists* lists : {&apostropheNames(), &diacriticNames(), &nullSurnameNames(), &cjkNames()})
    for (const auto& list : {lists->given, lists->surnames, lists->whole})
      for (std::string_view name : list) EXPECT_TRUE(unicode::IsNormalized(unicode::Form::NFC, name)) << name;
  // The part is matched as an exact text, so the capitalised "Surname" finds no list.
  for (const nameLists* lists : {&apostropheNames(), &diacriticNames(), &cjkNames()}) {
    EXPECT_THAT(lists->For(""), IsEmpty());
    EXPECT_THAT(lists->For("city"), IsEmpty());
    EXPECT_THAT(lists->For("Surname"), IsEmpty());
  }
  // The surname list holds one entry and the given list none, which is why a given-name column is
  // refused by this damage while a surname column gets "Null".
  EXPECT_THAT(nullSurnameNames().For("surname"), ElementsAre("Null"));
  EXPECT_THAT(nullSurnameNames().For("given"), IsEmpty());
  // Two characters of three bytes each make 6 bytes, whole names included, so a space between the
  // parts would fail here. The limits in the NameCJK test rest on these numbers: 2 characters or 6
  // bytes fit, 5 bytes do not.
  for (const auto& list : {cjkNames().given, cjkNames().surnames, cjkNames().whole})
    for (std::string_view name : list) {
      EXPECT_EQ(text::CountRunes(name), 2u) << name;
      EXPECT_EQ(name.size(), 6u) << name;
    }
  // Shows how far the two units drift apart: 11 code points, four of which (ř, í, ř, á) take two
  // bytes, give 15 bytes.
  EXPECT_EQ(text::CountRunes("Jiří Dvořák"), 11u);
  EXPECT_EQ(std::string_view("Jiří Dvořák").size(), 15u);
}

TEST(NameApostrophe, SuppliesSurnamesWithAnApostrophe) {
  // The shortest surname, "D'Arcy", has 6 characters, all ASCII, so a limit of 5 refuses in either
  // unit. A limit of 6 leaves that one name, which makes the outcome certain whatever the draw.
  ExpectRows(nameApostrophe{},
             {
                 {"given names have none", NameColumn("Anna", "given"), Refused(kNoList)},
                 {"no name part", NameColumn("Anna", ""), Refused(kNoList)},
                 {"five characters", NameColumn("Nowak", "surname", 5),
                  Refused("the column allows at most 5 characters, and every name this damage can supply is longer, "
                          "so the application would be right to refuse it")},
                 {"five bytes", NameColumn("Nowak", "surname", 5, "bytes"),
                  Refused("the column allows at most 5 bytes, and every name this damage can supply is longer, so "
                          "the application would be right to refuse it")},
                 {"six characters", NameColumn("Nowak", "surname", 6), Applied("D'Arcy")},
             });
  EXPECT_THAT(Drawn(nameApostrophe{}, NameColumn("Nowak", "surname")),
              UnorderedElementsAre("O'Brien", "O'Connor", "D'Angelo", "D'Arcy"));
  // The column already holds "Sean O'Brien", and that name is absent from the expected set: a name
  // equal to the present value is no candidate, because supplying it would change nothing.
  EXPECT_THAT(Drawn(nameApostrophe{}, NameColumn("Sean O'Brien", "full")),
              UnorderedElementsAre("Mary O'Connor", "Marco D'Angelo", "Claire D'Arcy"));
}

TEST(NameDiacritics, SuppliesNamesWithMarksForEveryPart) {
  // The shortest given names, "José" and "Jiří", have 4 characters, so 2 is too few. For surnames
  // 6 bytes is too few although 6 characters is enough: "Wójcik" and "Müller" take 7 bytes,
  // "Dvořák" 8.
  ExpectRows(nameDiacritics{},
             {
                 {"no name part", NameColumn("Anna", ""), Refused(kNoList)},
                 {"two characters", NameColumn("Anna", "given", 2),
                  Refused("the column allows at most 2 characters, and every name this damage can supply is longer, "
                          "so the application would be right to refuse it")},
                 {"six bytes", NameColumn("Nowak", "surname", 6, "bytes"),
                  Refused("the column allows at most 6 bytes, and every name this damage can supply is longer, so "
                          "the application would be right to refuse it")},
             });
  // The same limit of 6 as in the refused row above, but counted in characters, lets these three
  // surnames through.
  EXPECT_THAT(Drawn(nameDiacritics{}, NameColumn("Nowak", "surname", 6)),
              UnorderedElementsAre("Wójcik", "Dvořák", "Müller"));
  EXPECT_THAT(Drawn(nameDiacritics{}, NameColumn("Anna", "given")),
              UnorderedElementsAre("Łukasz", "Małgorzata", "Józef", "José", "François", "Jiří"));
  EXPECT_EQ(Drawn(nameDiacritics{}, NameColumn("Anna Nowak", "full")).size(), 6u);
}

TEST(NameNullSurname, SuppliesTheSurnameNull) {
  // A refusal blames the column, whereas "already Null" blames the value, since another row of the
  // same column could still be damaged. "Anna Null" is not unfit because the full names offer
  // another choice.
  ExpectRows(nameNullSurname{},
             {
                 {"given names have none", NameColumn("Anna", "given"), Refused(kNoList)},
                 {"already Null", NameColumn("Null", "surname"),
                  Unsuited("the value already is Null, so supplying it changes nothing")},
                 {"five characters", NameColumn("Nowak", "surname", 5), Applied("Null")},
                 {"the other full name", NameColumn("Anna Null", "full"), Applied("John Null")},
                 {"three characters", NameColumn("Nowak", "surname", 3),
                  Refused("the column allows at most 3 characters, and every name this damage can supply is longer, "
                          "so the application would be right to refuse it")},
             });
  // Once the present value is left out one candidate remains, so the row, which otherwise steers
  // the draw, must make no difference.
  for (int64_t row = 0; row < 20; ++row) {
    mutator::Target t = NameColumn("Anna Null", "full");
    t.At.Row = row;
    EXPECT_EQ(nameNullSurname{}.Damage(t).Value(), "John Null");
  }
}

TEST(NameCJK, SuppliesNamesInChineseJapaneseOrKoreanScript) {
  ExpectRows(nameCJK{},
             {
                 {"no name part", NameColumn("Anna", ""), Refused(kNoList)},
                 {"five bytes", NameColumn("Anna", "given", 5, "bytes"),
                  Refused("the column allows at most 5 bytes, and every name this damage can supply is longer, so "
                          "the application would be right to refuse it")},
             });
  // Both limits in this test, 2 characters here and 6 bytes below, are met exactly, so they also
  // show that a name as long as the limit is accepted.
  EXPECT_THAT(Drawn(nameCJK{}, NameColumn("Anna", "given", 2)), UnorderedElementsAre("美咲", "翔太", "伟明", "민준"));
  // A value already in Chinese or Japanese script is still damaged: "佐藤" is not one of the names
  // supplied, so all three surnames stay in the draw.
  EXPECT_THAT(Drawn(nameCJK{}, NameColumn("佐藤", "surname")), UnorderedElementsAre("欧阳", "诸葛", "남궁"));
  EXPECT_THAT(Drawn(nameCJK{}, NameColumn("Anna Nowak", "full", 6, "bytes")),
              UnorderedElementsAre("李明", "王芳", "张伟", "刘洋"));
}

// The draw is made at the cell's coordinate with the mutator's own suffix:
// the same seed, entity, row and column give the same name, and the draw is
// the one a direct draw at that purpose gives.
TEST(NameDraws, TheSameCellGivesTheSameName) {
  struct Case {
    const mutator::Mutator* m;
    std::string part;
    std::string suffix;
    // The order counts: the number drawn is used as an index, so these must stand in the same
    // order as the mutator's own list.
    std::vector<std::string> names;
  };
  const nameApostrophe apostrophe;
  const nameDiacritics diacritics;
  const nameCJK cjk;
  const std::vector<Case> cases = {
      {&apostrophe, "surname", ":name-apostrophe", {"O'Brien", "O'Connor", "D'Angelo", "D'Arcy"}},
      {&diacritics, "given", ":name-diacritics", {"Łukasz", "Małgorzata", "Józef", "José", "François", "Jiří"}},
      {&cjk, "full", ":name-cjk", {"李明", "王芳", "张伟", "刘洋"}},
  };
  for (const Case& c : cases) {
    for (int64_t row = 0; row < 10; ++row) {
      // No limit is set and "Nowak" is in none of these lists, so no candidate drops out and the
      // draw runs over the full count of names. A shorter candidate list would change the bound
      // and with it the index.
      mutator::Target t = NameColumn("Nowak", c.part);
      t.Source = seed::Source("same seed");
      t.At = {"customer", row, "last_name", "corrupt"};
      const auto first = c.m->Damage(t);
      // A second call on the same target must agree with the first, so a mutator may not keep a
      // running random state between calls.
      EXPECT_EQ(c.m->Damage(t).Value(), first.Value());
      // The suffix is joined to the target's own purpose, giving for example
      // "corrupt:name-apostrophe". Changing a suffix changes the coordinate drawn at, and so the
      // names an existing seed gives.
      const int64_t k = t.Source.IntN({"customer", row, "last_name", "corrupt" + c.suffix},
                                      static_cast<int64_t>(c.names.size()));
      EXPECT_EQ(first.Value(), c.names[static_cast<size_t>(k)]) << c.suffix << " row " << row;
    }
  }
}

}  // namespace
}  // namespace vesk::mutators
