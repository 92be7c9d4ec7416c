// The software renderer shipped in the "opengl" folder, loaded under wine on
// this test's own X server by the Windows probe as the window loads it, must
// be the OpenGL that answers: Mesa's softpipe, not the host's renderer that
// wine's own opengl32 hands on, nor an OpenGL beside the program that refuses.
// Runs only when VESK_RENDERER_PROBE names the probe (vesk_renderer_probe.exe,
// with refusing/opengl32.dll beside it) and VESK_RENDERER_FOLDER the folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cmd/vesk-gui/process_test.h"

namespace {

namespace fs = std::filesystem;
using vesk::guitest::Environment;
using vesk::guitest::Quietly;
using vesk::guitest::Ran;
using vesk::guitest::RunProgram;

const char* const kWine = "/usr/lib/wine/wine64";
const char* const kServer = "/usr/lib/wine/wineserver";

// The path as a Windows program under wine reaches it.
std::string onDriveZ(const fs::path& p) {
  std::string out = "Z:" + p.string();
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

std::map<std::string, std::string> lines(const std::string& out) {
  std::map<std::string, std::string> said;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.ends_with('\r')) line.pop_back();  // the probe writes in text mode
    if (const auto at = line.find(": "); at != std::string::npos) said[line.substr(0, at)] = line.substr(at + 2);
  }
  return said;
}

class ShippedRenderer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* probe = std::getenv("VESK_RENDERER_PROBE");
    const char* folder = std::getenv("VESK_RENDERER_FOLDER");
    if (probe == nullptr || folder == nullptr || std::getenv("DISPLAY") == nullptr) return;
    probe_ = probe;
    folder_ = folder;
    // A prefix of its own, so that wine's desktop belongs to this display.
    char dir[] = "/tmp/vesk-renderer-wine.XXXXXX";
    if (::mkdtemp(dir) == nullptr) return;
    prefix_ = dir;
    if (const int code = Quietly(kWine, {"wineboot", "--init"}, wineEnvironment("")); code != 0) {
      ADD_FAILURE() << "wineboot ended with " << code;
    }
    // One server until the end, and the desktop started by a first window.
    Quietly(kServer, {"-p"}, wineEnvironment(""));
    Quietly(kWine, {probe_, onDriveZ(folder_)}, wineEnvironment(""));
  }

  static void TearDownTestSuite() {
    if (prefix_.empty()) return;
    Quietly(kServer, {"-k"}, wineEnvironment(""));
    std::error_code ec;
    fs::remove_all(prefix_, ec);
  }

  void SetUp() override {
    if (probe_.empty()) GTEST_SKIP() << "VESK_RENDERER_PROBE, VESK_RENDERER_FOLDER and DISPLAY are not all set";
    ASSERT_FALSE(prefix_.empty()) << "no wine prefix";
  }

  static std::vector<std::string> wineEnvironment(const std::string& overrides,
                                                  const std::vector<std::string>& extra = {}) {
    std::vector<std::string> env{"WINEPREFIX=" + prefix_, "WINEDEBUG=-all",
                                 "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d" + overrides};
    env.insert(env.end(), extra.begin(), extra.end());
    return Environment({"GALLIUM_DRIVER", "WAYLAND_DISPLAY"}, env);
  }

  static Ran probe(const std::string& overrides, const std::vector<std::string>& extra = {}) {
    return RunProgram(kWine, {probe_, onDriveZ(folder_)}, wineEnvironment(overrides, extra));
  }

  static inline std::string probe_, folder_, prefix_;
};

TEST_F(ShippedRenderer, AnswersAsTheProgramsOpenGL) {
  struct Case {
    const char* what;
    std::string overrides;
    std::vector<std::string> env;
  };
  // Wine prefers its own opengl32 for that name; the program's users on
  // Windows get the file that was loaded, which the override gives here.
  const Case cases[] = {
      {"loaded as the window loads it", ";opengl32=n,b", {}},
      {"with GALLIUM_DRIVER=llvmpipe from the start, as the second start has it", ";opengl32=n,b",
       {"GALLIUM_DRIVER=llvmpipe"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Ran r = probe(c.overrides, c.env);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    auto said = lines(r.out);
    EXPECT_EQ(said["loaded"], onDriveZ(fs::path(folder_) / "opengl32.dll")) << r.out;
    EXPECT_EQ(said["gallium"], onDriveZ(fs::path(folder_) / "libgallium_wgl.dll")) << r.out;
    EXPECT_EQ(said["renderer"], "softpipe") << r.out;
    EXPECT_NE(said["vendor"].find("Mesa"), std::string::npos) << r.out;
    // The window draws through OpenGL 2.1.
    int major = 0, minor = 0;
    ASSERT_EQ(std::sscanf(said["version"].c_str(), "%d.%d", &major, &minor), 2) << r.out;
    EXPECT_GE(major * 10 + minor, 21) << r.out;
    EXPECT_EQ(said["pixel"], "51 102 153") << r.out;
  }
}

// Without the override wine hands on the host's renderer: the renderer
// string is what tells the two apart.
TEST_F(ShippedRenderer, WinesOwnOpenGLIsNotIt) {
  const Ran r = probe("");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  auto said = lines(r.out);
  EXPECT_NE(said["renderer"], "softpipe") << r.out;
  EXPECT_FALSE(said["renderer"].empty()) << r.out;
}

// A first start that gets no window: an OpenGL that refuses lies beside the
// program, where a load by name finds it. The second start loads the shipped
// renderer by its path first, so the same load by name then finds that one.
TEST_F(ShippedRenderer, AnswersAlsoWhereTheSystemsOpenGLRefuses) {
  char made[] = "/tmp/vesk-renderer-refusing.XXXXXX";
  ASSERT_NE(::mkdtemp(made), nullptr);
  const fs::path program = made;
  fs::copy_file(probe_, program / "probe.exe");
  fs::copy_file(fs::path(probe_).parent_path() / "refusing" / "opengl32.dll", program / "opengl32.dll");
  const auto run = [&](const std::string& what) {
    return RunProgram(kWine, {(program / "probe.exe").string(), what}, wineEnvironment(";opengl32=n,b"));
  };

  const Ran first = run("--system");
  EXPECT_EQ(first.code, 2) << first.out << first.err;
  auto said = lines(first.out);
  EXPECT_EQ(said["loaded"], onDriveZ(program / "opengl32.dll")) << first.out;
  EXPECT_EQ(said["failed"].rfind("ChoosePixelFormat", 0), 0u) << first.out;

  const Ran second = run(onDriveZ(folder_));
  EXPECT_EQ(second.code, 0) << second.out << second.err;
  said = lines(second.out);
  EXPECT_EQ(said["loaded"], onDriveZ(fs::path(folder_) / "opengl32.dll")) << second.out;
  EXPECT_EQ(said["renderer"], "softpipe") << second.out;
  std::error_code ec;
  fs::remove_all(program, ec);
}

}  // namespace
