/*
 * Generates, validates and completes bank account numbers (IBAN) and generates and validates bank
 * codes (BIC). Reading an account number starts in parseIBAN, which drops spaces and remembers
 * where the kept bytes stood, so check digits can be located and replaced in the text as the
 * caller wrote it. The check digits rest on a remainder modulo 97, folded over pieces of text when
 * reading and worked out from two drawn numbers when generating; both routes must agree. Polish
 * numbers carry a second, inner check digit in their settlement number. A BIC has no check digit,
 * so its rules are length, character classes and a test mark.
 */
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/provider/intl/draw.h"
#include "internal/adapter/provider/intl/intl.h"

namespace vesk::intl {
namespace {

using detail::FirstNonDigit;
using detail::IsCapital;
using detail::IsDigit;
using provider::Show;

// Account number layout: country, check digits, national part.
constexpr size_t ibanCountryLength = 2;
constexpr size_t ibanCheckLength = 2;
constexpr size_t ibanPrefixLength = 4;
// The four prefix characters and at least one of the national part.
constexpr size_t ibanShortest = 5;
constexpr uint32_t ibanModulus = 97;
// The first four characters are read after the rest when the remainder is taken.
constexpr size_t ibanRotation = 4;
constexpr uint32_t ibanLetterBase = 10;
constexpr uint32_t ibanValidRemainder = 1;
// Remainders run from 0 to 96, so 98 minus the remainder runs from 98 down to 2, which gives the
// two bounds below.
constexpr uint32_t ibanSubtrahend = 98;
constexpr int ibanLowestCheckNumber = 2;
constexpr int ibanHighestCheckNumber = 98;

constexpr std::string_view polishCountry = "PL";
constexpr size_t polishSettlementLength = 8;
constexpr size_t polishAccountLength = 16;
constexpr size_t polishNationalLength = 26;
constexpr size_t polishLength = 28;
constexpr int polishSettlementModulus = 10;
// The last weight, 1, falls on the check digit itself, so a complete settlement number adds up to
// a multiple of ten.
constexpr int polishSettlementWeights[polishSettlementLength] = {3, 9, 7, 1, 3, 9, 7, 1};

constexpr int64_t settlementDrawn = 10000000;               // the first 7 digits
// Also serves as the factor 10^16 in GenerateInto's remainder, so it has to stay the power of ten
// that matches polishAccountLength.
constexpr int64_t accountDrawn = 10000000000000000;         // 16 digits

static_assert(ibanCountryLength + polishNationalLength == polishLength);
static_assert(ibanPrefixLength + polishSettlementLength + polishAccountLength == polishLength);
static_assert(ibanCountryLength + ibanCheckLength == ibanPrefixLength);

constexpr size_t bicPartyLength = 4;
constexpr size_t bicCountryLength = 2;
constexpr size_t bicLocationLength = 2;
constexpr size_t bicBranchLength = 3;
constexpr size_t bicShortLength = 8;
constexpr size_t bicLongLength = 11;
constexpr size_t bicCountryAt = 4;
constexpr size_t bicLocationAt = 6;
// Counted from zero: the second of the two location characters.
constexpr size_t bicTestMarkAt = 7;
constexpr char bicTestMark = '0';
constexpr int64_t bicLetters = 26;
// Signed 64 bit like the other draw bounds, and raised to the fourth power for bicParties, which
// the assertion below confirms.
constexpr int64_t bicParties = 456976;
constexpr int64_t bicForms = 2;
constexpr std::string_view bicCapitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

static_assert(bicCapitals.size() == bicLetters);
static_assert(bicParties == bicLetters * bicLetters * bicLetters * bicLetters);
static_assert(bicPartyLength + bicCountryLength + bicLocationLength == bicShortLength);
static_assert(bicShortLength + bicBranchLength == bicLongLength);

constexpr std::string_view bicExplained =
    "A BIC is four capital letters for the bank, two for the country, two letters or digits for the "
    "location and, optionally, three letters or digits for the branch.";

// An account number as read: the value, the value without spaces, and where
// each byte of the latter stands in the former.
struct ibanValue {
  std::string_view original;
  std::string text;
  // As long as text. For "PL49 1234" the entry at 4 is 5, because the space was skipped.
  std::vector<size_t> offsets;
};

// Checks the shape alone: two capitals, two digits, then digits or capitals. There is no upper
// limit on length and no list of countries; Validate adds the stricter Polish rules.
bool ibanShapeHolds(std::string_view bare) {
  if (bare.size() < ibanShortest) return false;
  for (size_t i = 0; i < bare.size(); ++i) {
    const char c = bare[i];
    const bool ok = i < ibanCountryLength   ? IsCapital(c)
                    : i < ibanPrefixLength  ? IsDigit(c)
                                            : IsDigit(c) || IsCapital(c);
    if (!ok) return false;
  }
  return true;
}

std::optional<ibanValue> parseIBAN(std::string_view value) {
  ibanValue v;
  v.original = value;
  v.text.reserve(value.size());
  v.offsets.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    // A space is dropped wherever it stands, not just between groups of four. Other white space
    // stays in and fails the shape check.
    if (value[i] == ' ') continue;
    v.text.push_back(value[i]);
    v.offsets.push_back(i);
  }
  if (!ibanShapeHolds(v.text)) return std::nullopt;
  return v;
}

// Folds one more text into a running remainder modulo 97; false on a byte
// that is neither a digit nor a capital letter.
// The digits gather in 64 bits and are reduced only when two more could
// overflow them: one division per dozen digits rather than one per digit.
bool foldRemainder(uint32_t& r, std::string_view text) {
  constexpr uint64_t kReduceAbove = 100'000'000'000'000'000ULL;  // 10^17: times 100 plus 99 still fits
  // Starting from the earlier remainder is what lets several pieces count as one long number.
  uint64_t acc = r;
  for (const char c : text) {
    if (acc >= kReduceAbove) acc %= ibanModulus;
    if (IsDigit(c)) {
      acc = acc * 10 + static_cast<uint64_t>(c - '0');
    } else if (IsCapital(c)) {
      // A letter stands for two decimal digits, A for 10 up to Z for 35, so the number moves up
      // two places instead of one.
      acc = acc * 100 + static_cast<uint64_t>(c - 'A') + ibanLetterBase;
    } else {
      r = static_cast<uint32_t>(acc % ibanModulus);
      return false;
    }
  }
  r = static_cast<uint32_t>(acc % ibanModulus);
  return true;
}

// The remainder of the pieces read one after another as one text; the
// pieces save joining a rearranged account number first.
std::optional<uint32_t> ibanRemainder(std::initializer_list<std::string_view> rearranged) {
  uint32_t r = 0;
  for (const std::string_view piece : rearranged)
    if (!foldRemainder(r, piece)) return std::nullopt;
  return r;
}

// Works out the two check digits as if "00" stood in their place. With 26 zeros as the Polish
// national part the number read is 252100, which leaves 94, so the check digits are 04. Gives
// nothing if a byte is neither a digit nor a capital.
std::optional<std::string> checkNumber(std::string_view country, std::string_view national) {
  const auto r = ibanRemainder({national, country, "00"});
  if (!r) return std::nullopt;
  std::string out(ibanCheckLength, '0');
  // The result lies between 2 and 98, so two digits hold it, with a leading zero below ten.
  detail::PutDigits(out.data(), ibanSubtrahend - *r, ibanCheckLength);
  return out;
}

// Returns an empty string when the check digits hold. Needs a value that passed parseIBAN, which
// guarantees digits at 2 and 3.
std::string checkNumberFault(const ibanValue& parsed) {
  const int check = (parsed.text[2] - '0') * 10 + (parsed.text[3] - '0');
  // The range has to be tested separately, because 00, 01 and 99 differ by 97 from 97, 98 and 02
  // and so leave the same remainder. Where 02 is right, 99 would pass the test below as well.
  if (check < ibanLowestCheckNumber || check > ibanHighestCheckNumber) {
    return "no calculation produces these check digits: the rule takes a remainder modulo ninety seven away "
           "from ninety eight, so they run from 02 to 98";
  }
  const std::string_view text = parsed.text;
  // An empty result also differs from 1, so unreadable text would count as a fault.
  if (ibanRemainder({text.substr(ibanRotation), text.substr(0, ibanRotation)}) != ibanValidRemainder) return "the check digits do not agree with the rest of the account number";
  return {};
}

// Used with 7 digits to work out the check digit and with 8 to verify it. The count must not
// exceed the eight weights, and the characters must already be digits.
int settlementSum(std::string_view digits, size_t count) {
  int sum = 0;
  for (size_t i = 0; i < count; ++i) sum += (digits[i] - '0') * polishSettlementWeights[i];
  return sum;
}

// Writes the drawn number as 7 digits and its check digit at digits.
void putSettlement(char* digits, int64_t drawn) {
  detail::PutDigits(digits, static_cast<uint64_t>(drawn), polishSettlementLength - 1);
  const int sum = settlementSum(std::string_view(digits, polishSettlementLength - 1), polishSettlementLength - 1);
  // For 1234567 the weighted sum is 164, so the check digit is 6. The outer modulus turns 10 into
  // 0 when the sum is already a multiple of ten.
  digits[polishSettlementLength - 1] =
      static_cast<char>('0' + (polishSettlementModulus - sum % polishSettlementModulus) % polishSettlementModulus);
}

bool settlementCloses(std::string_view settlement) {
  // Length and digits are tested before the sum, which indexes eight characters and subtracts '0'
  // from them.
  if (settlement.size() != polishSettlementLength || FirstNonDigit(settlement) != std::string_view::npos) return false;
  return settlementSum(settlement, polishSettlementLength) % polishSettlementModulus == 0;
}

}  // namespace

