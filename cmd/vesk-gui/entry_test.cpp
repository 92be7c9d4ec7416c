/*
 * Runs the whole start-up against a headless driver and a fake desktop, then checks exit codes,
 * written text, boxes and the window's state. The fixture supplies Parts whose started hook
 * records what the window looks like, lets the test act on it and closes it, so the event loop
 * ends. Preferences live in a temporary folder that outlasts several runs within one test, which
 * is how kept sizes are checked. The last tests need no window: they check size and place on a
 * screen through tables, and the wording of reports.
 */
#include "cmd/vesk-gui/entry.h"
#include "internal/gui/kept/kept.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "cmd/vesk-gui/report.h"
#include "cmd/vesk-gui/words.h"
#include "internal/gui/parts/scroll.h"
#include "internal/gui/toolkit/headless.h"
#include "internal/gui/toolkit/text.h"
#include "internal/gui/toolkittheme/toolkittheme.h"

namespace vesk::guientry {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// The desktop of a system where standard error may go unheard.
class FakeDesktop : public Desktop {
 public:
  bool heard = true;
  // Counts calls of the console's release, so a test can tell whether it came before the started
  // hook.
  int released = 0;
  std::vector<std::string> boxes;
  Console speakThroughParentConsole() override { return {[this] { ++released; }, heard}; }
  void showInDialog(const std::string& title, const std::string& message) override {
    boxes.push_back(title + "|" + message);
  }
  // An arbitrary figure that the wheel tests look for at the far end.
  int wheelLines() override { return 7; }
  void keepTitleBarDark(toolkit::App&, toolkit::AppWindow&) override {}
};

// A window system that cannot open a window and says why on the log.
class NoWindows : public toolkit::Driver {
 public:
  explicit NoWindows(std::unique_ptr<toolkit::TextEngine> text)
      : Driver(std::make_unique<toolkit::SystemTime>()), text_(std::move(text)) {}
  fault::Result<std::shared_ptr<toolkit::AppWindow>> NewWindow(const std::string&) override {
    // The log line comes before the returned error and differs from it, so a test can see which of
    // the two reaches the report.
    toolkit::LogFailure("the window system failed (GLFW error 65544)", "X11: no display here");
    return fault::Fail(fault::New(fault::Kind::Runtime, "the window system cannot start"));
  }
  void Run() override {}
  toolkit::Clipboard& GetClipboard() override { return clipboard_; }
  toolkit::TextEngine& Text() override { return *text_; }

 private:
  std::unique_ptr<toolkit::TextEngine> text_;
  toolkit::MemoryClipboard clipboard_;
};

// Gives each test an empty configuration folder and collects what the runs write. Output and
// recorded launches add up over several runs in one test, so a test that compares them per run
// clears them in between.
class EntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test processes running side by side out of each other's folder;
    // leftovers under the same number are removed first.
    config_ = fs::temp_directory_path() / ("vesk-gui-entry-" + std::to_string(::getpid()));
    fs::remove_all(config_);
    fs::create_directories(config_);
    const char* was = std::getenv("XDG_CONFIG_HOME");
    // Stays empty when the variable was not set, so that TearDown can unset it again instead of
    // leaving an empty value behind.
    if (was) saved_ = was;
    ::setenv("XDG_CONFIG_HOME", config_.string().c_str(), 1);
    // Quiet the toolkit's own log in the test's output.
    previous_log_ = toolkit::SetLogSink([](std::string_view) {});
  }
  void TearDown() override {
    toolkit::SetLogSink(previous_log_);
    if (saved_) {
      ::setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    fs::remove_all(config_);
  }

  // Parts over the headless driver; the started hook runs what the test
  // does with the window, then closes it.
  Parts Headless(std::function<void(toolkit::HeadlessWindow&)> with = {}) {
    // The parts left unset here (look, wheel, icon, toolkit words, tidy) are skipped by the run,
    // so a test adds just those it is about. The callbacks hold this fixture and must not outlive
    // it.
    Parts p;
    p.out = [this](std::string_view b) { out_ += b; };
    p.err = [this](std::string_view b) { err_ += b; };
    p.catalogue = i18n::English;
    p.driver = [this]() -> fault::Result<std::unique_ptr<toolkit::Driver>> {
      // Counted before creation, so zero proves that the run ended before it asked for a driver.
      ++drivers_;
      auto d = toolkit::HeadlessDriver::Create();
      if (!d) return fault::Fail(d.error());
      return std::unique_ptr<toolkit::Driver>(std::move(*d));
    };
    p.loadRenderer = [] { return fault::Status(fault::Fail(notShipped("linux"))); };
    // Records the launch and refuses, which sends the run on to its report. The reason depends on
    // whether software rendering had already been asked for.
    p.again = [this](const Launch& l, const Words&) -> fault::Result<int> {
      again_.push_back(l);
      return fault::Fail(l.softwareGL ? alreadySoftware() : notShipped("linux"));
    };
    p.frame = [](const Framing&) -> fault::Result<std::shared_ptr<shell::Shell>> { return shell::New({}, {}); };
    // Runs after the window is shown and the console released, just before the event loop. The
    // cast holds because the driver above makes headless windows; a test that swaps the driver
    // must not reach this hook with another kind.
    p.started = [this, with](toolkit::App&, toolkit::AppWindow& w) {
      auto& h = static_cast<toolkit::HeadlessWindow&>(w);
      released_at_start_ = desktop_.released;
      title_ = h.Title();
      shown_ = h.Shown();
      // Taken before the test's own step, so later resizing doesn't change the recorded opening
      // size.
      opened_at_ = h.GetCanvas().GetSize();
      if (with) with(h);
      // Closing here sets off the run's closing callback, which stores the size the test left the
      // window at.
      h.Close();
    };
    return p;
  }

  int Run(const Args& args, const Parts& parts) { return run(args, desktop_, parts); }

  fs::path config_;
  std::optional<std::string> saved_;
  toolkit::LogSink previous_log_;
  FakeDesktop desktop_;
  std::string out_, err_;
  int drivers_ = 0;
  std::vector<Launch> again_;
  // Minus one marks that the started hook has not run, which zero releases would not show.
  int released_at_start_ = -1;
  std::string title_;
  bool shown_ = false;
  toolkit::Size opened_at_;
};

