// The sections of a recipe and their keys, and a whole recipe read into
// the records it describes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "internal/adapter/recipeyaml/print_test.h"
#include "internal/adapter/recipeyaml/recipeyaml.h"

namespace vesk::recipeyaml {
namespace {

using recipe::Problem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One usable entity, to put after the lines under test.
constexpr std::string_view kEntity = "entities:\n  t:\n    fields:\n      f: {type: text}\n";
// The hint for a value or a key that YAML read as something other than text.
const std::string kQuoteIt = "put the value in quotes, because YAML reads 010 as 8 and 1.0 as 1";
// The hint for an unknown key at the top, in an entity, in output and in policy. An unknown key
// under a field is no problem: it is kept as a setting with a note, as pattern in the Whole test
// shows.
const std::string kSpelling = "remove the line or check the spelling";

// want holds every problem of the text in the order Decode sorts them, by place and then by text.
// An empty list means that the text has to be accepted.
struct Case {
  std::string name, text;
  std::vector<Problem> want;
};

// Whole lists are compared, so a case also fails on a second problem that merely follows from the
// first.
void ExpectEach(std::span<const Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(Decode(c.text).Problems, c.want) << c.name;
}

// Each letter takes two bytes in UTF-8: Polish(128) is 256 bytes long, so a limit of 128 counted
// in bytes would refuse it.
std::string Polish(size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += "ż";
  return out;
}

TEST(TopLevel, VersionSeedAndTheKeysEveryRecipeNeeds) {
  const std::string entities(kEntity);
  const Problem noVersion{"version", "the recipe does not say which schema version it is written for", "0.1",
                          "add version: \"0.1\" as the first line", 0};
  const Problem longSeed{"seed", "the seed is longer than this tool takes", "128 characters or fewer",
                         "shorten the seed, or remove the line and let each run draw one", 1};
  // The problems in want do not follow the text: entities sorts before version, and Version before
  // version, since a capital V is the lower byte. A key in the wrong case counts as unknown and
  // leaves the real one missing, hence two problems there.
  const Case cases[] = {
      {"version as text", "version: \"0.1\"\n" + entities, {}},
      {"version as a bare number", "version: 0.1\n" + entities,
       {{"version", "the value has to be text and YAML read 0.1 as a number", "", kQuoteIt, 1}}},
      {"another version", "version: \"0.2\"\n" + entities,
       {{"version", "this build does not speak recipe schema 0.2", "0.1",
         "regenerate the recipe or install a build that speaks it", 1}}},
      {"no version", entities, {noVersion}},
      {"no version and no entities", "name: x\n",
       {{"entities", "the recipe declares no entities", "", "add an entities section with at least one entity", 0},
        noVersion}},
      {"seed as a bare number", "seed: 12345\nversion: \"0.1\"\n" + entities,
       {{"seed", "the value has to be text and YAML read 12345 as a number", "", kQuoteIt, 1}}},
      {"seed of 128", "seed: " + std::string(128, 's') + "\nversion: \"0.1\"\n" + entities, {}},
      {"seed of 129", "seed: " + std::string(129, 's') + "\nversion: \"0.1\"\n" + entities, {longSeed}},
      {"seed of 128 two-byte letters", "seed: " + Polish(128) + "\nversion: \"0.1\"\n" + entities, {}},
      {"seed of 129 two-byte letters", "seed: " + Polish(129) + "\nversion: \"0.1\"\n" + entities, {longSeed}},
      {"unknown key", "colour: red\nversion: \"0.1\"\n" + entities,
       {{"colour", "the recipe has no such key", "version, seed, locale, name, tag, entities, output, policy",
         kSpelling, 1}}},
      {"keys are compared with their case", "Version: \"0.1\"\n" + entities,
       {{"Version", "the recipe has no such key", "version, seed, locale, name, tag, entities, output, policy",
         kSpelling, 1},
        noVersion}},
  };
  ExpectEach(cases);
}

TEST(TopLevel, ValuesReachTheRecipe) {
  const Result r = Decode("version: \"0.1\"\nseed: abc\nlocale: pl-PL\nname: Shop\ntag: nightly\n" + std::string(kEntity));
  ASSERT_THAT(r.Problems, IsEmpty());
  EXPECT_EQ(r.Recipe.Version, "0.1");
  EXPECT_EQ(r.Recipe.Seed, "abc");
  EXPECT_TRUE(r.Recipe.SeedGiven);
  EXPECT_EQ(r.Recipe.Locale, "pl-PL");
  EXPECT_EQ(r.Recipe.Name, "Shop");
  EXPECT_EQ(r.Recipe.Tag, "nightly");
  // A seed refused or empty is still a seed written; the default stands in.
  for (const std::string& seed : {std::string("12345"), std::string("''"), std::string(129, 's')}) {
    // Each seed leaves Seed empty in its own way: 12345 is a number to YAML, '' is empty text, and
    // 129 letters are one too many. result then fills in 0.
    const Result refused = Decode("version: \"0.1\"\nseed: " + seed + "\n" + std::string(kEntity));
    EXPECT_TRUE(refused.Recipe.SeedGiven) << seed;
    EXPECT_EQ(refused.Recipe.Seed, "0") << seed;
  }
}

TEST(Entities, SectionsEntitiesAndFields) {
  const std::string v = "version: \"0.1\"\n";
  const std::string noFieldsHint = "an entity without fields produces empty records";
  const Case cases[] = {
      {"empty section", v + "entities: {}\n",
       {{"entities", "the entities section is empty", "", "declare at least one entity with its fields", 2}}},
      {"missing section", v + "entities:\n", {{"entities", "the section is empty", "", "fill it in or remove it", 2}}},
      {"an entity that is not a section", v + "entities:\n  t: 5\n",
       {{"entities.t", "this has to be a section with keys under it", "", "", 3}}},
      {"an entity without fields", v + "entities:\n  t:\n    count: 1\n",
       {{"entities.t.fields", "the entity declares no fields", "", noFieldsHint, 0}}},
      {"empty fields", v + "entities:\n  t:\n    fields: {}\n",
       {{"entities.t.fields", "the entity declares no fields", "", noFieldsHint, 4}}},
      {"fields not a section", v + "entities:\n  t:\n    fields: [a]\n",
       {{"entities.t.fields", "this has to be a section with keys under it", "", "", 4}}},
      {"a field that is not a section", v + "entities:\n  t:\n    fields:\n      f: text\n",
       {{"entities.t.fields.f", "this has to be a section with keys under it", "", "", 5}}},
      {"unknown entity key", v + "entities:\n  t:\n    rows: 5\n    fields: {f: {type: text}}\n",
       {{"entities.t.rows", "an entity has no such key", "count, primary_key, fields, consistency, belongs_to",
         kSpelling, 4}}},
  };
  ExpectEach(cases);
  // Entities and fields are listed whatever their problems, with their names.
  const Result r = Decode(v + "entities:\n  a: 5\n  b:\n    fields:\n      x: 1\n      y: {type: text}\n");
  // Fatal, because the lines below index into the list and would read past its end if entity a had
  // been dropped for its value 5.
  ASSERT_EQ(r.Recipe.Entities.size(), 2u);
  EXPECT_EQ(r.Recipe.Entities[0].Name, "a");
  EXPECT_THAT(r.Recipe.Entities[1].FieldNames(), ElementsAre("x", "y"));
}

TEST(Entities, PrimaryKeyOneNameOrAList) {
  const std::string start = "version: \"0.1\"\nentities:\n  t:\n    fields: {a: {type: text}, b: {type: text}}\n";
  EXPECT_THAT(Decode(start + "    primary_key: a\n").Recipe.Entities[0].PrimaryKey, ElementsAre("a"));
  EXPECT_THAT(Decode(start + "    primary_key: [a, b]\n").Recipe.Entities[0].PrimaryKey, ElementsAre("a", "b"));
  // An empty list is no problem and leaves the entity without a primary key, unlike an empty list
  // in a rule, which is refused.
  const Result none = Decode(start + "    primary_key: []\n");
  EXPECT_THAT(none.Problems, IsEmpty());
  EXPECT_THAT(none.Recipe.Entities[0].PrimaryKey, IsEmpty());
}

TEST(Consistency, EachRuleOneLineSayingWhichFieldFollowsWhich) {
  const std::string start =
      "version: \"0.1\"\nentities:\n  t:\n    fields: {a: {type: text}, b: {type: text}, c: {type: text}}\n"
      "    consistency:\n      - ";
  const std::string at = "entities.t.consistency[0]";
  const std::string kinds = "matches, derived_from";
  const std::string shape = "write it as pesel matches: [birth_date, gender]";
  // kept is checked apart from want because a problem does not settle whether the rule stays: some
  // cases report one and keep the rule, others drop it.
  struct RuleCase {
    std::string name, entry;
    std::vector<Problem> want;
    std::vector<recipe::Rule> kept;
  };
  // The key of an entry is split at runs of blanks into a field and a way, so a matches: b gives
  // the field a, the way matches and the name b. One word or three give the same problem. An empty
  // list drops the rule, but a missing value keeps it with no names. Where one name in a list is
  // not text the others stay, so [b, 1] keeps b.
  const RuleCase cases[] = {
      {"one name", "a matches: b", {}, {{"a", "matches", {"b"}}}},
      {"a list", "a derived_from: [b, c]", {}, {{"a", "derived_from", {"b", "c"}}}},
      {"blanks between the words", "\"a \t derived_from\": b", {}, {{"a", "derived_from", {"b"}}}},
      {"plain text", "a matches b", {{at, "this has to be a section with keys under it", "", "", 6}}, {}},
      {"two pairs", "{a matches: b, c matches: b}",
       {{at, "a rule has to be one line saying which field follows which", "",
         "write one rule per line, such as pesel matches: [birth_date, gender]", 6}},
       {}},
      {"one word", "a: b", {{at, "a rule needs a field and a way it follows the others", kinds, shape, 6}}, {}},
      {"three words", "a b matches: c", {{at, "a rule needs a field and a way it follows the others", kinds, shape, 6}}, {}},
      {"no such way", "a follows: b", {{at, "there is no such way of following a field", kinds, "", 6}}, {}},
      {"says nothing", "a matches: []",
       {{at, "the rule does not say what a has to agree with", "at least one field name",
         "write it as a matches: [birth_date, gender], or remove the rule", 6}},
       {}},
      {"agrees with itself", "a matches: [b, a]",
       {{at, "the rule says a has to agree with itself", "the names of other fields",
         "name the field it really follows, or remove the rule", 6}},
       {}},
      // The names are read at the rule's place, so an entry's place is the
      // rule's with its index, which stands for no key in the text: no line.
      {"an entry that is not text", "a matches: [b, 1]",
       {{at + "[1]", "the value has to be text and YAML read 1 as a number", "", kQuoteIt, 0}},
       {{"a", "matches", {"b"}}}},
      // The value's own problem speaks for it; the rule keeps no names.
      {"a missing value", "a matches:", {{at, "the value is missing", "", "write the value or remove the line", 6}},
       {{"a", "matches", {}}}},
      {"a key that is not text", "1: b", {{at, "the key 1 is not text", "", kQuoteIt, 6}}, {}},
  };
  for (const RuleCase& c : cases) {
    const Result r = Decode(start + c.entry + "\n");
    EXPECT_EQ(r.Problems, c.want) << c.name;
    EXPECT_EQ(r.Recipe.Entities.at(0).Consistency, c.kept) << c.name;
  }
  const Result two = Decode(start + "a matches: b\n      - c matches: [a, b]\n");
  EXPECT_THAT(two.Recipe.Entities[0].Consistency,
              ElementsAre(recipe::Rule{"a", "matches", {"b"}}, recipe::Rule{"c", "matches", {"a", "b"}}));
  EXPECT_EQ(two.Lines.at("entities.t.consistency[1]"), 7);
}

TEST(BelongsTo, ParentsWithARangeOfChildren) {
  const std::string start =
      "version: \"0.1\"\nentities:\n  p:\n    fields: {id: {type: text}}\n  c:\n    fields: {x: {type: text}}\n"
      "    belongs_to:\n      p: ";
  const std::string at = "entities.c.belongs_to.p";
  const Problem notRange{at, "the number of children per parent is not a range", "a range such as 0-5",
                         "write how many children one parent has, such as 0-5", 8};
  struct SpanCase {
    std::string written;
    std::vector<Problem> want;
    std::vector<recipe::Parent> kept;
  };
  // Blanks around the numbers and a plus sign are accepted, and equal ends are a range. A text
  // that gives no usable range is reported and the parent kept with 0 and 0, so 5-0 does not come
  // out swapped. A bare 3 is a number to YAML and is refused before a range is looked for, which
  // leaves no parent at all; the quoted 3 gets as far as the range check and keeps its parent.
  const SpanCase cases[] = {
      {"0-5", {}, {{"p", 0, 5}}},
      {"\" 1 - 4 \"", {}, {{"p", 1, 4}}},
      {"+2-+3", {}, {{"p", 2, 3}}},
      {"3-3", {}, {{"p", 3, 3}}},
      {"5-0", {{at, "the range runs backwards", "", "write the smaller number first", 8}}, {{"p", 0, 0}}},
      {"\"3\"", {notRange}, {{"p", 0, 0}}},
      {"a-b", {notRange}, {{"p", 0, 0}}},
      {"-1-5", {notRange}, {{"p", 0, 0}}},
      {"1.5-2", {notRange}, {{"p", 0, 0}}},
      {"3", {{at, "the value has to be text and YAML read 3 as a number", "", kQuoteIt, 8}}, {}},
  };
  for (const SpanCase& c : cases) {
    const Result r = Decode(start + c.written + "\n");
    EXPECT_EQ(r.Problems, c.want) << c.written;
    EXPECT_EQ(r.Recipe.Entities.at(1).Parents, c.kept) << c.written;
  }
}

TEST(Output, KeysOfTheOutputSection) {
  const std::string e(kEntity);
  const std::string v = "version: \"0.1\"\n";
  const std::string dialects = "postgresql, mysql, sqlserver, sqlite";
  // Expected when the format is sql and no known dialect was read: an unknown one such as oracle
  // brings its own problem and this one too.
  const Problem sqlAlone{"output.format", "the sql form writes statements for one database, and the recipe does not say which",
                         dialects, "add dialect: under output, naming the database the file will be loaded into", 1};
  const std::string oneChar = "one character other than a quote or a line end, such as a comma, a semicolon or a tab";
  // shown is the delimiter as the message prints it, quoted and escaped, so a line end appears as
  // a backslash and an n.
  auto delimiter = [&](std::string shown) {
    return Problem{"output.delimiter",
                   "the delimiter has to be one character other than a quote or a line end, and the recipe gives " + shown,
                   oneChar, "leave the line out for a comma", 1};
  };
  const Case cases[] = {
      {"sql with a dialect", "output: {format: sql, dialect: sqlite}\n" + v + e, {}},
      {"sql without a dialect", "output: {format: sql}\n" + v + e, {sqlAlone}},
      {"sql with an unknown dialect", "output: {format: sql, dialect: oracle}\n" + v + e,
       {{"output.dialect", "this build does not know oracle", dialects, "", 1}, sqlAlone}},
      {"unknown format", "output: {format: xml}\n" + v + e,
       {{"output.format", "this build does not know xml", "csv, json, sql", "", 1}}},
      {"a dialect without sql is not a problem here", "output: {format: csv, dialect: mysql, create_tables: true}\n" + v + e, {}},
      {"UTF8 in capitals", "output: {encoding: UTF8}\n" + v + e, {}},
      {"an empty encoding", "output: {encoding: ''}\n" + v + e, {}},
      {"latin1", "output: {encoding: latin1}\n" + v + e,
       {{"output.encoding", "this build writes UTF-8 and the recipe asks for \"latin1\"", "utf-8",
         "leave the line out for UTF-8", 1}}},
      {"a semicolon", "output: {delimiter: ';'}\n" + v + e, {}},
      {"a tab", "output: {delimiter: \"\\t\"}\n" + v + e, {}},
      {"an empty delimiter", "output: {delimiter: ''}\n" + v + e, {}},
      {"two characters", "output: {delimiter: ',,'}\n" + v + e, {delimiter("\",,\"")}},
      {"a quote", "output: {delimiter: '\"'}\n" + v + e, {delimiter("\"\\\"\"")}},
      {"a line end", "output: {delimiter: \"\\n\"}\n" + v + e, {delimiter("\"\\n\"")}},
      {"a flag in quotes", "output: {file_per_entity: 'true'}\n" + v + e,
       {{"output.file_per_entity", "this has to be true or false", "true, false", "write it without quotes", 1}}},
      {"unknown key", "output: {folder: out}\n" + v + e,
       {{"output.folder", "the output section has no such key",
         "format, dialect, create_tables, dir, file_per_entity, encoding, delimiter", kSpelling, 1}}},
  };
  ExpectEach(cases);
  // The flag has no written text to keep: 'x' is refused and reads as false, and only
  // FilePerEntityGiven shows that the line was there.
  const Result kept = Decode("output: {encoding: UTF8, delimiter: latin1, file_per_entity: 'x'}\n" + v + e);
  EXPECT_EQ(kept.Recipe.Output.Encoding, "UTF8");    // as written
  EXPECT_EQ(kept.Recipe.Output.Delimiter, "latin1");  // refused, and kept as written
  EXPECT_TRUE(kept.Recipe.Output.FilePerEntityGiven);
  EXPECT_FALSE(kept.Recipe.Output.FilePerEntity);
}

TEST(Policy, KeysOfThePolicySection) {
  const std::string e(kEntity);
  const std::string v = "version: \"0.1\"\n";
  const Problem noLayers{"policy.layers", "the policy names no layers, so it orders no damage",
                         "one or more of L0, L1, L2, L3, L4, L5, SEC, UNI, REV",
                         "name the lines of defence to attack, or remove the policy section", 0};
  // layers takes one name or a list. A condition of blanks alone counts as none, while age > 3 is
  // refused. An empty policy section is reported for its missing layers, but a policy that is no
  // section gets that one problem and nothing about layers.
  const Case cases[] = {
      {"layers", "policy: {layers: [L1, SEC], rows: 10%, per_row: any}\n" + v + e, {}},
      {"blank condition", "policy: {layers: L1, only_when: '  '}\n" + v + e, {}},
      {"a condition", "policy: {layers: L1, only_when: 'age > 3'}\n" + v + e,
       {{"policy.only_when",
         "this build does not evaluate conditions yet, so it cannot damage only the rows that meet one, and damaging "
         "every row instead would do more than the recipe asks",
         "", "remove only_when, and leave columns alone with exclude_fields", 1}}},
      {"no layers", "policy: {rows: 10%}\n" + v + e, {noLayers}},
      {"an empty section", "policy: {}\n" + v + e, {noLayers}},
      {"an empty list of layers", "policy: {layers: []}\n" + v + e, {{noLayers.Where, noLayers.What, noLayers.Allowed, noLayers.Hint, 1}}},
      {"not a section: only that", "policy: L1\n" + v + e,
       {{"policy", "this has to be a section with keys under it", "", "", 1}}},
      {"per_row", "policy: {layers: L1, per_row: all}\n" + v + e,
       {{"policy.per_row", "this build does not know all", "exactly_one, any", "", 1}}},
      {"unknown key", "policy: {layers: L1, share: 5%}\n" + v + e,
       {{"policy.share", "the policy section has no such key", "layers, rows, per_row, exclude_fields, only_when",
         kSpelling, 1}}},
  };
  ExpectEach(cases);
  // A refused condition still has to stay in the recipe as written.
  EXPECT_EQ(Decode("policy: {layers: L1, only_when: x}\n" + v + e).Recipe.Policy.OnlyWhen, "x");
}

// Every record a recipe can fill, compared member by member.
auto Tied(const recipe::Field& f) {
  // The tuple holds references into f, so f has to outlive it. A member added to Field is compared
  // only once it is listed here; until then a difference in it goes unnoticed. LengthUnit takes
  // part by its name.
  return std::tie(f.Name, f.Type, f.Generator, f.Expression, f.Unique, f.Required, f.MaxLength, f.HasMaxLength,
                  f.LengthUnit.Name, f.EmptyShare, f.HasEmptyShare, f.Values, f.MinValue, f.MaxValue, f.Parameters);
}
auto Tied(const recipe::Output& o) {
  // FilePerEntityGiven is compared as well, because the value alone does not tell whether the line
  // was written.
  return std::tie(o.Format, o.Dir, o.FilePerEntity, o.FilePerEntityGiven, o.Encoding, o.Delimiter, o.Dialect,
                  o.CreateTables);
}
auto Tied(const recipe::Policy& p) { return std::tie(p.Layers, p.Rows, p.PerRow, p.ExcludeFields, p.OnlyWhen); }

// Returns nothing, since the ASSERT checks inside need a void function. When one of them fails it
// leaves only this helper, and the calling test goes on.
void ExpectSame(const recipe::Recipe& got, const recipe::Recipe& want) {
  EXPECT_EQ(std::tie(got.Version, got.Seed, got.SeedGiven, got.Locale, got.Name, got.Tag),
            std::tie(want.Version, want.Seed, want.SeedGiven, want.Locale, want.Name, want.Tag));
  EXPECT_EQ(Tied(got.Output), Tied(want.Output));
  EXPECT_EQ(Tied(got.Policy), Tied(want.Policy));
  EXPECT_EQ(got.Unchecked, want.Unchecked);
  ASSERT_EQ(got.Entities.size(), want.Entities.size());
  for (size_t i = 0; i < got.Entities.size(); ++i) {
    const recipe::Entity &g = got.Entities[i], &w = want.Entities[i];
    // Fields is left out here and goes through Tied below, once the two counts are known to agree.
    EXPECT_EQ(std::tie(g.Name, g.Count, g.HasCount, g.PrimaryKey, g.Consistency, g.Parents),
              std::tie(w.Name, w.Count, w.HasCount, w.PrimaryKey, w.Consistency, w.Parents))
        << w.Name;
    ASSERT_EQ(g.Fields.size(), w.Fields.size()) << w.Name;
    for (size_t k = 0; k < g.Fields.size(); ++k) EXPECT_EQ(Tied(g.Fields[k]), Tied(w.Fields[k])) << w.Fields[k].Name;
  }
}

TEST(Whole, AFullRecipeReadsIntoItsRecords) {
  const std::string text =
      "# a shop with customers and their orders\n"
      "version: \"0.1\"\n"
      "seed: shop-2024\n"
      "locale: pl-PL\n"
      "name: Shop\n"
      "tag: nightly\n"
      "entities:\n"
      "  customer:\n"
      "    count: 100\n"
      "    primary_key: id\n"
      "    fields:\n"
      "      id: {type: integer, unique: true, required: true}\n"
      "      pesel:\n"
      "        generator: pesel\n"
      "        required: true\n"
      "      birth_date: {generator: birth_date}\n"
      "      gender:\n"
      "        values: [female, male]\n"
      "        type: text\n"
      "      name:\n"
      "        generator: full_name\n"
      "        max_length: 40\n"
      "        counted_in: bytes\n"
      "        empty: 12.5%\n"
      "      score: {type: decimal, min_value: 0.5, max_value: 1e-7}\n"
      "      code:\n"
      "        generator: sku\n"
      "        pattern: AB-###\n"
      "    consistency:\n"
      "      - pesel matches: [birth_date, gender]\n"
      "  order:\n"
      "    primary_key: [number, line]\n"
      "    belongs_to:\n"
      "      customer: 1-4\n"
      "    fields:\n"
      "      number: {type: integer}\n"
      "      line: {type: integer}\n"
      "      label:\n"
      "        expression: \"${customer.name} #${ number }-${tax}\"\n"
      "output:\n"
      "  format: sql\n"
      "  dialect: postgresql\n"
      "  create_tables: true\n"
      "  dir: out\n"
      "  file_per_entity: false\n"
      "  encoding: utf-8\n"
      "  delimiter: \";\"\n"
      "policy:\n"
      "  layers: [L1, L3]\n"
      "  rows: 10%\n"
      "  per_row: exactly_one\n"
      "  exclude_fields: id\n"
      "  only_when: \"\"\n";
  const Result r = Decode(text);
  ASSERT_THAT(r.Problems, IsEmpty());

  // Only what the text sets is filled in. The rest keeps its default, so the comparison also
  // catches a reader that sets a member the text does not mention.
  recipe::Recipe want;
  want.Version = "0.1";
  want.Seed = "shop-2024";
  want.SeedGiven = true;
  want.Locale = "pl-PL";
  want.Name = "Shop";
  want.Tag = "nightly";
  recipe::Entity customer;
  customer.Name = "customer";
  customer.Count = 100;
  customer.HasCount = true;
  customer.PrimaryKey = {"id"};
  recipe::Field id;
  id.Name = "id";
  id.Type = "integer";
  id.Unique = true;
  id.Required = true;
  recipe::Field pesel;
  pesel.Name = "pesel";
  pesel.Generator = "pesel";
  pesel.Required = true;
  recipe::Field birth;
  birth.Name = "birth_date";
  birth.Generator = "birth_date";
  recipe::Field gender;
  gender.Name = "gender";
  gender.Values = std::vector<std::string>{"female", "male"};
  gender.Type = "text";
  recipe::Field name;
  name.Name = "name";
  name.Generator = "full_name";
  name.MaxLength = 40;
  name.HasMaxLength = true;
  name.LengthUnit = "bytes";
  // The share is kept in percent: 12.5% reads as 12.5, not as 0.125.
  name.EmptyShare = 12.5;
  name.HasEmptyShare = true;
  recipe::Field score;
  score.Name = "score";
  score.Type = "decimal";
  score.MinValue = "0.5";
  // Bounds are kept as text. The recipe writes 1e-7, which has to come out in plain decimal digits
  // and not in exponent form.
  score.MaxValue = "0.0000001";
  recipe::Field code;
  code.Name = "code";
  code.Generator = "sku";
  // pattern is not among the keys of a field, so it is kept as a setting here and noted in
  // Unchecked below.
  code.Parameters = {{"pattern", "AB-###"}};
  customer.Fields = {id, pesel, birth, gender, name, score, code};
  customer.Consistency = {{"pesel", "matches", {"birth_date", "gender"}}};

  recipe::Entity order;
  order.Name = "order";
  order.PrimaryKey = {"number", "line"};
  order.Parents = {{"customer", 1, 4}};
  recipe::Field number;
  number.Name = "number";
  number.Type = "integer";
  recipe::Field line;
  line.Name = "line";
  line.Type = "integer";
  recipe::Field label;
  label.Name = "label";
  // Kept as written, with the blanks inside ${ number }. Of the three references, customer.name
  // names a field of the declared parent and number a field of this entity; tax is neither, so it
  // alone gets a note.
  label.Expression = "${customer.name} #${ number }-${tax}";
  order.Fields = {number, line, label};
  want.Entities = {customer, order};

  // Filled by member order. The text writes file_per_entity: false, hence false for the value
  // followed by true for its being given.
  want.Output = {"sql", "out", false, true, "utf-8", ";", "postgresql", true};
  // The single name under exclude_fields becomes a list of one, rows stays text with its percent
  // sign, and an empty only_when is no condition, so it brings no problem.
  want.Policy = {{"L1", "L3"}, "10%", "exactly_one", {"id"}, ""};
  want.Unchecked = {
      {"entities.customer.fields.code.pattern", "the setting pattern",
       "nothing asked the generator whether it takes this setting. A misspelling of type, generator, expression, "
       "unique, required, max_length, counted_in, empty, values, min_value, max_value also lands here"},
      {"entities.order.fields.label.expression", "the reference to tax",
       "it is not a field of this entity, so it is either a value the tool supplies or a misspelling, and telling "
       "those apart needs the generators"},
  };
  ExpectSame(r.Recipe, want);
  // The notes are handed over twice, in the recipe and beside it; ExpectSame covers only the
  // recipe's list.
  EXPECT_EQ(r.Unchecked, want.Unchecked);
  EXPECT_EQ(r.Lines.at("entities.customer.fields.code.pattern"), 28);
  EXPECT_EQ(r.Lines.at("entities.customer.consistency[0]"), 30);
}

}  // namespace
}  // namespace vesk::recipeyaml
