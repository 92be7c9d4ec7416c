/*
 * Generates and judges vehicle identification numbers and UUIDs. For the first, generating,
 * judging and repairing all go through one check sum function, so they cannot disagree about the
 * check character. For the second, seeded bytes have their version and variant bits forced and are
 * then written as grouped hexadecimal, while judging walks the text and afterwards reads those
 * same two digits. Nothing is kept between calls; each generated value depends only on its
 * request.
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
using detail::IsCapital;
using detail::IsDigit;
using detail::WrongLength;
using provider::Show;

// Digits and capitals without I, O and Q, which read like one and nought.
constexpr std::string_view vinAlphabet = "0123456789ABCDEFGHJKLMNPRSTUVWXYZ";
// The model-year characters: also without U, Z and the digit 0.
constexpr std::string_view vinYearAlphabet = "123456789ABCDEFGHJKLMNPRSTVWXY";

// The value of each capital letter in the check sum; 0 marks a letter not used.
constexpr std::array<int, 26> vinLetterValues = {
    1, 2, 3, 4, 5, 6, 7, 8,  // A-H
    0,                       // I
    1, 2, 3, 4, 5,           // J-N
    0,                       // O
    7,                       // P
    0,                       // Q
    9,                       // R
    2, 3, 4, 5, 6, 7, 8, 9,  // S-Z
};

// Indexed by position. The weight 0 at index 8 belongs to the check character, so whatever stands
// there leaves the sum unchanged.
constexpr std::array<int, 17> vinWeights = {8, 7, 6, 5, 4, 3, 2, 10, 0, 9, 8, 7, 6, 5, 4, 3, 2};

constexpr size_t vinLength = 17;
constexpr size_t vinCheckPosition = 8;
constexpr int vinModulus = 11;
// A remainder modulo 11 can be 10, which no single digit can show, so "X" is written for it.
constexpr int vinFoldedRemainder = 10;
constexpr char vinFolded = 'X';
constexpr size_t vinFrontLength = 8;
// The number of possible fronts, 33 to the eighth power, so that one draw covers all eight
// characters.
constexpr int64_t vinFrontSpace = 1406408618241;
constexpr size_t vinMiddleLength = 2;
constexpr int64_t vinMiddleSpace = 1089;
constexpr size_t vinTailLength = 5;
constexpr int64_t vinTailSpace = 100000;
constexpr size_t vinYearPosition = 9;

static_assert(vinAlphabet.size() == 33 && vinYearAlphabet.size() == 30);
// The LL suffix makes the product 64 bits wide; in plain int it would overflow and not compile.
static_assert(vinFrontSpace == 33LL * 33 * 33 * 33 * 33 * 33 * 33 * 33);
static_assert(vinMiddleSpace == 33 * 33);
// Front, check character, year, middle and tail, 8 + 1 + 1 + 2 + 5, must fill the 17 characters.
static_assert(vinFrontLength + 1 + 1 + vinMiddleLength + vinTailLength == vinLength);

// Counted in hexadecimal digits. Each group is even, so the two digits of an octet are never split
// by a hyphen.
constexpr std::array<size_t, 5> uuidGroups = {8, 4, 4, 4, 12};
constexpr size_t uuidLength = 36;
constexpr size_t uuidOctets = 16;
constexpr size_t uuidVersionOctet = 6;
constexpr size_t uuidVariantOctet = 8;
// Where the first digits of octets 6 and 8 land in the text. Twelve digits and two hyphens come
// before octet 6, sixteen digits and three hyphens before octet 8.
constexpr size_t uuidVersionAt = 14;
constexpr size_t uuidVariantAt = 19;
constexpr uint8_t uuidVersion4 = 0x40;
constexpr uint8_t uuidLowHalf = 0x0F;
constexpr uint8_t uuidVariant10 = 0x80;
constexpr uint8_t uuidBelowVariant = 0x3F;
constexpr int uuidMaxVersion = 8;
// The variant is read from one hexadecimal digit by lower bounds: 0 to 7 is the old form, 8 to b
// the one checked here, c and d Microsoft's, e and f the future.
constexpr int uuidVariantThisRFC = 8;
constexpr int uuidVariantMicrosoft = 12;
constexpr int uuidVariantFuture = 14;

// The value of a byte in the check sum, 0 when the scheme does not use it.
int vinValue(char c) {
  // A result of 0 is ambiguous, as it stands both for the digit "0" and for an unused character.
  if (IsDigit(c)) return c - '0';
  if (IsCapital(c)) return vinLetterValues[static_cast<size_t>(c - 'A')];
  return 0;
}

// Asks about digits first because "0" is used and yet has the value 0.
bool vinUses(char c) { return IsDigit(c) || vinValue(c) != 0; }

// Gives no value for a wrong length or an unused character. For 1M8GDM9AXKP042788 the weighted sum
// is 351, and 351 modulo 11 is 10, so the result is "X".
std::optional<char> vinCheckDigit(std::string_view value) {
  if (value.size() != vinLength) return std::nullopt;
  int sum = 0;
  for (size_t i = 0; i < vinLength; ++i) {
    if (!vinUses(value[i])) return std::nullopt;  // the check position too, though it weighs 0
    sum += vinValue(value[i]) * vinWeights[i];
  }
  const int r = sum % vinModulus;
  return r == vinFoldedRemainder ? vinFolded : static_cast<char>('0' + r);
}

// Returns the first offender, counted from 0; Validate adds one before showing it.
std::optional<size_t> vinStrangeCharacter(std::string_view value) {
  for (size_t i = 0; i < value.size(); ++i)
    if (!vinUses(value[i])) return i;
  return std::nullopt;
}

int hexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool uuidHyphenAt(size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

// Reads exactly 16 bytes from random, so the caller must supply at least that many, and replaces
// whatever out held.
void uuidFromRandom(const uint8_t* random, std::string& out) {
  static constexpr char hex[] = "0123456789abcdef";
  uint8_t octets[uuidOctets];
  for (size_t i = 0; i < uuidOctets; ++i) octets[i] = random[i];
  // Keeps the low four bits and sets the high four to 4: a random 0xAB becomes 0x4B.
  octets[uuidVersionOctet] = static_cast<uint8_t>((octets[uuidVersionOctet] & uuidLowHalf) | uuidVersion4);
  // Keeps six random bits and sets the top two to binary 10, so 0xFF becomes 0xBF and the digit
  // shown is one of 8, 9, a or b.
  octets[uuidVariantOctet] = static_cast<uint8_t>((octets[uuidVariantOctet] & uuidBelowVariant) | uuidVariant10);

  // Written in place: a check per character showed in the profile.
  out.resize_and_overwrite(uuidLength, [&](char* p, size_t) {
    size_t octet = 0;
    for (size_t g = 0; g < uuidGroups.size(); ++g) {
      if (g > 0) *p++ = '-';
      // Takes one octet for every two digits, so the 32 digits use up all 16 octets.
      for (size_t d = 0; d < uuidGroups[g]; d += 2, ++octet) {
        *p++ = hex[octets[octet] >> 4];
        *p++ = hex[octets[octet] & 0x0F];
      }
    }
    // This becomes the length of the string, and each character below it must have been written:
    // 32 digits and 4 hyphens.
    return uuidLength;
  });
}

}  // namespace

// VIN

std::vector<capability::Name> VIN::Capabilities() const { return {capability::kIdentifierCheckDigit}; }

// Wider than the scheme itself, as an alphanumeric place also admits I, O and Q, which Validate
// refuses.
std::vector<std::string> VIN::Masks() const { return {std::string(vinLength, provider::MaskAlnum)}; }

// Each part is drawn under its own purpose word, and those words and ranges decide which value a
// seed gives; altering one changes existing output.
fault::Result<std::string> VIN::Generate(const provider::Request& request) const {
  std::string out(vinLength, '0');
  detail::PutInAlphabet(out.data(), static_cast<uint64_t>(detail::DrawAt(request, ":vin-front", vinFrontSpace)),
                        vinFrontLength, vinAlphabet);
  out[vinYearPosition] = vinYearAlphabet[static_cast<size_t>(
      detail::DrawAt(request, ":vin-year", static_cast<int64_t>(vinYearAlphabet.size())))];
  // One draw supplies two characters as two places in base 33. A draw of 500 is 15 times 33 plus
  // 5, which gives "F5".
  const int64_t middle = detail::DrawAt(request, ":vin-middle", vinMiddleSpace);
  out[vinYearPosition + 1] = vinAlphabet[static_cast<size_t>(middle / 33)];
  out[vinYearPosition + 2] = vinAlphabet[static_cast<size_t>(middle % 33)];
  detail::PutDigits(out.data() + vinLength - vinTailLength,
                    static_cast<uint64_t>(detail::DrawAt(request, ":vin-tail", vinTailSpace)), vinTailLength);
  // Has to come last, since the check character depends on all the other parts.
  out[vinCheckPosition] = *vinCheckDigit(out);  // "0" stands there, and every character is used
  return out;
}

// The order matters: length and characters are settled first, so the check digit below is sure to
// exist when it is dereferenced. Small letters count as unused characters and are refused.
provider::Verdict VIN::Validate(std::string_view value) const {
  if (value.size() != vinLength)
    return WrongLength("a vehicle identification number is seventeen characters and ", value);
  if (const auto at = vinStrangeCharacter(value)) {
    return provider::Refused("position " + std::to_string(*at + 1) + " of " + Show(value) +
                             " is not one of the characters this scheme uses. The letters I, O and Q are left out "
                             "so that nothing can be read as a one or a nought");
  }
  const char want = *vinCheckDigit(value);
  // A used character that can never be a check character, such as "A", gets past the scan above
  // and is refused here.
  if (value[vinCheckPosition] != want) return CheckDigitDiffers(value[vinCheckPosition], want);
  return provider::Accepted();
}

std::optional<std::vector<size_t>> VIN::CheckDigits(std::string_view value) const {
  if (value.size() != vinLength) return std::nullopt;
  return std::vector<size_t>{vinCheckPosition};
}

fault::Result<std::string> VIN::WithCheckDigits(std::string_view value) const {
  // Tested apart from the check sum, which gives no value for either failure and could not tell
  // which message fits.
  if (value.size() != vinLength) {
    return fault::Fail(fault::Plain("vin: " + Show(value) + " is not seventeen characters"));
  }
  // The old check character must itself be one the scheme uses, so "0" works as a placeholder and
  // "?" fails.
  const auto want = vinCheckDigit(value);
  if (!want) {
    return fault::Fail(fault::Plain("vin: " + Show(value) +
                                    " carries a character this scheme does not use, so no check digit completes it"));
  }
  std::string out(value);
  out[vinCheckPosition] = *want;
  return out;
}

// UUID

std::vector<capability::Name> UUID::Capabilities() const { return {}; }

// Built from the same groups as the writer, which keeps mask and output at 36 characters with
// hyphens in the same places.
std::vector<std::string> UUID::Masks() const {
  std::string mask;
  for (size_t g = 0; g < uuidGroups.size(); ++g) {
    if (g > 0) mask.push_back('-');
    mask.append(uuidGroups[g], provider::MaskAlnum);
  }
  return {mask};
}

fault::Result<std::string> UUID::Generate(const provider::Request& request) const {
  std::string out;
  if (auto s = GenerateInto(request, out); !s) return fault::Fail(std::move(s.error()));
  return out;
}

// One digest at one purpose word supplies all the random bits, so the same request always gives
// the same identifier.
fault::Status UUID::GenerateInto(const provider::Request& request, std::string& out) const {
  const seed::Digest random = detail::BytesAt(request, ":uuid");
  uuidFromRandom(random.data(), out);
  return {};
}

// Accepts both cases of hexadecimal, though Generate writes small letters only.
provider::Verdict UUID::Validate(std::string_view value) const {
  if (value.size() != uuidLength)
    return WrongLength("a UUID is 36 characters, 32 hexadecimal digits and 4 hyphens, and ", value);
  bool allZero = true, allF = true;
  for (size_t i = 0; i < uuidLength; ++i) {
    const char c = value[i];
    if (uuidHyphenAt(i)) {
      if (c != '-') {
        return provider::Refused("character " + std::to_string(i + 1) + " of " + Show(value) +
                                 " should be a hyphen, which splits a UUID into groups of 8, 4, 4, 4 and 12 digits");
      }
      continue;
    }
    const int h = hexValue(c);
    if (h < 0) {
      return provider::Refused("character " + std::to_string(i + 1) + " of " + Show(value) +
                               " is not a hexadecimal digit, 0 to 9 or a to f");
    }
    allZero = allZero && h == 0;
    allF = allF && h == 15;
  }
  // Must come before the variant is read: the digit 0 would otherwise be reported as the old
  // variant and f as the future one.
  if (allZero || allF) return provider::Accepted();  // the nil and the largest identifier

  // The loop has already refused anything that is not hexadecimal, so the value here is 0 to 15.
  const int variant = hexValue(value[uuidVariantAt]);
  if (variant < uuidVariantThisRFC) {
    return provider::NotChecked("the variant of " + Show(value) +
                                " is the one kept for the old Network Computing System, which this build does not "
                                "check");
  }
  // Stands before the Microsoft test because 14 and 15 also satisfy that lower bound of 12.
  if (variant >= uuidVariantFuture) {
    return provider::NotChecked("the variant of " + Show(value) +
                                " is reserved for future definition, so this build does not check it");
  }
  if (variant >= uuidVariantMicrosoft) {
    return provider::NotChecked("the variant of " + Show(value) +
                                " is the one kept for Microsoft's older identifiers, which this build does not check");
  }
  // Read only once the variant is known to be 8 to 11, so identifiers of other variants are passed
  // over and not refused for this digit.
  const int version = hexValue(value[uuidVersionAt]);
  if (version == 0 || version > uuidMaxVersion) {
    return provider::Refused(Show(value) + " says version " + std::to_string(version) +
                             ", and the versions of a UUID are 1 to 8");
  }
  return provider::Accepted();
}

}  // namespace vesk::intl
