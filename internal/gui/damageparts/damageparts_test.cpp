/*
 * Checks the functions that turn damage codes, counts and plans into pieces of screen text.
 * Expected strings are mostly written out in full, so a reworded entry of the English catalogue
 * shows up here as a failure. Pieces are compared either as Words, with their face, type and
 * colour, or flattened by Said to one string per line where order and presence matter. One test
 * uses an empty catalogue and another a fake measurer, and the last one covers the placeholder
 * filling on its own.
 */
#include "internal/gui/damageparts/damageparts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/gui/damageparts/testing_test.h"

namespace vesk::damageparts {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::English;
using testing::Said;

TEST(Labels, KindsOfDamage) {
  // A label is the name with the code in brackets, while a name stands alone. Matching is exact,
  // so "l0" misses "L0" and comes back as given, as does an empty code.
  struct Case {
    std::string_view code, label, name;
  };
  const Case cases[] = {
      {"L0", "File bytes (L0)", "File bytes"},
      {"L1", "File structure (L1)", "File structure"},
      {"L2", "Field format (L2)", "Field format"},
      {"L3", "Value meaning (L3)", "Value meaning"},
      {"L4", "Rules between fields (L4)", "Rules between fields"},
      {"L5", "Rules across the set (L5)", "Rules across the set"},
      {"UNI", "Unicode characters (UNI)", "Unicode characters"},
      {"REV", "Valid but unusual values (REV)", "Valid but unusual values"},
      // Codes without a name are shown bare.
      {"SEC", "SEC", "SEC"},
      {"L9", "L9", "L9"},
      {"l0", "l0", "l0"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LayerLabel(English(), c.code), c.label) << c.code;
    EXPECT_EQ(LayerName(English(), c.code), c.name) << c.code;
  }
}

TEST(Labels, EveryNamedKindIsALayerOfTheCatalog) {
  std::vector<std::string> codes;
  for (const auto& n : nameOfLayer()) codes.emplace_back(n.Word);
  // Order does not matter here, but the set must match exactly: adding, dropping or repeating a
  // layer in the table fails until this list follows.
  EXPECT_THAT(codes, ::testing::UnorderedElementsAre("L0", "L1", "L2", "L3", "L4", "L5", "UNI", "REV"));
  // T answers a missing key with the key itself, so a text that differs from its key proves that
  // the catalogue has an entry.
  for (const auto& n : nameOfLayer()) EXPECT_NE(English().T(n.Key), n.Key) << n.Key;
  for (const auto& n : nameOfPerRow()) EXPECT_NE(English().T(n.Key), n.Key) << n.Key;
}

TEST(Labels, DefectsPerRecord) {
  // Only the first two words have a label; the rest, "Any" with its capital included, are shown as
  // they came.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"exactly_one", "Exactly one"}, {"any", "Any number"}, {"all", "all"}, {"", ""}, {"Any", "Any"}};
  for (const auto& [word, label] : cases) EXPECT_EQ(PerRowLabel(English(), word), label) << word;
}

TEST(Labels, AKeyTheCatalogueLacksShowsAsTheKey) {
  // A default catalogue holds no entries, so the raw keys come to the surface: a missing text
  // stays visible and nothing fails.
  const Catalogue empty;
  EXPECT_EQ(LayerName(empty, "L0"), "take.layer.bytes");
  EXPECT_EQ(PerRowLabel(empty, "any"), "take.per-row.any");
  EXPECT_EQ(Pair(empty, "run.written", "3").Label.Text, "run.written");
}

TEST(Forms, ChoicesAndBack) {
  EXPECT_THAT(FormChoices(English()), ElementsAre("none", "gherkin", "csv", "markdown"));
  // "none" is what is picked for no form, which is held as an empty string. Other words pass
  // through unchecked, so "None" is not taken for "none".
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"none", ""}, {"csv", "csv"}, {"gherkin", "gherkin"}, {"markdown", "markdown"}, {"", ""}, {"None", "None"}};
  for (const auto& [picked, form] : cases) EXPECT_EQ(FormNamed(English(), picked), form) << picked;
  // Walks the offered choices themselves, so a choice added later is also checked for coming back
  // unchanged.
  for (const auto& choice : FormChoices(English())) {
    EXPECT_EQ(FormNamed(English(), choice), choice == "none" ? "" : choice);
  }
}

