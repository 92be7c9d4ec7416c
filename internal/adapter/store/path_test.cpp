#include "internal/adapter/store/path.h"

#include <gtest/gtest.h>

#include "internal/adapter/store/store.h"

namespace vesk::store {
namespace {

TEST(Path, Clean) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "."},         {"a//b", "a/b"},     {"a/./b/", "a/b"}, {"a/../b", "b"},     {"../a", "../a"},
      {"a/../..", ".."}, {"/../a", "/a"},     {"/", "/"},        {"//a//", "/a"},     {"./", "."},
      {"a/b/../../..", ".."}, {"out/x/..", "out"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(Clean(in), want) << in;
}

TEST(Path, JoinDirBase) {
  EXPECT_EQ(Join("out", "a.csv"), "out/a.csv");
  EXPECT_EQ(Join("out/", "./a.csv"), "out/a.csv");
  EXPECT_EQ(Join("", "a.csv"), "a.csv");
  EXPECT_EQ(Join("out", ""), "out");
  EXPECT_EQ(Join("", ""), "");
  EXPECT_EQ(Dir("out/a.csv"), "out");
  EXPECT_EQ(Dir("a.csv"), ".");
  EXPECT_EQ(Dir("/a"), "/");
  EXPECT_EQ(Dir("/"), "/");
  EXPECT_EQ(Base("out/a.csv"), "a.csv");
  EXPECT_EQ(Base("out/"), "out");
  EXPECT_EQ(Base(""), ".");
  EXPECT_EQ(Base("//"), "/");
}

TEST(Path, RootedAndUnder) {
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
  for (const auto& [base, dir, want] : under) EXPECT_EQ(Under(base, dir), want) << dir;
}

}  // namespace
}  // namespace vesk::store
