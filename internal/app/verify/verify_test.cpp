/*
 * Checks how a record of an application's answers is judged against a manifest of defects planted
 * in a dataset. Small builders make both sides in memory, and the local Compare runs the judgement
 * three ways (all at once, piece by piece, and with fed defects against a whole record), demanding
 * the same outcome from each. The tests then look at the report that comes back: findings,
 * unsettled entries, unanswered spans, limits, or the wording of a refusal. Outside that path, one
 * test drives Streamed by hand on a huge dataset, one checks how row spans are worded, and a
 * fixture loads both documents from disk.
 */
#include "internal/app/verify/verify.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "internal/adapter/manifestjson/reader.h"
#include "internal/adapter/responsejson/reader.h"

namespace vesk::verify {
namespace {

// An applied defect of a value at (entity, row, field).
manifest::Defect Applied(std::string entity, int64_t row, std::string expectation, std::string confidence = "hard",
                         std::string field = "pesel", std::string mutator = "L3.checksum.off_by_one") {
  manifest::Defect d;
  // The ID is put together first, while entity, field and mutator still hold their text, because
  // the lines below move them away. Applied("people", 1, "rejection") gets
  // "people-1-L3.checksum.off_by_one-pesel".
  d.ID = entity + "-" + std::to_string(row) + "-" + mutator + "-" + field;
  d.Location.Entity = std::move(entity);
  d.Location.Row = row;
  d.Location.Field = std::move(field);
  d.Mutator = std::move(mutator);
  // Read from d.Mutator, as the parameter has already been moved from. The layer is the part
  // before the first dot: "L3.checksum.off_by_one" gives "L3". A name without a dot would be taken
  // whole.
  d.Layer = d.Mutator.substr(0, d.Mutator.find('.'));
  d.Applied = true;
  d.ValueBefore = "44051401359";
  d.HasValueBefore = true;
  // Differs from the value before in its last digit. Tests that say what is stored rely on both: a
  // stored 44051401358 counts as held as sent, a stored 44051401359 as changed.
  d.ValueAfter = "44051401358";
  d.HasValueAfter = true;
  d.Expectation = std::move(expectation);
  d.Confidence = std::move(confidence);
  d.Rationale = "a reason";
  return d;
}

// A defect placed by path and row, naming no entity.
manifest::Defect Unnamed(int64_t row) {
  manifest::Defect d = Applied("", row, "rejection");
  d.Location.Path = "data.csv";
  return d;
}

manifest::Defect NotApplied(std::string entity, int64_t row) {
  manifest::Defect d = Applied(std::move(entity), row, "rejection");
  // Keeps the ID apart from that of an applied defect with the same entity and row, which would
  // otherwise be built from the same parts.
  d.ID += "-not";
  d.Applied = false;
  // A defect that was not applied changed nothing, so the values and their flags are cleared
  // together and a failure reason and kind take their place.
  d.ValueBefore = d.ValueAfter = "";
  d.HasValueBefore = d.HasValueAfter = false;
  d.FailureReason = "no mutator";
  d.FailureKind = manifest::FailureKind(manifest::kUnimplemented);
  return d;
}

// The row total is given apart from the entity list because some tests leave the list empty, as a
// 0.1 manifest does, and then the total is the one count the comparison has.
manifest::Manifest Made(std::vector<manifest::Entity> entities, int64_t total, std::vector<manifest::Defect> defects,
                        std::string version = "0.2") {
  manifest::Run run;
  run.GeneratedAt = "2025-01-01T00:00:00Z";
  run.Seed = "1";
  run.Locale = "en-US";
  run.CatalogVersion = "0.1";
  run.Entities = std::move(entities);
  run.RowsTotal = total;
  // A set, so that several defects on one row count as one mutated row. Two applied defects on row
  // 2 of people and an unapplied one on row 3 give RowsMutated 1. Row 0, which names no row, is
  // left out too.
  std::set<std::pair<std::string, int64_t>> rows;
  for (const auto& d : defects) {
    if (d.Applied && d.Location.Row > 0) rows.insert({d.Location.Entity, d.Location.Row});
  }
  run.RowsMutated = static_cast<int64_t>(rows.size());
  auto [m, problems] = manifest::New(std::move(version), std::move(run), std::move(defects));
  // EXPECT and not ASSERT, since ASSERT returns without a value and this function must return one.
  // The message is evaluated when the check fails, so front() is not reached on an empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  return m;
}

// Sets neither HasStored nor HasWarnings, so the row says nothing about either. Wrap it in Stored
// or Warned to make it speak.
response::Row Answer(std::string entity, int64_t number, std::string verdict) {
  response::Row r;
  r.Entity = std::move(entity);
  r.Number = number;
  r.Verdict = std::move(verdict);
  return r;
}

response::Row Stored(response::Row r, std::map<std::string, std::string> stored) {
  r.Stored = std::move(stored);
  // The flag is separate from the map: an empty map with the flag set still means the row reports
  // what is held, which is enough to keep the matching sentence out of Limits.
  r.HasStored = true;
  return r;
}

response::Row Warned(response::Row r, std::vector<std::string> warnings) {
  r.Warnings = std::move(warnings);
  // With the flag set, an empty list says that nothing was marked, which makes an expected warning
  // a finding of silence. Without the flag the same expectation stays unsettled.
  r.HasWarnings = true;
  return r;
}

response::Record Record(std::vector<response::Row> rows, std::optional<int64_t> total = std::nullopt) {
  response::Record r;
  r.SpecVersion = "0.2";
  r.Rows = std::move(rows);
  // Set for an empty list as well, so Record({}) is a record that answers for no rows and not one
  // without a rows section.
  r.HasRows = true;
  // Left out, the record does not say how many rows it was given, and the comparison adds a
  // sentence about that to Limits.
  if (total) {
    r.RowsTotal = *total;
    r.HasRowsTotal = true;
  }
  return r;
}

void ExpectSame(const Report& piecewise, const Report& whole) {
  // Flattening a finding into a tuple lets one check cover all its listed fields. A field added to
  // Finding has to be added here, or a difference in it goes unnoticed.
  const auto finding = [](const Finding& f) {
    return std::tuple(f.Kind, f.Entity, f.Row, f.Field, f.Mutator, f.Confidence, f.Detail);
  };
  // Must stop the function when the sizes differ, because the loop below indexes both lists by the
  // length of one.
  ASSERT_EQ(piecewise.Findings.size(), whole.Findings.size());
  for (size_t i = 0; i < whole.Findings.size(); ++i) EXPECT_EQ(finding(piecewise.Findings[i]), finding(whole.Findings[i]));
  const auto unsettled = [](const verify::Unsettled& u) { return std::tuple(u.Entity, u.Row, u.Field, u.Mutator, u.Reason); };
  ASSERT_EQ(piecewise.Unsettled.size(), whole.Unsettled.size());
  for (size_t i = 0; i < whole.Unsettled.size(); ++i) EXPECT_EQ(unsettled(piecewise.Unsettled[i]), unsettled(whole.Unsettled[i]));
  EXPECT_EQ(piecewise.Compared, whole.Compared);
  EXPECT_EQ(piecewise.NeverReacted, whole.NeverReacted);
  ASSERT_EQ(piecewise.Unanswered.size(), whole.Unanswered.size());
  for (size_t i = 0; i < whole.Unanswered.size(); ++i) {
    EXPECT_EQ(piecewise.Unanswered[i].Entity, whole.Unanswered[i].Entity);
    EXPECT_EQ(piecewise.Unanswered[i].Spans, whole.Unanswered[i].Spans);
  }
  EXPECT_EQ(piecewise.Limits, whole.Limits);
  EXPECT_EQ(piecewise.Entities, whole.Entities);
}

// The answers both give for every applied defect's row are the same rows.
template <class Answers>
void ExpectSameAnswers(const manifest::Manifest& m, const Answers& got, const Report& whole) {
  for (const auto& d : m.Entries()) {
    if (!d.Applied) continue;
    // The streamed side hands out a pointer, null for a row without an answer, while the whole
    // report hands out an optional. Both are asked about the same defect.
    const response::Row* a = got.Answered(d.Location.Entity, d.Location.Row);
    const std::optional<response::Row> w = whole.Answer(d);
    // Either both have an answer or neither has. Once this holds, the null check on the pointer
    // also covers the optional, so both can be dereferenced below.
    ASSERT_EQ(a != nullptr, w.has_value()) << d.ID;
    if (a == nullptr) continue;
    EXPECT_EQ(std::tuple(a->Entity.str(), a->Number, a->Verdict.str(), a->Code.str()),
              std::tuple(w->Entity.str(), w->Number, w->Verdict.str(), w->Code.str()))
        << d.ID;
  }
}

// Every comparison below is also made piece by piece, as the console makes
// it: that gives the same report, or gives up where the whole one refuses.
// And with the defects fed piece by piece and the record whole, as the window
// makes it where the rows cannot be fed: the same report or the same refusal.
fault::Result<Report> Compare(const manifest::Manifest& m, const response::Record& rec) {
  Streamed s;
  for (const auto& d : m.Entries()) s.Add(d);
  // Copied before s is sealed and fed its rows, so this one holds the defects and the envelope and
  // no answers. It takes the record whole further down.
  const Streamed sealed = [&] {
    Streamed copy = s;
    // The result is not looked at here: Seal returns false when the rows cannot be fed, and the
    // defects can still be compared with a whole record after that.
    copy.Seal(m.Envelope(), m.SpecVersion());
    return copy;
  }();
  bool going = s.Seal(m.Envelope(), m.SpecVersion());
  // Once Seal or Add returns false, going stays false and the short circuit keeps further rows
  // from being added.
  for (const auto& row : rec.Rows) going = going && s.Add(row);
  // Done returns an optional of its own, so giving up can come from Seal, from any row, or as late
  // as here. Each way leaves piecewise empty.
  const std::optional<Report> piecewise = going ? s.Done(rec.SpecVersion, rec.HasRowsTotal) : std::nullopt;
  // The qualification is needed: a plain Compare would find this helper first and call itself
  // without end.
  auto whole = verify::Compare(m, rec);
  auto fed = sealed.Compare(rec);
  if (!whole) {
    // The piecewise path gives up without a message, so its emptiness is all that can be checked.
    // The fed path returns an error, and its text must match.
    EXPECT_FALSE(piecewise) << "a report where the whole comparison refuses: " << whole.error().Text();
    if (fed) {
      ADD_FAILURE() << "the fed defects give a report where the whole comparison refuses";
    } else {
      EXPECT_EQ(fed.error().Text(), whole.error().Text());
    }
  } else {
    if (!piecewise) {
      ADD_FAILURE() << "gave up where the whole comparison gives a report";
    } else {
      ExpectSame(*piecewise, *whole);
      // Asked after Done, so s must still be able to look up its answers once the report has been
      // made.
      ExpectSameAnswers(m, s, *whole);
    }
    if (!fed) {
      ADD_FAILURE() << "the fed defects refuse where the whole comparison gives a report: " << fed.error().Text();
    } else {
      ExpectSame(*fed, *whole);
      ExpectSameAnswers(m, *fed, *whole);
    }
  }
  // The tests look at the whole comparison's result; the checks above have already held the other
  // two ways to it.
  return whole;
}

// Two tables; a defect expecting each reaction and one not applied.
manifest::Manifest Shop() {
  // The totals have to agree: 3 customers and 2 orders make 5. Three of the four defects are
  // applied, so a full comparison reports Compared as 3.
  return Made({{"customers", 3}, {"orders", 2}}, 5,
              {Applied("customers", 1, "rejection"), Applied("customers", 2, "acceptance", "soft"),
               Applied("orders", 1, "warning", "soft", "total", "L4.amount.negative"), NotApplied("orders", 2)});
}

TEST(Compare, ExpectedAnswersToEveryRowGiveNoFinding) {
  // One row with stored and two with warnings are enough to keep Limits empty, along with the
  // total of 5. Row 2 of orders can be rejected without a finding because its defect was never
  // applied.
  const auto rec = Record(
      {Stored(Warned(Answer("customers", 1, "rejected"), {}), {}), Answer("customers", 2, "accepted"),
       Answer("customers", 3, "accepted"), Warned(Answer("orders", 1, "accepted"), {"total below zero"}),
       Answer("orders", 2, "rejected")},
      5);
  const auto r = Compare(Shop(), rec);
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_TRUE(r->Findings.empty()) << r->Findings[0].Detail;
  EXPECT_TRUE(r->Unsettled.empty());
  EXPECT_TRUE(r->Unanswered.empty());
  EXPECT_TRUE(r->Limits.empty()) << r->Limits[0];
  EXPECT_EQ(r->Compared, 3);
  EXPECT_EQ(r->NeverReacted, 0);
  EXPECT_EQ(r->Entities, (std::vector<std::string>{"customers", "orders"}));
  EXPECT_FALSE(r->Failed());
}

TEST(Compare, AcceptingWhatMustBeRejectedIsAHardFinding) {
  struct Case {
    const char* name;
    manifest::Defect defect;
    response::Row answer;
    std::string detail;
  };
  // Without a value after there is nothing to hold the stored value against, so the detail stops
  // at "the value was taken" even though the row stores a pesel.
  manifest::Defect noAfter = Applied("people", 1, "rejection");
  noAfter.HasValueAfter = false;
  noAfter.ValueAfter = "";
  // The wording turns on what is stored for the defect's own field. Storing some other field reads
  // the same as storing nothing.
  const Case cases[] = {
      {"no value after", noAfter, Stored(Answer("people", 1, "accepted"), {{"pesel", "x"}}), "the value was taken"},
      {"nothing stored", Applied("people", 1, "rejection"), Answer("people", 1, "accepted"),
       "the value was taken. The response record does not say what is held now, so whether it survived as sent or "
       "was quietly changed is not settled here"},
      {"another field stored", Applied("people", 1, "rejection"),
       Stored(Answer("people", 1, "accepted"), {{"name", "x"}}),
       "the value was taken. The response record does not say what is held now, so whether it survived as sent or "
       "was quietly changed is not settled here"},
      {"held as sent", Applied("people", 1, "rejection"),
       Stored(Answer("", 1, "accepted"), {{"pesel", "44051401358"}}), "the value was taken and is held exactly as sent"},
      {"held changed", Applied("people", 1, "rejection"),
       Stored(Answer("people", 1, "accepted"), {{"pesel", "44051401359"}}),
       "the value was taken and what is held now is not what was sent, so it was not refused and not kept either"},
  };
  for (const auto& c : cases) {
    const auto r = Compare(Made({{"people", 1}}, 1, {c.defect}), Record({c.answer}, 1));
    ASSERT_TRUE(r) << c.name << ": " << r.error().Text();
    ASSERT_EQ(r->Findings.size(), 1u) << c.name;
    const Finding& f = r->Findings[0];
    EXPECT_EQ(f.Kind, kAcceptedNotRejected) << c.name;
    EXPECT_EQ(f.Detail, c.detail) << c.name;
    // The entity comes out as people for the "held as sent" case too, whose answer names none:
    // with one table the row is placed there.
    EXPECT_EQ(f.Entity, "people");
    EXPECT_EQ(f.Row, 1);
    EXPECT_EQ(f.Field, "pesel");
    EXPECT_EQ(f.Mutator, "L3.checksum.off_by_one");
    EXPECT_TRUE(f.Hard());
    EXPECT_TRUE(r->Failed()) << c.name;
  }
}

TEST(Compare, JudgesEachExpectation) {
  struct Case {
    std::string expectation;
    response::Row answer;
    std::string kind;    // empty: no finding
    std::string detail;  // of the finding, or the reason of the unsettled entry
  };
  const std::string unsettled =
      "the manifest expected a mark and the response record does not say whether anything was marked. Add warnings "
      "to the row, even as an empty list, to settle it";
  // Carries both a code and a message. The expected details quote the code alone, so the code wins
  // and the message is used when there is no code.
  auto coded = Answer("people", 1, "rejected");
  coded.Code = "ERR_CHECKSUM";
  coded.Message = "bad";
  auto said = Answer("people", 1, "rejected");
  said.Message = "bad number";
  // For an expected warning, an accepted row has three outcomes: no warnings given is unsettled, a
  // non-empty list is fine, an empty list is silence. A rejected row is a finding whatever it says
  // of marks.
  const Case cases[] = {
      {"rejection", Answer("people", 1, "rejected"), "", ""},
      {"acceptance", Answer("people", 1, "accepted"), "", ""},
      {"acceptance", coded, std::string(kRejectedNotAccepted), "the application answered ERR_CHECKSUM"},
      {"acceptance", said, std::string(kRejectedNotAccepted), "the application said: bad number"},
      {"acceptance", Answer("people", 1, "rejected"), std::string(kRejectedNotAccepted),
       "the response record does not say why"},
      {"warning", coded, std::string(kRejectedNotAccepted),
       "the manifest expected this to be taken and marked, and it was refused. the application answered ERR_CHECKSUM"},
      {"warning", Answer("people", 1, "accepted"), "unsettled", unsettled},
      {"warning", Warned(Answer("people", 1, "accepted"), {"odd"}), "", ""},
      {"warning", Warned(Answer("people", 1, "accepted"), {}), std::string(kSilence),
       "the value was taken and nothing was said about it"},
  };
  for (const auto& c : cases) {
    const std::string name = c.expectation + "/" + c.answer.Verdict + "/" + c.kind;
    // Soft confidence on purpose, so the branch for findings can check that a finding alone does
    // not make Failed true.
    const auto r = Compare(Made({{"people", 1}}, 1, {Applied("people", 1, c.expectation, "soft")}), Record({c.answer}, 1));
    ASSERT_TRUE(r) << name << ": " << r.error().Text();
    if (c.kind == "unsettled") {
      EXPECT_TRUE(r->Findings.empty()) << name;
      ASSERT_EQ(r->Unsettled.size(), 1u) << name;
      EXPECT_EQ(r->Unsettled[0].Reason, c.detail);
      EXPECT_EQ(r->Unsettled[0].Entity, "people");
      EXPECT_EQ(r->Unsettled[0].Row, 1);
      EXPECT_EQ(r->Unsettled[0].Field, "pesel");
      EXPECT_EQ(r->Unsettled[0].Mutator, "L3.checksum.off_by_one");
    } else if (c.kind.empty()) {
      EXPECT_TRUE(r->Findings.empty()) << name << ": " << r->Findings[0].Detail;
      EXPECT_TRUE(r->Unsettled.empty()) << name;
    } else {
      ASSERT_EQ(r->Findings.size(), 1u) << name;
      EXPECT_EQ(r->Findings[0].Kind, c.kind) << name;
      EXPECT_EQ(r->Findings[0].Detail, c.detail) << name;
      EXPECT_EQ(r->Findings[0].Confidence, "soft") << name;
      EXPECT_FALSE(r->Failed()) << "a soft finding does not fail the comparison";
    }
    // An entry counts as compared even when it ends up unsettled.
    EXPECT_EQ(r->Compared, 1);
  }
}

TEST(Compare, RefusesRowsItCannotPlace) {
  const auto people = Made({{"people", 10}}, 10, {Applied("people", 1, "rejection")});
  const auto two = Made({{"orders", 4}, {"people", 2}}, 6, {Applied("people", 1, "rejection")});
  // No entity list: the entities come from the defects.
  const auto unnamed = Made({}, 10, {Unnamed(1)}, "0.1");
  // Two entities known from the defects and no count for either, so a row can only be held against
  // the total of 6: row 7 of orders is refused for passing the whole dataset.
  const auto uncounted =
      Made({}, 6, {Applied("orders", 1, "rejection"), Applied("people", 1, "rejection")}, "0.1");
  struct Case {
    const char* name;
    const manifest::Manifest* m;
    std::vector<response::Row> rows;
    std::string sentences;
  };
  // Rows refused for the same reason share a sentence, and sentences are sorted by their wording
  // for one row without its number. "is past the end" sorts before "names no entity", so row 3
  // comes before row 1, and "items" comes before "users" in the same way.
  const Case cases[] = {
      {"two entities in one table", &unnamed, {Answer("a", 1, "accepted"), Answer("b", 2, "accepted")},
       "the record names 2 entities, a and b, and the dataset is one table"},
      {"the same row in two entities of one table", &unnamed, {Answer("a", 1, "accepted"), Answer("b", 1, "accepted")},
       "the record names 2 entities, a and b, and the dataset is one table"},
      {"no entity among several", &two, {Answer("people", 1, "accepted"), Answer("", 3, "accepted")},
       "row 3 names no entity, and the dataset has 2, orders and people"},
      {"past the end", &people,
       {Answer("people", 11, "accepted"), Answer("", 12, "accepted"), Answer("people", 15, "accepted")},
       "rows 11, 12 and 15 are past the end of the dataset, which has 10 rows"},
      {"named once and once not", &people, {Answer("people", 4, "accepted"), Answer("", 4, "rejected")},
       "row 4 is answered twice in the dataset, once with the entity named and once without it"},
      {"twice in one of several", &two, {Answer("orders", 2, "accepted"), Answer("orders", 2, "accepted")},
       "row 2 is answered twice in orders"},
      {"an entity the one table is not", &people, {Answer("orders", 2, "accepted")},
       "row 2 names the entity \"orders\", which the manifest does not list. It lists people"},
      {"entities none of several is", &two,
       {Answer("users", 1, "accepted"), Answer("users", 2, "accepted"), Answer("items", 1, "accepted")},
       "row 1 names the entity \"items\", which the manifest does not list. It lists orders and people. Rows 1 and 2 "
       "name the entity \"users\", which the manifest does not list. It lists orders and people"},
      {"past the end of a counted table", &two, {Answer("orders", 5, "accepted"), Answer("people", 2, "accepted")},
       "row 5 is past the end of orders, which has 4 rows"},
      {"past the end of an uncounted dataset", &uncounted, {Answer("orders", 7, "accepted")},
       "row 7 is past the end of the dataset, which has 6 rows across its entities, and the manifest does not say "
       "how many each one had"},
      {"reasons sorted by their one-row tail", &two, {Answer("", 1, "accepted"), Answer("people", 3, "accepted")},
       "row 3 is past the end of people, which has 2 rows. Row 1 names no entity, and the dataset has 2, orders and "
       "people"},
  };
  for (const auto& c : cases) {
    const auto r = Compare(*c.m, Record(c.rows));
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(fault::KindOf(r.error()), fault::Kind::Config) << c.name;
    // The message is compared in full, so the order of the sentences, the capital after a full
    // stop and the joining of row numbers are all part of what is held fixed.
    EXPECT_EQ(r.error().message(), "the response record cannot be put beside this manifest: " + c.sentences) << c.name;
    // The advice is the same whichever reason led to the refusal.
    EXPECT_EQ(fault::InsteadOf(r.error()),
              "number the rows of each entity from one, the first record after the header being one, and name the "
              "entity of every row when the dataset has more than one");
  }
}

TEST(Compare, SaysOneRowAsOneRow) {
  // With a single table the refusal speaks of the dataset and not of people, although the manifest
  // lists the entity by name.
  const auto one = Made({{"people", 1}}, 1, {Applied("people", 1, "rejection")});
  const auto r = Compare(one, Record({Answer("people", 2, "accepted")}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(),
            "the response record cannot be put beside this manifest: row 2 is past the end of the dataset, which has 1 "
            "row");
}

TEST(Compare, PlacesUnnamedRowsInTheOneTable) {
  // The manifest lists no entities, so the one table takes its name from the defect, and rows that
  // name none are placed in it.
  const auto m = Made({}, 3, {Applied("people", 2, "rejection")}, "0.1");
  const auto r = Compare(m, Record({Answer("", 1, "accepted"), Answer("", 2, "rejected"), Answer("", 3, "accepted")}));
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_TRUE(r->Findings.empty());
  EXPECT_EQ(r->Entities, std::vector<std::string>{"people"});
  // Found by the defect's entity and row, although the answer to row 2 was given without an
  // entity.
  const auto answer = r->Answer(m.Defects()[0]);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->Number, 2);
  EXPECT_EQ(answer->Verdict, "rejected");
}

TEST(Compare, CountsTheRowsNeverAnswered) {
  const auto one = Made({{"people", 6}}, 6, {Applied("people", 1, "rejection")});
  auto r = Compare(one, Record({Answer("", 1, "rejected"), Answer("", 3, "accepted"), Answer("", 4, "accepted"),
                                Answer("", 6, "accepted")}));
  ASSERT_TRUE(r) << r.error().Text();
  ASSERT_EQ(r->Unanswered.size(), 1u);
  EXPECT_EQ(r->Unanswered[0].Entity, "");
  // Spans include both ends, so a lone missing row starts and ends on the same number. Rows 1, 3,
  // 4 and 6 are answered, which leaves 2 and 5.
  EXPECT_EQ(r->Unanswered[0].Spans, (std::vector<Span>{{2, 2}, {5, 5}}));
  EXPECT_EQ(r->NeverReacted, 2);
  ASSERT_EQ(r->Findings.size(), 1u);
  EXPECT_EQ(r->Findings[0].Kind, kIncomplete);
  EXPECT_EQ(r->Findings[0].Entity, "");
  // Row 0 marks a finding about the table as a whole. It is hard whatever the confidence of the
  // defects, so missing rows fail the comparison.
  EXPECT_EQ(r->Findings[0].Row, 0);
  EXPECT_EQ(r->Findings[0].Confidence, "hard");
  EXPECT_EQ(r->Findings[0].Detail,
            "the dataset had 6 records and the response record answers for 4, so 2 were never reacted to: rows 2 and 5");
  EXPECT_TRUE(r->Failed());

  // Several tables name their entity; a table answered in full adds nothing.
  const auto two = Made({{"people", 1}, {"orders", 6}}, 7, {Applied("people", 1, "rejection")});
  r = Compare(two, Record({Answer("people", 1, "rejected"), Answer("orders", 1, "accepted"),
                           Answer("orders", 3, "accepted"), Answer("orders", 4, "accepted"),
                           Answer("orders", 6, "accepted")}));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->Unanswered.size(), 1u);
  EXPECT_EQ(r->Unanswered[0].Entity, "orders");
  ASSERT_EQ(r->Findings.size(), 1u);
  EXPECT_EQ(r->Findings[0].Entity, "orders");
  EXPECT_EQ(r->Findings[0].Detail,
            "the dataset had 6 records of orders and the response record answers for 4, so 2 were never reacted to: "
            "rows 2 and 5");

