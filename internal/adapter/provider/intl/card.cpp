/*
 * Makes, checks and completes four kinds of number that end in a check digit: payment cards,
 * article numbers, equipment identities and book numbers. The helpers in the unnamed namespace do
 * the arithmetic, and validation and completion in a class share the same helper, so the two agree
 * on the digit. Card hands out rows of a fixed table, while the other three put drawn digits
 * behind a fixed prefix and compute the last digit from them. Validation establishes length and
 * digits before it uses a check digit, since the helpers give no usable answer otherwise.
 */
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/provider/intl/draw.h"
#include "internal/adapter/provider/intl/intl.h"

namespace vesk::intl {
namespace {

using detail::CheckDigitDiffers;
using detail::FirstNonDigit;
using detail::IsDigit;
using detail::WrongLength;
using provider::Show;

// A row must have a form that knownCardForm accepts and end in its Luhn digit. Generate returns
// the number as written here, with no computation that would correct a mistyped one.
struct cardTestNumber {
  std::string_view number;
  std::string_view brand;
  std::array<std::string_view, 3> publishedBy;  // unused places are empty
};

// The provider that several rows name only by its internet domain; nothing
// reads who published a number, so the record keeps a description.
constexpr std::string_view byDomain = "a payment provider named by its internet domain";

// Where each number comes from; only number is read.
constexpr std::array<cardTestNumber, 8> cardPublished = {{
    {"4242424242424242", "Visa", {"Stripe", byDomain}},
    {"4111111111111111", "Visa", {"Braintree", "Adyen"}},
    {"5555555555554444", "Mastercard", {"Stripe", "Braintree", "Adyen"}},
    {"378282246310005", "American Express", {"Stripe", "Braintree"}},
    {"371449635398431", "American Express", {"Stripe", "Braintree"}},
    {"6011111111111117", "Discover", {"Stripe", byDomain}},
    {"3530111333300000", "JCB", {"Braintree", byDomain}},
    {"6243030000000001", "UnionPay", {"Braintree", "Adyen"}},
}};

// Fifteen digits count as a checkable card only with one of these beginnings. The message in
// Card::Validate names elements 0 and 1 one by one, so a further prefix needs that text extended
// as well.
constexpr std::array<std::string_view, 2> cardAmexPrefixes = {"34", "37"};

constexpr size_t cardLength = 16;
constexpr size_t cardAmexLength = 15;
// Above this length Card::Validate refuses outright. Up to it, a length or prefix that
// knownCardForm does not recognise is reported as not checked.
constexpr size_t cardLongest = 19;
constexpr int cardModulus = 10;

constexpr size_t eanLength = 13;
// The check digit directly follows the body, and positions count from 0, so the body length and
// the check position are both 12.
constexpr size_t eanBodyLength = 12;
constexpr size_t eanCheckPosition = 12;
constexpr int eanModulus = 10;
constexpr int eanHeavyWeight = 3;
constexpr int eanLightWeight = 1;
constexpr size_t eanDrawnLength = 9;
// Ten to the power eanDrawnLength, so a draw from 0 to 999999999 fits nine places. The assertions
// below compare lengths only, so these two constants have to be changed together by hand.
constexpr int64_t eanDrawnSpace = 1000000000;
constexpr std::string_view eanPrefix = "952";

constexpr size_t imeiLength = 15;
constexpr size_t imeiBodyLength = 14;
constexpr size_t imeiCheckPosition = 14;
constexpr int imeiModulus = 10;
constexpr size_t imeiSoftwareLength = 16;
constexpr size_t imeiDrawnLength = 12;
// Ten to the power imeiDrawnLength, tied to it in the same way: twelve drawn digits follow the two
// of the prefix.
constexpr int64_t imeiDrawnSpace = 1000000000000;
constexpr std::string_view imeiPrefix = "00";

constexpr size_t isbnLength = 13;
constexpr size_t isbnBodyLength = 12;
constexpr size_t isbnCheckPosition = 12;
constexpr int isbnModulus = 10;
constexpr int isbnLightWeight = 1;
constexpr int isbnHeavyWeight = 3;
constexpr size_t isbnPrefixLength = 3;
// The seven digits after the prefix of a generated book number stay between these two bounds, both
// included.
constexpr int64_t isbnUnallocatedFirst = 6700000;
constexpr int64_t isbnUnallocatedLast = 6998999;
constexpr size_t isbnUnallocatedWidth = 7;
constexpr size_t isbnRemainderWidth = 2;
constexpr int64_t isbnRemainderSpace = 100;
constexpr int64_t isbnUnallocatedCount = 299000;
// One draw covers both parts of the body: 299000 seven-digit values times 100 endings.
// ISBN::Generate splits it again by division and remainder.
constexpr int64_t isbnDrawnSpace = 29900000;
constexpr std::string_view isbnPrefix = "978";
constexpr std::string_view isbnOtherPrefix = "979";
constexpr std::string_view isbnMusicPrefix = "9790";

// Prefix, drawn digits and one check digit must fill the value exactly, here 3 + 9 + 1 = 13. With
// a wider draw the check digit would overwrite a drawn digit; with a narrower one a filler zero
// would remain before it.
static_assert(eanPrefix.size() + eanDrawnLength + 1 == eanLength);
static_assert(imeiPrefix.size() + imeiDrawnLength + 1 == imeiLength);
static_assert(isbnPrefixLength + isbnUnallocatedWidth + isbnRemainderWidth + 1 == isbnLength);
// Both bounds count, hence the + 1: 6998999 - 6700000 + 1 = 299000. If the count were larger, a
// high draw would pass the last bound.
static_assert(isbnUnallocatedLast - isbnUnallocatedFirst + 1 == isbnUnallocatedCount);
static_assert(isbnUnallocatedCount * isbnRemainderSpace == isbnDrawnSpace);

// Luhn over body, the digits before the check digit: from the last of them
// towards the start, the 1st, 3rd, 5th ... are doubled. body is all digits.
char luhnDigit(std::string_view body) {
  // For 4242424242424242 the body is the first fifteen digits. Its eight 4s are doubled to 8 and
  // give 64, its seven 2s add 14, and the sum 78 leads to the check digit 2.
  int sum = 0;
  bool doubled = true;
  for (size_t i = body.size(); i > 0; --i) {
    int d = body[i - 1] - '0';
    if (doubled) {
      d *= 2;
      // Taking away 9 equals adding the two digits of the doubled value: 7 becomes 14, then 5,
      // which is 1 + 4.
      if (d > 9) d -= 9;
    }
    sum += d;
    doubled = !doubled;
  }
  // The outer remainder matters when the sum is already a multiple of ten: 10 - 0 would be 10,
  // which is no digit, and becomes 0.
  return static_cast<char>('0' + (cardModulus - sum % cardModulus) % cardModulus);
}

// Looks at length and prefix only, so callers must test for digits themselves before using
// luhnDigit. Any sixteen characters pass, whatever they begin with. A true result also means the
// value is not empty, which lets callers take its last character.
bool knownCardForm(std::string_view value) {
  if (value.size() == cardLength) return true;
  if (value.size() != cardAmexLength) return false;
  for (const std::string_view prefix : cardAmexPrefixes)
    if (value.starts_with(prefix)) return true;
  return false;
}

// Reads the first fourteen characters only; the fifteenth may be a placeholder or a wrong digit.
// Gives nothing for another length or for a non-digit in the body.
std::optional<char> imeiCheckDigit(std::string_view value) {
  if (value.size() != imeiLength) return std::nullopt;
  const std::string_view body = value.substr(0, imeiBodyLength);
  if (FirstNonDigit(body) != std::string_view::npos) return std::nullopt;
  // luhnDigit works with cardModulus, so sharing it is right only while both moduli are equal.
  static_assert(imeiModulus == cardModulus);
  return luhnDigit(body);
}

// Weights run from the last body digit to the first as 3, 1, 3 and so on. For 952000000000 the sum
// is 2*1 + 5*3 + 9*1 = 26, so the check digit is 4. The thirteenth character is not read, and a
// wrong length or a non-digit in the body gives nothing.
std::optional<char> eanCheckDigit(std::string_view value) {
  if (value.size() != eanLength) return std::nullopt;
  int sum = 0;
  int weight = eanHeavyWeight;
  for (size_t i = eanBodyLength; i > 0; --i) {
    const char c = value[i - 1];
    if (!IsDigit(c)) return std::nullopt;
    sum += (c - '0') * weight;
    weight = weight == eanHeavyWeight ? eanLightWeight : eanHeavyWeight;
  }
  return static_cast<char>('0' + (eanModulus - sum % eanModulus) % eanModulus);
}

// Weights run from the first digit as 1, 3, 1 and so on. As the body has twelve digits, this gives
// each place the same weight as eanCheckDigit does from the other end. For 978670000000 the sum is
// 9 + 21 + 8 + 18 + 7 = 63, and the check digit is 7.
std::optional<char> isbnCheckDigit(std::string_view value) {
  if (value.size() != isbnLength) return std::nullopt;
  int sum = 0;
  for (size_t i = 0; i < isbnBodyLength; ++i) {
    const char c = value[i];
    if (!IsDigit(c)) return std::nullopt;
    sum += (c - '0') * (i % 2 == 0 ? isbnLightWeight : isbnHeavyWeight);
  }
  return static_cast<char>('0' + (isbnModulus - sum % isbnModulus) % isbnModulus);
}

// Returns the reason for a refusal, or nothing when the prefix is one of a book number.
std::optional<std::string> isbnWrongPrefix(std::string_view value) {
  // Has to come before the test for 979, which a value beginning 9790 would also pass.
  if (value.size() > isbnPrefixLength && value.starts_with(isbnMusicPrefix)) {
    return Show(value) +
           " begins 9790, which is the music number rather than the book number. Both are thirteen digits and "
           "both use this check digit, so the prefix is what separates them";
  }
  if (value.starts_with(isbnPrefix) || value.starts_with(isbnOtherPrefix)) return std::nullopt;
  return "a book number begins " + std::string(isbnPrefix) + " or " + std::string(isbnOtherPrefix) + " and " +
         Show(value) + " begins " + std::string(value.substr(0, isbnPrefixLength));
}

provider::Verdict notNumeric(std::string_view value, size_t at) {
  // Positions are counted from 0 in the code and from 1 in the message.
  return provider::Refused("position " + std::to_string(at + 1) + " of " + Show(value) +
                           " is not a digit, and this scheme is numeric throughout");
}

fault::Error notCompletable(std::string_view scheme, std::string_view value) {
  return fault::Plain(std::string(scheme) + ": " + Show(value) +
                      " carries a character that is not a digit, so no check digit completes it");
}

// A fixed prefix, drawn digits, then the check digit that check computes
// for the whole value.
template <size_t Length>
std::string drawnNumber(std::string_view prefix, int64_t drawn, size_t width,
                        std::optional<char> (*check)(std::string_view)) {
  // The last place holds a filler zero while check runs, because check wants the full length but
  // ignores that place. Prefix 952 with a draw of 0 gives 9520000000000, and then 9520000000004.
  std::string out(Length, '0');
  out.replace(0, prefix.size(), prefix);
  detail::PutDigits(out.data() + prefix.size(), static_cast<uint64_t>(drawn), width);
  out[Length - 1] = *check(out);  // digits throughout, so it cannot fail
  return out;
}

}  // namespace

// Card

std::vector<capability::Name> Card::Capabilities() const { return {capability::kIdentifierCheckDigit}; }

std::vector<std::string> Card::Masks() const {
  return {std::string(cardAmexLength, provider::MaskDigit), std::string(cardLength, provider::MaskDigit)};
}

fault::Result<std::string> Card::Generate(const provider::Request& request) const {
  // The table size bounds the draw, so added rows take part without a change here. With so few
  // rows, repeated numbers are to be expected.
  const int64_t row = request.Source.IntN(request.At, static_cast<int64_t>(cardPublished.size()));
  return std::string(cardPublished[static_cast<size_t>(row)].number);
}

provider::Verdict Card::Validate(std::string_view value) const {
  if (value.empty()) return provider::Refused("an empty value is not a card number");
  // Digits are tested before length and form, so a number with spaces or dashes is refused at its
  // first separator, whatever its length.
  if (const size_t at = FirstNonDigit(value); at != std::string_view::npos) {
    return provider::Refused("position " + std::to_string(at + 1) + " of " + Show(value) +
                             " is not a digit, and a card number is digits throughout");
  }
  if (value.size() > cardLongest) {
    return provider::Refused(Show(value) + " is " + std::to_string(value.size()) +
                             " digits, and no card number this build knows of is longer than " +
                             std::to_string(cardLongest));
  }
  if (knownCardForm(value)) {
    const char want = luhnDigit(value.substr(0, value.size() - 1));
    if (value.back() != want) return CheckDigitDiffers(value.back(), want);
    return provider::Accepted();
  }
  // Reached by digit strings of up to nineteen places in another form, such as fourteen digits, or
  // fifteen beginning 35. They are neither accepted nor refused.
  return provider::NotChecked(Show(value) + " is " + std::to_string(value.size()) +
                              " digits, and this build checks a card number of " + std::to_string(cardLength) +
                              " digits, or of " + std::to_string(cardAmexLength) + " beginning " +
                              std::string(cardAmexPrefixes[0]) + " or " + std::string(cardAmexPrefixes[1]) +
                              " for American Express. Other forms exist and are passed over rather than called "
                              "wrong");
}

std::optional<std::vector<size_t>> Card::CheckDigits(std::string_view value) const {
  if (!knownCardForm(value) || FirstNonDigit(value) != std::string_view::npos) return std::nullopt;
  return std::vector<size_t>{value.size() - 1};
}

fault::Result<std::string> Card::WithCheckDigits(std::string_view value) const {
  if (!knownCardForm(value)) {
    return fault::Fail(fault::Plain("card: " + Show(value) + " is not a form this build checks"));
  }
  // Tests the whole value, the last place included, so a placeholder such as "?" there is refused.
  // The EAN, IMEI and ISBN versions test the body only and overwrite whatever stands last.
  if (FirstNonDigit(value) != std::string_view::npos) return fault::Fail(notCompletable("card", value));
  std::string out(value);
  out.back() = luhnDigit(value.substr(0, value.size() - 1));
  return out;
}

bool Card::InTestForm(std::string_view value) const {
  // Compares the exact text, so a published number written with spaces does not match.
  for (const cardTestNumber& n : cardPublished)
    if (n.number == value) return true;
  return false;
}

std::vector<std::string> Card::Published() {
  std::vector<std::string> out;
  out.reserve(cardPublished.size());
  for (const cardTestNumber& n : cardPublished) out.emplace_back(n.number);
  return out;
}

// EAN

std::vector<capability::Name> EAN::Capabilities() const {
  return {capability::kIdentifierCheckDigit, capability::kIdentifierReservedRange};
}

std::vector<std::string> EAN::Masks() const { return {std::string(eanLength, provider::MaskDigit)}; }

fault::Result<std::string> EAN::Generate(const provider::Request& request) const {
  const int64_t drawn = detail::DrawAt(request, ":ean-body", eanDrawnSpace);
  return drawnNumber<eanLength>(eanPrefix, drawn, eanDrawnLength, eanCheckDigit);
}

provider::Verdict EAN::Validate(std::string_view value) const {
  if (value.size() != eanLength) return WrongLength("an article number is thirteen digits and ", value);
  if (const size_t at = FirstNonDigit(value); at != std::string_view::npos) return notNumeric(value, at);
  // The optional holds a value here, because length and digits were tested just above. Those tests
  // must stay in front of it.
  const char want = *eanCheckDigit(value);
  if (value[eanCheckPosition] != want) return CheckDigitDiffers(value[eanCheckPosition], want);
  return provider::Accepted();
}

// The position follows from the length alone; the characters are not examined.
std::optional<std::vector<size_t>> EAN::CheckDigits(std::string_view value) const {
  if (value.size() != eanLength) return std::nullopt;
  return std::vector<size_t>{eanCheckPosition};
}

fault::Result<std::string> EAN::WithCheckDigits(std::string_view value) const {
  if (value.size() != eanLength) return fault::Fail(fault::Plain("ean: " + Show(value) + " is not thirteen digits"));
  const auto want = eanCheckDigit(value);
  if (!want) return fault::Fail(notCompletable("ean", value));
  std::string out(value);
  out[eanCheckPosition] = *want;
  return out;
}

// The check digit is not verified: 9520000000000 lies in the range although Validate refuses it.
bool EAN::InReservedRange(std::string_view value) const {
  return value.size() == eanLength && FirstNonDigit(value) == std::string_view::npos && value.starts_with(eanPrefix);
}

std::vector<std::string> EAN::ReservedRanges() const {
  return {
      "numbers beginning 952, which GS1 sets aside for demonstrations and examples of its own system. No company "
      "is issued a prefix there, so a number in this range cannot belong to a real article. An application that "
      "only accepts article numbers it can find in a product database will reject these, and that rejection is "
      "the range working rather than a fault in the data."};
}

// IMEI

std::vector<capability::Name> IMEI::Capabilities() const { return {capability::kIdentifierCheckDigit}; }

std::vector<std::string> IMEI::Masks() const { return {std::string(imeiLength, provider::MaskDigit)}; }

fault::Result<std::string> IMEI::Generate(const provider::Request& request) const {
  const int64_t drawn = detail::DrawAt(request, ":imei-body", imeiDrawnSpace);
  return drawnNumber<imeiLength>(imeiPrefix, drawn, imeiDrawnLength, imeiCheckDigit);
}

provider::Verdict IMEI::Validate(std::string_view value) const {
  // Must precede the length test, which would otherwise refuse this form as too long. Sixteen
  // characters that include a non-digit fall through to that refusal.
  if (value.size() == imeiSoftwareLength && FirstNonDigit(value) == std::string_view::npos) {
    return provider::NotChecked(
        "this is the sixteen digit form carrying a software version number, and that form has no check "
        "digit, so there is nothing here to check");
  }
  if (value.size() != imeiLength) return WrongLength("an equipment identity is fifteen digits and ", value);
  if (const size_t at = FirstNonDigit(value); at != std::string_view::npos) return notNumeric(value, at);
  const char want = *imeiCheckDigit(value);
  if (value[imeiCheckPosition] != want) return CheckDigitDiffers(value[imeiCheckPosition], want);
  return provider::Accepted();
}

std::optional<std::vector<size_t>> IMEI::CheckDigits(std::string_view value) const {
  if (value.size() != imeiLength) return std::nullopt;
  return std::vector<size_t>{imeiCheckPosition};
}

fault::Result<std::string> IMEI::WithCheckDigits(std::string_view value) const {
  if (value.size() != imeiLength) {
    return fault::Fail(fault::Plain("imei: " + Show(value) + " is not fifteen digits"));
  }
  const auto want = imeiCheckDigit(value);
  if (!want) return fault::Fail(notCompletable("imei", value));
  std::string out(value);
  out[imeiCheckPosition] = *want;
  return out;
}

// ISBN

std::vector<capability::Name> ISBN::Capabilities() const { return {capability::kIdentifierCheckDigit}; }

std::vector<std::string> ISBN::Masks() const { return {std::string(isbnLength, provider::MaskDigit)}; }

fault::Result<std::string> ISBN::Generate(const provider::Request& request) const {
  // A draw of 12345 splits into 123 and 45: the first part gives 6700123, the second the two
  // digits after it, and with the check digit the result is 9786700123454. The highest draw,
  // 29899999, gives 6998999 and 99, so the last bound is not passed.
  const int64_t drawn = detail::DrawAt(request, ":isbn-body", isbnDrawnSpace);
  std::string out(isbnLength, '0');
  out.replace(0, isbnPrefixLength, isbnPrefix);
  detail::PutDigits(out.data() + isbnPrefixLength,
                    static_cast<uint64_t>(isbnUnallocatedFirst + drawn / isbnRemainderSpace), isbnUnallocatedWidth);
  detail::PutDigits(out.data() + isbnPrefixLength + isbnUnallocatedWidth,
                    static_cast<uint64_t>(drawn % isbnRemainderSpace), isbnRemainderWidth);
  out[isbnCheckPosition] = *isbnCheckDigit(out);
  return out;
}

provider::Verdict ISBN::Validate(std::string_view value) const {
  if (value.size() != isbnLength) return WrongLength("a book number is thirteen digits and ", value);
  if (const size_t at = FirstNonDigit(value); at != std::string_view::npos) return notNumeric(value, at);
  // Runs after the length and digit tests, so a wrong prefix is reported only for thirteen digits,
  // and ahead of the check digit, which cannot tell a music number from a book number.
  if (auto wrong = isbnWrongPrefix(value)) return provider::Refused(std::move(*wrong));
  const char want = *isbnCheckDigit(value);
  if (value[isbnCheckPosition] != want) return CheckDigitDiffers(value[isbnCheckPosition], want);
  return provider::Accepted();
}

std::optional<std::vector<size_t>> ISBN::CheckDigits(std::string_view value) const {
  if (value.size() != isbnLength) return std::nullopt;
  return std::vector<size_t>{isbnCheckPosition};
}

// The prefix is not looked at here; Validate judges it.
fault::Result<std::string> ISBN::WithCheckDigits(std::string_view value) const {
  if (value.size() != isbnLength) {
    return fault::Fail(fault::Plain("isbn: " + Show(value) + " is not thirteen digits"));
  }
  const auto want = isbnCheckDigit(value);
  if (!want) return fault::Fail(notCompletable("isbn", value));
  std::string out(value);
  out[isbnCheckPosition] = *want;
  return out;
}

std::vector<std::shared_ptr<const provider::Provider>> ISBN::Within() const {
  // A number that passes ISBN::Validate also passes EAN::Validate, as length and weights agree.
  // The provider is created on the first call and shared by later ones; initialisation of a local
  // static is thread-safe in C++.
  static const std::shared_ptr<const provider::Provider> ean = std::make_shared<const EAN>();
  return {ean};
}

}  // namespace vesk::intl
