/*
 * Pins the wording and the chain rules of the fault helpers. One group of tests builds errors with
 * New, Wrap, Plain and PlainWrap and reads back text, kind, mark and try sentence; the other feeds
 * parts, lists and row numbers to the prose helpers. Results are compared as whole strings, so a
 * changed separator, capital or full stop fails here as surely as a changed word.
 */
#include "internal/fault/fault.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>

namespace vesk::fault {
namespace {

// Both marks carry the same name on purpose: if marks were compared by name and not by identity,
// the kOther checks further down would fail.
const Mark kTaken{"taken"};
const Mark kOther{"taken"};  // same name, different sentinel

TEST(Error, TextOfMessageAndCause) {
  struct Case {
    Error err;
    std::string want;
  };
  // With neither message nor cause the kind's word stands in, and a kind outside the enum reads as
  // UNKNOWN. An empty message over a cause gives the cause alone, without a leading ": ". The last
  // case shows that a try sentence is no part of Text.
  const Case cases[] = {
      {New(Kind::Config, ""), "unspecified CONFIG failure"},
      {New(static_cast<Kind>(12), ""), "unspecified UNKNOWN failure"},
      {New(static_cast<Kind>(-1), ""), "unspecified UNKNOWN failure"},
      {Wrap(Kind::IO, Plain("access denied"), "cannot write x"), "cannot write x: access denied"},
      {Wrap(Kind::IO, Plain("access denied"), ""), "access denied"},
      {Wrap(Kind::IO, Wrap(Kind::Data, Plain("c"), "b"), "a"), "a: b: c"},
      {New(Kind::Data, "plain message").DoInstead("never shown here"), "plain message"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.err.Text(), c.want);
}

TEST(Error, SystemFailureWording) {
  EXPECT_EQ(System("open", ENOENT).Text(), "open: no such file or directory");
  EXPECT_EQ(System("read", EISDIR).Text(), "read: is a directory");
  // System sets no kind of its own, so even EACCES reads as Unknown; Unreadable, tested below, is
  // what gives Kind::IO.
  EXPECT_EQ(KindOf(System("stat", EACCES)), Kind::Unknown);
}

TEST(Error, KindWords) {
  // The numbers are written out, so reordering the enumerators fails here. 9 lies just past the
  // last kind with a word and -3 below the first; both must fall back to UNKNOWN.
  const std::pair<int, std::string_view> words[] = {
      {0, "UNKNOWN"}, {1, "RUNTIME"}, {2, "USAGE"}, {3, "CONFIG"}, {4, "EXPECTATION"},
      {5, "DATA"},    {6, "IO"},      {7, "INTERRUPTED"}, {8, "TERMINATED"}, {9, "UNKNOWN"}, {-3, "UNKNOWN"}};
  for (const auto& [k, w] : words) EXPECT_EQ(String(static_cast<Kind>(k)), w) << k;
}

TEST(Error, SaysUsesOnlyTheFirstFaultsTrySentence) {
  struct Case {
    Error err;
    std::string want;
  };
  // Says appends ". " and the try sentence with its first letter raised, and adds no closing full
  // stop. The letter is a whole UTF-8 character: the bytes c3 a9 become c3 89, which a bytewise
  // change of case would miss.
  const Case cases[] = {
      {New(Kind::IO, "cannot open f").DoInstead("choose another file"), "cannot open f. Choose another file"},
      {New(Kind::IO, "cannot open f").DoInstead("\xc3\xa9tienne"), "cannot open f. \xc3\x89tienne"},
      {New(Kind::IO, "x"), "x"},
      // The outer fault has no try sentence: the inner one is not used.
      {Wrap(Kind::IO, New(Kind::Config, "inner").DoInstead("fix it"), "outer"), "outer: inner"},
      // A plain failure is looked through to the first fault.
      {PlainWrap(New(Kind::Config, "inner").DoInstead("fix it"), "outer"), "outer: inner. Fix it"},
  };
  for (const auto& c : cases) EXPECT_EQ(Says(c.err), c.want);
  // A plain layer has no kind and is looked through, so Data is found below it; a chain without a
  // fault in it ends as Unknown.
  EXPECT_EQ(KindOf(PlainWrap(New(Kind::Data, "d"), "p")), Kind::Data);
  EXPECT_EQ(KindOf(Plain("p")), Kind::Unknown);
}

TEST(Error, MarksAreSentinelsAlongTheChain) {
  const Error marked = New(Kind::IO, "x").Marked(kTaken);
  EXPECT_TRUE(marked.Is(kTaken));
  EXPECT_FALSE(marked.Is(kOther));
  EXPECT_FALSE(New(Kind::IO, "x").Is(kTaken));
  const Error outer = Wrap(Kind::IO, marked, "claim");
  // The member Is asks this one error only, while the free Is walks down the causes; the mark sits
  // on the inner error, so the two answers differ.
  EXPECT_FALSE(outer.Is(kTaken));
  EXPECT_TRUE(Is(outer, kTaken));
  EXPECT_FALSE(Is(outer, kOther));
  EXPECT_EQ(outer.Text(), "claim: x");
}

TEST(Error, FromPanic) {
  const Error e = FromPanic(std::string_view("boom"));
  EXPECT_EQ(e.kind(), Kind::Runtime);
  EXPECT_EQ(e.Text(), "internal defect: the run stopped unexpectedly: boom");
  // A panic offers no try sentence and keeps no cause: its words are already copied into the text.
  EXPECT_EQ(InsteadOf(e), "");
  EXPECT_EQ(e.Unwrap(), nullptr);

  const Error ex = FromPanic(std::make_exception_ptr(std::out_of_range("index 9")));
  EXPECT_EQ(ex.Text(), "internal defect: the run stopped unexpectedly: index 9");
  // The limit of 200 applies to the panic's own words, not to the prefix before them.
  const Error longer = FromPanic(std::string(300, 'z'));
  EXPECT_EQ(longer.Text(), "internal defect: the run stopped unexpectedly: " + std::string(200, 'z') +
                               "... (shortened)");
}

TEST(Prose, Shorten) {
  // The note is added after the cut, so 201 characters give 200 plus the 15 of the note, which is
  // longer than the input. Exactly 200 stay untouched.
  EXPECT_EQ(Shorten(std::string(201, 'a')), std::string(200, 'a') + "... (shortened)");
  EXPECT_EQ(Shorten(std::string(200, 'a')), std::string(200, 'a'));
  // Each character here is two bytes, so 300 of them make 600 bytes and 400 are kept: the limit
  // counts characters, not bytes. In the last check each invalid byte counts as one character and
  // is kept as it is.
  std::string two;
  for (int i = 0; i < 300; ++i) two += "\xc5\xbc";
  std::string kept;
  for (int i = 0; i < 200; ++i) kept += "\xc5\xbc";
  EXPECT_EQ(Shorten(two), kept + "... (shortened)");
  EXPECT_EQ(Shorten(std::string(201, '\xff')), std::string(200, '\xff') + "... (shortened)");
}

TEST(Prose, Sentences) {
  struct Case {
    std::vector<std::string> parts;
    std::string want;
  };
  // The first part keeps its case. Of the later ones, row and done get a capital, while x-ray,
  // it's, the quoted word and the accented one are left alone. An empty part still brings its ". "
  // separator.
  const Case cases[] = {
      {{}, ""},
      {{"a b", "row 3 is empty", "2 rows are empty", "x-ray", "it's"},
       "a b. Row 3 is empty. 2 rows are empty. x-ray. it's"},
      {{"first", "done"}, "first. Done"},
      {{"lower first", "\"quoted\"", " space", "Capital", "\xc3\xa9t\xc3\xa9"},
       "lower first. \"quoted\".  space. Capital. \xc3\xa9t\xc3\xa9"},
      {{"a", ""}, "a. "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sentences(c.parts), c.want);
  }
}

TEST(Prose, Listed) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Listed(V{}), "");
  EXPECT_EQ(Listed(V{"a"}), "a");
  EXPECT_EQ(Listed(V{"a", "b"}), "a and b");
  EXPECT_EQ(Listed(V{"a", "b", "c"}), "a, b and c");
  EXPECT_EQ(Listed(V{"a", "b", "c", "d"}), "a, b, c and d");
}

TEST(Prose, GroupedSentences) {
  struct Case {
    std::vector<int64_t> rows;
    std::string want;
  };
  const Reason why{"is empty", "are empty"};
  // Rows keep the order they were added in, repeats included. Three are named at most: 4, 9, 1, 8,
  // 3 names the first three and counts the other two. A reason given only with rows of 0 or below
  // is said without a number.
  const Case cases[] = {
      {{7}, "row 7 is empty"},
      {{2, 5}, "rows 2 and 5 are empty"},
      {{2, 5, 5}, "rows 2, 5 and 5 are empty"},
      {{4, 9, 1, 8, 3}, "rows 4, 9, 1 and 2 more are empty"},
      {{0}, "is empty"},
      {{0, -1}, "is empty"},
      {{0, 6}, "rows 6 are empty"},
      {{0, 6, 7, 8}, "rows 6, 7, 8 and 1 more are empty"},
  };
  for (const auto& c : cases) {
    Grouped g;
    for (int64_t r : c.rows) g.Add(why, r);
    const auto said = g.Said();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], c.want);
  }
}

