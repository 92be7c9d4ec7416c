#include "internal/gui/toolkit/fallback_windows.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vesk::toolkit {
namespace {

// A key of this test's own under HKEY_CURRENT_USER, written as Windows keeps
// its font tables, and taken away afterwards.
class RegistryTable : public ::testing::Test {
 protected:
  void SetUp() override {
    key_ = L"Software\\vesk-fontlink-test-" + std::to_wstring(GetCurrentProcessId());
    RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str());
  }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }
  void Set(const std::wstring& sub, const std::wstring& name, DWORD type, const std::wstring& data,
           bool ended = true) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (key_ + L"\\" + sub).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &k, nullptr),
              ERROR_SUCCESS);
    const DWORD bytes = static_cast<DWORD>((data.size() + (ended ? 1 : 0)) * sizeof(wchar_t));
    ASSERT_EQ(RegSetValueExW(k, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.c_str()), bytes),
              ERROR_SUCCESS);
    RegCloseKey(k);
  }
  std::wstring key_;
};

TEST_F(RegistryTable, IsReadAsWindowsWritesIt) {
  using namespace std::string_literals;
  SetEnvironmentVariableW(L"VESK_FONTLINK_TEST", L"D:\\mine");
  Set(L"Fonts", L"Arial (TrueType)", REG_SZ, L"arial.ttf");
  Set(L"Fonts", L"MS Gothic & MS UI Gothic (TrueType)", REG_SZ, L"C:\\Windows\\Fonts\\msgothic.ttc");
  Set(L"Fonts", L"Expanded (TrueType)", REG_EXPAND_SZ, L"%VESK_FONTLINK_TEST%\\x.ttf");
  Set(L"Fonts", L"Not a name", REG_DWORD, L"ab");
  // A list ends with an empty string; one written without it is read alike.
  Set(L"FontLink\\SystemLink", L"Segoe UI", REG_MULTI_SZ,
      L"TAHOMA.TTF,Tahoma\0MEIRYO.TTC,Meiryo UI,128,96\0\uff2d\uff33 \u30b4\u30b7\u30c3\u30af.ttc,\uff2d\uff33\0"s);
  Set(L"FontLink\\SystemLink", L"Tahoma", REG_MULTI_SZ, L"MSGOTHIC.TTC,MS UI Gothic"s, false);
  FontTable table;
  ReadFontTable(HKEY_CURRENT_USER, key_, table);
  FontTable want;
  want.fonts = {{"Arial (TrueType)", "arial.ttf"},
                {"MS Gothic & MS UI Gothic (TrueType)", "C:\\Windows\\Fonts\\msgothic.ttc"},
                {"Expanded (TrueType)", "D:\\mine\\x.ttf"}};
  want.links = {{"Segoe UI", {"TAHOMA.TTF,Tahoma", "MEIRYO.TTC,Meiryo UI,128,96",
                              "\uff2d\uff33 \u30b4\u30b7\u30c3\u30af.ttc,\uff2d\uff33"}},
                {"Tahoma", {"MSGOTHIC.TTC,MS UI Gothic"}}};
  // In whatever order the registry keeps its values.
  std::sort(table.fonts.begin(), table.fonts.end());
  std::sort(want.fonts.begin(), want.fonts.end());
  std::sort(table.links.begin(), table.links.end());
  EXPECT_EQ(table.fonts, want.fonts);
  EXPECT_EQ(table.links, want.links);
  // A key that is not there adds nothing.
  FontTable none;
  ReadFontTable(HKEY_CURRENT_USER, key_ + L"\\absent", none);
  EXPECT_EQ(none, FontTable{});
}

// The system's own tables (under wine, the test prefix's, with the Noto
// faces scripts/windows-test installs and links) name faces for CJK and
// Hangul, and each opens and has the character.
TEST(SystemFontTable, NamesFacesForCjkAndHangul) {
  const FontTable table = SystemFontTable();
  EXPECT_FALSE(table.folder.empty());
  EXPECT_FALSE(table.fonts.empty());
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  auto finder = SystemFallbacks();
  for (char32_t cp : {U'\u7fd4', U'\u592a', U'\uac00'}) {
    for (const FaceWish& wish : {FaceWish{}, FaceWish{.bold = true}}) {
      const auto answers = finder->Candidates(cp, wish);
      ASSERT_FALSE(answers.empty()) << static_cast<unsigned>(cp);
      // The first is a face linked to the interface's, in the fonts folder,
      // not any installed font that happens to have it.
      EXPECT_EQ(answers[0].path.rfind(table.folder + "\\", 0), 0u) << answers[0].path;
      for (const auto& a : answers) {
        FT_Face ft = nullptr;
        ASSERT_EQ(FT_New_Face(lib, a.path.c_str(), a.index, &ft), 0) << a.path;
        EXPECT_NE(FT_Get_Char_Index(ft, cp), 0u) << a.path;
        FT_Done_Face(ft);
      }
    }
  }
  FT_Done_FreeType(lib);
}

}  // namespace
}  // namespace vesk::toolkit