  // One record missing, and a long run of spans shortened.
  const auto lone = Made({{"people", 1}}, 1, {Applied("people", 1, "rejection")});
  r = Compare(lone, Record({}));
  ASSERT_TRUE(r);
  // One finding for the table's shortfall and one for the defect whose row 1 went unanswered.
  ASSERT_EQ(r->Findings.size(), 2u);
  EXPECT_EQ(r->Findings[0].Detail,
            "the dataset had 1 record and the response record answers for 0, so 1 was never reacted to: row 1");
  std::vector<response::Row> even;
  // Answers 2, 4, up to 30, leaving 15 single-row spans. Five are named in the detail and the
  // other 10 counted. Row 2 is rejected as its defect expects, and rejections on rows without a
  // defect are not judged, so the shortfall is the one finding.
  for (int64_t n = 2; n <= 30; n += 2) even.push_back(Answer("", n, "rejected"));
  const auto thirty = Made({{"people", 30}}, 30, {Applied("people", 2, "rejection")});
  r = Compare(thirty, Record(even));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->Findings.size(), 1u);
  EXPECT_EQ(r->Findings[0].Detail,
            "the dataset had 30 records and the response record answers for 15, so 15 were never reacted to: rows 1, "
            "3, 5, 7, 9 and 10 more");
}