TEST(Prose, GroupedOrdersReasonsByTheirOneText) {
  Grouped g;
  g.Add({"is too long", "are too long"}, 3);
  g.Add({"has no id", "have no id"}, 9);
  g.Add({"is too long", "are too long"}, 1);
  const auto said = g.Said();
  ASSERT_EQ(said.size(), 2u);
  // Reasons are sorted by their singular text, so "has no id" comes before "is too long" although
  // it was added second; within a reason the rows stay in order of adding, 3 before 1.
  EXPECT_EQ(said[0], "row 9 has no id");
  EXPECT_EQ(said[1], "rows 3 and 1 are too long");
}

// A file that cannot be read is told with the reason in words where the
// system's answer has some, and always with what to try.
TEST(Unreadable, ReasonInWordsAndWhatToTry) {
  struct Case {
    int err;
    std::string text;
    std::string instead;
  };
  const std::string check = "check that the file exists and that this account may read it";
  // The operation's name, "open", shows only for EIO, which has no reason in words and falls back
  // to the system's wording. EISDIR alone changes the advice, since checking that the file exists
  // would not help there.
  const Case cases[] = {
      {ENOENT, "cannot read a.csv, because no file is there", check},
      {EACCES, "cannot read a.csv, because this account may not read it", check},
      {EPERM, "cannot read a.csv, because this account may not read it", check},
      {EISDIR, "cannot read a.csv, because it is a folder rather than a file", "choose a file inside it"},
      {ENOTDIR, "cannot read a.csv, because a part of its path is a file rather than a folder", check},
      {EIO, "cannot read a.csv: open: input/output error", check},
  };
  for (const auto& c : cases) {
    const Error e = Unreadable("cannot read a.csv", "open", c.err);
    EXPECT_EQ(e.kind(), Kind::IO) << c.err;
    EXPECT_EQ(e.Text(), c.text) << c.err;
    EXPECT_EQ(InsteadOf(e), c.instead) << c.err;
  }
}

}  // namespace
}  // namespace vesk::fault