TEST(Pieces, PairAndWarningTakeTheirLook) {
  const PairLine p = Pair(English(), "take.result.ordered", "12");
  EXPECT_EQ(p.Label, (Words{"Defects ordered", Face::Strong, "type.body", "text.primary"}));
  EXPECT_EQ(p.Value, (Words{"12", Face::Plain, "type.body", "text.secondary"}));
  EXPECT_EQ(p.Step, "tight");

  // Two keys make one warning with a single text. The % in "100%" must come through as it is.
  const WarningLine w = Warning(English(), {"take.result.none", "take.none.do"});
  EXPECT_EQ(w.Text,
            "The random pick took none of the records, so nothing was damaged. Raise the share, up to 100% for "
            "every record, or try another seed.");
  EXPECT_EQ(w.Icon, "triangle-alert");
  EXPECT_EQ(w.Colour, "state.warning");
  // No keys give an empty text, not a failure.
  EXPECT_EQ(Warning(English(), {}).Text, "");
}

TEST(Pieces, CountsOfAFinishedRun) {
  const std::string ordered = "pair: Defects ordered = ";
  const std::string applied = "pair: Of those, applied = ";
  const std::string missing = "pair: Could not be applied = ";
  const std::string missingWhy =
      "warning: The manifest names the reason for every one of them. Open it on the Check results screen.";
  const std::string never = "pair: Never ordered at all = ";
  const std::string neverWhy =
      "paragraph: Damage to the integrity of a set needs a second record to span, and there were too few rows for "
      "it.";
  const std::string oversized = "pair: Too large to read back = ";
  const std::string oversizedWhy =
      "warning: This run wrote a manifest larger than this build reads back, so the Check results screen and "
      "verify will both refuse it. A manifest carries an entry for every record damaged and a description of "
      "every column, so damage fewer records or work on a narrower file.";
  // Taken from the catalogue instead of written out, so this text may be reworded without touching
  // the test.
  const std::string recipeNone =
      "warning: " + English().T("recipe.result.none");
  const std::vector<i18n::Key> recipe = {"recipe.result.none"};
  // The sizes do not show in the expected text; the names do, joined with commas and a last "and".
  const std::vector<damage::Oversize> one = {{"expectation-manifest.json", 60000000}};
  const std::vector<damage::Oversize> three = {{"a.json", 1}, {"b.json", 2}, {"c.json", 3}};

  struct Case {
    std::string_view name;
    damage::Counts counts;
    std::vector<damage::Oversize> oversized;
    std::vector<i18n::Key> none;
    std::vector<std::string> want;
  };
  // Counts holds the ordered, the applied, the list of missing and the unpartnered number: {5, 3,
  // {"DATA", "DATA"}, 0} reads as 5 ordered, 3 applied and 2 not applied. Oversized manifests come
  // before the figures. The none keys speak up only where the ordered and the unpartnered counts
  // are both 0, so "all applied" and "only unpartnered" are given a key and still leave it out.
  const Case cases[] = {
      {"nothing, no none keys", {0, 0, {}, 0}, {}, {}, {ordered + "0", applied + "0"}},
      {"nothing, with none keys", {0, 0, {}, 0}, {}, recipe, {ordered + "0", applied + "0", recipeNone}},
      {"all applied", {5, 5, {}, 0}, {}, recipe, {ordered + "5", applied + "5"}},
      {"some missing", {5, 3, {"DATA", "DATA"}, 0}, {}, recipe,
       {ordered + "5", applied + "3", missing + "2", missingWhy}},
      {"only unpartnered", {0, 0, {}, 2}, {}, recipe, {ordered + "0", applied + "0", never + "2", neverWhy}},
      {"missing and unpartnered", {1200, 1199, {"DATA"}, 1}, {}, {},
       {ordered + "1200", applied + "1199", missing + "1", missingWhy, never + "1", neverWhy}},
      {"one oversized", {4, 4, {}, 0}, one, {},
       {oversized + "expectation-manifest.json", oversizedWhy, ordered + "4", applied + "4"}},
      {"three oversized", {4, 4, {}, 0}, three, {},
       {oversized + "a.json, b.json and c.json", oversizedWhy, ordered + "4", applied + "4"}},
  };
  for (const auto& c : cases) {
    // Compares number and order of the lines as well, so an explanation that turns up without its
    // pair fails.
    EXPECT_THAT(Said(Counts(English(), c.counts, c.oversized, c.none)), ElementsAreArray(c.want)) << c.name;
  }
}