// The rows never answered, wherever they fall against the words the streamed
// comparison scans: at a word's first and last bit, across words, a whole
// word, none, all; in a table that starts mid-word behind another.
TEST(Compare, FindsTheUnansweredSpansAcrossWords) {
  struct Case {
    const char* what;
    int64_t rows;
    std::vector<int64_t> answered;
    std::vector<Span> spans;
  };
  // Rows are numbered from one, so the default skip of 0 leaves nothing out.
  auto all = [](int64_t from, int64_t to, int64_t skip = 0) {
    std::vector<int64_t> out;
    for (int64_t n = from; n <= to; ++n)
      if (n != skip) out.push_back(n);
    return out;
  };
  const Case cases[] = {
      {"none answered", 200, {}, {{1, 200}}},
      {"all answered", 130, all(1, 130), {}},
      {"one missing at a word's end", 130, all(1, 130, 63), {{63, 63}}},
      {"one missing at a word's start", 130, all(1, 130, 64), {{64, 64}}},
      {"the last row missing", 128, all(1, 127), {{128, 128}}},
      {"only the first and the last", 300, {1, 300}, {{2, 299}}},
      {"a whole word missing", 260, [&] {
         // Answers up to 60 and from 140 on, so 64 to 127 lie wholly inside the gap of 61-139.
         auto a = all(1, 60);
         auto b = all(140, 260);
         a.insert(a.end(), b.begin(), b.end());
         return a;
       }(), {{61, 139}}},
      {"every other row", 9, {2, 4, 6, 8}, {{1, 1}, {3, 3}, {5, 5}, {7, 7}, {9, 9}}},
  };
  for (const auto& c : cases) {
    // Each case runs alone and again behind a table of 37 rows, which moves its first row to the
    // 38th place and so shifts every gap against the word boundaries.
    for (const int64_t before : {int64_t{0}, int64_t{37}}) {
      std::vector<manifest::Entity> tables;
      std::vector<response::Row> rows;
      if (before > 0) {
        tables.push_back({"first", before});
        // The table in front is answered in full, so it adds no entry of its own and the check for
        // a single Unanswered entry holds in both runs.
        for (int64_t n = 1; n <= before; ++n) rows.push_back(Answer("first", n, "accepted"));
      }
      tables.push_back({"people", c.rows});
      // Rows may go unnamed with a single table. With two, an unnamed row would be refused.
      const std::string entity = before > 0 ? "people" : "";
      // Row 1 carries the defect and is rejected as expected. Where a case leaves row 1 out, the
      // report also gains a finding for the defect, which this test does not look at.
      for (const int64_t n : c.answered) rows.push_back(Answer(entity, n, n == 1 ? "rejected" : "accepted"));
      const auto m = Made(tables, before + c.rows, {Applied("people", 1, "rejection")});
      auto r = Compare(m, Record(rows));
      ASSERT_TRUE(r) << c.what << ": " << r.error().Text();
      if (c.spans.empty()) {
        EXPECT_TRUE(r->Unanswered.empty()) << c.what;
        continue;
      }
      ASSERT_EQ(r->Unanswered.size(), 1u) << c.what;
      EXPECT_EQ(r->Unanswered[0].Spans, c.spans) << c.what << ", behind " << before << " rows";
    }
  }
}

