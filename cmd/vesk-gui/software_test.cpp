/*
 * Checks when the window starts itself again with the software renderer, how the renderer's files
 * are found and loaded, and what the user is told of it. The table tests replace the disk, the
 * loader and the child process with lambdas, so Windows paths and failures can be tried on any
 * system. A loop feeds each row in, then compares the result with the row, often beside a log of
 * what the lambdas were asked to do. Errors are told apart by their mark through fault::Is and by
 * their exact text. The tests near the end start real children through runToEnd and startAgain.
 */
#include "cmd/vesk-gui/software.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "cmd/vesk-gui/words.h"

namespace vesk::guientry {
namespace {

using Args = std::vector<std::string>;

fault::Error Cause(std::string text) { return fault::New(fault::Kind::IO, std::move(text)); }

// The key itself, with the place of "%s" shown for the patterns.
std::string KeyWords(std::string_view key) {
  const std::string k(key);
  // These are the keys whose sentence carries a detail. A new key with a place for one has to be
  // added here, or the detail will not show in what the tests compare.
  if (k == "window.software.not-loaded" || k == "window.software.not-beside" ||
      k == "window.software.not-readable" || k == "window.software.start-failed") {
    return k + " <%s>";
  }
  return k;
}

// Each row fills a SecondAttempt with fixed answers and calls Try once. A row expects either a
// code, which is what the child returned, or a reason, and startedWith shows whether the start
// callback was reached at all.
TEST(SecondAttempt, DecidesWhetherToStartAgain) {
  struct Case {
    std::string name;
    bool softwareGL;
    std::string system;
    Args given;
    // The text of the error the folder lookup gives; when unset, the lookup answers C:\v.
    std::optional<std::string> dirFailure;
    Beside beside;
    // What the start callback returns. Rows that must stop earlier hold zero here, so a start made
    // by mistake would show up as a code where a reason is expected.
    fault::Result<int> started;
    // The outcome: a code, or the reason's mark and text.
    std::optional<int> code;
    // Points at the mark the error must carry, and is null in the rows that expect a code. It is
    // followed only when code is unset.
    const fault::Mark* reason;
    std::string reasonText;
    Args startedWith;  // empty when no start was made
  };
  const fault::Result<int> zero = 0;
  // A child's code is passed on as it is, so 3 stays 3 and the unknown code -1 still counts as a
  // result, not as an error. Only a start that failed turns into StartFailed. For the given flags
  // "-catalogue", "--" the child gets "-catalogue", "-software-gl", "--".
  const Case cases[] = {
      {"this run had the flag", true, "windows", {"-software-gl"}, {}, {}, zero, {}, &AlreadySoftware,
       "software-gl", {}},
      {"no renderer for the system", false, "linux", {}, {}, {}, zero, {}, &NotShipped, "linux", {}},
      {"own folder unknown", false, "windows", {}, "readlink: no such file or directory", {}, zero, {},
       &StartFailed, "readlink: no such file or directory", {}},
      {"renderer file unreadable", false, "windows", {}, {}, {"", Cause("stat C:\\v\\opengl\\opengl32.dll: denied")},
       zero, {}, &NotReadable, "stat C:\\v\\opengl\\opengl32.dll: denied", {}},
      {"renderer file missing", false, "windows", {}, {}, {"C:\\v\\opengl\\opengl32.dll", {}}, zero, {}, &NotBeside,
       "C:\\v\\opengl\\opengl32.dll", {}},
      {"started and closed", false, "windows", {"-catalogue"}, {}, {}, zero, 0, nullptr, "",
       {"-catalogue", "-software-gl"}},
      {"the child's own code", false, "windows", {}, {}, {}, fault::Result<int>(3), 3, nullptr, "",
       {"-software-gl"}},
      {"the child's code unknown", false, "windows", {}, {}, {}, fault::Result<int>(-1), -1, nullptr, "",
       {"-software-gl"}},
      {"the flag goes before the end of the flags", false, "windows", {"-catalogue", "--"}, {}, {}, zero, 0,
       nullptr, "", {"-catalogue", "-software-gl", "--"}},
      {"the child did not start", false, "windows", {"--"}, {}, {},
       fault::Fail(Cause("start C:\\v\\vesk-gui.exe: access denied")), {}, &StartFailed,
       "start C:\\v\\vesk-gui.exe: access denied", {"-software-gl", "--"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string noted;
    Args startedWith;
    SecondAttempt a;
    a.asked.softwareGL = c.softwareGL;
    a.asked.given = c.given;
    a.system = c.system;
    // The lambdas hold c, noted and startedWith by reference, which is sound because Try runs
    // within the same turn of the loop.
    a.executableDir = [&]() -> fault::Result<fs::path> {
      if (c.dirFailure) return fault::Fail(Cause(*c.dirFailure));
      return fs::path("C:\\v");
    };
    a.beside = [&](const fs::path& dir) {
      EXPECT_EQ(dir, fs::path("C:\\v"));
      return c.beside;
    };
    a.start = [&](const Args& args) {
      startedWith = args;
      return c.started;
    };
    a.note = [&](std::string_view b) { noted += b; };
    a.text = KeyWords;
    const auto got = a.Try();
    EXPECT_EQ(startedWith, c.startedWith);
    // The notice is due once whenever a start is attempted, so it is also expected in the row
    // where the child did not start. A row that stops earlier must say nothing.
    EXPECT_EQ(noted, c.startedWith.empty() ? "" : "window.software.again\n");
    if (c.code) {
      ASSERT_TRUE(got) << got.error().Text();
      EXPECT_EQ(*got, *c.code);
    } else {
      ASSERT_FALSE(got);
      EXPECT_TRUE(fault::Is(got.error(), *c.reason));
      EXPECT_EQ(got.error().Text(), c.reasonText);
      // Still told apart once wrapped.
      EXPECT_TRUE(fault::Is(fault::Wrap(fault::Kind::Runtime, got.error(), "no window"), *c.reason));
    }
  }
}

#ifdef _WIN32
// Beside this test program the build placed the renderer: only a run that
// had it already makes no second start (another would start the tests again).
TEST(SecondAttempt, OnWindowsARunWithTheRendererMakesNoFurtherStart) {
  Launch asked;
  asked.softwareGL = true;
  // Any notice at all fails the test, since nothing may be announced when no start follows.
  const auto got = secondAttemptFor(asked, KeyWords, [](std::string_view) { ADD_FAILURE() << "nothing is said"; })
                       .Try();
  ASSERT_FALSE(got);
  EXPECT_TRUE(fault::Is(got.error(), AlreadySoftware));
  EXPECT_EQ(buildSystem(), "windows");
}
#else
// Uses the real callbacks from secondAttemptFor, so the refusal has to come before a child is
// started. The error's text is just the system's name, and the last check ties this branch to
// builds that call themselves "linux".
TEST(SecondAttempt, OnThisSystemNoSecondStartIsMade) {
  Launch asked;
  const auto got = secondAttemptFor(asked, KeyWords, [](std::string_view) { ADD_FAILURE() << "nothing is said"; })
                       .Try();
  ASSERT_FALSE(got);
  EXPECT_TRUE(fault::Is(got.error(), NotShipped));
  EXPECT_EQ(got.error().Text(), buildSystem());
  EXPECT_EQ(buildSystem(), "linux");
}
#endif

TEST(RendererBeside, FindsTheFirstFileThatIsNotThere) {
  const fs::path dir = "/opt/vesk";
  const std::string first = (dir / "opengl" / "libgallium_wgl.dll").string();
  const std::string second = (dir / "opengl" / "opengl32.dll").string();
  struct Case {
    // What the file check answers for libgallium_wgl.dll and for opengl32.dll; a default
    // error_code means the file is there.
    std::error_code forFirst, forSecond;
    // At most one of these is filled: missing for a file that does not exist, failure for a check
    // that went wrong in another way.
    std::string missing, failure;
  };
  const auto none = std::error_code();
  const auto gone = std::make_error_code(std::errc::no_such_file_or_directory);
  const auto denied = std::make_error_code(std::errc::permission_denied);
  // The first problem decides. With both files gone only libgallium_wgl.dll is named, and when
  // that one is denied the search ends as a failure, though the second file is gone too.
  const Case cases[] = {
      {none, none, "", ""},
      {gone, none, first, ""},
      {none, gone, second, ""},
      {gone, gone, first, ""},
      {denied, gone, "", "stat " + first + ": permission denied"},
      {none, denied, "", "stat " + second + ": permission denied"},
  };
  for (const auto& c : cases) {
    Args asked;
    const Beside b = rendererBeside(dir, [&](const fs::path& p) {
      asked.push_back(p.string());
      // Any path other than the first gets the second file's answer; the exact paths are pinned by
      // the texts expected in missing and failure.
      return p.string() == first ? c.forFirst : c.forSecond;
    });
    EXPECT_EQ(b.missing, c.missing);
    EXPECT_EQ(b.failure ? b.failure->Text() : "", c.failure);
    EXPECT_EQ(asked.front(), first);
  }
}

TEST(LoadSoftwareRenderer, SetsTheDriverThenLoadsBothFilesInOrder) {
  struct Case {
    std::string system;
    bool envFails;
    std::string failingFile;  // file name whose load fails
    Args want;                // what was done, in order
    std::string failure;
  };
  // Each step runs only if the one before it succeeded: a failed setenv leaves both files alone,
  // and a failed libgallium_wgl.dll keeps opengl32.dll from being tried. On "linux" not even the
  // variable is set.
  const Case cases[] = {
      {"windows", false, "", {"GALLIUM_DRIVER=llvmpipe", "libgallium_wgl.dll", "opengl32.dll"}, ""},
      {"windows", false, "libgallium_wgl.dll", {"GALLIUM_DRIVER=llvmpipe", "libgallium_wgl.dll"},
       "cannot load libgallium_wgl.dll"},
      {"windows", false, "opengl32.dll", {"GALLIUM_DRIVER=llvmpipe", "libgallium_wgl.dll", "opengl32.dll"},
       "cannot load opengl32.dll"},
      {"windows", true, "", {"GALLIUM_DRIVER=llvmpipe"}, "setenv: invalid argument"},
      {"linux", false, "", {}, "linux"},
  };
  for (const auto& c : cases) {
    Args done;
    // The beside callback keeps its default here, and the rows expect the load to go ahead without
    // it.
    Loading with;
    with.system = c.system;
    with.setEnv = [&](const std::string& n, const std::string& v) -> fault::Status {
      // Logged before the failure is returned, so a step that fails still appears in want as the
      // last thing done.
      done.push_back(n + "=" + v);
      if (c.envFails) return fault::Fail(Cause("setenv: invalid argument"));
      return {};
    };
    with.loadLibrary = [&](const fs::path& file) -> fault::Status {
      EXPECT_EQ(file.parent_path(), fs::path("/opt/vesk/opengl"));
      done.push_back(file.filename().string());
      if (file.filename() == c.failingFile) return fault::Fail(Cause("cannot load " + c.failingFile));
      return {};
    };
    const auto got = loadSoftwareRenderer("/opt/vesk", with);
    EXPECT_EQ(done, c.want);
    EXPECT_EQ(got ? "" : got.error().Text(), c.failure);
    // The text "linux" alone would not prove the reason, so the mark is checked as well.
    if (c.system != "windows") {
      EXPECT_TRUE(!got && fault::Is(got.error(), NotShipped));
    }
  }
}

// Asked for before anything is loaded: a file that is not there is named
// once, as the file the window looks for, not in the loader's words.
TEST(LoadSoftwareRenderer, LooksForTheFilesBeforeLoadingAny) {
  struct Case {
    Beside beside;
    const fault::Mark* mark;  // none: both loaded
    std::string said;
  };
  // The second error ends in a full stop and the catalogue's sentence brings its own, yet only one
  // is expected after "access is denied".
  const Case cases[] = {
      {{"C:\\v\\opengl\\libgallium_wgl.dll", {}}, &NotBeside,
       "The software renderer was not tried, because C:\\v\\opengl\\libgallium_wgl.dll is not there. The window "
       "looks for libgallium_wgl.dll and opengl32.dll from Mesa in a folder named opengl beside vesk-gui.exe."},
      {{"", Cause("stat C:\\v\\opengl\\opengl32.dll: access is denied.")}, &NotReadable,
       "The software renderer was not tried, because a file of it beside the program could not be read: stat "
       "C:\\v\\opengl\\opengl32.dll: access is denied. Check who may read the opengl folder beside vesk-gui.exe."},
      {{"", {}}, nullptr, "This window is drawn by the software renderer from the opengl folder beside the program, not "
                          "by the graphics driver. Everything works, and drawing is slower."},
  };
  for (const auto& c : cases) {
    Args done;
    Loading with;
    with.system = "windows";
    with.beside = [&](const fs::path& dir) {
      // The callback is handed the program's folder, not the opengl folder inside it.
      EXPECT_EQ(dir, fs::path("/opt/vesk"));
      return c.beside;
    };
    with.setEnv = [&](const std::string& n, const std::string& v) -> fault::Status {
      done.push_back(n + "=" + v);
      return {};
    };
    with.loadLibrary = [&](const fs::path& file) -> fault::Status {
      done.push_back(file.filename().string());
      return {};
    };
    const auto got = loadSoftwareRenderer("/opt/vesk", with);
    // Turns the status into the form the sentence functions take: an empty optional means the
    // renderer was loaded.
    const std::optional<fault::Error> loaded = got ? std::nullopt : std::optional<fault::Error>(got.error());
    EXPECT_EQ(loadingSentence(englishWords(), loaded), c.said);
    if (c.mark) {
      ASSERT_TRUE(loaded);
      EXPECT_TRUE(fault::Is(*loaded, *c.mark));
      EXPECT_TRUE(done.empty()) << "nothing is set or loaded";
      // The window that still did not open says the same of it.
      EXPECT_EQ(rendererSentence(englishWords(), alreadySoftware(), loaded), c.said);
    } else {
      // With both files found, the steps and their order are the same as in the test above.
      EXPECT_EQ(done, (Args{"GALLIUM_DRIVER=llvmpipe", "libgallium_wgl.dll", "opengl32.dll"}));
    }
  }
}

TEST(RendererFor, LoadsOnlyWhenAskedAndSaysHowItWent) {
  const Words english = englishWords();
  struct Case {
    bool asked;
    // The error the load callback returns; when unset, the load succeeds.
    std::optional<fault::Error> loadFails;
    std::string said;
    bool software;
  };
  // A failed load is told to the user but does not stop the window: rendererFor still returns a
  // Renderer, whose software() is false. What it says ends with a line break, which the
  // catalogue's text lacks.
  const Case cases[] = {
      {false, {}, "", false},
      {true, {}, english("window.software.drawing") + "\n", true},
      {true, notShipped("linux"),
       "No software renderer comes with the window on this system, so -software-gl changes nothing here.\n", false},
      {true, Cause("LoadLibrary C:\\v\\opengl\\libgallium_wgl.dll: The specified module could not be found."),
       "The software renderer from the opengl folder beside the program could not be loaded: LoadLibrary "
       "C:\\v\\opengl\\libgallium_wgl.dll: The specified module could not be found.\n",
       false},
  };
  for (const auto& c : cases) {
    Launch l;
    l.softwareGL = c.asked;
    std::string said;
    int loads = 0;
    const Renderer r = rendererFor(l, english, [&](std::string_view b) { said += b; }, [&]() -> fault::Status {
      ++loads;
      if (c.loadFails) return fault::Fail(*c.loadFails);
      return {};
    });
    EXPECT_EQ(said, c.said);
    // Without the flag the loader must not be touched at all; with it, one call is made, even when
    // that call fails.
    EXPECT_EQ(loads, c.asked ? 1 : 0);
    // asked keeps what the user wanted, whatever came of it, while software() is true only after a
    // load that worked.
    EXPECT_EQ(r.asked, c.asked);
    EXPECT_EQ(r.software(), c.software);
  }
}

TEST(RendererSentence, NamesWhyNoSecondStartHelped) {
  struct Case {
    fault::Error why;
    // How loading went in this run, read in the rows where the run already had the flag: an error
    // means it was not loaded, and none means it was loaded and still did not help.
    std::optional<fault::Error> loaded;
    std::string want;
  };
  // NotShipped gives an empty sentence whether it is the reason itself or the load error behind
  // AlreadySoftware. Closing stops and spaces are taken off the detail, so "fork: no memory..."
  // arrives as "fork: no memory".
  const Case cases[] = {
      {notBeside("C:\\v\\opengl\\opengl32.dll"), {}, "window.software.not-beside <C:\\v\\opengl\\opengl32.dll>"},
      {notReadable(Cause("stat x: access is denied. ")), {}, "window.software.not-readable <stat x: access is denied>"},
      {startFailed(Cause("fork: no memory...")), {}, "window.software.start-failed <fork: no memory>"},
      {notShipped("linux"), {}, ""},
      {alreadySoftware(), notShipped("linux"), ""},
      {alreadySoftware(), Cause("cannot load opengl32.dll."), "window.software.not-loaded <cannot load opengl32.dll>"},
      {alreadySoftware(), {}, "window.software.did-not-help"},
      // A reason wrapped on its way is still found.
      {fault::Wrap(fault::Kind::Runtime, notBeside("/v/opengl/x.dll"), "no window"), {},
       "window.software.not-beside </v/opengl/x.dll>"},
  };
  for (const auto& c : cases) EXPECT_EQ(rendererSentence(KeyWords, c.why, c.loaded), c.want) << c.why.Text();
}

TEST(RendererSentence, InTheWordsOfTheCatalogue) {
  const Words english = englishWords();
  // Compares whole sentences with the real catalogue, so changing its wording means changing this
  // text too.
  EXPECT_EQ(rendererSentence(english, notBeside("C:\\v\\opengl\\opengl32.dll"), {}),
            "The software renderer was not tried, because C:\\v\\opengl\\opengl32.dll is not there. The window looks "
            "for libgallium_wgl.dll and opengl32.dll from Mesa in a folder named opengl beside vesk-gui.exe.");
  EXPECT_EQ(loadingSentence(english, Cause("could not load...")),
            "The software renderer from the opengl folder beside the program could not be loaded: could not load.");
}

// Only stops at the end go: the one inside "v1.2" stays, and a text of nothing but stops becomes
// empty.
TEST(WithoutFullStop, TrimsThenDropsEveryClosingStop) {
  const std::pair<std::string, std::string> cases[] = {
      {"the module could not be found.", "the module could not be found"},
      {"  it stopped...  ", "it stopped"},
      {"v1.2 is old", "v1.2 is old"},
      {"...", ""},
      {". a .", ". a "},  // trimmed before the stops are taken, not after
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(withoutFullStop(Cause(in)), want) << in;
}

// By convention "--" ends the flags, so a flag put after it would be taken for a plain argument.
TEST(WithSoftwareGL, GoesBeforeTheEndOfTheFlags) {
  const std::pair<Args, Args> cases[] = {
      {{}, {"-software-gl"}},
      {{"-catalogue"}, {"-catalogue", "-software-gl"}},
      {{"--"}, {"-software-gl", "--"}},
      {{"-catalogue", "--"}, {"-catalogue", "-software-gl", "--"}},
  };
  for (const auto& [given, want] : cases) EXPECT_EQ(withSoftwareGL(given), want);
}

// Both GALLIUM_DRIVER entries are dropped and a single new one goes last. GALLIUM_DRIVERS stays,
// which shows that the whole name is compared and not just its beginning.
TEST(ChildEnvironment, GalliumDriverIsReplacedNotAdded) {
  const char* env[] = {"HOME=/root", "GALLIUM_DRIVER=softpipe", "GALLIUM_DRIVERS=x", "PATH=/bin",
                       "GALLIUM_DRIVER=zink", nullptr};
  EXPECT_EQ(childEnvironment(env),
            (Args{"HOME=/root", "GALLIUM_DRIVERS=x", "PATH=/bin", "GALLIUM_DRIVER=llvmpipe"}));
  const char* empty[] = {nullptr};
  EXPECT_EQ(childEnvironment(empty), (Args{"GALLIUM_DRIVER=llvmpipe"}));
}

#ifndef _WIN32
TEST(RunToEnd, GivesTheChildsExitCode) {
  // A null list is taken as an empty environment, so the children here see only the driver
  // setting.
  const auto env = childEnvironment(nullptr);
  auto seven = runToEnd("/bin/sh", {"-c", "exit 7"}, env);
  ASSERT_TRUE(seven) << seven.error().Text();
  EXPECT_EQ(*seven, 7);
  // $$ is the shell's own process id, so the shell kills itself and leaves no exit code. That is
  // still a result, -1, and not an error.
  auto killed = runToEnd("/bin/sh", {"-c", "kill -9 $$"}, env);
  ASSERT_TRUE(killed) << killed.error().Text();
  EXPECT_EQ(*killed, -1);
  auto sees = runToEnd("/bin/sh", {"-c", "test \"$GALLIUM_DRIVER\" = llvmpipe"}, env);
  ASSERT_TRUE(sees);
  EXPECT_EQ(*sees, 0);
  // A program that cannot be started is an error, unlike one that starts and ends badly.
  auto missing = runToEnd("/no/such/program", {}, env);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().Text(), "start /no/such/program: no such file or directory");
}
#endif

// Run only as the child of the test below.
TEST(StartAgain, DISABLED_ChildSeesTheSoftwareDriver) {
  const char* driver = std::getenv("GALLIUM_DRIVER");
  ASSERT_NE(driver, nullptr);
  EXPECT_STREQ(driver, "llvmpipe");
}

TEST(StartAgain, RunsThisProgramAgainWithTheDriverReplaced) {
  // Gives this process another driver first, so the child can find llvmpipe only if startAgain
  // replaced the inherited value.
  ASSERT_EQ(::setenv("GALLIUM_DRIVER", "softpipe", 1), 0);
#ifdef _WIN32
  ::SetEnvironmentVariableW(L"GALLIUM_DRIVER", L"softpipe");
#endif
  // The filter picks only the disabled test above. Without it the child would run this test as
  // well and start a further child in its turn. The first flag is needed because gtest otherwise
  // skips names that begin with DISABLED_.
  auto code = startAgain({"--gtest_also_run_disabled_tests", "--gtest_filter=StartAgain.DISABLED_*"});
  ::unsetenv("GALLIUM_DRIVER");
  // The variable is removed before the first ASSERT, which would leave the function and let the
  // setting reach later tests.
  ASSERT_TRUE(code) << code.error().Text();
  EXPECT_EQ(*code, 0);
}

}  // namespace
}  // namespace vesk::guientry
