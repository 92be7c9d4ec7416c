/*
 * Pins what a manifest accepts and the exact words it refuses with. Small helpers build a good
 * envelope and good entries; the table cases change copies of them and compare the whole list of
 * messages, so a reworded, missing or reordered message fails. Defect and Run are first checked
 * alone, where messages come in the order checked. The tests of New then join the two, where
 * messages come sorted and a refusal hands back an empty manifest.
 */
#include "internal/domain/manifest/manifest.h"

#include <gtest/gtest.h>

#include <functional>

namespace vesk::manifest {
namespace {

using Problems = std::vector<std::string>;

// The counts depend on each other: 5 + 5 rows in the two entities make the 10 of RowsTotal, and 3
// mutated rows fit within them. A case that changes one number breaks just that tie, so changing a
// number here shifts the expected messages below.
manifest::Run Envelope() {
  manifest::Run r;
  r.GeneratedAt = "2026-12-26T10:00:00Z";
  r.Seed = "42";
  r.Locale = "en-US";
  r.CatalogVersion = "0.1";
  r.RowsTotal = 10;
  r.RowsMutated = 3;
  r.Entities = {{"a", 5}, {"b", 5}};
  return r;
}

// With a named entity, a row from 1 and the default field, the entry has no problem of its own. An
// empty field or row 0 leaves an L3 entry in need of a path.
Defect Applied(std::string entity, int64_t row, std::string field = "pesel") {
  Defect d;
  // Built before entity is moved into the location, since a moved-from string could no longer be
  // relied on. Applied("b", 2) gives "b-2-L3.checksum.off_by_one".
  d.ID = entity + "-" + std::to_string(row) + "-L3.checksum.off_by_one";
  d.Location.Entity = std::move(entity);
  d.Location.Row = row;
  d.Location.Field = std::move(field);
  d.Mutator = "L3.checksum.off_by_one";
  d.Layer = "L3";
  d.Applied = true;
  d.ValueBefore = "44051401359";
  d.HasValueBefore = true;
  d.ValueAfter = "44051401358";
  d.HasValueAfter = true;
  d.Expectation = "rejection";
  d.Confidence = "hard";
  d.Rationale = "a wrong check digit makes the number invalid";
  return d;
}

// Starts from the applied entry in row 4 and undoes all that speaks of a change. The two flags
// must be cleared along with the texts, because a set flag counts as carrying a value even when
// the text is empty.
Defect NotApplied() {
  Defect d = Applied("a", 4);
  d.ID = "a-4-L3.checksum.off_by_one";
  d.Applied = false;
  d.ValueBefore = d.ValueAfter = "";
  d.HasValueBefore = d.HasValueAfter = false;
  d.FailureReason = "pesel: no check digit to move";
  d.FailureKind = kDeclinedByMutator;
  return d;
}

// Takes the entry by value, so the change touches only this copy and one case cannot leak into
// another.
Defect With(Defect d, std::function<void(Defect&)> change) {
  change(d);
  return d;
}

TEST(Defect, Problems) {
  // Messages about an entry begin with its identifier, so these two must match what Applied("a",
  // 1) and NotApplied() build.
  const std::string id = "a-1-L3.checksum.off_by_one";
  const std::string off = "a-4-L3.checksum.off_by_one";
  struct Case {
    const char* what;
    Defect defect;
    Problems want;  // in the order checked
  };
  const Case cases[] = {
      {"a good applied entry", Applied("a", 1), {}},
      {"a good entry not applied", NotApplied(), {}},
      {"vocabulary in order",
       With(Applied("a", 1),
            [](Defect& d) {
              // A lone space counts as no identifier, the same as an empty text.
              d.Mutator = " ";
              d.Layer = "L7";
              d.Expectation = "refusal";
              d.Confidence = "sure";
              d.Rationale = "";
            }),
       {id + ": no mutator identifier, so nothing says what was done", id + ": layer \"L7\" is not one this build knows",
        id + ": expectation \"refusal\" is not one of rejection, acceptance or warning",
        id + ": confidence \"sure\" is neither hard nor soft",
        id + ": no rationale, and the entry exists to be read by somebody who was not here"}},
      {"applied with a reason and a kind names only the reason",
       With(Applied("a", 1),
            [](Defect& d) {
              // Both contradict an applied entry, but the reason is looked at first and one
              // message is enough; the next case shows the kind being named when it stands alone.
              d.FailureReason = "pesel: too short";
              d.FailureKind = kDeclinedByMutator;
            }),
       {id + ": applied and carrying a failure reason, so the entry says both things at once"}},
      {"applied with a kind only", With(Applied("a", 1), [](Defect& d) { d.FailureKind = "whatever"; }),
       {id + ": applied and carrying a failure kind, so the entry says both things at once"}},
      {"not applied, unknown kind and a value after",
       With(NotApplied(),
            [](Defect& d) {
              // The kind and the values are judged separately, so an unknown kind does not hide
              // the complaint about the value after.
              d.FailureKind = "broken";
              d.ValueAfter = "x";
              d.HasValueAfter = true;
            }),
       {off + ": \"broken\" is not a failure kind this format defines",
        off + ": not applied and carrying values, so it describes a change nobody made"}},
      {"an empty value before still counts as carrying values",
       With(NotApplied(), [](Defect& d) { d.HasValueBefore = true; }),
       {off + ": not applied and carrying values, so it describes a change nobody made"}},
      {"not applied without reason or kind",
       With(NotApplied(),
            [](Defect& d) {
              // A blank reason counts as none, and the missing kind is still reported beside it:
              // neither can stand in for the other.
              d.FailureReason = " ";
              d.FailureKind = "";
            }),
       {off + ": not applied and no reason given, which is the silence this format exists to prevent",
        off + ": not applied and no failure kind given, so nothing but the prose says what happened"}},
      {"L5 with entity, row and field but nothing related",
       With(Applied("a", 1), [](Defect& d) { d.Layer = "L5"; }),
       {id + ": a set integrity defect spans more than one record, and naming one of them is useless to whoever has "
             "to look"}},
      {"L5 with related locations only",
       With(Applied("a", 1),
            [](Defect& d) {
              // For L5 the related locations are enough by themselves; the entry's own location
              // may be wholly empty.
              d.Layer = "L5";
              d.Location = {};
              d.Location.Related = {{"a", 1, "email", "", 0, false, {}}, {"a", 2, "email", "", 0, false, {}}};
            }),
       {}},
      {"L5 with an empty location gets both",
       With(Applied("a", 1),
            [](Defect& d) {
              // Clearing the location drops the related ones too, so both L5 rules break: no place
              // at all, and nothing related.
              d.Layer = "L5";
              d.Location = {};
            }),
       {id + ": a set integrity defect names no place at all",
        id + ": a set integrity defect spans more than one record, and naming one of them is useless to whoever has "
             "to look"}},
      {"L1 with a path and no row",
       With(Applied("a", 1),
            [](Defect& d) {
              // A path alone places an L1 entry; entity, row and field are all empty here.
              d.Layer = "L1";
              d.Location = {};
              d.Location.Path = "$[3]";
            }),
       {}},
      {"L1 with neither",
       With(Applied("a", 1),
            [](Defect& d) {
              d.Layer = "L1";
              // Entity "a" and field "pesel" are still set, yet they do not place an L1 entry: it
              // needs a row or a path, and row 0 stands for no row.
              d.Location.Row = 0;
            }),
       {id + ": a container defect names neither a row nor a path"}},
      {"L3 with entity and row but no field", With(Applied("a", 1), [](Defect& d) { d.Location.Field = ""; }),
       {id + ": a defect in a value needs an entity, a row and a field, or a path"}},
      {"L3 with a path only",
       With(Applied("a", 1),
            [](Defect& d) {
              // The path replaces entity, row and field together, so an L3 entry may leave all
              // three empty.
              d.Location = {};
              d.Location.Path = "users.csv:2:3";
            }),
       {}},
      {"L0 with an empty location",
       With(Applied("a", 1),
            [](Defect& d) {
              // L0 asks for no place, so the same empty location that fails under L5 passes here.
              d.Layer = "L0";
              d.Location = {};
            }),
       {}},
  };
  // The case's text is printed on failure, since the loop gives every case the same source line.
  for (const auto& c : cases) EXPECT_EQ(c.defect.Problems(), c.want) << c.what;
}

TEST(Run, Problems) {
  struct Case {
    const char* what;
    std::function<void(manifest::Run&)> change;
    Problems want;  // in the order checked
  };
  const Case cases[] = {
      {"a good envelope", [](manifest::Run&) {}, {}},
      {"blank fields in order",
       [](manifest::Run& r) { r.GeneratedAt = r.Seed = r.Locale = r.CatalogVersion = " "; },
       {"the envelope has no generated_at, so nothing says when this ran",
        "the envelope has no seed, so the run cannot be reproduced",
        "the envelope has no locale, so nothing explains which mutators were even available",
        "the envelope has no catalog_version, so nothing says which catalog these identifiers came from"}},
      {"more mutated than there are",
       [](manifest::Run& r) { r.RowsMutated = 11; },
       {"the envelope says 11 of 10 rows were mutated"}},
      {"a negative count",
       [](manifest::Run& r) {
         // One below zero is reported as a negative count. With the entities gone there is no sum
         // to compare with RowsTotal either, so this is the only message.
         r.RowsMutated = -1;
         r.Entities.clear();
       },
       {"the envelope counts a negative number of rows"}},
      {"entities short of the total", [](manifest::Run& r) { r.RowsTotal = 11; },
       {"the rows the envelope lists for its entities do not add up to the 11 rows it counts in the dataset"}},
      {"entities past the total, said once", [](manifest::Run& r) { r.RowsTotal = 9; },
       {"the rows the envelope lists for its entities do not add up to the 9 rows it counts in the dataset"}},
      {"entity faults",
       [](manifest::Run& r) {
         // Three separate faults: an empty name, a repeated "a" and a negative count. The counts
         // that are not negative, 5 + 2 + 3, still make 10, and no message about the sum is
         // expected.
         r.Entities = {{"a", 5}, {"", 2}, {"a", 3}, {"c", -1}};
       },
       {"the envelope lists an entity with no name", "the envelope lists the entity \"a\" twice",
        "the envelope counts a negative number of rows of \"c\""}},
      {"no entities: nothing to add up", [](manifest::Run& r) { r.Entities.clear(); }, {}},
      {"a complete inference",
       [](manifest::Run& r) {
         // The fourth member is what the inference leaves out and the last is the column total; 4
         // columns against 1 described is fine, because a total may exceed the description but not
         // fall short of it.
         r.Inference = Inference{"values-validated", {{"pesel", "identifier", "PL.pesel", "every value validates"}},
                                 {{"birth", "pesel", "birth_date", "dates agree"}}, {"keys"}, 4};
       },
       {}},
      {"an inference with every fault",
       [](manifest::Run& r) {
         // Each relation breaks one rule: the first lacks a column name, the second its kind, the
         // third its basis. Around them the method is blank, while the columns, the list of things
         // not inferred and the total are missing.
         r.Inference = Inference{" ",
                                 {},
                                 {{"", "b", "k", "x"}, {"a", "b", "", "x"}, {"a", "c", "k", ""}},
                                 {},
                                 0};
       },
       {"the envelope infers a schema without saying how, so nobody reading it can tell one way of looking from "
        "another",
        "the envelope infers a schema and names no column it decided anything about",
        "an inferred relation does not name both of the columns it holds between",
        "the relation between a and b does not say what agrees",
        "the relation between a and c carries no basis, so it is a conclusion nobody can argue with",
        "the envelope infers a schema without saying what it does not infer, which would read as a complete account "
        "of the file",
        "the envelope infers a schema without saying how many columns the file has, so nothing tells an account of "
        "the whole file from an account of the part of it this build describes"}},
      {"inferred columns",
       [](manifest::Run& r) {
         // Two columns are described against a total of 1. The empty scheme of "email" draws no
         // message, but its blank basis does.
         r.Inference = Inference{"values-validated", {{"", "t", "", "b"}, {"email", "email", "", " "}}, {}, {"keys"}, 1};
       },
       {"an inferred column has no name, so nothing says which column was looked at",
        "the inference about email carries no basis, so it is a conclusion nobody can argue with",
        "the envelope says the file has 1 columns and describes 2 of them, which is more than there are"}},
  };
  for (const auto& c : cases) {
    // A fresh envelope for each case, so that a change such as clearing the entities does not
    // carry over.
    manifest::Run r = Envelope();
    c.change(r);
    EXPECT_EQ(r.Problems(), c.want) << c.what;
  }
}

TEST(Run, Unlisted) {
  struct Case {
    const char* what;
    std::vector<Entity> entities;
    std::set<std::string> named;
    Problems want;
  };
  // An envelope that lists no entities gives nothing to compare with, so even unknown names pass.
  // With one entity a nameless entry can only mean that one; with two it is ambiguous and is
  // reported, as is the unlisted "c".
  const Case cases[] = {
      {"no entities listed", {}, {"x", ""}, {}},
      {"one entity accepts a nameless entry", {{"a", 1}}, {"", "a"}, {}},
      {"two do not",
       {{"a", 1}, {"b", 1}},
       {"", "a", "c"},
       {"an entry stands in a row without naming its entity, and the envelope lists 2",
        "an entry stands in the entity \"c\", which the envelope does not list"}},
  };
  for (const auto& c : cases) {
    // Only the entities are set, as Unlisted is called directly and the other envelope checks do
    // not run.
    manifest::Run r;
    r.Entities = c.entities;
    EXPECT_EQ(r.Unlisted(c.named), c.want) << c.what;
  }
}

TEST(Defect, NameEntities) {
  Defect d = Applied("a", 1);
  // The second related location has no name but stands in row 3, so it adds the empty name; the
  // last has neither name nor row.
  d.Location.Related = {{"b", 2, "", "", 0, false, {}}, {"", 3, "", "", 0, false, {}}, {"", 0, "x", "p", 0, false, {}}};
  // Begins with "z" to show that names are added to the caller's set and those already there stay.
  std::set<std::string> named{"z"};
  d.NameEntities(named);
  EXPECT_EQ(named, (std::set<std::string>{"", "a", "b", "z"}));
}

TEST(New, RowsMutated) {
  // The applied entries cover three distinct rows: a 1, a 2 and b 1. The second entry in a 1 has
  // another identifier but adds no row, row 0 is no row, and the entry in a 4 was not applied.
  const std::vector<Defect> entries{Applied("a", 1), Applied("a", 2), Applied("b", 1), Applied("a", 0, ""),
                                    With(Applied("a", 1), [](Defect& d) { d.ID = "a-1-other"; }), NotApplied()};
  struct Case {
    int64_t mutated;
    Problems want;
  };
  // Row 0 is a file-level place (the L3 entry there needs a path, which it gets below).
  const Case cases[] = {
      {3, {}},
      {4, {}},
      {2, {"the envelope says 2 rows were mutated and the entries name 3"}},
  };
  for (const auto& c : cases) {
    manifest::Run r = Envelope();
    r.RowsMutated = c.mutated;
    // The shared entries are const, so each round works on its own copy.
    auto defects = entries;
    defects[3].Location.Path = "$";
    auto [m, problems] = New("0.2", r, defects);
    EXPECT_EQ(problems, c.want) << c.mutated;
    // All six entries count as requested, applied or not; a refused manifest holds none.
    EXPECT_EQ(m.Requested(), c.want.empty() ? 6 : 0) << c.mutated;
  }
}

TEST(New, EveryProblemSortedAndNoManifest) {
  manifest::Run r = Envelope();
  r.Seed = "";
  r.RowsTotal = 9;
  // The second entry has a blank identifier and is named by its position, counted from 1. The
  // third repeats the first one's identifier and stands in an entity the envelope does not list.
  std::vector<Defect> defects{Applied("a", 1), With(Applied("a", 2), [](Defect& d) { d.ID = " "; }),
                              With(Applied("c", 1), [](Defect& d) { d.ID = "a-1-L3.checksum.off_by_one"; })};
  auto [m, problems] = New(" ", r, defects);
  // Byte order mixes messages about entries, envelope and version: "a-1" comes before "an" because
  // a hyphen sorts before letters.
  const Problems want{
      "a-1-L3.checksum.off_by_one: two entries carry this identifier",
      "an entry stands in the entity \"c\", which the envelope does not list",
      "the entry at position 2 has no identifier, so no test can refer to it",
      "the envelope has no seed, so the run cannot be reproduced",
      "the manifest carries no format version, so nobody can tell how to read it",
      "the rows the envelope lists for its entities do not add up to the 9 rows it counts in the dataset",
  };
  EXPECT_EQ(problems, want);
  EXPECT_EQ(m.Requested(), 0);
  // Empty rather than the blank that was passed in: nothing of the refused input is kept.
  EXPECT_EQ(m.SpecVersion(), "");
  EXPECT_TRUE(m.Envelope().Seed.empty());
}

TEST(Manifest, Counts) {
  manifest::Run r = Envelope();
  r.RowsMutated = 2;
  auto [m, problems] = New("0.2", r, {Applied("a", 1), NotApplied(), Applied("b", 2)});
  // Stops the test here on any problem, and front() is read only then, when the list has an
  // element.
  ASSERT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(m.SpecVersion(), "0.2");
  EXPECT_EQ(m.Requested(), 3);
  EXPECT_EQ(m.Applied(), 2);
  // Must be an ASSERT, since the next line reads the first element and would run past an empty
  // list.
  ASSERT_EQ(m.Unapplied().size(), 1u);
  EXPECT_EQ(m.Unapplied()[0].ID, "a-4-L3.checksum.off_by_one");
  EXPECT_EQ(m.Defects()[2].ID, "b-2-L3.checksum.off_by_one");
}

TEST(Location, Empty) {
  EXPECT_TRUE(Location{}.Empty());
  Location offset;
  offset.HasByteOffset = true;  // an offset of 0 is still a place
  EXPECT_FALSE(offset.Empty());
  Location related;
  // A related location counts by being there, even though it is itself empty.
  related.Related.push_back({});
  EXPECT_FALSE(related.Empty());
  EXPECT_FALSE((Location{"", 1, "", "", 0, false, {}}).Empty());
}

TEST(FailureKind, Known) {
  for (auto k : {"undescribed", "unimplemented", "run_lacks_capability", "field_type_not_covered", "scheme_not_covered",
                 "declined_by_mutator"}) {
    EXPECT_TRUE(FailureKind(k).Known()) << k;
  }
  // The match is exact: a capital, a trailing space or only the beginning of a known word is not
  // enough, and the empty kind is unknown too.
  for (auto k : {"", "Unimplemented", "unimplemented ", "declined"}) EXPECT_FALSE(FailureKind(k).Known()) << k;
}

}  // namespace
}  // namespace vesk::manifest
