// vesk-gui.exe under wine with the software renderer of its "opengl" folder:
// asked for with -software-gl it draws its first screen through that
// renderer; a first start whose OpenGL refuses starts the window again with
// -software-gl after the arguments it was given; a folder without
// opengl32.dll is named in the message, with the file's full path. Runs only
// when the tests are pointed at the Windows build (scripts/windows-test);
// VESK_REFUSING_GL names an opengl32.dll that refuses every pixel format.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cmd/vesk-gui/drive_test.h"
#include "internal/adapter/i18n/i18n.h"
#include "internal/gui/paint/icon.h"

namespace vesk::guitest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using toolkit::Bitmap;

std::string Text(const char* key) {
  const auto& english = i18n::English();
  EXPECT_TRUE(english.has_value());
  return english ? english->T(key) : std::string();
}

std::string Filled(std::string format, const std::string& with) {
  const auto at = format.find("%s");
  if (at != std::string::npos) format.replace(at, 2, with);
  return format;
}

// The files the process has mapped, one path to a line.
std::string MapsOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The processes whose command line holds the word, with their command lines.
std::vector<std::pair<pid_t, std::string>> ProcessesWith(const std::string& word) {
  std::vector<std::pair<pid_t, std::string>> found;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(e.path() / "cmdline", std::ios::binary);
    std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (char& c : line) c = c == '\0' ? ' ' : c;
    if (line.find(word) != std::string::npos) found.emplace_back(std::stoi(name), line);
  }
  return found;
}

class SoftwareRenderer : public OneWindow {
 protected:
  SoftwareRenderer() : OneWindow("vesk-gui-software-e2e") {}

  void SetUp() override {
    OneWindow::SetUp();
    if (!UnderWine() || FromEnvironment("VESK_REFUSING_GL").empty()) {
      GTEST_SKIP() << "VESK_GUI_UNDER_TEST and VESK_REFUSING_GL name the Windows build's files";
    }
    exe_ = FromEnvironment("VESK_GUI_UNDER_TEST");
    shipped_ = fs::path(exe_).parent_path() / "opengl";
  }

  // A folder of the program's own: a copy of vesk-gui.exe, an OpenGL that
  // refuses beside it where a load by name finds it first, and the opengl
  // folder with the named renderer files.
  fs::path ProgramWith(const std::vector<std::string>& renderer) {
    const fs::path folder = home_ / "program";
    fs::create_directories(folder / "opengl");
    fs::copy_file(exe_, folder / "vesk-gui.exe");
    fs::copy_file(FromEnvironment("VESK_REFUSING_GL"), folder / "opengl32.dll");
    for (const auto& file : renderer) fs::copy_file(shipped_ / file, folder / "opengl" / file);
    return folder;
  }

  std::string exe_;
  fs::path shipped_;
};

// Wine prefers its own opengl32 for that name; the override makes the
// shipped one answer, as the loaded file does on Windows.
constexpr const char* kShippedAnswers = "WINEDLLOVERRIDES=opengl32=n,b";

TEST_F(SoftwareRenderer, DrawsTheFirstScreenThroughTheShippedRenderer) {
  window_ = Driven::Launch(home_, {"-software-gl"}, {kShippedAnswers});
  ASSERT_TRUE(window_) << "no window appeared";
  Shell("xdotool mousemove 5 5");
  // The first screen, Quick value, open: its bar in the sidebar.
  Bitmap first;
  EXPECT_TRUE(window_->Until([](const Bitmap& s) { return Is(s, 1, 113, paint::Ink("mark.current")); }, first, kPatience));
  first = Idle(*window_);
  Driven::Keep(first, "software-first");
  // The files that draw it: the two of the folder (whose renderer string,
  // read by the renderer's own test, is "softpipe").
  const std::string maps = MapsOf(window_->Pid());
  EXPECT_NE(maps.find((shipped_ / "libgallium_wgl.dll").string()), std::string::npos);
  EXPECT_NE(maps.find((shipped_ / "opengl32.dll").string()), std::string::npos);
  // Nothing of the host's OpenGL, which wine's own opengl32 would bring.
  EXPECT_EQ(maps.find("libGLX"), std::string::npos);
  EXPECT_EQ(maps.find("_dri.so"), std::string::npos);
  // About says how the window is drawn: the sidebar's fifth row.
  window_->Press("Tab", 5);
  window_->Key("space");
  Bitmap about;
  EXPECT_TRUE(window_->Until([](const Bitmap& s) { return Is(s, 1, 645, paint::Ink("mark.current")); }, about, kPatience))
      << "About did not open";
  Driven::Keep(Idle(*window_), "software-about");
  ASSERT_TRUE(window_->AskToClose());
  const Ran r = window_->End();
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find(Text("window.software.drawing")), std::string::npos) << r.err;
}

