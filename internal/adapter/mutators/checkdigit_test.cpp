/*
 * Pins down what the check digit, unassigned range and national identifier mutators answer: the
 * changed value when damage is applied, or the exact wording when it is refused or does not suit
 * the value. Targets are built from a value, parameters and an optional numbering scheme, and the
 * outcome of the damage is compared with the expected one. Tables of rows fix the wording and the
 * order in which the checks speak, while loops over row numbers try many draws against real
 * schemes. Two small scripted schemes supply verdicts and genders that a real scheme would not
 * give on demand.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "internal/adapter/mutators/kinds.h"
#include "internal/adapter/mutators/outcome_test.h"
#include "internal/adapter/provider/intl/intl.h"
#include "internal/adapter/provider/pl/idcard.h"
#include "internal/adapter/provider/pl/nip.h"
#include "internal/adapter/provider/pl/pesel.h"
#include "internal/adapter/provider/pl/regon.h"
#include "internal/adapter/provider/us/routing.h"
#include "internal/adapter/provider/us/ssn.h"

namespace vesk::mutators {
namespace {

using namespace testing;
using provider::Verdict;

// A scheme whose judgement the test decides.
class Judged final : public provider::Provider {
 public:
  explicit Judged(std::function<Verdict(std::string_view)> judge) : judge_(std::move(judge)) {}
  std::vector<capability::Name> Capabilities() const override { return {}; }
  // Fixed text that need not satisfy the judge, since the tests hand their values in directly.
  fault::Result<std::string> Generate(const provider::Request&) const override { return std::string("0"); }
  std::string_view ID() const override { return "judged"; }
  // Hands the judge's verdict on unchanged, so a test can have a value accepted, refused or left
  // unchecked. An empty function would throw std::bad_function_call here.
  Verdict Validate(std::string_view value) const override { return judge_(value); }

 private:
  std::function<Verdict(std::string_view)> judge_;
};

// Accepts exactly one value and refuses every other.
std::shared_ptr<const provider::Provider> OnlyAccepting(std::string valid) {
  // The text is captured by copy, so the scheme stays usable after this function's own argument is
  // gone.
  return std::make_shared<Judged>([valid](std::string_view v) {
    // Swapping two different digits yields another text, which is refused, so such a swap counts
    // as a break. The refusal wording comes back at the end of the reason expected for a value
    // that was invalid from the start.
    return v == valid ? provider::Accepted() : provider::Refused("not the one value");
  });
}

// A gender encoder whose answers the test decides.
class Gendered final : public provider::Provider, public provider::GenderEncoder {
 public:
  // An empty optional would stand for a value whose gender cannot be read, and a failed result for
  // one that cannot be rebuilt. Both are fixed here for the life of the object.
  Gendered(std::optional<provider::Gender> read, fault::Result<std::string> rebuilt)
      : read_(std::move(read)), rebuilt_(std::move(rebuilt)) {}
  std::vector<capability::Name> Capabilities() const override { return {}; }
  fault::Result<std::string> Generate(const provider::Request&) const override { return std::string("0"); }
  std::string_view ID() const override { return "gendered"; }
  // Takes whatever it is given, so an outcome in the gender rows cannot stem from an invalid
  // value.
  Verdict Validate(std::string_view) const override { return provider::Accepted(); }
  std::optional<provider::Gender> EncodedGender(std::string_view) const override { return read_; }
  // Both arguments are ignored: the same rebuilt text or failure comes back whichever gender is
  // asked for.
  fault::Result<std::string> WithGender(std::string_view, std::string_view) const override { return rebuilt_; }

 private:
  std::optional<provider::Gender> read_;
  fault::Result<std::string> rebuilt_;
};

// These schemes are shared between tests as pointers to one object each, so a test must not depend
// on changing them.
const auto kPESEL = std::make_shared<pl::PESEL>();
const auto kSSN = std::make_shared<us::SSN>();
const auto kABA = std::make_shared<us::ABA>();
const auto kISBN = std::make_shared<intl::ISBN>();

// The last digit is raised modulo ten without a carry: 12349 becomes 12340, not 12350. The
// position is examined before the value, which is why an empty value with position "first" is
// refused for its position and not for being empty. A position of the wrong type, such as the
// number 3, is answered like a missing one.
TEST(OffByOne, RaisesTheLastDigitOnly) {
  const mutator::Parameters last{{"position", std::string("last")}};
  ExpectRows(checksumOffByOne{},
      {
          {"raised", TargetOf("12345", last), Applied("12346")},
          {"nine wraps", TargetOf("12349", last), Applied("12340")},
          {"separators kept", TargetOf("PL61 1090 1014", last), Applied("PL61 1090 1015")},
          {"no digit at the end", TargetOf("1234X", last),
           Unsuited("the value does not end in a digit, so there is nothing at the last position to add one to")},
          {"empty", TargetOf("", last), Unsuited("the value is empty, so there is no digit to change")},
          {"other position before the value", TargetOf("", {{"position", std::string("first")}}),
           Refused("\"first\" is not a position this build can change, because only \"last\" is known to break the "
                   "check of every scheme it applies to")},
          {"no position", TargetOf("12345"), Refused("no position was given, so nothing says which digit to change")},
          {"position not a text", TargetOf("12345", {{"position", int64_t{3}}}),
           Refused("no position was given, so nothing says which digit to change")},
      });
}

// The position is promised to break every scheme the entry lists: values each
// scheme makes are all rejected once damaged.
TEST(OffByOne, EverySchemeItAppliesToRejectsTheResult) {
  // The social security scheme is absent because such numbers carry no check digit, so raising the
  // last digit can simply give another well-formed number. A scheme added here must notice a
  // change in its last digit alone.
  const std::vector<std::shared_ptr<const provider::Provider>> schemes = {
      kPESEL, std::make_shared<pl::NIP>(), std::make_shared<pl::REGON>(), std::make_shared<pl::IDCard>(), kABA,
      std::make_shared<intl::IBAN>(), std::make_shared<intl::VIN>(), std::make_shared<intl::IMEI>(),
      std::make_shared<intl::EAN>(), kISBN, std::make_shared<intl::Card>(),
  };
  for (const auto& scheme : schemes) {
    int damaged = 0;
    for (int64_t row = 0; row < 40; ++row) {
      // Only the row changes between rounds, which varies the coordinate handed to the generator
      // while seed and column stay the same.
      const provider::Request req{seed::Source("off by one"), {"people", row, "id", "value"}, {}};
      auto value = scheme->Generate(req);
      ASSERT_TRUE(value.has_value()) << scheme->ID() << ": " << value.error().Text();
      // The starting value has to be valid, or its rejection after the damage would prove nothing.
      ASSERT_TRUE(scheme->Validate(*value).Valid) << scheme->ID() << " " << *value;
      const auto o = checksumOffByOne{}.Damage(TargetOf(*value, {{"position", std::string("last")}}, scheme));
      // Values that do not end in a digit are passed over. The count checked after the loop keeps
      // a scheme from passing when nothing at all was damaged.
      if (!o.Applied()) continue;
      ++damaged;
      EXPECT_NE(o.Value(), *value);
      const Verdict v = scheme->Validate(o.Value());
      // An unsupported verdict fails too: a form the scheme does not check has not been rejected
      // by it.
      EXPECT_FALSE(v.Valid || v.Unsupported) << scheme->ID() << " still takes " << o.Value() << " from " << *value;
    }
    EXPECT_GT(damaged, 0) << scheme->ID();
  }
}

// The rows follow the order of the checks: position, scheme, checkable form, validity, and only
// then the search for a pair. For instance "1234" is no valid PESEL, yet without a position the
// reason speaks of the position. In 1a2233 the pairs 22 and 33 hold equal digits, so only the
// middle 2 and 3 can be swapped, giving 1a2323 whatever the seed. Positions in the reasons count
// characters from one.
TEST(TransposedDigits, RefusesWhatNobodyCouldCheckAndWhatWasNeverValid) {
  const mutator::Parameters random{{"position", std::string("random")}};
  // Leaves each value unchecked, which must be told apart from a refusal: it gives no ground for
  // promising that a swap is rejected.
  const auto unchecked =
      std::make_shared<Judged>([](std::string_view) { return provider::NotChecked("short form"); });
  ExpectRows(checksumTransposedDigits{},
      {
          {"no position", TargetOf("1234", {}, kPESEL),
           Refused("no position was given, so nothing says which pair of digits to swap")},
          {"other position", TargetOf("1234", {{"position", std::string("first")}}, kPESEL),
           Refused("\"first\" is not a position this build can swap at, because the only one it carries is "
                   "\"random\", which draws the pair from the seed")},
          {"no scheme", TargetOf("1234", random),
           Refused("the column follows no numbering scheme this build can check, and a swap nobody can check is a "
                   "rejection nobody can promise")},
          {"form not checked", TargetOf("1234", random, unchecked),
           Refused("judged recognises this form of its scheme and does not check it, so a swap in it would break "
                   "nothing anybody could verify. short form")},
          {"invalid before any pair is sought", TargetOf("1111", random, OnlyAccepting("1234")),
           Refused("the value did not satisfy judged before this ran, so a swap cannot be what makes an application "
                   "reject it. not the one value")},
          {"only identical pairs", TargetOf("1-11-22", random, OnlyAccepting("1-11-22")),
           Unsuited("every pair of adjacent digits in the value holds one digit twice, so swapping any of them would "
                    "leave the value exactly as it is")},
          {"no adjacent digits", TargetOf("1-2-3", random, OnlyAccepting("1-2-3")),
           Unsuited("no two adjacent characters of the value are both digits, so there is no pair here to "
                    "transpose")},
          {"swap the scheme still accepts",
           TargetOf("12", random, std::make_shared<Judged>([](std::string_view) { return provider::Accepted(); })),
           Refused("swapping the digits at positions 1 and 2 leaves a value judged still accepts, so a test given "
                   "this row would find nothing to reject")},
          {"swap into a form not checked",
           TargetOf("x12", random, std::make_shared<Judged>([](std::string_view v) {
                      // The original has to be accepted to get past the validity check; the
                      // swapped x21 then meets the unchecked verdict.
                      return v == "x12" ? provider::Accepted() : provider::NotChecked("other form");
                    })),
           Refused("swapping the digits at positions 2 and 3 produced a form judged does not check, so nothing here "
                   "was verified as rejected")},
          {"one candidate pair", TargetOf("1a2233", random, OnlyAccepting("1a2233")), Applied("1a2323")},
      });
}

TEST(TransposedDigits, ARealSchemeRejectsEverySwapItKeeps) {
  // A valid PESEL: what the mutator keeps is always rejected by it.
  const mutator::Parameters random{{"position", std::string("random")}};
  int kept = 0;
  for (int64_t row = 0; row < 60; ++row) {
    mutator::Target t = TargetOf("08282298762", random, kPESEL);
    // The value and seed stay the same, so the row is what lets the draw reach different pairs.
    t.At.Row = row;
    const auto o = checksumTransposedDigits{}.Damage(t);
    if (!o.Applied()) {
      // Neighbouring PESEL weights differ by an even number, so swapping digits that differ by
      // five shifts the sum by a multiple of ten and goes unnoticed. A refusal for that reason is
      // tolerated; any other reason fails the test.
      EXPECT_NE(o.Reason().find("still accepts"), std::string::npos) << o.Reason();
      continue;
    }
    ++kept;
    EXPECT_NE(o.Value(), t.Value);
    EXPECT_FALSE(kPESEL->Validate(o.Value()).Valid) << o.Value();
  }
  EXPECT_GT(kept, 0);
}

TEST(TransposedDigits, TheSameCellSwapsTheSamePairAndOtherRowsMayNot) {
  const mutator::Parameters random{{"position", std::string("random")}};
  // All nine adjacent pairs here hold different digits, and the scheme refuses each swapped
  // result, so the damage must be applied on every row whichever pair is drawn.
  const auto scheme = OnlyAccepting("1234567890");
  std::set<std::string> seen;
  for (int64_t row = 0; row < 30; ++row) {
    mutator::Target t = TargetOf("1234567890", random, scheme);
    t.At.Row = row;
    const auto first = checksumTransposedDigits{}.Damage(t);
    const auto again = checksumTransposedDigits{}.Damage(t);
    ASSERT_TRUE(first.Applied()) << first.Reason();
    // Damaging one cell twice must give one result, or a run could not be repeated.
    EXPECT_EQ(first.Value(), again.Value());
    seen.insert(first.Value());
  }
  // Thirty rows must reach at least two different pairs, which would fail if the row played no
  // part in the draw.
  EXPECT_GT(seen.size(), 1u);
  // A pair of its own, whatever the seed.
  for (const char* s : {"a", "b", "c", "d"}) {
    mutator::Target t = TargetOf("x19", random, OnlyAccepting("x19"));
    t.Source = seed::Source(s);
    EXPECT_EQ(checksumTransposedDigits{}.Damage(t).Value(), "x91");
  }
}

// 9783161484100 is a book number; its digits 8 and 3 at positions 3 and 4
// differ by five, so their swap keeps the article-number check while the
// book prefix 978 is lost.
TEST(TransposedDigits, ABookNumberSwapThatLeavesAnArticleNumberIsRefused) {
  const mutator::Parameters random{{"position", std::string("random")}};
  ASSERT_TRUE(kISBN->Validate("9783161484100").Valid);
  int named = 0;
  // The pair is drawn, so many rows are tried to reach positions 3 and 4 at least once; the count
  // at the end confirms that it happened.
  for (int64_t row = 0; row < 200; ++row) {
    mutator::Target t = TargetOf("9783161484100", random, kISBN);
    t.At.Row = row;
    const auto o = checksumTransposedDigits{}.Damage(t);
    // With article-number weights 1 and 3, the digits 8 and 3 add 8 + 9 = 17 before the swap and 3
    // + 24 = 27 after it, so the sum modulo ten stays put. The neighbouring 1, 6, 1 also differ by
    // five but leave the prefix 978 alone, so this match singles out the swap that loses it.
    if (o.Reason().starts_with("swapping the digits at positions 3 and 4 ")) {
      ++named;
      EXPECT_EQ(o.Reason(),
                "swapping the digits at positions 3 and 4 breaks isbn but not ean, and every isbn is valid as ean "
                "too, so an application reading this column as ean would find nothing to reject");
    }
    if (o.Applied()) {
      // Failing as a book number is not enough: whatever is applied must also fail the wider
      // article-number check.
      EXPECT_FALSE(intl::EAN{}.Validate(o.Value()).Valid) << o.Value();
    }
  }
  EXPECT_GT(named, 0);
}

// Moving a social security number rewrites its first three digits and keeps the rest with its
// hyphens: 666-12-3456 becomes 000-12-3456. A value already in the block is refused because the
// move would return the same text. A missing scheme and a scheme without such a block share one
// reason.
TEST(RangeUnassigned, MovesIntoTheBlockOrSaysWhyNot) {
  const mutator::Parameters never{{"target", std::string("structurally_never_issued")}};
  ExpectRows(rangeUnassigned{},
      {
          {"no scheme", TargetOf("666-12-3456", never),
           Refused("this column follows no numbering scheme with a block its issuer never gives out")},
          {"scheme without such a block", TargetOf("08282298762", never, kPESEL),
           Refused("this column follows no numbering scheme with a block its issuer never gives out")},
          {"no target", TargetOf("666-12-3456", {}, kSSN),
           Refused("no target block was given, so nothing says where to move the value")},
          {"moved", TargetOf("666-12-3456", never, kSSN), Applied("000-12-3456")},
          {"already there", TargetOf("000-12-3456", never, kSSN),
           Refused("ssn: 000-12-3456 already sits in structurally_never_issued, so moving it there would change "
                   "nothing")},
      });
}

TEST(RangeUnassigned, RoutingNumbersLandWhereNothingIsIssued) {
  const mutator::Parameters never{{"target", std::string("structurally_never_issued")}};
  for (int64_t row = 0; row < 20; ++row) {
    const auto value = kABA->Generate({seed::Source("aba"), {"banks", row, "aba", "value"}, {}});
    ASSERT_TRUE(value.has_value());
    const auto o = rangeUnassigned{}.Damage(TargetOf(*value, never, kABA));
    ASSERT_TRUE(o.Applied()) << o.Reason();
    // A result equal to the input would be no damage, and one of another length could be turned
    // away for its length instead of its range.
    EXPECT_NE(o.Value(), *value);
    EXPECT_EQ(o.Value().size(), value->size());
  }
}

TEST(BirthDate, MovesTheEncodedDateByTheDrift) {
  // Takes any parameter value, so the rows can offer signed and unsigned whole numbers, a fraction
  // and a text under the same name.
  const auto drift = [](mutator::Value v) { return mutator::Parameters{{"drift_years", v}}; };
  // Built from a valid number by the scheme itself, so the date is the only thing that sets these
  // two apart from the other rows. The results are dereferenced unchecked, so both dates must be
  // ones a PESEL can write.
  const std::string leap = *kPESEL->WithDate("08282298762", {2000, 2, 29});
  const std::string fifties = *kPESEL->WithDate("08282298762", {1950, 6, 1});
  // Moving 08282298762 by five years turns the leading 08 into 13; the weighted sum drops from 278
  // to 264, so the check digit goes from 2 to 6. The same drift backwards restores the original. A
  // leap day is not shifted to a neighbouring day but refused, and the drift of 4000000000 needs
  // year arithmetic wider than 32 bits to print 4000001950.
  ExpectRows(nationalIDVsBirthdate{},
      {
          {"no scheme", TargetOf("08282298762", drift(int64_t{5})),
           Refused("this column follows no numbering scheme that encodes a birth date, so there is none to move")},
          {"scheme without a date", TargetOf("666-12-3456", drift(int64_t{5}), kSSN),
           Refused("this column follows no numbering scheme that encodes a birth date, so there is none to move")},
          {"drift missing", TargetOf("08282298762", {}, kPESEL),
           Refused("no whole number of drift_years was given, so nothing says how far to move the date")},
          {"drift a text", TargetOf("08282298762", drift(std::string("5")), kPESEL),
           Refused("no whole number of drift_years was given, so nothing says how far to move the date")},
          {"drift fractional", TargetOf("08282298762", drift(1.5), kPESEL),
           Refused("no whole number of drift_years was given, so nothing says how far to move the date")},
          {"drift nought", TargetOf("08282298762", drift(int64_t{0}), kPESEL),
           Refused("drift_years is nought, so the identifier would keep agreeing with the column beside it")},
          {"no date to read", TargetOf("abc", drift(int64_t{5}), kPESEL),
           Unsuited("no birth date can be read out of this value, so there is none to move")},
          {"moved forward", TargetOf("08282298762", drift(int64_t{5}), kPESEL), Applied("13282298766")},
          {"moved back", TargetOf("13282298766", drift(int64_t{-5}), kPESEL), Applied("08282298762")},
          {"unsigned drift", TargetOf("08282298762", drift(uint64_t{5}), kPESEL), Applied("13282298766")},
          {"29 February into a common year", TargetOf(leap, drift(int64_t{5}), kPESEL),
           Refused("moving the birth date by 5 years lands on 2005-02-29, which is not a day")},
          {"a century the scheme lacks", TargetOf(fifties, drift(int64_t{-300}), kPESEL),
           Refused("moving the birth date by -300 years lands on 1650-06-01, which the numbering scheme cannot "
                   "write")},
          {"past any year", TargetOf(fifties, drift(int64_t{4'000'000'000}), kPESEL),
           Refused("moving the birth date by 4000000000 years lands on 4000001950-06-01, which the numbering scheme "
                   "cannot write")},
      });
  // The moved number still passes its own check, so what is wrong with it is the disagreement with
  // the birth date column, not the check digit.
  EXPECT_TRUE(kPESEL->Validate("13282298766").Valid);
}

// The tenth digit of a PESEL is even for female and odd for male. Turning 85011412345 round raises
// that digit from 4 to 5; with weight 3 the sum goes from 85 to 88 and the check digit from 5 to
// 2, giving 85011412352. The reverse row leads back to the start.
TEST(Gender, TurnsTheEncodedGenderRound) {
  // Rebuilds to the very text used as the target, so the damage has to notice that nothing
  // changed.
  const auto unchanged = std::make_shared<Gendered>(provider::Gender("male"), std::string("85011412345"));
  const auto failing =
      std::make_shared<Gendered>(provider::Gender("male"), fault::Fail(fault::Plain("gendered: no room")));
  // A gender that is read but is neither male nor female has no opposite, unlike a value whose
  // gender cannot be read at all.
  const auto unknown = std::make_shared<Gendered>(provider::Gender("unknown"), std::string("x"));
  ExpectRows(nationalIDVsGender{},
      {
          {"no scheme", TargetOf("85011412345"),
           Refused("this column follows no numbering scheme that encodes a gender, so there is none to disagree "
                   "with")},
          {"scheme without a gender", TargetOf("666-12-3456", {}, kSSN),
           Refused("this column follows no numbering scheme that encodes a gender, so there is none to disagree "
                   "with")},
          {"not readable", TargetOf("8501141234", {}, kPESEL),
           Unsuited("no gender can be read out of this value, so there is none to change")},
          {"female to male", TargetOf("85011412345", {}, kPESEL), Applied("85011412352")},
          {"male to female", TargetOf("85011412352", {}, kPESEL), Applied("85011412345")},
          {"no gender to turn", TargetOf("85011412345", {}, unknown),
           Unsuited("this value carries no gender to turn round, it reads as unknown")},
          {"cannot be rebuilt", TargetOf("85011412345", {}, failing),
           Refused("the value cannot be rebuilt around female: gendered: no room")},
          {"rebuilt the same", TargetOf("85011412345", {}, unchanged),
           Refused("the value reads as male and rebuilding it as female changed nothing")},
      });
}

}  // namespace
}  // namespace vesk::mutators
