/*
 * Checks against real files which paths count as no folder, and that folders and paths unreadable
 * for another reason reach the show function while the rest are refused. Each test on the disk
 * gets a fresh tree with a folder, a file, names beyond ASCII and, outside Windows, a link that
 * cannot be followed.
 */
#include "internal/gui/outward/system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace vesk::outward {
namespace {

namespace fs = std::filesystem;

struct Disk : ::testing::Test {
  void SetUp() override {
    root = fs::temp_directory_path() / ("vesk-outward-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "folder");
    fs::create_directories(root / u8"zażółć gęślą");
    std::ofstream(root / "file") << "x";
    std::ofstream(root / u8"jaźń") << "x";
#ifndef _WIN32
    // A link to itself: looking it up fails with ELOOP rather than ENOENT, so it stands for a path
    // that is not plainly missing.
    fs::create_symlink(root / "loop", root / "loop");
#endif
  }
  void TearDown() override { fs::remove_all(root); }
  // Paths are UTF-8 text.
  std::string at(const std::string& rest) const {
    const std::u8string whole = (root / std::u8string(rest.begin(), rest.end())).u8string();
    return std::string(whole.begin(), whole.end());
  }
  fs::path root;
};

TEST_F(Disk, WhatCountsAsNoFolder) {
  const struct {
    std::string path;
    bool none;     // ErrNoFolder
    bool failure;  // any failure
  } table[] = {
      {at("folder"), false, false},
      {at("file"), true, true},
      {at("missing"), true, true},
      {at("missing/deeper"), true, true},
      {at("file/below"), true, true},
      {at("file/below/more"), true, true},
      {at("zażółć gęślą"), false, false},
      {at("jaźń"), true, true},
      {at("jaźń/below"), true, true},
#ifndef _WIN32
      {at("loop"), false, true},  // cannot be read for another reason
#endif
  };
  for (const auto& row : table) {
    auto there = folderAt(row.path);
    EXPECT_EQ(!there, row.failure) << row.path;
    if (!there) {
      EXPECT_EQ(fault::Is(there.error(), ErrNoFolder), row.none) << row.path;
    }
  }
  // The walk starts at the parent: file/below cannot be read, then file can and is no folder, so
  // the answer is true. For missing/deeper it ends at the test's root, which is a folder.
  EXPECT_TRUE(underAFile(at("file/below/more")));
  EXPECT_FALSE(underAFile(at("missing/deeper")));
  EXPECT_TRUE(underAFile(at("jaźń/below")));
  // The root counts as its own parent, so the walk looks at it and stops there.
  EXPECT_FALSE(underAFile("/"));
}

TEST_F(Disk, OnlyAFolderOrAnUnreadableOneIsHandedOver) {
  std::vector<std::string> handed;
  SystemFileManager manager([&](const std::string& path) -> fault::Status {
    handed.push_back(path);
    return {};
  });
  EXPECT_TRUE(manager.ShowFolder(at("folder")));
  auto file = manager.ShowFolder(at("file"));
  ASSERT_FALSE(file);
  EXPECT_TRUE(fault::Is(file.error(), ErrNoFolder));
  EXPECT_EQ(file.error().Text(), "there is no folder at this path");
  EXPECT_FALSE(manager.ShowFolder(at("file/below")));
  EXPECT_TRUE(manager.ShowFolder(at("zażółć gęślą")));
  std::vector<std::string> expected{at("folder"), at("zażółć gęślą")};
#ifndef _WIN32
  // Its parent is a folder, so the failure is not taken for a missing folder and the path is
  // handed over.
  EXPECT_TRUE(manager.ShowFolder(at("loop")));
  expected.push_back(at("loop"));
  EXPECT_TRUE(manager.HasFolder(at("loop")));
#endif
  EXPECT_EQ(handed, expected);

  EXPECT_TRUE(manager.HasFolder(at("folder")));
  EXPECT_TRUE(manager.HasFolder(at("zażółć gęślą")));
  EXPECT_FALSE(manager.HasFolder(at("file")));
  EXPECT_FALSE(manager.HasFolder(at("missing")));

  std::ofstream(root / "folder" / "b.csv") << "x";
  // A folder that bears a wanted name does not count as a file there.
  fs::create_directories(root / "folder" / "a.csv");
  EXPECT_EQ(manager.FilesThere(at("folder"), {"a.csv", "b.csv", "c.csv"}), std::vector<std::string>{"b.csv"});
}

}  // namespace
}  // namespace vesk::outward