std::vector<capability::Name> IBAN::Capabilities() const { return {capability::kIdentifierCheckDigit}; }

std::vector<std::string> IBAN::Masks() const {
  return {std::string(polishCountry) + std::string(polishNationalLength, provider::MaskDigit)};
}

std::vector<std::string> IBAN::Countries() const { return {std::string(polishCountry)}; }

fault::Result<std::string> IBAN::Generate(const provider::Request& request) const {
  std::string out;
  // An error is moved out of the status into the result; otherwise out holds the finished number.
  if (auto s = GenerateInto(request, out); !s) return fault::Fail(std::move(s.error()));
  return out;
}

fault::Status IBAN::GenerateInto(const provider::Request& request, std::string& out) const {
  // Country, check digits, then the settlement number with its own check
  // digit and the account number, each written straight into out's room.
  const auto settlement = static_cast<uint64_t>(detail::DrawAt(request, ":iban-settlement", settlementDrawn));
  // The two parts are drawn under separate suffixes, so each has its own place in the seed.
  const auto account = static_cast<uint64_t>(detail::DrawAt(request, ":iban-account", accountDrawn));
  // The size asked for is returned, not the one handed to the writer: this
  // library hands over the grown room when it had to grow.
  out.resize_and_overwrite(polishLength, [&](char* p, size_t) {
    p[0] = polishCountry[0];
    p[1] = polishCountry[1];
    char* national = p + ibanPrefixLength;
    // Has to run before withCheck is formed, which reads back the check digit written here.
    putSettlement(national, static_cast<int64_t>(settlement));
    detail::PutDigits(national + polishSettlementLength, account, polishAccountLength);
    // The remainder of the national digits followed by "PL00", worked out
    // from the two numbers rather than digit by digit: the national part is
    // the settlement number times 10^16 plus the account, and "PL00" reads
    // as the six digits 252100.
    const uint64_t withCheck =
        settlement * 10 + static_cast<uint64_t>(national[polishSettlementLength - 1] - '0');
    constexpr uint64_t accountShift = accountDrawn % ibanModulus;  // 10^16
    constexpr uint64_t countryShift = 1000000 % ibanModulus;       // 10^6
    constexpr uint64_t countryDigits = 252100;
    // Ties the literal 252100 to the country code: P is 25, L is 21, and the two zeros stand for
    // the open check digits. Another country would need another number.
    static_assert(polishCountry == "PL" && 'P' - 'A' + ibanLetterBase == 25 && 'L' - 'A' + ibanLetterBase == 21);
    // Reducing both numbers first keeps the product small. For settlement 12345676 and account 1
    // the parts are 1 and 1, and 10^16 leaves 62, so r is 63.
    uint64_t r = (withCheck % ibanModulus * accountShift + account % ibanModulus) % ibanModulus;
    // Continuing with 63, 10^6 leaves 27, and 63 * 27 + 252100 = 253801 leaves 49, so the check
    // digits are 98 - 49 = 49.
    r = (r * countryShift + countryDigits) % ibanModulus;
    detail::PutDigits(p + ibanCountryLength, ibanSubtrahend - r, ibanCheckLength);
    return polishLength;
  });
  return {};
}

