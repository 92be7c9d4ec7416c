#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/adapter/mutators/mutators.h"
#include "internal/adapter/recipeyaml/recipeyaml.h"
#include "internal/adapter/values/values.h"
#include "internal/app/validate/answerers.h"
#include "internal/app/validate/readby.h"
#include "internal/app/validate/validate.h"

namespace vesk::validate {
namespace {

using Strings = std::vector<std::string>;

// What both front ends hand in.
Decoded Read(std::string_view data) { return ReadBy(recipeyaml::Decode(data), values::New("en-US", "")); }

// Built on first use and kept until the program ends, so tests can share one object and pass its
// address to Run.
const ValueGenerators& RealGenerators() {
  static const ValueGenerators g(values::New("en-US", ""));
  return g;
}

const CoverageCatalog& RealCatalog() {
  static const CoverageCatalog c = [] {
    auto loaded = catalogyaml::Load();
    // A failed load marks the running test as failed but does not stop it. The catalog is then
    // empty, so the object can still be built and later expectations about layers fail as well.
    if (!loaded) ADD_FAILURE() << loaded.error().Text();
    return CoverageCatalog(mutators::Coverage{loaded ? *loaded : catalog::Catalog{}});
  }();
  return c;
}

// Uses the same decoder as Read for each text. Passing null for an answerer leaves out the checks
// that need it, and the fixed name shop.yaml is what failure messages end with.
std::pair<Report, fault::Status> Check(const std::string& text, const Generators* g = &RealGenerators(),
                                       const Catalog* c = &RealCatalog()) {
  return Run(Read, Source{"shop.yaml", text}, g, c);
}

std::string Head(const std::string& locale = "en-US") {
  return "version: \"0.1\"\n"
         "locale: " +
         locale +
         "\n"
         "entities:\n";
}

// In the order the catalog lists its layers, which is also how a problem's Allowed text shows
// them.
const std::string kAllLayers = "L0, L1, L2, L3, L4, L5, REV, UNI";

// Touches each kind of check without tripping one: known generators, a relation whose parent name
// is not also a field, and a setting its generator takes. The field count is the sum over both
// entities, id and name plus total and code, so 4.
TEST(Run, AUsableRecipe) {
  const std::string text = Head() +
                           "  customer:\n"
                           "    count: 2\n"
                           "    primary_key: [id]\n"
                           "    fields:\n"
                           "      id: {type: integer, unique: true}\n"
                           "      name: {generator: first_name}\n"
                           "  order:\n"
                           "    belongs_to:\n"
                           "      customer: 1-3\n"
                           "    fields:\n"
                           "      total: {type: decimal}\n"
                           "      code:\n"
                           "        generator: sku\n"
                           "        pattern: \"AB-###\"\n";
  const auto [report, status] = Check(text);
  EXPECT_TRUE(status.has_value());
  EXPECT_TRUE(report.Usable());
  EXPECT_EQ(report.Name, "shop.yaml");
  EXPECT_TRUE(report.Problems.empty());
  EXPECT_TRUE(report.Unchecked.empty());
  EXPECT_EQ(report.Entities, 2);
  EXPECT_EQ(report.Fields, 4);
}

// When the reader gives up on the bytes, the recipe is empty and its one problem is what the
// report holds. Run still goes through its checks, which find no entities to look at. The failure
// carries no cause and no advice of its own, as both would belong to the problems.
TEST(Run, ARecipeRefusedBeforeParsing) {
  const struct {
    const char* name;
    std::string data;
  } cases[] = {
      {"too large", std::string(recipeyaml::MaxSize + 1, ' ')},
      {"not UTF-8", "version: \"0.1\"\nname: \xff\n"},
  };
  for (const auto& c : cases) {
    const auto [report, status] = validate::Run(Read, Source{"big.yaml", c.data}, &RealGenerators(), &RealCatalog());
    ASSERT_EQ(report.Problems.size(), 1u) << c.name;
    EXPECT_EQ(report.Entities, 0) << c.name;
    EXPECT_EQ(report.Fields, 0) << c.name;
    EXPECT_FALSE(report.Usable());
    ASSERT_FALSE(status.has_value()) << c.name;
    EXPECT_EQ(status.error().kind(), fault::Kind::Config);
    EXPECT_EQ(status.error().message(), "1 problem in big.yaml");
    EXPECT_EQ(status.error().Unwrap(), nullptr);
    EXPECT_EQ(status.error().instead(), "");
  }
}

TEST(Run, GeneratorsUnknownOrOutOfTheirLocale) {
  std::string allNames;
  // Joined here in the way the check joins names, so the test needs no fixed list and keeps up
  // when a generator is added.
  for (const auto& n : values::New("", "").Names()) allNames += (allNames.empty() ? "" : ", ") + n;
  const struct {
    const char* name;
    std::string locale;
    std::string generator;  // as the YAML writes it in double quotes
    recipe::Problem want;
  } cases[] = {
      {"postal code in pl-PL", "pl-PL", "postal_code",
       {"entities.t.fields.f",
        "this build has no register of postal codes for pl-PL, so a postal code cannot be produced there", "",
        "generate this recipe for a locale this build carries, or drop the field", 7}},
      {"unknown name", "pl-PL", "postcode",
       {"entities.t.fields.f", "this build has no generator called \"postcode\"", allNames,
        "pick one of the names above, or drop the generator and give the field a type", 7}},
      {"unknown name outside ASCII", "en-US", "pesel\xc5\x82\\t",
       {"entities.t.fields.f", "this build has no generator called \"pesel\xc5\x82\\t\"", allNames,
        "pick one of the names above, or drop the generator and give the field a type", 7}},
  };
  // In the last row the generator holds a backslash and a t, which YAML turns into a tab inside
  // double quotes. The problem's text shows it as \t again, while the letter outside ASCII stays
  // as it is.
  for (const auto& c : cases) {
    const std::string text = Head(c.locale) +
                             "  t:\n"
                             "    count: 1\n"
                             "    fields:\n"
                             "      f: {generator: \"" +
                             c.generator +
                             "\"}\n";
    const auto [report, status] = Check(text);
    ASSERT_EQ(report.Problems.size(), 1u) << c.name;
    EXPECT_EQ(report.Problems[0], c.want) << c.name;
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().message(), "1 problem in shop.yaml");
  }
}

// The single problem is the reader's, on the locale line. postal_code adds none, so it was not
// judged in the locale the recipe names, which would have given the same mistake a second problem.
TEST(Run, AnUnknownLocaleIsTheReadersProblemAndTheCheckRunsInEnUS) {
  const std::string text = Head("de-DE") +
                           "  t:\n"
                           "    count: 1\n"
                           "    fields:\n"
                           "      zip: {generator: postal_code}\n";
  const auto [report, status] = Check(text);
  ASSERT_EQ(report.Problems.size(), 1u);
  EXPECT_EQ(report.Problems[0].Where, "locale");
  EXPECT_EQ(report.Problems[0].Line, 2);
}

// Generators that record what they are asked.
class Asked final : public Generators {
 public:
  // Mutable because the interface's methods are const. Both lists keep the order of the questions.
  mutable Strings known, produced;
  Judged CanProduce(std::string_view generator, std::string_view locale) const override {
    produced.push_back(std::string(generator) + "@" + std::string(locale));
    return {true, ""};
  }
  bool Known(std::string_view generator) const override {
    known.emplace_back(generator);
    // The name nope is refused and others pass, so one recipe can take both branches of
    // unknownGenerators.
    return generator != "nope";
  }
  Strings Names() const override { return {"a", "b"}; }
};

TEST(Run, OnlyFieldsWithAGeneratorAreAsked) {
  const std::string text = Head("pl-PL") +
                           "  t:\n"
                           "    count: 1\n"
                           "    fields:\n"
                           "      n: {type: integer}\n"
                           "      v: {values: [x, y]}\n"
                           "      e: {expression: \"${n}\"}\n"
                           "      g: {generator: email}\n"
                           "      h: {generator: nope}\n";
  Asked asked;
  const auto [report, status] = Check(text, &asked, nullptr);
  // The number, list and expression fields raise no question. email is asked about twice, first
  // for its name and then for its locale, while nope stops at the first and so is missing from
  // produced.
  EXPECT_EQ(asked.known, (Strings{"email", "nope"}));
  EXPECT_EQ(asked.produced, Strings{"email@pl-PL"});
  ASSERT_EQ(report.Problems.size(), 1u);
  EXPECT_EQ(report.Problems[0].Allowed, "a, b");
}

// The generator nope and the layer SEC would each be a problem with the real answerers, and L0
// would give a note. With both pointers null the recipe comes out usable and without notes.
TEST(Run, WithoutAnswerersTheirChecksAreSkipped) {
  const std::string text = Head() +
                           "  t:\n"
                           "    count: 1\n"
                           "    fields:\n"
                           "      f: {generator: nope}\n"
                           "policy:\n"
                           "  layers: [L0, SEC]\n";
  const auto [report, status] = Check(text, nullptr, nullptr);
  EXPECT_TRUE(report.Problems.empty());
  EXPECT_TRUE(report.Unchecked.empty());
  EXPECT_TRUE(status.has_value());
}

TEST(Run, OneCollisionPerEntityForTheParentWrittenFirst) {
  const std::string text = Head() +
                           "  a:\n"
                           "    count: 1\n"
                           "    fields:\n"
                           "      x: {type: integer}\n"
                           "  b:\n"
                           "    count: 1\n"
                           "    fields:\n"
                           "      y: {type: integer}\n"
                           "  c:\n"
                           "    belongs_to:\n"
                           "      b: 1-2\n"
                           "      a: 1-2\n"
                           "    fields:\n"
                           "      a: {type: integer}\n"
                           "      b: {type: integer}\n";
  const auto [report, status] = Check(text);
  ASSERT_EQ(report.Problems.size(), 1u) << report.Problems[0].Where << ": " << report.Problems[0].What;
  EXPECT_EQ(report.Problems[0],
            (recipe::Problem{"entities.c.fields.b",
                             "this entity belongs to \"b\" and also has a field of that name, so the relation and the "
                             "field would need the same column",
                             "", "rename the field. The column carrying the relation takes the name of the entity it "
                             "points at",
                             18}));
}

TEST(Run, LayersTheCatalogDoesNotDescribeAndLayersNotCarriedOut) {
  // Asked of the catalog instead of written as a number, so the test holds when more mutators are
  // added, as long as L0 still has a gap.
  const int unimplementedL0 = RealCatalog().Unimplemented("L0");
  ASSERT_GT(unimplementedL0, 0);  // the catalog describes more of L0 than this build does
  const std::string body = Head() +
                           "  t:\n"
                           "    count: 1\n"
                           "    fields:\n"
                           "      f: {type: integer}\n"
                           "policy:\n"
                           "  layers: ";
  // Both problems share the place policy.layers, so they get the same line, 9, whichever entry of
  // the list is at fault.
  const recipe::Problem sec{"policy.layers", "this build describes no damage in \"SEC\"", kAllLayers,
                            "name a layer from the list above, or remove it from the policy", 9};
  const recipe::Problem lower{"policy.layers", "this build describes no damage in \"l3\"", kAllLayers,
                              "name a layer from the list above, or remove it from the policy", 9};
  // Worded by hand for one and for many, since the count may reach either form.
  const recipe::Unchecked l0{"policy.layers",
                             (unimplementedL0 == 1 ? std::string("one kind of damage")
                                                   : std::to_string(unimplementedL0) + " kinds of damage") +
                                 " in L0",
                             "described in the catalog and not implemented in this build yet, so the manifest will "
                             "record every one as not applied"};
  // A bad layer does not hide the note of a good one, as the first row shows. The second row has
  // two bad layers, one differing from a real name by case alone: each gets a problem in policy
  // order, and neither gets a note.
  const struct {
    const char* layers;
    std::vector<recipe::Problem> problems;
    std::vector<recipe::Unchecked> notes;
  } cases[] = {
      {"[L0, SEC]", {sec}, {l0}},
      {"[SEC, l3]", {sec, lower}, {}},
      {"[L0]", {}, {l0}},
  };
  for (const auto& c : cases) {
    const auto [report, status] = Check(body + c.layers + "\n");
    EXPECT_EQ(report.Problems, c.problems) << c.layers;
    EXPECT_EQ(report.Unchecked, c.notes) << c.layers;
    // Notes alone leave the report usable, which the row with just L0 shows.
    EXPECT_EQ(report.Usable(), c.problems.empty());
    if (!c.problems.empty()) {
      ASSERT_FALSE(status.has_value());
      EXPECT_EQ(status.error().message(), plural(static_cast<int64_t>(c.problems.size()), "problem") + " in shop.yaml");
    }
  }
}

// Each layer of the real catalog, and the notes a layer's count gives.
TEST(Run, EveryLayerOfTheCatalog) {
  const auto layers = RealCatalog().Layers();
  std::string joined;
  for (const auto& l : layers) joined += (joined.empty() ? "" : ", ") + l;
  EXPECT_EQ(joined, kAllLayers);
  for (const auto& layer : layers) {
    // The recipe is built in code with one layer in its policy, so a layer's note cannot be mixed
    // up with another's and no reader is involved.
    recipe::Recipe rec;
    rec.Policy.Layers = {layer};
    const auto notes = whatThePolicyWillNotDo(rec, &RealCatalog());
    // A layer gives one note however many entries it lacks, and none when it lacks nothing.
    EXPECT_EQ(notes.size(), RealCatalog().Unimplemented(layer) > 0 ? 1u : 0u) << layer;
    EXPECT_TRUE(unusableLayers(rec, &RealCatalog()).empty()) << layer;
  }
}

// A catalog whose counts the test sets.
class Counts final : public Catalog {
 public:
  Strings Layers() const override { return {"A", "B"}; }
  // One and twelve reach both wordings of the count, and 0 for other names stands for a layer the
  // catalog does not describe.
  int Unimplemented(std::string_view layer) const override { return layer == "A" ? 1 : layer == "B" ? 12 : 0; }
};

TEST(Run, KindsOfDamageAreCounted) {
  recipe::Recipe rec;
  // Written in another order than the catalog's, to show that notes follow the policy: B comes
  // first with 12, then A with one. C has a count of 0, so it gives no note, and it turns up as
  // the one problem instead.
  rec.Policy.Layers = {"B", "A", "C"};
  const Counts counts;
  const auto notes = whatThePolicyWillNotDo(rec, &counts);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].What, "12 kinds of damage in B");
  EXPECT_EQ(notes[1].What, "one kind of damage in A");
  const auto problems = unusableLayers(rec, &counts);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].What, "this build describes no damage in \"C\"");
  EXPECT_EQ(problems[0].Allowed, "A, B");
}

