/*
 * Checks that the embedded files have the form their users rely on, and that a missing name gives
 * the exact failure text or, through the Must functions, ends the program. The first two tests
 * walk the name lists, so a newly embedded file is checked as well.
 */
#include "internal/gui/assets/assets.h"

#include <gtest/gtest.h>

#include <string>

namespace vesk::assets {
namespace {

TEST(Assets, EveryFontIsAWoff2File) {
  const auto names = FontNames();
  // Adding or removing a font means changing this count.
  ASSERT_EQ(names.size(), 6u);
  for (auto name : names) {
    auto bytes = Font(name);
    ASSERT_TRUE(bytes) << name;
    ASSERT_GT(bytes->size(), 1000u) << name;
    // The first four bytes decide the format, whatever ending the name has.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->data()), 4), "wOF2") << name;
  }
}

TEST(Assets, EveryIconIsALucideDrawing) {
  const auto names = IconNames();
  ASSERT_EQ(names.size(), 23u);
  for (auto name : names) {
    auto svg = Icon(name);
    ASSERT_TRUE(svg) << name;
    // The tint and stroke rewrite relies on both appearing as written here.
    EXPECT_NE(svg->find("stroke=\"currentColor\""), std::string_view::npos) << name;
    // Found once and not again after that place: a second stroke width in the drawing fails the
    // test.
    const auto first = svg->find("stroke-width=\"2\"");
    ASSERT_NE(first, std::string_view::npos) << name;
    EXPECT_EQ(svg->find("stroke-width=\"2\"", first + 1), std::string_view::npos) << name;
    EXPECT_NE(svg->find("viewBox=\"0 0 24 24\""), std::string_view::npos) << name;
  }
}

TEST(Assets, MissingNamesSayWhichFile) {
  struct Case {
    bool font;
    std::string name;
    std::string text;
  };
  const Case cases[] = {
      {true, "IBMPlexSans-Bold.ttf",
       "embedded font \"IBMPlexSans-Bold.ttf\" is missing: open fonts/IBMPlexSans-Bold.ttf: file does not exist"},
      {false, "chevron-left",
       "embedded icon \"chevron-left\" is missing: open icons/chevron-left.svg: file does not exist"},
      {false, "", "embedded icon \"\" is missing: open icons/.svg: file does not exist"},
  };
  for (const auto& c : cases) {
    // Every name here is missing, so there is an error to read.
    fault::Error err = c.font ? Font(c.name).error() : Icon(c.name).error();
    EXPECT_EQ(err.Text(), c.text);
    EXPECT_EQ(err.kind(), fault::Kind::Runtime);
  }
}

TEST(AssetsDeathTest, AMissingFileTheCallerNeedsStopsTheProgram) {
  EXPECT_EQ(MustIcon("check"), *Icon("check"));
  // The call runs in a child process, and the pattern need only match part of its standard error.
  EXPECT_DEATH(MustIcon("chevron-left"),
               "internal defect: embedded icon \"chevron-left\" is missing: open icons/chevron-left.svg");
  EXPECT_DEATH(MustFont("Plex.ttf"), "internal defect: embedded font \"Plex.ttf\" is missing");
}

}  // namespace
}  // namespace vesk::assets
