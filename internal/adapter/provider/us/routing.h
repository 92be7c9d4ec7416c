// The US bank routing number (ABA).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/domain/provider/provider.h"
#include "internal/fault/fault.h"

namespace vesk::us {

// Nine digits: a two-digit series, six more body digits and a check digit;
// written bare or grouped as 1234-5678-9. Generated numbers lie in the series
// 01 to 12. Stateless.
class ABA final : public provider::Provider,
                  public provider::Shaped,
                  public provider::CheckDigited,
                  public provider::UnassignedWritable {
 public:
  static constexpr size_t abaLength = 9;
  static constexpr size_t abaBodyLength = 8;
  static constexpr size_t abaCheckPosition = 8;
  static constexpr size_t abaGroupedLength = 11;
  static constexpr int abaSeriesDigits = 2;
  static constexpr int generatedSeriesLow = 1;
  static constexpr int generatedSeriesHigh = 12;

  std::vector<capability::Name> Capabilities() const override;
  // Nine bare digits.
  fault::Result<std::string> Generate(const provider::Request& request) const override;
  std::string_view ID() const override { return "US.aba"; }
  // Form and check digit; the series is not looked at.
  provider::Verdict Validate(std::string_view value) const override;

  std::vector<std::string> Masks() const override;

  std::optional<std::vector<size_t>> CheckDigits(std::string_view value) const override;
  fault::Result<std::string> WithCheckDigits(std::string_view value) const override;

  // The spare series' names, sorted by bytes.
  std::vector<std::string> UnassignedTargets() const override;
  // The value moved into a spare series with its check digit made afresh.
  fault::Result<std::string> WithUnassigned(std::string_view value, std::string_view target) const override;
};

}  // namespace vesk::us