// Three sources of problems meet here: the reader objects to g, the generator check to f and the
// layer check to SEC. Sorted by place, entity a would come before z, so the expected order shows
// that findings are appended after the reader's list.
TEST(Run, TheChecksFollowTheReadersProblemsUnsorted) {
  const std::string text = Head() +
                           "  a:\n"
                           "    count: 1\n"
                           "    fields:\n"
                           "      f: {generator: nope}\n"
                           "  z:\n"
                           "    count: 1\n"
                           "    fields:\n"
                           "      g: {}\n"
                           "policy:\n"
                           "  layers: [SEC]\n";
  const auto [report, status] = Check(text);
  ASSERT_EQ(report.Problems.size(), 3u);
  EXPECT_EQ(report.Problems[0].Where, "entities.z.fields.g");  // the reader's
  EXPECT_EQ(report.Problems[1].Where, "entities.a.fields.f");
  EXPECT_EQ(report.Problems[2].Where, "policy.layers");
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().message(), "3 problems in shop.yaml");
}

TEST(Run, ProblemsWithoutALineGetTheLineOfTheirPlace) {
  int calls = 0;
  // A hand-made decoder gives full control over problems, notes and lines. It also checks that the
  // source's bytes arrive unchanged and counts its calls, since Run must decode once.
  const Decoder decode = [&calls](std::string_view data) {
    ++calls;
    Decoded d;
    EXPECT_EQ(data, "bytes");
    d.Recipe.Locale = "en-US";
    recipe::Entity e;
    e.Name = "t";
    recipe::Field f;
    f.Name = "f";
    f.Generator = "nope";
    e.Fields = {f};
    d.Recipe.Entities = {e};
    // The three rows cover the cases of the line lookup: 0 with a mapped place becomes 3, a line
    // of 40 stays although the map says 4, and 0 with an unmapped place stays 0.
    d.Problems = {{"entities.t", "placed by the map", "", "", 0},
                  {"entities.t.count", "keeps its own line", "", "", 40},
                  {"nowhere", "stays unplaced", "", "", 0}};
    d.Unchecked = {{"entities.t", "a note", "kept"}};
    d.Lines = {{"entities.t", 3}, {"entities.t.count", 4}, {"entities.t.fields.f", 6}};
    return d;
  };
  const auto [report, status] = validate::Run(decode, Source{"edited", "bytes"}, &RealGenerators(), &RealCatalog());
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(report.Problems.size(), 4u);
  EXPECT_EQ(report.Problems[0].Line, 3);
  EXPECT_EQ(report.Problems[1].Line, 40);
  EXPECT_EQ(report.Problems[2].Line, 0);
  // The fourth problem is the check's own, for the generator nope. It starts without a line and
  // gets 6 from the map, so the lookup covers appended problems too.
  EXPECT_EQ(report.Problems[3].Where, "entities.t.fields.f");
  EXPECT_EQ(report.Problems[3].Line, 6);
  EXPECT_EQ(report.Unchecked, (std::vector<recipe::Unchecked>{{"entities.t", "a note", "kept"}}));
  EXPECT_EQ(report.Entities, 1);
  EXPECT_EQ(report.Fields, 1);
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().message(), "4 problems in edited");
}

// Follows a misspelt setting through decoder and check. It remains a note, so the report is
// usable, and its reason is the one ReadBy settled.
TEST(Run, SettingNotesReachTheReport) {
  const std::string text = Head() +
                           "  t:\n"
                           "    count: 1\n"
                           "    fields:\n"
                           "      c:\n"
                           "        generator: sku\n"
                           "        patern: \"###\"\n";
  const auto [report, status] = Check(text);
  EXPECT_TRUE(report.Usable());
  ASSERT_EQ(report.Unchecked.size(), 1u);
  EXPECT_EQ(report.Unchecked[0].Where, "entities.t.fields.c.patern");
  EXPECT_TRUE(report.Unchecked[0].Reason.starts_with("sku takes only pattern. A misspelling of type, "))
      << report.Unchecked[0].Reason;
}

// Zero takes the plural; 1 is the one count with a form of its own.
TEST(Plural, OneAndOthers) {
  EXPECT_EQ(plural(1, "problem"), "1 problem");
  EXPECT_EQ(plural(0, "problem"), "0 problems");
  EXPECT_EQ(plural(2, "problem"), "2 problems");
}

}  // namespace
}  // namespace vesk::validate
