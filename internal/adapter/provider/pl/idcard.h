// The number of a Polish identity card.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/domain/provider/provider.h"
#include "internal/fault/fault.h"

namespace vesk::pl {

// Three capital letters (the series), the check digit, then a five-digit
// serial; it may be written with one space after the series. Stateless.
class IDCard final : public provider::Provider, public provider::Shaped, public provider::CheckDigited {
 public:
  static constexpr size_t idCardLength = 9;
  static constexpr size_t idCardSeriesLength = 3;
  static constexpr int idCardLetters = 26;
  static constexpr int idCardSeriesCodes = 17576;
  static constexpr size_t idCardCheckPosition = 3;
  static constexpr int idCardSerialLength = 5;
  static constexpr int idCardSerialCodes = 100000;
  static constexpr char idCardSeparator = ' ';
  static constexpr int idCardLetterValue = 10;
  static constexpr int idCardModulus = 10;

  std::vector<capability::Name> Capabilities() const override;
  // Nine characters, without the space.
  fault::Result<std::string> Generate(const provider::Request& request) const override;
  std::string_view ID() const override { return "PL.id_card"; }
  provider::Verdict Validate(std::string_view value) const override;

  std::vector<std::string> Masks() const override;

  std::optional<std::vector<size_t>> CheckDigits(std::string_view value) const override;
  // Keeps the space after the series when the value had one.
  fault::Result<std::string> WithCheckDigits(std::string_view value) const override;
};

}  // namespace vesk::pl