// Goes from the general to the particular: shape, Polish length and digits, check digits, then the
// settlement number. A number from another country is still refused when its check digits are
// wrong, and is reported as not checked when they agree.
provider::Verdict IBAN::Validate(std::string_view value) const {
  const auto parsed = parseIBAN(value);
  if (!parsed) {
    return provider::Refused(
        "an account number is two letters naming the country, two check digits and then the national part, "
        "in capitals, optionally written in groups of four");
  }
  // A view into parsed, which has to stay in place while text and country are in use.
  const std::string_view text = parsed->text;
  const std::string_view country = text.substr(0, ibanCountryLength);
  const bool polish = country == polishCountry;
  if (polish) {
    if (text.size() != polishLength) {
      return provider::Refused(
          "a Polish account number is twenty eight characters, the country code and twenty six digits");
    }
    if (FirstNonDigit(text.substr(ibanCountryLength)) != std::string_view::npos) {
      return provider::Refused(
          "a Polish account number carries digits after the country code, and this one carries a letter");
    }
  }
  if (std::string fault = checkNumberFault(*parsed); !fault.empty()) return provider::Refused(std::move(fault));
  if (!polish) {
    return provider::NotChecked(
        "the check digits agree, and the length and national structure of an account number for " +
        std::string(country) +
        " are not checked by this build. Only the Polish form was read at a primary source, so a value from "
        "anywhere else is passed over rather than approved");
  }
  // Reached by Polish numbers alone, whose 28 characters and digits were established above, so the
  // eight characters exist.
  if (!settlementCloses(text.substr(ibanPrefixLength, polishSettlementLength))) {
    return provider::Refused(
        "the settlement number does not close under its own check digit, so it is not one the central bank "
        "could have assigned");
  }
  return provider::Accepted();
}

