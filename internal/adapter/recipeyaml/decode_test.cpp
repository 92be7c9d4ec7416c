/*
 * Runs Decode on hand-written recipe texts and compares the problems, line map and defaults it
 * returns with exact expected values. The cases follow the stages a text passes through: refusal
 * by size, encoding or nesting, then the count of documents, then integers and aliases, then the
 * keys. Several texts carry a second mistake that belongs to a later stage, and its absence from
 * the result shows that the earlier stage stopped the reading. Most texts grow from one small
 * valid recipe, so a problem in the result comes from what the case added. The helpers build
 * expected problems in full, which makes a change of wording in the reader show up here too.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "internal/adapter/recipeyaml/recipeyaml.h"
#include "internal/adapter/recipeyaml/print_test.h"

namespace vesk::recipeyaml {
namespace {

using recipe::Problem;
using ::testing::ElementsAre;

std::string Repeat(std::string_view piece, size_t n) {
  std::string out;
  out.reserve(piece.size() * n);
  for (size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// The smallest recipe without a problem. It ends inside a field, so a line
// "        s: " + value adds a generator setting, which takes any value.
constexpr std::string_view kPlain =
    "version: \"0.1\"\n"
    "entities:\n"
    "  t:\n"
    "    fields:\n"
    "      f:\n"
    "        type: text\n";

// The eight blanks place s beside type, inside field f. A value may start with a line break and
// deeper indentation, as the 64 dashes case does, and then becomes a block below s.
std::string Setting(std::string_view value) { return std::string(kPlain) + "        s: " + std::string(value) + "\n"; }

// A text of exactly size bytes that passes those tests: padded with a comment.
std::string OfSize(size_t size) {
  // size must be at least one more than the length of kPlain: the subtraction below is unsigned
  // and would wrap to a huge count.
  std::string out(kPlain);
  out += "#";
  // out already holds the # here, so the padding fills exactly what is left of size.
  out += std::string(size - out.size(), 'x');
  return out;
}

const std::string kBOM = "\xEF\xBB\xBF";
const std::string kUTF8 = "UTF-8, with or without a byte order mark";
const std::string kNotepad =
    "save the file again as UTF-8. In the Notepad save dialog that is the entry named UTF-8, not the ones named Unicode";
const std::string kNotARecipe =
    "nothing written by hand nests anywhere near this deep, so check that the file is a recipe and not something else";

Problem Top(std::string what, std::string allowed, std::string hint) {
  return Problem{"", std::move(what), std::move(allowed), std::move(hint), 0};
}

Problem MarkRefused(std::string name) {
  return Top("the recipe is saved as " + name + " and this build reads UTF-8", kUTF8, kNotepad);
}

// depth is the deepest nesting reached, not the first level over the limit: 33 times "{a: [" is
// expected as 66 and 70 braces as 70.
Problem Brackets(int depth) {
  return Top("the recipe nests brackets " + std::to_string(depth) + " deep and this build reads at most 64",
             "nesting up to 64 deep, counting square brackets and braces together", kNotARecipe);
}

const Problem kNotAMapping{"", "the recipe has to be a mapping of keys", "", "start the file with a line such as version: \"0.1\"", 0};
const Problem kEmpty{"", "the recipe is empty", "", "a recipe needs at least a version and one entity", 0};

TEST(Refusals, BeforeParsing) {
  const Problem size = Top("the recipe is larger than the 256 kB this build reads at most", "a recipe up to 256 kB",
                           "split it into several recipes, or check that the file is a recipe and not something else");
  const Problem utf8 = Top("the recipe is not valid UTF-8, so it was saved in some other encoding", kUTF8,
                           "save the file again as UTF-8. A Polish Windows writes Windows-1250 when the save dialog "
                           "says ANSI");
  const Problem dashes =
      Top("the recipe opens 65 lists with dashes along one line and this build reads at most 64",
          "up to 64 dashes opening a list along one line", kNotARecipe);
  // Brackets inside a quoted scalar lower the byte count but not the tokens.
  const std::string tokens_only =
      "a: " + Repeat("[", 32) + "\"" + Repeat("]", 32) + "\", " + Repeat("[", 33) + Repeat("]", 65) + "\n";
  // The name is printed when a case fails, since the texts themselves can be 256 kB long or hold
  // unprintable bytes.
  struct Case {
    std::string name, text;
    std::optional<Problem> want;  // none: the text passes every refusal
  };
  // Texts with zero bytes pass their length to std::string, which would otherwise stop at the
  // first zero. For tokens_only a count over bytes climbs to 32, falls back to 0 on the quoted
  // closing brackets and ends at 33 at most, under the limit. The parser sees the quoted part as
  // text, so 32 + 33 = 65 lists are open at once, and that is the depth expected.
  const Case cases[] = {
      {"exactly the limit", OfSize(MaxSize), std::nullopt},
      {"the limit after a UTF-8 mark", kBOM + OfSize(MaxSize), std::nullopt},
      {"one byte more", OfSize(MaxSize + 1), size},
      {"one byte more after a mark", kBOM + OfSize(MaxSize + 1), size},
      {"size comes before encoding", "\xFF\xFE" + std::string(MaxSize, 'a'), size},
      {"UTF-32 LE", std::string("\xFF\xFE\x00\x00v\x00\x00\x00", 8), MarkRefused("UTF-32 little endian")},
      {"UTF-32 BE", std::string("\x00\x00\xFE\xFF\x00\x00\x00v", 8), MarkRefused("UTF-32 big endian")},
      {"UTF-16 LE", std::string("\xFF\xFEv\x00", 4), MarkRefused("UTF-16 little endian")},
      {"UTF-16 BE", std::string("\xFE\xFF\x00v", 4), MarkRefused("UTF-16 big endian")},
      {"UTF-16 mark behind a UTF-8 one", kBOM + "\xFE\xFF" + "\x00v", MarkRefused("UTF-16 big endian")},
      {"invalid byte", "version: \"0.1\"\nname: \xC3(\n", utf8},
      {"surrogate", "name: \xED\xA0\x80\n", utf8},
      {"overlong", "name: \xC0\xAF\n", utf8},
      {"64 brackets", Setting(Repeat("[", 64) + Repeat("]", 64)), std::nullopt},
      {"65 brackets", std::string(kPlain) + "name: " + Repeat("[", 65) + Repeat("]", 65) + "\n", Brackets(65)},
      {"65 braces and brackets", "name: " + Repeat("{a: [", 33) + "\n", Brackets(66)},
      {"brackets in quotes count", std::string(kPlain) + "name: '" + Repeat("[", 65) + "'\n", Brackets(65)},
      {"brackets in a comment count", std::string(kPlain) + "# " + Repeat("{", 70) + "\n", Brackets(70)},
      {"closing more than opened", "# " + Repeat("]", 20) + "\n" + Setting(Repeat("[", 64) + Repeat("]", 64)),
       std::nullopt},
      {"flow tokens nested deeper than the bytes show", tokens_only, Brackets(65)},
      {"64 dashes", Setting("\n          " + Repeat("- ", 64) + "x"), std::nullopt},
      {"65 dashes", Repeat("- ", 65) + "x\n", dashes},
      {"dashes with tabs and runs of blanks", Repeat("-\t  ", 65) + "x\n", dashes},
      {"double dashes do not count", std::string(kPlain) + "name: " + Repeat("-- ", 70) + "\n", std::nullopt},
      {"a dash at the very end does not count", std::string(kPlain) + "# " + Repeat("- ", 64) + "-",
       std::nullopt},
  };
  // A refused text yields exactly one problem, so the first refusal has to end the work, and the
  // empty line map shows that no place was recorded.
  for (const Case& c : cases) {
    const Result r = Decode(c.text);
    if (c.want) {
      EXPECT_THAT(r.Problems, ElementsAre(*c.want)) << c.name;
      EXPECT_TRUE(r.Lines.empty()) << c.name;
    } else {
      EXPECT_THAT(r.Problems, ::testing::IsEmpty()) << c.name;
    }
  }
}

// Unreadable answers with one optional problem and no recipe, so it can be asked about a text
// without decoding it.
TEST(Refusals, UnreadableIsSizeAndEncodingOnly) {
  EXPECT_EQ(Unreadable(kBOM + OfSize(MaxSize)), std::nullopt);
  // The UTF-32 little endian mark begins with the same two bytes as the UTF-16 one. The longer
  // mark has to be tried first, or this text would be named UTF-16.
  EXPECT_EQ(Unreadable(std::string("\xFF\xFE\x00\x00", 4)), MarkRefused("UTF-32 little endian"));
  EXPECT_EQ(Unreadable("\xFF\xFE" "a"), MarkRefused("UTF-16 little endian"));
  // ASSERT and not EXPECT, because the next line dereferences the optional.
  ASSERT_TRUE(Unreadable(OfSize(MaxSize + 1)));
  EXPECT_EQ(Unreadable(OfSize(MaxSize + 1))->What, "the recipe is larger than the 256 kB this build reads at most");
  // Nesting is Decode's: Unreadable does not look at it.
  EXPECT_EQ(Unreadable(Repeat("[", 100)), std::nullopt);
  // Both ways in must describe the same bad text with the same problem, wording and place
  // included.
  EXPECT_EQ(Unreadable("a: \xFF"), Decode("a: \xFF").Problems[0]);
}

// Documents without a body do not count towards the limit of one. A missing body, null and ~ are
// all empty, while '' is a text, so it is refused as not being a mapping instead. The case with
// wrong keys holds 010 and an unknown key as well, yet only the number of recipes is reported.
TEST(Documents, OneRecipeWithABody) {
  const Problem two{"", "the file holds 2 recipes and this build reads one", "one recipe per file",
                    "split them into separate files, or remove the --- separator between them", 0};
  struct Case {
    std::string name, text;
    std::vector<Problem> want;
  };
  const Case cases[] = {
      {"empty text", "", {kEmpty}},
      {"only a separator", "---", {kEmpty}},
      {"separator and end", "---\n...\n", {kEmpty}},
      {"only comments", "# nothing\n", {kEmpty}},
      {"a UTF-8 mark alone", kBOM, {kEmpty}},
      {"null", "null\n", {kEmpty}},
      {"tilde", "~\n", {kEmpty}},
      {"two bodies", "a: 1\n---\nb: 2\n", {two}},
      {"two bodies, wrong keys and all", "nope: 010\n---\n- x\n", {two}},
      {"three bodies",
       "a: 1\n---\nb: 2\n---\nc: 3\n",
       {Problem{"", "the file holds 3 recipes and this build reads one", "one recipe per file",
                "split them into separate files, or remove the --- separator between them", 0}}},
      {"an empty document beside one with a body", std::string(kPlain) + "---\n", {}},
      {"a list", "- a\n- b\n", {kNotAMapping}},
      {"a single word", "recipe\n", {kNotAMapping}},
      {"a quoted empty text", "''\n", {kNotAMapping}},
      {"a mapping", std::string(kPlain), {}},
  };
  // Whole lists are compared, so an additional problem fails a case just as a missing one does.
  for (const Case& c : cases) EXPECT_EQ(Decode(c.text).Problems, c.want) << c.name;
}

// The number appears as it stands in the file, beside the value YAML gives it: 010 is shown with 8
// and the suggestion 10.
Problem Clever(std::string where, int64_t line, std::string written, std::string read, std::string suggestion) {
  return Problem{std::move(where),
                 "the number written as " + written + " is read as " + read +
                     ", because YAML types a bare scalar by its own rules rather than by how it looks",
                 written, "write it in plain decimal digits, for example " + suggestion, line};
}

// The suggestion keeps the digits the writer sees and drops leading zeros, underscores and a plus
// sign: -010 is read as -8 but rewritten as -10. Numbers with a base prefix have no such digits,
// so they get a general phrase. 000 is refused although both readings give 0, because the rule
// looks at the spelling and not at the value. The longest hexadecimal case is 2^64 - 1, which does
// not fit a signed 64-bit integer.
TEST(Integers, OnlyPlainDecimalWithTheSuggestedRewriting) {
  struct Case {
    std::string written, read, suggestion;
  };
  // libyaml's typing, as the YAML adapter gives it: +0042 is octal.
  const Case cases[] = {
      {"010", "8", "10"},
      {"+0042", "34", "42"},
      {"1_000", "1000", "1000"},
      {"0x1F", "31", "the same value in ordinary digits"},
      {"0o17", "15", "the same value in ordinary digits"},
      {"0b101", "5", "the same value in ordinary digits"},
      {"000", "0", "0"},
      {"-010", "-8", "-10"},
      {"0xFFFFFFFFFFFFFFFF", "18446744073709551615", "the same value in ordinary digits"},
  };
  for (const Case& c : cases) {
    // A wrong key beside it is not read: the integer stops the reading.
    const std::string text = "version: \"0.1\"\nentities:\n  customer:\n    count: " + c.written + "\nnope: 1\n";
    EXPECT_THAT(Decode(text).Problems, ElementsAre(Clever("entities.customer.count", 4, c.written, c.read, c.suggestion)))
        << c.written;
  }
}

// count is no key at the top level of a recipe, so its complaint proves that the integer check let
// the number through and the reading went on to the keys.
TEST(Integers, PlainOnesPassAndKeysAreReadAfterThem) {
  for (std::string_view written : {"0", "-0", "+7", "-7", "100", "9223372036854775807", "18446744073709551615"}) {
    const std::string text = std::string(kPlain) + "count: " + std::string(written) + "\n";
    const Result r = Decode(text);
    ASSERT_EQ(r.Problems.size(), 1u) << written;
    EXPECT_EQ(r.Problems[0].What, "the recipe has no such key") << written;
  }
  // Quoted, floating-point or text: not integers, so not this test's.
  EXPECT_THAT(Decode(std::string(kPlain) + "        a: \"010\"\n        b: 1.50\n        c: 0x\n").Problems,
              ::testing::IsEmpty());
}

TEST(Integers, EveryNodeKeysAndEntriesIncludedEachWithItsPlace) {
  const std::string text =
      "version: \"0.1\"\n"
      "entities:\n"
      "  t:\n"
      "    fields:\n"
      "      s:\n"
      "        values: [1, 010, 3]\n"
      "        010: key\n"
      "        list:\n"
      "          - 0x10\n";
  EXPECT_THAT(Decode(text).Problems,
              ElementsAre(Clever("entities.t.fields.s.010", 7, "010", "8", "10"),
                          Clever("entities.t.fields.s.list[0]", 9, "0x10", "16", "the same value in ordinary digits"),
                          Clever("entities.t.fields.s.values[1]", 6, "010", "8", "10")));
}

// The anchor is reported at the key whose value carries it, and the alias at its own list entry,
// each with its own line.
TEST(Aliases, AnchorsAndAliasesAreRefusedWhereTheyStand) {
  const std::string text =
      "version: \"0.1\"\n"
      "base: &b {x: 1}\n"
      "other:\n"
      "  - *b\n";
  EXPECT_THAT(Decode(text).Problems,
              ElementsAre(Problem{"base", "the recipe names a part of itself with the anchor &b, and this build reads no anchors",
                                  "", "remove the anchor and write the value out in full where it is needed", 2},
                          Problem{"other[0]",
                                  "the recipe repeats another part of itself with the alias *b, and this build reads no "
                                  "aliases",
                                  "", "write the value out in full where it is needed", 4}));
}

TEST(Aliases, ExponentialExpansionIsRefusedNotFollowed) {
  // Ten levels of ten aliases each would stand for 10^10 values.
  std::string text = "l0: &l0 [x, x, x, x, x, x, x, x, x, x]\n";
  // Level i is one line holding an anchor and ten aliases of level i - 1. The loop stops at l9, so
  // a level is always a single digit, which the line check below relies on.
  for (int i = 1; i < 10; ++i) {
    const std::string prev = "*l" + std::to_string(i - 1);
    text += "l" + std::to_string(i) + ": &l" + std::to_string(i) + " [" + prev;
    for (int k = 1; k < 10; ++k) text += ", " + prev;
    text += "]\n";
  }
  const Result r = Decode(text);
  // Ten anchors, l0 to l9, and ten aliases on each of the nine lines from l1 to l9. An alias that
  // was followed would repeat the ones below it and raise the count.
  ASSERT_EQ(r.Problems.size(), 10u + 90u);
  int aliases = 0;
  for (const Problem& p : r.Problems) {
    aliases += p.What.find("alias *") != std::string::npos;
    EXPECT_EQ(p.Line, std::stoi(p.Where.substr(1, 1)) + 1) << p.Where;
  }
  EXPECT_EQ(aliases, 90);
  // Index 0 is the anchor of l0 and index 1 that of l1, so the first alias comes third.
  EXPECT_EQ(r.Problems[2].Where, "l1[0]");
  EXPECT_EQ(r.Problems[2].What,
            "the recipe repeats another part of itself with the alias *l0, and this build reads no aliases");
}

// Indentation and "? " nest a body as deep as the size allows; reading it
// must not recurse. Each text ends in an integer that is refused at the
// bottom, so the walk reached it.
TEST(Deep, WorstCaseNestingIsReadWithoutRecursion) {
  // The 8 bytes held back leave room for the last piece added and for the closing 010, so the text
  // stays within the size limit.
  std::string keys;  // each "? " opens a mapping whose key is the next one
  while (keys.size() < MaxSize - 8) keys += "? ";
  keys += "010\n";
  {
    const Result r = Decode(keys);
    ASSERT_EQ(r.Problems.size(), 1u);
    EXPECT_EQ(r.Problems[0].Where, "010");
    EXPECT_EQ(r.Problems[0].Line, 0);  // under keys that are not text: no place with a line
  }
  std::string mixed;  // lists and keys in turn, under the dash limit
  while (mixed.size() < MaxSize - 8) mixed += "- ? ";
  mixed += "010\n";
  {
    const Result r = Decode(mixed);
    ASSERT_EQ(r.Problems.size(), 1u);
    EXPECT_TRUE(r.Problems[0].Where.starts_with("[0].[0].[0]")) << r.Problems[0].Where;
    EXPECT_TRUE(r.Problems[0].Where.ends_with("... (shortened)"));
  }
  std::string stairs;  // one more blank of indentation per level
  // The next step writes depth + 3 bytes and the last line after it depth + 8, so 2 * depth + 16
  // leaves a few bytes to spare. The blanks add up to about depth * depth / 2, which lets 256 kB
  // hold a little over 700 levels.
  int depth = 0;
  while (stairs.size() + 2 * depth + 16 < MaxSize) stairs += std::string(depth++, ' ') + "a:\n";
  stairs += std::string(depth, ' ') + "b: 010\n";
  {
    const Result r = Decode(stairs);
    ASSERT_EQ(r.Problems.size(), 1u);
    EXPECT_GT(depth, 700);
    // A reported place is cut at 200 bytes, here 100 times "a.", before the suffix is added.
    EXPECT_EQ(r.Problems[0].Where, Repeat("a.", 100) + "... (shortened)");
    EXPECT_EQ(r.Problems[0].Line, 0);  // too long a place to have a line
    // A place of n keys takes 2n - 1 bytes: 128 keys need 255 and are kept, 129 would need 257.
    EXPECT_EQ(r.Lines.size(), 128u);   // a, a.a, ... up to 256 bytes
    EXPECT_EQ(r.Lines.at(Repeat("a.", 127) + "a"), 128);
  }
}

// One long key above many entries: without a bound on the places kept, the
// line map would copy the key for every entry (gigabytes).
TEST(Deep, ALongKeyAboveManyEntriesKeepsTheLineMapSmall) {
  // The key is written with "? " because YAML limits a key without it to 1024 characters. Standing
  // at column 0, it closes the blocks of kPlain and becomes a key of the recipe itself.
  std::string text = std::string(kPlain) + "? " + std::string(100000, 'k') + "\n: [";
  while (text.size() < MaxSize - 8) text += "1,";
  text += "1]\n";
  const Result r = Decode(text);
  // version, entities, t, fields, f and type. Neither the long key nor its entries may add a
  // place.
  EXPECT_EQ(r.Lines.size(), 6u);  // those of kPlain
  ASSERT_EQ(r.Problems.size(), 1u);  // the one unknown key, shortened
  EXPECT_EQ(r.Problems[0].Where, std::string(200, 'k') + "... (shortened)");
}

// The last three texts are refused, so the defaults have to be in place before any refusal can
// return.
TEST(Defaults, SeedAndLocaleInEveryResult) {
  for (const std::string& text : {std::string(kPlain), std::string("[["), std::string("\xFF"), std::string()}) {
    const Result r = Decode(text);
    EXPECT_EQ(r.Recipe.Seed, "0");
    EXPECT_EQ(r.Recipe.Locale, "en-US");
    // A recipe may write the seed 0 itself, so the value alone cannot tell a given seed from the
    // default.
    EXPECT_FALSE(r.Recipe.SeedGiven);
  }
}

}  // namespace
}  // namespace vesk::recipeyaml
