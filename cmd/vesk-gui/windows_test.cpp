// The start-up's Windows forms, called for real: the second start's command
// line and environment as the child reads them, the renderer's loading, the
// wheel setting and the console.
#include <shellapi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cmd/vesk-gui/desktop.h"
#include "cmd/vesk-gui/software.h"
#include "internal/adapter/winapi/winapi.h"

namespace vesk::guientry {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kAwkward = {
    "plain", "two words", "", "say \"hi\"", "trailing\\", "in\\\\side", "end \\\"quoted\\\"", "tab\there",
    "zażółć 𝄞", "\\\\server\\share\\", "-software-gl",
};

// The child's side of the second start: run as a process of its own by the
// test below, it writes what it was given into the file it is told.
TEST(ChildSide, WritesWhatItWasGiven) {
  const char* report = std::getenv("VESK_CHILD_REPORT");
  if (report == nullptr) GTEST_SKIP() << "only as the child of SecondStart";
  int n = 0;
  wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &n);
  std::ofstream out(fs::path(winapi::Wide(report)), std::ios::binary);
  for (int i = 1; i < n; ++i) out << winapi::Narrow(args[i]) << "\n";
  ::LocalFree(args);
  const char* driver = std::getenv("GALLIUM_DRIVER");
  out << "crt:" << (driver ? driver : "(none)") << "\n";
  wchar_t system[64] = {};
  ::GetEnvironmentVariableW(L"GALLIUM_DRIVER", system, 64);
  out << "system:" << winapi::Narrow(system) << "\n";
  out.close();
  std::exit(41);
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SecondStart, TheChildGetsEveryArgumentExactlyTheDriverAndItsCodeComesBack) {
  const auto dir = executableDir();
  ASSERT_TRUE(dir) << dir.error().Text();
  const fs::path self = *dir / "vesk_guientry_test.exe";
  ASSERT_TRUE(fs::exists(self)) << utf8(self);
  const fs::path report = fs::temp_directory_path() / ("vesk-second-start-" + std::to_string(::GetCurrentProcessId()));
  std::vector<std::string> args{"--gtest_filter=ChildSide.*"};
  args.insert(args.end(), kAwkward.begin(), kAwkward.end());
  // An earlier value of the driver, in another case, gives way.
  const std::string entries[] = {"Gallium_Driver=softpipe", "VESK_CHILD_REPORT=" + utf8(report), "SYSTEMROOT=C:\\windows"};
  std::vector<const char*> env;
  for (const auto& e : entries) env.push_back(e.c_str());
  env.push_back(nullptr);
  const auto code = runToEnd(self, args, childEnvironment(env.data()));
  ASSERT_TRUE(code) << code.error().Text();
  EXPECT_EQ(*code, 41);
  std::string want;
  for (size_t i = 0; i < args.size(); ++i) want += args[i] + "\n";
  EXPECT_EQ(ReadAll(report), want + "crt:llvmpipe\nsystem:llvmpipe\n");
  fs::remove(report);
}

TEST(SecondStart, AProgramThatIsNotThereIsAFailureNamingIt) {
  const auto code = runToEnd("C:\\vesk-nowhere\\vesk-gui.exe", {}, {});
  ASSERT_FALSE(code);
  EXPECT_NE(code.error().Text().find("C:\\vesk-nowhere\\vesk-gui.exe"), std::string::npos) << code.error().Text();
}

TEST(SecondStart, TheCommandLineSplitsBackIntoTheArguments) {
  const std::wstring line = commandLine(L"C:\\Program Files\\vesk\\vesk-gui.exe", kAwkward);
  int n = 0;
  wchar_t** split = ::CommandLineToArgvW(line.c_str(), &n);
  ASSERT_NE(split, nullptr);
  ASSERT_EQ(n, static_cast<int>(kAwkward.size()) + 1) << winapi::Narrow(line);
  EXPECT_EQ(std::wstring(split[0]), L"C:\\Program Files\\vesk\\vesk-gui.exe");
  for (size_t i = 0; i < kAwkward.size(); ++i) EXPECT_EQ(winapi::Narrow(split[i + 1]), kAwkward[i]) << i;
  ::LocalFree(split);
}

