/*
 * Drives stringInNumeric, stringEmpty and exceedsMaxLength through tables of rows, each a label, a
 * target and the outcome Damage should give. Applied answers to mutator::Done and holds the whole
 * damaged value; Unsuited answers to mutator::Unfit and Refused to mutator::Skipped, both with the
 * reason written out, so a reworded message needs its row changed too. Several rows break two
 * rules at once and so fix the order of the checks as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "internal/adapter/mutators/kinds.h"
#include "internal/adapter/mutators/outcome_test.h"

namespace vesk::mutators {
namespace {

using namespace testing;

// max and unit are the declared side of the limit, while the overshoot and its own unit travel in
// params. Keeping them apart lets a row make the two disagree, as with a limit in bytes and an
// overshoot in characters.
mutator::Target Limited(std::string value, int64_t max, std::string unit, mutator::Parameters params) {
  mutator::Target t = TargetOf(std::move(value), std::move(params));
  t.Field.HasMaxLength = true;
  t.Field.MaxLength = max;
  t.Field.LengthUnit = std::move(unit);
  return t;
}

// The parameter is judged before the value is compared with it. Text gives nothing for a parameter
// holding the whole number 7, so that row gets the same reason as a missing one. An empty number
// is still damaged, since it differs from n/a.
TEST(StringInNumeric, WritesTheReplacementInPlaceOfTheNumber) {
  const mutator::Parameters na{{"value", std::string("n/a")}};
  ExpectRows(stringInNumeric{},
             {
                 {"replaced", TargetOf("1250", na), Applied("n/a")},
                 {"empty number", TargetOf("", na), Applied("n/a")},
                 {"already the replacement", TargetOf("n/a", na),
                  Unsuited("the value is already \"n/a\", so writing it again would change nothing")},
                 {"no replacement", TargetOf("1250"), Refused("no value was given to write in place of the number")},
                 {"replacement a number", TargetOf("1250", {{"value", int64_t{7}}}),
                  Refused("no value was given to write in place of the number")},
                 {"empty replacement", TargetOf("1250", {{"value", std::string()}}),
                  Refused("the replacement is empty, which is a different defect with an entry of its own")},
             });
}

// Only the byte count matters: a single space and a lone 0xFF, which is not valid UTF-8, both
// count as something to empty.
TEST(StringEmpty, EmptiesAnyValueThatHoldsSomething) {
  ExpectRows(stringEmpty{}, {
                                {"text", TargetOf("Nowak"), Applied("")},
                                {"one space", TargetOf(" "), Applied("")},
                                {"invalid bytes", TargetOf("\xff"), Applied("")},
                                {"already empty", TargetOf(""),
                                 Unsuited("the value is already empty, so emptying it would change nothing")},
                            });
}

// The mark is limit plus overshoot, and copies of the last code point must land on it. Nowak with
// limit 9 aims at 10, so five more k follow. In bytes, abé is 4 and aims at 6, which one two-byte
// é fills; abcé is 5, and the 1 byte left cannot take an é. A broken last byte is followed by
// U+FFFD, which takes three bytes.
TEST(ExceedsMaxLength, GoesExactlyTheOvershootPastTheLimit) {
  const mutator::Parameters chars{{"overshoot", int64_t{1}}, {"unit", std::string("characters")}};
  const mutator::Parameters bytes{{"overshoot", int64_t{1}}, {"unit", std::string("bytes")}};
  // Parameters are checked first, then units, then emptiness: overshoot 0 on an empty value with
  // no unit reports the overshoot. A whole number may be signed or unsigned, but 1.0 is refused.
  ExpectRows(exceedsMaxLength{},
             {
                 {"nine characters", Limited("Nowak", 9, "", chars), Applied("Nowakkkkkk")},
                 {"five characters", Limited("abc", 5, "characters", chars), Applied("abcccc")},
                 {"a long overshoot",
                  Limited("ab", 3, "characters", {{"overshoot", uint64_t{3}}, {"unit", std::string("characters")}}),
                  Applied("abbbbb")},
                 {"counted in code points", Limited("żół", 4, "characters", chars), Applied("żółłł")},
                 {"already that long", Limited("abcdef", 5, "characters", chars),
                  Unsuited("the value is already 6 characters long, which is not short of 6")},
                 {"empty", Limited("", 5, "characters", chars),
                  Refused("the value is empty, so there is no character to repeat to make it longer")},
                 {"bytes onto the mark", Limited("ab\u00e9", 5, "bytes", bytes), Applied("ab\u00e9\u00e9")},
                 {"bytes over the mark", Limited("abc\u00e9", 5, "bytes", bytes),
                  Unsuited("the value ends in a character of 2 bytes and is 1 short of 6, so repeating it steps over "
                           "the mark rather than onto it")},
                 {"a broken last byte repeats as U+FFFD", Limited("a\xc3", 4, "bytes", bytes), Applied("a\xc3\uFFFD")},
                 {"a broken last byte counts one character", Limited("a\xc3", 3, "characters", chars),
                  Applied("a\xc3\uFFFD\uFFFD")},
                 {"limit in bytes, overshoot in characters", Limited("abc", 5, "bytes", chars),
                  Refused("the overshoot counts characters and the limit is declared in bytes, and this build only "
                          "goes past a limit in the unit it was written in")},
                 {"limit in graphemes", Limited("abc", 5, "graphemes", chars),
                  Refused("the overshoot counts characters and the limit is declared in graphemes, and this build "
                          "only goes past a limit in the unit it was written in")},
                 {"both in graphemes",
                  Limited("abc", 5, "graphemes", {{"overshoot", int64_t{1}}, {"unit", std::string("graphemes")}}),
                  Refused("the limit is declared in graphemes, which this build cannot count, so it cannot promise a "
                          "value that goes past it")},
                 {"overshoot nought before the value", Limited("", 5, "bytes", {{"overshoot", int64_t{0}}}),
                  Refused("an overshoot of 0 would not take the value past the limit")},
                 {"overshoot below nought", Limited("abc", 5, "characters", {{"overshoot", int64_t{-2}}}),
                  Refused("an overshoot of -2 would not take the value past the limit")},
                 {"overshoot a text", Limited("abc", 5, "characters", {{"overshoot", std::string("1")}}),
                  Refused("no whole number of overshoot was given, so nothing says how far past the limit to go")},
                 {"overshoot fractional", Limited("abc", 5, "characters", {{"overshoot", 1.0}}),
                  Refused("no whole number of overshoot was given, so nothing says how far past the limit to go")},
                 {"no unit", Limited("abc", 5, "characters", {{"overshoot", int64_t{1}}}),
                  Refused("no unit was given, so nothing says what the overshoot counts")},
             });
}

}  // namespace
}  // namespace vesk::mutators
