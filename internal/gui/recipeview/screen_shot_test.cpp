// The recipe screen in the real window under Xvfb, checked by the real
// checker: empty with its examples, a recipe with problems, and a clean one
// with its preview; each compared with the picture kept beside this test.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/gui/parts/button.h"
#include "internal/gui/parts/field.h"
#include "internal/gui/picture/picture.h"
#include "internal/gui/recipeview/recipeview.h"
#include "internal/gui/screentest/screentest.h"
#include "internal/gui/screentest/shot.h"

namespace vesk::recipeview {
namespace {

// Reads through the stream buffer, so blank lines and indentation reach the editor as they stand
// in the examples folder, which the build names in VESK_EXAMPLES_DIR.
std::string example(const std::string& name) {
  std::ifstream in(std::string(VESK_EXAMPLES_DIR) + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A path of the test's own written with '/', in the system's form: on
// Windows an absolute one on drive C: with '\'.
std::string Rooted(std::string path) {
#ifdef _WIN32
  // The slashes are turned before the test for a leading one, which therefore looks for '\'.
  // "/home/me" becomes "\home\me" and then "C:\home\me"; a relative "out/x" becomes "out\x" and
  // gets no drive.
  std::replace(path.begin(), path.end(), '/', '\\');
  if (path.starts_with('\\')) path = "C:" + path;
#endif
  return path;
}

// One state of the screen to be drawn. The name serves as the reference picture's file name, as
// part of the name of the picture taken now, and as the ending of the test's own name, so it must
// be unique and hold only what GoogleTest allows in a test name.
struct Shot {
  const char* name;
  std::string recipe;
  std::string out;  // a picture with a folder shows it in the system's form
};

class RecipeShots : public ::testing::TestWithParam<Shot> {};

// Sets the texts first, then lets the waiting work finish, and only then shows the view and takes
// the picture. Taken earlier, the picture could miss the checker's answer to the recipe.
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
  // The callback does nothing, since this test looks only at the picture.
  auto folders = outward::NewFolders(text, manager, work.Read(), [](const std::string&, const std::string&) {});
  Options options;
  options.Examples = {
      {"orders.yaml", "Customers, their orders and the lines of each order", example("orders.yaml")},
      {"people-pl.yaml", "People in Poland with PESEL numbers", example("people-pl.yaml")},
  };
  // The checker is the real one, over the loaded catalog. The writer is handed in as well, but no
  // shot calls Start, so nothing is written here.
  auto view = View::New(text, Checker(*catalog), Writer(), work.Work(), folders, nullptr, options);
  // A fixed folder in place of one taken from the machine, so that a relative folder such as "out"
  // gives the same picture wherever the test runs.
  view->CountFrom(Rooted("/home/me"));
  // Only a shot that names a folder touches this field; the others show it as the view leaves it.
  if (!shot.out.empty()) view->Out()->SetText(shot.out);
  view->Editor().SetText(shot.recipe);
  // Work given to the fake waits until it is run here, on the test's own thread, so the test needs
  // no sleeping or polling for the check.
  work.RunAll();
  (*shooter)->Show(view->Content());
  auto picture = (*shooter)->Take(6);
  ASSERT_TRUE(picture) << picture.error().Text();
  const std::string name = shot.name;
  const std::string reference = "testdata/" + name + ".png";
  // A shot with a folder shows a path, whose form differs between systems, so its reference is
  // chosen by system; the others share one picture. An empty answer means the pictures agree, and
  // any other text is printed by the failed expectation.
  EXPECT_EQ(screentest::LikeReference(*picture, shot.out.empty() ? reference : screentest::OfThisSystem(reference),
                                      "VESK_RECIPE_SHOT_WRITE",
                                      "vesk-recipe-" + name + "-actual.png"),
            "");
}

// The recipe with problems has a word for its count and a generator, full_nam, that the build does
// not have. The function at the end names each test after its shot, so a failure reads
// States/RecipeShots.LooksAsKept/clean and not a bare index such as 2.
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
                           "out"},
                      // An entity named in Hebrew: the card's sentence of
                      // the files still reads left to right.
                      Shot{"hebrew",
                           "version: \"0.1\"\n"
                           "seed: shots\n"
                           "entities:\n"
                           "  \u05e9\u05d5\u05e8\u05d4:\n"
                           "    count: 5\n"
                           "    fields:\n"
                           "      greeting: {values: [\"\u05e9\u05dc\u05d5\u05dd\", hello]}\n"
                           "      city: {generator: city}\n"
                           "output:\n"
                           "  format: csv\n",
                           ""}),
    [](const ::testing::TestParamInfo<Shot>& info) { return std::string(info.param.name); });

// Gives the files directly inside a folder as a map from file name to bytes, so that two folders
// can be compared with one equality whatever order the system lists them in.
std::map<std::string, std::string> filesIn(const std::filesystem::path& dir) {
  std::map<std::string, std::string> out;
  // With an error code the iterator does not throw on a folder it cannot open: the loop runs zero
  // times and the map comes back empty. The caller has to tell that apart from a good result.
  std::error_code failed;
  for (const auto& e : std::filesystem::directory_iterator(dir, failed)) {
    // Binary, so that a difference in line endings counts as a difference.
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    out[e.path().filename().string()] = s.str();
  }
  return out;
}

