/*
 * Generates, checks and completes Polish identity card numbers. Validate, CheckDigits and
 * WithCheckDigits go through parseIDCard, which accepts the bare and the spaced form and stores
 * both as the same nine characters, so the check digit arithmetic sees one layout. A flag
 * remembers the space, for writing the value back and for placing the check digit in the caller's
 * text.
 */
#include "internal/adapter/provider/pl/idcard.h"

#include <array>

#include "internal/adapter/provider/pl/draw.h"
#include "internal/domain/provider/draw.h"

namespace vesk::pl {
namespace {

// One weight for each of the nine characters; the 0 at index 3 belongs to the check digit.
constexpr std::array<int, 9> idCardWeights{7, 3, 1, 0, 7, 3, 1, 7, 3};

// A parsed number without its space. The flag lets String give back the form the caller used.
struct idCardValue {
  std::array<char, IDCard::idCardLength> characters{};
  bool spaced = false;

  std::string String() const {
    std::string out(characters.data(), characters.size());
    if (spaced) out.insert(IDCard::idCardSeriesLength, 1, IDCard::idCardSeparator);
    return out;
  }
};

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

// Letters count from A = 10 to Z = 35 and digits as themselves. The argument must already be a
// capital or a digit.
int idCardValueOf(char c) { return IsCapital(c) ? IDCard::idCardLetterValue + (c - 'A') : c - '0'; }

// The check position weighs 0, so what stands there never counts.
int idCardCheckDigit(const char* chars) {
  // For ABC123456 the letters give 70 + 33 + 12 = 115 and the last five digits 14 + 9 + 4 + 35 +
  // 18 = 80. The sum of 195 leaves 5, so the 1 written there is wrong.
  int sum = 0;
  for (size_t i = 0; i < idCardWeights.size(); ++i) sum += idCardValueOf(chars[i]) * idCardWeights[i];
  return sum % IDCard::idCardModulus;
}

std::optional<idCardValue> parseIDCard(std::string_view v) {
  idCardValue out;
  // Ten characters pass only with the space right after the series; any other length than nine is
  // refused below.
  if (v.size() == IDCard::idCardLength + 1 && v[IDCard::idCardSeriesLength] == IDCard::idCardSeparator) {
    out.spaced = true;
    v.copy(out.characters.data(), IDCard::idCardSeriesLength);
    v.substr(IDCard::idCardSeriesLength + 1).copy(out.characters.data() + IDCard::idCardSeriesLength,
                                                  IDCard::idCardLength - IDCard::idCardSeriesLength);
  } else if (v.size() == IDCard::idCardLength) {
    v.copy(out.characters.data(), IDCard::idCardLength);
  } else {
    return std::nullopt;
  }
  // Tests the joined characters, so one loop serves both forms. Lower-case letters are refused,
  // not converted.
  for (size_t i = 0; i < IDCard::idCardLength; ++i) {
    const char c = out.characters[i];
    if (i < IDCard::idCardSeriesLength ? !IsCapital(c) : !detail::IsDigit(c)) return std::nullopt;
  }
  return out;
}

}  // namespace

std::vector<capability::Name> IDCard::Capabilities() const { return {capability::kIdentifierCheckDigit}; }

std::vector<std::string> IDCard::Masks() const { return {"AAA000000"}; }

fault::Result<std::string> IDCard::Generate(const provider::Request& req) const {
  char chars[idCardLength];
  const int64_t series = provider::DrawAt(req, ":id-card-series", idCardSeriesCodes);
  // Reads the series as three base-26 digits, 676 being 26 * 26. A series of 731 gives 1, 2 and 3,
  // which is BCD.
  chars[0] = static_cast<char>('A' + series / 676 % idCardLetters);
  chars[1] = static_cast<char>('A' + series / 26 % idCardLetters);
  chars[2] = static_cast<char>('A' + series % idCardLetters);
  detail::PutDigits(chars + 4, provider::DrawAt(req, ":id-card-serial", idCardSerialCodes), idCardSerialLength);
  chars[idCardCheckPosition] = static_cast<char>('0' + idCardCheckDigit(chars));
  return std::string(chars, idCardLength);
}

provider::Verdict IDCard::Validate(std::string_view v) const {
  const auto parsed = parseIDCard(v);
  if (!parsed)
    return provider::Refused(
        "a Polish identity card number is three capital letters and six digits, written ABC123456 or ABC 123456");
  const int written = parsed->characters[idCardCheckPosition] - '0';
  const int want = idCardCheckDigit(parsed->characters.data());
  if (written != want)
    return provider::Refused("the check digit is the first of the six digits, and it is " + std::to_string(written) +
                             " where it should be " + std::to_string(want));
  return provider::Accepted();
}

std::optional<std::vector<size_t>> IDCard::CheckDigits(std::string_view v) const {
  const auto parsed = parseIDCard(v);
  if (!parsed) return std::nullopt;
  // The index refers to the text as passed in, so a space before the check digit moves it from 3
  // to 4.
  return std::vector<size_t>{parsed->spaced ? idCardCheckPosition + 1 : idCardCheckPosition};
}

fault::Result<std::string> IDCard::WithCheckDigits(std::string_view v) const {
  auto parsed = parseIDCard(v);
  if (!parsed)
    return fault::Fail(
        fault::Plain("id card: " + provider::Show(v) + " is not three capital letters and six digits"));
  // The old digit is replaced whatever it was, but one must be there for the value to parse: "ABC
  // 123456" becomes "ABC 523456".
  parsed->characters[idCardCheckPosition] = static_cast<char>('0' + idCardCheckDigit(parsed->characters.data()));
  return parsed->String();
}

}  // namespace vesk::pl
