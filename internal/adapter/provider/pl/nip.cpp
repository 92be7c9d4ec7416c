/*
 * Generates, checks and completes Polish NIP numbers, whose last digit is a weighted sum of the
 * first nine modulo 11. A remainder of ten has no digit to stand for it, so some bodies can have
 * no NIP at all: Generate avoids them when it picks the ninth digit, while Validate and
 * WithCheckDigits refuse them. Parsing strips the hyphens but remembers the grouping, so a
 * completed value is written as it came.
 */
#include "internal/adapter/provider/pl/nip.h"

#include <algorithm>
#include <array>
#include <span>

#include "internal/adapter/provider/pl/draw.h"
#include "internal/domain/provider/draw.h"

namespace vesk::pl {
namespace {

constexpr std::array<int, 9> nipWeights{6, 5, 7, 2, 3, 4, 5, 6, 7};

// Each grouping must add up to ten, since parseGrouped fills a ten-character array from it without
// a further bound check.
constexpr std::array<int, 4> kGrouping3322{3, 3, 2, 2};
constexpr std::array<int, 4> kGrouping3223{3, 2, 2, 3};
// The spans point into the two arrays above, which live as long as the program, so a nipValue can
// keep one. No text fits both groupings, as the second group differs in length.
constexpr std::array<std::span<const int>, 2> nipGroupings{kGrouping3322, kGrouping3223};

struct nipValue {
  std::array<char, NIP::nipLength> digits{};
  std::span<const int> grouping;  // empty for the bare form

  std::string String() const {
    if (grouping.empty()) return std::string(digits.data(), digits.size());
    std::string out;
    size_t at = 0;
    for (size_t g = 0; g < grouping.size(); ++g) {
      if (g > 0) out.push_back('-');
      out.append(digits.data() + at, static_cast<size_t>(grouping[g]));
      at += static_cast<size_t>(grouping[g]);
    }
    return out;
  }
};

// S mod 11 over the body.
int Remainder(const char* body) {
  // For 123456321 the sum is 6 + 10 + 21 + 8 + 15 + 24 + 15 + 12 + 7 = 118, which leaves 8, so
  // 1234563218 is valid.
  int sum = 0;
  for (size_t i = 0; i < nipWeights.size(); ++i) sum += (body[i] - '0') * nipWeights[i];
  return sum % NIP::nipModulus;
}

// Walks the text with at and the digit array with put, and gives up at the first character that
// does not fit the grouping.
std::optional<nipValue> parseGrouped(std::string_view v, std::span<const int> grouping) {
  nipValue out;
  out.grouping = grouping;
  size_t at = 0, put = 0;
  for (size_t g = 0; g < grouping.size(); ++g) {
    if (g > 0) {
      if (at >= v.size() || v[at] != '-') return std::nullopt;
      ++at;
    }
    for (int k = 0; k < grouping[g]; ++k, ++at) {
      if (at >= v.size() || !detail::IsDigit(v[at])) return std::nullopt;
      out.digits[put++] = v[at];
    }
  }
  // Refuses text that goes on after the last group, such as "123-456-32-189".
  if (at != v.size()) return std::nullopt;
  return out;
}

std::optional<nipValue> parseNIP(std::string_view v) {
  // The bare form leaves grouping empty, which String takes as the sign to write no hyphens.
  if (v.size() == NIP::nipLength && detail::AllDigits(v)) {
    nipValue out;
    v.copy(out.digits.data(), NIP::nipLength);
    return out;
  }
  for (std::span<const int> grouping : nipGroupings)
    if (auto parsed = parseGrouped(v, grouping)) return parsed;
  return std::nullopt;
}

// The digits d for which the body with d at position 8 has a check digit.
// Position 8 weighs 7, which is invertible mod 11, so at most one is missing.
int nipAllowedNinthDigits(const char* firstEight, char (&allowed)[10]) {
  char body[NIP::nipBodyLength];
  std::copy(firstEight, firstEight + 8, body);
  int n = 0;
  // With 12345632 in front the first eight digits sum to 111. A 6 adds 42, and 153 leaves ten, so
  // 6 is left out and nine digits remain.
  for (char d = '0'; d <= '9'; ++d) {
    body[8] = d;
    if (Remainder(body) != NIP::nipNoCheckDigit) allowed[n++] = d;
  }
  return n;
}

}  // namespace

std::vector<capability::Name> NIP::Capabilities() const { return {capability::kIdentifierCheckDigit}; }

std::vector<std::string> NIP::Masks() const { return {"0000000000"}; }

fault::Result<std::string> NIP::Generate(const provider::Request& req) const {
  char digits[nipLength];
  const int64_t office = provider::DrawAt(req, ":nip-office", nipOfficeCodes);
  // Reads office as three base-9 digits and shifts each up by one, which keeps 0 out; 729 is 9^3.
  // An office of 100 gives 1, 2, 1 and so "232".
  digits[0] = static_cast<char>('1' + office / 81 % 9);
  digits[1] = static_cast<char>('1' + office / 9 % 9);
  digits[2] = static_cast<char>('1' + office % 9);
  detail::PutDigits(digits + 3, provider::DrawAt(req, ":nip-body", nipSerialCodes), nipSerialLength);
  char allowed[10];
  const int n = nipAllowedNinthDigits(digits, allowed);
  // The bound n is 9 or 10, so there is a digit to pick whatever the first eight are.
  digits[8] = allowed[provider::DrawAt(req, ":nip-ninth", n)];
  // The remainder is below ten here because the ninth digit came from allowed; otherwise this
  // would write a character that is no digit.
  digits[nipCheckPosition] = static_cast<char>('0' + Remainder(digits));
  return std::string(digits, nipLength);
}

provider::Verdict NIP::Validate(std::string_view v) const {
  const auto parsed = parseNIP(v);
  if (!parsed) return provider::Refused("a NIP is ten digits, written 1234563218, 123-456-32-18 or 123-45-63-218");
  const int want = Remainder(parsed->digits.data());
  // Tested before the written digit is compared, because no digit could match ten and the caller
  // gets the real reason.
  if (want == nipNoCheckDigit)
    return provider::Refused(
        "the first nine digits leave a remainder of ten, and ten is not a digit, so no NIP starts this way");
  const int written = parsed->digits[nipCheckPosition] - '0';
  if (written != want) return detail::CheckDigitDiffers(written, want);
  return provider::Accepted();
}

std::optional<std::vector<size_t>> NIP::CheckDigits(std::string_view v) const {
  if (!parseNIP(v)) return std::nullopt;
  // The check digit comes last in each accepted form: index 9 when bare, 12 with three hyphens.
  return std::vector<size_t>{v.size() - 1};
}

fault::Result<std::string> NIP::WithCheckDigits(std::string_view v) const {
  auto parsed = parseNIP(v);
  if (!parsed) return fault::Fail(fault::Plain("nip: " + provider::Show(v) + " is not ten digits"));
  const int want = Remainder(parsed->digits.data());
  if (want == nipNoCheckDigit) {
    const std::string ten = std::to_string(nipNoCheckDigit);
    return fault::Fail(fault::Plain("nip: the first nine digits of " + provider::Show(v) + " leave a remainder of " +
                                    ten + ", and " + ten + " is not a digit, so no check digit makes this a NIP"));
  }
  parsed->digits[nipCheckPosition] = static_cast<char>('0' + want);
  return parsed->String();
}

}  // namespace vesk::pl
