// The Polish national identification number.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/domain/provider/provider.h"
#include "internal/fault/fault.h"

namespace vesk::pl {

// Carried by the cause of the failure for a date outside the years the
// century table covers; its text is OutOfRangeText.
extern const fault::Mark ErrOutOfRange;
inline constexpr std::string_view kOutOfRangeText = "the scheme covers the years 1800 to 2299 only";

// Eleven digits: year mod 100, month plus its century's offset, day, a
// three-digit serial, the gender digit (odd male, even female) and a check
// digit. Stateless; one value serves every caller.
class PESEL final : public provider::Provider,
                    public provider::Shaped,
                    public provider::CheckDigited,
                    public provider::DateEncoder,
                    public provider::GenderEncoder {
 public:
  static constexpr size_t length = 11;
  static constexpr size_t genderPosition = 9;
  static constexpr size_t checkPosition = 10;

  std::vector<capability::Name> Capabilities() const override;
  // Agrees with the roles "birth_date" and "gender" when the request has them.
  fault::Result<std::string> Generate(const provider::Request& request) const override;
  std::string_view ID() const override { return "PL.pesel"; }
  provider::Verdict Validate(std::string_view value) const override;

  std::vector<std::string> Masks() const override;

  std::optional<std::vector<size_t>> CheckDigits(std::string_view value) const override;
  fault::Result<std::string> WithCheckDigits(std::string_view value) const override;

  std::optional<provider::Date> EncodedDate(std::string_view value) const override;
  fault::Result<std::string> WithDate(std::string_view value, provider::Date date) const override;

  std::optional<provider::Gender> EncodedGender(std::string_view value) const override;
  // Only "male" and "female" exactly; other spellings are refused here.
  fault::Result<std::string> WithGender(std::string_view value, std::string_view gender) const override;
};

}  // namespace vesk::pl
