// The US social security number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/domain/provider/provider.h"
#include "internal/fault/fault.h"

namespace vesk::us {

// Area (3 digits), group (2) and serial (4), written bare or as 123-45-6789.
// Generated numbers all have area 666: never assigned, yet ordinary to look
// at, so only a check of the assignment rules refuses them. Stateless.
class SSN final : public provider::Provider,
                  public provider::Shaped,
                  public provider::RangeAware,
                  public provider::UnassignedWritable {
 public:
  static constexpr int areaDigits = 3;
  static constexpr int groupDigits = 2;
  static constexpr int serialDigits = 4;
  static constexpr size_t bareLength = 9;
  static constexpr size_t writtenLength = 11;
  static constexpr int generatedArea = 666;

  std::vector<capability::Name> Capabilities() const override;
  // "666-", two group digits, "-", four serial digits; group and serial never zero.
  fault::Result<std::string> Generate(const provider::Request& request) const override;
  std::string_view ID() const override { return "US.ssn"; }
  // Structure only: area, group and serial not zero.
  provider::Verdict Validate(std::string_view value) const override;

  std::vector<std::string> Masks() const override;

  // Area 000, 666 or 900 and above, group 00 or serial 0000.
  bool InReservedRange(std::string_view value) const override;
  std::vector<std::string> ReservedRanges() const override;

  std::vector<std::string> UnassignedTargets() const override;
  // The named part zeroed, hyphens kept as written.
  fault::Result<std::string> WithUnassigned(std::string_view value, std::string_view target) const override;
};

}  // namespace vesk::us
