/*
 * Feeds catalog texts to parse and checks the record that comes back or the exact wording and
 * order of the problems reported. Entry builds one sound entry, with chosen keys replaced, left
 * out or added, and Catalog puts the header in front, so a case shows just what differs from a
 * good catalog. On a failure, Problems takes the fixed first and last lines off the message and
 * returns the list between them for comparison. The tests share nothing but these helpers and
 * constants, so they can run in any order.
 */
#include "internal/adapter/catalogyaml/catalogyaml.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk::catalogyaml {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Ends with the line break and two spaces that stand before the first problem. Problems strips the
// head by its length, so the indent has to be part of it, or the first problem would come out with
// two leading spaces.
constexpr std::string_view kHead = "the corruption catalog built into this tool could not be read:\n  ";
// Starts with a line break so that the last problem, once the tail is cut off, carries no trailing
// newline.
constexpr std::string_view kTail =
    "\n  A usable catalog carries a version and entries that each declare a layer, a summary, an expectation, a "
    "confidence, what they apply to and a before and after example.\n  This is a defect in this build rather than in "
    "anything you wrote. Report it with the version printed by vesk --version.";

// One entry that passes every check; a key of `over` replaces the value of
// that key, an empty value leaves the key out, and `extra` adds lines.
using Over = std::vector<std::pair<std::string, std::string>>;
// Values go into the text as raw YAML, so quoting is up to the caller: a blank identifier has to
// be passed with its own quotes. Lines in extra need four spaces of indent and a closing newline,
// or they would not belong to this entry.
std::string Entry(std::string_view id, std::string_view extra = "", const Over& over = {}) {
  Over fields = {{"id", std::string(id)},
                 {"layer", "L2"},
                 {"summary", "Empties the value."},
                 {"applies_to", "{field_types: [string], formats: [any], providers: [any]}"},
                 {"expectation", "rejection"},
                 {"confidence", "hard"},
                 {"requires", "[schema.required-fields]"},
                 {"example", "{before: \"abc\", after: \"\"}"}};
  // Only keys already in fields can be replaced. Another key in over matches nothing and is
  // dropped without a word, so new keys such as parameters or reversible have to come through
  // extra.
  for (const auto& [key, value] : over)
    for (auto& f : fields)
      if (f.first == key) f.second = value;
  // Being still empty marks the first key written. That key gets the list dash and later ones line
  // up under it, so the entry stays well formed even when id is the key left out.
  std::string s;
  for (const auto& [key, value] : fields) {
    // An empty C++ string leaves the key out, while the two characters "" write an empty YAML
    // text. The default example relies on the second: its after value is present but empty.
    if (value.empty()) continue;
    s += (s.empty() ? "  - " : "    ") + key + ": " + value + "\n";
  }
  // Goes last, after the fixed keys, so a key repeated here is a true duplicate in the same map;
  // the repeated layer case below depends on that.
  return s + std::string(extra);
}

// The mutators key comes last, so entries can follow directly and several Entry results can simply
// be joined. Text at column 0 after them becomes a further key of the top map, as extra_key and
// capabilities do below.
std::string Catalog(std::string_view entries) {
  return "catalog_version: \"0.1\"\nstatus: draft\nmutators:\n" + std::string(entries);
}

// The problems a failed read lists, one per line of its detail.
std::vector<std::string> Problems(const fault::Error& e) {
  // Uses message() and not Text(), because Text() adds the wrapped cause after the tail and the
  // tail check would then fail.
  std::string m = e.message();
  EXPECT_THAT(m, StartsWith(std::string(kHead)));
  EXPECT_TRUE(m.ends_with(kTail)) << m;
  // A message without the frame is returned whole as a single problem, so the comparison that
  // follows prints it instead of cutting at wrong places.
  if (!m.starts_with(kHead) || !m.ends_with(kTail)) return {m};
  m = m.substr(kHead.size(), m.size() - kHead.size() - kTail.size());
  std::vector<std::string> out;
  size_t at = 0;
  // Splits at a line break with two spaces and steps over those 3 characters. For "a\n  b" the
  // break is found at 1, "a" is stored and the search goes on at 4, where "b" begins.
  for (size_t next; (next = m.find("\n  ", at)) != std::string::npos; at = next + 3) out.push_back(m.substr(at, next - at));
  // The last problem has no separator after it, so the loop leaves it over. Without this line a
  // message with one problem would give an empty list.
  out.push_back(m.substr(at));
  return out;
}

