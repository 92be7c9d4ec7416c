/*
 * Tests how a catalog is built from entries, how its entries are ordered and found, how an entry
 * matches field types and providers, and which fixed words are known. Good makes an entry that
 * passes, and With edits a copy of it, so a case shows just the fields it damages. The two New
 * tests compare the full problem list in order and expect a catalog with problems to come back
 * with no entries. The lookup test builds one catalog from shuffled entries and reads it back
 * through several methods, which have to agree on the order.
 */
#include "internal/domain/catalog/catalog.h"

#include <gtest/gtest.h>

#include <functional>

namespace vesk::catalog {
namespace {

using Problems = std::vector<std::string>;

// The identifier has to begin with the layer, so a caller that passes an identifier from another
// layer passes that layer too, as with "UNI.nfd.split" and "UNI". Cases that change one field rely
// on everything else here passing.
Entry Good(std::string id = "L3.checksum.off_by_one", std::string layer = "L3") {
  Entry e;
  e.ID = std::move(id);
  e.Layer = std::move(layer);
  e.Summary = "moves the check digit by one";
  e.AppliesTo = {{"identifier"}, {"any"}, {"PL.pesel", "iban"}};
  e.Parameters = {{"step", "how far the digit moves", int64_t{1}}};
  e.Expectation = "rejection";
  e.Confidence = "hard";
  e.Reversible = true;
  e.Requires = {"identifier.check-digit"};
  e.Example = {"44051401359", "44051401358", ""};
  return e;
}

// The entry is taken by value and the default is made anew at each call, so damage done for one
// case can't leak into the next.
Entry With(std::function<void(Entry&)> change, Entry e = Good()) {
  change(e);
  return e;
}

// Each entry goes into New alone, so the problems that come back belong to it. The lists are
// compared in order, and the expected messages stand in alphabetical order, not in the order of
// the entry's fields; a new case has to follow that.
TEST(New, EntryProblems) {
  struct Case {
    const char* what;
    Entry entry;
    Problems want;
  };
  // Same text as Good's default identifier, because the messages begin with it. Change both
  // together.
  const std::string id = "L3.checksum.off_by_one";
  const Case cases[] = {
      {"a good entry", Good(), {}},
      {"identifier of another layer", With([](Entry& e) { e.Layer = "L2"; }),
       {id + ": the identifier does not begin with its own layer \"L2\""}},
      {"an unknown layer skips the other identity checks but not the rest",
       With([](Entry& e) {
         // The identifier still begins with L3, yet no prefix mismatch is expected: once the layer
         // is unknown there is nothing to compare the prefix with.
         e.Layer = "L9";
         // A blank summary is among the checks an unknown layer skips, so the list below has no
         // message for it, while the blank summary case with a good layer does get one.
         e.Summary = " ";
         e.Expectation = "reject";
         e.AppliesTo.Formats = {};
         e.Example.Before = "";
       }),
       {id + ": applies_to.formats is empty, and any and none mean different things",
        id + ": expectation \"reject\" is not one of rejection, acceptance or warning",
        id + ": layer \"L9\" is not one this build knows", id + ": the example has no before value to damage"}},
      {"layer is exact text", With([](Entry& e) { e.Layer = "l3"; }),
       {id + ": layer \"l3\" is not one this build knows"}},
      {"a blank summary", With([](Entry& e) { e.Summary = "\t\u00a0"; }),
       {id + ": no summary, so no surface can say what it does"}},
      {"soft with an example note passes",
       With([](Entry& e) {
         // Soft confidence needs a word on what the reaction depends on. Here the example's note
         // gives it; in the next case the applicability condition does, and with neither the entry
         // is refused.
         e.Confidence = "soft";
         e.Example.Note = "depends on whether the check digit is validated";
       }),
       {}},
      {"soft with a condition passes",
       With([](Entry& e) {
         e.Confidence = "soft";
         e.ApplicabilityCondition = "only where the column is validated";
       }),
       {}},
      {"soft with neither", With([](Entry& e) { e.Confidence = "soft"; }),
       {id + ": soft confidence with nothing saying what the reaction depends on"}},
      {"an unknown confidence, quoted with escapes", With([](Entry& e) { e.Confidence = "Hard\n"; }),
       {id + ": confidence \"Hard\\n\" is neither hard nor soft"}},
      {"formats none passes", With([](Entry& e) { e.AppliesTo.Formats = {"none"}; }), {}},
      {"every empty dimension",
       With([](Entry& e) { e.AppliesTo = {}; }),
       {id + ": applies_to.field_types is empty, and any and none mean different things",
        id + ": applies_to.formats is empty, and any and none mean different things",
        id + ": applies_to.providers is empty, and any and none mean different things"}},
      {"parameters without name or description",
       With([](Entry& e) {
         // The first parameter lacks both name and description but gives one message, since
         // without a name there is nothing to quote in a second. The third shows that a fractional
         // default passes.
         e.Parameters = {{"", "", true}, {"shift", " ", std::string("x")}, {"ok", "fine", 1.5}};
       }),
       {id + ": a parameter carries no name", id + ": parameter \"shift\" carries no description"}},
      {"an unknown capability", With([](Entry& e) { e.Requires = {"key.primary", "identifier.magic"}; }),
       {id + ": requires \"identifier.magic\", which no supplier in this build brings"}},
      {"a blank identifier gives only its own problem",
       With([](Entry& e) {
         // The layer, expectation and example are wrong as well, yet one message is expected:
         // without an identifier the other messages would have nothing to begin with.
         e.ID = "  ";
         e.Layer = "L9";
         e.Expectation = "";
         e.Example = {};
       }),
       {"an entry carries no identifier, so nothing can refer to it"}},
  };
  for (const auto& c : cases) {
    auto [cat, problems] = New("0.1", "draft", {c.entry});
    EXPECT_EQ(problems, c.want) << c.what;
    // One problem is enough to keep the entry out, so the length is 1 for a passing case and 0 for
    // the rest.
    EXPECT_EQ(cat.Len(), c.want.empty() ? 1u : 0u) << c.what;
  }
}

// Problems of the catalog as a whole. Each repeat after the first use of an identifier gives one
// message, so three equal entries give two. Empty identifiers are compared as well, which is why
// that case has both a repeat message, beginning with a bare colon, and one message per entry.
TEST(New, HeaderAndRepeats) {
  struct Case {
    const char* what;
    std::string version, status;
    std::vector<Entry> entries;
    Problems want;
  };
  const Case cases[] = {
      {"an empty catalog with a blank header",
       "",
       " ",
       {},
       {"the catalog carries no entries, so this build knows no damage it can do", "the catalog carries no status",
        "the catalog carries no version, and the manifest header quotes it"}},
      {"two entries with one identifier", "0.1", "draft", {Good(), Good()},
       {"L3.checksum.off_by_one: two entries carry this identifier"}},
      {"three give two", "0.1", "draft", {Good(), Good(), Good()},
       {"L3.checksum.off_by_one: two entries carry this identifier",
        "L3.checksum.off_by_one: two entries carry this identifier"}},
      {"two empty identifiers repeat too", "0.1", "draft", {Good(""), Good("")},
       {": two entries carry this identifier", "an entry carries no identifier, so nothing can refer to it",
        "an entry carries no identifier, so nothing can refer to it"}},
  };
  for (const auto& c : cases) {
    auto [cat, problems] = New(c.version, c.status, c.entries);
    EXPECT_EQ(problems, c.want) << c.what;
    EXPECT_EQ(cat.Len(), 0u) << c.what;
    // Three of the cases pass "0.1", so an empty version here shows that a refused catalog keeps
    // nothing of its header either.
    EXPECT_EQ(cat.Version(), "") << c.what;
    EXPECT_TRUE(cat.IDs().empty()) << c.what;
  }
}

TEST(Catalog, OrderAndLookups) {
  // The entries are handed over out of order on purpose; otherwise the order checks below would
  // pass without any sorting.
  auto [cat, problems] = New("0.1", "draft",
                             {Good("UNI.nfd.split", "UNI"), Good("L3.checksum.off_by_one"), Good("L0.bom.add", "L0"),
                              Good("L3.date.swap"), Good("REV.name.apostrophe", "REV")});
  // The streamed text is evaluated only when the assertion fails, so front() is not called on an
  // empty list.
  ASSERT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(cat.Version(), "0.1");
  EXPECT_EQ(cat.Status(), "draft");
  EXPECT_EQ(cat.Len(), 5u);
  const std::vector<ID> ordered{"L0.bom.add", "L3.checksum.off_by_one", "L3.date.swap", "REV.name.apostrophe",
                                "UNI.nfd.split"};
  EXPECT_EQ(cat.IDs(), ordered);
  std::vector<ID> fromEntries;
  for (const auto& e : cat.Entries()) fromEntries.push_back(e.ID);
  EXPECT_EQ(fromEntries, ordered);

  std::vector<ID> l3;
  for (const auto& e : cat.InLayer("L3")) l3.push_back(e.ID);
  EXPECT_EQ(l3, (std::vector<ID>{"L3.checksum.off_by_one", "L3.date.swap"}));
  // SEC is a known layer without entries here and "l3" is the wrong case; both give an empty
  // result and no error.
  EXPECT_TRUE(cat.InLayer("SEC").empty());
  EXPECT_TRUE(cat.InLayer("l3").empty());

  auto found = cat.Lookup("L3.date.swap");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->Layer, "L3");
  // "L3.date" is only the beginning of an identifier, and a lookup needs the whole of it.
  EXPECT_FALSE(cat.Lookup("L3.date").has_value());