// The build places the renderer beside the window, and so beside this test
// program: the driver is set for the renderer to read (through the C runtime
// as well as the system), and the module the GL loader asks for by name is
// then the one from the "opengl" folder. Without it, the first missing DLL is
// the failure, named by its path alone.
TEST(Renderer, LoadingSetsTheDriverAndTheFolderAnswersByName) {
  ::SetEnvironmentVariableW(L"GALLIUM_DRIVER", nullptr);
  ::_wputenv_s(L"GALLIUM_DRIVER", L"");
  const auto dir = executableDir();
  ASSERT_TRUE(dir);
  const auto loaded = loadRendererBeside();
  if (fs::exists(*dir / "opengl" / "libgallium_wgl.dll") && fs::exists(*dir / "opengl" / "opengl32.dll")) {
    ASSERT_TRUE(loaded) << loaded.error().Text();
    const HMODULE named = ::GetModuleHandleW(L"opengl32.dll");
    ASSERT_NE(named, nullptr);
    wchar_t where[MAX_PATH] = {};
    ::GetModuleFileNameW(named, where, MAX_PATH);
    EXPECT_TRUE(fs::equivalent(fs::path(where), *dir / "opengl" / "opengl32.dll")) << winapi::Narrow(where);
  } else {
    // Not there: said as the file looked for, before anything is set or loaded.
    ASSERT_FALSE(loaded);
    EXPECT_TRUE(fault::Is(loaded.error(), NotBeside)) << loaded.error().Text();
    EXPECT_EQ(loaded.error().Text(), utf8(*dir / "opengl" / "libgallium_wgl.dll"));
    return;
  }
  ASSERT_NE(std::getenv("GALLIUM_DRIVER"), nullptr);
  EXPECT_STREQ(std::getenv("GALLIUM_DRIVER"), "llvmpipe");
  wchar_t system[64] = {};
  EXPECT_GT(::GetEnvironmentVariableW(L"GALLIUM_DRIVER", system, 64), 0u);
  EXPECT_EQ(std::wstring(system), L"llvmpipe");
}

TEST(Desktop, TheWheelSettingIsAskedEachTime) {
  UINT before = 3;
  ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &before, 0);
  const auto desktop = thisDesktop();
  const struct {
    UINT set;
    int lines;
  } table[] = {{7, 7}, {0, 0}, {WHEEL_PAGESCROLL, -1}, {1, 1}};
  for (const auto& row : table) {
    ASSERT_TRUE(::SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, row.set, nullptr, 0)) << row.set;
    EXPECT_EQ(desktop->wheelLines(), row.lines) << row.set;
  }
  ::SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, before, nullptr, 0);
}

TEST(Desktop, StreamsAtHandAreHeardAndNothingIsAttached) {
  const auto console = thisDesktop()->speakThroughParentConsole();
  EXPECT_TRUE(console.heard);
  EXPECT_FALSE(console.release);
  EXPECT_TRUE(visibleDesktop());
}

// Started without standard error and without a console to attach to (the
// test's parent has none): nobody hears it.
TEST(Desktop, WithoutStandardErrorOrAParentConsoleNobodyHears) {
  const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
  ::FreeConsole();
  ::SetStdHandle(STD_ERROR_HANDLE, nullptr);
  const auto console = thisDesktop()->speakThroughParentConsole();
  ::SetStdHandle(STD_ERROR_HANDLE, err);
  EXPECT_FALSE(console.heard);
  EXPECT_FALSE(console.release);
}


// The child's side of the console test: started without streams of its own
// under a parent that has a console, it speaks through that console.
TEST(ChildSide, SpeaksThroughTheParentsConsole) {
  if (std::getenv("VESK_CHILD_CONSOLE") == nullptr) GTEST_SKIP() << "only as the child of Console";
  ::FreeConsole();
  ::SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
  ::SetStdHandle(STD_ERROR_HANDLE, nullptr);
  const auto console = thisDesktop()->speakThroughParentConsole();
  if (!console.heard || !console.release) std::exit(3);
  std::fputs("heard through the console\n", stderr);
  console.release();
  std::exit(0);
}

// A parent with a console starts a child that has no streams: the child
// attaches to the parent's console, is heard there and lets it go.
TEST(Console, AChildWithoutStreamsSpeaksThroughItsParentsConsole) {
  // A console of the test's own, not the one it may have been started with.
  ::FreeConsole();
  if (!::AllocConsole()) GTEST_SKIP() << "no console can be made here";
  const auto dir = executableDir();
  ASSERT_TRUE(dir);
  const fs::path self = *dir / "vesk_guientry_test.exe";
  std::wstring line = commandLine(self, {"--gtest_filter=ChildSide.SpeaksThroughTheParentsConsole"});
  ::SetEnvironmentVariableW(L"VESK_CHILD_CONSOLE", L"1");
  STARTUPINFOW start{};
  start.cb = sizeof(start);
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(::CreateProcessW(self.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &child));
  ::SetEnvironmentVariableW(L"VESK_CHILD_CONSOLE", nullptr);
  ::WaitForSingleObject(child.hProcess, 60000);
  DWORD code = 99;
  ::GetExitCodeProcess(child.hProcess, &code);
  ::CloseHandle(child.hThread);
  ::CloseHandle(child.hProcess);
  EXPECT_EQ(code, 0u);
  // The child said it was heard through an attached console (its code);
  // what it wrote is read back where the console keeps a screen (wine's
  // console without a window keeps none).
  const HANDLE screen = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (screen != INVALID_HANDLE_VALUE && ::GetConsoleScreenBufferInfo(screen, &info)) {
    std::wstring shown(static_cast<size_t>(info.dwSize.X) * 8, L' ');
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(screen, shown.data(), static_cast<DWORD>(shown.size()), {0, 0}, &read);
    EXPECT_NE(winapi::Narrow(shown.substr(0, read)).find("heard through the console"), std::string::npos)
        << winapi::Narrow(shown.substr(0, read));
  }
  if (screen != INVALID_HANDLE_VALUE) ::CloseHandle(screen);
  ::FreeConsole();
}

}  // namespace
}  // namespace vesk::guientry
