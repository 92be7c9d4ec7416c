/*
 * Pins down how a response record words and orders its own problems, and how the text, text-list
 * and field-value types behave when copied, moved, compared and searched. Most tests walk a table
 * of cases and attach the case's name or values to a failure, so one broken entry can be told from
 * the rest. Problem messages are compared as whole lists, so wording, order and count are all part
 * of the contract. The two builders at the top make records that are sound by default, which
 * leaves each case to spell out only what is wrong with it. No state is shared between tests.
 */
#include "internal/domain/response/response.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vesk::response {
namespace {

using Problems = std::vector<std::string>;

// The verdict defaults to one of the two valid ones, so a case names a verdict only when the
// verdict matters to it. The presence flags are left as a new Row has them, which the
// PresenceFlags test relies on.
Row R(std::string entity, int64_t number, std::string verdict = "accepted") {
  Row r;
  r.Entity = std::move(entity);
  r.Number = number;
  r.Verdict = std::move(verdict);
  return r;
}

// HasRows is set even when the list is empty. That flag, not the size of the list, tells "reacted
// to nothing" from "no list at all".
Record Rec(std::vector<Row> rows) {
  Record rec;
  rec.SpecVersion = "0.2";
  rec.Rows = std::move(rows);
  rec.HasRows = true;
  return rec;
}

TEST(Record, Problems) {
  const std::string verdictTail = ", and the two a row can have are \"accepted\" and \"rejected\"";
  struct Case {
    const char* what;
    Record record;
    Problems want;
  };
  // HasRows stays as a new Record has it, while the version is filled in, so the absent list is
  // the one problem expected.
  Record missing;
  missing.SpecVersion = "0.2";
  Record blank = Rec({});
  // A version made only of whitespace is expected to count as none.
  blank.SpecVersion = " \t";
  // Rows sharing an entity and a fault fold into one message. Up to three numbers are written out
  // in the order met, not sorted, and the rest are counted: 4, 9, 1, 8, 3 reads "4, 9, 1 and 2
  // more". Rows below one are grouped by their number instead, so 0, 0, -1 gives two messages.
  const Case cases[] = {
      {"an empty list that is present", Rec({}), {}},
      {"no list of rows", missing,
       {"the record carries no list of rows, and the format asks for one. A run where the application reacted to "
        "nothing is written as an empty list, so that leaving the list out is never read as every row going "
        "missing"}},
      {"a blank version", blank,
       {"the record does not say which version of the format it is written to, so nothing can tell it from a later "
        "one"}},
      {"two rows with one wrong verdict",
       Rec({R("users", 3, "ok"), R("users", 4), R("users", 5, "ok")}),
       {"rows 3 and 5 of users have the verdict \"ok\"" + verdictTail}},
      {"one row with a wrong verdict", Rec({R("", 7, "Rejected ")}),
       {"row 7 has the verdict \"Rejected \"" + verdictTail}},
      {"more than three rows",
       Rec({R("t", 4, "x"), R("t", 9, "x"), R("t", 1, "x"), R("t", 8, "x"), R("t", 3, "x")}),
       {"rows 4, 9, 1 and 2 more of t have the verdict \"x\"" + verdictTail}},
      {"a row answered twice", Rec({R("users", 4), R("users", 4, "rejected")}),
       {"row 4 of users is answered twice, and the two answers cannot both be what happened"}},
      {"a row answered twice without an entity", Rec({R("", 4), R("", 4)}),
       {"row 4 is answered twice, and the two answers cannot both be what happened. Rows of different entities each "
        "name their entity"}},
      {"rows answered twice, grouped",
       Rec({R("", 4), R("", 4), R("", 6), R("", 6)}),
       {"rows 4 and 6 are each answered twice, and two answers about one row cannot both be what happened. Rows of "
        "different entities each name their entity"}},
      {"one number in two entities is no problem", Rec({R("users", 2), R("orders", 2)}), {}},
      {"rows numbered below one",
       Rec({R("", 0), R("", 0), R("", -1)}),
       {"2 rows are numbered 0, and rows count from one because the header is not a record",
        "a row is numbered -1, and rows count from one because the header is not a record"}},
      {"a row numbered 0 with a wrong verdict names its number",
       Rec({R("", 0, "Accepted")}),
       {"a row is numbered 0, and rows count from one because the header is not a record",
        "a row numbered 0 has the verdict \"Accepted\"" + verdictTail}},
      {"rows below one are never answered twice", Rec({R("users", 0), R("users", 0)}),
       {"2 rows are numbered 0, and rows count from one because the header is not a record"}},
      {"a wrong verdict escaped", Rec({R("users", 1, "a\"b\n")}),
       {"row 1 of users has the verdict \"a\\\"b\\n\"" + verdictTail}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.record.Problems(), c.want) << c.what;
}

TEST(Record, EverythingSortedTogether) {
  // Row 2 of b is at fault twice over, with a wrong verdict and a second answer, and must be
  // reported for both.
  Record rec = Rec({R("b", 2, "no"), R("b", 2), R("a", -3)});
  rec.SpecVersion = "";
  // The order is that of the message texts, not of the rows or of the checks: "a row" sorts before
  // "row 2", "has" before "is", and "the record" comes last.
  const Problems want{
      "a row is numbered -3, and rows count from one because the header is not a record",
      "row 2 of b has the verdict \"no\", and the two a row can have are \"accepted\" and \"rejected\"",
      "row 2 of b is answered twice, and the two answers cannot both be what happened",
      "the record does not say which version of the format it is written to, so nothing can tell it from a later one",
  };
  EXPECT_EQ(rec.Problems(), want);
}

// Fields set in any order are found by their exact name; a field set again
// keeps its last value, as a later member of the same name wins.
TEST(StoredValuesTest, SetAndFind) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> set;
    std::string field;
    const char* want;  // null: not held
  };
  const Case cases[] = {
      {"nothing set", {}, "email", nullptr},
      {"set once", {{"email", "a"}}, "email", "a"},
      {"set out of order", {{"zip", "1"}, {"email", "a"}, {"name", "n"}}, "name", "n"},
      {"set again", {{"email", "a"}, {"name", "n"}, {"email", "b"}}, "email", "b"},
      {"names differ in case", {{"Email", "A"}, {"email", "a"}}, "Email", "A"},
      {"an empty value is held", {{"email", ""}}, "email", ""},
      {"a prefix is another name", {{"email2", "x"}}, "email", nullptr},
  };
  for (const auto& c : cases) {
    StoredValues s;
    // Applied in the order listed, which is what lets the "set again" case expect "b", the later
    // value of email.
    for (const auto& [f, v] : c.set) s.Set(f, v);
    const std::string* got = s.Find(c.field);
    if (c.want == nullptr) {
      EXPECT_EQ(got, nullptr) << c.what;
    } else {
      // ASSERT rather than EXPECT, because the next line dereferences the pointer. A failure here
      // ends the whole test, leaving later cases unrun.
      ASSERT_NE(got, nullptr) << c.what;
      EXPECT_EQ(*got, c.want) << c.what;
    }
    // Iteration must come out sorted whatever the order of the calls: zip, email, name has to be
    // walked as email, name, zip.
    EXPECT_TRUE(std::is_sorted(s.begin(), s.end())) << c.what;
  }
}

