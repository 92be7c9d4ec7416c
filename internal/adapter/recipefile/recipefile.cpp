#include "internal/adapter/recipefile/recipefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "internal/adapter/boundedfile/boundedfile.h"
#include "internal/adapter/recipeyaml/recipeyaml.h"
#include "internal/adapter/store/store.h"

namespace vesk::recipefile {
namespace {

using fault::Kind;

constexpr std::string_view mark = "\xEF\xBB\xBF";
// One byte past the reader's limit lets its size test see a file too large
// without reading it whole.
constexpr size_t contentLimit = mark.size() + recipeyaml::MaxSize + 1;

fault::Error systemCause(std::string_view op, std::string_view path, int err) {
  std::string what(op);
  what += ' ';
  what.append(path);
  return fault::System(what, err);
}

Stamp stampOf(const struct stat& info) {
#ifdef _WIN32
  // The C library of Windows gives whole seconds only.
  return Stamp{static_cast<int64_t>(info.st_size), Time(std::chrono::seconds(info.st_mtime))};
#else
  return Stamp{static_cast<int64_t>(info.st_size),
               Time(std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec))};
#endif
}

struct Plain {
  std::string text;
  recipefile::Form form;
};

Plain plain(std::string_view data) {
  Plain out;
  if (data.starts_with(mark)) {
    out.form.Marked = true;
    data.remove_prefix(mark.size());
  }
  out.text.reserve(data.size());
  size_t both = 0, count = 0;
  for (size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') {
      ++both;
      continue;  // the line feed that follows is kept
    }
    if (c == '\n') ++count;
    out.text += c;
  }
  // A tie, a text without line ends included, keeps line feeds.
  out.form.CRLF = count - both < both;
  return out;
}

// Every line ends the same way, whatever the editor held.
std::string onDisk(std::string_view text, Form form) {
  std::string out;
  if (form.Marked) out += mark;
  out.reserve(out.size() + text.size() + (form.CRLF ? text.size() / 16 : 0));
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (c == '\n' && form.CRLF) out += '\r';
    out += c;
  }
  return out;
}

// Closes the descriptor on every way out of Read.
class Held {
 public:
  explicit Held(int fd) : fd_(fd) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { ::close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Paths are UTF-8 text; a path made from a narrow string on Windows reads
// it in the ANSI code page instead.
std::filesystem::path pathOf(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string textOf(const std::filesystem::path& path) {
  const std::u8string u = path.u8string();
  return std::string(u.begin(), u.end());
}

// The status of the file at a UTF-8 path.
int statOf(const std::string& path, struct stat* info) {
#ifdef _WIN32
  struct _stat64 wide {};
  if (::_wstat64(pathOf(path).c_str(), &wide) != 0) return -1;
  *info = {};
  info->st_size = static_cast<decltype(info->st_size)>(wide.st_size);
  info->st_mtime = static_cast<decltype(info->st_mtime)>(wide.st_mtime);
  info->st_mode = wide.st_mode;
  return 0;
#else
  return ::stat(path.c_str(), info);
#endif
}

}  // namespace

fault::Result<Opened> Read(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(pathOf(path), ec);
  if (ec) {
    return fault::Fail(fault::Wrap(Kind::IO, fault::Plain("absolute " + path + ": " + ec.message()),
                                   "cannot open " + path)
                           .Marked(fault::ErrUnreadable));
  }
  const std::string where = textOf(absolute);

  const int fd = boundedfile::OpenRead(where);
  if (fd < 0) {
    return fault::Fail(fault::Wrap(Kind::IO, systemCause("open", where, errno), "cannot open " + where)
                           .DoInstead("check that the file exists and that this account may read it")
                           .Marked(fault::ErrUnreadable));
  }
  const Held held(fd);

  struct stat info {};
  if (boundedfile::Fstat(fd, &info) != 0) {
    return fault::Fail(
        fault::Wrap(Kind::IO, systemCause("fstat", where, errno), "cannot open " + where).Marked(fault::ErrUnreadable));
  }
  if (S_ISDIR(info.st_mode)) {
    return fault::Fail(
        fault::New(Kind::IO, where + " is a folder rather than a recipe file").DoInstead("choose the recipe file inside it"));
  }

  std::string data(contentLimit, '\0');
  size_t got = 0;
  while (got < data.size()) {
    const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fault::Fail(
          fault::Wrap(Kind::IO, systemCause("read", where, errno), "cannot read " + where).Marked(fault::ErrUnreadable));
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  data.resize(got);

  if (const auto refused = recipeyaml::Unreadable(data)) {
    fault::Error e = fault::New(Kind::Config, textOf(absolute.filename()) + " cannot be opened: " + refused->What);
    if (!refused->Hint.empty()) e.DoInstead(refused->Hint);
    return fault::Fail(std::move(e));
  }

  Plain p = plain(data);
  return Opened{where, std::move(p.text), p.form, stampOf(info)};
}

fault::Result<Stamp> Write(const std::string& path, const std::string& text, Form form) {
  if (auto replaced = store::Replace(path, onDisk(text, form)); !replaced) return fault::Fail(replaced.error());
  struct stat info {};
  // The file was written; a stamp that matches nothing only makes the next
  // Changed ask.
  if (statOf(path, &info) != 0) return Stamp{};
  return stampOf(info);
}

bool Changed(const std::string& path, const Stamp& since) {
  struct stat info {};
  if (statOf(path, &info) != 0) return false;
  const Stamp now = stampOf(info);
  return now.Size != since.Size || now.Modified != since.Modified;
}

}  // namespace vesk::recipefile
