/*
 * Tests the reading of registry texts, the order of the choices and the answers of the finder. The
 * tests of texts and order use strings and a table made by hand, so they need no font on the
 * system. The finder's test opens real files: the embedded faces, written once for the suite into
 * a temporary folder, and two Noto files at fixed paths. Each test runs through a list of cases
 * with the wanted answer beside the input, and names the failing case in its message.
 */
#include "internal/gui/toolkit/fontlink.h"

#include <gtest/gtest.h>

#include "internal/gui/toolkit/fontfiles_test.h"

namespace vesk::toolkit {

// GoogleTest finds this through the namespace of FaceFile, so it has to stand outside the unnamed
// one below. A failed comparison then shows the path and the index.
void PrintTo(const FaceFile& f, std::ostream* os) { *os << f.path << "#" << f.index; }

namespace {

TEST(FontLink, EntriesNameAFileAndMaybeAFace) {
  // Spaces around both parts go, while the colon and backslashes of a full path stay. An entry
  // without a comma leaves the face empty.
  const std::pair<std::string_view, LinkEntry> cases[] = {
      {"MSGOTHIC.TTC,MS UI Gothic", {"MSGOTHIC.TTC", "MS UI Gothic"}},
      {"MEIRYO.TTC,Meiryo UI,128,96", {"MEIRYO.TTC", "Meiryo UI"}},  // scale factors after the face
      {"SEGUISYM.TTF", {"SEGUISYM.TTF", ""}},
      {" tahoma.ttf , Tahoma ", {"tahoma.ttf", "Tahoma"}},
      {"C:\\Fonts\\mine.ttf,Mine", {"C:\\Fonts\\mine.ttf", "Mine"}},
      {"", {"", ""}},
  };
  for (const auto& [entry, want] : cases) EXPECT_EQ(ParseLinkEntry(entry), want) << entry;
}

TEST(FontLink, FontValuesNameTheirFamilies) {
  // The style stays in the name, which FaceChoices relies on when it looks for "Segoe UI Bold". A
  // comma does not split here, unlike in a link entry, and the order of the names is kept.
  const std::pair<std::string_view, std::vector<std::string>> cases[] = {
      {"Arial (TrueType)", {"Arial"}},
      {"Arial Bold Italic (TrueType)", {"Arial Bold Italic"}},
      {"MS Gothic & MS UI Gothic & MS PGothic (TrueType)", {"MS Gothic", "MS UI Gothic", "MS PGothic"}},
      {"Noto Sans CJK JP (OpenType)", {"Noto Sans CJK JP"}},
      {"Courier 10,12,15", {"Courier 10,12,15"}},  // an old bitmap font: no kind
      {"@Noto Sans CJK JP (TrueType)", {}},        // the same face, for vertical writing
      {"", {}},
  };
  for (const auto& [value, want] : cases) EXPECT_EQ(FontValueFamilies(value), want) << value;
}

TEST(FontLink, BareNamesAreInTheFontsFolder) {
  struct Case {
    std::string_view file, folder, path;
  };
  // A full path is known by a colon in second place or by a leading slash of either kind, so
  // drives, network shares and "d:/" pass unchanged. A folder that ends in a separator does not
  // get a second one.
  const Case cases[] = {
      {"arial.ttf", "C:\\Windows\\Fonts", "C:\\Windows\\Fonts\\arial.ttf"},
      {"arial.ttf", "C:\\Windows\\Fonts\\", "C:\\Windows\\Fonts\\arial.ttf"},
      {"C:\\Users\\ala\\AppData\\Local\\Microsoft\\Windows\\Fonts\\x.ttf", "C:\\Windows\\Fonts",
       "C:\\Users\\ala\\AppData\\Local\\Microsoft\\Windows\\Fonts\\x.ttf"},
      {"Z:\\usr\\share\\fonts\\x.ttc", "C:\\Windows\\Fonts", "Z:\\usr\\share\\fonts\\x.ttc"},
      {"d:/fonts/x.otf", "C:\\Windows\\Fonts", "d:/fonts/x.otf"},
      {"\\\\server\\fonts\\x.ttf", "C:\\Windows\\Fonts", "\\\\server\\fonts\\x.ttf"},
      {"x.ttf", "/tmp/fonts", "/tmp/fonts/x.ttf"},  // a folder of this system keeps its separator
      {"x.ttf", "", "x.ttf"},
  };
  for (const auto& c : cases) EXPECT_EQ(FontPath(c.file, c.folder), c.path) << c.file << " in " << c.folder;
}

// A table of the kind Windows has: the interface's face, its bold, their
// links, and more installed fonts than those.
FontTable WindowsLike() {
  FontTable t;
  t.folder = "C:\\Windows\\Fonts";
  // The fonts are out of alphabetical order, so that the sorting shows. The "@" value must give no
  // choice, and "Mine" has a full path that the folder must not be put before.
  t.fonts = {
      {"Yu Gothic Regular & Yu Gothic UI Regular (TrueType)", "YuGothR.ttc"},
      {"Segoe UI (TrueType)", "segoeui.ttf"},
      {"Segoe UI Bold (TrueType)", "segoeuib.ttf"},
      {"Arial Bold (TrueType)", "arialbd.ttf"},
      {"Arial (TrueType)", "arial.ttf"},
      {"Consolas (TrueType)", "consola.ttf"},
      {"Segoe UI Light (TrueType)", "segoeuil.ttf"},
      {"@MS Gothic (TrueType)", "msgothic.ttc"},
      {"Mine (TrueType)", "C:\\Users\\ala\\Fonts\\mine.ttf"},
  };
  // "SEGOE UI BOLD" is in capitals to show that case does not matter. The emoji face is linked
  // twice and must come once. "Lucida Sans Unicode" is not a face of the interface, so its link
  // must not turn up.
  t.links = {
      {"Segoe UI", {"TAHOMA.TTF,Tahoma", "MEIRYO.TTC,Meiryo UI,128,96", "SEGUIEMJ.TTF,Segoe UI Emoji"}},
      {"SEGOE UI BOLD", {"MEIRYOB.TTC,Meiryo UI Bold", "SEGUIEMJ.TTF,Segoe UI Emoji"}},
      {"Tahoma", {"MSGOTHIC.TTC,MS UI Gothic"}},
      {"Lucida Sans Unicode", {"unused.ttf,Unused"}},
  };
  return t;
}

TEST(FontLink, ChoicesGoFromTheInterfacesFaceThroughItsLinksToEveryFont) {
  const std::string f = "C:\\Windows\\Fonts\\";
  const FaceChoice segoe{f + "segoeui.ttf", "Segoe UI"}, segoe_bold{f + "segoeuib.ttf", "Segoe UI Bold"},
      segoe_light{f + "segoeuil.ttf", "Segoe UI Light"}, tahoma{f + "TAHOMA.TTF", "Tahoma"},
      meiryo{f + "MEIRYO.TTC", "Meiryo UI"}, meiryo_bold{f + "MEIRYOB.TTC", "Meiryo UI Bold"},
      emoji{f + "SEGUIEMJ.TTF", "Segoe UI Emoji"}, gothic{f + "MSGOTHIC.TTC", "MS UI Gothic"},
      arial{f + "arial.ttf", "Arial"}, arial_bold{f + "arialbd.ttf", "Arial Bold"},
      consolas{f + "consola.ttf", "Consolas"}, mine{"C:\\Users\\ala\\Fonts\\mine.ttf", "Mine"},
      yu{f + "YuGothR.ttc", "Yu Gothic Regular"}, yu_ui{f + "YuGothR.ttc", "Yu Gothic UI Regular"};
  // Segoe UI comes with its three links. Tahoma is not installed here, yet its own link still
  // brings MS UI Gothic. Arial, Mine and the two Yu names are at distance 0, the last four at
  // distance 1.
  const std::vector<FaceChoice> plain = {segoe, tahoma, meiryo, emoji, gothic,
                                         // Installed fonts, the wished look first, then by name.
                                         arial, mine, yu, yu_ui, arial_bold, consolas, segoe_bold, segoe_light};
  // The bold face and its links lead, then the plain face with those of its links not yet named.
  // Of the rest Arial Bold is at distance 0, Arial to Yu at 1, and Consolas and Segoe UI Light at
  // 2.
  const std::vector<FaceChoice> bold = {segoe_bold, meiryo_bold, emoji, segoe, tahoma, meiryo, gothic,
                                        arial_bold, arial, mine, yu, yu_ui, consolas, segoe_light};
  // Consolas has no links in the table, so Segoe UI follows at once. At the end the plain faces
  // are at distance 1 for not being fixed width, and the bold and light ones at 2.
  const std::vector<FaceChoice> mono = {consolas, segoe, tahoma, meiryo, emoji, gothic,
                                        arial, mine, yu, yu_ui, arial_bold, segoe_bold, segoe_light};
  struct Case {
    const char* what;
    FaceWish wish;
    const std::vector<FaceChoice>& want;
  };
  const Case cases[] = {
      {"plain", {}, plain},
      {"bold: the bold face's links first", {.bold = true}, bold},
      {"monospace: the fixed-width face first", {.monospace = true}, mono},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = FaceChoices(WindowsLike(), c.wish);
    // The loop below indexes the wanted list by the length of the one got, so a difference in
    // length has to stop the test here.
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].path, c.want[i].path) << i;
      EXPECT_EQ(got[i].family, c.want[i].family) << i;
    }
  }
}

