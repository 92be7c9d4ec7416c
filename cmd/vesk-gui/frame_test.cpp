/*
 * Drives the frame in a headless window: tests build a shell through frameFor, assemble or plug
 * and sidebar, then open screens, press keys, drop files or turn the wheel and read the result
 * back from the shell or its objects. The fixture owns the window and the store, and each test
 * makes its own shell. Most tests use a Read that does nothing, so no background result arrives;
 * the least-size test runs reads on the spot so that file contents are on the screen before it
 * measures. The wheel test replaces the global parts::WheelLines and has to put it back.
 */
#include "cmd/vesk-gui/frame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/gui/kept/kept.h"
#include "internal/gui/parts/scroll.h"
#include "internal/gui/toolkit/scroll.h"
#include "internal/gui/toolkit/headless.h"
#include "internal/gui/toolkittheme/toolkittheme.h"

namespace vesk::guientry {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

const i18n::Catalogue& English() { return *i18n::English(); }

class FrameTest : public ::testing::Test {
 public:
  void SetUp() override {
    auto made = toolkit::NewHeadless("dev.halvex.vesk.frame", {1120, 780});
    // A failure here ends SetUp with h.window still null, and the test body does not run.
    ASSERT_TRUE(made) << made.error().Text();
    h = std::move(*made);
    h.app->SetTheme(toolkittheme::NewVisual());
    store = std::make_unique<kept::Store>(kept::New(nullptr, ""));
  }
  void TearDown() override {
    // TearDown runs even after SetUp failed, hence the null check. The content goes first so that
    // the window lets go of the screens while the app and the store they were made with still
    // exist.
    if (h.window) h.window->SetContent(nullptr);
    h = {};
  }
  toolkit::Canvas& Canvas() { return h.window->GetCanvas(); }

  // Makes the frame as the entry would, puts it in the window and adds the shortcut. A failure is
  // recorded but does not stop the caller, who gets nullptr and must check it before use.
  std::shared_ptr<shell::Shell> Framed(bool catalogue) {
    Launch launch;
    launch.catalogue = catalogue;
    const Renderer renderer;
    background::Work work;
    // Neither runs the read nor reports a crash, so screens stay as they are before any result.
    work.Read = [](background::Reading, background::Crashed) {};
    // Framing holds references to the locals above; that is enough because it is used only within
    // this call, and assemble copies work into its Services.
    auto made = frameFor({launch, renderer, English(), work, *h.app, h.window, *store});
    EXPECT_TRUE(made) << made.error().Text();
    if (!made) return nullptr;
    h.window->SetContent((*made)->Content());
    revealOnShortcut(*h.window, *made, English());
    return *made;
  }
  void ControlK() { Canvas().KeyPress("K", toolkit::ModControl); }