// Both ways out come before the catalogue, the driver and the window: help with 0 on standard
// output, a stray word with 2 on standard error.
TEST_F(EntryTest, HelpAndRefusalsMakeNoApplication) {
  EXPECT_EQ(Run({"-h"}, Headless()), 0);
  // Searching backwards from position 0 can match just at the start, so this checks the beginning
  // of the usage text and leaves the flag list free to grow.
  EXPECT_EQ(out_.rfind("Usage: vesk-gui [flags]\nOpens the window. The flags are:\n", 0), 0u);
  EXPECT_EQ(err_, "");
  out_.clear();
  EXPECT_EQ(Run({"foo"}, Headless()), 2);
  EXPECT_EQ(out_, "");
  EXPECT_EQ(err_,
            "error: unexpected argument: foo\n"
            "       the window takes flags and nothing else on its command line\n"
            "       allowed: -catalogue, -h, -software-gl\n"
            "       try: vesk-gui -h lists every flag the window accepts\n");
  EXPECT_EQ(drivers_, 0);
  // The fake console is heard here, so the refusal needs no box.
  EXPECT_TRUE(desktop_.boxes.empty());
}

// Four runs share one preferences file. The first opens at 1120 by 780 and closes at 1000 by 700,
// the second opens at that, the third resizes under -catalogue, and the fourth shows that the
// third stored nothing.
TEST_F(EntryTest, OpensTitledAtTheDefaultSizeAndKeepsTheSizeItClosedAt) {
  ASSERT_EQ(Run({}, Headless([](toolkit::HeadlessWindow& w) { w.Resize({1000, 700}); })), 0);
  EXPECT_EQ(title_, "Brinmoor");
  EXPECT_TRUE(shown_);
  EXPECT_EQ(opened_at_, (toolkit::Size{1120, 780}));
  EXPECT_EQ(released_at_start_, 1);  // the console is let go once the window is up
  EXPECT_TRUE(fs::exists(config_ / "dev.halvex.vesk" / "preferences"));

  // No step is given, so this run closes at the size it opened with and stores 1000 by 700 again.
  ASSERT_EQ(Run({}, Headless()), 0);
  EXPECT_EQ(opened_at_, (toolkit::Size{1000, 700}));
  // The catalogue of controls keeps no size.
  ASSERT_EQ(Run({"-catalogue"}, Headless([](toolkit::HeadlessWindow& w) { w.Resize({400, 300}); })), 0);
  ASSERT_EQ(Run({}, Headless()), 0);
  EXPECT_EQ(opened_at_, (toolkit::Size{1000, 700}));
  EXPECT_EQ(err_, "");
  EXPECT_TRUE(again_.empty());
}

