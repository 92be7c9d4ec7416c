/*
 * Runs the five Unicode mutators over tables of labelled targets and expected outcomes. At
 * supplies the position parameter that emojiBasic and zeroWidthSpace read; nfcVsNFD reads a form
 * instead, and the other three take no parameter. Expected text is written with escapes wherever a
 * composed and a decomposed spelling, or an invisible character, would look alike on screen.
 * Beside the damaged values, the rows fix which reason wins when both the parameter and the value
 * are unusable.
 */
#include <gtest/gtest.h>

#include <string>

#include "internal/adapter/mutators/kinds.h"
#include "internal/adapter/mutators/outcome_test.h"

namespace vesk::mutators {
namespace {

using namespace testing;

// Spelt out again because the constants in unicode.cpp sit in an unnamed namespace and cannot be
// reached from here. A change to a sequence there has to be made here as well.
const std::string kSmile = "\U0001F642";
const std::string kFamily = "\U0001F469\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
const std::string kZWSP = "\u200B";

const std::string kNoLetter =
    "the value holds no letter, so it reads as a code such as a number or a date rather than as text, and the "
    "acceptance this damage expects is about text";
const std::string kEmptyForEmoji = "the value is empty, so the emoji would be the whole value rather than part of one";
// Neither mutator words this reason itself: it comes back from placed, which needs an ordinary
// character on both sides of the gap. A one-letter value has no gap inside, and Hangul syllables
// do not count as ordinary for this purpose.
const std::string kNoMiddle =
    "the value has no place inside it with an ordinary letter, digit, space or punctuation mark on each side, so "
    "there is no middle this build can be sure of";

mutator::Parameters At(std::string position) { return {{"position", std::move(position)}}; }

// Maria has five letters and its middle falls after the second. The letter test runs before the
// placing, so 민준 passes it and is refused only for the middle, while at the end it is damaged like
// any other text. Position names are matched by case: Middle is refused, and that reason comes
// before the one for the empty value.
TEST(EmojiBasic, PutsTheSmilingFaceAtThePosition) {
  ExpectRows(emojiBasic{}, {
                               {"end", TargetOf("Maria", At("end")), Applied("Maria " + kSmile)},
                               {"start", TargetOf("Maria", At("start")), Applied(kSmile + " Maria")},
                               {"middle", TargetOf("Maria", At("middle")), Applied("Ma" + kSmile + "ria")},
                               {"digits", TargetOf("12345", At("end")), Unsuited(kNoLetter)},
                               {"a date", TargetOf("2024-01-31", At("end")), Unsuited(kNoLetter)},
                               {"empty", TargetOf("", At("end")), Unsuited(kEmptyForEmoji)},
                               {"Hangul has no middle", TargetOf("민준", At("middle")), Refused(kNoMiddle)},
                               {"Hangul at the end", TargetOf("민준", At("end")), Applied("민준 " + kSmile)},
                               {"no position", TargetOf("Maria"),
                                Refused("no position was given, so nothing says where in the value to put it")},
                               {"a position before the value", TargetOf("", At("Middle")),
                                Refused("the position \"Middle\" is none of start, middle or end")},
                           });
}

TEST(EmojiZWJSequence, AppendsASpaceAndTheFamily) {
  // Four emoji of 4 bytes and three joiners of 3 make 25. A joiner lost from the literal is
  // invisible in an editor, so the size is checked before the rows rely on it.
  ASSERT_EQ(kFamily.size(), 25u);
  ExpectRows(emojiZWJSequence{},
             {
                 {"name", TargetOf("Maria"), Applied("Maria " + kFamily)},
                 {"position is not read", TargetOf("Maria", At("start")), Applied("Maria " + kFamily)},
                 {"digits", TargetOf("12345"), Unsuited(kNoLetter)},
                 {"a date", TargetOf("2024-01-31"), Unsuited(kNoLetter)},
                 {"empty", TargetOf(""), Unsuited(kEmptyForEmoji)},
             });
}

// The eighteen letters split nine and nine, and 1234 splits two and two. A single x has a start
// and an end but no middle, and no space is added around the inserted character.
TEST(ZeroWidthSpace, PutsTheInvisibleSpaceAtThePosition) {
  const std::string eighteen = "abcdefghijklmnopqr";
  ExpectRows(zeroWidthSpace{},
             {
                 {"middle of eighteen", TargetOf(eighteen, At("middle")), Applied("abcdefghi" + kZWSP + "jklmnopqr")},
                 {"one code point", TargetOf("x", At("middle")), Refused(kNoMiddle)},
                 {"one code point at the end", TargetOf("x", At("end")), Applied("x" + kZWSP)},
                 {"start", TargetOf("x", At("start")), Applied(kZWSP + "x")},
                 {"digits take it too", TargetOf("1234", At("middle")), Applied("12" + kZWSP + "34")},
                 {"empty", TargetOf("", At("end")),
                  Unsuited("the value is empty, and an invisible character on its own is a value that only looks "
                           "empty, which is a different test")},
                 {"position before emptiness", TargetOf("", At("centre")),
                  Refused("the position \"centre\" is none of start, middle or end")},
             });
}

// In Żółć three letters come apart into a base and a mark, while ł stays whole because Unicode
// gives it no decomposition. The form is judged before the value, so NFC on an empty value is
// refused for the form, and nfd in lower case is refused too.
TEST(NFCvsNFD, WritesTheDecomposedForm) {
  const mutator::Parameters nfd{{"form", std::string("NFD")}};
  // The literal with 0xFF is split in two because a hex escape takes in every hex digit that
  // follows, and the e would otherwise become part of it.
  ExpectRows(
      nfcVsNFD{},
      {
          {"Polish", TargetOf("Żółć", nfd), Applied("Z\u0307o\u0301łc\u0301")},
          {"é composed", TargetOf("\u00e9", nfd), Applied("e\u0301")},
          {"invalid bytes kept", TargetOf("\xff\u00e9", nfd),
           Applied("\xff"
                   "e\u0301")},
          {"ASCII", TargetOf("Nowak", nfd),
           Unsuited("no character of the value has a decomposed form, so it is written the same in NFC and "
                    "NFD, as plain Latin letters, digits and punctuation always are")},
          {"already decomposed", TargetOf("e\u0301", nfd),
           Unsuited("the value is already decomposed, so writing it in NFD would change nothing")},
          {"empty", TargetOf("", nfd), Unsuited("the value is empty, so there is nothing to write in another form")},
          {"no form", TargetOf("Żółć"),
           Refused("no form was given, so nothing says which normalisation form to write")},
          {"lower-case form", TargetOf("Żółć", {{"form", std::string("nfd")}}),
           Refused("\"nfd\" is not a form this build writes. It writes NFD, the decomposed form of the same "
                   "text")},
          {"composed form", TargetOf("", {{"form", std::string("NFC")}}),
           Refused("\"NFC\" is not a form this build writes. It writes NFD, the decomposed form of the same "
                   "text")},
      });
}

// Under NFKC a raised capital turns into the plain capital. Software that lower-cases first and
// applies NFKC after therefore gets BIGBIRD from the raised form on the first pass and bigbird on
// the second, so two passes disagree.
TEST(NonIdempotent, RaisesTheLettersThatHaveAModifierCapital) {
  const std::string bigbird = "\u1D2E\u1D35\u1D33\u1D2E\u1D35\u1D3F\u1D30";
  const std::string none =
      "the value holds no Latin letter that has a raised capital form, such as the B of bigbird, so nothing in it "
      "changes between two normalisations";
  // Both spellings of bigbird give the same result, as the look-up goes by the capital. In Sky
  // only the k has a raised form, and S and y keep their own case. Ä is outside ASCII and is
  // copied, never reduced to A.
  ExpectRows(nonIdempotent{}, {
                                  {"lower case", TargetOf("bigbird"), Applied(bigbird)},
                                  {"upper case alike", TargetOf("BIGBIRD"), Applied(bigbird)},
                                  {"s and y kept", TargetOf("Sky"), Applied("S\u1D37y")},
                                  {"the other letters", TargetOf("cfqv"), Applied("\uA7F2\uA7F3\uA7F4\u2C7D")},
                                  {"others copied as they are",
                                   TargetOf("\xff"
                                            "a-Ä"),
                                   Applied("\xff\u1D2C-Ä")},
                                  {"digits", TargetOf("12345"), Unsuited(none)},
                                  {"umlauts", TargetOf("ÄÖÜ"), Unsuited(none)},
                                  {"no raised form", TargetOf("sxyz"), Unsuited(none)},
                                  {"empty", TargetOf(""), Unsuited(none)},
                              });
}

TEST(TurkishDotlessI, SwapsTheBareLettersI) {
  const std::string none =
      "the value has no letter i or I without an accent, so there is nothing to swap for the Turkish dotless i or "
      "dotted capital I";
  ExpectRows(turkishDotlessI{}, {
                                    {"Irina", TargetOf("Irina"), Applied("\u0130r\u0131na")},
                                    {"accented kept", TargetOf("íi"), Applied("í\u0131")},
                                    {"a mark after i keeps it", TargetOf("i\u0307"), Unsuited(none)},
                                    {"a mark after one i only", TargetOf("i\u0301i"), Applied("i\u0301\u0131")},
                                    {"already Turkish", TargetOf("\u0131\u0130"), Unsuited(none)},
                                    {"invalid bytes copied", TargetOf("\xffi"), Applied("\xff\u0131")},
                                    {"no i", TargetOf("Nowak"), Unsuited(none)},
                                    {"empty", TargetOf(""), Unsuited(none)},
                                });
}

}  // namespace
}  // namespace vesk::mutators
