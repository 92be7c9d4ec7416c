#include "internal/adapter/unicode/unicode.h"

#include <gtest/gtest.h>
#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>

#include <string>
#include <vector>

#include "internal/text/text.h"

namespace vesk::unicode {
namespace {

// ICU's own answer, which orders long runs of marks slowly but rightly.
std::string ByICU(Form form, const std::string& in) {
  UErrorCode st = U_ZERO_ERROR;
  const icu::Normalizer2* n =
      form == Form::NFC ? icu::Normalizer2::getNFCInstance(st) : icu::Normalizer2::getNFDInstance(st);
  std::string out;
  icu::StringByteSink<std::string> sink(&out);
  n->normalizeUTF8(0, icu::StringPiece(in.data(), static_cast<int32_t>(in.size())), sink, nullptr, st);
  EXPECT_TRUE(U_SUCCESS(st));
  return out;
}

std::string Times(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(Normalize, LongRunsOfMarksGiveTheStandardForms) {
  const std::string acute = "\xcc\x81", dotBelow = "\xcc\xa3", circumflex = "\xcc\x82";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"alternating marks after a letter", "a" + Times(acute + dotBelow, 40) + ",b"},
      {"a composed letter starts the run", "\xe1\xba\xa1" + Times(acute + dotBelow, 20) + "x"},
      {"a mark that composes comes late", "a" + Times(dotBelow, 40) + circumflex + acute},
      {"marks that decompose into others", "o" + Times("\xcd\x84\xcc\xa3", 20) + " \xe0\xbd\xb3" + Times("\xe0\xbd\xb2\xe0\xbd\xb1", 20)},
      {"runs of both lengths side by side", Times("e" + acute, 30) + "u" + Times(dotBelow + acute, 17) + Times("i" + acute + dotBelow, 10)},
      {"jamo that compose across a long segment", "\xe1\x84\x80" + Times("\xe1\x85\xa1", 40) + "\xea\xb0\x80"},
      {"a run with no letter before it", Times(acute + dotBelow, 33)},
      {"a run already in order", "a" + Times(dotBelow, 35) + Times(acute, 35)},
  };
  for (const auto& [name, in] : cases) {
    SCOPED_TRACE(name);
    for (const Form form : {Form::NFC, Form::NFD}) {
      const std::string want = ByICU(form, in);
      EXPECT_EQ(Normalize(form, in), want);
      EXPECT_TRUE(IsNormalized(form, want));
      EXPECT_EQ(IsNormalized(form, in), in == want);
    }
  }
  // An invalid byte splits a run, and each side is normalised on its own.
  const std::string left = "a" + Times(acute + dotBelow, 20), right = Times(dotBelow + acute, 20);
  for (const Form form : {Form::NFC, Form::NFD}) {
    EXPECT_EQ(Normalize(form, left + "\xff" + right), ByICU(form, left) + "\xff" + ByICU(form, right));
  }
}

TEST(Normalize, ComposedAndDecomposedForms) {
  struct Case {
    std::string in;
    std::string nfc;
    std::string nfd;
  };
  const Case cases[] = {
      {"", "", ""},
      {"Nowak 12-3", "Nowak 12-3", "Nowak 12-3"},
      {"\xc3\xa9", "\xc3\xa9", "e\xcc\x81"},  // é
      {"e\xcc\x81", "\xc3\xa9", "e\xcc\x81"},
      // Żółć: ł has no decomposition and stays one code point
      {"\xc5\xbb\xc3\xb3\xc5\x82\xc4\x87", "\xc5\xbb\xc3\xb3\xc5\x82\xc4\x87", "Z\xcc\x87o\xcc\x81\xc5\x82" "c\xcc\x81"},
      // marks in canonical order: dot below (220) before acute (230)
      {"a\xcc\x81\xcc\xa3", "\xe1\xba\xa1\xcc\x81", "a\xcc\xa3\xcc\x81"},
      // Hangul syllable and its jamo
      {"\xea\xb0\x80", "\xea\xb0\x80", "\xe1\x84\x80\xe1\x85\xa1"},
      {"\xe1\x84\x80\xe1\x85\xa1", "\xea\xb0\x80", "\xe1\x84\x80\xe1\x85\xa1"},
      // compatibility forms are left alone: the modifier capital B is no B
      {"\xe1\xb4\xae", "\xe1\xb4\xae", "\xe1\xb4\xae"},
      // an invalid byte is kept and nothing reorders or composes across it
      {"e\xff\xcc\x81", "e\xff\xcc\x81", "e\xff\xcc\x81"},
      {"\xc3\xa9\xc0", "\xc3\xa9\xc0", "e\xcc\x81\xc0"},
      {"a\xcc\x81\xed\xa0\x80\xcc\xa3", "\xc3\xa1\xed\xa0\x80\xcc\xa3", "a\xcc\x81\xed\xa0\x80\xcc\xa3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Normalize(Form::NFC, c.in), c.nfc) << text::Quote(c.in);
    EXPECT_EQ(Normalize(Form::NFD, c.in), c.nfd) << text::Quote(c.in);
    EXPECT_EQ(IsNormalized(Form::NFC, c.in), c.in == c.nfc) << text::Quote(c.in);
    EXPECT_EQ(IsNormalized(Form::NFD, c.in), c.in == c.nfd) << text::Quote(c.in);
  }
}

TEST(Normalize, FullTestProvesWhatTheQuickCheckCannot) {
  // A lone combining acute is in NFC, though the quick check answers "maybe".
  EXPECT_TRUE(IsNormalized(Form::NFC, "\xcc\x81"));
  EXPECT_TRUE(IsNormalized(Form::NFC, "x\xcc\x81"));
  EXPECT_FALSE(IsNormalized(Form::NFC, "e\xcc\x81"));
}

TEST(Normalize, QuickCheckProvesOnlyPlainYes) {
  struct Case {
    std::string in;
    bool nfc, nfd;
  };
  const Case cases[] = {
      {"", true, true},
      {"Nowak", true, true},
      {"\xc3\xa9", true, false},    // é composed
      {"e\xcc\x81", false, true},   // e and a combining acute: "maybe" in NFC
      {"x\xcc\x81", false, true},   // in NFC, but only the full test shows it
      {"a\xcc\x81\xcc\xa3", false, false},  // marks out of canonical order
      {"a\xcc\xa3\xcc\x81", false, true},
      {"\xea\xb0\x80", true, false},  // a Hangul syllable
      {"a\xff", true, true},            // an invalid byte reads as U+FFFD
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuickCheckYes(Form::NFC, c.in), c.nfc) << text::Quote(c.in);
    EXPECT_EQ(QuickCheckYes(Form::NFD, c.in), c.nfd) << text::Quote(c.in);
  }
}

TEST(Normalize, SegmentsOfTheDecomposedForm) {
  // Each text cut at every segment end, walked from the start.
  struct Case {
    std::string in;
    std::vector<std::string> segments;
  };
  const Case cases[] = {
      {"ab", {"a", "b"}},
      {"e\xcc\x81\xcc\xa3x", {"e\xcc\x81\xcc\xa3", "x"}},
      {"\xc3\xa9" "e", {"\xc3\xa9", "e"}},
      {"\xcc\x81" "a", {"\xcc\x81", "a"}},  // a leading mark is a segment of its own
      {"e\xff\xcc\x81", {"e", "\xff", "\xcc\x81"}},
      {"\xe1\x84\x80\xe1\x85\xa1", {"\xe1\x84\x80", "\xe1\x85\xa1"}},  // jamo stay apart
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (size_t i = 0; i < c.in.size();) {
      const size_t end = SegmentEnd(Form::NFD, c.in, i);
      got.push_back(c.in.substr(i, end - i));
      i = end;
    }
    EXPECT_EQ(got, c.segments) << text::Quote(c.in);
  }
}

TEST(Category, GeneralCategoriesAndGroups) {
  struct Case {
    char32_t cp;
    Category category;
    char group;
  };
  const Case cases[] = {
      {U'A', Category::Lu, 'L'},         {U'z', Category::Ll, 'L'},
      {0x01C5, Category::Lt, 'L'},       {0x02B0, Category::Lm, 'L'},
      {0x4E2D, Category::Lo, 'L'},       {0xD55C, Category::Lo, 'L'},
      {0x0301, Category::Mn, 'M'},       {0x0903, Category::Mc, 'M'},
      {0x20DD, Category::Me, 'M'},       {U'7', Category::Nd, 'N'},
      {0x2163, Category::Nl, 'N'},       {0x00BD, Category::No, 'N'},
      {U'_', Category::Pc, 'P'},         {U'-', Category::Pd, 'P'},
      {U'(', Category::Ps, 'P'},         {U')', Category::Pe, 'P'},
      {0x00AB, Category::Pi, 'P'},       {0x00BB, Category::Pf, 'P'},
      {U'!', Category::Po, 'P'},         {U'+', Category::Sm, 'S'},
      {U'$', Category::Sc, 'S'},         {U'^', Category::Sk, 'S'},
      {0x1F642, Category::So, 'S'},      {U' ', Category::Zs, 'Z'},
      {0x00A0, Category::Zs, 'Z'},       {0x2028, Category::Zl, 'Z'},
      {0x2029, Category::Zp, 'Z'},       {U'\t', Category::Cc, 'C'},
      {0x200B, Category::Cf, 'C'},       {0xFEFF, Category::Cf, 'C'},
      {0xD800, Category::Cs, 'C'},       {0xE000, Category::Co, 'C'},
      {0x0378, Category::Cn, 'C'},       {0x110000, Category::Cn, 'C'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CategoryOf(c.cp), c.category) << std::hex << static_cast<uint32_t>(c.cp);
    EXPECT_EQ(GroupOf(c.category), c.group);
    EXPECT_EQ(IsLetter(c.cp), c.group == 'L');
    EXPECT_EQ(IsMark(c.cp), c.group == 'M');
  }
}

TEST(Script, ScriptsTheProgramTellsApart) {
  struct Case {
    char32_t cp;
    Script script;
  };
  const Case cases[] = {
      {U'a', Script::Latin},      {0x0142, Script::Latin},     {0x1D2E, Script::Latin},  // ł, modifier B
      {0x03B1, Script::Greek},    {0x0436, Script::Cyrillic},  {0x0561, Script::Armenian},
      {0x05D0, Script::Hebrew},   {0x0628, Script::Arabic},    {0x4E2D, Script::Han},
      {0x3042, Script::Hiragana}, {0x30AB, Script::Katakana},
      {0x30FC, Script::Other},    // prolonged sound mark: Common
      {0xD55C, Script::Other},    // Hangul
      {0x0E01, Script::Other},    // Thai
      {U'1', Script::Other},      {U',', Script::Other},       // Common
      {0x0301, Script::Other},    // Inherited
      {0x110000, Script::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(ScriptOf(c.cp), c.script) << std::hex << static_cast<uint32_t>(c.cp);
}

}  // namespace
}  // namespace vesk::unicode