// The first start gets no window from the OpenGL beside it and starts the
// program again with its own arguments and -software-gl after them: the
// window that opens shows the catalogue, as -catalogue asked.
TEST_F(SoftwareRenderer, ASecondStartOpensTheWindowTheFirstCouldNot) {
  const fs::path program = ProgramWith({"libgallium_wgl.dll", "opengl32.dll"});
  window_ = Driven::Launch(home_, {"-catalogue"}, {kShippedAnswers}, (program / "vesk-gui.exe").string());
  ASSERT_TRUE(window_) << "no window appeared";
  const Bitmap shot = window_->Settled();
  Driven::Keep(shot, "software-second-start-catalogue");
  // Two processes of the program: the first waits for the second, whose
  // arguments are the first's and then -software-gl.
  const std::string mine = home_.filename().string();
  const auto both = ProcessesWith(mine);
  std::vector<std::string> lines;
  for (const auto& [pid, line] : both) lines.push_back(line);
  ASSERT_EQ(both.size(), 2u) << testing::PrintToString(lines);
  bool second = false;
  for (auto line : lines) {
    while (line.ends_with(' ')) line.pop_back();  // wine pads the arguments
    second = second || line.ends_with("vesk-gui.exe -catalogue -software-gl");
  }
  EXPECT_TRUE(second) << testing::PrintToString(lines);
  ASSERT_TRUE(window_->AskToClose());
  const Ran r = window_->End();
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find(Text("window.software.again")), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(Text("window.software.drawing")), std::string::npos) << r.err;
  EXPECT_EQ(ProcessesWith(mine).size(), 0u);
}

// -software-gl with no opengl folder beside the program: said once, as the
// file that is not there (not in the loader's words, which name the path
// twice), and the window opens on the system's OpenGL, its About saying so.
TEST_F(SoftwareRenderer, AskedForAndNotBesideTheProgramIsSaidOnce) {
  const fs::path program = home_ / "bare";
  fs::create_directories(program);
  fs::copy_file(exe_, program / "vesk-gui.exe");
  window_ = Driven::Launch(home_, {"-software-gl"}, {}, (program / "vesk-gui.exe").string());
  ASSERT_TRUE(window_) << "no window appeared";
  Shell("xdotool mousemove 5 5");
  Bitmap shot;
  EXPECT_TRUE(window_->Until([](const Bitmap& s) { return Is(s, 1, 113, paint::Ink("mark.current")); }, shot))
      << "the first screen was not marked";
  window_->Press("Tab", 5);
  window_->Key("space");
  EXPECT_TRUE(window_->Until([](const Bitmap& s) { return Is(s, 1, 645, paint::Ink("mark.current")); }, shot))
      << "About did not open";
  Driven::Keep(Idle(*window_), "software-not-beside-about");
  ASSERT_TRUE(window_->AskToClose());
  const Ran r = window_->End();
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string missing = Driven::PathOf(program / "opengl" / "libgallium_wgl.dll");
  const std::string said = Filled(Text("window.software.not-beside"), missing);
  const size_t at = r.err.find(said);
  EXPECT_NE(at, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(said, at + 1), std::string::npos) << "said twice: " << r.err;
  EXPECT_EQ(r.err.find("input/output"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(Text("window.software.again")), std::string::npos) << r.err;
}

// No opengl32.dll in the folder: no second start, and the message names the
// missing file with its full path.
TEST_F(SoftwareRenderer, AMissingOpengl32IsNamedWithItsFullPath) {
  const fs::path program = ProgramWith({"libgallium_wgl.dll"});
  Started s = Driven::StartProgram(home_, {}, {kShippedAnswers}, (program / "vesk-gui.exe").string());
  const Ran r = Finish(s, kPatience);
  EXPECT_EQ(r.code, 1) << r.err;
  const std::string missing = Driven::PathOf(program / "opengl" / "opengl32.dll");
  EXPECT_NE(r.err.find(Filled(Text("window.software.not-beside"), missing)), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(Text("window.not-opened.body")), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(Text("window.software.again")), std::string::npos) << r.err;
}

}  // namespace
}  // namespace vesk::guitest