// One entry uses each key, mixing block and flow style, and adds unknown keys at three depths
// (colour, owner, extra_key) that must not disturb the rest.
TEST(Parse, ReadsEveryFieldAsTheFormatSays) {
  const std::string text = Catalog(
      "  - id: L2.string.exceeds_maxlength\n"
      "    layer: L2\n"
      "    summary: >-\n"
      "      Makes it\n"
      "      longer.\n"
      "    applies_to:\n"
      "      field_types: [string, none]\n"
      "      formats:\n"
      "        - csv\n"
      "        - json\n"
      "      providers: [any]\n"
      "      colour: blue\n"
      "    parameters:\n"
      "      - {name: '  overshoot ', default: 5, description: How far past. }\n"
      "      - {name: unit, default: characters, description: The unit.}\n"
      "      - {name: ratio, default: 0.5, description: A share.}\n"
      "      - {name: flag, default: true, description: A switch.}\n"
      "      - {name: second_value, default: null, description: Nothing.}\n"
      "      - {name: big, default: 18446744073709551615, description: Past int64.}\n"
      "    expectation: rejection\n"
      "    confidence: soft\n"
      "    requires: [schema.max-length, key.unique]\n"
      "    example:\n"
      "      before: \" Kowalski\"\n"
      "      after: \"Kowalskii \"\n"
      "      note: \"  depends on the column  \"\n"
      "    applicability_condition: \"  only sometimes \"\n"
      "    limitation: \" not always\"\n"
      "    owner: nobody\n"
      "extra_key: [1, 2]\n"
      "capabilities:\n"
      "  key.unique: {supplied_by: schema, description: Declared unique.}\n");
  const auto got = parse(text);
  ASSERT_TRUE(got.has_value()) << got.error().Text();
  EXPECT_EQ(got->Version(), "0.1");
  EXPECT_EQ(got->Status(), "draft");
  ASSERT_EQ(got->Len(), 1u);
  const catalog::Entry e = *got->Lookup("L2.string.exceeds_maxlength");
  EXPECT_EQ(e.Layer, "L2");
  // The >- style folds the line break into one space and drops the final newline, which is why two
  // source lines read as one sentence.
  EXPECT_EQ(e.Summary, "Makes it longer.");
  EXPECT_THAT(e.AppliesTo.FieldTypes, ElementsAreArray({"string", "none"}));
  EXPECT_THAT(e.AppliesTo.Formats, ElementsAreArray({"csv", "json"}));
  EXPECT_THAT(e.AppliesTo.Providers, ElementsAreArray({"any"}));
  ASSERT_EQ(e.Parameters.size(), 6u);
  // Spaces inside quotes are part of a YAML text, so this trimming is done by the reader and not
  // by YAML. The note, condition and limitation below are trimmed likewise.
  EXPECT_EQ(e.Parameters[0].Name, "overshoot");
  EXPECT_EQ(e.Parameters[0].Description, "How far past.");
  // Comparing catalog::Value objects checks the kind held as well as the content, so a 5 read as a
  // floating-point number would fail here. The exact types are spelled out to pick the intended
  // kind.
  EXPECT_EQ(e.Parameters[0].Default, catalog::Value(int64_t{5}));
  EXPECT_EQ(e.Parameters[1].Default, catalog::Value(std::string("characters")));
  EXPECT_EQ(e.Parameters[2].Default, catalog::Value(0.5));
  EXPECT_EQ(e.Parameters[3].Default, catalog::Value(true));
  EXPECT_EQ(e.Parameters[4].Default, catalog::Value(std::monostate{}));
  // 18446744073709551615 is the largest 64-bit unsigned number and does not fit int64_t, so the
  // value has to arrive as uint64_t and not as a rounded double.
  EXPECT_EQ(e.Parameters[5].Default, catalog::Value(uint64_t{18446744073709551615u}));
  EXPECT_EQ(e.Expectation, "rejection");
  EXPECT_EQ(e.Confidence, "soft");
  // The text has no reversible key; absence reads as false.
  EXPECT_FALSE(e.Reversible);
  ASSERT_EQ(e.Requires.size(), 2u);
  EXPECT_EQ(e.Requires[1].Text(), "key.unique");
  // Before and after keep their outer spaces, unlike the note. Trimming them would change the
  // example itself, for instance turning " Kowalski" into "Kowalski".
  EXPECT_EQ(e.Example.Before, " Kowalski");
  EXPECT_EQ(e.Example.After, "Kowalskii ");
  EXPECT_EQ(e.Example.Note, "depends on the column");
  EXPECT_EQ(e.ApplicabilityCondition, "only sometimes");
  EXPECT_EQ(e.Limitation, "not always");
}