// The window's least size is the one fixed figure, set before it shows: a
// resize below it ends at it, and the size kept then is that least size.
TEST_F(EntryTest, TheWindowsLeastSizeIsOneFixedFigure) {
  toolkit::Size least, after;
  ASSERT_EQ(Run({}, Headless([&](toolkit::HeadlessWindow& w) {
              least = w.LeastSize();
              w.Resize({500, 300});
              after = w.GetCanvas().GetSize();
            })),
            0);
  EXPECT_EQ(least, kept::Least);
  EXPECT_EQ(after, kept::Least);
  // A size equal to the least still counts as kept: the next run opens at it and doesn't fall back
  // to the first size.
  ASSERT_EQ(Run({}, Headless()), 0);
  EXPECT_EQ(opened_at_, kept::Least);
}

// The fixture's loader answers that nothing is shipped, which is told on standard error while the
// run still ends with 0.
TEST_F(EntryTest, SoftwareRendererIsNotShippedHere) {
  ASSERT_EQ(Run({"-software-gl"}, Headless()), 0);
  EXPECT_EQ(err_, "No software renderer comes with the window on this system, so -software-gl changes nothing here.\n");
}

// A software renderer asked for and not beside the program is said once, in
// the renderer's words: on the console when one hears it, else in a box; the
// window then opens on the system's driver.
TEST_F(EntryTest, ARendererNotBesideTheProgramIsSaidOnceWhereItIsHeard) {
  const std::string path = "C:\\v\\opengl\\libgallium_wgl.dll";
  const std::string sentence = "The software renderer was not tried, because " + path +
                               " is not there. The window looks for libgallium_wgl.dll and opengl32.dll from Mesa "
                               "in a folder named opengl beside vesk-gui.exe.";
  struct Case {
    // Whether the console is heard; together with the kind of error it decides if a box comes up.
    bool heard;
    fault::Error loaded;
    std::string err;
    std::vector<std::string> boxes;
  };
  // The same missing library is tried with and without a listener: the text on standard error is
  // equal, and the box appears just in the unheard case. The third case is unheard too, yet gets
  // no box because of its kind of error.
  const std::vector<Case> cases = {
      {true, notBeside(path), sentence + "\n", {}},
      {false, notBeside(path), sentence + "\n", {"Brinmoor|" + sentence}},
      // Nothing is delivered for this system: not worth a box.
      {false, notShipped("linux"),
       "No software renderer comes with the window on this system, so -software-gl changes nothing here.\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loaded.Text());
    // Text, boxes and the shown flag carry over from the case before, so they are reset to let
    // each case prove its own result.
    err_.clear();
    desktop_.boxes.clear();
    desktop_.heard = c.heard;
    shown_ = false;
    Parts p = Headless();
    p.loadRenderer = [&c] { return fault::Status(fault::Fail(c.loaded)); };
    ASSERT_EQ(Run({"-software-gl"}, p), 0);
    EXPECT_EQ(err_, c.err);
    EXPECT_EQ(desktop_.boxes, c.boxes);
    EXPECT_TRUE(shown_);
  }
}

// A size kept below the least (a window cut to a small screen under wine)
// is not opened at.
TEST_F(EntryTest, ASizeKeptBelowTheLeastOpensAtTheFirstSize) {
  {
    // Written in a block of its own so that these preferences are closed before the run opens the
    // same file.
    fs::create_directories(config_ / "dev.halvex.vesk");
    auto prefs = toolkit::Preferences::Open(config_ / "dev.halvex.vesk" / "preferences");
    ASSERT_TRUE(prefs) << prefs.error().Text();
    ASSERT_TRUE((*prefs)->SetFloat("windowWidth", 640));
    ASSERT_TRUE((*prefs)->SetFloat("windowHeight", 560));
  }
  ASSERT_EQ(Run({}, Headless()), 0);
  EXPECT_EQ(opened_at_, kept::Opening);
}

// Each step writes its name into one list, so the comparison checks the order as well as the
// calls. Drawing the icon comes first, but setting it has to wait for the window and so lands
// after the toolkit's words.
TEST_F(EntryTest, StepsOtherPiecesFillAreCalledInTheirPlace) {
  Parts p = Headless();
  std::vector<std::string> steps;
  p.look = [&](toolkit::App& app) { steps.push_back("look " + app.Identifier()); };
  // Calls the function it is handed at once, which shows that it already reaches the desktop and
  // gives 7.
  p.wheel = [&](std::function<int()> lines) { steps.push_back("wheel " + std::to_string(lines())); };
  p.toolkitWords = [&](const i18n::Catalogue& catalogue) -> fault::Status {
    steps.push_back("words " + catalogue.T("window.title"));
    // Fails on purpose: a refusal here is to be written out and must not end the start.
    return fault::Fail(fault::New(fault::Kind::Config, "the toolkit's words were refused"));
  };
  p.icon = [&] {
    steps.push_back("icon drawn");
    return SetIcon([&](toolkit::App&, toolkit::AppWindow& w) -> fault::Status {
      steps.push_back("icon " + static_cast<toolkit::HeadlessWindow&>(w).Title());
      return {};
    });
  };
  int stops = 0;
  p.tidy = [&] {
    steps.push_back("tidy");
    return [&] { ++stops; };
  };
  ASSERT_EQ(Run({}, p), 0);
  EXPECT_EQ(steps, (std::vector<std::string>{"icon drawn", "look dev.halvex.vesk", "wheel 7", "words Brinmoor", "icon Brinmoor",
                                             "tidy"}));
  EXPECT_EQ(stops, 2);  // when the window closed, and once more at the end
  EXPECT_EQ(err_, "the toolkit's words were refused\n");  // and start-up went on
  EXPECT_TRUE(shown_);
}

// The program's own parts put the desktop's wheel setting into the controls,
// so every scroll area moves as many lines a notch as the system says.
TEST_F(EntryTest, TheControlsScrollByTheDesktopsWheelSetting) {
  // The wheel setting is a global that the run points at this test's desktop. It is put back at
  // the end, since the desktop goes away with the fixture and a later scroll would call into it.
  const auto kept = parts::WheelLines;
  Parts p = Headless();
  // Taking one part from the shipped set starts nothing else: the icon's drawing thread begins
  // when its part is called, not when the set is made.
  p.wheel = shipped().wheel;
  ASSERT_EQ(Run({}, p), 0);
  ASSERT_TRUE(parts::WheelLines);
  EXPECT_EQ(parts::WheelLines(), 7);  // this test's desktop
  parts::WheelLines = kept;
}

TEST_F(EntryTest, TheToolkitSpeaksTheCataloguesWords) {
  Parts p = Headless();
  p.toolkitWords = shipped().toolkitWords;
  ASSERT_EQ(Run({}, p), 0);
  EXPECT_EQ(err_, "");
  const auto& english = *i18n::English();
  // The words are looked up under the system's locale, since that is the one the toolkit
  // translates for, whatever language the catalogue is in.
  const std::string locale = toolkit::SystemLocale();
  // An empty list would let the loop below pass without checking a word.
  ASSERT_FALSE(toolkittheme::ToolkitWords().empty());
  for (const auto& w : toolkittheme::ToolkitWords()) {
    EXPECT_EQ(toolkit::LocalizeFor(locale, std::string(w.word)), english.T(w.key)) << w.word;
  }
}

TEST_F(EntryTest, TheFrameIsGivenTheWorkOfTheWindow) {
  Parts p = Headless();
  bool whole = false;
  p.frame = [&](const Framing& f) -> fault::Result<std::shared_ptr<shell::Shell>> {
    const auto& work = f.work;
    // Six functions make up the work; a missing one would otherwise show up much later, when a
    // screen first calls it.
    whole = work.Run && work.Produce && work.Read && work.Hold && work.AskFirst && work.Every;
    return shell::New({}, {});
  };
  ASSERT_EQ(Run({}, p), 0);
  EXPECT_TRUE(whole);
}

// Uses the real frame with one screen's drop handler replaced, then drops files and presses the
// shortcut on the window itself, so the wiring done by the run is what gets tested.
TEST_F(EntryTest, TheWindowsDropsAndControlKGoToItsFrame) {
  std::shared_ptr<shell::Shell> framed;
  std::vector<std::vector<std::string>> dropped;
  bool quickAfterK = false;
  Parts p = Headless([&](toolkit::HeadlessWindow& w) {
    ASSERT_TRUE(framed);
    EXPECT_EQ(w.GetCanvas().Content(), framed->Content());
    // Brings up the screen whose handler was replaced, because the drop is to land on it. The
    // shortcut then has to lead from screen 1 back to screen 0.
    framed->Open(1);
    w.Drop({500, 300}, {"file:///a.csv", "file:///b.csv"});
    w.GetCanvas().KeyPress("K", toolkit::ModControl);
    quickAfterK = framed->Showing() == std::make_pair(0, true);
  });
  p.frame = [&](const Framing& f) -> fault::Result<std::shared_ptr<shell::Shell>> {
    // The shell from frameFor serves as a source of screens. A second shell is built from the
    // altered list, and that one is both returned to the run and kept for the checks.
    auto made = frameFor(f);
    if (!made) return made;
    // The shipped screens, with the take screen's page taking files.
    auto screens = (*made)->Screens();
    screens[1].OnDropped = [&](const std::vector<std::string>& files) { dropped.push_back(files); };
    framed = shell::New(screens, {});
    return framed;
  };
  ASSERT_EQ(Run({}, p), 0);
  EXPECT_EQ(err_, "");
  EXPECT_EQ(dropped, (std::vector<std::vector<std::string>>{{"file:///a.csv", "file:///b.csv"}}));
  EXPECT_TRUE(quickAfterK);
}

// The window exists by then but has not been shown. With nobody hearing the console, the message
// is expected on standard error and in a box, with exit code 1.
TEST_F(EntryTest, AFrameThatCannotBeBuiltEndsWithOne) {
  Parts p = Headless();
  p.frame = [](const Framing&) -> fault::Result<std::shared_ptr<shell::Shell>> {
    return fault::Fail(fault::New(fault::Kind::Runtime, "the recipe screen cannot be built"));
  };
  desktop_.heard = false;
  EXPECT_EQ(Run({}, p), 1);
  EXPECT_EQ(err_, "the recipe screen cannot be built\n");
  EXPECT_EQ(desktop_.boxes, (std::vector<std::string>{"Brinmoor|the recipe screen cannot be built"}));
}

// The driver itself starts, and it is making the window that fails, so the run gets as far as the
// second attempt. The report quotes the logged line and leaves out the returned error, which is
// used when the log gave nothing.
TEST_F(EntryTest, NoWindowTriesASecondStartThenReportsTheCauses) {
  Parts p = Headless();
  p.driver = []() -> fault::Result<std::unique_ptr<toolkit::Driver>> {
    auto text = toolkit::TextEngine::Create();
    if (!text) return fault::Fail(text.error());
    return std::unique_ptr<toolkit::Driver>(new NoWindows(std::move(*text)));
  };
  const std::string report =
      "The window could not open on this computer. It needs a graphics driver that supports OpenGL.\n\n"
      "What the system reported:\nX11: no display here\n\n"
      "Install or update the graphics driver, or turn on 3D acceleration if this is a virtual machine. The command "
      "line tool, vesk, does the same work without a window.";
  EXPECT_EQ(Run({"-catalogue"}, p), 1);
  // One attempt per run, handed the launch as it was given, so that a second start can repeat the
  // same arguments.
  ASSERT_EQ(again_.size(), 1u);
  EXPECT_EQ(again_[0].given, (Args{"-catalogue"}));
  EXPECT_EQ(err_, report + "\n");
  EXPECT_TRUE(desktop_.boxes.empty());

  // Unheard, the same words come in a box as well.
  err_.clear();
  desktop_.heard = false;
  // The renderer's sentence comes first because it is written before the driver is made. It gets
  // no box, being the not-shipped kind, so the report's box is the only one.
  EXPECT_EQ(Run({"-software-gl"}, p), 1);
  EXPECT_EQ(err_,
            "No software renderer comes with the window on this system, so -software-gl changes nothing here.\n" +
                report + "\n");
  EXPECT_EQ(desktop_.boxes, (std::vector<std::string>{"Brinmoor|" + report}));

  // A second start that ran ends this one with its code.
  p.again = [](const Launch&, const Words&) -> fault::Result<int> { return 5; };
  EXPECT_EQ(Run({}, p), 5);
}

// The size and place the window opens at on a screen, from the size kept
// (or none kept): cut to the room a centred window has inside the work area,
// never below the least size (an 800 by 600 screen under wine), placed
// centred, or at the monitor's top-left where it is larger than that.
TEST(SizeOnScreen, TheKeptSizeFitsTheScreenAndNeverGoesBelowTheLeast) {
  const fs::path folder = fs::temp_directory_path() / ("vesk-gui-size-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  struct Case {
    const char* what;
    kept::Display screen;
    kept::Size stored;  // 0 by 0: nothing kept
    kept::Size size;
    bool changed;
    kept::Position at;
  };
  // The work area's place is given relative to its monitor and added to the monitor's own, so a
  // row for a second monitor states its offset once.
  const auto screen = [](kept::Size monitor, kept::Size work, kept::Position work_at = {0, 0},
                         kept::Position monitor_at = {0, 0}) {
    return kept::Display{monitor, monitor_at, work, {monitor_at.x + work_at.x, monitor_at.y + work_at.y}};
  };
  // On 1024 by 768 with 40 units taken at the bottom, a centred window keeps 40 clear at the top
  // as well: 768 less 80 is 688, standing at 40. With the bar of 30 at the top, 720 less 60 is
  // 660. On 1280 by 700 the room would be 620, which is raised to the least height of 660 and
  // stands at 20, half of the 40 left over.
  const Case cases[] = {
      {"nothing kept, a large screen", screen({1920, 1080}, {1920, 1040}), {}, kept::Opening, false, {400, 150}},
      {"kept, a large screen", screen({2560, 1440}, {2560, 1400}), {1600, 1000}, {1600, 1000}, false, {480, 220}},
      {"nothing kept, 800x600 with a taskbar", screen({800, 600}, {800, 560}), {}, kept::Least, true, {0, 0}},
      {"kept below the least, 800x600", screen({800, 600}, {800, 560}), {640, 560}, kept::Least, true, {0, 0}},
      {"kept, 800x600 off the origin", screen({800, 600}, {800, 600}, {0, 0}, {1920, 0}), {1400, 900}, kept::Least,
       true, {1920, 0}},
      {"kept, 1024x768 cut to its room", screen({1024, 768}, {1024, 728}), {1120, 780}, {1024, 688}, true, {0, 40}},
      {"kept, a bar at the top", screen({1280, 720}, {1280, 690}, {0, 30}), {1200, 700}, {1200, 660}, true, {40, 30}},
      {"cut to a room below the least height", screen({1280, 700}, {1280, 660}), {1200, 690}, {1200, 660}, true, {40, 20}},
      {"the least size on a screen just as large", screen({1000, 660}, {1000, 660}), {}, kept::Least, true, {0, 0}},
      {"no screen known", screen({0, 0}, {0, 0}), {1200, 800}, {1200, 800}, false, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = folder / "preferences";
    // Without this a row that keeps nothing would read the size stored by the row before.
    fs::remove(file);
    auto prefs = toolkit::Preferences::Open(file);
    ASSERT_TRUE(prefs) << prefs.error().Text();
    if (c.stored.width > 0) {
      ASSERT_TRUE((*prefs)->SetFloat(std::string(kept::WidthKey), c.stored.width));
      ASSERT_TRUE((*prefs)->SetFloat(std::string(kept::HeightKey), c.stored.height));
    }
    // The store is given a bare pointer, so the preferences must stay alive beside it until the
    // end of the loop body.
    const kept::Store store = kept::New(prefs->get(), folder.string());
    const kept::Size asked = openingSize(store);
    const auto [size, changed] = sizeOnScreen(asked, c.screen);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(changed, c.changed);
    // Checked apart from the expected size, so a wrong figure in a row can't hide a size below the
    // least.
    EXPECT_GE(size.width, kept::Least.width);
    EXPECT_GE(size.height, kept::Least.height);
    EXPECT_EQ(placeOnScreen(size, c.screen), c.at);
  }
  fs::remove_all(folder);
}

// Without causes the heading goes too, and an empty renderer sentence leaves no blank paragraph
// behind.
TEST(Report, NotOpenedLeavesOutWhatIsEmpty) {
  const Words english = englishWords();
  const std::string body = english("window.not-opened.body"), todo = english("window.not-opened.do");
  EXPECT_EQ(notOpened(english, {}, ""), body + "\n\n" + todo);
  EXPECT_EQ(notOpened(english, {"a", "b"}, "The renderer."),
            body + "\n\nWhat the system reported:\na\nb\n\nThe renderer.\n\n" + todo);
}

TEST(Report, ACrashIsAnInternalDefect) {
  EXPECT_EQ(crashMessage(std::make_exception_ptr(std::runtime_error("boom"))),
            "internal defect: the run stopped unexpectedly: boom\n"
            "report this together with the command that produced it");
  // Of 250 characters the first 200 are kept and the cut is marked, while the line asking for a
  // report still follows.
  const std::string longer(250, 'x');
  EXPECT_EQ(crashMessage(std::make_exception_ptr(std::runtime_error(longer))),
            "internal defect: the run stopped unexpectedly: " + std::string(200, 'x') +
                "... (shortened)\nreport this together with the command that produced it");
}

}  // namespace
}  // namespace vesk::guientry