  // A caller's copy of the identifiers is its own.
  auto ids = cat.IDs();
  ids.clear();
  EXPECT_EQ(cat.IDs().size(), 5u);

  const Catalog empty;
  EXPECT_EQ(empty.Len(), 0u);
  EXPECT_FALSE(empty.Lookup("L0.bom.add").has_value());
  EXPECT_TRUE(empty.Entries().empty());
}

// The same words mean different things in the two dimensions. For field types "none" ends the
// search: with string, none, email the word "string" is covered, "email" is not, and asking for
// "none" itself fails. For providers "none" is a word like the others. In both, "any" covers even
// an empty question, and an empty list covers nothing.
TEST(Entry, Covers) {
  struct Case {
    std::vector<std::string> words;
    std::string asked;
    bool fieldType;
    bool provider;
  };
  const Case cases[] = {
      {{"string", "none", "email"}, "email", false, true},
      {{"string", "none", "email"}, "string", true, true},
      {{"none"}, "email", false, false},
      {{"none"}, "none", false, true},
      {{"any"}, "", true, true},
      {{"any"}, "anything", true, true},
      {{"identifier", "date"}, "date", true, true},
      {{"identifier"}, "Identifier", false, false},
      {{}, "string", false, false},
  };
  for (const auto& c : cases) {
    Entry e;
    e.AppliesTo.FieldTypes = c.words;
    e.AppliesTo.Providers = c.words;
    EXPECT_EQ(e.CoversFieldType(c.asked), c.fieldType) << c.asked;
    EXPECT_EQ(e.CoversProvider(c.asked), c.provider) << c.asked;
  }
}

// Words are matched as written: changed case, or a space before or after, makes a word unknown.
TEST(Vocabulary, ExactWords) {
  for (auto layer : {"L0", "L1", "L2", "L3", "L4", "L5", "SEC", "UNI", "REV"}) EXPECT_TRUE(KnownLayer(layer)) << layer;
  for (auto layer : {"", "L6", "l0", " L0", "sec"}) EXPECT_FALSE(KnownLayer(layer)) << layer;
  for (auto e : {"rejection", "acceptance", "warning"}) EXPECT_TRUE(KnownExpectation(e)) << e;
  for (auto e : {"Rejection", "warning ", "reject"}) EXPECT_FALSE(KnownExpectation(e)) << e;
  EXPECT_TRUE(KnownConfidence("hard"));
  EXPECT_TRUE(KnownConfidence("soft"));
  EXPECT_FALSE(KnownConfidence("firm"));
  EXPECT_FALSE(KnownConfidence(""));
}

}  // namespace
}  // namespace vesk::catalog
