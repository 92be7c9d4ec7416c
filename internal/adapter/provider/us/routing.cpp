/*
 * Makes, checks and rewrites nine-digit bank routing numbers. Text is parsed into an abaValue, the
 * methods change its digits, and String writes them back in the form they came in. CheckDigitOf is
 * the one place where the check digit is worked out, and it must run after the first eight digits
 * are final. No state is kept between calls.
 */
#include "internal/adapter/provider/us/routing.h"

#include <array>

#include "internal/adapter/provider/us/scheme_draw.h"
#include "internal/domain/provider/draw.h"

namespace vesk::us {
namespace {

constexpr std::array<int, 8> abaBodyWeights{3, 7, 1, 3, 7, 1, 3, 7};

// The series is below 100, as it is written into the first two digits. Two names may share a
// series, as 13 does, and then lead to the same result.
struct SpareSeries {
  std::string_view target;
  int series;
};

// Sorted by name, the order UnassignedTargets gives them in. A constant
// table, so it is complete before anything can read it.
constexpr std::array<SpareSeries, 4> abaSpareSeries{{
    {"spare_series_high", 73},
    {"spare_series_low", 13},
    {"spare_series_middle", 33},
    {"structurally_never_issued", 13},
}};

// Holds digits as numbers, not characters. The grouping is remembered so that a rewritten value
// keeps the form of its input, and it takes part in equality.
struct abaValue {
  std::array<int, ABA::abaLength> digits{};
  bool grouped = false;

  friend bool operator==(const abaValue&, const abaValue&) = default;

  std::string String() const {
    std::string out;
    out.reserve(ABA::abaGroupedLength);
    for (size_t i = 0; i < digits.size(); ++i) {
      if (grouped && (i == 4 || i == 8)) out.push_back('-');
      out.push_back(static_cast<char>('0' + digits[i]));
    }
    return out;
  }
};

std::optional<abaValue> parseABA(std::string_view v) {
  abaValue out;
  char taken[ABA::abaLength];
  // The length is tested before the hyphens are read. In 1234-5678-9 the digits sit at 0 to 3, 5
  // to 8 and 10.
  if (v.size() == ABA::abaGroupedLength && v[4] == '-' && v[9] == '-') {
    v.copy(taken, 4, 0);
    v.copy(taken + 4, 4, 5);
    taken[8] = v[10];
    out.grouped = true;
  } else if (v.size() == ABA::abaLength) {
    v.copy(taken, ABA::abaLength);
  } else {
    return std::nullopt;  // other than nine bytes cannot be nine digits
  }
  for (size_t i = 0; i < ABA::abaLength; ++i) {
    if (!scheme_detail::IsDigit(taken[i])) return std::nullopt;
    out.digits[i] = taken[i] - '0';
  }
  return out;
}

// Picks the digit that brings the weighted sum to a multiple of ten. The body 13000000 sums to 3 +
// 21 = 24 and gives 6; 12345678 sums to 150, where the outer remainder turns 10 into 0.
int CheckDigitOf(const abaValue& a) {
  int sum = 0;
  for (size_t i = 0; i < abaBodyWeights.size(); ++i) sum += a.digits[i] * abaBodyWeights[i];
  return (10 - sum % 10) % 10;
}

fault::Error NotNineDigits(std::string_view v) {
  return fault::Plain("aba: " + provider::Show(v) + " is not nine digits");
}

}  // namespace

std::vector<capability::Name> ABA::Capabilities() const {
  return {capability::kIdentifierCheckDigit, capability::kIdentifierUnassignedTarget};
}

std::vector<std::string> ABA::Masks() const { return {"000000000"}; }

fault::Result<std::string> ABA::Generate(const provider::Request& req) const {
  abaValue a;
  const int series = static_cast<int>(provider::DrawAt(req, ":aba-series", 12)) + 1;
  int64_t rest = provider::DrawAt(req, ":aba-body", 1000000);
  a.digits[0] = series / 10;
  a.digits[1] = series % 10;
  // Fills the six body digits from the right, so a small draw gets leading zeros. Series 7 with
  // 4321 gives 07004321, whose sum of 93 makes the check digit 7.
  for (size_t i = 7; i >= 2; --i) {
    a.digits[i] = static_cast<int>(rest % 10);
    rest /= 10;
  }
  a.digits[abaCheckPosition] = CheckDigitOf(a);
  return a.String();
}

provider::Verdict ABA::Validate(std::string_view v) const {
  const auto a = parseABA(v);
  if (!a) return provider::Refused("an ABA routing number is nine digits, written 123456789 or 1234-5678-9");
  const int written = a->digits[abaCheckPosition];
  const int want = CheckDigitOf(*a);
  if (written != want) return scheme_detail::CheckDigitDiffers(written, want);
  return provider::Accepted();
}

std::optional<std::vector<size_t>> ABA::CheckDigits(std::string_view v) const {
  if (!parseABA(v)) return std::nullopt;
  // The check digit is the last byte in both forms: index 8 when bare, 10 when grouped.
  return std::vector<size_t>{v.size() - 1};
}

fault::Result<std::string> ABA::WithCheckDigits(std::string_view v) const {
  auto a = parseABA(v);
  if (!a) return fault::Fail(NotNineDigits(v));
  a->digits[abaCheckPosition] = CheckDigitOf(*a);
  return a->String();
}

std::vector<std::string> ABA::UnassignedTargets() const {
  std::vector<std::string> names;
  names.reserve(abaSpareSeries.size());
  for (const SpareSeries& s : abaSpareSeries) names.emplace_back(s.target);
  return names;
}

fault::Result<std::string> ABA::WithUnassigned(std::string_view v, std::string_view target) const {
  const auto parsed = parseABA(v);
  if (!parsed) return fault::Fail(NotNineDigits(v));
  const SpareSeries* spare = nullptr;
  for (const SpareSeries& s : abaSpareSeries)
    if (s.target == target) spare = &s;
  if (!spare) {
    std::string choices;
    for (const SpareSeries& s : abaSpareSeries) {
      if (!choices.empty()) choices += ", ";
      choices += s.target;
    }
    return fault::Fail(fault::Plain("aba: " + provider::Show(target) + " is not a block this scheme has, the choices are " +
                                    choices));
  }
  abaValue moved = *parsed;
  moved.digits[0] = spare->series / 10;
  moved.digits[1] = spare->series % 10;
  moved.digits[abaCheckPosition] = CheckDigitOf(moved);
  // The comparison comes after the new check digit is set. 130000006 is already in series 13 and
  // fails, but 130000000 has another check digit and comes back as 130000006.
  if (moved == *parsed)
    return fault::Fail(fault::Plain("aba: " + std::string(v) + " already sits in " + std::string(target) +
                                    ", so moving it there would change nothing"));
  return moved.String();
}

}  // namespace vesk::us
