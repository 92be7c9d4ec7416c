/*
 * Gets the window drawn by a software renderer, either in this process or by running the program a
 * second time. A launch that asks for it goes through rendererFor, whose load step checks the
 * system and the files before it touches the environment or loads a library. When no window
 * opened, SecondAttempt::Try makes similar checks and then starts the program again with the flag
 * added. Failures travel as marked errors, and loadingSentence and rendererSentence pick the words
 * from those marks. System calls come in as functions, so the decisions themselves run on every
 * system.
 */
#include "cmd/vesk-gui/software.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "internal/text/text.h"

namespace vesk::guientry {

const fault::Mark AlreadySoftware{"already software"};
const fault::Mark NotShipped{"not shipped"};
const fault::Mark NotBeside{"not beside"};
const fault::Mark NotReadable{"not readable"};
const fault::Mark StartFailed{"start failed"};

// Try, loadSoftwareRenderer and sameName compare against the exact text "windows", so that
// spelling has to stay the same in all of them.
std::string_view buildSystem() {
#if defined(_WIN32)
  return "windows";
#elif defined(__APPLE__)
  return "darwin";
#elif defined(__linux__)
  return "linux";
#else
  return "unknown";
#endif
}

fault::Error alreadySoftware() {
  return fault::New(fault::Kind::Runtime, "software-gl").Marked(AlreadySoftware);
}
fault::Error notShipped(std::string system) {
  return fault::New(fault::Kind::Runtime, std::move(system)).Marked(NotShipped);
}
fault::Error notBeside(std::string path) { return fault::New(fault::Kind::Runtime, std::move(path)).Marked(NotBeside); }
// The cause is kept as the wrapped error, where CauseText finds it, and the wrap adds no words of
// its own.
fault::Error notReadable(fault::Error cause) {
  return fault::Wrap(fault::Kind::Runtime, std::move(cause), "").Marked(NotReadable);
}
fault::Error startFailed(fault::Error cause) {
  return fault::Wrap(fault::Kind::Runtime, std::move(cause), "").Marked(StartFailed);
}

namespace {

// The failure the mark was put on, along the chain.
const fault::Error* Find(const fault::Error& err, const fault::Mark& mark) {
  // Gives back the marked link itself, since for NotBeside the callers need its own message, the
  // bare path, without anything an outer wrap added.
  for (const fault::Error* e = &err; e != nullptr; e = e->Unwrap()) {
    if (e->Is(mark)) return e;
  }
  return nullptr;
}

// Windows takes names of the environment in any case.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Only ASCII letters are folded, and only on Windows; elsewhere names that differ in case are
    // different variables.
    if (buildSystem() == "windows") {
      if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
      if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    }
    if (x != y) return false;
  }
  return true;
}

std::string CauseText(const fault::Error& marked) {
  return marked.Unwrap() != nullptr ? withoutFullStop(*marked.Unwrap()) : withoutFullStop(marked);
}

}  // namespace

// A failed load does not stop the start-up: it is reported on channel and kept in loaded, so that
// rendererSentence can still explain it later. When not asked, load is never called and nothing is
// written.
Renderer rendererFor(const Launch& asked, const Words& text, const Writer& channel,
                     const std::function<fault::Status()>& load) {
  Renderer r;
  if (!asked.softwareGL) return r;
  r.asked = true;
  if (auto ok = load(); !ok) r.loaded = ok.error();
  channel(loadingSentence(text, r.loaded) + "\n");
  return r;
}

fault::Status loadSoftwareRenderer(const fs::path& dir, const Loading& with) {
  if (with.system != "windows") return fault::Fail(notShipped(with.system));
  if (with.beside) {
    // The system would name a missing DLL twice and as an input failure.
    const Beside b = with.beside(dir);
    if (b.failure) return fault::Fail(notReadable(*b.failure));
    if (!b.missing.empty()) return fault::Fail(notBeside(b.missing));
  }
  // Set before the libraries come in, so that the renderer finds its driver choice already made.
  if (auto ok = with.setEnv("GALLIUM_DRIVER", "llvmpipe"); !ok) return ok;
  for (const auto& file : softwareFiles(dir)) {
    // The first failure ends the loading and is passed on as it came; GALLIUM_DRIVER stays set.
    if (auto ok = with.loadLibrary(file); !ok) return ok;
  }
  return {};
}

std::string utf8(const fs::path& path) {
  const std::u8string u = path.u8string();
  return std::string(u.begin(), u.end());
}

std::array<fs::path, 2> softwareFiles(const fs::path& exeDir) {
  // The order also decides which file is reported: with both gone, rendererBeside names
  // libgallium_wgl.dll.
  return {exeDir / "opengl" / "libgallium_wgl.dll", exeDir / "opengl" / "opengl32.dll"};
}

