/*
 * Checks the path functions against tables of input and expected text. Expectations are written
 * with "/" and pass through Native, so one table serves both the slash form and the Windows form.
 * Rooted and Under come from store.h, and drive and share names have a test of their own, built on
 * Windows only.
 */
#include "internal/adapter/store/path.h"

#include <gtest/gtest.h>

#include "internal/adapter/store/store.h"

namespace vesk::store {
namespace {

// The expected path written with "/", in the platform's own separator.
std::string Native(std::string_view path) {
  std::string out(path);
#ifdef _WIN32
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
#endif
  return out;
}

TEST(Path, Clean) {
  // In "a/b/../../.." two steps back empty the output and the third has nothing to remove, so it
  // is kept; in "/../a" the root swallows it.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "."},         {"a//b", "a/b"},     {"a/./b/", "a/b"}, {"a/../b", "b"},     {"../a", "../a"},
      {"a/../..", ".."}, {"/../a", "/a"},     {"/", "/"},        {"//a//", "/a"},     {"./", "."},
      {"a/b/../../..", ".."}, {"out/x/..", "out"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(Clean(in), Native(want)) << in;
}

TEST(Path, JoinDirBase) {
  EXPECT_EQ(Join("out", "a.csv"), Native("out/a.csv"));
  EXPECT_EQ(Join("out/", "./a.csv"), Native("out/a.csv"));
  EXPECT_EQ(Join("", "a.csv"), Native("a.csv"));
  EXPECT_EQ(Join("out", ""), Native("out"));
  EXPECT_EQ(Join("", ""), Native(""));
  EXPECT_EQ(Dir("out/a.csv"), Native("out"));
  EXPECT_EQ(Dir("a.csv"), Native("."));
  EXPECT_EQ(Dir("/a"), Native("/"));
  EXPECT_EQ(Dir("/"), Native("/"));
  EXPECT_EQ(Base("out/a.csv"), Native("a.csv"));
  EXPECT_EQ(Base("out/"), Native("out"));
  EXPECT_EQ(Base(""), Native("."));
  EXPECT_EQ(Base("//"), Native("/"));
}

TEST(Path, RootedAndUnder) {
  // Rooted has no platform switch, so drive and backslash forms count on every system, even
  // "c:data", which has no slash after its colon.
  const std::pair<std::string_view, bool> rooted[] = {
      {"", false},          {"data", false},       {"data/x", false},   {"/tmp", true},
      {"\\data", true},     {"C:\\data", true},    {"c:data", true},    {"\\\\server\\share", true},
      {"//server/share", true}, {"1:x", false},    {"C", false},
  };
  for (const auto& [path, want] : rooted) EXPECT_EQ(Rooted(path), want) << path;

  const std::tuple<std::string_view, std::string_view, std::string_view> under[] = {
      {"base", "", "base"},
      {"base", "C:\\out", "C:\\out"},
      {"base", "\\out", "\\out"},
      {"base", "/out", "/out"},
      {"base", "out", "base/out"},
      {"base", "out/../x", "base/x"},
  };
  for (const auto& [base, dir, want] : under) {
    // Under returns a rooted dir untouched, so its separators stay as given; other results are
    // compared in native form.
    EXPECT_EQ(Under(base, dir), Rooted(dir) ? std::string(want) : Native(want)) << dir;
  }
}

#ifdef _WIN32
TEST(Path, WindowsForms) {
  const std::pair<std::string_view, std::string_view> clean[] = {
      {"C:\\a\\..\\b", "C:\\b"},       {"C:", "C:."},
      {"c:/x//y/", "c:\\x\\y"},          {"\\\\host\\share\\..\\x", "\\\\host\\share\\x"},
      {"C:\\..\\a", "C:\\a"},          {"a\\b/c", "a\\b\\c"},
  };
  for (const auto& [in, want] : clean) EXPECT_EQ(Clean(in), want) << in;
  EXPECT_EQ(Join("C:\\out", "a.csv"), "C:\\out\\a.csv");
  EXPECT_EQ(Join("C:", "a.csv"), "C:a.csv");
  // Plain pasting would give "\\host\share", a network share that neither part named, so Join must
  // keep a single leading backslash.
  EXPECT_EQ(Join("\\", "host\\share"), "\\host\\share");
  EXPECT_EQ(Dir("C:\\a.csv"), "C:\\");
  // Nothing is left between the drive and the name, and Clean turns that into ".".
  EXPECT_EQ(Dir("C:a.csv"), "C:.");
  EXPECT_EQ(Dir("\\\\host\\share\\a.csv"), "\\\\host\\share\\");
  EXPECT_EQ(Base("C:\\x\\a.csv"), "a.csv");
  EXPECT_EQ(Base("C:\\"), "\\");
}
#endif

}  // namespace
}  // namespace vesk::store
