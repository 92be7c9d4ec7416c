/*
 * Runs the check on small recipes and holds its answers to the rules between report, sample,
 * refusal and plan. Most tests go through Ask, which calls one Check shared by the whole program,
 * and then through ExpectWellFormed, which tests the rules that hold for every recipe. What a
 * single recipe should give is asserted after that. The stale test calls the shared Check
 * directly, to pass a halt of its own.
 */
#include "internal/gui/recipeview/checker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include <string>
#include <thread>
#include <vector>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/adapter/values/values.h"
#include "internal/gui/recipeview/halts_test.h"

namespace vesk::recipeview {
namespace {

using ::testing::IsEmpty;
using ::testing::Not;

// ADD_FAILURE is used because the fatal assertions need a function that returns void. After a
// failed load the caller gets an empty catalog and the test goes on, already marked as failed.
catalog::Catalog Embedded() {
  auto loaded = catalogyaml::Load();
  if (!loaded) ADD_FAILURE() << loaded.error().Text();
  return loaded ? *loaded : catalog::Catalog{};
}

// The static is built on the first call and the language makes that safe between threads, which
// the test with several threads relies on. The catalog inside is loaded once for all the tests
// that ask through here.
const Check& Checked() {
  static const Check check = Checker(Embedded());
  return check;
}

// The halt is local to the call, so calls made at the same time share nothing but the Check.
Answer Ask(std::string_view recipe) {
  testing::Never never;
  return Checked()("this recipe", recipe, never);
}

// Holds the rules every answer keeps, whatever the recipe.
void ExpectWellFormed(const Answer& a) {
  // An unusable report must stand alone, since the check returns before it previews or plans.
  if (!a.Report.Usable()) {
    EXPECT_THAT(a.Sample.Files, IsEmpty());
    EXPECT_THAT(a.Sample.Tables, IsEmpty());
    EXPECT_EQ(a.Sample.Total, 0);
    EXPECT_FALSE(a.Refused.has_value());
    EXPECT_FALSE(a.Damaged);
    EXPECT_EQ(a.Planned, damage::Planned{});
  }
  if (a.Refused) {
    EXPECT_THAT(a.Sample.Files, IsEmpty());
    EXPECT_EQ(a.Sample.Total, 0);
  }
  // Either sign of damage demands the other conditions: a plan without the flag fails, and so does
  // damage beside a refusal or without sample files.
  if (a.Damaged || a.Planned != damage::Planned{}) {
    EXPECT_TRUE(a.Damaged);
    EXPECT_FALSE(a.Refused.has_value());
    EXPECT_THAT(a.Sample.Files, Not(IsEmpty()));
  }
}

// The count of 40 is above PreviewRows, so rows shown and rows in total can be told apart. L3
// stands before L2 so that policy order differs from sorted order. The share test searches for the
// quoted "20%", so changing it here means changing it there.
constexpr std::string_view damagedRecipe =
    "version: \"0.1\"\n"
    "seed: digits\n"
    "entities:\n"
    "  number:\n"
    "    count: 40\n"
    "    fields:\n"
    "      card: {generator: card}\n"
    "      isbn: {generator: isbn}\n"
    "      name: {generator: first_name}\n"
    "output:\n"
    "  format: csv\n"
    "policy:\n"
    "  layers: [L3, L2]\n"
    "  rows: \"20%\"\n";

TEST(Check, ARecipeWithProblemsGetsItsReportAlone) {
  // The policy names layers, yet nothing is previewed or planned.
  const Answer a = Ask(
      "version: \"0.1\"\n"
      "entities:\n"
      "  person:\n"
      "    count: 5\n"
      "    fields:\n"
      "      name: {generator: no_such_generator}\n"
      "      age: {type: integer, max_value: nine}\n"
      "policy:\n"
      "  layers: [L2]\n");
  ExpectWellFormed(a);
  EXPECT_FALSE(a.Report.Usable());
  EXPECT_EQ(a.Report.Name, "this recipe");
  // Two mistakes are planted, an unknown generator and a maximum that is not a number. Asking for
  // at least two problems shows that the first does not hide the second.
  ASSERT_GE(a.Report.Problems.size(), 2u);
  bool generatorNamed = false;
  for (const auto& p : a.Report.Problems) {
    generatorNamed = generatorNamed || p.Where.starts_with("entities.person.fields.name");
    // A problem that names no place in the recipe may come without a line, but one that does must
    // have a line counted from 1.
    if (!p.Where.empty()) {
      EXPECT_GT(p.Line, 0) << p.Where;
    }
  }
  EXPECT_TRUE(generatorNamed);
  EXPECT_FALSE(a.Damaged);
}

TEST(Check, TextThatIsNotARecipeIsProblemsNotAFailure) {
  // In turn: a list that is never closed, two bytes that are not valid UTF-8, and no text at all.
  for (std::string_view text : {std::string_view("entities: [unclosed"), std::string_view("\xff\xfe"),
                                std::string_view("")}) {
    const Answer a = Ask(text);
    ExpectWellFormed(a);
    EXPECT_FALSE(a.Report.Usable()) << text;
  }
}

TEST(Check, ARefusedPreviewKeepsNoSampleAndNoPlan) {
  // Two values cannot fill five unique rows: the checker finds nothing, the
  // planner refuses. The layers of the policy are then not planned.
  const Answer a = Ask(
      "version: \"0.1\"\n"
      "entities:\n"
      "  t:\n"
      "    count: 5\n"
      "    fields:\n"
      "      v: {values: [a, b], unique: true}\n"
      "policy:\n"
      "  layers: [L2]\n");
  ExpectWellFormed(a);
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // the empty problem list of a usable report.
  EXPECT_TRUE(a.Report.Usable()) << a.Report.Problems.front().What;
  ASSERT_TRUE(a.Refused.has_value());
  EXPECT_THAT(a.Refused->Text(), ::testing::HasSubstr("unique"));
  EXPECT_FALSE(a.Damaged);
  EXPECT_EQ(a.Planned, damage::Planned{});
}

// A share of rows the damage cannot read fails a run before its first row:
// the check refuses the recipe rather than call it usable.
TEST(Check, AShareOfRowsTheDamageCannotReadIsRefused) {
  const struct {
    std::string rows;
    std::string says;  // empty: usable
  } cases[] = {
      {"\"half\"", "reads a percentage such as 5%"},
      {"\"150%\"", "runs from 0% to 100%"},
      {"\"x%\"", "not a number followed by a percent sign"},
      {"\"50%\"", ""},
  };
  for (const auto& c : cases) {
    std::string recipe(damagedRecipe);
    // The five characters replaced are 20% and its two quotes, and the new value brings quotes of
    // its own, of whatever length: the second case leaves rows: "150%". If the share were missing
    // from the recipe, find would return npos and replace would throw.
    recipe.replace(recipe.find("\"20%\""), 5, c.rows);
    const Answer a = Ask(recipe);
    ExpectWellFormed(a);
    ASSERT_TRUE(a.Report.Usable()) << c.rows;
    if (c.says.empty()) {
      EXPECT_FALSE(a.Refused.has_value()) << c.rows << ": " << (a.Refused ? a.Refused->Text() : "");
      EXPECT_TRUE(a.Damaged) << c.rows;
      continue;
    }
    ASSERT_TRUE(a.Refused.has_value()) << c.rows;
    EXPECT_THAT(a.Refused->Text(), ::testing::HasSubstr(c.says)) << c.rows;
    // The preview has already succeeded by the time the share is judged. The sample stays empty
    // because the check moves it into the answer only after the damage accepts the policy.
    EXPECT_THAT(a.Sample.Tables, IsEmpty()) << c.rows;
    EXPECT_FALSE(a.Damaged) << c.rows;
  }
}

TEST(Check, ADamagedRecipeIsPreviewedAndPlannedInPolicyOrder) {
  const Answer a = Ask(damagedRecipe);
  ExpectWellFormed(a);
  ASSERT_TRUE(a.Report.Usable());
  EXPECT_EQ(a.Report.Entities, 1);
  EXPECT_EQ(a.Report.Fields, 3);
  ASSERT_FALSE(a.Refused.has_value()) << a.Refused->Text();
  EXPECT_TRUE(a.Damaged);
  ASSERT_EQ(a.Planned.ByLayer.size(), 2u);
  EXPECT_EQ(a.Planned.ByLayer[0].Layer, "L3");
  EXPECT_EQ(a.Planned.ByLayer[1].Layer, "L2");
  // The expected plan is made from a freshly loaded catalog, apart from the copy the check keeps.
  EXPECT_EQ(a.Planned, damage::PlanOf({"L3", "L2"}, Embedded()));
  for (const auto& l : a.Planned.ByLayer) {
    // A layer that orders nothing would satisfy the next line with zeros, so each must order
    // something first.
    EXPECT_GT(l.Ordered, 0) << l.Layer;
    EXPECT_LE(l.Implemented, l.Ordered) << l.Layer;
  }
  // Ten rows shown, forty written; the preview holds data files only.
  ASSERT_EQ(a.Sample.Tables.size(), 1u);
  EXPECT_EQ(a.Sample.Tables[0].Rows.size(), static_cast<size_t>(PreviewRows));
  // Total counts the rows of a full run, 40, while Rows holds the 10 drawn.
  EXPECT_EQ(a.Sample.Tables[0].Total, 40);
  EXPECT_EQ(a.Sample.Total, 40);
  for (const auto& f : a.Sample.Files) {
    EXPECT_NE(f.Name, "expectation-manifest.json");
    EXPECT_NE(f.Name, "run-note.json");
  }
}

TEST(Check, APolicyWithoutLayersOrdersNoDamage) {
  const Answer a = Ask(
      "version: \"0.1\"\n"
      "entities:\n"
      "  t:\n"
      "    count: 3\n"
      "    fields:\n"
      "      name: {generator: last_name}\n"
      "policy:\n"
      "  rows: \"50%\"\n"
      "  per_row: any\n");
  ExpectWellFormed(a);
  // The reader counts such a policy as a problem, so nothing is planned.
  EXPECT_FALSE(a.Report.Usable());
  EXPECT_FALSE(a.Damaged);
  EXPECT_EQ(a.Planned, damage::Planned{});
}

TEST(Check, NoSeedDrawsWithSeedZeroAndNoLocaleInEnglish) {
  const std::string body =
      "entities:\n"
      "  person:\n"
      "    count: 20\n"
      "    fields:\n"
      "      first: {generator: first_name}\n"
      "      last: {generator: last_name}\n"
      "      city: {generator: city}\n";
  // The seed and locale are put between head and body, so the four recipes differ in nothing else.
  const std::string head = "version: \"0.1\"\n";
  const Answer bare = Ask(head + body);
  const Answer zero = Ask(head + "seed: \"0\"\nlocale: en-US\n" + body);
  const Answer other = Ask(head + "seed: \"1\"\nlocale: en-US\n" + body);
  const Answer polish = Ask(head + "seed: \"0\"\nlocale: pl-PL\n" + body);
  for (const Answer* a : {&bare, &zero, &other, &polish}) {
    ASSERT_TRUE(a->Report.Usable()) << a->Report.Problems.front().What;
    ASSERT_FALSE(a->Refused.has_value()) << a->Refused->Text();
    ASSERT_THAT(a->Sample.Files, Not(IsEmpty()));
  }
  EXPECT_EQ(bare.Sample.Files, zero.Sample.Files);
  // These two differences give the equality above its meaning: if the seed or the locale were
  // ignored, bare and zero would match anyway.
  EXPECT_NE(bare.Sample.Files, other.Sample.Files);
  EXPECT_NE(bare.Sample.Files, polish.Sample.Files);
}

TEST(Check, GeneratorSettingsAreSettledBeforeTheCheckInAnyLocale) {
  // Settings are read against an English source whatever the recipe's own
  // locale; the preview then draws with the setting in the recipe's locale.
  const std::string recipe =
      "version: \"0.1\"\n"
      "locale: pl-PL\n"
      "entities:\n"
      "  item:\n"
      "    count: 4\n"
      "    fields:\n"
      "      code:\n"
      "        generator: sku\n"
      "        pattern: \"AB-###\"\n";
  // Settling against English must leave the recipe's own locale as written, because the preview
  // opens its source with it.
  const validate::Decoded decoded = decodeRecipe(recipe);
  EXPECT_THAT(decoded.Problems, IsEmpty());
  EXPECT_EQ(decoded.Recipe.Locale, "pl-PL");
  const Answer a = Ask(recipe);
  ASSERT_TRUE(a.Report.Usable()) << a.Report.Problems.front().What;
  ASSERT_EQ(a.Sample.Tables.size(), 1u);
  // The count of 4 is below PreviewRows, so the sample can hold the whole table. Each # stands for
  // one digit: AB-407 would match, AB-40 would not.
  for (const auto& row : a.Sample.Tables[0].Rows) {
    ASSERT_EQ(row.size(), 1u);
    // std::regex: GoogleTest's own on Windows knows no brackets.
    EXPECT_TRUE(std::regex_match(row[0], std::regex("AB-[0-9]{3}"))) << row[0];
  }

  const Answer refused = Ask(
      "version: \"0.1\"\n"
      "locale: pl-PL\n"
      "entities:\n"
      "  item:\n"
      "    count: 4\n"
      "    fields:\n"
      "      code:\n"
      "        generator: sku\n"
      "        pattern: \"\"\n");
  ExpectWellFormed(refused);
  // A bad setting shows up as a problem in the report, before any preview is tried.
  EXPECT_FALSE(refused.Report.Usable());
}

// The halt is handed only to the preview. The report is therefore complete and usable even when
// the halt has stopped from the start, and the stop arrives as a refusal.
TEST(Check, AStaleCheckStopsItsPreview) {
  testing::AlreadyStopped stale;
  const Answer a = Checked()("this recipe", damagedRecipe, stale);
  ExpectWellFormed(a);
  EXPECT_TRUE(a.Report.Usable());
  ASSERT_TRUE(a.Refused.has_value());
  EXPECT_EQ(a.Refused->kind(), fault::Kind::Interrupted);
  EXPECT_FALSE(a.Damaged);
}

TEST(Check, ChecksOfOneCheckerMayRunTogether) {
  std::vector<std::thread> tasks;
  std::vector<Answer> answers(4);
  for (size_t i = 0; i < answers.size(); ++i) {
    // The vector has its full size before the first thread starts and each thread writes its own
    // element, so no lock is needed. The index is captured by value because the loop goes on
    // changing it.
    tasks.emplace_back([&answers, i] { answers[i] = Ask(damagedRecipe); });
  }
  // Every thread is joined before an answer is read.
  for (auto& t : tasks) t.join();
  for (const auto& a : answers) {
    EXPECT_TRUE(a.Damaged);
    EXPECT_EQ(a.Sample.Files, answers[0].Sample.Files);
  }
}

}  // namespace
}  // namespace vesk::recipeview