TEST(Compare, AnUnansweredRowOfADefect) {
  // Two defects on row 2, which is never answered: one finding, with the first
  // defect's data; the not-applied defect on row 3 is not compared.
  const auto m = Made({{"people", 3}}, 3,
                      {Applied("people", 2, "rejection", "soft", "pesel"), Applied("people", 2, "acceptance", "hard", "name"),
                       NotApplied("people", 3)});
  const auto r = Compare(m, Record({Answer("people", 1, "accepted")}));
  ASSERT_TRUE(r) << r.error().Text();
  // Counts defects, not rows: both applied ones on row 2, and not the unapplied one.
  EXPECT_EQ(r->Compared, 2);
  ASSERT_EQ(r->Findings.size(), 2u);
  // The shortfall of the table comes before the defect findings of its entity.
  EXPECT_EQ(r->Findings[0].Row, 0);
  EXPECT_EQ(r->Findings[0].Detail,
            "the dataset had 3 records and the response record answers for 1, so 2 were never reacted to: rows 2-3");
  const Finding& f = r->Findings[1];
  EXPECT_EQ(f.Kind, kIncomplete);
  EXPECT_EQ(f.Row, 2);
  EXPECT_EQ(f.Field, "pesel");
  // The first defect's confidence stands, although the second defect on the row is hard.
  EXPECT_EQ(f.Confidence, "soft");
  EXPECT_EQ(f.Detail, "the response record says nothing about this row, so the application neither took it nor refused it");
  // Counts rows, not defects: 3 in the table less 1 answered.
  EXPECT_EQ(r->NeverReacted, 2);
}

