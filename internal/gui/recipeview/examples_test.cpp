/*
 * Checks the example recipes at three depths: how a file set is filtered, sorted and summarised,
 * what the built-in set holds, and whether each built-in recipe really runs. The first tests feed
 * small made-up sets and strings through examplesIn and summaryOf, so each rule shows by itself.
 * The last one takes every built-in recipe through the checker and the writer into a temporary
 * folder, then compares the files found there with those its own comment promises. Changing a
 * recipe's name, comment or seed therefore means changing them together.
 */
#include "internal/gui/recipeview/examples.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <regex>
#include <set>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/gui/recipeview/checker.h"
#include "internal/gui/recipeview/halts_test.h"
#include "internal/gui/recipeview/write.h"

namespace vesk::recipeview {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> names(const std::vector<Example>& es) {
  std::vector<std::string> out;
  for (const auto& e : es) out.push_back(e.Name);
  return out;
}

// The summaries are matched by position, so the two lists have to be kept in the same order.
TEST(Examples, TheEightInByteOrderEachWithItsSummary) {
  const auto es = examplesIn(Recipes());
  EXPECT_THAT(names(es), ElementsAre("bad-check-digits.yaml", "companies-pl.yaml", "form-validation.yaml",
                                     "names-and-unicode.yaml", "orders.yaml", "people-pl.yaml", "people-us.yaml",
                                     "test-numbers.yaml"));
  std::vector<std::string> summaries;
  for (const auto& e : es) summaries.push_back(e.Summary);
  EXPECT_THAT(summaries,
              ElementsAre("Numbers the application should refuse, mixed in with numbers it should take.",
                          "Fifty Polish companies in one table.",
                          "Sign-ups for a Polish form, with one thing the form should catch asked for in a fifth of "
                          "them.",
                          "Names and cities that careless code mishandles, asked for in a fifth of the rows.",
                          "A shop in three related tables, customers, their orders and the lines of each order, "
                          "written as one JSON file with every order inside its customer and every line inside its "
                          "order.",
                          "A hundred people in Poland in one table.",
                          "A hundred people in the United States in one table.",
                          "A hundred rows of numbers with correct check digits, one kind to a column."));
}

TEST(Examples, OnlyReadableYamlFilesOfASetThatCanBeListed) {
  FileSet set;
  set.List = []() -> fault::Result<std::vector<std::string>> {
    // The names are out of order on purpose. Of the five, "a.yml" and "notes.txt" fail the
    // "*.yaml" pattern and "broken.yaml" fails to read, which leaves a.yaml and b.yaml, sorted.
    return std::vector<std::string>{"b.yaml", "a.yml", "notes.txt", "broken.yaml", "a.yaml"};
  };
  set.Read = [](const std::string& name) -> fault::Result<std::string> {
    if (name == "broken.yaml") return fault::Fail(fault::New(fault::Kind::IO, "cannot read"));
    return "# " + name + "\n";
  };
  EXPECT_THAT(names(examplesIn(set)), ElementsAre("a.yaml", "b.yaml"));
  // Only List is replaced; Read would still work, so the empty result comes from the failed
  // listing alone.
  set.List = []() -> fault::Result<std::vector<std::string>> {
    return fault::Fail(fault::New(fault::Kind::IO, "cannot list"));
  };
  EXPECT_THAT(examplesIn(set), IsEmpty());
}

TEST(Examples, TheSummaryIsTheLeadingCommentsFirstParagraph) {
  struct Case {
    std::string recipe, summary;
  };
  // A bare "#" ends the paragraph, so one that comes first gives an empty summary. The "#" has to
  // stand in the first column of the first line, and the extra spaces in "#   two lines." shrink
  // to the single space that joins the lines.
  const std::vector<Case> cases = {
      {"# One line.\n#\n# More.\nversion: \"0.1\"\n", "One line."},
      {"# Spans\n#   two lines.\n#\n# More.\n", "Spans two lines."},
      {"# Ends the text.", "Ends the text."},
      {"# \n# Not reached.\n", ""},
      {"  # Indented.\n", ""},
      {"version: \"0.1\"\n# Later.\n", ""},
      {"# With CRLF\r\n# line ends.\r\n#\r\n", "With CRLF line ends."},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(summaryOf(c.recipe), c.summary) << c.recipe;
}

TEST(Examples, TheDisclosureCountsAndListsEveryGenerator) {
  const i18n::Catalogue text = *i18n::English();
  EXPECT_EQ(generatorsTitle(text, 25), "What this build can generate, 25 generators");
  // One generator takes the singular form, so the title is not simply a number put before a fixed
  // word.
  EXPECT_EQ(generatorsTitle(text, 1), "What this build can generate, 1 generator");
  const auto hints = generatorHints(text, values::New("en-US", ""));
  EXPECT_THAT(hints.Made,
              ElementsAre("aba - identifier (US.aba)", "bic - identifier (bic)", "birth_date - date",
                          "card - identifier (card)", "city - string", "currency - string", "ean - identifier (ean)",
                          "email - email", "first_name - string", "gender - string", "iban - identifier (iban)",
                          "imei - identifier (imei)", "isbn - identifier (isbn)", "last_name - string",
                          "nip - identifier (PL.nip)", "password - string", "pesel - identifier (PL.pesel)",
                          "pl_id_card - identifier (PL.id_card)", "postal_code - postal_code (US.postal)",
                          "region - string", "regon - identifier (PL.regon)", "sku - string",
                          "ssn - identifier (US.ssn)", "uuid - identifier (uuid)", "vin - identifier (vin)"));
  // postal_code stands in both lists: it can be made for en-US, the locale of this source, and is
  // refused for pl-PL. A refusal about one locale does not take the generator out of Made.
  EXPECT_THAT(hints.Refused,
              ElementsAre("postal_code is not available in pl-PL: this build has no register of postal codes for "
                          "pl-PL, so a postal code cannot be produced there"));
}

// The files named by the comment's sentence "A run writes ...".
std::set<std::string> namedByTheComment(const std::string& recipe) {
  // The recipe must contain this phrase: without it substr starts at npos and throws
  // std::out_of_range. The search for the closing phrase starts from here, so an earlier
  // occurrence cannot cut the sentence short.
  const auto at = recipe.find("A run writes ");
  const auto end = recipe.find(", and the same seed", at);
  std::string said = recipe.substr(at, end - at);
  std::set<std::string> out;
  static const std::regex file(R"([A-Za-z0-9_-]+\.(csv|json))");
  for (std::sregex_iterator i(said.begin(), said.end(), file), e; i != e; ++i) out.insert(i->str());
  return out;
}

TEST(Examples, EveryExampleChecksCleanAndWritesTheFilesItsCommentNames) {
  auto described = catalogyaml::Load();
  ASSERT_TRUE(described) << described.error().Text();
  const Check check = Checker(*described);
  const Write write = Writer();
  for (const auto& e : examplesIn(Recipes())) {
    SCOPED_TRACE(e.Name);
    testing::Never never;
    const Answer a = check("this recipe", e.Recipe, never);
    EXPECT_THAT(a.Report.Problems, IsEmpty());
    // The message after << is evaluated only when the expectation fails, so Refused is
    // dereferenced only when it holds a value.
    EXPECT_FALSE(a.Refused.has_value()) << fault::Says(*a.Refused);
    EXPECT_NE(e.Recipe.find("#   vesk generate " + e.Name + "\n"), std::string::npos);
    // Five is the length of ".yaml": orders.yaml has to contain the line "seed: orders". The
    // newline in front ties the match to the start of a line.
    EXPECT_NE(e.Recipe.find("\nseed: " + e.Name.substr(0, e.Name.size() - 5) + "\n"), std::string::npos);

    // mkdtemp writes the real name over the six X's in place, so dir names the created folder
    // afterwards.
    std::string dir = (fs::temp_directory_path() / "vesk-examples-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    testing::Never go;
    auto written = write(e.Recipe, produce::Settings{dir, false, "", {}}, go);
    ASSERT_TRUE(written.has_value()) << written.error().Text();
    std::set<std::string> there;
    for (const auto& f : fs::directory_iterator(dir)) there.insert(f.path().filename().string());
    // Sets are compared for equality, so a file written but not named in the comment fails as
    // surely as one named but not written.
    EXPECT_EQ(there, namedByTheComment(e.Recipe));
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace vesk::recipeview
