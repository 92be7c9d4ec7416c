/*
 * Checks the results screen's model by building it from small manifests made in memory and
 * comparing texts, colours and marked byte ranges with exact expected ones, largely in the wording
 * of the English catalogue. The helpers make defects, manifest::New joins them with a run,
 * verify::Compare sets response rows against the manifest, and Build or WithComparison turns the
 * outcome into a Screen. Words and places that a manifest would refuse go straight to
 * detail::entryRow, and the sentence and span helpers are also called on their own. The Judged
 * fixture holds one manifest and its comparison, built afresh for each test that uses it, so a
 * test may alter the report before it builds the model.
 */
#include "internal/gui/manifestview/screen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "internal/gui/manifestview/show.h"

namespace vesk::manifestview {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A catalogue that fails to load is recorded as a test failure, but ADD_FAILURE does not leave the
// function, so an empty catalogue is returned and the caller runs on. The fallback is static
// because a reference to it is handed out.
const i18n::Catalogue& English() {
  const auto& c = i18n::English();
  if (!c) ADD_FAILURE() << c.error().Text();
  static const i18n::Catalogue none;
  return c ? *c : none;
}

// An entry that passes the manifest's checks with its default arguments: a hard rejection with
// both values recorded. Tests change one argument or one member at a time, so a new default here
// reaches the expected texts of many of them.
manifest::Defect Applied(std::string entity, int64_t row, std::string expectation = "rejection",
                         std::string confidence = "hard", std::string field = "pesel",
                         std::string mutator = "L3.checksum.off_by_one") {
  manifest::Defect d;
  // The ID has to be put together before the moves below, which leave entity, field and mutator
  // unspecified. Row 1 of customers gives "customers-1-L3.checksum.off_by_one-pesel".
  d.ID = entity + "-" + std::to_string(row) + "-" + mutator + "-" + field;
  d.Location.Entity = std::move(entity);
  d.Location.Row = row;
  d.Location.Field = std::move(field);
  d.Mutator = std::move(mutator);
  // Read from d.Mutator, since the parameter has been moved from by now. The layer is what stands
  // before the first dot: "L3" for "L3.checksum.off_by_one".
  d.Layer = d.Mutator.substr(0, d.Mutator.find('.'));
  d.Applied = true;
  d.ValueBefore = "44051401359";
  d.HasValueBefore = true;
  d.ValueAfter = "44051401358";
  d.HasValueAfter = true;
  d.Expectation = std::move(expectation);
  d.Confidence = std::move(confidence);
  d.Rationale = "a reason";
  return d;
}

// Starts from an applied entry and takes back what only an applied one has: the flag and both
// values with their markers. Clearing the texts alone would not do, because an empty value that is
// marked as recorded is still drawn.
manifest::Defect Unapplied(std::string entity, int64_t row, std::string kind, std::string reason = "") {
  manifest::Defect d = Applied(std::move(entity), row);
  // Keeps the ID apart from that of an applied entry with the same place and mutator, so both can
  // stand in one manifest.
  d.ID += "-not";
  d.Applied = false;
  d.ValueBefore = d.ValueAfter = "";
  d.HasValueBefore = d.HasValueAfter = false;
  d.FailureReason = std::move(reason);
  d.FailureKind = manifest::FailureKind(std::move(kind));
  return d;
}

manifest::Run RunOf(std::vector<manifest::Entity> entities) {
  manifest::Run run;
  run.GeneratedAt = "2025-01-01T00:00:00Z";
  run.Seed = "7";
  run.Locale = "pl-PL";
  run.CatalogVersion = "0.1";
  run.Recipe = "shop";
  // Summed before the entities are moved into the run. RowsMutated is left alone here because it
  // depends on the defects; Made fills it in.
  for (const auto& e : entities) run.RowsTotal += e.Rows;
  run.Entities = std::move(entities);
  return run;
}

// Builds a checked manifest and records a failure if manifest::New reports a problem. A given run
// replaces the one made of the entities, which are then ignored, so such a run must already carry
// its own entities and row total.
manifest::Manifest Made(std::vector<manifest::Entity> entities, std::vector<manifest::Defect> defects,
                        std::optional<manifest::Run> given = std::nullopt) {
  manifest::Run run = given ? *given : RunOf(std::move(entities));
  std::set<std::pair<std::string, int64_t>> rows;
  for (const auto& d : defects) {
    // A row counts once however many entries change it, hence the set of entity and row pairs.
    // Entries not applied change nothing, and row 0 stands for no particular row, so neither is
    // counted.
    if (d.Applied && d.Location.Row > 0) rows.insert({d.Location.Entity, d.Location.Row});
  }
  run.RowsMutated = static_cast<int64_t>(rows.size());
  auto [m, problems] = manifest::New("0.2", std::move(run), std::move(defects));
  // The streamed message is evaluated only when the expectation fails, so front() is never called
  // on an empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  return m;
}

// HasWarnings stays at its default, so the answer does not say whether a mark was raised. An
// accepted row that should have been marked is then unsettled rather than a disagreement.
response::Row Answer(std::string entity, int64_t number, std::string verdict) {
  response::Row r;
  r.Entity = std::move(entity);
  r.Number = number;
  r.Verdict = std::move(verdict);
  return r;
}

// If the comparison itself fails, the failure is recorded and the report stays empty, so the
// caller goes on with a Comparison that holds only the record.
Comparison Compared(const manifest::Manifest& m, std::vector<response::Row> rows) {
  Comparison c;
  c.Record.SpecVersion = "0.2";
  c.Record.Rows = std::move(rows);
  c.Record.HasRows = true;
  auto r = verify::Compare(m, c.Record);
  EXPECT_TRUE(r) << r.error().Text();
  if (r) c.Report = std::move(*r);
  return c;
}

Line L(std::string text, std::string color = "", std::vector<Mark> marks = {}) {
  return Line{std::move(text), std::move(color), std::move(marks)};
}

std::vector<std::string> Labels(const std::vector<Field>& fields) {
  std::vector<std::string> out;
  for (const auto& f : fields) out.push_back(f.Label);
  return out;
}

TEST(Build, ManifestWithoutEntriesListsNothing) {
  const auto m = Made({{"customers", 3}}, {});
  const Screen s = Build(English(), m, nullptr);
  EXPECT_THAT(s.Rows, IsEmpty());
  EXPECT_THAT(s.Counts, ElementsAre(Field{"Ordered", "0"}, Field{"Applied", "0"}, Field{"Not applied", "0"}));
  // Both the order and the listing made from it must be empty for every filter, not just for those
  // that select by trouble.
  for (const Show show : {ShowAll, ShowProblemsFirst, ShowDisagree, ShowNotSettled, ShowNotApplied}) {
    EXPECT_THAT(s.Order(show), IsEmpty()) << show;
    EXPECT_EQ(listed(show, s).rows(), 0) << show;
  }
  // All three rows are answered because a row without an answer is itself a finding, and one
  // finding is enough to make Agreed false.
  const Comparison c = Compared(
      m, {Answer("customers", 1, "accepted"), Answer("customers", 2, "accepted"), Answer("customers", 3, "accepted")});
  const Screen compared = Build(English(), m, &c);
  EXPECT_THAT(compared.Rows, IsEmpty());
  EXPECT_TRUE(compared.Agreed);
}

TEST(Build, RunFactsInOrderWithTheOptionalOnesOnlyWhenSet) {
  manifest::Run bare = RunOf({{"customers", 3}});
  // RunOf always names a recipe, so it has to be cleared to reach a run with none of the optional
  // facts.
  bare.Recipe = "";
  const Screen s = Build(English(), Made({}, {}, bare), nullptr);
  EXPECT_THAT(s.Run, ElementsAre(Field{"Generated", "2025-01-01T00:00:00Z"}, Field{"Seed", "7"},
                                 Field{"Data locale", "pl-PL"}, Field{"Manifest format", "0.2"},
                                 Field{"Corruption catalog", "0.1"}, Field{"Rows", "3"}, Field{"Rows changed", "0"}));

  manifest::Run full = bare;
  full.Source = "people.csv";
  full.Recipe = "shop";
  full.Policy = "L3";
  full.Tag = "nightly";
  const Screen all = Build(English(), Made({}, {Applied("customers", 2)}, full), nullptr);
  EXPECT_THAT(Labels(all.Run),
              ElementsAre("Generated", "Seed", "Data locale", "Manifest format", "Corruption catalog", "Source file",
                          "Recipe", "Corruption policy", "Tag", "Rows", "Rows changed"));
  // The five facts before the source file are present in every run, so the optional ones start at
  // index 5. With all four set, the two row counts move to 9 and 10.
  EXPECT_EQ(all.Run[5].Value, "people.csv");
  EXPECT_EQ(all.Run[8].Value, "nightly");
  EXPECT_EQ(all.Run[10].Value, "1");
}

TEST(Build, EntriesNotAppliedSayWhyAndNeverGetAnAnswer) {
  const auto m = Made({{"customers", 3}}, {Unapplied("customers", 1, "unimplemented", "no mutator yet"),
                                           Unapplied("customers", 2, "scheme_not_covered", "no PESEL column")});
  // Row 1 has an answer and row 2 has none. Neither may show in the entries: damage that was not
  // applied gives the application nothing to be judged on.
  const Comparison c = Compared(m, {Answer("customers", 1, "accepted")});
  // The cast gives both elements of the braced list one type; a bare nullptr beside &c would leave
  // the list's type impossible to deduce.
  for (const Comparison* with : {static_cast<const Comparison*>(nullptr), &c}) {
    const Screen s = Build(English(), m, with);
    ASSERT_EQ(s.Rows.size(), 2u);
    EXPECT_EQ(s.Rows[0].Status, L("not built yet", "state.warning"));
    EXPECT_EQ(s.Rows[0].Reason, L("Not applied: not built yet, because no mutator yet", "state.warning"));
    EXPECT_EQ(s.Rows[1].Status, L("scheme not covered", "state.warning"));
    EXPECT_EQ(s.Rows[1].Reason, L("Not applied: scheme not covered, because no PESEL column", "state.warning"));
    for (const Row& r : s.Rows) {
      EXPECT_FALSE(r.Applied);
      EXPECT_EQ(r.Trouble, NotApplied);
      EXPECT_EQ(r.Answer, Line{});
      EXPECT_EQ(r.Finding, Line{});
      EXPECT_EQ(r.Values, Line{});
      EXPECT_EQ(r.Outcome(), r.Status);
    }
    EXPECT_THAT(s.Counts, ElementsAre(Field{"Ordered", "2"}, Field{"Applied", "0"}, Field{"Not applied", "2"}));
    // Row 2 has no answer, which would count as a disagreement for an applied entry. Here the
    // trouble stays NotApplied and the count stays at zero.
    EXPECT_EQ(s.Disagreed, 0);
  }
}

// The same words serve twice: alone as the status, and inside the reason between "Not applied: "
// and ", because ". Each kind therefore checks that both lines draw on one table.
TEST(EntryRow, WordsOfEachFailureKind) {
  const std::pair<std::string, std::string> kinds[] = {
      {"undescribed", "not in the catalog"},
      {"unimplemented", "not built yet"},
      {"run_lacks_capability", "the run cannot do it"},
      {"field_type_not_covered", "no column of that kind"},
      {"scheme_not_covered", "scheme not covered"},
      {"declined_by_mutator", "the damage declined"},
  };
  for (const auto& [kind, words] : kinds) {
    const Row r = detail::entryRow(English(), Unapplied("customers", 1, kind, "why"));
    EXPECT_EQ(r.Status, L(words, "state.warning")) << kind;
    EXPECT_EQ(r.Reason, L("Not applied: " + words + ", because why", "state.warning")) << kind;
  }
}

TEST(EntryRow, WithoutAReasonOrWithAKindNoTableKnows) {
  // Without a failure reason the sentence ends after the kind, so no dangling ", because" is left
  // behind.
  manifest::Defect bare = Unapplied("customers", 1, "unimplemented");
  EXPECT_EQ(detail::entryRow(English(), bare).Status, L("not built yet", "state.warning"));
  EXPECT_EQ(detail::entryRow(English(), bare).Reason, L("Not applied: not built yet", "state.warning"));
  // An unknown kind has no words of its own, so the status falls back to the general "NOT
  // APPLIED", while the reason still shows the raw kind to keep the information.
  manifest::Defect odd = Unapplied("customers", 2, "out_of_luck", "the moon was full");
  EXPECT_EQ(detail::entryRow(English(), odd).Status, L("NOT APPLIED", "state.warning"));
  EXPECT_EQ(detail::entryRow(English(), odd).Reason,
            L("Not applied: out_of_luck, because the moon was full", "state.warning"));
  // An unknown expectation and an unknown confidence are both shown as they are written. "medium"
  // is not "soft", so no "~" is put in front.
  manifest::Defect unsure = Applied("customers", 1, "applause", "medium");
  EXPECT_EQ(detail::entryRow(English(), unsure).Expect, L("applause"));
  EXPECT_EQ(detail::entryRow(English(), unsure).Certainty, L("applause, medium", "text.secondary"));
}

// The "~" of a soft expectation appears both in the table cell and at the start of the certainty
// sentence. A hard expectation has it in neither place.
TEST(Build, ExpectationAndCertainty) {
  struct Case {
    std::string expectation, confidence, expect, certainty;
  };
  const Case cases[] = {
      {"rejection", "hard", "should be rejected",
       "should be rejected, and that holds for every application, whatever its own rules."},
      {"warning", "soft", "~ should be accepted and marked",
       "~ should be accepted and marked, and whether it should depends on the rules of your application, so a "
       "disagreement is reported and never failed on."},
      {"acceptance", "hard", "should be accepted",
       "should be accepted, and that holds for every application, whatever its own rules."},
  };
  for (const auto& c : cases) {
    const auto m = Made({{"customers", 1}}, {Applied("customers", 1, c.expectation, c.confidence)});
    const Screen s = Build(English(), m, nullptr);
    ASSERT_EQ(s.Rows.size(), 1u);
    EXPECT_EQ(s.Rows[0].Expect, L(c.expect));
    EXPECT_EQ(s.Rows[0].Certainty, L(c.certainty, "text.secondary"));
    EXPECT_EQ(s.Rows[0].Status, L("applied", "text.secondary"));
    EXPECT_EQ(s.Rows[0].Trouble, NoTrouble);
    EXPECT_EQ(s.Rows[0].Answer, Line{});
  }
}

TEST(Build, EveryTextComesFromTheCatalogue) {
  // A catalogue without the keys shows the keys; values no table knows are
  // shown as their own text.
  manifest::Defect odd = Applied("customers", 1, "rejection", "hard");
  manifest::Defect soft = Applied("customers", 2, "warning", "soft");
  // The second and third entries share row 2, field and mutator, and only the "-not" in the ID
  // tells them apart. The run counts two changed rows, since the third entry was not applied.
  const auto m = Made({{"customers", 2}}, {odd, soft, Unapplied("customers", 2, "unimplemented", "later")});
  // Guards the indexing below, which reads three rows.
  ASSERT_EQ(m.Requested(), 3);
  const Screen s = Build(i18n::Catalogue(), m, nullptr);
  EXPECT_EQ(s.Run[0].Label, "manifest.run.generated");
  EXPECT_EQ(s.Counts[2].Label, "manifest.count.not-applied");
  EXPECT_EQ(s.Rows[0].Certainty.Text, "manifest.expectation.rejection, manifest.detail.hard");
  EXPECT_EQ(s.Rows[0].Status.Text, "manifest.entry.applied");
  // The three spaces between the parts are not catalogue text: they remain although every
  // looked-up word has turned into its key. The same holds for the quotes around the values and
  // for the comma and colon in the reason.
  EXPECT_EQ(s.Rows[0].Place, "customers   manifest.place.row 1   pesel");
  EXPECT_EQ(s.Rows[0].Values.Text, "manifest.entry.before \"44051401359\"   manifest.entry.after \"44051401358\"");
  EXPECT_EQ(s.Rows[1].Expect.Text, "manifest.confidence.mark manifest.expectation.warning");
  EXPECT_EQ(s.Rows[2].Reason.Text,
            "manifest.detail.not-applied: manifest.failure.unimplemented, manifest.detail.because later");
}

TEST(EntryRow, PlaceOfALocation) {
  struct Case {
    manifest::Location at;
    std::string place;
  };
  manifest::Location related;
  related.Related.push_back(manifest::Location{"orders", 2, "id", "", 0, false, {}});
  // Row 0 is left out of the place, but byte 0 is shown when its flag is set, because 0 is a real
  // offset while rows are counted from 1. "whole file" is kept for a location that names nothing
  // at all.
  const Case cases[] = {
      {{}, "whole file"},
      {{"orders", 12, "email", "", 40, true, {}}, "orders   row 12   email   byte 40"},
      {{"orders", 0, "email", "", 0, false, {}}, "orders   email"},
      {{"", 3, "", "", 0, false, {}}, "row 3"},
      {{"", 0, "", "data/orders.csv", 7, true, {}}, "data/orders.csv   byte 7"},
      {{"orders", 0, "", "", 0, true, {}}, "orders   byte 0"},
      {related, ""},  // names nothing of its own, but it is not the whole file
  };
  for (const auto& c : cases) {
    manifest::Defect d = Applied("", 0);
    d.Location = c.at;
    EXPECT_EQ(detail::entryRow(English(), d).Place, c.place);
  }
}

TEST(Build, ValuesLineWithItsMarks) {
  struct Case {
    std::string before;
    bool hasBefore;
    std::string after;
    bool hasAfter;
    Line values;
  };
  // Marks count bytes of the drawn line, not of the value. In the first case `was "` takes bytes 0
  // to 4, so the c of "abc" is at 7; the after value starts at 17 and its d is at 19. A
  // written-out character takes the eight bytes of its token: in the "Zoe" case the mark runs from
  // the e at 20 over "<U+0308>" to 29. With a single value there is nothing to compare, hence no
  // marks.
  const Case cases[] = {
      // one character changed: a mark inside each pair of quotes
      {"abc", true, "abd", true, L("was \"abc\"   now \"abd\"", "text.accent", {{7, 8}, {19, 20}})},
      // only the value before, ending in a no-break space: no marks
      {"Nowak\u00a0", true, "", false, L("was \"Nowak<U+00A0>\"", "text.accent")},
      {"", false, "x\u200b", true, L("now \"x<U+200B>\"", "text.accent")},
      {"", false, "", false, Line{}},
      // an empty value recorded is still a value
      {"", true, "a", true, L("was \"\"   now \"a\"", "text.accent", {{14, 15}})},
      // NFC against NFD: the composed letter and its written-out form are marked whole
      {"Zo\u00eb", true, "Zoe\u0308", true,
       L("was \"Zo\u00eb\"   now \"Zoe<U+0308>\"", "text.accent", {{7, 9}, {20, 29}})},
      // a zero-width space added: only the after side is marked
      {"ab", true, "a\u200bb", true, L("was \"ab\"   now \"a<U+200B>b\"", "text.accent", {{17, 25}})},
      {"same", true, "same", true, L("was \"same\"   now \"same\"", "text.accent")},
      // invalid bytes are kept when nothing is written out, and marked as one character each
      {"a\xff", true, "a\xfe", true, L("was \"a\xff\"   now \"a\xfe\"", "text.accent", {{6, 7}, {17, 18}})},
      {"\xff\u200b", true, "", false, L("was \"\uFFFD<U+200B>\"", "text.accent")},
      // an emoji sequence joined on: the joiner written out, the whole addition marked
      {"Ola", true, "Ola \U0001F468\u200d\U0001F469", true,
       L("was \"Ola\"   now \"Ola \U0001F468<U+200D>\U0001F469\"", "text.accent", {{20, 37}})},
      // a right-to-left override in front: the change at the very start
      {"abc", true, "\u202eabc", true, L("was \"abc\"   now \"<U+202E>abc\"", "text.accent", {{17, 25}})},
  };
  for (const auto& c : cases) {
    manifest::Defect d = Applied("customers", 1);
    d.ValueBefore = c.before;
    d.HasValueBefore = c.hasBefore;
    d.ValueAfter = c.after;
    d.HasValueAfter = c.hasAfter;
    // Goes through Build rather than entryRow, so the values also have to survive the manifest and
    // the compact store, including invalid bytes and empty values marked as recorded.
    const Screen s = Build(English(), Made({{"customers", 1}}, {d}), nullptr);
    ASSERT_EQ(s.Rows.size(), 1u);
    EXPECT_EQ(s.Rows[0].Values.Text, c.values.Text);
    EXPECT_EQ(s.Rows[0].Values.Color, c.values.Color) << c.values.Text;
    EXPECT_EQ(s.Rows[0].Values.Marked, c.values.Marked) << c.values.Text;
  }
}

// Four rows of customers: rejected when it should be, accepted although it
// should be rejected, accepted without the expected mark and so unsettled,
// and never answered.
struct Judged : ::testing::Test {
  // The fifth entry was not applied although its row is answered. The manifest must be declared
  // before the comparison, because members are initialised in declaration order and the comparison
  // reads it.
  manifest::Manifest m = Made(
      {{"customers", 5}}, {Applied("customers", 1), Applied("customers", 2), Applied("customers", 3, "warning", "soft"),
                           Applied("customers", 4), Unapplied("customers", 5, "unimplemented", "later")});
  Comparison c = Compared(m, {Answer("customers", 1, "rejected"), Answer("customers", 2, "accepted"),
                              Answer("customers", 3, "accepted"), Answer("customers", 5, "accepted")});
};

TEST_F(Judged, AnswersAndFindingsOfEachRow) {
  // The hole at row 2, and the shortfall twice: of the dataset and of row 4.
  ASSERT_EQ(c.Report.Findings.size(), 3u);
  // Later expectations and other tests of this fixture take the detail of row 2 from index 1, so
  // the order of the findings is pinned here first.
  ASSERT_EQ(c.Report.Findings[1].Row, 2);
  ASSERT_EQ(c.Report.Unsettled.size(), 1u);
  const Screen s = Build(English(), m, &c);
  ASSERT_EQ(s.Rows.size(), 5u);
  EXPECT_EQ(s.Rows[0].Answer, L("rejected", "text.secondary"));
  EXPECT_EQ(s.Rows[0].Finding, L("the application rejected this row", "text.secondary"));
  EXPECT_EQ(s.Rows[0].Trouble, NoTrouble);

  EXPECT_EQ(s.Rows[1].Answer, L("accepted", "state.danger"));
  // The finding joins three parts with three spaces: what the application did, what kind of
  // disagreement that is, and the report's own detail.
  EXPECT_EQ(s.Rows[1].Finding, L("the application accepted this row   accepted although the manifest expected a "
                                 "rejection   " +
                                     c.Report.Findings[1].Detail,
                                 "state.danger"));
  EXPECT_EQ(s.Rows[1].Trouble, Disagrees);

  // The row was accepted, yet the short answer says "not settled": the verdict moves to the
  // finding line, because the bare word would read as an outcome that had been judged.
  EXPECT_EQ(s.Rows[2].Answer, L("not settled", "state.warning"));
  EXPECT_EQ(s.Rows[2].Finding,
            L("the application accepted this row   " + c.Report.Unsettled[0].Reason, "state.warning"));
  EXPECT_EQ(s.Rows[2].Trouble, NotSettled);

  // Silence about a damaged row is drawn and counted like a wrong answer, so rows 2 and 4 together
  // make the two disagreements checked below.
  EXPECT_EQ(s.Rows[3].Answer, L("no answer", "state.danger"));
  EXPECT_EQ(s.Rows[3].Finding, L("The response record says nothing about this row.", "state.danger"));
  EXPECT_EQ(s.Rows[3].Trouble, Disagrees);

  EXPECT_EQ(s.Rows[4].Answer, Line{});
  EXPECT_EQ(s.Rows[4].Trouble, NotApplied);

  EXPECT_EQ(s.Disagreed, 2);
  EXPECT_EQ(s.Compared, 4);
  EXPECT_EQ(s.NeverAnswered, 1);
  EXPECT_FALSE(s.Agreed);
  EXPECT_THAT(s.Unanswered, ElementsAre(L("Row 4.", "state.danger")));
  // The line gives the row number without the word "row", and no table name, because the manifest
  // has a single table.
  EXPECT_THAT(s.Unsettled, ElementsAre(L("3   pesel   " + c.Report.Unsettled[0].Reason, "state.warning")));
  EXPECT_EQ(s.Counted(Disagrees), 2);
  EXPECT_EQ(s.Counted(NotSettled), 1);
  EXPECT_EQ(s.Counted(NotApplied), 1);
  EXPECT_EQ(s.Counted(NoTrouble), 1);
  // Problems come in the order disagreeing, not settled, not applied, and the rows without trouble
  // last. Rows 2 and 4 (indexes 1 and 3) lead, then index 2, then 4, then 0.
  EXPECT_EQ(s.Order(ShowProblemsFirst), (std::vector<int>{1, 3, 2, 4, 0}));

  // The cells and the detail card.
  EXPECT_THAT(s.Rows[1].Cells(),
              ElementsAre(L("L3.checksum.off_by_one"), L("customers   row 2   pesel", "text.secondary"),
                          L("should be rejected"), L("accepted", "state.danger")));
  // An entry without an answer falls back to its status in the outcome column, so the cell is
  // never blank for damage that was not applied.
  EXPECT_EQ(s.Rows[4].Cell(3), s.Rows[4].Status);
  EXPECT_EQ(s.Rows[1].Cell(4), Line{});
  EXPECT_EQ(s.Rows[1].Cell(-1), Line{});
  // An applied entry has no reason and one not applied has neither values nor finding. Those lines
  // have no text and are left out, so the detail holds no gaps.
  EXPECT_THAT(s.Rows[1].Detail(), ElementsAre(s.Rows[1].Certainty, s.Rows[1].Values, s.Rows[1].Finding));
  EXPECT_THAT(s.Rows[4].Detail(), ElementsAre(s.Rows[4].Certainty, s.Rows[4].Reason));

  // Without the comparison nothing of it is shown.
  const Screen bare = Build(English(), m, nullptr);
  EXPECT_EQ(bare.Rows[1].Answer, Line{});
  EXPECT_EQ(bare.Rows[1].Trouble, NoTrouble);
  EXPECT_EQ(bare.Rows[1].Outcome(), L("applied", "text.secondary"));
  EXPECT_FALSE(bare.Agreed);
  EXPECT_EQ(bare.Compared, 0);
  EXPECT_EQ(bare.NeverAnswered, 0);
  EXPECT_THAT(bare.Unanswered, IsEmpty());
  EXPECT_THAT(bare.Unsettled, IsEmpty());
  EXPECT_THAT(bare.Limits, IsEmpty());
  EXPECT_THAT(bare.Order(ShowNotSettled), IsEmpty());
  // The listing keeps one slot for each entry even when the filter selects none, with -1 for an
  // entry that is not listed.
  const listing none = listed(ShowNotSettled, bare);
  EXPECT_EQ(none.where, std::vector<int>(5, -1));
}

// The comparison added to a model already built of the manifest gives the
// model built with it, from a bare model and from one of an earlier response.
TEST_F(Judged, AComparisonAddedToTheBuiltModelIsTheModelBuiltWithIt) {
  // Chosen to differ from the fixture's comparison: row 2 is rejected as expected, row 4 is
  // answered, and row 5 is the one left out. Anything that survived from this response would show
  // up as a difference in rows or totals.
  const Comparison earlier = Compared(m, {Answer("customers", 1, "accepted"), Answer("customers", 2, "rejected"),
                                          Answer("customers", 3, "accepted"), Answer("customers", 4, "accepted")});
  const Screen want = Build(English(), m, &c);
  struct Case {
    const char* name;
    Screen base;
  };
  // The last base belongs to a manifest with one entry, so its kept entries cannot be reused. The
  // result must still be the five-entry model of the manifest passed in.
  const Case cases[] = {
      {"bare", Build(English(), m, nullptr)},
      {"after an earlier response", Build(English(), m, &earlier)},
      {"of another manifest", Build(English(), Made({{"customers", 1}}, {Applied("customers", 1)}), nullptr)},
  };
  for (const Case& k : cases) {
    const Screen got = WithComparison(English(), k.base, m, c);
    ASSERT_EQ(got.Rows.size(), want.Rows.size()) << k.name;
    for (size_t i = 0; i < want.Rows.size(); ++i) {
      // Indexing makes the row anew and returns it by value; binding it to a const reference keeps
      // that temporary alive to the end of the loop body.
      const Row &g = got.Rows[i], &w = want.Rows[i];
      EXPECT_EQ(g.Mutator, w.Mutator) << k.name << " " << i;
      EXPECT_EQ(g.Place, w.Place) << k.name << " " << i;
      EXPECT_EQ(g.Cells(), w.Cells()) << k.name << " " << i;
      EXPECT_EQ(g.Detail(), w.Detail()) << k.name << " " << i;
      EXPECT_EQ(g.Answer, w.Answer) << k.name << " " << i;
      EXPECT_EQ(g.Trouble, w.Trouble) << k.name << " " << i;
    }
    EXPECT_EQ(got.Run, want.Run) << k.name;
    EXPECT_EQ(got.Counts, want.Counts) << k.name;
    EXPECT_EQ(got.NeverAnswered, want.NeverAnswered) << k.name;
    EXPECT_EQ(got.Agreed, want.Agreed) << k.name;
    EXPECT_EQ(got.Unanswered, want.Unanswered) << k.name;
    EXPECT_EQ(got.Compared, want.Compared) << k.name;
    EXPECT_EQ(got.Disagreed, want.Disagreed) << k.name;
    EXPECT_EQ(got.Unsettled, want.Unsettled) << k.name;
    EXPECT_EQ(got.Limits, want.Limits) << k.name;
  }
}

TEST(Build, WordsOfEachKindOfFinding) {
  struct Case {
    std::string expectation, confidence;
    response::Row answer;
    std::string finding;
  };
  response::Row silent = Answer("customers", 1, "accepted");
  // Saying that warnings are reported, with none raised, turns the missing mark into a finding.
  // Without this flag the same answer would only be unsettled, as row 3 of the Judged fixture is.
  silent.HasWarnings = true;  // and none raised
  const Case cases[] = {
      {"rejection", "hard", Answer("customers", 1, "accepted"),
       "the application accepted this row   accepted although the manifest expected a rejection   "},
      {"acceptance", "soft", Answer("customers", 1, "rejected"),
       "the application rejected this row   rejected although the manifest expected it to be accepted   "},
      {"warning", "soft", silent,
       "the application accepted this row   taken without the mark the manifest expected   "},
  };
  for (const auto& c : cases) {
    const auto m = Made({{"customers", 1}}, {Applied("customers", 1, c.expectation, c.confidence)});
    const Comparison compared = Compared(m, {c.answer});
    ASSERT_EQ(compared.Report.Findings.size(), 1u) << c.expectation;
    const Screen s = Build(English(), m, &compared);
    EXPECT_EQ(s.Rows[0].Finding, L(c.finding + compared.Report.Findings[0].Detail, "state.danger"));
    EXPECT_EQ(s.Rows[0].Trouble, Disagrees);
  }
}

TEST_F(Judged, AFindingOutweighsAnUnsettledRowOfTheSameKey) {
  // Entity, row, field and mutator match the finding of row 2, so the entry is both in
  // disagreement and unsettled.
  verify::Unsettled same{"customers", 2, "pesel", "L3.checksum.off_by_one", "cannot tell"};
  // Put in front so that the finding cannot win merely by its place in the unsettled list.
  c.Report.Unsettled.insert(c.Report.Unsettled.begin(), same);
  // A second finding of one key: the first counts.
  verify::Finding later = c.Report.Findings[1];
  later.Detail = "the later one";
  c.Report.Findings.push_back(later);
  const Screen s = Build(English(), m, &c);
  EXPECT_EQ(s.Rows[1].Trouble, Disagrees);
  EXPECT_EQ(s.Rows[1].Finding.Text.find("the later one"), std::string::npos);
  // The disagreement decides only how the entry is shown. The list of unsettled rows still carries
  // both lines.
  EXPECT_EQ(s.Unsettled.size(), 2u);
}

TEST_F(Judged, NoFindingIsAgreementEvenWithUnsettledRows) {
  // Leaves the unsettled row and the unanswered one in the report, to show that Agreed depends on
  // the findings alone.
  c.Report.Findings.clear();
  const Screen s = Build(English(), m, &c);
  EXPECT_TRUE(s.Agreed);
  EXPECT_EQ(s.Rows[2].Answer.Text, "not settled");
  EXPECT_EQ(s.Rows[1].Trouble, NoTrouble);
  // The verdict is still known without a finding, so the same word appears in the quiet colour
  // instead of the danger one.
  EXPECT_EQ(s.Rows[1].Answer, L("accepted", "text.secondary"));
}

TEST_F(Judged, LimitsAsSentences) {
  // The first limit needs both a capital and a full stop; the second already has them and must
  // come through unchanged.
  c.Report.Limits = {"no row said what it stored", "Nothing else."};
  const Screen s = Build(English(), m, &c);
  EXPECT_THAT(s.Limits,
              ElementsAre(L("No row said what it stored.", "text.secondary"), L("Nothing else.", "text.secondary")));
}

TEST(Show, OrdersOfEachFilter) {
  Screen s;
  // Two rows share a trouble so that the order within a group can be seen: index 2 must stay ahead
  // of index 4.
  for (const Trouble t : {NoTrouble, NotApplied, Disagrees, NotSettled, Disagrees}) {
    Row r;
    r.Trouble = t;
    s.Rows.push_back(r);
  }
  EXPECT_EQ(s.Order(ShowProblemsFirst), (std::vector<int>{2, 4, 3, 1, 0}));
  EXPECT_EQ(s.Order(ShowDisagree), (std::vector<int>{2, 4}));
  EXPECT_EQ(s.Order(ShowNotSettled), (std::vector<int>{3}));
  EXPECT_EQ(s.Order(ShowNotApplied), (std::vector<int>{1}));
  EXPECT_EQ(s.Order(ShowAll), (std::vector<int>{0, 1, 2, 3, 4}));
  // Show has int as its fixed underlying type, so holding 9 is well defined. A value that names no
  // filter lists everything in manifest order.
  EXPECT_EQ(s.Order(static_cast<Show>(9)), (std::vector<int>{0, 1, 2, 3, 4}));

  const listing first = listed(ShowProblemsFirst, s);
  // The inverse of the order {2, 4, 3, 1, 0}: entry 0 stands at position 4, entry 1 at 3, entry 2
  // at 0, entry 3 at 2 and entry 4 at 1. entry() goes from position to entry, position() the other
  // way, and both give -1 outside the list.
  EXPECT_EQ(first.where, (std::vector<int>{4, 3, 0, 2, 1}));
  EXPECT_EQ(first.rows(), 5);
  EXPECT_EQ(first.entry(0), 2);
  EXPECT_EQ(first.entry(5), -1);
  EXPECT_EQ(first.position(3), 2);
  EXPECT_EQ(first.position(7), -1);
  const listing disagree = listed(ShowDisagree, s);
  EXPECT_EQ(disagree.where, (std::vector<int>{-1, -1, 0, -1, 1}));
  EXPECT_EQ(disagree.position(0), -1);

  EXPECT_TRUE(first.same(listed(ShowProblemsFirst, s)));
  EXPECT_FALSE(first.same(listed(ShowAll, s)));
  EXPECT_FALSE(disagree.same(first));
  Screen longer = s;
  longer.Rows.push_back(Row{});
  // The added row has no trouble, so the order stays {2, 4}. Only the per-entry slots grow from
  // five to six, and that alone has to make the listings differ.
  EXPECT_FALSE(disagree.same(listed(ShowDisagree, longer)));  // the same order over more rows
}

verify::Report Unanswered(std::vector<std::string> entities, std::vector<verify::Unanswered> unanswered) {
  verify::Report r;
  r.Entities = std::move(entities);
  r.Unanswered = std::move(unanswered);
  return r;
}

TEST(UnansweredLines, OneTableAsASentenceSeveralByName) {
  const std::vector<verify::Span> spans = {{3, 3}, {5, 7}};
  // Spans include both ends, so {3, 3} is one row and is written as a single number. With one
  // table its name is dropped and the words become a sentence; with several, each line starts with
  // the table and stays a fragment. A lone row takes the singular "row 9".
  EXPECT_THAT(detail::unansweredLines(English(), Unanswered({"customers"}, {{"", spans}}), spansNamed),
              ElementsAre(L("Rows 3 and 5-7.", "state.danger")));
  EXPECT_THAT(detail::unansweredLines(
                  English(), Unanswered({"orders", "items"}, {{"orders", spans}, {"items", {{9, 9}}}}), spansNamed),
              ElementsAre(L("orders   rows 3 and 5-7", "state.danger"), L("items   row 9", "state.danger")));
}

TEST(UnansweredLines, SpansBeyondTheLimitAreCounted) {
  // Two spans named, the rest counted: the shape of the words at a limit of 2.
  const std::vector<verify::Span> spans = {{4, 9}, {12, 12}, {20, 39}, {41, 57}};
  // What is left over is counted in rows, not spans: 20 to 39 is 20 rows and 41 to 57 is 17,
  // together 37.
  EXPECT_THAT(detail::unansweredLines(English(), Unanswered({"t"}, {{"", spans}}), 2),
              ElementsAre(L("Rows 4-9, 12 and 37 more.", "state.danger")));

  // The screen names at most 100 spans: 103 one-row gaps name 100 and count 3.
  std::vector<verify::Span> many;
  // The gaps are the odd rows 1 to 205. The hundredth is 2 * 99 + 1 = 199, which leaves 201, 203
  // and 205 as the three counted.
  for (int64_t i = 0; i < 103; ++i) many.push_back({2 * i + 1, 2 * i + 1});
  const auto lines = detail::unansweredLines(English(), Unanswered({"t"}, {{"", many}}), spansNamed);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0].Text, ::testing::StartsWith("Rows 1, 3, 5, "));
  EXPECT_THAT(lines[0].Text, ::testing::EndsWith(", 197, 199 and 3 more."));

  // And Build asks for that limit.
  const auto m = Made({{"t", 206}}, {Applied("t", 2)});
  std::vector<response::Row> even;
  // Answering the even rows of 206 leaves the same 103 odd rows open. Only row 2 is damaged and it
  // is rejected as expected, so the gaps are what the test sees.
  for (int64_t row = 2; row <= 206; row += 2) even.push_back(Answer("t", row, "rejected"));
  const Comparison c = Compared(m, even);
  const Screen s = Build(English(), m, &c);
  ASSERT_EQ(s.Unanswered.size(), 1u);
  EXPECT_THAT(s.Unanswered[0].Text, ::testing::EndsWith(", 197, 199 and 3 more."));
  // The total covers all unanswered rows, damaged or not, and is not cut by the limit on named
  // spans.
  EXPECT_EQ(s.NeverAnswered, 103);
}