TEST(Compare, WithoutRowCountsPerEntity) {
  const auto m = Made({}, 5, {Applied("orders", 2, "rejection"), Applied("people", 1, "rejection")}, "0.1");
  const auto r = Compare(m, Record({Answer("people", 1, "rejected"), Answer("orders", 2, "rejected")}));
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(r->Entities, (std::vector<std::string>{"orders", "people"}));
  // Without a count per entity there is no telling which rows are missing, so no spans are given.
  // The shortfall is still counted against the whole dataset, 5 less 2, in a finding with no
  // entity.
  EXPECT_TRUE(r->Unanswered.empty());
  EXPECT_EQ(r->NeverReacted, 3);
  ASSERT_EQ(r->Findings.size(), 1u);
  EXPECT_EQ(r->Findings[0].Entity, "");
  EXPECT_EQ(r->Findings[0].Detail,
            "the dataset had 5 records and the response record answers for 2, so 3 were never reacted to");
}

TEST(Compare, OrdersFindingsByEntityThenRow) {
  const auto m = Made({{"orders", 3}, {"people", 3}}, 6,
                      {Applied("people", 3, "rejection"), Applied("orders", 2, "rejection"),
                       Applied("people", 1, "rejection"), Applied("orders", 1, "acceptance")});
  std::vector<response::Row> rows;
  for (const char* e : {"people", "orders"}) {
    // Each of the four defects is answered against its expectation: row 1 of orders is refused
    // where acceptance was expected, the other three are taken where rejection was. Rows without a
    // defect give nothing.
    for (int64_t n = 1; n <= 3; ++n) rows.push_back(Answer(e, n, n == 1 && std::string(e) == "orders" ? "rejected" : "accepted"));
  }
  const auto r = Compare(m, Record(rows));
  ASSERT_TRUE(r) << r.error().Text();
  std::vector<std::pair<std::string, int64_t>> seen;
  for (const auto& f : r->Findings) seen.emplace_back(f.Entity, f.Row);
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, int64_t>>{{"orders", 1}, {"orders", 2}, {"people", 1}, {"people", 3}}));
}