// Fifteen bytes and more go to the heap: the lengths either side of that
// line, copied, moved and assigned over one another, must keep every byte.
TEST(Text, KeepsEveryByteAcrossTheInlineLimit) {
  // The last text is built with an explicit length of 10. From the literal alone it would end at
  // the zero byte, after three characters, and no longer test embedded zeros.
  const std::string cases[] = {
      "", "a", std::string(14, 'b'), std::string(15, 'c'), std::string(16, 'd'), std::string(300, 'e'),
      std::string("nul\0inside", 10),
  };
  for (const std::string& want : cases) {
    SCOPED_TRACE(want.size());
    const Text t(want);
    EXPECT_EQ(t.view(), want);
    EXPECT_EQ(t.size(), want.size());
    EXPECT_EQ(t.empty(), want.empty());

    Text copied(t);
    EXPECT_EQ(copied.view(), want);
    Text moved(std::move(copied));
    EXPECT_EQ(moved.view(), want);
    EXPECT_TRUE(copied.empty());  // NOLINT: a moved-from text is left empty

    // Every text is assigned over every other, itself included, so short replaces long and long
    // replaces short, once by copy and once by move.
    for (const std::string& other : cases) {
      Text over(other);
      over = t;
      EXPECT_EQ(over.view(), want);
      Text gone(other);
      gone = Text(want);
      EXPECT_EQ(gone.view(), want);
    }
    Text self(want);
    // Self-assignment through a reference. An assignment that released its old bytes before
    // copying would lose the text here, most visibly at 300 bytes.
    const Text& alias = self;
    self = alias;
    EXPECT_EQ(self.view(), want);
    self = std::move(self);  // NOLINT: assigning a text to itself keeps it
    EXPECT_EQ(self.view(), want);
  }
}

