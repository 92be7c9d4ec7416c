/*
 * Drives the toolkit's application services and checks what comes back: functions posted to the
 * drawing thread, preferences, the configuration folder, web addresses, translations, failure
 * logs, the application record and the default theme. Tests that need an application make a
 * headless one, whose lifetime decides what CurrentApp answers. Those that depend on the
 * environment set the variables themselves before they ask. Files go to folders named after the
 * process, which the tests remove at their end.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "internal/gui/toolkit/headless.h"

namespace vesk::toolkit {
namespace {

namespace fs = std::filesystem;

// The process id keeps two runs at the same time apart. Whatever an earlier process with the same
// id left there is deleted first, so the caller starts with an empty folder and removes it when
// done.
fs::path TempFolder(const std::string& name) {
  const fs::path p = fs::temp_directory_path() / ("vesk-toolkit-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

TEST(Services, FunctionsPostedFromEightThreadsAllRunOnTheDrawingThread) {
  auto h = NewHeadless("dev.halvex.vesk", {100, 100});
  ASSERT_TRUE(h) << h.error().Text();
  const auto drawing = std::this_thread::get_id();
  constexpr int kThreads = 8, kEach = 200;
  int ran = 0;  // touched on the drawing thread only
  int elsewhere = 0;
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        ASSERT_TRUE(RunOnMain([&] {
          if (std::this_thread::get_id() != drawing) ++elsewhere;
          // The count reaches 8 * 200 = 1600 only in the last function, so the window closes once
          // and no posted function is still waiting when Run returns. That is also why the
          // functions may hold references to the test's locals.
          if (++ran == kThreads * kEach) h->window->Close();
        }));
      }
    });
  }
  h->app->Run();  // returns once the last function has closed the window
  // A std::thread destroyed while still joinable ends the program, so the posters are joined
  // before the checks.
  for (auto& p : posters) p.join();
  EXPECT_EQ(ran, kThreads * kEach);
  EXPECT_EQ(elsewhere, 0);
}

#ifdef _WIN32
constexpr const char* kConfigHome = "APPDATA";
#else
constexpr const char* kConfigHome = "XDG_CONFIG_HOME";
#endif

// Saved again and again over the file before: on Windows a plain rename
// refuses to replace it.
TEST(Services, PreferencesSurviveARestart) {
  const fs::path config = TempFolder("prefs");
  ASSERT_EQ(::setenv(kConfigHome, config.string().c_str(), 1), 0);
  // Backslashes, a tab and a newline: characters a text store has to escape if the value is to
  // come back unchanged.
  const std::string folder = "C:\\Users\\ana\\data\tnew\nline";
  {
    // The inner scope ends this application before the second one is made, so the values read
    // below come from the disk and not from its memory.
    auto h = NewHeadless("dev.halvex.vesk", {100, 100});
    ASSERT_TRUE(h);
    auto prefs = h->app->GetPreferences();
    ASSERT_TRUE(prefs) << prefs.error().Text();
    ASSERT_TRUE((*prefs)->SetFloat("windowWidth", 1024.5f));
    // 0.1 has no exact binary form. The equality check after the restart therefore holds only if
    // writing and reading give back the very same float.
    ASSERT_TRUE((*prefs)->SetFloat("windowHeight", 0.1f));
    ASSERT_TRUE((*prefs)->SetString("lastFolder", folder));
    // Set and then removed, so that the fallback "none" after the restart shows the removal was
    // stored as well.
    ASSERT_TRUE((*prefs)->SetString("gone", "soon"));
    ASSERT_TRUE((*prefs)->Remove("gone"));
    EXPECT_EQ(*h->app->StorageRoot(), config / "dev.halvex.vesk");
  }
  auto h = NewHeadless("dev.halvex.vesk", {100, 100});
  ASSERT_TRUE(h);
  auto prefs = h->app->GetPreferences();
  ASSERT_TRUE(prefs);
  EXPECT_EQ((*prefs)->Float("windowWidth"), 1024.5f);
  EXPECT_EQ((*prefs)->Float("windowHeight"), 0.1f);
  EXPECT_EQ((*prefs)->String("lastFolder"), folder);
  EXPECT_EQ((*prefs)->String("gone", "none"), "none");
  EXPECT_EQ((*prefs)->Float("lastFolder", -1), -1);  // a text is no number
  // Only the store itself is left in the folder: no temporary file.
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(config / "dev.halvex.vesk")) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, (std::vector<std::string>{"preferences"}));
  fs::remove_all(config);
}

#ifdef _WIN32
TEST(Services, ConfigurationFolder) {
  const char* was = std::getenv("APPDATA");
  // Copied at once, since setting the variable may invalidate the pointer from getenv. Unset and
  // empty both end up as an empty string here, and in either case the variable stays unset
  // afterwards.
  const std::string kept = was ? was : "";
  ::setenv("APPDATA", "C:\\Users\\ana\\AppData\\Roaming", 1);
  auto got = ConfigFolder();
  ASSERT_TRUE(got) << got.error().Text();
  EXPECT_EQ(got->string(), "C:\\Users\\ana\\AppData\\Roaming");
  ::unsetenv("APPDATA");
  // Without the variable the call fails rather than making up a folder.
  EXPECT_FALSE(ConfigFolder());
  if (!kept.empty()) ::setenv("APPDATA", kept.c_str(), 1);
}
#else
TEST(Services, ConfigurationFolder) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* want;
  };
  // An absolute XDG_CONFIG_HOME is taken as it stands and HOME plays no part. An empty one counts
  // as unset, so the answer is HOME with .config added.
  const Case cases[] = {{"/x/conf", "/home/a", "/x/conf"},
                        {"relative/conf", "/home/a", "/home/a/.config"},  // a relative one is ignored
                        {"", "/home/a", "/home/a/.config"}};
  for (const auto& c : cases) {
    ::setenv("XDG_CONFIG_HOME", c.xdg, 1);
    ::setenv("HOME", c.home, 1);
    auto got = ConfigFolder();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->string(), c.want);
  }
}

#endif

TEST(Services, OnlyWebAddressesAreOpened) {
  struct Case {
    const char* address;
    bool taken;
  };
  const Case cases[] = {
      {"https://example.org/support", true},
      {"HTTP://example.org", true},
      {"mailto:help@example.org", true},
      {"https://example.org/a b;$(reboot)", true},  // one argument, never read by a shell
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"--help", false},
      {"-https://example.org", false},
      {"https:/example.org", false},
      {"https://", false},
      {"mailto:", false},
      {"https://example.org/\nx", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckWebAddress(c.address).has_value(), c.taken) << c.address;
}

#ifndef _WIN32
TEST(Services, TheBrowserGetsTheAddressAsItsOneArgument) {
  const fs::path bin = TempFolder("browser");
  const fs::path said = bin / "said";
  {
    std::ofstream s(bin / "fake-open");
    // The shell's printf repeats its format for each argument, so the file gets two lines: the
    // number of arguments, then the first one.
    s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << said.string() << "\"\n";
  }
  {
    std::ofstream s(bin / "fake-fail");
    s << "#!/bin/sh\nexit 3\n";
  }
  ::chmod((bin / "fake-open").c_str(), 0755);
  ::chmod((bin / "fake-fail").c_str(), 0755);
  // The folder comes first so that the scripts are found by their bare names. The fallback covers
  // an unset PATH, where getenv gives null and no string can be built from it.
  const std::string path = bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  ::setenv("PATH", path.c_str(), 1);

  // A shell would split this at the space and run the touch, leaving a file named "owned". Its
  // absence below shows that no shell read the address.
  const std::string address = "https://example.org/a b;$(touch " + (bin / "owned").string() + ")";
  ASSERT_TRUE(OpenWithProgram("fake-open", address));
  // Read as soon as the call returns, so OpenWithProgram has to wait for the program to end. The
  // exit code reported further down needs that too.
  std::ifstream in(said);
  std::string count, arg;
  std::getline(in, count);
  std::getline(in, arg);
  EXPECT_EQ(count, "1");
  EXPECT_EQ(arg, address);
  EXPECT_FALSE(fs::exists(bin / "owned"));

  auto failed = OpenWithProgram("fake-fail", "https://example.org");
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().Text().find("exit code 3"), std::string::npos) << failed.error().Text();
  // The address is refused even though the program exists and would succeed.
  EXPECT_FALSE(OpenWithProgram("fake-open", "file:///etc/passwd"));
  EXPECT_FALSE(OpenWithProgram("no-such-program-here", "https://example.org"));
  fs::remove_all(bin);
}

#endif

TEST(Services, WordsPerLocale) {
  ASSERT_TRUE(AddTranslationsForLocale("pl", R"({"Cancel": "Anuluj", "Open": "Otw\u00f3rz", "Quit": "Zako\u0144cz"})"));
  ASSERT_TRUE(AddTranslationsForLocale("pl-PL", R"({"Cancel":"Anuluj teraz"})"));
  struct Case {
    const char* locale;
    const char* word;
    const char* want;
  };
  const Case cases[] = {
      {"pl-PL", "Cancel", "Anuluj teraz"},  // the locale before its language
      {"pl-PL", "Open", "Otwórz"},          // then the language
      {"pl", "Quit", "Zakończ"},
      {"de-DE", "Cancel", "Cancel"},        // nobody says: the word itself
      {"pl-PL", "Yes", "Yes"},
  };
  for (const auto& c : cases) EXPECT_EQ(LocalizeFor(c.locale, c.word), c.want) << c.locale << " " << c.word;
  // In turn: nothing at all, an array instead of an object, a value that is no string, an object
  // left open, text after the end, and a bare control character inside a string.
  for (const char* bad : {"", "[]", R"({"a": 1})", R"({"a": "b")", R"({"a": "b"} x)", "{\"a\": \"\x01\"}"}) {
    EXPECT_FALSE(AddTranslationsForLocale("xx", bad)) << bad;
  }
#ifdef _WIN32
  // The person's setting, not the variables of a POSIX shell.
  const std::string own = SystemLocale();
  ::setenv("LANG", "pl_PL.UTF-8", 1);
  EXPECT_EQ(SystemLocale(), own);
  EXPECT_TRUE(std::regex_match(own, std::regex("[a-z]{2,3}(-[A-Za-z0-9]+)*"))) << own;
  EXPECT_EQ(Localize("Open"), LocalizeFor(own, "Open"));
#else
  ::setenv("LANG", "pl_PL.UTF-8", 1);
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  // The encoding is dropped and the underscore becomes a hyphen, which is the form the
  // translations were added under. LC_ALL and LC_MESSAGES are cleared above because they take
  // precedence over LANG.
  EXPECT_EQ(SystemLocale(), "pl-PL");
  EXPECT_EQ(Localize("Cancel"), "Anuluj teraz");
  ::setenv("LANG", "C", 1);
  // "C" names no language, so English is the answer.
  EXPECT_EQ(SystemLocale(), "en");
#endif
}

TEST(Services, FailuresAreLoggedWithTheirCause) {
  std::vector<std::string> lines;
  LogSink old = SetLogSink([&](std::string_view l) { lines.emplace_back(l); });
  LogFailure("the window system failed (GLFW error 65543)", "GLX: No GLXFBConfigs returned");
  // Put back before the first check: a failed ASSERT returns at once, and the sink would then
  // still point at the vector this test owned.
  SetLogSink(std::move(old));
  ASSERT_EQ(lines.size(), 2u);
  const auto at = lines[1].find("Cause:");
  ASSERT_NE(at, std::string::npos);
  // "Cause:" is six characters long, so the rest begins with the space after it.
  EXPECT_EQ(lines[1].substr(at + 6), " GLX: No GLXFBConfigs returned");
}

TEST(Services, ApplicationRecord) {
  auto h = NewHeadless("dev.halvex.vesk", {100, 100});
  ASSERT_TRUE(h);
  EXPECT_EQ(CurrentApp(), h->app.get());
  EXPECT_EQ(h->app->Identifier(), "dev.halvex.vesk");
  h->app->SetIcon({"lentils.svg", "<svg/>"});
  EXPECT_EQ(h->app->Icon().name, "lentils.svg");
  int told = 0;
  h->app->AddSettingsListener([&] { ++told; });
  // Changes one colour and one size and hands everything else to the default theme, so the checks
  // below can tell whose answer they got.
  class Loud : public Theme {
   public:
    Color ColorOf(std::string_view name, Variant v) const override {
      return name == "background" ? Color{1, 2, 3, 255} : DefaultTheme()->ColorOf(name, v);
    }
    FontResource Font(TextStyle s) const override { return DefaultTheme()->Font(s); }
    SvgResource Icon(std::string_view n) const override { return DefaultTheme()->Icon(n); }
    float SizeOf(std::string_view n) const override { return n == "padding" ? 0 : DefaultTheme()->SizeOf(n); }
  };
  h->app->SetTheme(std::make_shared<Loud>());
  EXPECT_EQ(told, 1);
  EXPECT_EQ(CurrentTheme().ColorOf(ColorBackground, Variant::Dark), (Color{1, 2, 3, 255}));
  // A zero from the theme is an answer in its own right, not a missing size to be filled in.
  EXPECT_EQ(CurrentTheme().SizeOf(SizePadding), 0);
  h->app->GetClipboard().SetContent("copied");
  EXPECT_EQ(h->app->GetClipboard().Content(), "copied");
  // Assigning an empty Headless lets go of the application while h itself stays valid; CurrentApp
  // must then give null, not a stale pointer.
  h.value() = Headless{};
  EXPECT_EQ(CurrentApp(), nullptr);
}

TEST(Services, DefaultThemeAnswersEveryNameTheToolkitAsksFor) {
  const auto theme = DefaultTheme();
  for (auto name : {ColorBackground, ColorForeground, ColorForegroundOnError, ColorDisabled, ColorPlaceholder,
                    ColorError, ColorSuccess, ColorWarning, ColorInputBackground, ColorInputBorder, ColorSeparator,
                    ColorHover, ColorSelection, ColorHeaderBackground, ColorMenuBackground, ColorOverlayBackground,
                    ColorButton, ColorPrimary, ColorFocus, ColorShadow, ColorPressed, ColorScrollBar}) {
    // Alpha tells a known name from an unknown one: a name the theme lacks gets a fully
    // transparent colour, as checked below.
    EXPECT_GT(theme->ColorOf(name, Variant::Dark).a, 0) << name;
  }
  EXPECT_EQ(theme->ColorOf("no such colour", Variant::Dark).a, 0);
  for (auto name : {SizeText, SizeHeadingText, SizeSubHeadingText, SizeCaptionText, SizeInnerPadding,
                    SizeLineSpacing, SizeSeparator, SizeInputBorder, SizeInputRadius, SizeSelectionRadius,
                    SizeScrollBar, SizeScrollBarSmall, SizeScrollBarRadius}) {
    EXPECT_GT(theme->SizeOf(name), 0) << name;
  }
  // With all three styles asked for, monospace and bold decide the face and italic is dropped.
  EXPECT_EQ(theme->Font({.bold = true, .italic = true, .monospace = true}).name, "IBMPlexMono-SemiBold.ttf");
  EXPECT_FALSE(theme->Font({}).bytes.empty());
  const auto icon = theme->Icon(IconArrowDropDown);
  EXPECT_NE(icon.content.find("<svg"), std::string::npos);
  // The placeholder must already have been replaced by a real colour.
  EXPECT_EQ(icon.content.find("currentColor"), std::string::npos);
  EXPECT_TRUE(theme->Icon("no such icon").content.empty());
}

}  // namespace
}  // namespace vesk::toolkit
