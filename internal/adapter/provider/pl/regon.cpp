/*
 * Generates, judges and completes nine-digit REGON numbers. Generate, Validate and WithCheckDigits
 * all take the last digit from regonCheckDigit, so a generated number passes Validate. No state is
 * kept between calls.
 */
#include "internal/adapter/provider/pl/regon.h"

#include <array>

#include "internal/adapter/provider/pl/draw.h"
#include "internal/domain/provider/draw.h"

namespace vesk::pl {
namespace {

constexpr std::array<int, 8> regonWeights{8, 9, 2, 3, 4, 5, 6, 7};

// Reads eight characters without checking them, so callers must make sure they are digits first.
// For 12345678 the weighted sum is 192, which leaves 5 modulo 11.
char regonCheckDigit(const char* body) {
  int sum = 0;
  for (size_t i = 0; i < regonWeights.size(); ++i) sum += (body[i] - '0') * regonWeights[i];
  const int r = sum % REGON::regonModulus;
  // A remainder of 10 is not a digit and is written as 0, so every body has a check digit.
  return static_cast<char>('0' + (r == REGON::regonFoldedRemainder ? 0 : r));
}

bool NineDigits(std::string_view v) { return v.size() == REGON::regonLength && detail::AllDigits(v); }

}  // namespace

std::vector<capability::Name> REGON::Capabilities() const { return {capability::kIdentifierCheckDigit}; }

std::vector<std::string> REGON::Masks() const { return {"000000000"}; }

fault::Result<std::string> REGON::Generate(const provider::Request& req) const {
  char digits[regonLength];
  // The body must be in place before the check digit is worked out from it.
  detail::PutDigits(digits, provider::DrawAt(req, ":regon-body", 100000000), static_cast<int>(regonBodyLength));
  digits[regonCheckPosition] = regonCheckDigit(digits);
  return std::string(digits, regonLength);
}

provider::Verdict REGON::Validate(std::string_view v) const {
  // Runs before the length checks, so a hyphenated number is told about its separators and not its
  // length.
  for (char c : v)
    if (!detail::IsDigit(c)) return provider::Refused("a REGON is written as bare digits with no separators");
  if (v.size() == regonLocalUnitLength)
    return provider::NotChecked(
        "this is the fourteen digit number of a local unit, and this build checks only the nine digit form");
  if (v.size() != regonLength) return provider::Refused("a REGON of an entity is nine digits");
  const char want = regonCheckDigit(v.data());
  if (v[regonCheckPosition] != want)
    return detail::CheckDigitDiffers(v[regonCheckPosition] - '0', want - '0');
  return provider::Accepted();
}

std::optional<std::vector<size_t>> REGON::CheckDigits(std::string_view v) const {
  if (!NineDigits(v)) return std::nullopt;
  return std::vector<size_t>{regonCheckPosition};
}

fault::Result<std::string> REGON::WithCheckDigits(std::string_view v) const {
  if (!NineDigits(v)) return fault::Fail(fault::Plain("regon: the value is not nine digits"));
  std::string out(v);
  // Just the first eight digits are read, so the old check digit has no effect on the new one.
  out[regonCheckPosition] = regonCheckDigit(out.data());
  return out;
}

}  // namespace vesk::pl