TEST(Text, ComparesAsItsBytes) {
  struct Case {
    std::string a, b;
    std::strong_ordering want;
  };
  const std::string longA(20, 'a');
  // The 20- and 21-byte texts lie beyond the inline limit, so they cover long against long, where
  // only the length differs, and long against short.
  const Case cases[] = {
      {"accepted", "accepted", std::strong_ordering::equal},
      {"accepted", "rejected", std::strong_ordering::less},
      {"", "a", std::strong_ordering::less},
      {longA, longA + "b", std::strong_ordering::less},
      {longA + "b", "a", std::strong_ordering::greater},
      {"\xff", "a", std::strong_ordering::greater},  // byte order, not signed chars
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    const Text a(c.a), b(c.b);
    EXPECT_EQ(a <=> b, c.want);
    // Equality must agree with the ordering, both between two Texts and, on the next line, against
    // a plain std::string.
    EXPECT_EQ(a == b, c.want == std::strong_ordering::equal);
    EXPECT_EQ(a == c.b, c.want == std::strong_ordering::equal);
  }
}

TEST(StoredValuesTest, CopiesAreApart) {
  StoredValues a;
  a.Set("iban", "x");
  StoredValues b = a;
  // Overwriting a field the copy took over, then adding a new one, would show up in the source if
  // the two shared storage.
  b.Set("iban", "y");
  b.Set("card", "z");
  EXPECT_EQ(a, (std::map<std::string, std::string>{{"iban", "x"}}));
  EXPECT_EQ(b, (std::map<std::string, std::string>{{"card", "z"}, {"iban", "y"}}));
  StoredValues none;
  b = none;
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(b.Find("iban"), nullptr);
  EXPECT_EQ(a, a);
  EXPECT_FALSE(a == none);
}

TEST(TextsTest, CopiesAreApart) {
  Texts a{"odd"};
  Texts b = a;
  // emplace_back hands back the new element, so the assignment fills it in place.
  b.emplace_back() = "trimmed";
  EXPECT_EQ(a, (std::vector<std::string>{"odd"}));
  EXPECT_EQ(b, (std::vector<std::string>{"odd", "trimmed"}));
  b = Texts();
  EXPECT_TRUE(b.empty());
  Texts blank;
  blank.emplace_back();  // a null warning reads as an empty text, and is still one
  EXPECT_EQ(blank.size(), 1u);
  // One empty text is not the same as no texts; b was emptied above.
  EXPECT_FALSE(blank == b);
}

TEST(Row, PresenceFlags) {
  struct Case {
    const char* what;
    bool hasStored;
    std::map<std::string, std::string> stored;
    std::string field, sent;
    // The pair Changed returns. When known is false, changed is expected to be false too, so a
    // caller must look at known first.
    bool known, changed;
  };
  // In the first case the map does hold email, yet the answer is unknown: the flag outranks the
  // contents. The comparison is exact, so a capital A alone counts as a change.
  const Case cases[] = {
      {"no stored member", false, {{"email", "x"}}, "email", "y", false, false},
      {"stored values lack the field", true, {{"name", "x"}}, "email", "x", false, false},
      {"stored exactly as sent", true, {{"email", "a@b.example"}}, "email", "a@b.example", true, false},
      {"stored differently", true, {{"email", "A@b.example"}}, "email", "a@b.example", true, true},
      {"stored empty", true, {{"email", ""}}, "email", "x", true, true},
  };
  for (const auto& c : cases) {
    Row r = R("users", 1);
    r.HasStored = c.hasStored;
    r.Stored = c.stored;
    EXPECT_EQ(r.Changed(c.field, c.sent), std::make_pair(c.known, c.changed)) << c.what;
  }

  Row r = R("users", 1);
  // The first half follows the flag and the second whether there are warnings, so a list that is
  // present but empty gives true, false.
  EXPECT_EQ(r.Marked(), std::make_pair(false, false));
  r.HasWarnings = true;
  EXPECT_EQ(r.Marked(), std::make_pair(true, false));
  r.Warnings = {"trimmed"};
  EXPECT_EQ(r.Marked(), std::make_pair(true, true));
}

}  // namespace
}  // namespace vesk::response