TEST(Compare, SaysWhatItCannotTell) {
  const std::string stored =
      "no row says what the application holds now, so a value taken as sent and a value quietly changed on the way "
      "in look the same here";
  const std::string warned = "no row says whether anything was marked, so an entry expecting a mark cannot be settled";
  const std::string total =
      "the response record does not say how many rows it was given, so the count of records that went missing rests "
      "on the manifest alone";
  const std::string uncounted =
      "the manifest does not say how many rows each entity had, which a manifest written to 0.1 never did, so a row "
      "past the end of its entity and the records that went missing are counted against the dataset as a whole";
  // The same sentence serves both documents, with the name and version filled in.
  const auto later = [](std::string doc, std::string v) {
    return "the " + doc + " is written to version " + v +
           " of its format and this build speaks 0.2, so it is read as far as this build understands it and anything "
           "the newer version added is not part of this comparison";
  };
  const auto counted = Made({{"people", 1}}, 1, {Applied("people", 1, "rejection")}, "0.3");
  const auto bare = Made({}, 2, {Applied("orders", 1, "rejection"), Applied("people", 1, "rejection")}, "0.1");

  auto rec = Record({Answer("", 1, "rejected")});
  // Counts as later than 0.2, so a third number is enough to bring the sentence about a newer
  // version.
  rec.SpecVersion = "0.2.1";
  auto r = Compare(counted, rec);
  ASSERT_TRUE(r);
  // The order is part of the check: manifest version, record version, stored, warnings, total.
  EXPECT_EQ(r->Limits, (std::vector<std::string>{later("manifest", "0.3"), later("response record", "0.2.1"), stored,
                                                 warned, total}));

  // The empty stored map and the total remove their two sentences, and the one about warnings
  // stays. The total of 1 differs from the manifest's 2, and the comparison goes ahead all the
  // same.
  r = Compare(bare, Record({Stored(Answer("people", 1, "rejected"), {})}, 1));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Limits, (std::vector<std::string>{uncounted, warned}));

  // Without rows nothing is said of what rows hold; the total is still missed.
  r = Compare(bare, Record({}));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Limits, (std::vector<std::string>{uncounted, total}));
}