TEST(Parse, IdentifierAndHeaderStayAsWritten) {
  // The header is written by hand because Catalog quotes the version. Unquoted, 0.10 is a YAML
  // number, and going through a number would give 0.1; the expected "0.10" shows that the written
  // characters are kept.
  const auto got = parse(
      "catalog_version: 0.10\nstatus: draft\nmutators:\n" +
      Entry("L2.string.empty", "    reversible: true\n    parameters: []\n"));
  ASSERT_TRUE(got.has_value()) << got.error().Text();
  EXPECT_EQ(got->Version(), "0.10");
  EXPECT_TRUE(got->Lookup("L2.string.empty")->Reversible);
}

// Spells the whole text out instead of using kHead and kTail, so the frame is checked against a
// second copy. A change of wording has to be made in both places.
TEST(Parse, OneProblemGivesTheWholeMessage) {
  const auto got = parse(Catalog(Entry("L2.string.empty", "", {{"example", "{before: \"abc\"}"}})));
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().kind(), fault::Kind::Runtime);
  EXPECT_EQ(got.error().instead(), "");
  // With no wrapped cause, Text() is the message alone. The missing after value is reported once:
  // an empty after value is legal, so the record check has nothing to add, whereas a missing
  // before value is named by both.
  EXPECT_EQ(got.error().Text(),
            "the corruption catalog built into this tool could not be read:\n"
            "  L2.string.empty: the example has no after value\n"
            "  A usable catalog carries a version and entries that each declare a layer, a summary, an expectation, a "
            "confidence, what they apply to and a before and after example.\n"
            "  This is a defect in this build rather than in anything you wrote. Report it with the version printed by "
            "vesk --version.");
}