TEST(Standalone, RaisesTheFirstLetterAndEndsTheSentence) {
  EXPECT_EQ(detail::standalone(""), "");
  EXPECT_EQ(detail::standalone("rows 3"), "Rows 3.");
  // The first letter takes two bytes in UTF-8, so raising only ASCII letters would leave it small.
  EXPECT_EQ(detail::standalone("żadnego wiersza"), "Żadnego wiersza.");
  EXPECT_EQ(detail::standalone("3 rows!"), "3 rows!");
  EXPECT_EQ(detail::standalone("Why?"), "Why?");
  EXPECT_EQ(detail::standalone("done."), "Done.");
}

TEST(UnsettledLines, PlaceByNumberWithTheTableWhenThereAreSeveral) {
  const auto one = Made({{"customers", 3}}, {Applied("customers", 1, "warning", "soft")});
  Comparison c = Compared(one, {Answer("customers", 1, "accepted")});
  ASSERT_EQ(c.Report.Unsettled.size(), 1u);
  // A copy, not a reference: the push_back below may move the vector's elements and leave a
  // reference dangling.
  const std::string why = c.Report.Unsettled[0].Reason;
  // With no table, row or field there is no place to write, so the line must be the reason alone,
  // without leading gaps.
  c.Report.Unsettled.push_back({"", 0, "", "L0.file.truncated", "the file as a whole"});
  EXPECT_THAT(Build(English(), one, &c).Unsettled,
              ElementsAre(L("1   pesel   " + why, "state.warning"), L("the file as a whole", "state.warning")));

  // The table name leads the line as soon as the manifest has two tables, even though only one of
  // them has an unsettled row.
  const auto two = Made({{"customers", 1}, {"orders", 1}}, {Applied("orders", 1, "warning", "soft", "total")});
  const Comparison c2 = Compared(two, {Answer("orders", 1, "accepted"), Answer("customers", 1, "accepted")});
  ASSERT_EQ(c2.Report.Unsettled.size(), 1u);
  EXPECT_THAT(Build(English(), two, &c2).Unsettled,
              ElementsAre(L("orders   1   total   " + c2.Report.Unsettled[0].Reason, "state.warning")));
}

TEST(Waiting, TheLabelsEveryManifestCarries) {
  const Screen s = Waiting(English());
  EXPECT_THAT(s.Run, ElementsAre(Field{"Generated", ""}, Field{"Seed", ""}, Field{"Data locale", ""},
                                 Field{"Manifest format", ""}, Field{"Corruption catalog", ""}, Field{"Rows", ""},
                                 Field{"Rows changed", ""}));
  // The counts are empty rather than "0", which would read as a manifest that ordered nothing.
  EXPECT_THAT(s.Counts, ElementsAre(Field{"Ordered", ""}, Field{"Applied", ""}, Field{"Not applied", ""}));
  EXPECT_THAT(s.Rows, IsEmpty());
  EXPECT_FALSE(s.Agreed);
}

}  // namespace
}  // namespace vesk::manifestview