  toolkit::Headless h;
  std::unique_ptr<kept::Store> store;
};

// Rows are compared as whole tuples in order, so a swapped row, a changed icon or a wrong group
// fails at its own index.
TEST_F(FrameTest, TheWindowHasItsFiveScreensInOrderUnderTheBrandWithItsLinks) {
  const auto s = Framed(false);
  ASSERT_TRUE(s);
  struct Row {
    std::string name, icon, group;
  };
  std::vector<Row> rows;
  for (const auto& screen : s->Screens()) rows.push_back({screen.Name, screen.Icon, screen.Group});
  const std::vector<std::tuple<std::string, std::string, std::string>> want = {
      {"Quick value", "zap", "Make data"},
      {"Damage a file", "file-x", "Make data"},
      {"Recipe", "file-cog", "Make data"},
      {"Check results", "clipboard-check", "Verify"},
      {"About", "info", ""},
  };
  // Must stop the test on a mismatch, since the loop below indexes want by the rows' positions.
  ASSERT_EQ(rows.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(std::tie(rows[i].name, rows[i].icon, rows[i].group), want[i]) << i;
  }
  ASSERT_EQ(s->LinkButtons().size(), 2u);
  EXPECT_EQ(s->LinkButtons()[0]->Text, "GitHub");
  EXPECT_EQ(s->LinkButtons()[1]->Text, "Donate");
  // Until their screens exist, every row opens a page of its own, empty.
  for (int i = 0; i < 5; ++i) {
    s->Open(i);
    EXPECT_EQ(s->Showing(), std::make_pair(i, true));
    EXPECT_EQ(s->Title()->text, std::get<0>(want[i]));
  }
  EXPECT_EQ(s->Showing(), std::make_pair(4, true));
}

// The loop includes screen 0 itself, where the shortcut must leave the screen as it is.
TEST_F(FrameTest, ControlKOpensQuickValueFromAnyScreenAndWhereverTheKeyboardIs) {
  const auto s = Framed(false);
  ASSERT_TRUE(s);
  for (int i = 0; i < 5; ++i) {
    s->Open(i);
    ControlK();
    EXPECT_EQ(s->Showing(), std::make_pair(0, true)) << i;
  }
  s->Open(3);
  // With a sidebar button focused, the shortcut must still reach the canvas and not end at the
  // button.
  Canvas().Focus(s->Buttons()[3]);
  ControlK();
  EXPECT_EQ(s->Showing(), std::make_pair(0, true));
  // K alone, or with another modifier, is no shortcut.
  s->Open(3);
  // Focus is cleared so that no control can take the keys; screen 3 must then still be showing.
  Canvas().Unfocus();
  Canvas().KeyPress("K", toolkit::ModNone);
  Canvas().KeyPress("K", toolkit::ModAlt);
  EXPECT_EQ(s->Showing(), std::make_pair(3, true));
}

// None of the catalogue's ten screens has the name the shortcut looks for, so screen 3 stays open
// after Ctrl+K.
TEST_F(FrameTest, TheCatalogueFrameIsBrandedWithoutLinksAndControlKDoesNothing) {
  const auto s = Framed(true);
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->LinkButtons().empty());
  toolkit::RecordingSurface drawn;
  ASSERT_TRUE(h.window->Draw(drawn));
  std::vector<std::string> texts;
  for (const auto& op : drawn.ops) {
    if (op.kind == toolkit::RecordingSurface::Kind::Text) texts.push_back(op.text);
  }
  // The brand is looked for among the texts really drawn; the superset match lets the rest of the
  // page draw other texts.
  EXPECT_THAT(texts, ::testing::IsSupersetOf({"Brinmoor", "v0.3.0  ·  catalogue of controls"}));
  EXPECT_EQ(s->Screens().size(), 10u);
  s->Open(3);
  ControlK();
  EXPECT_EQ(s->Showing(), std::make_pair(3, true));
}

// The loader is replaced by one that fails, and the message must carry both the sentence assemble
// adds and the cause after a colon. The same call with the real loader then succeeds, which shows
// that the loader alone made the difference.
TEST_F(FrameTest, AnUnreadableDamageCatalogIsTheAssemblysOneFailure) {
  background::Work work;
  work.Read = [](background::Reading, background::Crashed) {};
  const auto made = assemble(English(), h.window, *h.app, false, *store, work, [] {
    return fault::Result<catalog::Catalog>(
        fault::Fail(fault::New(fault::Kind::Runtime, "line 3: a mutator without an id")));
  });
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().Text(), "this build cannot read its own catalog of damage: line 3: a mutator without an id");
  EXPECT_EQ(made.error().kind(), fault::Kind::Runtime);
  // The catalog the program carries reads.
  EXPECT_TRUE(assemble(English(), h.window, *h.app, false, *store, work, catalogyaml::Load));
}

TEST_F(FrameTest, DroppedFilesReachOnlyTheScreensThatTakeThemAsTheFirstLocalPath) {
  std::vector<std::string> take, recipe;
  // The quick values screen starts its first draw as it is made.
  Services quiet;
  quiet.work.Read = [](background::Reading, background::Crashed) {};
  Views v = plug(quiet);
  // The recorders must replace the handlers before sidebar runs, because sidebar wraps copies of
  // them; set later, they would never be called.
  v.take.dropped = [&](const std::string& p) { take.push_back(p); };
  v.recipe.dropped = [&](const std::string& p) { recipe.push_back(p); };
  const auto s = shell::New(sidebar(English(), v), screens::Brand(English()));
  h.window->SetContent(s->Content());
  h.window->SetOnDropped([s](toolkit::Point at, const std::vector<std::string>& f) { s->Dropped(at, f); });
  const std::vector<std::string> two = {"file:///data/people%20(2).csv", "file:///data/other.csv"};
  // The counts are running totals, since the lists are not cleared between cases. Row {2, two, 1,
  // 1} means the recipe got its first path while take kept the one from the row before.
  struct Case {
    int open;
    std::vector<std::string> files;
    size_t take, recipe;
  };
  const std::vector<Case> cases = {
      {0, two, 0, 0},  // Quick value takes no files
      {1, two, 1, 0},
      {2, two, 1, 1},
      {3, two, 1, 1},  // nor does Check results
      {4, two, 1, 1},  // nor About
      {1, {"https://example.com/a.csv"}, 1, 1},                     // no local file at all
      {1, {"https://example.com/a.csv", "file:///b%C5%81.csv"}, 2, 1},  // the first local one
  };
  for (const auto& c : cases) {
    s->Open(c.open);
    h.window->Drop({600, 400}, c.files);
    EXPECT_EQ(take.size(), c.take) << c.open;
    EXPECT_EQ(recipe.size(), c.recipe) << c.open;
    // A drop must not switch screens, whether or not the open one took the file.
    EXPECT_EQ(s->Showing(), std::make_pair(c.open, true));
  }
  // Paths arrive percent-decoded: %20 becomes a space, and the two bytes %C5%81 become the one
  // letter Ł. The second file of a drop, other.csv, appears in neither list.
  EXPECT_THAT(take, ElementsAre("/data/people (2).csv", "/bŁ.csv"));
  EXPECT_THAT(recipe, ElementsAre("/data/people (2).csv"));
}

