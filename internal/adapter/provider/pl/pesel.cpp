/*
 * Generates, reads and rewrites PESEL numbers: a six-digit date, a three-digit serial, a gender
 * digit and a check digit. The century of the year is carried by an offset on the month, so
 * encodeMonth and CenturyOf must agree on the same table. Generate takes the birth date and gender
 * from the request when they are agreed there and draws them otherwise. The methods that return a
 * number finish in Sealed, which computes the check digit after the other digits are in place.
 */
#include "internal/adapter/provider/pl/pesel.h"

#include <array>

#include "internal/adapter/provider/pl/draw.h"
#include "internal/domain/provider/draw.h"
#include "internal/text/text.h"

namespace vesk::pl {

// Marks the error for a year the scheme cannot write, which sets it apart from the other failures
// here.
const fault::Mark ErrOutOfRange{"pesel out of range"};

namespace {

using detail::Padded;
using provider::Date;

// Ten weights for the ten digits before the check digit, which is itself left out of the sum.
constexpr std::array<int, 10> weights{1, 3, 7, 9, 1, 3, 7, 9, 1, 3};

struct Century {
  int firstYear;
  int offset;
};
// The offsets are at least 20 apart and months take up 12, so the written ranges never overlap.
// Written months 00, 13 to 20 and the other gaps belong to no century.
constexpr std::array<Century, 5> centuries{{{1800, 80}, {1900, 0}, {2000, 20}, {2100, 40}, {2200, 60}}};

// Stands in when no gender is agreed; genderDigit then leaves the drawn digit as it is.
constexpr std::string_view kUnknown = "unknown";

bool ElevenDigits(std::string_view v) { return v.size() == PESEL::length && detail::AllDigits(v); }

int CheckDigitOf(std::string_view digits) {
  int sum = 0;
  for (size_t i = 0; i < weights.size(); ++i) sum += (digits[i] - '0') * weights[i];
  // The outer modulo turns 10 into 0 when the sum ends in 0. For 0021010000 the sum is 14 + 9 + 3
  // = 26, so the check digit is 4.
  return (10 - sum % 10) % 10;
}

bool Exists(const Date& d) {
  // The month is tested first, so DaysInMonth is called with a month from 1 to 12.
  return d.Month >= 1 && d.Month <= 12 && d.Day >= 1 && d.Day <= text::DaysInMonth(d.Year, d.Month);
}

std::string DateText(const Date& d) { return Padded(d.Year, 4) + "-" + Padded(d.Month, 2) + "-" + Padded(d.Day, 2); }

fault::Error outOfRange(const Date& d) {
  return fault::Wrap(fault::Kind::Data, fault::Plain(std::string(kOutOfRangeText)).Marked(ErrOutOfRange),
                     "pesel: " + DateText(d) + " cannot be written")
      .DoInstead("give a date of birth in those years");
}

// The month as written: month plus the offset of the century holding the year.
fault::Result<int> encodeMonth(const Date& d) {
  if (d.Month < 1 || d.Month > 12) return fault::Fail(fault::Plain("pesel: " + std::to_string(d.Month) + " is not a month"));
  // Covers the years 1800 to 2299. March 2005 is written as 23 and March 1905 as 03. The day is
  // not looked at here.
  for (const Century& c : centuries)
    if (d.Year >= c.firstYear && d.Year < c.firstYear + 100) return d.Month + c.offset;
  return fault::Fail(outOfRange(d));
}

// The century row whose written months hold mm.
const Century* CenturyOf(int mm) {
  for (const Century& c : centuries)
    if (mm > c.offset && mm <= c.offset + 12) return &c;
  return nullptr;
}

int Two(std::string_view v, size_t at) { return (v[at] - '0') * 10 + (v[at + 1] - '0'); }

// The date of eleven digits once the century is known.
Date Decoded(std::string_view v, const Century& c) {
  // The year is written with two digits, so the row supplies the rest: 05 23 09 in the 2000 row is
  // 2005-03-09. Subtracting the offset gives a month from 1 to 12 when the row came from
  // CenturyOf.
  return Date{c.firstYear + Two(v, 0), Two(v, 2) - c.offset, Two(v, 4)};
}

// Fills the first six digits and leaves the others alone. The month must come from encodeMonth,
// since it alone carries the century that Year % 100 drops.
void PutDate(char* at, const Date& d, int month) {
  detail::PutDigits(at, d.Year % 100, 2);
  detail::PutDigits(at + 2, month, 2);
  detail::PutDigits(at + 4, d.Day, 2);
}

// Writes into the caller's array. The first ten digits must be final by now, as a later change
// would leave the check digit wrong.
std::string Sealed(char (&digits)[PESEL::length]) {
  digits[PESEL::checkPosition] = static_cast<char>('0' + CheckDigitOf(std::string_view(digits, PESEL::length)));
  return std::string(digits, PESEL::length);
}

fault::Error NotElevenDigits(std::string_view v) {
  return fault::Plain("pesel: " + provider::Show(v) + " is not eleven digits");
}

Date deriveDate(const provider::Request& req) {
  Date d;
  // Gives the years 1940 to 2009.
  d.Year = 1940 + static_cast<int>(provider::DrawAt(req, ":pesel-year", 70));
  d.Month = 1 + static_cast<int>(provider::DrawAt(req, ":pesel-month", 12));
  // Year and month have to be known first because they set the bound, for example 29 for February
  // 1940.
  d.Day = 1 + static_cast<int>(provider::DrawAt(req, ":pesel-day", text::DaysInMonth(d.Year, d.Month)));
  return d;
}

fault::Result<Date> dateFor(const provider::Request& req) {
  const auto agreed = req.Agrees.Value(provider::kRoleBirthDate);
  // An agreed date replaces the drawn one entirely; one that does not parse is an error and does
  // not fall back to a draw.
  if (!agreed) return deriveDate(req);
  const auto parsed = text::ParseISODate(*agreed);
  if (!parsed)
    return fault::Fail(
        fault::New(fault::Kind::Config, "pesel: " + provider::Show(*agreed) + " is not a date written as YYYY-MM-DD"));
  return Date{parsed->year, parsed->month, parsed->day};
}

fault::Result<std::string> genderFor(const provider::Request& req) {
  const auto agreed = req.Agrees.Value(provider::kRoleGender);
  if (!agreed) return std::string(kUnknown);
  auto g = provider::ParseGender(*agreed);
  if (g) return std::move(*g);
  // Lists the accepted spellings in the error, so the reader can correct the setting.
  std::string spellings;
  for (const std::string& s : provider::GenderSpellings()) {
    if (!spellings.empty()) spellings += ", ";
    spellings += s;
  }
  return fault::Fail(fault::New(fault::Kind::Config, "pesel: " + provider::Show(*agreed) +
                                                         " is not a gender this scheme can encode, which are " +
                                                         spellings));
}

// Drawn whatever the gender, so the draw sequence does not depend on it.
char genderDigit(const provider::Request& req, std::string_view gender) {
  int d = static_cast<int>(provider::DrawAt(req, ":pesel-gender", 10));
  // Odd means male and even female. Only the lowest bit changes, so the result stays between 0 and
  // 9: a drawn 6 becomes 7 for male, and a drawn 7 becomes 6 for female.
  if (gender == provider::kMale) d |= 1;
  else if (gender == provider::kFemale) d &= ~1;
  return static_cast<char>('0' + d);
}

}  // namespace

std::vector<capability::Name> PESEL::Capabilities() const {
  return {capability::kIdentifierCheckDigit, capability::kIdentifierEncodesDate, capability::kIdentifierEncodesGender};
}

std::vector<std::string> PESEL::Masks() const { return {"00000000000"}; }

fault::Result<std::string> PESEL::Generate(const provider::Request& req) const {
  const auto date = dateFor(req);
  if (!date) return fault::Fail(date.error());
  const auto gender = genderFor(req);
  if (!gender) return fault::Fail(gender.error());
  const auto month = encodeMonth(*date);
  if (!month) return fault::Fail(month.error());

  char digits[length];
  PutDate(digits, *date, *month);
  detail::PutDigits(digits + 6, provider::DrawAt(req, ":pesel-serial", 1000), 3);
  digits[genderPosition] = genderDigit(req, *gender);
  return Sealed(digits);
}

provider::Verdict PESEL::Validate(std::string_view v) const {
  if (v.size() != length)
    return provider::Refused("a PESEL has " + std::to_string(length) + " digits, this one has " +
                             std::to_string(v.size()));
  if (!detail::AllDigits(v)) return provider::Refused("a PESEL is digits only");
  // The length and digit tests above must come first, as Two reads fixed positions and does
  // arithmetic on the characters.
  const Century* c = CenturyOf(Two(v, 2));
  if (!c) return provider::Refused("the month does not belong to any century the scheme covers");
  const Date d = Decoded(v, *c);
  // CenturyOf has already settled the month, so it is the day that can fail here, such as 30
  // February.
  if (!Exists(d)) return provider::Refused("the encoded date " + DateText(d) + " does not exist");
  const int written = v[checkPosition] - '0';
  const int want = CheckDigitOf(v);
  if (written != want) return detail::CheckDigitDiffers(written, want);
  return provider::Accepted();
}

std::optional<std::vector<size_t>> PESEL::CheckDigits(std::string_view v) const {
  if (!ElevenDigits(v)) return std::nullopt;
  return std::vector<size_t>{checkPosition};
}

fault::Result<std::string> PESEL::WithCheckDigits(std::string_view v) const {
  // Asks for eleven digits and nothing more; the date is not checked, and the old last digit is
  // replaced whatever it was.
  if (!ElevenDigits(v)) return fault::Fail(NotElevenDigits(v));
  char digits[length];
  v.copy(digits, length);
  return Sealed(digits);
}

// Does not look at the check digit, so a date is returned even for a number Validate refuses on
// that account.
std::optional<Date> PESEL::EncodedDate(std::string_view v) const {
  if (!ElevenDigits(v)) return std::nullopt;
  const Century* c = CenturyOf(Two(v, 2));
  if (!c) return std::nullopt;
  const Date d = Decoded(v, *c);
  if (!Exists(d)) return std::nullopt;
  return d;
}

fault::Result<std::string> PESEL::WithDate(std::string_view v, Date date) const {
  if (!ElevenDigits(v)) return fault::Fail(NotElevenDigits(v));
  const auto month = encodeMonth(date);
  if (!month) return fault::Fail(month.error());
  // encodeMonth has passed the year and month, so this catches the day, for example 2023-02-29.
  if (!Exists(date)) return fault::Fail(fault::Plain("pesel: " + DateText(date) + " is not a date"));
  char digits[length];
  v.copy(digits, length);
  // The serial and the gender digit survive from the old number; the date and the check digit
  // change.
  PutDate(digits, date, *month);
  return Sealed(digits);
}

std::optional<provider::Gender> PESEL::EncodedGender(std::string_view v) const {
  if (!ElevenDigits(v)) return std::nullopt;
  // Zero counts as even and so reads as female.
  return provider::Gender((v[genderPosition] - '0') % 2 == 1 ? provider::kMale : provider::kFemale);
}

fault::Result<std::string> PESEL::WithGender(std::string_view v, std::string_view gender) const {
  if (!ElevenDigits(v)) return fault::Fail(NotElevenDigits(v));
  char digits[length];
  v.copy(digits, length);
  int d = digits[genderPosition] - '0';
  if (gender == provider::kMale) d |= 1;
  else if (gender == provider::kFemale) d &= ~1;
  else return fault::Fail(fault::Plain("pesel: the scheme encodes female and male, not " + provider::Show(gender)));
  // Moves the digit by at most one and keeps the date and serial, so a number that already has the
  // gender asked for changes at most in its check digit.
  digits[genderPosition] = static_cast<char>('0' + d);
  return Sealed(digits);
}

}  // namespace vesk::pl
