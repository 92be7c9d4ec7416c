/*
 * Pins down, word for word, what a user is told when a recipe is not valid YAML. A table of small
 * broken texts goes through Decode, the full way in, and each must give one problem with the
 * expected wording, hint and line. A second test skips the parser and hands reportSyntax failures
 * built by hand, for the message forms that depend on a missing place or on odd characters. Both
 * compare finished sentences, so a changed word in a clause, a hint or the YAML reader's own
 * message shows up here.
 */
#include <gtest/gtest.h>

#include <string>

#include "internal/adapter/recipeyaml/reader.h"
#include "internal/adapter/recipeyaml/print_test.h"

namespace vesk::recipeyaml {
namespace {

using recipe::Problem;

// The hint expected wherever no clause fits the failure. The table uses it for its last cases, and
// the second test uses it for a failure without a place.
const std::string kGeneral = "check the indentation and that every key ends with a colon";

// One text per condition; each problem is the only one and lies at the top.
TEST(Syntax, EachConditionWithItsClauseHintAndLine) {
  // One broken text and the problem it must give. The cases fill the fields by position, so their
  // order here has to match the order in the table.
  struct Case {
    // The name is only printed when a check fails, to tell which case it was.
    std::string name, text;
    // The line the problem must carry as a number; what repeats it in words, so the two have to
    // agree.
    int64_t line;
    // The sentence has three parts: the line, a clause in plain words where one fits, and the YAML
    // reader's own message in brackets.
    std::string what, hint;
  };
  const Case cases[] = {
      {"quotation mark never closed", "version: \"0.1\"\nname: \"abc\ntag: x\n", 2,
       "line 2 is not valid YAML: a quotation mark opened here is never closed (the YAML reader says: found "
       "unexpected end of stream while scanning a quoted scalar begun at [2:7])",
       "end the value with the same quotation mark it begins with, on the same line"},
      {"quotation mark running into a separator", "name: \"abc\n---\n", 1,
       "line 1 is not valid YAML: a quotation mark opened here is never closed (the YAML reader says: found "
       "unexpected document indicator while scanning a quoted scalar begun at [1:7])",
       "end the value with the same quotation mark it begins with, on the same line"},
      {"apostrophe never closed", "name: 'abc\ntag: x\n", 1,
       "line 1 is not valid YAML: an apostrophe opened here is never closed (the YAML reader says: found unexpected "
       "end of stream while scanning a quoted scalar begun at [1:7])",
       "end the value with the same apostrophe it begins with, on the same line"},
      {"tab before a key", "entities:\n\tcustomer: {}\n", 2,
       "line 2 is not valid YAML: it is indented with a tab (the YAML reader says: found character that cannot start "
       "any token while scanning for the next token begun at [2:1])",
       "indent with spaces, two for each level"},
      {"tab after a value", "name: x\n\ttag: y\n", 2,
       "line 2 is not valid YAML: it is indented with a tab (the YAML reader says: found a tab character that "
       "violates indentation while scanning a plain scalar begun at [1:7])",
       "indent with spaces, two for each level"},
      {"colon it cannot place", "name: a: b\n", 1,
       "line 1 is not valid YAML: it has a colon YAML cannot place (the YAML reader says: mapping values are not "
       "allowed in this context)",
       "a key with a value on its line cannot have keys indented under it, and a value with a colon in it goes in "
       "quotation marks"},
      {"keys under a key with a value", "entities: x\n  customer: 1\n", 2,
       "line 2 is not valid YAML: it has a colon YAML cannot place (the YAML reader says: mapping values are not "
       "allowed in this context)",
       "a key with a value on its line cannot have keys indented under it, and a value with a colon in it goes in "
       "quotation marks"},
      {"adds to a key that has its value", "name: \"x\"\n  tag: y\n", 2,
       "line 2 is not valid YAML: it adds to a key that already has its value (the YAML reader says: did not find "
       "expected key while parsing a block mapping begun at [1:1])",
       "start each key on a line of its own, and indent lines under a key only when it has no value on its own line"},
      {"a list under a key that has its value", "name: 'x'\n  - y\n", 2,
       "line 2 is not valid YAML: it adds to a key that already has its value (the YAML reader says: did not find "
       "expected key while parsing a block mapping begun at [1:1])",
       "start each key on a line of its own, and indent lines under a key only when it has no value on its own line"},
      {"does not line up", "entities:\n  a:\n    count: 1\n   b: 2\n", 4,
       "line 4 is not valid YAML: it does not line up with the lines above it (the YAML reader says: did not find "
       "expected key while parsing a block mapping begun at [2:3])",
       "indent it with as many spaces as the keys beside it, and start each key on a line of its own"},
      {"list entry out of line", "a:\n  - x\n\n  # note\n - y\n", 5,
       "line 5 is not valid YAML: it does not line up with the lines above it (the YAML reader says: did not find "
       "expected key while parsing a block mapping begun at [1:1])",
       "indent it with as many spaces as the keys beside it, and start each key on a line of its own"},
      {"list item among keys", "version: \"0.1\"\n- entities\n", 2,
       "line 2 is not valid YAML: it is a list item among keys (the YAML reader says: did not find expected key while "
       "parsing a block mapping begun at [1:1])",
       "write it as a key with a colon, or move it under a key that holds a list"},
      {"list item on a key's line", "layers: - L1\n", 1,
       "line 1 is not valid YAML: it is a list item among keys (the YAML reader says: block sequence entries are not "
       "allowed in this context)",
       "write it as a key with a colon, or move it under a key that holds a list"},
      {"key without colon", "version: \"0.1\"\nentities\nname: x\n", 2,
       "line 2 is not valid YAML: its key has no colon after it (the YAML reader says: could not find expected ':' "
       "while scanning a simple key begun at [2:1])",
       "end the key with a colon, as in entities:"},
      {"brace never closed", "name: {a: 1\ntag: x\n", 1,
       "line 1 is not valid YAML: a { opened here is never closed (the YAML reader says: did not find expected ',' or "
       "'}' while parsing a flow mapping begun at [1:7])",
       "close it with } before the end of the value"},
      {"bracket never closed", "name: [a, b\ntag: x\n", 1,
       "line 1 is not valid YAML: a [ opened here is never closed (the YAML reader says: did not find expected ',' or "
       "']' while parsing a flow sequence begun at [1:7])",
       "close it with ] before the end of the value"},
      {"bracket closed by a brace", "name: {a: [1, 2}\n", 1,
       "line 1 is not valid YAML: a [ opened here is never closed (the YAML reader says: did not find expected ',' or "
       "']' while parsing a flow sequence begun at [1:11])",
       "close it with ] before the end of the value"},
      {"repeated key", "version: \"0.1\"\nname: a\ntag: b\nname: c\n", 4,
       "line 4 is not valid YAML: it repeats the key name from line 2 (the YAML reader says: mapping key \"name\" "
       "already defined at [2:1])",
       "keep one of the two lines"},
      {"repeated key deeper", "e:\n  c:\n    n: 1\n    n: 2\n", 4,
       "line 4 is not valid YAML: it repeats the key n from line 3 (the YAML reader says: mapping key \"n\" already "
       "defined at [3:5])",
       "keep one of the two lines"},
      // No clause for these: the general hint.
      {"text after a quoted value", "name: 'x' y\n", 1,
       "line 1 is not valid YAML (the YAML reader says: did not find expected key while parsing a block mapping begun "
       "at [1:1])",
       kGeneral},
      {"a key among list items", "a:\n  - x\n  b: 1\n", 3,
       "line 3 is not valid YAML (the YAML reader says: did not find expected '-' indicator while parsing a block "
       "collection begun at [2:3])",
       kGeneral},
      {"control character", "name: a\x01\n", 1,
       "line 1 is not valid YAML (the YAML reader says: control characters are not allowed)", kGeneral},
      {"stray character", "name: x\n@tag: y\n", 2,
       "line 2 is not valid YAML (the YAML reader says: found character that cannot start any token while scanning "
       "for the next token begun at [2:1])",
       kGeneral},
      {"unusable tag", "version: \"0.1\"\nname: !!binary eA==\n", 2,
       "line 2 is not valid YAML (the YAML reader says: cannot read a value tagged !!binary)", kGeneral},
  };
  // The cases share nothing, so one can be added or moved without touching the others.
  for (const Case& c : cases) {
    const Result r = Decode(c.text);
    // Exactly one problem is allowed, so a syntax error must not bring follow-up reports such as a
    // missing version. ASSERT also guards the index below; when it fails it ends the whole test,
    // and later cases do not run.
    ASSERT_EQ(r.Problems.size(), 1u) << c.name;
    // Compares the whole problem. The two empty strings say that a syntax error names no place in
    // the recipe and lists no allowed values. EXPECT lets the remaining cases run after a
    // mismatch.
    EXPECT_EQ(r.Problems[0], (Problem{"", c.what, "", c.hint, c.line})) << c.name;
  }
}

// Calls reportSyntax directly, because these messages are easier to build than to provoke with a
// recipe text.
TEST(Syntax, MessagesWithoutAPlaceAndWithTabs) {
  reader r;
  // The mark is left as it is by default, which stands for a failure without a known line.
  yaml::Failure placeless;
  // Only the part before the line break may reach the user, so that a problem stays on one line.
  placeless.problem = "memory exhausted\nsecond line";
  reportSyntax(r, placeless, "");
  yaml::Failure tabbed;
  // The blanks at both ends have to go, and each tab has to come out as a backslash and a t. The
  // wording is close to that of a repeated key but has a tab between its last two words.
  tabbed.problem = " mapping key \"a\tb\" already\tdefined ";
  tabbed.mark = yaml::Mark{3, 1, 0};
  reportSyntax(r, tabbed, "");
  // Both failures went to the same reader, so the problems stand in the order of the calls. The
  // check comes first because the lines below index into them.
  ASSERT_EQ(r.problems.size(), 2u);
  EXPECT_EQ(r.problems[0], (Problem{"", "the file is not valid YAML: memory exhausted", "", kGeneral, 0}));
  // Only the sentence is compared. It has no clause about a repeated key, although the message
  // begins like one.
  EXPECT_EQ(r.problems[1].What, "line 3 is not valid YAML (the YAML reader says: mapping key \"a\\tb\" already\\tdefined)");
}

}  // namespace
}  // namespace vesk::recipeyaml
