/*
 * Runs the engine against fake mutators and rows held in memory, and checks the defect, the value
 * or change handed back and, for rows, which columns were looked up. Fixture gathers catalog
 * entries, mutators and run capabilities and builds the engine from them; OrderOf and Row supply
 * the order and the cells. Tests of a single attempt call Apply, and those on refusals and retries
 * call ApplyInRow, where the recorded lookups show whether the engine moved on. The expected
 * messages are spelled out in full, so a change of wording in the engine has to be made here too.
 */
#include "internal/app/corrupt/engine.h"

#include <map>

#include <gtest/gtest.h>

#include "internal/app/corrupt/testing.h"

namespace vesk::corrupt {
namespace {

using testing::CatalogOf;
using testing::Entry;
using testing::Field;
using testing::Registry;

// Row 4 and the entity "people" are the defaults the location checks rely on. The identifier is
// put together from them, as in "people-4-L2.x.a". Partner is not set, so a test that wants a
// related row sets it itself.
Order OrderOf(std::string mutator, std::string field, std::vector<std::string> instead = {}, int64_t row = 4) {
  Order o;
  o.Mutator = mutator;
  o.Entity = "people";
  o.Row = row;
  o.Field = std::move(field);
  o.Instead = std::move(instead);
  o.ID = "people-" + std::to_string(row) + "-" + mutator;
  return o;
}

// A row held as named cells; records which fields the engine looked up.
struct Row {
  std::map<std::string, std::pair<recipe::FieldInfo, std::string>> cells;
  std::vector<std::string> asked;

  // The function returned holds a pointer to this Row, so the Row must outlive it. Each call is
  // recorded before the search, which means names the row does not have show up in asked as well.
  CellLookup Lookup() {
    return [this](std::string_view name) -> std::pair<Cell, bool> {
      asked.emplace_back(name);
      Cell c;
      c.At = {"people", 3, std::string(name), "corrupt"};
      const auto it = cells.find(std::string(name));
      // A missing cell still carries its coordinate, but its field info stays at the defaults,
      // without a type. The case of damage that aims at no field depends on this.
      if (it == cells.end()) return {c, false};
      c.Field = it->second.first;
      c.Value = it->second.second;
      return {c, true};
    };
  }
};

struct Fixture {
  std::shared_ptr<Registry> mutators = std::make_shared<Registry>();
  std::vector<catalog::Entry> entries;
  capability::Set can;