// Runs a read where it is asked, as its task and then the drawing thread would.
background::Read Inline(int& reads) {
  return [&reads](background::Reading read, background::Crashed crashed) {
    // Counted before the read runs, so a read that throws counts too. The counter is held by
    // reference and must outlive every copy of this function.
    ++reads;
    background::Action told;
    try {
      told = read();
    } catch (...) {
      // As a background task would, turns an exception into the action that reports it, so the
      // caller of Read never sees it thrown.
      told = crashed(fault::FromPanic(std::current_exception()));
    }
    // Run outside the try, so an exception from the drawing step is not mistaken for a crashed
    // read. The action may be empty.
    if (told) told();
  };
}

// Whatever a screen shows, the window's content asks for no more room than
// the window's one least size: a long name is cut or wrapped and what is
// wider or taller scrolls inside its place, so nothing a file holds can make
// the window grow or keep it from being made as small as that least size.
TEST_F(FrameTest, NoScreenAsksForMoreThanTheWindowsLeastSizeWhateverItShows) {
  // The process id keeps test runs side by side out of each other's folder; leftovers under the
  // same id are removed first.
  const fs::path dir = fs::temp_directory_path() / ("vesk-frame-least-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const auto put = [&](const std::string& name, const std::string& bytes) {
    // The unnamed stream closes at the end of this statement, so the file is complete before its
    // URI is handed out.
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return toolkit::FileURI((dir / name).string());
  };
  const std::string wide = put("wide.csv", "id," + std::string(420, 'n') + ",city\n1,a,Lodz\n2,b,Gdansk\n");
  // Eight fields and no comma: split at commas, each line is a single very wide cell.
  const std::string semicolons =
      put("semicolons.csv", "id;first_name;last_name;city;postal_code;birth_date;pesel;street\n1;Anna;Nowak;Lodz;90-001;1980-01-01;80010112345;Piotrkowska\n");
  const std::string entity(300, 'e');
  const std::string recipe = put("long.yaml", "version: \"0.1\"\nseed: s\nlocale: en-US\nentities:\n  " + entity +
                                                  ":\n    count: 3\n    fields:\n      " + std::string(200, 'f') +
                                                  ":\n        generator: first_name\n");
  int reads = 0;
  Launch launch;
  const Renderer renderer;
  background::Work work;
  work.Read = Inline(reads);
  // Whoever asks to hold gets an action that can be called and does nothing.
  work.Hold = [](background::Action) { return background::Action([] {}); };
  auto made = frameFor({launch, renderer, English(), work, *h.app, h.window, *store});
  ASSERT_TRUE(made) << made.error().Text();
  const auto s = *made;
  h.window->SetContent(s->Content());
  h.window->SetOnDropped([s](toolkit::Point at, const std::vector<std::string>& f) { s->Dropped(at, f); });
  // Resizes first, since wrapped text may need a height that depends on its width, then compares
  // what the content asks for, not the size the window has.
  const auto fits = [&](const std::string& what) {
    h.window->Resize(kept::Least);
    const toolkit::Size least = s->Content()->MinSize();
    EXPECT_LE(least.width, kept::Least.width) << what;
    EXPECT_LE(least.height, kept::Least.height) << what;
  };
  const char* names[] = {"Quick value", "Damage a file", "Recipe", "Check results", "About"};
  for (int i = 0; i < 5; ++i) {
    s->Open(i);
    fits(names[i]);
  }
  struct Case {
    int screen;
    std::string file, what;
  };
  const std::vector<Case> cases = {
      {1, wide, "a header with a 420-character name"},
      {1, semicolons, "a semicolon file read as one column"},
      {2, recipe, "a recipe with a 300-character entity name"},
  };
  for (const auto& c : cases) {
    s->Open(c.screen);
    const int before = reads;
    h.window->Drop({600, 400}, {c.file});
    // Proves that the drop led to a read. Without it, fits could pass by measuring a screen that
    // never showed the file.
    EXPECT_GT(reads, before) << c.what;
    fits(c.what);
  }
  // The window's handler and content both hold the shell, whose screens keep a Read that refers to
  // the local reads. Letting go here keeps them from outliving it until TearDown.
  h.window->SetOnDropped(nullptr);
  h.window->SetContent(nullptr);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vesk::guientry

namespace vesk::guientry {
namespace {

// The scroll areas shown under an object.
void scrollsIn(const toolkit::Object& o, std::vector<std::shared_ptr<toolkit::Scroll>>& out) {
  // Hidden objects are skipped with all beneath them, so screens that are not open add nothing. An
  // outer area is listed before the areas inside it.
  if (!o || !o->Visible()) return;
  if (auto area = std::dynamic_pointer_cast<toolkit::Scroll>(o)) out.push_back(area);
  for (const auto& c : o->Children()) scrollsIn(c, out);
}

// Every scroll area of every screen and of the sidebar, at the window's
// least size, takes the system's lines per wheel notch: one notch with ten
// lines set moves further than one with one line, unless the first already
// reached the end. An area the wheel does not reach at its middle (another
// inside it takes the turn) is passed by.
TEST_F(FrameTest, EveryScrollAreaTakesTheSystemsLinesPerNotch) {
  const auto s = Framed(false);
  ASSERT_TRUE(s);
  // Put back at the end of the test. Once it has been replaced, only EXPECT checks may follow: an
  // ASSERT would return early and leave the changed value to later tests.
  const auto kept = parts::WheelLines;
  const char* names[] = {"Quick value", "Damage a file", "Recipe", "Check results", "About"};
  std::vector<std::string> turned;
  for (int i = 0; i < 5; ++i) {
    s->Open(i);
    // A low window leaves more of a page beyond the edge of its scroll area, and areas with less
    // than 1 to scroll are passed by below.
    h.window->Resize({kept::Least.width, 300});
    std::vector<std::shared_ptr<toolkit::Scroll>> areas;
    scrollsIn(s->Content(), areas);
    for (const auto& area : areas) {
      // The furthest offset the area can reach: content 500 high in an area 200 high gives 300. It
      // is negative when the content fits with room to spare.
      const float end = area->Content() ? area->Content()->GetSize().height - area->GetSize().height : 0;
      if (area->Direction() == toolkit::ScrollDirection::Horizontal || end < 1) continue;
      const auto at = Canvas().AbsolutePositionOf(*area);
      if (!at) continue;
      const toolkit::Point middle{at->x + area->GetSize().width / 2, at->y + area->GetSize().height / 2};
      // Starts from the top each time so that the two results compare, turns one notch down at the
      // area's middle and returns how far it moved. The inner lambda copies lines because it stays
      // in WheelLines after notch returns.
      const auto notch = [&](int lines) {
        parts::WheelLines = [lines] { return lines; };
        area->ScrollToOffset({0, 0});
        Canvas().Wheel(middle, 0, -1);
        return area->Offset().y;
      };
      const float one = notch(1), ten = notch(10);
      // Back to the top, because the places of areas nested in this one depend on its offset.
      area->ScrollToOffset({0, 0});
      if (one == 0 && ten == 0) continue;
      // With 30 to scroll, a one-line notch may already move 30 and ten lines can do no more; 30
      // >= 29.5 lets that pass. The half allows for rounding.
      EXPECT_TRUE(ten > one || one >= end - 0.5f)
          << names[i] << ": an area " << area->GetSize().width << " by " << area->GetSize().height
          << " moves " << one << " for a notch of one line and " << ten << " for ten";
      turned.push_back(names[i]);
    }
  }
  parts::WheelLines = kept;
  // Areas can be skipped for several reasons, so without this check the test would pass even if
  // none had been turned.
  EXPECT_NE(std::find(turned.begin(), turned.end(), std::string("About")), turned.end())
      << "the About page was not turned";
}

}  // namespace
}  // namespace vesk::guientry