// A set too small for its damage is explained in a plain paragraph, unlike defects that could not
// be applied, which get a warning.
TEST(Pieces, UnpartneredNoteCarriesNoMark) {
  const auto lines = Unpartnered(English(), 3);
  // Stops here on a wrong count, since the indexing below would run past the end.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<PairLine>(lines[0]));
  EXPECT_TRUE(std::holds_alternative<ParagraphLine>(lines[1]));
}

TEST(Plan, RowsInPolicyOrderWithTheirFigures) {
  // A layer holds its code, the defects described and those this build makes, so {"L3", 9, 3}
  // becomes "3 of 9". The totals agree with the rows: 9 + 2 + 1 = 12 and 3 + 0 + 2 = 5. The codes
  // are not sorted, which shows that the rows keep the plan's order.
  const damage::Planned planned{12, 5, {{"L3", 9, 3}, {"SEC", 2, 0}, {"L0", 1, 2}}};
  const PlanRowsPiece piece = PlanRows(English(), planned, 140.5f);
  EXPECT_EQ(piece.Caption, "Defects this build can make, of those described");
  EXPECT_EQ(piece.Step, "tight");
  ASSERT_EQ(piece.Rows.size(), 3u);
  // "2 of 1" is not capped: the figures are shown as the plan gives them.
  const std::pair<std::string_view, std::string_view> want[] = {
      {"Value meaning (L3)", "3 of 9"}, {"SEC", "0 of 2"}, {"File bytes (L0)", "2 of 1"}};
  for (size_t i = 0; i < 3; ++i) {
    const PlanRow& r = piece.Rows[i];
    EXPECT_EQ(r.Name, (Words{std::string(want[i].first), Face::Strong, "type.body", "text.primary"}));
    EXPECT_EQ(r.Figures, (Words{std::string(want[i].second), Face::Mono, "type.body", "text.primary"}));
    EXPECT_EQ(r.Floor, 140.5f);
    EXPECT_EQ(r.Between, "related");
  }
}

TEST(Plan, NoLayersIsTheCaptionAlone) {
  const PlanRowsPiece piece = PlanRows(English(), damage::Planned{}, 0);
  EXPECT_EQ(piece.Caption, "Defects this build can make, of those described");
  EXPECT_TRUE(piece.Rows.empty());
}

TEST(Plan, NameWidthIsTheWidestBoldLabel) {
  std::vector<Words> measured;
  // Needs no font: a text is 7.5 wide per byte. It also records what it was asked to measure, so
  // the calls can be checked.
  const Measure bytes = [&measured](const Words& w) {
    measured.push_back(w);
    return static_cast<float>(w.Text.size()) * 7.5f;
  };
  EXPECT_EQ(NameWidth(English(), {}, bytes), 0.0f);
  EXPECT_TRUE(measured.empty());
  const std::vector<std::string> codes = {"SEC", "L4", "L0"};
  // "Rules between fields (L4)" has 25 bytes and gives 187.5, against 112.5 for "File bytes (L0)"
  // and 22.5 for "SEC". The products are exact in a float, so plain equality holds.
  EXPECT_EQ(NameWidth(English(), codes, bytes), 7.5f * std::string("Rules between fields (L4)").size());
  ASSERT_EQ(measured.size(), 3u);
  // The rows show their names in the strong face, so a width measured in another face would not
  // fit them.
  for (const auto& w : measured) EXPECT_EQ(w.Look, Face::Strong);
}

TEST(Fill, PlaceholdersInOrder) {
  // Arguments fill %s and %d alike, as text, from left to right. A placeholder without an argument
  // stays, a spare argument is dropped, %% becomes one %, and a % before a space or at the end is
  // left alone. An argument that is itself "%d" comes out as it went in.
  const struct {
    std::string_view format;
    std::initializer_list<std::string_view> args;
    std::string_view want;
  } cases[] = {
      {"%s (%s)", {"File bytes", "L0"}, "File bytes (L0)"},
      {"%d of %d", {"1205", "1200"}, "1205 of 1200"},
      {"%d of %d", {"3"}, "3 of %d"},
      {"100%% of %s", {"x"}, "100% of x"},
      {"up to 100% for", {"x"}, "up to 100% for"},
      {"ends in %", {"x"}, "ends in %"},
      {"%s", {"%d"}, "%d"},
      {"none", {}, "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(fill(c.format, c.args), c.want) << c.format;
}

}  // namespace
}  // namespace vesk::damageparts
