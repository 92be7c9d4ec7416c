#include "internal/gui/manifestview/pair.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/gui/manifestview/changed.h"
#include "internal/text/text.h"

namespace vesk::manifestview {
namespace {

using ::testing::ElementsAre;

std::string Q(std::string_view s) { return text::Quote(s); }

TEST(Visible, WritesOutWhatDrawsNothing) {
  struct Case {
    std::string value, shown;
  };
  const Case cases[] = {
      {"", ""},
      {"Nowak 12", "Nowak 12"},  // the plain space draws
      {"a\tb\n", "a<U+0009>b<U+000A>"},
      {"Kowalski\u00a0", "Kowalski<U+00A0>"},  // no-break space, Zs
      {"\u3000x", "<U+3000>x"},                // ideographic space, Zs
      {"ab\u200bc", "ab<U+200B>c"},            // zero-width space, Cf
      {"\ufeffid", "<U+FEFF>id"},              // byte order mark
      {"co\u00adop", "co<U+00AD>op"},          // soft hyphen
      {"a\u2028b\u2029", "a<U+2028>b<U+2029>"},
      {"\u202eabc\u202c", "<U+202E>abc<U+202C>"},                      // bidirectional override and pop
      {"\u200fx\u200e", "<U+200F>x<U+200E>"},                          // right-to-left and left-to-right marks
      {"\U000E0001", "<U+E0001>"},                                     // a language tag: five digits
      {"e\u0301", "e\u0301"},                                          // a combining mark draws on its letter
      {"\U0001F468\u200d\U0001F469", "\U0001F468<U+200D>\U0001F469"},  // the joiner of an emoji sequence
      {"\u2764\ufe0f", "\u2764\ufe0f"},  // a variation selector is a mark, not a format character
      {"a\xffz", "a\xffz"},              // nothing to write out: the value as it is, invalid byte and all
      {"\xff\u200b", "\uFFFD<U+200B>"},  // rebuilt: the invalid byte becomes U+FFFD
  };
  for (const auto& c : cases) EXPECT_EQ(visible(c.value), c.shown) << Q(c.value);
}

TEST(SameTextApart, OnlyTheSameTextInDifferentForms) {
  struct Case {
    std::string before, after;
    bool apart;
  };
  const Case cases[] = {
      {"\u00e9", "e\u0301", true},  // NFC against NFD
      {"Zo\u00eb Nowak", "Zoe\u0308 Nowak", true},
      {"\u212b", "\u00c5", true},                // angstrom sign against A with ring: not proven NFC
      {"a\u0301\u0323", "a\u0323\u0301", true},  // marks out of canonical order against in order
      {"\ud55c", "\u1112\u1161\u11ab", true},    // a Hangul syllable and its jamo
      {"same", "same", false},
      {"\u00e9", "\u00e8", false},    // both NFC, different letters
      {"e\u0301", "e\u0300", false},  // both NFD, different accents
      {"\u00e9", "e\u0300", false},   // the decomposed forms differ
      {"ab", "a\u200bb", false},      // a zero-width space is no form difference
      {"a\xff", "a\xfe", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sameTextApart(c.before, c.after), c.apart) << Q(c.before) << " " << Q(c.after);
    EXPECT_EQ(sameTextApart(c.after, c.before), c.apart) << Q(c.after) << " " << Q(c.before);
  }
}

TEST(AlreadyIn, TheQuickCheckMustProveTheWholeText) {
  EXPECT_TRUE(alreadyIn(unicode::Form::NFC, "caf\u00e9"));
  EXPECT_FALSE(alreadyIn(unicode::Form::NFD, "caf\u00e9"));
  EXPECT_TRUE(alreadyIn(unicode::Form::NFD, "cafe\u0301"));
  // In NFC, but the quick check says "maybe" and a full test would be needed.
  EXPECT_FALSE(alreadyIn(unicode::Form::NFC, "x\u0301"));
  // Marks out of canonical order are in neither form.
  EXPECT_FALSE(alreadyIn(unicode::Form::NFC, "a\u0301\u0323"));
  EXPECT_FALSE(alreadyIn(unicode::Form::NFD, "a\u0301\u0323"));
}

TEST(PiecesOf, CutsAtTheShortestCanonicallyEqualStretches) {
  struct Case {
    std::string before, after;
    std::vector<piece> pieces;
  };
  const Case cases[] = {
      {"\u00e9", "e\u0301", {{"\u00e9", "e\u0301"}}},
      {"Zo\u00eb", "Zoe\u0308", {{"Z", "Z"}, {"o", "o"}, {"\u00eb", "e\u0308"}}},
      {"e\u0301x", "\u00e9x", {{"e\u0301", "\u00e9"}, {"x", "x"}}},
      {"\u00e9\u00e9", "e\u0301e\u0301", {{"\u00e9", "e\u0301"}, {"\u00e9", "e\u0301"}}},
      {"\ud55c!", "\u1112\u1161\u11ab!", {{"\ud55c", "\u1112\u1161\u11ab"}, {"!", "!"}}},
      {"a\u0301\u0323", "a\u0323\u0301", {{"a\u0301\u0323", "a\u0323\u0301"}}},
      {"\u1e69", "s\u0323\u0307", {{"\u1e69", "s\u0323\u0307"}}},  // s with dot below and dot above
  };
  for (const auto& c : cases) {
    EXPECT_EQ(piecesOf(c.before, c.after), c.pieces) << Q(c.before) << " " << Q(c.after);
  }
}

TEST(WrittenOut, FirstCodePointVisibleAndTheRestInNotation) {
  struct Case {
    std::string stretch, out;
  };
  const Case cases[] = {
      {"", ""},
      {"\u00e9", "<U+00E9>"},
      {"\u212b", "<U+212B>"},
      {"e\u0301", "e<U+0301>"},
      {"a\u0323\u0301", "a<U+0323><U+0301>"},
      {"\u00a0\u0301", "<U+00A0><U+0301>"},  // the first code point in its visible form
      {"\U0001F44D", "<U+1F44D>"},
      {"\u1112\u1161\u11ab", "\u1112<U+1161><U+11AB>"},
  };
  for (const auto& c : cases) EXPECT_EQ(writtenOut(c.stretch), c.out) << Q(c.stretch);
}

TEST(PairShown, WritesOutOnlyWhatDiffersInForm) {
  struct Case {
    std::string before, after, shownBefore, shownAfter;
  };
  const Case cases[] = {
      // the side with more code points is written out
      {"\u00e9", "e\u0301", "\u00e9", "e<U+0301>"},
      {"e\u0301", "\u00e9", "e<U+0301>", "\u00e9"},
      {"Zo\u00eb Nowak", "Zoe\u0308 Nowak", "Zo\u00eb Nowak", "Zoe<U+0308> Nowak"},
      // one code point against one: the after side is named by its number
      {"\u212b", "\u00c5", "\u212b", "<U+00C5>"},
      // equally many code points: the after side again
      {"a\u0301\u0323", "a\u0323\u0301", "a\u0301\u0323", "a<U+0323><U+0301>"},
      {"\ud55c", "\u1112\u1161\u11ab", "\ud55c", "\u1112<U+1161><U+11AB>"},
      // the equal pieces keep their visible form
      {"\u00a0\u00e9", "\u00a0e\u0301", "<U+00A0>\u00e9", "<U+00A0>e<U+0301>"},
      // not a form difference: visible forms only
      {"caf\u00e9", "cafe", "caf\u00e9", "cafe"},
      {"e\u0301", "e\u0300", "e\u0301", "e\u0300"},
      {"\u00e9", "e\u0300", "\u00e9", "e\u0300"},
      {"ab", "a\u200bb", "ab", "a<U+200B>b"},
      {"abc", "\u202eabc", "abc", "<U+202E>abc"},
      {"\U0001F468\U0001F469", "\U0001F468\u200d\U0001F469", "\U0001F468\U0001F469", "\U0001F468<U+200D>\U0001F469"},
      {"a\xff", "a\xfe", "a\xff", "a\xfe"},
      {"same", "same", "same", "same"},
  };
  for (const auto& c : cases) {
    const auto [b, a] = pairShown(c.before, c.after);
    EXPECT_EQ(b, c.shownBefore) << Q(c.before) << " " << Q(c.after);
    EXPECT_EQ(a, c.shownAfter) << Q(c.before) << " " << Q(c.after);
  }
}

TEST(CodePointNotation, OnlyTheExactPatternAtTheStart) {
  struct Case {
    std::string shown;
    size_t length;
  };
  const Case cases[] = {
      {"<U+200B>", 8},    {"<U+200B>tail", 8}, {"<U+E0001>", 9}, {"<U+10FFFF>", 10}, {"<U+200b>", 0}, {"<U+20B>", 0},
      {"<U+1234567>", 0}, {"<U+200B", 0},      {"<U+", 0},       {"<U", 0},          {"", 0},         {"x<U+200B>", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(codePointNotation(c.shown), c.length) << c.shown;
}

TEST(Units, WholeCharactersAndWholeNotations) {
  struct Case {
    std::string shown;
    std::vector<std::string> units;
  };
  const Case cases[] = {
      {"", {}},
      {"ab", {"a", "b"}},
      {"e\u0301\u0323x", {"e\u0301\u0323", "x"}},
      {"<U+200B>a", {"<U+200B>", "a"}},
      {"e<U+0301>", {"e", "<U+0301>"}},
      {"<U+20b>", {"<", "U", "+", "2", "0", "b", ">"}},
      {"a\xff\u0301", {"a", "\xff\u0301"}},  // an invalid byte is one code point, marks and all
      {"\u2764\ufe0f!", {"\u2764\ufe0f", "!"}},
      {"\U0001F44D\U0001F3FD", {"\U0001F44D", "\U0001F3FD"}},  // a skin tone is a symbol, not a mark
      {"\u0301a", {"\u0301", "a"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (auto u : units(c.shown)) got.emplace_back(u);
    EXPECT_EQ(got, c.units) << Q(c.shown);
  }
}

TEST(ChangedMiddle, ByteRangesOfWholeUnits) {
  struct Case {
    std::string before, after;
    Mark inBefore, inAfter;
  };
  const Case cases[] = {
      {"abc", "abd", {2, 3}, {2, 3}},  // at the end
      {"xbc", "ybc", {0, 1}, {0, 1}},  // at the start
      {"abc", "aXc", {1, 2}, {1, 2}},
      {"aaa", "aa", {2, 3}, {2, 2}},  // the shared start and end never overlap
      {"ab", "abc", {2, 2}, {2, 3}},
      {"", "x", {0, 0}, {0, 1}},
      {"\u00e9", "e<U+0301>", {0, 2}, {0, 9}},  // the shown pair of é against its NFD
      {"a\u00e9", "a\u00e8", {1, 3}, {1, 3}},
      {"ae\u0301b", "ae\u0300b", {1, 4}, {1, 4}},  // the accent changed: the whole letter
      {"ab", "a<U+200B>b", {1, 1}, {1, 9}},        // a notation is one unit
      {"<U+200B>", "<U+200C>", {0, 8}, {0, 8}},
      {"\U0001F44D", "\U0001F44D\U0001F3FD", {4, 4}, {4, 8}},
      {"\U0001F468<U+200D>\U0001F469", "\U0001F468\U0001F469", {4, 12}, {4, 4}},
      {"a\xffz", "a\xfez", {1, 2}, {1, 2}},
  };
  for (const auto& c : cases) {
    const auto [b, a] = changedMiddle(c.before, c.after);
    EXPECT_EQ(b, c.inBefore) << Q(c.before) << " " << Q(c.after) << ": " << b.From << "-" << b.To;
    EXPECT_EQ(a, c.inAfter) << Q(c.before) << " " << Q(c.after) << ": " << a.From << "-" << a.To;
  }
}

TEST(ChangedMiddle, EqualTextsGiveEmptyRanges) {
  for (const std::string s : {"", "abc", "e\u0301", "<U+00A0>"}) {
    const auto [b, a] = changedMiddle(s, s);
    EXPECT_TRUE(b.Empty()) << Q(s);
    EXPECT_TRUE(a.Empty()) << Q(s);
  }
}

}  // namespace
}  // namespace vesk::manifestview
