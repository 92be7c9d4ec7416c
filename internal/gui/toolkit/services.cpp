// Preferences, the log, the browser and the toolkit's words.
#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include "internal/fault/winerror.h"
#include "internal/text/wide.h"
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "internal/gui/toolkit/app.h"

#ifndef _WIN32
// POSIX leaves it to the program to declare this; posix_spawnp is given it so the child inherits
// the environment.
extern char** environ;
#endif

namespace vesk::toolkit {
namespace {

// The store has one entry a line with tabs between its fields, so tabs and line ends inside a key
// or text must not appear as themselves. The backslash is doubled so that Unescape can tell a
// written backslash from the start of an escape.
std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char n = s[++i];
    // Any other character after a backslash stands for itself, which is also how a doubled
    // backslash becomes one.
    out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
  }
  return out;
}

std::string Errno(int e) { return std::strerror(e); }

}  // namespace

fault::Result<std::unique_ptr<Preferences>> Preferences::Open(std::filesystem::path file) {
  std::unique_ptr<Preferences> p(new Preferences(std::move(file)));
  std::ifstream in(p->file_, std::ios::binary);
  if (!in) {
    std::error_code ec;
    // A file that is not there means an empty store. One that is there but cannot be opened is a
    // failure: taken as empty, it would be replaced by the next Save with all its entries lost.
    if (std::filesystem::exists(p->file_, ec)) {
      return fault::Fail(fault::New(fault::Kind::IO, "the preferences in " + p->file_.string() + " cannot be read"));
    }
    return p;
  }
  std::string line;
  while (std::getline(in, line)) {
    // Kind, key and value lie between the first two tabs and the line's end: for f, tab, scale,
    // tab, 1.5 the tabs are at 1 and 7, and the key is the 5 characters from 2.
    const size_t a = line.find('\t');
    const size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b == std::string::npos) continue;  // a torn or foreign line is dropped
    const std::string kind = line.substr(0, a);
    const std::string key = Unescape(std::string_view(line).substr(a + 1, b - a - 1));
    const std::string value = Unescape(std::string_view(line).substr(b + 1));
    if (kind == "f") {
      char* end = nullptr;
      const float f = std::strtof(value.c_str(), &end);
      // The number must fill the whole value: an empty one or 1.5x is dropped, and the key then
      // reads as its fallback.
      if (end == value.c_str() || *end != '\0') continue;
      p->values_[key] = Value{true, f, {}};
    } else if (kind == "s") {
      p->values_[key] = Value{false, 0, value};
    }
  }
  return p;
}

float Preferences::Float(const std::string& key, float fallback) const {
  std::lock_guard lock(mu_);
  const auto it = values_.find(key);
  // A key kept as text gives the fallback here, as a number does in String: nothing is converted.
  return it != values_.end() && it->second.is_float ? it->second.number : fallback;
}

std::string Preferences::String(const std::string& key, const std::string& fallback) const {
  std::lock_guard lock(mu_);
  const auto it = values_.find(key);
  return it != values_.end() && !it->second.is_float ? it->second.text : fallback;
}

fault::Status Preferences::SetFloat(const std::string& key, float value) {
  // The lock is held through Save, which reads the values and writes a temporary file whose name
  // is the same for all threads of the process. If Save fails, the new value still stands in
  // memory.
  std::lock_guard lock(mu_);
  values_[key] = Value{true, value, {}};
  return Save();
}

fault::Status Preferences::SetString(const std::string& key, const std::string& value) {
  std::lock_guard lock(mu_);
  values_[key] = Value{false, 0, value};
  return Save();
}

fault::Status Preferences::Remove(const std::string& key) {
  std::lock_guard lock(mu_);
  // Nothing was removed, so the file is not written again.
  if (values_.erase(key) == 0) return {};
  return Save();
}