std::optional<std::vector<size_t>> IBAN::CheckDigits(std::string_view value) const {
  const auto parsed = parseIBAN(value);
  if (!parsed) return std::nullopt;
  // Positions refer to the value as given, spaces counted: in "PL 49 1234" they are 3 and 4.
  return std::vector<size_t>{parsed->offsets[2], parsed->offsets[3]};
}

fault::Result<std::string> IBAN::WithCheckDigits(std::string_view value) const {
  const auto parsed = parseIBAN(value);
  if (!parsed) return fault::Fail(fault::Plain("iban: the value is not an account number this build can read"));
  const std::string_view text = parsed->text;
  const auto check = checkNumber(text.substr(0, ibanCountryLength), text.substr(ibanPrefixLength));
  if (!check) return fault::Fail(fault::Plain("iban: the value is not an account number this build can read"));
  std::string out(value);
  out[parsed->offsets[2]] = (*check)[0];
  out[parsed->offsets[3]] = (*check)[1];
  return out;
}

std::vector<capability::Name> BIC::Capabilities() const { return {}; }

std::vector<std::string> BIC::Masks() const {
  std::string shortMask = std::string(bicPartyLength + bicCountryLength, provider::MaskLetter) +
                          std::string(bicLocationLength, provider::MaskAlnum);
  // Built before shortMask is moved from in the return.
  std::string longMask = shortMask + std::string(bicBranchLength, provider::MaskAlnum);
  return {std::move(shortMask), std::move(longMask)};
}

fault::Result<std::string> BIC::Generate(const provider::Request& request) const {
  // The length is tested first, so the two index reads that follow stay within the string.
  if (country_.size() != bicCountryLength || !IsCapital(country_[0]) || !IsCapital(country_[1])) {
    // A request's problem, so it carries the kind a front end words.
    return fault::Fail(fault::New(fault::Kind::Config, "bic: " + Show(country_) +
                                                           " is not a country code of two capital letters, so there "
                                                           "is no country to place the bank in"));
  }
  // All three draws are made for every code.
  const int64_t party = detail::DrawAt(request, ":bic-party", bicParties);
  const int64_t location = detail::DrawAt(request, ":bic-location", bicLetters);
  // 0 gives the 8 character code and 1 the 11 character one.
  const int64_t form = detail::DrawAt(request, ":bic-form", bicForms);

  std::string out(bicShortLength, ' ');
  // The drawn number is written in base 26 with A as nought: 27 becomes AABB.
  detail::PutInAlphabet(out.data(), static_cast<uint64_t>(party), bicPartyLength, bicCapitals);
  out[bicCountryAt] = country_[0];
  out[bicCountryAt + 1] = country_[1];
  out[bicLocationAt] = static_cast<char>('A' + location);
  // The mark InTestForm looks for, so generated codes are recognised as test codes.
  out[bicTestMarkAt] = bicTestMark;
  if (form == 1) out.append(bicBranchLength, 'X');
  return out;
}

// Judges length and character classes. The country letters are compared neither with a list nor
// with country_, and positions in the reasons count from one.
provider::Verdict BIC::Validate(std::string_view value) const {
  if (value.size() != bicShortLength && value.size() != bicLongLength) {
    return provider::Refused("a BIC is 8 or 11 characters, and " + Show(value) + " is " +
                             std::to_string(value.size()) + ". " + std::string(bicExplained));
  }
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (i < bicPartyLength + bicCountryLength) {
      if (!IsCapital(c)) {
        return provider::Refused("character " + std::to_string(i + 1) + " of " + Show(value) +
                                 " should be a capital letter. " + std::string(bicExplained));
      }
    } else if (!IsCapital(c) && !IsDigit(c)) {
      return provider::Refused("character " + std::to_string(i + 1) + " of " + Show(value) +
                               " should be a capital letter or a digit. " + std::string(bicExplained));
    }
  }
  return provider::Accepted();
}

bool BIC::InTestForm(std::string_view value) const {
  // Validate comes first because it guarantees at least eight characters, without which the index
  // could run past the end.
  return Validate(value).Valid && value[bicTestMarkAt] == bicTestMark;
}

}  // namespace vesk::intl