  // Entries and capabilities are read at the moment of the call, so a test must set them first.
  // There are no schemes, hence targets get a null provider, and the seed text "engine" is the one
  // the retry test repeats.
  Engine Make() { return New(CatalogOf(entries), mutators, nullptr, can, seed::Source("engine")); }
};

// The catalog holds one entry and none of the orders name it, so attempt stops at the lookup and
// hands "Ann" back unchanged.
TEST(Engine, UndescribedOrder) {
  Fixture f;
  f.entries = {Entry("L2.x.a", {"any"})};
  const Engine e = f.Make();
  struct Case {
    std::string id, layer;
  };
  // One case for each way the layer is cut: at the first dot, with no dot at all, and with the dot
  // in first place, where the whole identifier is kept.
  const Case cases[] = {{"L3.nothing.here", "L3"}, {"bare", "bare"}, {".L3.odd", ".L3.odd"}};
  for (const Case& c : cases) {
    auto [value, d] = e.Apply(OrderOf(c.id, "name"), Field("name", "string"), "Ann", {});
    EXPECT_EQ(value, "Ann");
    EXPECT_FALSE(d.Applied);
    EXPECT_EQ(d.Mutator, c.id);
    EXPECT_EQ(d.Layer, c.layer) << c.id;
    EXPECT_EQ(d.FailureKind, manifest::kUndescribed);
    EXPECT_EQ(d.Expectation, "rejection");
    EXPECT_EQ(d.Confidence, "soft");
    EXPECT_EQ(d.Rationale, "Damage this build cannot describe was ordered.");
    EXPECT_EQ(d.FailureReason, "no entry in the corruption catalog carries this identifier");
    // An identifier of a known layer gives an entry the manifest accepts.
    if (catalog::KnownLayer(c.layer)) {
      for (const auto& p : d.Problems()) ADD_FAILURE() << c.id << ": " << p;
    }
  }
}

// One case or more for each check in refuse, with the entry set up to pass the checks that come
// before it. Where a mutator is registered it would succeed if reached, so a check that lets the
// order through shows up as an applied defect.
TEST(Engine, Refusals) {
  const std::string lacks = "this damage needs ";
  struct Case {
    std::string what;
    catalog::Entry entry;
    bool implemented;
    std::vector<capability::Name> can;
    recipe::FieldInfo field;
    std::string kind, reason;
  };
  // A column that does bring the capability, used with a run that does not. It shows that the
  // run's refusal comes before any question about the column.
  recipe::FieldInfo required = Field("name", "string");
  required.Required = true;
  // The missing capabilities come out sorted, not in the order the entry lists them:
  // "format.json", "corpus.unicode" is reported with the Unicode characters first and JSON second.
  const Case cases[] = {
      {"no mutator", Entry("L2.x.a", {"string"}), false, {}, Field("name", "string"), "unimplemented",
       "this build carries no implementation of this damage, only its description"},
      {"two run capabilities missing",
       Entry("L2.x.a", {"string"}, {"any"}, {"format.json", "corpus.unicode"}), true, {}, Field("name", "string"),
       "run_lacks_capability",
       lacks + "a set of Unicode characters (such as emoji and invisible characters) and output written as JSON, "
               "which this run does not have"},
      {"three run capabilities missing",
       Entry("L2.x.a", {"string"}, {"any"}, {"format.json", "format.csv", "schema.required-fields"}), true, {},
       Field("name", "string"), "run_lacks_capability",
       lacks + "output written as CSV, output written as JSON and a column declared as required, which this run "
               "does not have"},
      {"required column missing in the run", Entry("L2.x.a", {"string"}, {"any"}, {"schema.required-fields"}), true,
       {}, required, "run_lacks_capability", lacks + "a column declared as required, which this run does not have"},
      {"column not required", Entry("L2.x.a", {"string"}, {"any"}, {"schema.required-fields", "key.unique"}), true,
       {"schema.required-fields", "key.unique"}, Field("name", "string"), "run_lacks_capability",
       "this damage needs to land on a column declared as unique and declared as required, and the column \"name\" "
       "is not one"},
      {"type not covered", Entry("L2.x.a", {"string", "date"}), true, {}, Field("age", "integer"),
       "field_type_not_covered", "the field is integer and this damage applies to string or date"},
      {"no declared type", Entry("L2.x.a", {"string"}), true, {}, Field("age", " "), "field_type_not_covered",
       "the field is of no declared type and this damage applies to string"},
      {"scheme not covered", Entry("L3.x.a", {"identifier"}, {"PL.pesel", "US.ssn"}), true, {},
       Field("id", "identifier", "iban"), "scheme_not_covered",
       "the field holds iban values and this damage applies to PL.pesel or US.ssn"},
      {"no scheme", Entry("L3.x.a", {"identifier"}, {"PL.pesel"}), true, {}, Field("id", "identifier"),
       "scheme_not_covered", "the field holds values of no numbering scheme and this damage applies to PL.pesel"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.entries = {c.entry};
    f.can = capability::NewSet(c.can);
    std::shared_ptr<testing::Fake> m;
    if (c.implemented) m = f.mutators->Add(c.entry.ID, testing::Append("!"));
    const Engine e = f.Make();
    Row row;
    row.cells[c.field.Name] = {c.field, "v"};
    // A second column that is offered as an alternative. If a refusal were wrongly marked unfit,
    // the engine would look this one up and the check on asked would fail.
    row.cells["other"] = {Field("other", "string"), "w"};
    auto [d, change, write] = e.ApplyInRow(OrderOf(c.entry.ID, c.field.Name, {"other"}), row.Lookup());
    EXPECT_FALSE(write) << c.what;
    EXPECT_FALSE(d.Applied) << c.what;
    EXPECT_EQ(d.FailureKind.Text(), c.kind) << c.what;
    EXPECT_EQ(d.FailureReason, c.reason) << c.what;
    EXPECT_EQ(d.Expectation, "rejection");
    EXPECT_EQ(d.Rationale, c.entry.Summary);
    // A refusal is not about the value, so no other column is tried.
    EXPECT_EQ(row.asked, std::vector<std::string>{c.field.Name}) << c.what;
    // The mutator must not have been run at all; a discarded result would leave the other checks
    // satisfied.
    if (m) {
      EXPECT_EQ(m->calls, 0) << c.what;
    }
  }
}

// Follows one successful order into both of its results, the defect for the manifest and the
// target given to the mutator, and then compares damage that cannot be reversed.
TEST(Engine, AppliedDefectAndTarget) {
  Fixture f;
  catalog::Entry kept = Entry("L2.x.keep", {"string"});
  // "position" is declared twice on purpose, so that the test can tell the first default from the
  // last.
  kept.Parameters = {{"position", "where", std::string("start")}, {"position", "where", std::string("end")},
                     {"count", "how many", int64_t{2}}};
  catalog::Entry oneWay = Entry("L2.x.lose", {"string"});
  oneWay.Reversible = false;
  f.entries = {kept, oneWay};
  auto m = f.mutators->Add("L2.x.keep", testing::Append("!"));
  f.mutators->Add("L2.x.lose", testing::Append("?"));
  const Engine e = f.Make();
  const seed::Coordinate at{"people", 3, "name", "corrupt"};
  Order o = OrderOf("L2.x.keep", "name");
  // A partner other than 0 must appear as one related location that has row 1.
  o.Partner = 1;
  auto [value, d] = e.Apply(o, Field("name", "string"), "Ann", at);
  EXPECT_EQ(value, "Ann!");
  EXPECT_TRUE(d.Applied);
  EXPECT_TRUE(d.HasValueBefore);
  EXPECT_EQ(d.ValueBefore, "Ann");
  EXPECT_EQ(d.ValueAfter, "Ann!");
  EXPECT_EQ(d.Location.Entity, "people");
  EXPECT_EQ(d.Location.Row, 4);
  EXPECT_EQ(d.Location.Field, "name");
  ASSERT_EQ(d.Location.Related.size(), 1u);
  EXPECT_EQ(d.Location.Related[0].Row, 1);
  EXPECT_TRUE(d.FailureKind.empty());
  EXPECT_TRUE(d.Problems().empty()) << d.Problems().front();
  // The fake keeps the targets it was given, which is the way to see what attempt passed on
  // besides the value.
  ASSERT_EQ(m->seen.size(), 1u);
  const mutator::Target& t = m->seen[0];
  EXPECT_EQ(t.At.Purpose, "corrupt");
  EXPECT_EQ(t.Source.Text(), "engine");
  EXPECT_EQ(t.Params.Text("position"), "end");  // the later default of a name declared twice
  EXPECT_EQ(t.Params.Whole("count"), 2);
  EXPECT_EQ(t.Provider, nullptr);

  auto [after, lost] = e.Apply(OrderOf("L2.x.lose", "name"), Field("name", "string"), "Ann", at);
  EXPECT_TRUE(lost.Applied);
  // For damage that is not reversible the old value is left out of the defect, while the new value
  // is still recorded.
  EXPECT_FALSE(lost.HasValueBefore);
  EXPECT_TRUE(lost.ValueBefore.empty());
  EXPECT_EQ(lost.ValueAfter, "Ann?");
}

// Checks that the mutator receives the provider for the field's own scheme, and that a scheme
// without a provider does not stop the damage.
TEST(Engine, ProviderOfTheFieldsScheme) {
  struct Scheme final : provider::Provider {
    std::string_view ID() const override { return "PL.pesel"; }
    std::vector<capability::Name> Capabilities() const override { return {}; }
    fault::Result<std::string> Generate(const provider::Request&) const override { return std::string(); }
    provider::Verdict Validate(std::string_view) const override { return provider::Accepted(); }
  };
  struct Schemes final : Providers {
    std::shared_ptr<const provider::Provider> one = std::make_shared<Scheme>();
    std::shared_ptr<const provider::Provider> ProviderNamed(std::string_view name) const override {
      // Knows a single scheme, so the second order below gets a null provider from the lookup
      // itself, not from a missing set of schemes.
      return name == "PL.pesel" ? one : nullptr;
    }
  };
  auto mutators = std::make_shared<Registry>();
  auto m = mutators->Add("L3.x.a", testing::Append("1"));
  const Engine e = New(CatalogOf({Entry("L3.x.a", {"identifier"})}), mutators, std::make_shared<Schemes>(), {},
                       seed::Source("s"));
  e.Apply(OrderOf("L3.x.a", "id"), Field("id", "identifier", "PL.pesel"), "1", {});
  e.Apply(OrderOf("L3.x.a", "id"), Field("id", "identifier", "US.ssn"), "1", {});
  // Both orders reached the mutator; the unknown scheme shows only as a null provider in the
  // second target.
  ASSERT_EQ(m->seen.size(), 2u);
  ASSERT_NE(m->seen[0].Provider, nullptr);
  EXPECT_EQ(m->seen[0].Provider->ID(), "PL.pesel");
  EXPECT_EQ(m->seen[1].Provider, nullptr);
}

// Each mutator returns a fixed text whatever it is given, so the damaged value alone decides
// whether the limit is broken.
TEST(Engine, LengthCheck) {
  struct Case {
    std::string what;
    std::string unit;
    int64_t max;
    std::vector<capability::Name> requires_;
    std::string damaged;
    std::string reason;  // empty: applied
  };
  // The same text is measured in two units: "żółw" has 4 characters but 7 bytes, since three of
  // its letters take two bytes each. A limit of 5 therefore accepts it in characters and refuses
  // it in bytes. The grapheme case holds two accented letters written as four code points, which
  // counts as 4 against a limit of 3.
  const Case cases[] = {
      {"characters", "characters", 5, {}, "abcdefg",
       "with this damage the value would be 7 characters long, and the column allows at most 5, so the application "
       "would be right to refuse it for its length rather than for this damage"},
      {"no unit counts characters", "", 5, {}, "żółwik", 
       "with this damage the value would be 6 characters long, and the column allows at most 5, so the application "
       "would be right to refuse it for its length rather than for this damage"},
      {"bytes", "bytes", 5, {}, "żółw",
       "with this damage the value would be 7 bytes long, and the column allows at most 5, so the application would "
       "be right to refuse it for its length rather than for this damage"},
      {"fits in characters", "characters", 5, {}, "żółw", ""},
      {"graphemes", "graphemes", 3, {}, "e\u0301e\u0301",
       "with this damage the value would be 4 characters long, and the column allows at most 3 graphemes. This build "
       "counts a grapheme as a character, so it cannot promise that the value fits"},
      {"damage about the length itself", "characters", 5, {"schema.max-length"}, "abcdefg", ""},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.entries = {Entry("L2.x.a", {"string"}, {"any"}, c.requires_)};
    // The run is given just what the entry requires, so the case about the length itself gets past
    // the capability check and its 7 characters are let through a limit of 5.
    f.can = capability::NewSet(c.requires_);
    const std::string damaged = c.damaged;
    f.mutators->Add("L2.x.a", [damaged](const mutator::Target&) { return mutator::Done(damaged); });
    recipe::FieldInfo field = Field("name", "string");
    field.MaxLength = c.max;
    field.HasMaxLength = true;
    field.LengthUnit = c.unit;
    const Engine e = f.Make();
    // The original "ab" fits each limit in the table, so a refusal can come only from the damaged
    // text, and "ab" must then come back.
    auto [value, d] = e.Apply(OrderOf("L2.x.a", "name"), field, "ab", {});
    if (c.reason.empty()) {
      EXPECT_TRUE(d.Applied) << c.what;
      EXPECT_EQ(value, c.damaged);
    } else {
      EXPECT_FALSE(d.Applied) << c.what;
      EXPECT_EQ(value, "ab");
      EXPECT_EQ(d.FailureKind, manifest::kDeclinedByMutator) << c.what;
      EXPECT_EQ(d.FailureReason, c.reason) << c.what;
    }
  }
}

// The seeded order the retries visit the alternatives in, worked out from
// the draws themselves: pass n draws at "corrupt:field:n" with the row
// counted from 1.
std::vector<std::string> RetryOrder(const Order& o, const seed::Source& source, int64_t row) {
  std::vector<std::string> remaining = o.Instead, out;
  for (int pass = 1; !remaining.empty(); ++pass) {
    // The bound shrinks with the list: six alternatives are drawn below 6, then below 5, down to
    // below 1. The coordinate must match the one in ApplyInRow part for part, or the two orders
    // drift apart.
    const int64_t k = source.IntN({o.Entity, row, o.Mutator, "corrupt:field:" + std::to_string(pass)},
                                  static_cast<int64_t>(remaining.size()));
    out.push_back(remaining[static_cast<size_t>(k)]);
    remaining.erase(remaining.begin() + k);
  }
  return out;
}

TEST(Engine, RetriesFollowTheNumberedDraws) {
  Fixture f;
  f.entries = {Entry("L2.x.a", {"string"})};
  // Calls each value unfit, so the engine has to go through all the alternatives and the whole
  // visiting order can be compared.
  f.mutators->Add("L2.x.a", [](const mutator::Target&) { return mutator::Unfit("the value holds no letter"); });
  const Engine e = f.Make();
  const std::vector<std::string> alternatives = {"b", "c", "d", "e", "f", "g"};
  const Order o = OrderOf("L2.x.a", "a", alternatives, 7);
  Row row;
  for (const char* n : {"a", "b", "c", "d", "e", "f", "g"}) row.cells[n] = {Field(n, "string"), "1"};
  auto [d, change, write] = e.ApplyInRow(o, row.Lookup());
  const auto want = RetryOrder(o, seed::Source("engine"), 7);
  // The first lookup is the ordered field itself, which is not drawn, so it is set aside before
  // the comparison.
  std::vector<std::string> asked(row.asked.begin() + 1, row.asked.end());
  EXPECT_EQ(row.asked.front(), "a");
  EXPECT_EQ(asked, want);
  // The row counted from 0 would visit them otherwise, so the test tells them apart.
  EXPECT_NE(RetryOrder(o, seed::Source("engine"), 6), want);
  EXPECT_FALSE(write);
  // After a search without success the defect still points at the ordered field and gives that
  // field's reason, with the extra sentence added.
  EXPECT_EQ(d.Location.Field, "a");
  EXPECT_EQ(d.FailureReason,
            "the value holds no letter. The other columns of this row that this damage covers were tried as well, "
            "and none of them could carry it");
}

// "long value" has 10 bytes and is unfit, while "ok" has 2 and becomes "ok!". The name "gone" is
// no column of the row, so b takes the damage whichever of the two is drawn first.
TEST(Engine, DamageMovesToAnotherColumn) {
  Fixture f;
  f.entries = {Entry("L2.x.a", {"string"})};
  f.mutators->Add("L2.x.a", [](const mutator::Target& t) {
    if (t.Value.size() > 3) return mutator::Unfit("too long for this damage");
    return mutator::Done(t.Value + "!");
  });
  const Engine e = f.Make();
  Row row;
  row.cells["a"] = {Field("a", "string"), "long value"};
  row.cells["b"] = {Field("b", "string"), "ok"};
  auto [d, change, write] = e.ApplyInRow(OrderOf("L2.x.a", "a", {"gone", "b"}), row.Lookup());
  EXPECT_TRUE(write);
  EXPECT_TRUE(d.Applied);
  // The location has moved along with the damage, so the manifest names the column that was really
  // changed.
  EXPECT_EQ(d.Location.Field, "b");
  EXPECT_EQ(change, (Change{"b", "ok!"}));

  // Alternatives that name no column of the row: the first refusal, alone.
  Row bare;
  bare.cells["a"] = {Field("a", "string"), "long value"};
  auto [lone, nothing, none] = e.ApplyInRow(OrderOf("L2.x.a", "a", {"gone", "away"}), bare.Lookup());
  EXPECT_FALSE(none);
  // Neither alternative was attempted, so the sentence about the other columns must not be there.
  EXPECT_EQ(lone.FailureReason, "too long for this damage");
}

// The counterpart of the unfit case: Skipped refuses for a reason that is not about the value, so
// column b must be left alone although it is offered and exists.
TEST(Engine, RefusedByTheMutatorIsFinal) {
  Fixture f;
  f.entries = {Entry("L2.x.a", {"string"})};
  f.mutators->Add("L2.x.a", [](const mutator::Target&) { return mutator::Skipped("the parameter is unusable"); });
  const Engine e = f.Make();
  Row row;
  row.cells["a"] = {Field("a", "string"), "x"};
  row.cells["b"] = {Field("b", "string"), "y"};
  auto [d, change, write] = e.ApplyInRow(OrderOf("L2.x.a", "a", {"b"}), row.Lookup());
  EXPECT_FALSE(write);
  EXPECT_EQ(d.FailureKind, manifest::kDeclinedByMutator);
  EXPECT_EQ(d.FailureReason, "the parameter is unusable");
  EXPECT_EQ(row.asked, std::vector<std::string>{"a"});
}

// An order whose first field has no column in the row is never handed to the
// mutator: a mutator that "applied" there would put a change in the manifest
// that the data does not hold.
TEST(Engine, FieldWithoutAColumnIsNotApplied) {
  Fixture f;
  // The second entry covers a field type of "none", which the typeless field of an order without a
  // field name does not match.
  f.entries = {Entry("L2.x.a", {"any"}), Entry("L2.x.none", {"none"})};
  auto m = f.mutators->Add("L2.x.a", testing::Append("!"));
  f.mutators->Add("L2.x.none", testing::Append("!"));
  const Engine e = f.Make();
  Row row;
  row.cells["b"] = {Field("b", "string"), "there"};

  // With no alternatives to move to, the refusal for the missing column is what comes back.
  auto [d, change, write] = e.ApplyInRow(OrderOf("L2.x.a", "missing"), row.Lookup());
  EXPECT_FALSE(write);
  EXPECT_FALSE(d.Applied);
  EXPECT_EQ(m->calls, 0);
  EXPECT_EQ(d.FailureKind, manifest::kFieldTypeNotCovered);
  EXPECT_EQ(d.FailureReason, "the row has no column \"missing\", so this damage has no value here to land on");
  EXPECT_FALSE(d.HasValueAfter);
  EXPECT_TRUE(d.Problems().empty()) << d.Problems().front();

  // It may still land on a covered column the row does have.
  auto [moved, there, written] = e.ApplyInRow(OrderOf("L2.x.a", "missing", {"b"}), row.Lookup());
  EXPECT_TRUE(written);
  EXPECT_EQ(there, (Change{"b", "there!"}));
  EXPECT_EQ(moved.Location.Field, "b");

  // A damage that aims at no field keeps its own refusal.
  auto [aimless, c2, w2] = e.ApplyInRow(OrderOf("L2.x.none", ""), row.Lookup());
  EXPECT_FALSE(w2);
  EXPECT_EQ(aimless.FailureReason, "the field is of no declared type and this damage applies to none");
}

}  // namespace
}  // namespace vesk::corrupt