// The finder over real files: the embedded faces written out, and the Noto
// faces the set-up installs.
class TableFinderTest : public ::testing::Test {
 protected:
  // Written once for the whole suite, since the tests just read the files. Deleting the object in
  // the tear-down removes the folder, so no finder may need it after that.
  static void SetUpTestSuite() { files_ = new EmbeddedFontFiles("vesk-fontlink-test-"); }
  static void TearDownTestSuite() { delete files_; }
  static std::string Folder() { return files_->Folder().string(); }
  static inline EmbeddedFontFiles* files_ = nullptr;
};

// A collection: the cases below expect its JP face at index 0 and its KR face at index 1.
constexpr const char* kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* kEmoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

TEST_F(TableFinderTest, AnswersAreTheChosenFacesThatHaveTheCharacter) {
  const std::string sans = FontPath("IBMPlexSans-Regular.ttf", Folder());
  const std::string semibold = FontPath("IBMPlexSans-SemiBold.ttf", Folder());
  const std::string mono = FontPath("IBMPlexMono-Regular.ttf", Folder());
  const std::vector<std::pair<std::string, std::string>> installed = {
      {"IBM Plex Sans (TrueType)", "IBMPlexSans-Regular.ttf"},
      {"IBM Plex Sans SemiBold (TrueType)", "IBMPlexSans-SemiBold.ttf"},
      {"IBM Plex Mono (TrueType)", "IBMPlexMono-Regular.ttf"},
  };
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::vector<std::string>>> links;
    std::vector<std::pair<std::string, std::string>> more;  // installed besides the three
    // U+0378 in the cases below is a code point Unicode has not assigned, which is why no face is
    // expected for it.
    char32_t cp;
    FaceWish wish;
    std::vector<FaceFile> want;
  };
  // The order of the answers follows FaceChoices: links first, then distance, then name. In the
  // last two cases Plex Mono and Plex Sans SemiBold are both at distance 1 from a plain wish, and
  // "IBM Plex Mono" sorts first. With colour wished the emoji face is taken by the first pass and
  // skipped by the second.
  const Case cases[] = {
      {"box drawing: only the monospace face has it", {}, {}, U'\u2500', {}, {{mono, 0}}},
      {"Greek: the faces that have it, the wished look first", {}, {}, U'\u03a9', {}, {{sans, 0}, {semibold, 0}}},
      {"Greek for a bold line", {}, {}, U'\u03a9', {.bold = true}, {{semibold, 0}, {sans, 0}}},
      {"the linked face before the installed ones",
       {{"Segoe UI", {"IBMPlexSans-SemiBold.ttf,IBM Plex Sans SemiBold"}}}, {}, U'\u03a9', {},
       {{semibold, 0}, {sans, 0}}},
      {"a linked file that is not there is passed over",
       {{"Segoe UI", {"missing.ttf,Missing", "IBMPlexMono-Regular.ttf,IBM Plex Mono"}}}, {}, U'\u2500', {},
       {{mono, 0}}},
      {"a linked face the file does not hold: its faces that have it",
       {{"Segoe UI", {"IBMPlexMono-Regular.ttf,Consolas"}}}, {}, U'\u2500', {}, {{mono, 0}}},
      {"a linked face of a collection is that face",
       {{"Segoe UI", {std::string(kCjk) + ",Noto Sans CJK KR"}}}, {{"Noto Sans CJK JP (TrueType)", kCjk}},
       U'\u7fd4', {}, {{kCjk, 1}, {kCjk, 0}}},
      {"no face has it", {{"Segoe UI", {std::string(kCjk) + ",Noto Sans CJK JP"}}}, {}, U'\u0378', {}, {}},
      {"a colour face first when colour is wished",
       {{"Segoe UI", {"IBMPlexSans-Regular.ttf", std::string(kEmoji) + ",Noto Color Emoji"}}}, {}, U'\u00a9',
       {.colour = true}, {{kEmoji, 0}, {sans, 0}, {mono, 0}, {semibold, 0}}},
      {"and in its place when it is not",
       {{"Segoe UI", {"IBMPlexSans-Regular.ttf", std::string(kEmoji) + ",Noto Color Emoji"}}}, {}, U'\u00a9', {},
       {{sans, 0}, {kEmoji, 0}, {mono, 0}, {semibold, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FontTable table{Folder(), installed, c.links};
    table.fonts.insert(table.fonts.end(), c.more.begin(), c.more.end());
    int reads = 0;
    // The reader holds the table and the counter by reference; both are declared before the finder
    // and so outlive it.
    auto finder = TableFallbacks([&] {
      ++reads;
      return table;
    });
    // The order is part of the answer, so the lists are compared whole and not as sets.
    EXPECT_EQ(finder->Candidates(c.cp, c.wish), c.want);
    // Asked again, the table is not read again, and the answer stands.
    EXPECT_EQ(finder->Candidates(c.cp, c.wish), c.want);
    EXPECT_EQ(reads, 1);
  }
}

}  // namespace
}  // namespace vesk::toolkit
