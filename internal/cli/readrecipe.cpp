// Reading a recipe file under the bound, shared by the commands that take a
// recipe.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "internal/adapter/boundedfile/boundedfile.h"
#include "internal/cli/generate.h"

namespace vesk::cli {

const fault::Mark errIsDirectory{"the recipe path is a directory"};

namespace {

fault::Error systemFailure(std::string_view op) { return fault::System(op, errno); }

class closing {
 public:
  explicit closing(int fd) : fd_(fd) {}
  closing(const closing&) = delete;
  closing& operator=(const closing&) = delete;
  ~closing() { ::close(fd_); }

 private:
  int fd_;
};

}  // namespace

fault::Result<std::string> readRecipe(const std::string& path) {
  const int fd = boundedfile::OpenRead(path);
  if (fd < 0) return fault::Fail(systemFailure("open"));
  const closing guard(fd);
  struct stat st {};
  if (boundedfile::Fstat(fd, &st) != 0) return fault::Fail(systemFailure("stat"));
  if (S_ISDIR(st.st_mode)) return fault::Fail(fault::Plain(std::string(errIsDirectory.name)).Marked(errIsDirectory));

  // The byte order mark is read in addition to the bound, so a recipe over
  // the reader's limit reaches the reader whether or not it carries one.
  constexpr std::string_view bom = "\xEF\xBB\xBF";
  std::string data;
  const size_t most = recipeBound + bom.size();
  char buf[65536];
  while (data.size() < most) {
    const ssize_t n = ::read(fd, buf, std::min(sizeof buf, most - data.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fault::Fail(systemFailure("read"));
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  if (!data.starts_with(bom) && data.size() > recipeBound) data.resize(recipeBound);
  return data;
}

}  // namespace vesk::cli
