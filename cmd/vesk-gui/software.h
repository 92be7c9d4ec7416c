// The software renderer: loading it on request, and the second start with it
// when the first showing gave no window. The decisions take the system's
// name, the file checks and the process start as values, so that every
// system's road can be followed on any.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cmd/vesk-gui/launch.h"
#include "internal/fault/fault.h"

namespace vesk::guientry {

namespace fs = std::filesystem;

// The system this build is for: "windows", "linux", ...
std::string_view buildSystem();

// Why no second start was made; each is told by its mark, also when wrapped.
extern const fault::Mark AlreadySoftware;  // text "software-gl"
extern const fault::Mark NotShipped;       // text: the system's name
extern const fault::Mark NotBeside;        // text: the missing file's path
extern const fault::Mark NotReadable;      // wraps the cause
extern const fault::Mark StartFailed;      // wraps the cause
fault::Error alreadySoftware();
fault::Error notShipped(std::string system);
fault::Error notBeside(std::string path);
fault::Error notReadable(fault::Error cause);
fault::Error startFailed(fault::Error cause);

// How the start-up went with the software renderer.
struct Renderer {
  bool asked = false;
  std::optional<fault::Error> loaded;  // the failure of loading it
  bool software() const { return asked && !loaded; }
};

// Loads the renderer when the launch asks for it and says how that went as
// one line on channel.
Renderer rendererFor(const Launch& asked, const Words& text, const Writer& channel,
                     const std::function<fault::Status()>& load);

struct Beside;
// What loading the renderer needs of the process.
struct Loading {
  std::string system;
  // Whether the renderer's files are there, asked before anything is loaded;
  // none loads them without asking.
  std::function<Beside(const fs::path& dir)> beside;
  std::function<fault::Status(const std::string& name, const std::string& value)> setEnv;
  std::function<fault::Status(const fs::path& file)> loadLibrary;
};
fault::Status loadSoftwareRenderer(const fs::path& dir, const Loading& with);
// Beside the running program, with this process's facilities: a file of it
// that is not there is NotBeside, one that cannot be looked at NotReadable.
fault::Status loadRendererBeside();

// The folder of the running program.
fault::Result<fs::path> executableDir();
// A path as UTF-8 text (on Windows not in the code page of the day).
std::string utf8(const fs::path& path);
// The two renderer files in the "opengl" folder, in loading order.
std::array<fs::path, 2> softwareFiles(const fs::path& exeDir);

// A file's information: 0 when it was read, ENOENT when the file is not there.
using Stat = std::function<std::error_code(const fs::path&)>;
struct Beside {
  std::string missing;  // the first renderer file that is not there
  std::optional<fault::Error> failure;
};
Beside rendererBeside(const fs::path& dir, const Stat& stat);
// The same with the file system's own information.
Beside besideThisProgram(const fs::path& dir);

// The arguments of the second start: the given ones with "-software-gl"
// ahead of any "--", after which the child would read it as an argument.
std::vector<std::string> withSoftwareGL(std::vector<std::string> given);

struct SecondAttempt {
  Launch asked;
  std::string system;
  std::function<fault::Result<fs::path>()> executableDir;
  std::function<Beside(const fs::path&)> beside;
  std::function<fault::Result<int>(const std::vector<std::string>&)> start;
  Writer note;
  Words text;

  // The child's exit code, or why no second start was made.
  fault::Result<int> Try() const;
};
SecondAttempt secondAttemptFor(const Launch& asked, const Words& text, const Writer& note);

// The environment of the second start: this one with GALLIUM_DRIVER set to
// llvmpipe, any earlier value of it taken out.
std::vector<std::string> childEnvironment(const char* const* environment);
// Runs the program with the arguments and the environment, with this
// process's standard streams, to its end: its exit code (-1 when it has none).
fault::Result<int> runToEnd(const fs::path& program, const std::vector<std::string>& args,
                            const std::vector<std::string>& environment);
// The running program again with the arguments.
fault::Result<int> startAgain(const std::vector<std::string>& args);
#ifdef _WIN32
// The command line that gives the program and the arguments back, each
// exactly, to a program that splits its line as the C runtime does.
std::wstring commandLine(const fs::path& program, const std::vector<std::string>& args);
#endif

// The failure's text trimmed, with every full stop at its end taken off.
std::string withoutFullStop(const fault::Error& failure);
// The first "%s" of the pattern filled.
std::string fill(std::string pattern, std::string_view value);
// What the start-up says of the renderer it was asked for: drawing with it,
// none for this system, its file not beside the program, not readable, or
// not loaded.
std::string loadingSentence(const Words& text, const std::optional<fault::Error>& loaded);
// What the window-did-not-open message says of the renderer; may be empty.
std::string rendererSentence(const Words& text, const fault::Error& why, const std::optional<fault::Error>& loaded);

}  // namespace vesk::guientry
