// The recipe screen in the real window under Xvfb, checked by the real
// checker: empty with its examples, a recipe with problems, and a clean one
// with its preview; each compared with the picture kept beside this test.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/gui/parts/field.h"
#include "internal/gui/recipeview/recipeview.h"
#include "internal/gui/screentest/screentest.h"
#include "internal/gui/screentest/shot.h"

namespace vesk::recipeview {
namespace {

std::string example(const std::string& name) {
  std::ifstream in(std::string(VESK_EXAMPLES_DIR) + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Shot {
  const char* name;
  std::string recipe;
  std::string out;
};

class RecipeShots : public ::testing::TestWithParam<Shot> {};

TEST_P(RecipeShots, LooksAsKept) {
  const Shot& shot = GetParam();
  auto shooter = screentest::Shooter::Open({1280, 900});
  ASSERT_TRUE(shooter) << shooter.error().Text();
  if ((*shooter)->Scale() != 1) GTEST_SKIP() << "the references are drawn at scale 1";
  auto catalog = catalogyaml::Load();
  ASSERT_TRUE(catalog) << catalog.error().Text();
  const i18n::Catalogue text = *i18n::English();
  screentest::FakeWork work;
  screentest::FakeFolders disk;
  auto manager = std::make_shared<screentest::FoldersAs<outward::FileManager>>(disk);
  auto folders = outward::NewFolders(text, manager, work.Read(), [](const std::string&, const std::string&) {});
  Options options;
  options.Examples = {
      {"orders.yaml", "Customers, their orders and the lines of each order", example("orders.yaml")},
      {"people-pl.yaml", "People in Poland with PESEL numbers", example("people-pl.yaml")},
  };
  auto view = View::New(text, Checker(*catalog), Writer(), work.Work(), folders, nullptr, options);
  view->CountFrom("/home/me");
  if (!shot.out.empty()) view->Out()->SetText(shot.out);
  view->Editor().SetText(shot.recipe);
  work.RunAll();
  (*shooter)->Show(view->Content());
  auto picture = (*shooter)->Take(6);
  ASSERT_TRUE(picture) << picture.error().Text();
  const std::string name = shot.name;
  EXPECT_EQ(screentest::LikeReference(*picture, "testdata/" + name + ".png", "VESK_RECIPE_SHOT_WRITE",
                                      "vesk-recipe-" + name + "-actual.png"),
            "");
}

INSTANTIATE_TEST_SUITE_P(
    States, RecipeShots,
    ::testing::Values(Shot{"empty", "", ""},
                      Shot{"problems",
                           "version: \"0.1\"\n"
                           "entities:\n"
                           "  customer:\n"
                           "    count: ten\n"
                           "    fields:\n"
                           "      id: {type: integer, generator: sequence}\n"
                           "      name: {generator: full_nam}\n"
                           "output:\n"
                           "  format: xml\n",
                           ""},
                      Shot{"clean",
                           "version: \"0.1\"\n"
                           "seed: shots\n"
                           "entities:\n"
                           "  customer:\n"
                           "    count: 50\n"
                           "    primary_key: customer_id\n"
                           "    fields:\n"
                           "      customer_id: {type: integer, unique: true}\n"
                           "      first_name: {generator: first_name}\n"
                           "      last_name: {generator: last_name}\n"
                           "      city: {generator: city}\n"
                           "      plan: {values: [free, pro, team]}\n"
                           "  order:\n"
                           "    belongs_to:\n"
                           "      customer: \"0-3\"\n"
                           "    primary_key: order_id\n"
                           "    fields:\n"
                           "      order_id: {type: integer, unique: true}\n"
                           "      status: {values: [new, paid, shipped]}\n"
                           "output:\n"
                           "  format: csv\n",
                           "out"}),
    [](const ::testing::TestParamInfo<Shot>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vesk::recipeview