Beside rendererBeside(const fs::path& dir, const Stat& stat) {
  for (const auto& file : softwareFiles(dir)) {
    const std::error_code ec = stat(file);
    if (!ec) continue;
    if (ec == std::errc::no_such_file_or_directory) return {utf8(file), std::nullopt};
    // Any other error means the file could not be looked at, which must not be told as missing.
    return {"", fault::System("stat " + utf8(file), ec.value())};
  }
  return {};
}

std::vector<std::string> withSoftwareGL(std::vector<std::string> given) {
  auto at = std::find(given.begin(), given.end(), "--");
  // Without a "--" the search ends at end() and the flag is appended. With -catalogue -- x the
  // result is -catalogue -software-gl -- x.
  given.insert(at, "-software-gl");
  return given;
}

fault::Result<int> SecondAttempt::Try() const {
  // Ends the chain of starts: the child carries the flag, so if it gets no window either it stops
  // here and starts no third process.
  if (asked.softwareGL) return fault::Fail(alreadySoftware());
  if (system != "windows") return fault::Fail(notShipped(system));
  auto dir = executableDir();
  if (!dir) return fault::Fail(startFailed(dir.error()));
  const Beside b = beside(*dir);
  if (b.failure) return fault::Fail(notReadable(*b.failure));
  if (!b.missing.empty()) return fault::Fail(notBeside(b.missing));
  // Said before the start, because startAgain returns only when the child has ended.
  note(text("window.software.again") + "\n");
  auto code = start(withSoftwareGL(asked.given));
  if (!code) return fault::Fail(startFailed(code.error()));
  // A child that ran and failed is still a result here; only a start that could not be made is an
  // error.
  return *code;
}

Beside besideThisProgram(const fs::path& dir) {
  return rendererBeside(dir, [](const fs::path& p) {
    std::error_code ec;
    (void)fs::status(p, ec);
    return ec;
  });
}

SecondAttempt secondAttemptFor(const Launch& asked, const Words& text, const Writer& note) {
  SecondAttempt a;
  a.asked = asked;
  a.system = std::string(buildSystem());
  a.executableDir = [] { return executableDir(); };
  a.beside = besideThisProgram;
  a.start = startAgain;
  a.note = note;
  a.text = text;
  return a;
}

std::vector<std::string> childEnvironment(const char* const* environment) {
  static constexpr std::string_view kName = "GALLIUM_DRIVER=";
  std::vector<std::string> out;
  for (const char* const* e = environment; e != nullptr && *e != nullptr; ++e) {
    const std::string_view entry(*e);
    // The compared name includes the "=", so GALLIUM_DRIVER=softpipe is dropped while
    // GALLIUM_DRIVER_X=1 stays. Entries shorter than the name differ in length and are kept.
    if (sameName(entry.substr(0, std::min(entry.size(), kName.size())), kName)) continue;
    out.emplace_back(entry);
  }
  out.emplace_back("GALLIUM_DRIVER=llvmpipe");
  return out;
}

std::string withoutFullStop(const fault::Error& failure) {
  const std::string whole = failure.Text();
  std::string_view t = text::TrimSpace(whole);
  while (!t.empty() && t.back() == '.') t.remove_suffix(1);
  return std::string(t);
}

std::string fill(std::string pattern, std::string_view value) {
  // Replaces once and does not scan again, so a "%s" inside a path stays as it is. A pattern
  // without one comes back unchanged.
  if (const size_t at = pattern.find("%s"); at != std::string::npos) pattern.replace(at, 2, value);
  return pattern;
}

std::string loadingSentence(const Words& text, const std::optional<fault::Error>& loaded) {
  if (!loaded) return text("window.software.drawing");
  if (fault::Is(*loaded, NotShipped)) return text("window.software.not-shipped");
  if (const fault::Error* e = Find(*loaded, NotBeside)) return fill(text("window.software.not-beside"), e->message());
  if (const fault::Error* e = Find(*loaded, NotReadable)) {
    return fill(text("window.software.not-readable"), CauseText(*e));
  }
  // What remains is a failure to set the variable or to load a library.
  return fill(text("window.software.not-loaded"), withoutFullStop(*loaded));
}

// why is the reason Try gave, while loaded is how loading went in this process. The marks on why
// are looked at first; loaded counts only when this process was itself asked for the renderer.
std::string rendererSentence(const Words& text, const fault::Error& why, const std::optional<fault::Error>& loaded) {
  if (const fault::Error* e = Find(why, NotBeside)) return fill(text("window.software.not-beside"), e->message());
  if (const fault::Error* e = Find(why, NotReadable)) return fill(text("window.software.not-readable"), CauseText(*e));
  if (const fault::Error* e = Find(why, StartFailed)) return fill(text("window.software.start-failed"), CauseText(*e));
  // Covers NotShipped: where no renderer exists for the system, the message leaves it out, and the
  // next line does the same when the flag was given there.
  if (!fault::Is(why, AlreadySoftware)) return "";
  if (loaded && fault::Is(*loaded, NotShipped)) return "";
  if (loaded) return loadingSentence(text, loaded);
  return text("window.software.did-not-help");
}

}  // namespace vesk::guientry