// Written whole to a temporary file beside the store and renamed over it, so
// a crash leaves the old file or the new one, never half of one.
fault::Status Preferences::Save() const {
  const auto fail = [&](const std::string& what, int e) {
    return fault::Fail(fault::New(fault::Kind::IO, "the preferences could not be kept in " + file_.string() + ": " +
                                                       what + ": " + Errno(e)));
  };
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  if (ec) return fail("making its folder", ec.value());
  std::string body;
  for (const auto& [key, v] : values_) {
    if (v.is_float) {
      char num[32];
      // Nine significant digits bring any finite float back exactly: 0.1f is written as
      // 0.100000001 and read as the same float.
      std::snprintf(num, sizeof num, "%.9g", static_cast<double>(v.number));
      body += "f\t" + Escape(key) + "\t" + num + "\n";
    } else {
      body += "s\t" + Escape(key) + "\t" + Escape(v.text) + "\n";
    }
  }
#ifdef _WIN32
  // Windows: written through, then moved over the old file in one step
  // (rename does not replace an existing file there).
  const std::filesystem::path temp = file_.wstring() + L".tmp-" + std::to_wstring(::GetCurrentProcessId());
  {
    // The block closes the stream before the move, which an open file could block.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return fail("creating " + temp.string(), errno);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    out.flush();
    if (!out) {
      out.close();
      // An error from the removal goes to ec and is passed over, so the caller hears of the write
      // that failed.
      std::filesystem::remove(temp, ec);
      return fail("writing", EIO);
    }
  }
  if (!::MoveFileExW(temp.c_str(), file_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // Read before the removal, which may set another last error.
    const int e = fault::Errno(::GetLastError());
    std::filesystem::remove(temp, ec);
    return fail("renaming", e);
  }
  return {};
#else
  // In the store's own folder, so the rename stays within one file system, and with the process
  // id, so two running processes do not write to the same temporary file.
  const std::string temp = file_.string() + ".tmp-" + std::to_string(::getpid());
  // Mode 0600 lets just the owner read the preferences; the renamed file keeps it.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail("creating " + temp, errno);
  size_t done = 0;
  while (done < body.size()) {
    // write may take less than it is given: if 600 of 1000 bytes go, the next turn sends the 400
    // from offset 600.
    const ssize_t n = ::write(fd, body.data() + done, body.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Kept before close and unlink, which may change errno.
      const int e = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      return fail("writing", e);
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int e = errno;
    ::unlink(temp.c_str());
    return fail("writing", e);
  }
  // Done after the sync: renamed earlier, the store's name could point at data that had not
  // reached the disk when the machine stopped.
  if (::rename(temp.c_str(), file_.c_str()) != 0) {
    const int e = errno;
    ::unlink(temp.c_str());
    return fail("renaming", e);
  }
  return {};
#endif
}

// The log.

namespace {
std::mutex log_mu;
// Made on first use, so a line logged while other static objects are still being built finds a
// sink.
LogSink& Sink() {
  static LogSink sink = [](std::string_view line) { std::cerr << line << '\n'; };
  return sink;
}
}  // namespace

LogSink SetLogSink(LogSink sink) {
  std::lock_guard lock(log_mu);
  // The old sink is handed back so that the caller can restore it later. An empty sink silences
  // the log.
  LogSink old = std::move(Sink());
  Sink() = std::move(sink);
  return old;
}

void LogLine(std::string_view line) {
  LogSink sink;
  {
    std::lock_guard lock(log_mu);
    // Copied under the lock and called outside it, so a sink may itself log or set another sink
    // without a deadlock. In return, a sink may run on several threads at once, and may still be
    // running just after it was replaced.
    sink = Sink();
  }
  if (sink) sink(line);
}

void LogFailure(std::string_view what, std::string_view cause) {
  LogLine("toolkit error: " + std::string(what));
  LogLine("  Cause: " + std::string(cause));
}

// The browser.

fault::Status CheckWebAddress(std::string_view address) {
  const auto refuse = [&](const std::string& why) {
    return fault::Fail(fault::New(fault::Kind::Usage, "the address " + std::string(address) + " is not opened: " + why));
  };
  // Taken as unsigned, so the bytes of UTF-8 letters are 0x80 and above and pass; as signed
  // characters they could be negative and be refused.
  for (unsigned char c : address) {
    if (c < 0x20 || c == 0x7f) return refuse("it holds a control character");
  }
  const size_t colon = address.find(':');
  if (colon == std::string_view::npos) return refuse("it names no scheme");
  std::string scheme(address.substr(0, colon));
  // Schemes are compared in lower case, so HTTPS: is accepted; the address itself is passed on
  // unchanged.
  for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string_view rest = address.substr(colon + 1);
  if (scheme == "http" || scheme == "https") {
    if (!rest.starts_with("//") || rest.size() == 2 || rest[2] == '/') return refuse("it names no host");
    return {};
  }
  if (scheme == "mailto") {
    if (rest.empty()) return refuse("it names no recipient");
    return {};
  }
  // A Windows path ends here too: in C:\notes the scheme reads as c.
  return refuse("only http, https and mailto addresses are opened");
}

#ifdef _WIN32
fault::Status OpenWithShell(const std::string& address) {
  // Checked before the shell sees it, because ShellExecuteW also opens files and starts programs.
  if (auto ok = CheckWebAddress(address); !ok) return ok;
  const auto r = reinterpret_cast<intptr_t>(
      ::ShellExecuteW(nullptr, L"open", text::Wide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW answers with a number above 32 when it succeeds and an error code otherwise.
  if (r <= 32) {
    return fault::Fail(fault::New(fault::Kind::Runtime, "the shell did not open " + address + ", ShellExecuteW answered " +
                                                            std::to_string(r)));
  }
  return {};
}
#else
fault::Status OpenWithProgram(const std::string& program, const std::string& address) {
  if (auto ok = CheckWebAddress(address); !ok) return ok;
  // argv needs writable strings, hence the copies. The address goes as one argument with no shell
  // between, so characters such as & keep no special meaning.
  std::string arg0 = program, arg1 = address;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns its error and need not set errno, so the returned value is what is
  // reported.
  const int e = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (e != 0) {
    return fault::Fail(fault::New(fault::Kind::Runtime, program + " could not be started: " + Errno(e)));
  }
  int status = 0;
  // Waits until the program ends, which blocks the caller but gives its exit status and leaves no
  // zombie. A wait broken by a signal is taken up again.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return fault::Fail(fault::New(fault::Kind::Runtime, program + ": " + Errno(errno)));
  }
  // Just a normal exit with code 0 counts as opened; the exit code is read only after WIFEXITED,
  // since it means nothing for a program ended by a signal.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    const std::string how = WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status)) : "a signal";
    return fault::Fail(fault::New(fault::Kind::Runtime, program + " did not open " + address + ": it ended with " + how));
  }
  return {};
}

#endif

}  // namespace vesk::toolkit