// A fixed place, so that the picture of the card names the same folder on
// every run.
std::filesystem::path shownFolder() {
#ifdef _WIN32
  return "C:\\vesk-recipe-written";
#else
  return "/tmp/vesk-recipe-written";
#endif
}

// Makes the same example twice, once through the screen and once by running the program as a child
// process, and compares the two folders byte for byte. The screen's outcome is also compared with
// its picture.
TEST(RecipeRun, GeneratingAnExampleWritesWhatTheConsoleWrites) {
  auto shooter = screentest::Shooter::Open({1280, 900});
  ASSERT_TRUE(shooter) << shooter.error().Text();
  if ((*shooter)->Scale() != 1) GTEST_SKIP() << "the references are drawn at scale 1";
  auto catalog = catalogyaml::Load();
  ASSERT_TRUE(catalog) << catalog.error().Text();
  picture::ShownFolder root(shownFolder());
  // Checked before the path is used, since the rest of the test writes below this folder.
  ASSERT_EQ(root.Trouble(), "");
  const auto window = root.Path() / "window";
  // The console's folder is not shown: one of this run's own.
  auto own = picture::OwnFolder("vesk-recipe-console-");
  ASSERT_TRUE(own) << own.error().Text();
  const auto console = *own;
  const i18n::Catalogue text = *i18n::English();
  screentest::FakeWork work;
  screentest::FakeFolders disk;
  auto manager = std::make_shared<screentest::FoldersAs<outward::FileManager>>(disk);
  auto folders = outward::NewFolders(text, manager, work.Read(), [](const std::string&, const std::string&) {},
                                     [](const std::string& label, const std::string& icon, background::Action tapped) {
                                       // The icon is set after the button is made, because
                                       // NewButton is given just the label and the action. The
                                       // action is moved in, as the button is its only user.
                                       auto b = parts::NewButton(label, std::move(tapped));
                                       b->Icon = icon;
                                       return toolkit::Object(b);
                                     });
  auto view = View::New(text, Checker(*catalog), Writer(), work.Work(), folders, nullptr, {});
  view->Out()->SetText(window.string());
  const std::string recipe = example("people-us.yaml");
  view->Editor().SetText(recipe);
  // Finishes the check of the recipe, on which canRun below depends.
  work.RunAll();
  // The writer does not look at the recipe's problems again, so a run must not be started before
  // the check has allowed it. The card is printed on failure because it tells what stood in the
  // way.
  ASSERT_TRUE(view->canRun()) << Dump(view->Card());
  view->Start();
  // Start leaves the run waiting in the fake; this second call carries it out, so the stage can be
  // read straight afterwards.
  work.RunAll();
  ASSERT_EQ(view->stage(), stageWritten) << Dump(view->Card());
  // rfind from position 0 asks whether the dump begins with these words; what follows them is left
  // open.
  EXPECT_EQ(Dump(view->Card()).rfind("told check state.success \"Files written\"", 0), 0u) << Dump(view->Card());
  (*shooter)->Show(view->Content());
  // The Generate button is back in place; let its arrival pass.
  auto picture = (*shooter)->TakeWhen([&] { return !view->GenerateButton()->Arriving(); });
  ASSERT_TRUE(picture) << picture.error().Text();
  EXPECT_FALSE(view->GenerateButton()->Disabled()) << "a new run may start from the outcome";
  // The card names the folder written to, so this reference too is chosen by system.
  EXPECT_EQ(screentest::LikeReference(*picture, screentest::OfThisSystem("testdata/written.png"), "VESK_RECIPE_SHOT_WRITE",
                                      "vesk-recipe-written-actual.png"),
            "");

#ifdef _WIN32
  // cmd takes the whole line in quotes of its own.
  const std::string command = "\"\"" + std::filesystem::absolute(VESK_BINARY).string() + "\" generate --out \"" +
                              console.string() + "\" \"" +
                              (std::filesystem::absolute(VESK_EXAMPLES_DIR) / "people-us.yaml").string() +
                              "\" >NUL 2>&1\"";
#else
  // The quotes keep a path with spaces in one piece, and the program's output is dropped so that
  // it does not mix with the test's.
  const std::string command = std::string(VESK_BINARY) + " generate --out '" + console.string() + "' '" +
                              std::string(VESK_EXAMPLES_DIR) + "/people-us.yaml' > /dev/null 2>&1";
#endif
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  auto ours = filesIn(window);
  auto theirs = filesIn(console);
  // Both notes must be there before they are taken out of the comparison. This also catches a
  // folder that could not be read, which filesIn gives as an empty map.
  ASSERT_TRUE(ours.count("run-note.json") && theirs.count("run-note.json"));
  // The run note records when and from where each run was made.
  ours.erase("run-note.json");
  theirs.erase("run-note.json");
  // Two empty maps would be equal, so at least one data file must remain once the note is gone.
  EXPECT_FALSE(ours.empty());
  EXPECT_EQ(ours, theirs);
  std::error_code failed;
  // The error code keeps a folder that cannot be removed from throwing after the comparison is
  // done.
  std::filesystem::remove_all(console, failed);
}

}  // namespace
}  // namespace vesk::recipeview