TEST(Parse, BrokenCatalogsListEveryProblem) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> problems;
  };
  // Each list holds the reader's problems first, then the record check's. A value of the wrong
  // kind is left empty, so the check may complain again: before: 42 gives "a whole number rather
  // than text" and later "no before value to damage". Positions count from 1. In the mixed case
  // L2.z.z leads the reader's part because it is written first, while L2.a.a leads the sorted
  // part.
  const std::vector<Case> cases = {
      {"missing default, named",
       Catalog(Entry("L2.a.b", "    parameters:\n      - {name: overshoot, description: How far.}\n")),
       {"L2.a.b: parameter \"overshoot\" has no default, so a policy that leaves it out has no value to use"}},
      {"missing default, unnamed second",
       Catalog(Entry("L2.a.b",
                     "    parameters:\n"
                     "      - {name: one, default: 1, description: First.}\n"
                     "      - {description: Second.}\n")),
       {"L2.a.b: parameter \"the parameter at position 2\" has no default, so a policy that leaves it out has no "
        "value to use",
        "L2.a.b: a parameter carries no name"}},
      {"name and description that are not text",
       Catalog(Entry("L2.a.b", "    parameters:\n      - {name: 7, default: 1, description: [x]}\n"
                               "      - {name: n, default: 1, description: yes}\n")),
       {"L2.a.b: a parameter carries no name", "L2.a.b: parameter \"n\" carries no description"}},
      {"unquoted number before, missing after",
       Catalog(Entry("L2.a.b", "", {{"example", "{before: 42}"}})),
       {"L2.a.b: the before value is a whole number rather than text, so quote it",
        "L2.a.b: the example has no after value",
        "L2.a.b: the example has no before value to damage"}},
      {"other kinds where text is needed",
       Catalog(Entry("L2.a.b", "", {{"example", "{before: 1.5, after: ~}"}}) +
               Entry("L2.c.d", "", {{"example", "{before: yes, after: [a]}"}}) +
               Entry("L2.e.f", "", {{"example", "{before: {a: 1}, after: \"x\", note: 3}"}})),
       {"L2.a.b: the before value is a floating-point number rather than text, so quote it",
        "L2.a.b: the after value is nothing rather than text, so quote it",
        "L2.c.d: the before value is a truth value rather than text, so quote it",
        "L2.c.d: the after value is a list rather than text, so quote it",
        "L2.e.f: the before value is a map rather than text, so quote it",
        "L2.a.b: the example has no before value to damage",
        "L2.c.d: the example has no before value to damage",
        "L2.e.f: the example has no before value to damage"}},
      {"blank identifier fourth",
       Catalog(Entry("L2.a.b") + Entry("L2.c.d") + Entry("L2.e.f") +
               Entry("\"  \"", "", {{"example", "{before: \"abc\"}"}})),
       {"the entry at position 4: the example has no after value",
        "an entry carries no identifier, so nothing can refer to it"}},
      {"several broken entries: the reader's in entry order, then the record check's sorted",
       Catalog(Entry("L2.z.z", "", {{"confidence", "soft"}, {"example", "{after: \"\"}"}}) +
               Entry("L2.a.a", "    parameters: [{name: p, description: P.}]\n", {{"expectation", "maybe"}}) +
               "  - id: L9.x.y\n    layer: L9\n"),
       {"L2.z.z: the example has no before value",
        "L2.a.a: parameter \"p\" has no default, so a policy that leaves it out has no value to use",
        "L9.x.y: the example has no before value", "L9.x.y: the example has no after value",
        "L2.a.a: expectation \"maybe\" is not one of rejection, acceptance or warning",
        "L2.z.z: soft confidence with nothing saying what the reaction depends on",
        "L2.z.z: the example has no before value to damage",
        "L9.x.y: applies_to.field_types is empty, and any and none mean different things",
        "L9.x.y: applies_to.formats is empty, and any and none mean different things",
        "L9.x.y: applies_to.providers is empty, and any and none mean different things",
        "L9.x.y: confidence \"\" is neither hard nor soft",
        "L9.x.y: expectation \"\" is not one of rejection, acceptance or warning",
        "L9.x.y: layer \"L9\" is not one this build knows",
        "L9.x.y: the example has no before value to damage"}},
      {"no header and no entries", "capabilities: {}\n",
       {"the catalog carries no entries, so this build knows no damage it can do", "the catalog carries no status",
        "the catalog carries no version, and the manifest header quotes it"}},
      {"an empty text", "",
       {"the catalog carries no entries, so this build knows no damage it can do", "the catalog carries no status",
        "the catalog carries no version, and the manifest header quotes it"}},
      {"an unknown requirement and a duplicate",
       Catalog(Entry("L2.a.b", "", {{"requires", "[schema.maxlength]"}}) + Entry("L2.a.b")),
       {"L2.a.b: requires \"schema.maxlength\", which no supplier in this build brings",
        "L2.a.b: two entries carry this identifier"}},
  };
  for (const Case& c : cases) {
    const auto got = parse(c.text);
    // ASSERT leaves the whole test, so the first text that parses by mistake ends the loop; c.name
    // tells which one it was.
    ASSERT_FALSE(got.has_value()) << c.name;
    EXPECT_EQ(got.error().kind(), fault::Kind::Runtime) << c.name;
    // ElementsAreArray compares order and number too, so an extra, lost or moved problem fails the
    // case.
    EXPECT_THAT(Problems(got.error()), ElementsAreArray(c.problems)) << c.name;
  }
}

