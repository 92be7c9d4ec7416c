/*
 * Turns social security number text into three integers and back, and does its judging, range
 * tests and edits on those integers. Text comes in through parse and goes out through
 * number::String, which carry the hyphenated flag between them, so an edited value keeps the form
 * it was written in. Generate skips parse and fills the parts from seeded draws. Nothing is kept
 * between calls.
 */
#include "internal/adapter/provider/us/ssn.h"

#include <array>
#include <optional>

#include "internal/adapter/provider/us/scheme_draw.h"
#include "internal/domain/provider/draw.h"

namespace vesk::us {
namespace {

// Callers and the refusal text list the names in this order. A name added here also needs a branch
// in WithUnassigned, or it would be offered and then refused.
constexpr std::array<std::string_view, 4> kTargets{"structurally_never_issued", "zero_area", "zero_group",
                                                   "zero_serial"};

struct number {
  int area = 0;
  int group = 0;
  int serial = 0;
  bool hyphenated = false;

  friend bool operator==(const number&, const number&) = default;

  fault::Result<std::string> String() const;
};

// Zero-padded to exactly width digits. Only values below 10^width come here;
// anything else is our own defect, reported rather than written cut.
fault::Status writeDigits(std::string& builder, int value, int width) {
  int limit = 1;
  for (int k = 0; k < width; ++k) limit *= 10;
  if (value < 0 || value >= limit)
    return fault::Fail(fault::Plain("ssn: " + std::to_string(value) + " does not fit in " + std::to_string(width) +
                                    " digits"));
  const size_t at = builder.size();
  builder.resize(at + static_cast<size_t>(width));
  // Digits are taken from the low end and placed right to left, which leaves zeros in front: 7 at
  // width 3 becomes 007.
  for (int k = width - 1; k >= 0; --k) {
    builder[at + static_cast<size_t>(k)] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return {};
}

fault::Result<std::string> number::String() const {
  std::string out;
  if (auto s = writeDigits(out, area, SSN::areaDigits); !s) return fault::Fail(s.error());
  if (hyphenated) out.push_back('-');
  if (auto s = writeDigits(out, group, SSN::groupDigits); !s) return fault::Fail(s.error());
  if (hyphenated) out.push_back('-');
  if (auto s = writeDigits(out, serial, SSN::serialDigits); !s) return fault::Fail(s.error());
  return out;
}

std::optional<number> parse(std::string_view v) {
  char taken[SSN::bareLength];
  number n;
  // Sizes are in bytes, so a digit outside ASCII counts as more than one. The length is tested
  // before v[3] and v[6] are read.
  if (v.size() == SSN::bareLength) {
    v.copy(taken, SSN::bareLength);
  } else if (v.size() == SSN::writtenLength && v[3] == '-' && v[6] == '-') {
    // Offsets 0, 4 and 7 step over the hyphens, so both forms end as the same nine characters.
    v.copy(taken, 3, 0);
    v.copy(taken + 3, 2, 4);
    v.copy(taken + 5, 4, 7);
    n.hyphenated = true;
  } else {
    return std::nullopt;
  }
  int values[SSN::bareLength];
  for (size_t i = 0; i < SSN::bareLength; ++i) {
    // Also catches hyphens inside a nine character text, such as 12-34-678.
    if (!scheme_detail::IsDigit(taken[i])) return std::nullopt;
    values[i] = taken[i] - '0';
  }
  n.area = values[0] * 100 + values[1] * 10 + values[2];
  n.group = values[3] * 10 + values[4];
  n.serial = values[5] * 1000 + values[6] * 100 + values[7] * 10 + values[8];
  return n;
}

}  // namespace

std::vector<capability::Name> SSN::Capabilities() const {
  return {capability::kIdentifierReservedRange, capability::kIdentifierUnassignedTarget};
}

std::vector<std::string> SSN::Masks() const { return {"000-00-0000"}; }

fault::Result<std::string> SSN::Generate(const provider::Request& req) const {
  number n;
  n.area = generatedArea;
  // A draw below 99 plus one gives 1 to 99, so 00 cannot come out; the serial gives 1 to 9999 the
  // same way. Separate suffixes keep the two parts from sharing one draw.
  n.group = static_cast<int>(provider::DrawAt(req, ":ssn-group", 99)) + 1;
  n.serial = static_cast<int>(provider::DrawAt(req, ":ssn-serial", 9999)) + 1;
  n.hyphenated = true;
  return n.String();
}

provider::Verdict SSN::Validate(std::string_view v) const {
  const auto n = parse(v);
  if (!n) return provider::Refused("an SSN is nine digits, written 123456789 or 123-45-6789");
  // The first zero part gives the reason, so 000-00-0000 is refused for its area. Areas 666 and
  // 900 upwards pass here; InReservedRange is what reports them.
  if (n->area == 0) return provider::Refused("the area number is 000, which is never issued");
  if (n->group == 0) return provider::Refused("the group number is 00, which the scheme calls invalid");
  if (n->serial == 0) return provider::Refused("the serial number is 0000, which the scheme calls invalid");
  return provider::Accepted();
}

bool SSN::InReservedRange(std::string_view v) const {
  const auto n = parse(v);
  if (!n) return false;
  // Three digits cap the area at 999, so no upper bound is tested. The texts in ReservedRanges
  // describe these five conditions and have to change with them.
  return n->area == 0 || n->area == generatedArea || n->area >= 900 || n->group == 0 || n->serial == 0;
}

std::vector<std::string> SSN::ReservedRanges() const {
  return {
      "area number 000, never assigned and looks broken to any validator",
      "area number 666, never assigned and looks entirely ordinary",
      "area numbers 900 to 999, never assigned and the shape of a taxpayer identification number",
      "group number 00, which the scheme calls invalid",
      "serial number 0000, which the scheme calls invalid",
  };
}

std::vector<std::string> SSN::UnassignedTargets() const { return {kTargets.begin(), kTargets.end()}; }

fault::Result<std::string> SSN::WithUnassigned(std::string_view v, std::string_view target) const {
  const auto parsed = parse(v);
  if (!parsed) return fault::Fail(fault::Plain("ssn: " + provider::Show(v) + " is not nine digits"));
  number moved = *parsed;
  // Both names zero the area and so give the same number.
  if (target == "structurally_never_issued" || target == "zero_area") {
    moved.area = 0;
  } else if (target == "zero_group") {
    moved.group = 0;
  } else if (target == "zero_serial") {
    moved.serial = 0;
  } else {
    std::string choices;
    for (std::string_view t : kTargets) {
      if (!choices.empty()) choices += ", ";
      choices += t;
    }
    return fault::Fail(fault::Plain("ssn: " + provider::Show(target) + " is not a block this scheme has, the choices are " +
                                    choices));
  }
  // Equal when the part was zero already, as with zero_area on 000-12-3456. v has parsed by now,
  // so it holds only digits and hyphens and is written without Show.
  if (moved == *parsed)
    return fault::Fail(fault::Plain("ssn: " + std::string(v) + " already sits in " + std::string(target) +
                                    ", so moving it there would change nothing"));
  return moved.String();
}

}  // namespace vesk::us
