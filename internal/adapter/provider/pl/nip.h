// The Polish tax identification number.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/domain/provider/provider.h"
#include "internal/fault/fault.h"

namespace vesk::pl {

// Ten digits: a nine-digit body and a check digit, written bare or in groups
// joined by "-" (123-456-32-18 or 123-45-63-218). Stateless.
class NIP final : public provider::Provider, public provider::Shaped, public provider::CheckDigited {
 public:
  static constexpr size_t nipLength = 10;
  static constexpr size_t nipBodyLength = 9;
  static constexpr size_t nipCheckPosition = 9;
  static constexpr int nipModulus = 11;
  static constexpr int nipNoCheckDigit = 10;
  static constexpr int nipOfficeDigits = 9;
  static constexpr int nipOfficeCodes = 729;
  static constexpr int nipSerialLength = 5;
  static constexpr int nipSerialCodes = 100000;

  std::vector<capability::Name> Capabilities() const override;
  // Ten bare digits; no office digit is 0.
  fault::Result<std::string> Generate(const provider::Request& request) const override;
  std::string_view ID() const override { return "PL.nip"; }
  provider::Verdict Validate(std::string_view value) const override;

  std::vector<std::string> Masks() const override;

  std::optional<std::vector<size_t>> CheckDigits(std::string_view value) const override;
  // Keeps the grouping the value was written with.
  fault::Result<std::string> WithCheckDigits(std::string_view value) const override;
};

}  // namespace vesk::pl
