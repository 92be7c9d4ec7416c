/*
 * Runs Read against regular files, pipes, devices and failing descriptors, and checks the bytes or
 * the error that comes back. Folder and Append set up files in a temporary directory, and Fd
 * closes a descriptor when its scope ends. Watched stands in for Descriptor where a test must
 * count reads or change the file between two of them. Expect tells ErrTooLarge and
 * ErrChangedWhileRead apart by mark and by text.
 */
#include "internal/adapter/boundedfile/boundedfile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

namespace vesk::boundedfile {
namespace {

namespace fs = std::filesystem;

class Folder {
 public:
  Folder() {
    // mkdtemp writes the chosen name over the X's, so the template must be a writable array and
    // not a string literal.
    char pattern[] = "/tmp/vesk-bounded-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~Folder() {
    // The error_code overload reports file system errors without throwing, which matters inside a
    // destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// An open descriptor, closed at the end of the scope.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

std::string Bytes(size_t n, char c = 'x') { return std::string(n, c); }

// Writes through a descriptor of its own, so a reader's offset in the same file stays where it
// was. A failed ASSERT returns from this helper only; the calling test goes on.
void Append(const std::string& path, std::string_view data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
  ::close(fd);
}

enum class Want { Bytes, TooLarge, Changed };

// The expected bytes are compared only for Want::Bytes; the other outcomes ignore them.
void Expect(const fault::Result<std::string>& got, Want want, const std::string& bytes, const std::string& what) {
  switch (want) {
    case Want::Bytes:
      ASSERT_TRUE(got) << what << ": " << got.error().Text();
      EXPECT_EQ(got->size(), bytes.size()) << what;
      EXPECT_EQ(*got, bytes) << what;
      break;
    case Want::TooLarge:
      ASSERT_FALSE(got) << what;
      EXPECT_TRUE(fault::Is(got.error(), ErrTooLarge)) << what << ": " << got.error().Text();
      EXPECT_EQ(got.error().Text(), "the file is longer than the limit it was read under");
      EXPECT_EQ(fault::KindOf(got.error()), fault::Kind::Unknown) << "the sentinels carry no kind";
      break;
    case Want::Changed:
      ASSERT_FALSE(got) << what;
      EXPECT_TRUE(fault::Is(got.error(), ErrChangedWhileRead)) << what << ": " << got.error().Text();
      EXPECT_EQ(got.error().Text(), "the file grew past the limit while it was being read");
      break;
  }
}

TEST(Read, RegularFilesAgainstTheLimit) {
  struct Case {
    size_t size;
    int64_t limit;
    Want want;
  };
  // For 10 under 10, Read makes an 11-byte buffer, takes 10 bytes and sees the end in the spare
  // one. For 0 under -1, the size already exceeds the limit, so the status alone refuses it.
  const Case cases[] = {
      {0, 0, Want::Bytes},     {0, 10, Want::Bytes},     {10, 10, Want::Bytes},       {11, 10, Want::TooLarge},
      {1, 0, Want::TooLarge},  {0, -1, Want::TooLarge},  {5000, 4999, Want::TooLarge}, {70000, 70000, Want::Bytes},
  };
  Folder dir;
  for (const auto& c : cases) {
    const std::string path = dir / ("f" + std::to_string(c.size));
    std::string data;
    // A repeating alphabet, unlike a single letter, shows bytes that land in the wrong place.
    for (size_t i = 0; i < c.size; ++i) data.push_back(static_cast<char>('a' + i % 26));
    // Files are named by size and shared between cases, as with size 0; appending again would
    // lengthen a file that is already there.
    if (!fs::exists(path)) Append(path, data);
    Fd f(::open(path.c_str(), O_RDONLY));
    Expect(Read(f.fd, c.limit), c.want, data, std::to_string(c.size) + " under " + std::to_string(c.limit));
  }
}

// A real file with a hook that runs after each read, so that the file can be
// changed while it is being read.
class Watched : public Input {
 public:
  Watched(int fd, std::function<void(int reads)> after) : fd_(fd), after_(std::move(after)) {}
  fault::Result<Facts> Stat() override {
    struct stat st {};
    ::fstat(fd_, &st);
    return Facts{S_ISREG(st.st_mode), static_cast<int64_t>(st.st_size)};
  }
  fault::Result<size_t> ReadSome(std::span<char> into) override {
    const ssize_t n = ::read(fd_, into.data(), into.size());
    if (n < 0) return fault::Fail(fault::Plain("read"));
    // Every successful read counts, including the one that returns 0 at the end.
    ++reads;
    if (after_) after_(reads);
    return static_cast<size_t>(n);
  }
  int reads = 0;

 private:
  int fd_;
  std::function<void(int)> after_;
};

TEST(Read, TooLargeBeforeAnyByteIsRead) {
  Folder dir;
  Append(dir / "f", Bytes(101));
  Fd f(::open((dir / "f").c_str(), O_RDONLY));
  Watched w(f.fd, nullptr);
  // The status gives 101 > 100, so Read fails before its loop and the count stays 0.
  Expect(Read(w, 100), Want::TooLarge, "", "101 under 100");
  EXPECT_EQ(w.reads, 0);
}

TEST(Read, FileThatChangesWhileItIsRead) {
  struct Case {
    const char* what;
    size_t start;
    int64_t limit;
    std::function<void(const std::string& path)> change;
    Want want;
    std::string bytes;
  };
  // With 100 bytes under 150 the buffer starts at 101. After 51 more arrive, the second read takes
  // 1 byte, the buffer grows to 151, and the third takes 50: 151 bytes exceed the limit, hence
  // Changed. After the shrink the offset 100 lies past the new end, so the next read gives 0 and
  // the 100 bytes already taken stand.
  const Case cases[] = {
      {"grows past the limit", 100, 150, [](const std::string& p) { Append(p, Bytes(51, 'y')); }, Want::Changed, ""},
      {"grows far past the limit", 100, 150, [](const std::string& p) { Append(p, Bytes(100000, 'y')); },
       Want::Changed, ""},
      {"grows up to the limit", 100, 150, [](const std::string& p) { Append(p, Bytes(50, 'y')); }, Want::Bytes,
       Bytes(100) + Bytes(50, 'y')},
      {"shrinks", 100, 150, [](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 40), 0); }, Want::Bytes,
       Bytes(100)},
  };
  for (const auto& c : cases) {
    Folder dir;
    const std::string path = dir / "growing";
    Append(path, Bytes(c.start));
    Fd f(::open(path.c_str(), O_RDONLY));
    // The first read takes the bytes that were there; the change lands
    // before the second.
    Watched w(f.fd, [&](int reads) {
      // Changing the file once only keeps its final size fixed; repeated appends would push the
      // case that ends at the limit past it.
      if (reads == 1) c.change(path);
    });
    Expect(Read(w, c.limit), c.want, c.bytes, c.what);
  }
}

TEST(Read, PipeOverAndWithinTheBound) {
#ifndef _WIN32
  ::signal(SIGPIPE, SIG_IGN);  // the writer meets a closed pipe once the reader has had enough
#endif
  struct Case {
    size_t delivered;
    int64_t limit;
    Want want;
  };
  // A pipe is not a regular file, so an overrun is TooLarge and not Changed. For 1001 under 1000
  // the buffer grows from 512 to 1001 bytes, and filling it proves the excess.
  const Case cases[] = {
      {0, 0, Want::Bytes},         {1000, 1000, Want::Bytes},       {1001, 1000, Want::TooLarge},
      {300000, 300000, Want::Bytes}, {300001, 300000, Want::TooLarge}, {1000000, 1000, Want::TooLarge},
  };
  for (const auto& c : cases) {
    int ends[2];
#ifdef _WIN32
    ASSERT_EQ(::_pipe(ends, 65536, _O_BINARY), 0);
#else
    ASSERT_EQ(::pipe(ends), 0);
#endif
    const std::string data = Bytes(c.delivered, 'p');
    // Writing needs its own thread, because a pipe holds only so much and a large write blocks
    // until someone reads.
    std::thread writer([&, w = ends[1]] {
      std::string_view rest = data;
      while (!rest.empty()) {
        const ssize_t n = ::write(w, rest.data(), rest.size());
        if (n <= 0) break;
        rest.remove_prefix(static_cast<size_t>(n));
      }
      ::close(w);
    });
    auto got = Read(ends[0], c.limit);
    ::close(ends[0]);
    // The read end must be closed before this join: when Read stops early, a writer blocked on a
    // full pipe would otherwise never return.
    writer.join();
    Expect(got, c.want, data, std::to_string(c.delivered) + " under " + std::to_string(c.limit));
  }
}

TEST(Read, DevicesAreNeverChangedWhileRead) {
#ifdef _WIN32
  Fd null(OpenRead("NUL"));
  Expect(Read(null.fd, 4096), Want::Bytes, "", "NUL");
#else
  Fd zero(::open("/dev/zero", O_RDONLY));
  // The device never ends, so Read stops by itself after 4097 bytes.
  Expect(Read(zero.fd, 4096), Want::TooLarge, "", "/dev/zero");
  Fd null(::open("/dev/null", O_RDONLY));
  Expect(Read(null.fd, 4096), Want::Bytes, "", "/dev/null");
#endif
}

TEST(Read, SystemFailuresPassUnchanged) {
  Folder dir;
  fs::create_directory(dir / "sub");
#ifdef _WIN32
  // A folder opens for reading on Windows and is told apart by its status.
  Fd sub(OpenRead(dir / "sub"));
  ASSERT_GE(sub.fd, 0);
  struct stat st {};
  ASSERT_EQ(Fstat(sub.fd, &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
#else
  Fd sub(::open((dir / "sub").c_str(), O_RDONLY | O_DIRECTORY));
#endif
  // The status succeeds and says the folder is not a regular file, so its size is not judged and
  // the failure comes from the read.
  auto got = Read(sub.fd, 100);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().Text(), "read: is a directory");
  EXPECT_FALSE(fault::Is(got.error(), ErrTooLarge));

  // A descriptor of -1 already fails at the status, which is why the text begins with "stat".
  auto bad = Read(-1, 100);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Text(), "stat: bad file descriptor");
}

}  // namespace
}  // namespace vesk::boundedfile
