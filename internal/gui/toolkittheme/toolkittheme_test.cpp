/*
 * Asks the look for names as the toolkit would and compares the answers with written-out values,
 * then follows the toolkit's words from the catalogue through JSON to their registration. Two of
 * the registration tests hand Speak a function that records the locales it is given, while another
 * goes through the toolkit's own registration and the system's locale. Most texts come from a
 * small catalogue with gaps in it; the last test holds the English one to every word.
 */
#include "internal/gui/toolkittheme/toolkittheme.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "internal/adapter/json/reader.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/app.h"

namespace vesk::toolkittheme {
namespace {

using toolkit::Variant;

// All four channels are written, alpha last, so that a transparent colour and an opaque one of the
// same shade differ: 00000000 against 000000ff.
std::string Hex(toolkit::Color c) {
  char s[16];
  std::snprintf(s, sizeof s, "%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
  return s;
}

TEST(Visual, ColoursComeFromTokensWhateverTheVariant) {
  const auto v = NewVisual();
  struct Case {
    std::string name;
    std::string want;
  };
  const Case cases[] = {
      {"shadow", "00000000"},          // the window draws no toolkit shadow
      {"background", "1b1e23ff"},      {"primary", "ebeff4ff"},       {"focus", "72abffff"},
      {"disabled", "acb4bdff"},        {"inputBorder", "7d848dff"},   {"separator", "3d4249ff"},
      {"state.warning", "e8a33dff"},   // a token by its own name
      {"text.on-fill", "ffffffff"},
      {"pressed", "ffffff66"},         // left to the toolkit, which paints it
      {"no-such-colour", "ebeff4ff"},  // nobody paints it: text read first, not invisible
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(v->ColorOf(c.name, Variant::Dark)), c.want) << c.name;
    // The same expected value for both variants is what shows that the variant has no effect.
    EXPECT_EQ(Hex(v->ColorOf(c.name, Variant::Light)), c.want) << c.name;
  }
  // Every row names a token that exists: a typo would quietly fall back to bright text.
  for (const auto& row : TokenFor()) EXPECT_TRUE(theme::TokenOf(row.token)) << row.colour;
}

TEST(Visual, SizesAreRungsStepsAndTheWindowsFixedAnswers) {
  const auto v = NewVisual();
  // The plain numbers are the window's own answers. "subHeadingText" is one it does not decide, so
  // that is compared with the default theme and follows it if the toolkit changes.
  const std::map<std::string, float> cases = {
      {"padding", 0},      {"text", 13},          {"type.title", 21},    {"type.value", 16},
      {"type.section", 14}, {"type.body", 13},    {"type.label", 11},    {"innerPadding", 4},
      {"lineSpacing", 4},  {"separator", 1},      {"inputBorder", 2},    {"scrollBarSmall", 3},
      {"scrollBarRadius", 3}, {"scrollBar", 6},   {"inputRadius", 6},    {"selectionRadius", 6},
      {"subHeadingText", toolkit::DefaultTheme()->SizeOf("subHeadingText")},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(v->SizeOf(name), want) << name;
}

TEST(Visual, FacesByStyle) {
  const auto v = NewVisual();
  struct Case {
    bool bold, italic, mono;
    std::string face;
  };
  // All eight combinations of the three flags. The monospace rows come in pairs that differ only
  // in italic and expect the same face.
  const Case cases[] = {
      {true, true, true, "IBMPlexMono-SemiBold.ttf"},   {true, false, true, "IBMPlexMono-SemiBold.ttf"},
      {false, true, true, "IBMPlexMono-Regular.ttf"},   {false, false, true, "IBMPlexMono-Regular.ttf"},
      {true, true, false, "IBMPlexSans-SemiBoldItalic.ttf"}, {true, false, false, "IBMPlexSans-SemiBold.ttf"},
      {false, true, false, "IBMPlexSans-Italic.ttf"},   {false, false, false, "IBMPlexSans-Regular.ttf"},
  };
  for (const auto& c : cases) {
    const auto f = v->Font({c.bold, c.italic, c.mono, false});
    EXPECT_EQ(f.name, c.face) << c.bold << c.italic << c.mono;
    // The name alone would match even with no data behind it; the size shows that font bytes came
    // along.
    EXPECT_GT(f.bytes.size(), 1000u);
  }
  // The fourth flag is the symbol one, which leaves the choice of font to the toolkit.
  EXPECT_EQ(v->Font({false, false, false, true}).name, toolkit::DefaultTheme()->Font({false, false, false, true}).name);
}

TEST(Visual, TheTwoArrowsAreTheWindowsChevrons) {
  const auto v = NewVisual();
  // The name carries the tint and the size, so this one comparison also checks the
  // "text.secondary" colour and the 15.
  EXPECT_EQ(v->Icon("arrowDropDown").name, "chevron-down-acb4bd-15.svg");
  EXPECT_EQ(v->Icon("arrowDropUp").name, "chevron-up-acb4bd-15.svg");
  EXPECT_EQ(v->Icon("search").name, toolkit::DefaultTheme()->Icon("search").name);
}

// A catalogue that lacks "toolkit.quit".
i18n::Catalogue Partial() {
  // "Avbryt" differs from the toolkit's own "Cancel", so a test can tell a registered text from an
  // untranslated word.
  auto c = i18n::Parse("en", "toolkit.open: Open\ntoolkit.file: file\ntoolkit.yes: \"Yes\"\n"
                             "toolkit.enter-filename: Enter a file name\ntoolkit.cancel: Avbryt\n");
  EXPECT_TRUE(c) << c.error().Text();
  // EXPECT does not end the function, so a failed parse still gets here and must not be
  // dereferenced.
  return c ? *c : i18n::Catalogue("en");
}

TEST(Speak, WordsAreOneObjectOfEveryToolkitWordAndItsText) {
  auto doc = WordsDocument(Partial());
  ASSERT_TRUE(doc) << doc.error().Text();
  auto parsed = json::Parse(*doc);
  ASSERT_TRUE(parsed) << parsed.error().Text();
  const auto root = parsed->Root();
  // Has to hold before the loop, which uses a position in the document as an index into the word
  // list.
  ASSERT_EQ(root.size(), ToolkitWords().size());
  for (size_t i = 0; i < root.size(); ++i) EXPECT_EQ(root.name(i), ToolkitWords()[i].word);
  EXPECT_EQ(root.Find("Enter filename")->text(), "Enter a file name");
  EXPECT_EQ(root.Find("File")->text(), "file");
  EXPECT_EQ(root.Find("Quit")->text(), "toolkit.quit");  // a key the catalogue lacks reads as itself
}

TEST(Speak, RegistersForTheLocaleAndItsLanguageInByteOrder) {
  struct Case {
    std::string desktop;
    std::vector<std::string> order;
  };
  // "de" has no region, so the locale and its language are the same and are registered once.
  // "zh-Hant-TW" is cut at its first hyphen, which leaves "zh".
  const Case cases[] = {
      {"en-US", {"en", "en-US"}},
      {"de", {"de"}},
      {"pl-PL", {"pl", "pl-PL"}},
      {"zh-Hant-TW", {"zh", "zh-Hant-TW"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    auto ok = Speak(Partial(), c.desktop, [&](const std::string& locale, std::string_view) -> fault::Status {
      got.push_back(locale);
      return {};
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(got, c.order) << c.desktop;
  }
}

TEST(Speak, StopsAtTheFirstRefusal) {
  std::vector<std::string> got;
  // "en" sorts before "en-GB", so the refusal falls on the language alone and the full locale is
  // never offered.
  auto ok = Speak(Partial(), "en-GB", [&](const std::string& locale, std::string_view) -> fault::Status {
    got.push_back(locale);
    return fault::Fail(fault::New(fault::Kind::Data, "no room"));
  });
  ASSERT_FALSE(ok);
  EXPECT_EQ(ok.error().Text(), "the toolkit refused the words for en: no room");
  EXPECT_EQ(got, std::vector<std::string>{"en"});
}

#ifdef _WIN32
// Windows tells the person's language itself; a POSIX variable changes
// nothing.
TEST(Speak, TheToolkitSpeaksTheDesktopsLanguage) {
  ::setenv("LANG", "sv_SE.UTF-8", 1);
  const std::string own = toolkit::SystemLocale();
  // Without this the checks below could not tell the system's language from the one named in LANG.
  ASSERT_NE(own, "sv-SE");
  ASSERT_TRUE(Speak(Partial()));
  EXPECT_EQ(toolkit::LocalizeFor(own, "Cancel"), "Avbryt");
  // Nothing was registered for "sv", so the word comes back as it was asked.
  EXPECT_EQ(toolkit::LocalizeFor("sv", "Cancel"), "Cancel");
  ::unsetenv("LANG");
}
#else
// Two rounds with fewer variables set each time. What a round registers can still be looked up
// later, so the check that "fi-FI" has no texts must run before the second round registers it.
TEST(Speak, TheToolkitSpeaksTheDesktopsLanguage) {
  // LC_ALL wins over LC_MESSAGES, which wins over LANG.
  ::setenv("LC_ALL", "nb_NO.UTF-8", 1);
  ::setenv("LC_MESSAGES", "fi_FI.UTF-8", 1);
  ::setenv("LANG", "sv_SE.UTF-8", 1);
  const auto words = Partial();
  ASSERT_TRUE(Speak(words));
  EXPECT_EQ(toolkit::LocalizeFor("nb-NO", "Cancel"), "Avbryt");
  EXPECT_EQ(toolkit::LocalizeFor("nb", "Cancel"), "Avbryt");
  EXPECT_EQ(toolkit::LocalizeFor("fi-FI", "Cancel"), "Cancel");
  ::unsetenv("LC_ALL");
  ASSERT_TRUE(Speak(words));
  // The catalogue has no text for this key, so the key itself comes back. That differs from "Quit"
  // and proves that the words were registered for "fi".
  EXPECT_EQ(toolkit::LocalizeFor("fi", "Quit"), "toolkit.quit");
  // LANG was outranked in both rounds, so Swedish still gives the toolkit's own word.
  EXPECT_EQ(toolkit::LocalizeFor("sv", "Quit"), "Quit");
  ::unsetenv("LC_MESSAGES");
  ::unsetenv("LANG");
}
#endif

TEST(Speak, TheEnglishCatalogueHoldsEveryToolkitWord) {
  const auto& english = i18n::English();
  ASSERT_TRUE(english) << english.error().Text();
  auto doc = WordsDocument(*english);
  ASSERT_TRUE(doc);
  auto parsed = json::Parse(*doc);
  ASSERT_TRUE(parsed);
  const std::map<std::string, std::string> some = {
      {"File", "file"}, {"Folder", "folder"}, {"Enter filename", "Enter a file name"}, {"Yes", "Yes"},
      {"(Select one)", "(Select one)"}, {"New Folder", "New folder"},
  };
  for (const auto& [word, text] : some) EXPECT_EQ(parsed->Root().Find(word)->text(), text) << word;
  // T answers a missing key with the key itself, so a text that differs from its key is one the
  // catalogue holds.
  for (const auto& row : ToolkitWords()) EXPECT_NE(english->T(row.key), row.key) << row.key;
}

}  // namespace
}  // namespace vesk::toolkittheme