// A dataset too large to keep a bit for each of its rows: the rows cannot be
// fed, and the defects fed with the record whole still give the report the
// whole comparison gives.
TEST(Streamed, ADatasetTooLargeForItsRowsIsComparedWithTheWholeRecord) {
  // 536,870,912 rows, for which one bit each would take 64 MiB.
  const int64_t huge = int64_t{1} << 29;
  const auto m = Made({{"people", huge}}, huge, {Applied("people", 3, "rejection"), Applied("people", 4, "acceptance")});
  // Done by hand and not through the local Compare, which would report a failure here: it expects
  // the piecewise way to give a report wherever the whole one does.
  Streamed s;
  for (const auto& d : m.Entries()) s.Add(d);
  // False means that rows cannot be fed. The defects stay in s, and the call below compares them
  // with the whole record.
  ASSERT_FALSE(s.Seal(m.Envelope(), m.SpecVersion()));
  const response::Record rec = Record({Answer("people", 3, "accepted"), Answer("people", 4, "accepted")});
  const auto fed = s.Compare(rec);
  const auto whole = verify::Compare(m, rec);
  ASSERT_TRUE(fed) << fed.error().Text();
  ASSERT_TRUE(whole);
  ExpectSame(*fed, *whole);
  ExpectSameAnswers(m, *fed, *whole);
  EXPECT_EQ(fed->NeverReacted, huge - 2);
  ASSERT_NE(fed->Answered("people", 4), nullptr);
  EXPECT_EQ(fed->Answered("people", 4)->Verdict, "accepted");
  // No answer was given for row 5, so the lookup returns null and not an empty row.
  EXPECT_EQ(fed->Answered("people", 5), nullptr);
}