TEST(Parse, NullDefaultIsPresentAndMissingDefaultIsNot) {
  const auto present = parse(Catalog(Entry("L2.a.b", "    parameters:\n      - {name: v, default: null, description: V.}\n")));
  ASSERT_TRUE(present.has_value()) << present.error().Text();
  EXPECT_EQ(present->Lookup("L2.a.b")->Parameters.at(0).Default, catalog::Value(std::monostate{}));
  // A default key with nothing after it is a YAML null as well, so it counts as present. Only a
  // key that is not there at all is a problem.
  const auto empty = parse(Catalog(Entry("L2.a.b", "    parameters:\n      - name: v\n        default:\n        description: V.\n")));
  EXPECT_TRUE(empty.has_value());
  const auto missing = parse(Catalog(Entry("L2.a.b", "    parameters:\n      - {name: v, description: V.}\n")));
  ASSERT_FALSE(missing.has_value());
  EXPECT_THAT(missing.error().message(), HasSubstr("L2.a.b: parameter \"v\" has no default"));
}

TEST(Parse, UndecodableTextWrapsTheDecodersFailure) {
  struct Case {
    const char* name;
    std::string text;
    std::string decoder;  // a piece of the decoder's own message
  };
  // Paths count list items from 0, as in mutators[0], unlike the positions in the problem list. In
  // [4:3] the map a: 1 starts on the fourth line at column 3, after two spaces of indent.
  const std::vector<Case> cases = {
      {"not YAML", "mutators: [unclosed\n", "did not find expected"},
      {"a map for the entry list", "catalog_version: \"0.1\"\nstatus: draft\nmutators:\n  a: 1\n",
       "[4:3] mutators is a map where a list is needed"},
      {"a list for an entry's applies_to", Catalog("  - id: L2.a.b\n    applies_to: [string]\n"),
       "mutators[0].applies_to is a list where a map is needed"},
      {"a text for a list", Catalog("  - id: L2.a.b\n    requires: key.unique\n"),
       "mutators[0].requires is text where a list is needed"},
      {"a map where text is needed", "catalog_version: {a: 1}\n", "catalog_version is a map where text is needed"},
      {"a text for the truth value", Catalog("  - id: L2.a.b\n    reversible: \"true\"\n"),
       "mutators[0].reversible is text where a truth value is needed"},
      {"a list at the top", "- a\n- b\n", "the catalog is a list where a map is needed"},
      {"capabilities as a list", "capabilities: [a]\n", "capabilities is a list where a map is needed"},
      {"a repeated key", Catalog(Entry("L2.a.b", "    layer: L3\n")), "mapping key \"layer\" already defined"},
      {"two documents", "status: a\n---\nstatus: b\n", "a second document"},
  };
  for (const Case& c : cases) {
    const auto got = parse(c.text);
    ASSERT_FALSE(got.has_value()) << c.name;
    const fault::Error& e = got.error();
    EXPECT_EQ(e.kind(), fault::Kind::Runtime) << c.name;
    // Every decoding failure shows the same single problem; what went wrong is found only in the
    // wrapped error, checked next.
    EXPECT_THAT(Problems(e), ElementsAreArray({"it is not readable as YAML"})) << c.name;
    // Has to stop here on null, since the following lines call Text() through this pointer.
    ASSERT_NE(e.Unwrap(), nullptr) << c.name;
    EXPECT_THAT(e.Unwrap()->Text(), HasSubstr(c.decoder)) << c.name;
    EXPECT_EQ(e.Text(), e.message() + ": " + e.Unwrap()->Text()) << c.name;
  }
}

TEST(Parse, UnknownKeysOfAnyShapeArePassedOver) {
  // An anchor, an alias to it and a tagged value stand under unknown keys, both above the header
  // and inside an entry. Reading must pass over them without asking for a particular shape.
  const auto got = parse("notes: &n {a: [1, 2]}\nmore: *n\n" + Catalog(Entry("L2.a.b", "    extra: !!binary aGk=\n")));
  ASSERT_TRUE(got.has_value()) << got.error().Text();
  EXPECT_EQ(got->Len(), 1u);
}

}  // namespace
}  // namespace vesk::catalogyaml
