/*
 * Runs the quick command through the real command table, with output caught in memory, and
 * compares exit code, standard output and standard error. The texts are compared whole where this
 * tool fixes them, and by their beginning where a generator supplies the words. Fixed seeds make
 * values repeatable, so runs can be compared with each other without listing any expected value. A
 * few tests call wholeCount and quickRefusalOf directly, for cases easier to build by hand than to
 * reach from a command line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/cli/clitest.h"
#include "internal/cli/quick.h"
#include "internal/quick/quick.h"

namespace vesk::cli {
namespace {

using clitest::Ran;
using clitest::RunWith;
using Args = std::vector<std::string>;

// Brackets keep empty and padded arguments visible in a failure message: a count of " 5" shows as
// [ 5].
std::string shown(const Args& args) {
  std::string out;
  for (const auto& a : args) out += "[" + a + "]";
  return out;
}

// A closing newline adds no empty line, so "a\nb\n" gives two lines. Blank lines in between are
// kept, and so is a tail without a newline.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      out.push_back(text.substr(at));
      break;
    }
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// Builds the allowed list the way quickRefusalOf prints it, so the cases can take the names from
// the service instead of repeating them.
std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& i : items) out += (out.empty() ? "" : ", ") + i;
  return out;
}

// Each case expects the full text of standard error, so a changed word, a missing line or a wrong
// indent fails. The seven spaces opening the later lines match the width of "error: ".
TEST(Quick, RefusalsArePrintedWholeAndWriteNoValue) {
  const std::string roleWhy =
      "       one value is asked for here, so a value bound to something this generator ignores has no other column "
      "to be for. It is refused rather than accepted and forgotten\n";
  const std::string roleTry = "       try: leave the flag out, or ask for a value that does take account of it\n";
  // Used for counts that were read as numbers but are below one, including the lowest the type can
  // hold.
  const std::string positive =
      "       this command answers a request for a value, and a run producing none cannot be told apart from one "
      "that failed without printing anything\n       allowed: one or more\n       try: vesk quick pesel --count 10\n";
  const std::string notWhole =
      "       how many values to produce is written as a whole number, in ordinary digits and with nothing around "
      "them\n       try: vesk quick pesel --count 10\n";
  // Used for well-formed digits outside the range of int64_t, on either side of zero.
  const std::string tooLarge =
      "       the number given is larger than a whole number this machine holds, so it was never a number of values "
      "that could be produced\n       try: ask for a number of values a machine could actually write\n";
  const std::string oneGenerator =
      "error: quick takes one generator\n       it produces values of the kind named, without a recipe and without "
      "writing anything\n       allowed: one generator name, such as pesel\n       try: vesk quick pesel\n";
  struct Case {
    Args args;
    std::string err;
  };
  // Several cases sit right at a limit. A seed of 129 characters is one over the 128 allowed. The
  // count -9223372036854775808 still fits in int64_t and is refused as not positive, while
  // -9223372036854775809 does not fit and gets the other wording.
  const Case cases[] = {
      {{"quick"}, oneGenerator},
      {{"quick", "pesel", "nip"}, oneGenerator},
      {{"quick", "pesel", "--seed", std::string(129, 's')},
       "error: a seed longer than this tool takes: 129 characters\n"
       "       a seed is hashed for every value produced, and past this length that hashing stops fitting in the "
       "space set aside for it, which costs an allocation on every value rather than on every run\n"
       "       allowed: 128 characters or fewer\n"
       "       try: shorten the seed, or leave it out and let the run draw one\n"},
      {{"quick", "pesel", "--count", "0"}, "error: not a number of values this command takes: 0\n" + positive},
      {{"quick", "pesel", "--count", "-3"}, "error: not a number of values this command takes: -3\n" + positive},
      {{"quick", "pesel", "--count", "ten"}, "error: not a number of values: ten\n" + notWhole},
      {{"quick", "pesel", "--count", "5.0"}, "error: not a number of values: 5.0\n" + notWhole},
      {{"quick", "pesel", "--count", " 5"}, "error: not a number of values:  5\n" + notWhole},
      {{"quick", "pesel", "--count", ""}, "error: not a number of values: \n" + notWhole},
      {{"quick", "pesel", "--count", "99999999999999999999"},
       "error: more values than this build can count to: 99999999999999999999\n" + tooLarge},
      {{"quick", "pesel", "--count", "9223372036854775808"},
       "error: more values than this build can count to: 9223372036854775808\n" + tooLarge},
      {{"quick", "pesel", "--count", "-9223372036854775809"},
       "error: more values than this build can count to: -9223372036854775809\n" + tooLarge},
      {{"quick", "pesel", "--count", "-9223372036854775808"},
       "error: not a number of values this command takes: -9223372036854775808\n" + positive},
      {{"quick", "nope"},
       "error: no generator called nope\n       the value asked for is not one this build can produce\n"
       "       allowed: " +
           joined(quick::Generators("en-US")) +
           "\n       try: vesk help generators lists every one with what it produces\n"},
      {{"quick", "iban", "--gender", "female"},
       "error: no account is taken of that value by iban, which was given a gender\n" + roleWhy +
           "       allowed: first_name, pesel\n" + roleTry},
      // Polish surnames take the gender; the readers are those of the locale.
      {{"quick", "iban", "--gender", "female", "--locale", "pl-PL"},
       "error: no account is taken of that value by iban, which was given a gender in pl-PL\n" + roleWhy +
           "       allowed: first_name, last_name, pesel\n" + roleTry},
      {{"quick", "iban", "--birth-date", "1980-01-01"},
       "error: no account is taken of that value by iban, which was given a birth_date\n" + roleWhy +
           "       allowed: pesel\n" + roleTry},
      // An empty value still binds the role and is judged as a spelling.
      {{"quick", "pesel", "--gender="},
       "error: not a gender this command takes: \n"
       "       a gender may be written several ways, including the digits a database export gives, and this is not "
       "one of them\n       allowed: " +
           joined(quick::AcceptedGenders()) + "\n       try: vesk quick pesel --gender female\n"},
      {{"quick", "pesel", "--birth-date", "1980-5-5"},
       "error: not a date this command takes: 1980-5-5\n"
       "       a date of birth is read as a calendar date, and the scheme carrying it accepts one way of writing one\n"
       "       allowed: a calendar date written as YYYY-MM-DD\n       try: vesk quick pesel --birth-date 1980-05-05\n"},
      {{"quick", "postal_code", "--locale", "pl-PL"},
       "error: this build cannot produce postal_code in pl-PL\n"
       "       values of this kind are drawn from data this build carries for some locales, and it carries none for "
       "that one\n       allowed: en-US\n"
       "       try: choose a locale it is produced in with --locale. vesk help generators lists the locales of every "
       "generator\n"},
      {{"quick", "pesel", "--pattern", "##"},
       "error: --pattern is not a setting of pesel\n"
       "       one value is asked for here, so a setting this generator does not take would change nothing. It is "
       "refused rather than accepted and forgotten\n       allowed: sku\n"
       "       try: leave the flag out, or ask for a value that takes it\n"},
  };
  for (const auto& c : cases) {
    const Ran r = RunWith(verbs(), c.args);
    EXPECT_EQ(r.code, codeUsage) << shown(c.args);
    // Nothing on standard output shows that the refusal came before the first value.
    EXPECT_EQ(r.out, "") << shown(c.args);
    EXPECT_EQ(r.err, c.err) << shown(c.args);
  }
}

// The pattern typed here is a\b, with a single backslash, which the sku generator turns down with
// a reason and advice of its own.
TEST(Quick, ARefusedSettingCarriesTheGeneratorsReasonAndItsTry) {
  const Ran r = RunWith(verbs(), {"quick", "sku", "--pattern", "a\\b"});
  EXPECT_EQ(r.code, codeUsage);
  EXPECT_EQ(r.out, "");
  const auto lines = linesOf(r.err);
  // Three lines and not four: this kind has no fixed allowed text and the refusal brings no list,
  // so the allowed line is left out.
  ASSERT_EQ(lines.size(), 3u) << r.err;
  // Only the start is compared, because the rest of the sentence is the generator's.
  EXPECT_TRUE(lines[0].starts_with("error: --pattern cannot be used: the pattern ")) << lines[0];
  EXPECT_EQ(lines[1],
            "       a generator checks what it is told before it draws anything, so no value was written");
  EXPECT_TRUE(lines[2].starts_with("       try: ")) << lines[2];
  // The general advice of the row must have given way to the generator's own.
  EXPECT_NE(lines[2], "       try: change the value, or leave the flag out for the default");
}

// The refusal is built by hand because it needs a reason that carries no advice, so the row's own
// advice has to stay.
TEST(Quick, RefusalWithoutItsOwnTryGetsTheDefault) {
  quick::Refusal r;
  r.Kind = quick::RefusalKind::SettingRefused;
  r.Setting = "pattern";
  r.Value = "x";
  r.Reason = fault::New(fault::Kind::Config, "too short");
  const problem p = quickRefusalOf(r);
  // The reason's text takes the place of the value, so the "x" set above does not appear.
  EXPECT_EQ(p.what, "--pattern cannot be used: too short");
  EXPECT_EQ(p.allowed, "");
  EXPECT_EQ(p.instead, "change the value, or leave the flag out for the default");
}

TEST(Quick, EveryKindHasWords) {
  // Starts at 1, since row 0 is blank on purpose. The allowed text is not checked, because a blank
  // one is valid and means the refusal's own list.
  for (int k = 1; k < quick::kindsEnd; ++k) {
    const refusalWords& w = quickRefusalSays[static_cast<size_t>(k)];
    EXPECT_FALSE(w.what.empty()) << k;
    EXPECT_FALSE(w.why.empty()) << k;
    EXPECT_FALSE(w.instead.empty()) << k;
  }
}

TEST(Quick, ValuesFromAGivenSeedRepeatAndNameNoSeed) {
  const Ran first = RunWith(verbs(), {"quick", "pesel", "--seed", "abc", "--count", "+5"});
  // The same request written differently: the global flag in front, the seed before the generator,
  // values joined with =, and 5 without its sign. None of this may change a value, and --json
  // leaves these lines as they are.
  const Ran again = RunWith(verbs(), {"--json", "quick", "--seed=abc", "pesel", "--count=5"});
  EXPECT_EQ(first.code, codeOK);
  EXPECT_EQ(again.code, codeOK);
  EXPECT_EQ(first.out, again.out);
  // A given seed is not repeated back, so standard error stays empty.
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(linesOf(first.out).size(), 5u);
  // The first value of a longer run is the value of a run of one.
  const Ran one = RunWith(verbs(), {"quick", "pesel", "--seed", "abc"});
  // The count must not feed into the values, or asking for more of them would change those already
  // seen.
  EXPECT_EQ(one.out, linesOf(first.out)[0] + "\n");
}

TEST(Quick, AFreshSeedIsNamedAndRepeatsTheRun) {
  const Ran r = RunWith(verbs(), {"quick", "pesel", "--count", "3"});
  ASSERT_EQ(r.code, codeOK) << r.err;
  ASSERT_TRUE(r.err.starts_with("drawn from seed ")) << r.err;
  // "drawn from seed " is 16 characters and a newline ends the line, so the seed is everything but
  // 17: a line of 33 leaves 16.
  const std::string seed = r.err.substr(16, r.err.size() - 17);
  ASSERT_EQ(seed.size(), 16u) << r.err;
  EXPECT_EQ(seed.find_first_not_of("0123456789abcdef"), std::string::npos) << seed;
  // The printed seed has to be enough on its own to bring back the same three values.
  EXPECT_EQ(RunWith(verbs(), {"quick", "pesel", "--count", "3", "--seed", seed}).out, r.out);

  // Quiet drops the note about the seed but not the value. With no --count the default of 1
  // applies, hence a single line.
  const Ran quiet = RunWith(verbs(), {"quick", "pesel", "--quiet"});
  EXPECT_EQ(quiet.code, codeOK);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(linesOf(quiet.out).size(), 1u);
}

TEST(Quick, FlagsAgreeAndSettingsReachTheGenerator) {
  const Ran sku = RunWith(verbs(), {"quick", "sku", "--seed", "1", "--count", "20", "--pattern", "PL-?" "?-##"});
  ASSERT_EQ(sku.code, codeOK) << sku.err;
  for (const auto& v : linesOf(sku.out)) {
    ASSERT_EQ(v.size(), 8u) << v;
    // The letters and the hyphen at the front are no placeholders, so they come out unchanged.
    EXPECT_EQ(v.substr(0, 3), "PL-") << v;
  }
  // A PESEL's tenth digit is even for a woman.
  const Ran women = RunWith(verbs(), {"quick", "pesel", "--seed", "1", "--count", "20", "--gender", "female",
                                      "--birth-date", "1990-03-04"});
  ASSERT_EQ(women.code, codeOK) << women.err;
  for (const auto& v : linesOf(women.out)) {
    ASSERT_EQ(v.size(), 11u) << v;
    // A PESEL opens with year, month and day in two digits each, so 1990-03-04 gives 900304. The
    // month is written plainly for births in the 1900s; other centuries add an offset to it.
    EXPECT_EQ(v.substr(0, 6), "900304") << v;
    // Index 9 is the tenth digit, as counting starts at zero.
    EXPECT_EQ((v[9] - '0') % 2, 0) << v;
  }
}

// Calls Run with its own writers, because the sizes of the single writes matter here and not just
// the joined text.
TEST(Quick, ValuesLeaveInGatheredWritesOfWholeLines) {
  auto out = std::make_shared<clitest::MemoryWriter>();
  auto err = std::make_shared<clitest::MemoryWriter>();
  Environment env;
  env.Args = {"quick", "pesel", "--seed", "abc", "--count", "100"};
  env.Stdout = out;
  env.Stderr = err;
  ASSERT_EQ(cli::Run(env, verbs()), codeOK);
  // Lines of 12 bytes: 42 fit in 512, so 100 values take three writes.
  ASSERT_EQ(out->writes.size(), 3u);
  // 42 lines of 12 bytes make 504; a 43rd would bring it to 516, so the batch leaves short of 512
  // rather than cut a line in two.
  EXPECT_EQ(out->writes[0].size(), 504u);
  EXPECT_EQ(out->writes[1].size(), 504u);
  // The 16 lines left over after two batches of 42 go out in the final flush.
  EXPECT_EQ(out->writes[2].size(), 16u * 12u);
}

// Guards the callback in writeValues that hands a failed write back to the producer.
TEST(Quick, ProductionStopsWhenStandardOutputFails) {
  // A count no test could wait for: the run ends at the first failed write.
  const Ran r = RunWith(verbs(), {"quick", "pesel", "--seed", "abc", "--count", "9223372036854775807"}, false,
                        false, 1);
  EXPECT_EQ(r.code, codeIO);
  // 42 lines are exactly one batch: the first write went through, the second failed, and what was
  // gathered for it is lost.
  EXPECT_EQ(linesOf(r.out).size(), 42u);
  // The seed is given, so no note about a drawn one mixes with the error text.
  EXPECT_EQ(r.err,
            "error: cannot write to standard output: Broken pipe\n"
            "       try: whatever the output was sent to stopped taking it, so what it received is cut short. Check "
            "the program reading it, or the room left on the disk it is written to\n");
}

// Covers both wordings of a refused count and the values at the edge of the range. Negative
// numbers are read here, since refusing them is left to the service.
TEST(Quick, WholeCount) {
  struct Case {
    std::string text;
    // Compared only when what is empty; the zeros in the refused rows are fillers.
    int64_t count;
    std::string what;  // empty when read
  };
  // The largest int64_t is read and the next number up is too large. A lone "+" has no digits,
  // "1e3" has a letter among them, and the last row is a digit of another script, which is not an
  // ordinary one.
  const Case cases[] = {
      {"1", 1, ""},
      {"+5", 5, ""},
      {"007", 7, ""},
      {"-3", -3, ""},
      {"9223372036854775807", INT64_MAX, ""},
      {"9223372036854775808", 0, "more values than this build can count to: 9223372036854775808"},
      {"+99999999999999999999", 0, "more values than this build can count to: +99999999999999999999"},
      {"1e3", 0, "not a number of values: 1e3"},
      {"+", 0, "not a number of values: +"},
      {"٣", 0, "not a number of values: ٣"},
  };
  for (const auto& c : cases) {
    const auto got = wholeCount(c.text);
    if (c.what.empty()) {
      // Asserted first because std::get throws when the variant holds the other alternative.
      ASSERT_TRUE(std::holds_alternative<int64_t>(got)) << c.text;
      EXPECT_EQ(std::get<int64_t>(got), c.count) << c.text;
    } else {
      ASSERT_TRUE(std::holds_alternative<problem>(got)) << c.text;
      EXPECT_EQ(std::get<problem>(got).what, c.what) << c.text;
    }
  }
}

}  // namespace
}  // namespace vesk::cli
