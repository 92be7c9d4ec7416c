// The number of an entity in the Polish business register, nine-digit form.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/domain/provider/provider.h"
#include "internal/fault/fault.h"

namespace vesk::pl {

// Nine bare digits, the last a check digit. The fourteen-digit number of a
// local unit is recognised but not judged. Stateless.
class REGON final : public provider::Provider, public provider::Shaped, public provider::CheckDigited {
 public:
  static constexpr size_t regonLength = 9;
  static constexpr size_t regonBodyLength = 8;
  static constexpr size_t regonCheckPosition = 8;
  static constexpr int regonModulus = 11;
  static constexpr int regonFoldedRemainder = 10;
  static constexpr size_t regonLocalUnitLength = 14;

  std::vector<capability::Name> Capabilities() const override;
  fault::Result<std::string> Generate(const provider::Request& request) const override;
  std::string_view ID() const override { return "PL.regon"; }
  provider::Verdict Validate(std::string_view value) const override;

  std::vector<std::string> Masks() const override;

  std::optional<std::vector<size_t>> CheckDigits(std::string_view value) const override;
  fault::Result<std::string> WithCheckDigits(std::string_view value) const override;
};

}  // namespace vesk::pl