TEST(Said, PutsSpansIntoWords) {
  // Seven spans that cover 19 rows: 3, then five single rows, then 11.
  const std::vector<Span> many = {{1, 3}, {7, 7}, {9, 9}, {11, 11}, {13, 13}, {15, 15}, {20, 30}};
  // In order: the word for one row, for several, the joining word, and the word that follows the
  // count of rows left out.
  const Words polish{"wiersz", "wiersze", "i", "więcej"};
  struct Case {
    std::vector<Span> spans;
    int64_t most;
    const Words* words;
    std::string said;
  };
  // The limit counts spans, while "more" counts rows. With 5, the spans left are 15 and 20-30, so
  // 12 more; with 1, 19 less 3 leaves 16. Zero or less gives no text at all. The plural goes by
  // rows, so the single span 7-8 is "rows", and so is row 7 with 1 more.
  const Case cases[] = {
      {many, 5, &english, "rows 1-3, 7, 9, 11, 13 and 12 more"},
      {many, 7, &english, "rows 1-3, 7, 9, 11, 13, 15 and 20-30"},
      {many, 1, &english, "rows 1-3 and 16 more"},
      {many, 0, &english, ""},
      {many, -4, &english, ""},
      {{{7, 7}}, 5, &english, "row 7"},
      {{{7, 8}}, 5, &english, "rows 7-8"},
      {{{7, 7}, {9, 9}}, 1, &english, "rows 7 and 1 more"},
      {{}, 5, &english, ""},
      {{{2, 2}, {5, 5}}, 5, &polish, "wiersze 2 i 5"},
  };
  for (const auto& c : cases) EXPECT_EQ(Said(c.spans, c.most, *c.words), c.said) << c.said;

  const auto [named, rest] = Shown(many, 5);
  EXPECT_EQ(named.size(), 5u);
  EXPECT_EQ(rest, 12);
  // Both ends count: 30 - 20 + 1.
  EXPECT_EQ((Span{20, 30}).Rows(), 11);
  EXPECT_EQ((Span{20, 30}).String(), "20-30");
}

// The manifest as a run writes it, read back, against a response file.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vesk-verify-XXXXXX").string();
    // mkdtemp overwrites the trailing X characters in place, which is why the template is a
    // writable string. Each test gets a directory of its own.
    dir_ = ::mkdtemp(tmpl.data());
  }
  void TearDown() override {
    // Passing an error code keeps a failed clean-up from throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Put(std::string_view text) const {
    const std::string p = (dir_ / "response.json").string();
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the path is returned. Each call overwrites the same file, so load one response before
    // putting the next.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  std::filesystem::path dir_;
};

TEST_F(Files, AResponseReadFromAFileAgainstAWrittenManifest) {
  // A relative path, so the test has to run from this test's own source directory for the manifest
  // to be found.
  const auto m = manifestjson::Load("../../adapter/manifestjson/testdata/written.json");
  ASSERT_TRUE(m) << m.error().Text();
  const std::string expected = R"({"spec_version": "0.2", "dataset": {"rows_total": 9}, "rows": [
    {"entity": "customers", "row": 1, "verdict": "accepted", "stored": {}, "warnings": []},
    {"entity": "customers", "row": 2, "verdict": "accepted"},
    {"entity": "customers", "row": 3, "verdict": "rejected", "code": "ERR_CHECKSUM"},
    {"entity": "customers", "row": 4, "verdict": "accepted", "warnings": ["name left empty"]},
    {"entity": "customers", "row": 5, "verdict": "accepted"},
    {"entity": "orders", "row": 1, "verdict": "accepted"},
    {"entity": "orders", "row": 2, "verdict": "rejected"},
    {"entity": "orders", "row": 3, "verdict": "accepted"},
    {"entity": "orders", "row": 4, "verdict": "accepted"}]})";
  auto rec = responsejson::Load(Put(expected));
  ASSERT_TRUE(rec) << rec.error().Text();
  auto r = Compare(*m, *rec);
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_FALSE(r->Failed());
  EXPECT_EQ(r->Compared, 4);
  // The byte order mark lies in the file, not in a row, so no row answers it:
  // a soft finding that does not fail the comparison.
  ASSERT_EQ(r->Findings.size(), 1u);
  EXPECT_EQ(r->Findings[0].Kind, kIncomplete);
  EXPECT_EQ(r->Findings[0].Mutator, "L0.bom.added");
  EXPECT_FALSE(r->Findings[0].Hard());
  EXPECT_TRUE(r->Unsettled.empty());

  // The checksum entry taken as sent.
  std::string accepted = expected;
  const std::string from = R"("row": 3, "verdict": "rejected", "code": "ERR_CHECKSUM"})";
  // The text searched for must occur in the document, because replace throws when find returns
  // npos. The error code makes it match row 3 of customers and not row 3 of orders.
  accepted.replace(accepted.find(from), from.size(),
                   R"("row": 3, "verdict": "accepted", "stored": {"pesel": "44051401358"}})");
  rec = responsejson::Load(Put(accepted));
  ASSERT_TRUE(rec) << rec.error().Text();
  r = Compare(*m, *rec);
  ASSERT_TRUE(r) << r.error().Text();
  // The byte order mark's finding is still there and still comes first, so the new one is at index
  // 1.
  ASSERT_EQ(r->Findings.size(), 2u);
  const Finding& f = r->Findings[1];
  EXPECT_EQ(f.Kind, kAcceptedNotRejected);
  EXPECT_EQ(f.Entity, "customers");
  EXPECT_EQ(f.Row, 3);
  EXPECT_EQ(f.Detail, "the value was taken and is held exactly as sent");
  EXPECT_TRUE(f.Hard());
  EXPECT_TRUE(r->Failed());
}

}  // namespace
}  // namespace vesk::verify
