/*
 * Checks how a recipe's consistency rules are widened, noted and put in order, on small entities
 * with fake value generators. The expectations rest on pesel reading the roles birth_date and
 * gender, which born and sex play; tests that need a circle add generators that read each other's
 * roles. Ordering is checked on written-out lists and then against placedInPasses, a slower
 * reference, on random ones. Note and error texts are compared word for word, so rewording one
 * means changing it here too.
 */
#include "internal/app/generate/rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "internal/app/generate/fakevalues_test.h"

namespace vesk::generate {
namespace {

using testing::Entity;
using testing::Gen;
using testing::PeopleValues;
using testing::Typed;
using recipe::Rule;

TEST(Keep, AddsAndWidensPartnersAGeneratorNeeds) {
  struct Case {
    const char* name;
    recipe::Entity entity;
    std::vector<Rule> effective;
    std::vector<Rule> added;
  };
  const auto people = [](std::vector<recipe::Field> extra, std::vector<Rule> rules) {
    std::vector<recipe::Field> fields{Gen("pesel", "pesel"), Gen("born", "birth_date"), Gen("sex", "gender")};
    fields.insert(fields.end(), extra.begin(), extra.end());
    return Entity("person", fields, rules);
  };
  // Partners the recipe names keep their place and the missing ones go after them. In the second
  // case born covers birth_date, so only sex, the one player of gender, is appended: the effective
  // rule holds born and sex, the added one sex alone.
  const Case cases[] = {
      {"no rule: both partners implied, the birth-date player first",
       people({}, {}),
       {{"pesel", "matches", {"born", "sex"}}},
       {{"pesel", "matches", {"born", "sex"}}}},
      {"a matches rule naming one partner is widened by the other",
       people({}, {{"pesel", "matches", {"born"}}}),
       {{"pesel", "matches", {"born", "sex"}}},
       {{"pesel", "matches", {"sex"}}}},
      {"a derived_from rule is never widened and binds its field",
       people({}, {{"pesel", "derived_from", {"born"}}}),
       {{"pesel", "derived_from", {"born"}}},
       {}},
      {"two birth-date players: only the gender partner is added",
       people({Gen("died", "birth_date")}, {}),
       {{"pesel", "matches", {"sex"}}},
       {{"pesel", "matches", {"sex"}}}},
      {"a partner of another kind still counts as naming the role",
       people({}, {{"pesel", "matches", {"born", "sex"}}}),
       {{"pesel", "matches", {"born", "sex"}}},
       {}},
      {"no rules and no reader", Entity("thing", {Gen("a", "word"), Typed("n", "integer")}), {}, {}},
  };
  const auto values = PeopleValues();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Kept kept = keep(c.entity, values);
    EXPECT_EQ(kept.Effective, c.effective);
    EXPECT_EQ(kept.Added, c.added);
    EXPECT_EQ(Rules(c.entity, values), c.effective);
  }
}

TEST(Keep, LeavesTheRecipeUnchangedAndSkipsFieldsThatPlayTheRoleThemselves) {
  auto values = PeopleValues();
  // A generator that reads the role it fills finds only itself to follow.
  values.generators["self"] = {"city", {"city"}, "", std::nullopt};
  const recipe::Entity e = Entity("place", {Gen("town", "self")}, {});
  EXPECT_TRUE(keep(e, values).Effective.empty());

  // This rule does get widened by sex, so a keep that wrote into the entity instead of a copy
  // would leave a second name in With.
  const recipe::Entity p = Entity("person", {Gen("pesel", "pesel"), Gen("born", "birth_date"), Gen("sex", "gender")},
                                  {{"pesel", "matches", {"born"}}});
  (void)keep(p, values);
  EXPECT_EQ(p.Consistency.front().With, std::vector<std::string>{"born"});
}

TEST(Unsure, NotesAFieldWithTwoPlayersOfARole) {
  const auto values = PeopleValues();
  // birth_date has two players and gender has one, so pesel gets a single note, for birth_date; a
  // role with one player is settled by an implied rule instead.
  const recipe::Entity e =
      Entity("person", {Gen("pesel", "pesel"), Gen("born", "birth_date"), Gen("died", "birth_date"), Gen("sex", "gender")});
  const std::vector<Note> want{
      {"entities.person.fields.pesel",
       "pesel could follow born or died, so it follows neither. Write which one under consistency, for example pesel "
       "matches: [born]"}};
  EXPECT_EQ(unsure(e, values), want);

  // Any rule on the field that names a player settles it, whatever its kind.
  recipe::Entity settled = e;
  settled.Consistency = {{"pesel", "derived_from", {"died"}}};
  EXPECT_TRUE(unsure(settled, values).empty());
}

TEST(Unsure, NamesAtMostFivePlayersAndCountsTheRest) {
  const auto values = PeopleValues();
  struct Case {
    size_t players;
    std::string said;
  };
  // At most five names are written out: with 40 players the count is 40 - 5 = 35, while exactly
  // five leave nothing to count.
  const Case cases[] = {
      {2, "b1 or b2"},
      {5, "b1 or b2 or b3 or b4 or b5"},
      {6, "b1 or b2 or b3 or b4 or b5 and 1 more"},
      {40, "b1 or b2 or b3 or b4 or b5 and 35 more"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.players);
    std::vector<recipe::Field> fields{Gen("pesel", "pesel"), Gen("sex", "gender")};
    for (size_t i = 1; i <= c.players; ++i) fields.push_back(Gen("b" + std::to_string(i), "birth_date"));
    // A second reader gets the same words.
    fields.push_back(Gen("id2", "pesel"));
    const std::vector<Note> notes = unsure(Entity("person", fields), values);
    // There is one note for each of the two readers, in field order, so pesel comes before id2.
    // The lone gender player causes none.
    ASSERT_EQ(notes.size(), 2u);
    for (const auto& [field, note] : {std::pair{"pesel", notes[0]}, std::pair{"id2", notes[1]}}) {
      EXPECT_EQ(note.Where, std::string("entities.person.fields.") + field);
      EXPECT_EQ(note.What, std::string(field) + " could follow " + c.said +
                               ", so it follows neither. Write which one under consistency, for example " + field +
                               " matches: [b1]");
    }
  }
}

TEST(AgreementOrder, PlacesEveryRuleAfterTheRulesItReads) {
  const auto values = PeopleValues();
  const recipe::Entity e = Entity("person", {Gen("pesel", "pesel"), Gen("born", "birth_date"), Gen("sex", "gender")});
  struct Case {
    const char* name;
    std::vector<Rule> rules;
    std::vector<Rule> want;
  };
  // In the second case pesel stands first but reads born, whose last rule is at position 3, so it
  // moves to the pass after that one while the other three keep their order. In the third, pesel
  // waits for the later rule on sex, and the rules that merely name pesel wait for nothing.
  const Case cases[] = {
      {"two rules on one field keep their order",
       {{"pesel", "matches", {"born"}}, {"pesel", "derived_from", {"sex"}}},
       {{"pesel", "matches", {"born"}}, {"pesel", "derived_from", {"sex"}}}},
      {"a reader comes after every rule on the field it reads",
       {{"pesel", "matches", {"born"}}, {"born", "matches", {"sex"}}, {"sex", "derived_from", {"born"}},
        {"born", "derived_from", {"sex"}}},
       {{"born", "matches", {"sex"}}, {"sex", "derived_from", {"born"}}, {"born", "derived_from", {"sex"}},
        {"pesel", "matches", {"born"}}}},
      {"a partner the generator does not read sets no order",
       {{"born", "matches", {"pesel"}}, {"pesel", "matches", {"sex"}}, {"sex", "matches", {"pesel"}}},
       {{"born", "matches", {"pesel"}}, {"sex", "matches", {"pesel"}}, {"pesel", "matches", {"sex"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = inAgreementOrder(e, c.rules, values);
    ASSERT_TRUE(got) << got.error().Text();
    EXPECT_EQ(*got, c.want);
  }
}

TEST(AgreementOrder, RefusesRulesThatWaitOnEachOther) {
  auto values = PeopleValues();
  // Together these two make a loop: from_city fills region and reads city, from_region fills city
  // and reads region. Field a therefore plays city, b plays region, and each needs the other's
  // value first.
  values.generators["from_city"] = {"region", {"city"}, "", std::nullopt};
  values.generators["from_region"] = {"city", {"region"}, "", std::nullopt};
  const recipe::Entity e = Entity("shop", {Gen("name", "word"), Gen("a", "from_region"), Gen("b", "from_city")});
  struct Case {
    const char* name;
    std::vector<Rule> rules;
    std::string fields;
  };
  // In the second case the rule on name can be placed, since its generator reads neither role, and
  // it drops out of the message. The rules left are on b, a and b, which gives "b, a" once the
  // repeat is skipped.
  const Case cases[] = {
      {"two rules naming each other", {{"a", "matches", {"b"}}, {"b", "matches", {"a"}}}, "a, b"},
      {"fields named once, in order of first appearance",
       {{"name", "matches", {"a"}}, {"b", "matches", {"a"}}, {"a", "matches", {"b"}}, {"b", "derived_from", {"a"}}},
       "b, a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = inAgreementOrder(e, c.rules, values);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind(), fault::Kind::Config);
    EXPECT_EQ(got.error().Text(), "entities.shop.consistency: the rules of " + c.fields +
                                      " wait on each other in a circle, so no row can draw them in any order");
    EXPECT_EQ(got.error().instead(), "remove one of the rules that closes the circle");
  }
}

TEST(RefuseCircles, CatchesACircleThatOnlyTheImpliedRulesClose) {
  auto values = PeopleValues();
  values.generators["from_city"] = {"region", {"city"}, "", std::nullopt};
  values.generators["from_region"] = {"city", {"region"}, "", std::nullopt};
  // The entity has no rules of its own, but each field is the one player of the role the other
  // reads, so keep adds a rule to both.
  const recipe::Entity e = Entity("shop", {Gen("a", "from_region"), Gen("b", "from_city")});
  const Kept kept = keep(e, values);
  EXPECT_EQ(kept.Added, (std::vector<Rule>{{"a", "matches", {"b"}}, {"b", "matches", {"a"}}}));
  auto s = refuseCircles(e, values);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().Text(), "entities.shop.consistency: the rules of a, b wait on each other in a circle, so no row "
                              "can draw them in any order");

  const recipe::Entity fine = Entity("person", {Gen("pesel", "pesel"), Gen("born", "birth_date"), Gen("sex", "gender")});
  EXPECT_TRUE(refuseCircles(fine, values));
}


// The ordering as first written: every rule's waits listed whole, then placed
// in passes over the list. The linear ordering must agree with it on every
// list, circles included.
std::optional<std::vector<Rule>> placedInPasses(const recipe::Entity& e, const std::vector<Rule>& rules,
                                                const Values& values, std::vector<bool>& placed) {
  std::vector<std::vector<size_t>> waits(rules.size());
  for (size_t i = 0; i < rules.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (rules[j].Field == rules[i].Field) waits[i].push_back(j);
    }
    const recipe::Field* f = e.Field(rules[i].Field);
    if (f == nullptr || f->Generator.empty()) continue;
    for (const auto& w : rules[i].With) {
      if (!readsValueOf(e, f->Generator, w, values)) continue;
      for (size_t j = 0; j < rules.size(); ++j) {
        // Rules on a partner count whether they stand before or after i. Leaving out i itself
        // matters when a rule names its own field, or it would wait for itself and look like a
        // circle.
        if (j != i && rules[j].Field == w) waits[i].push_back(j);
      }
    }
  }
  placed.assign(rules.size(), false);
  std::vector<Rule> ordered;
  while (ordered.size() < rules.size()) {
    bool any = false;
    // A rule placed here counts at once for the rules after it in the same pass, so waiting for an
    // earlier rule need not cost another pass, while waiting for a later one does. The linear
    // ordering's pass numbers rest on the same difference.
    for (size_t i = 0; i < rules.size(); ++i) {
      if (placed[i]) continue;
      if (!std::all_of(waits[i].begin(), waits[i].end(), [&](size_t j) { return placed[j]; })) continue;
      placed[i] = true;
      ordered.push_back(rules[i]);
      any = true;
    }
    // A pass that places nothing means the rest cannot be placed. What placed holds by then marks
    // the rules that were reached, and the test builds the expected message from it.
    if (!any) return std::nullopt;
  }
  return ordered;
}

TEST(AgreementOrder, AgreesWithPlacingInPassesOnRandomRuleLists) {
  auto values = PeopleValues();
  values.generators["from_city"] = {"region", {"city"}, "", std::nullopt};
  values.generators["from_region"] = {"city", {"region"}, "", std::nullopt};
  values.generators["from_both"] = {"gender", {"birth_date", "city"}, "", std::nullopt};
  const recipe::Entity e = Entity("mix", {Gen("pesel", "pesel"), Gen("born", "birth_date"), Gen("sex", "gender"),
                                          Gen("a", "from_region"), Gen("b", "from_city"), Gen("c", "from_both"),
                                          Typed("n", "integer")});
  // n has no generator and nobody is not a field, so the lists also cover names that set no order
  // beyond that of the rules on one field.
  const std::vector<std::string> names{"pesel", "born", "sex", "a", "b", "c", "n", "nobody"};
  // The start value is fixed, so each run tests the same lists. It must not be zero, since the
  // shifts and exclusive ors would then give zero for ever.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  const auto next = [&state](size_t bound) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<size_t>(state % bound);
  };
  int circles = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<Rule> rules(1 + next(9));
    for (auto& r : rules) {
      r.Field = names[next(names.size())];
      r.Kind = next(2) == 0 ? "matches" : "derived_from";
      r.With.resize(next(4));
      for (auto& w : r.With) w = names[next(names.size())];
    }
    std::vector<bool> placed;
    const auto want = placedInPasses(e, rules, values, placed);
    const auto got = inAgreementOrder(e, rules, values);
    SCOPED_TRACE(round);
    if (want) {
      ASSERT_TRUE(got) << got.error().Text();
      EXPECT_EQ(*got, *want);
    } else {
      ++circles;
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().Text(), inACircle(e, rules, placed).Text());
    }
  }
  // Without a circle among the lists the refusing branch would go untested.
  EXPECT_GT(circles, 0);
}

TEST(AgreementOrder, NamesRepeatedManyTimesCountOnce) {
  const auto values = PeopleValues();
  const recipe::Entity e = Entity("person", {Gen("pesel", "pesel"), Gen("sex", "gender")});
  // Listed in full, as placedInPasses does, the waits of this one rule would come to 20000 * 5000
  // = 100,000,000. The linear ordering counts the name sex once and waits only for the last rule
  // on it.
  std::vector<Rule> rules{{"pesel", "matches", std::vector<std::string>(20000, "sex")}};
  for (int i = 0; i < 5000; ++i) rules.push_back({"sex", "matches", {"pesel"}});
  const auto got = inAgreementOrder(e, rules, values);
  ASSERT_TRUE(got) << got.error().Text();
  ASSERT_EQ(got->size(), rules.size());
  // Every rule on sex first, in order, then the rule that reads it.
  EXPECT_EQ(got->back().Field, "pesel");
  EXPECT_EQ(got->front().Field, "sex");
}

}  // namespace
}  // namespace vesk::generate
