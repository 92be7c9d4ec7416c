// Identifier schemes that belong to no single country's register: bank
// account numbers and bank codes, payment cards, article, equipment and book
// numbers, vehicle numbers and random identifiers.
//
// Every scheme is stateless (BIC holds only the country it was made with), so
// every operation may run on any thread at once.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/domain/provider/provider.h"

namespace vesk::intl {

// International bank account numbers. Generates the Polish form only, the
// one whose national structure this build knows; judges any country by its
// shape and its modulo 97 check digits.
class IBAN final : public provider::Provider,
                   public provider::Shaped,
                   public provider::CheckDigited,
                   public provider::CountryScoped {
 public:
  std::vector<capability::Name> Capabilities() const override;
  fault::Result<std::string> Generate(const provider::Request& request) const override;
  // The value Generate gives, written over out, whose room is reused.
  fault::Status GenerateInto(const provider::Request& request, std::string& out) const;
  std::string_view ID() const override { return "iban"; }
  provider::Verdict Validate(std::string_view value) const override;

  std::vector<std::string> Masks() const override;

  // The two check digits, spaces counted in the positions.
  std::optional<std::vector<size_t>> CheckDigits(std::string_view value) const override;
  // Rewrites the two check digits in place; spaces and grouping stay, and
  // any country is served.
  fault::Result<std::string> WithCheckDigits(std::string_view value) const override;

  std::vector<std::string> Countries() const override;
};

// Bank identifier codes in test form (eighth character "0").
class BIC final : public provider::Provider, public provider::Shaped, public provider::TestForm {
 public:
  // The country that generated codes name at positions 4-5; judging never
  // looks at it, so a BIC made only to judge may have none.
  explicit BIC(std::string country = {}) : country_(std::move(country)) {}
  const std::string& Country() const { return country_; }

  std::vector<capability::Name> Capabilities() const override;
  // Fails when the country is not two capital letters.
  fault::Result<std::string> Generate(const provider::Request& request) const override;
  std::string_view ID() const override { return "bic"; }
  // Shape only.
  provider::Verdict Validate(std::string_view value) const override;

  std::vector<std::string> Masks() const override;
  bool InTestForm(std::string_view value) const override;

 private:
  std::string country_;
};

// Payment card numbers. Generates only the numbers payment providers
// publish for testing.
class Card final : public provider::Provider,
                   public provider::Shaped,
                   public provider::CheckDigited,
                   public provider::TestForm {
 public:
  std::vector<capability::Name> Capabilities() const override;
  fault::Result<std::string> Generate(const provider::Request& request) const override;
  std::string_view ID() const override { return "card"; }
  provider::Verdict Validate(std::string_view value) const override;

  std::vector<std::string> Masks() const override;
  std::optional<std::vector<size_t>> CheckDigits(std::string_view value) const override;
  fault::Result<std::string> WithCheckDigits(std::string_view value) const override;
  // True only for one of Published, exactly as written.
  bool InTestForm(std::string_view value) const override;

  // The published test numbers, in the order the card generator lists them.
  static std::vector<std::string> Published();
};

// GS1 article numbers of 13 digits. Generates in the block GS1 keeps for
// demonstrations.
class EAN final : public provider::Provider,
                  public provider::Shaped,
                  public provider::CheckDigited,
                  public provider::RangeAware {
 public:
  std::vector<capability::Name> Capabilities() const override;
  fault::Result<std::string> Generate(const provider::Request& request) const override;
  std::string_view ID() const override { return "ean"; }
  provider::Verdict Validate(std::string_view value) const override;

  std::vector<std::string> Masks() const override;
  // Position 12 for any 13-byte text; the characters are not looked at.
  std::optional<std::vector<size_t>> CheckDigits(std::string_view value) const override;
  fault::Result<std::string> WithCheckDigits(std::string_view value) const override;

  bool InReservedRange(std::string_view value) const override;
  std::vector<std::string> ReservedRanges() const override;
};

// Mobile equipment identities of 15 digits with a Luhn check digit.
class IMEI final : public provider::Provider, public provider::Shaped, public provider::CheckDigited {
 public:
  std::vector<capability::Name> Capabilities() const override;
  fault::Result<std::string> Generate(const provider::Request& request) const override;
  std::string_view ID() const override { return "imei"; }
  provider::Verdict Validate(std::string_view value) const override;

  std::vector<std::string> Masks() const override;
  std::optional<std::vector<size_t>> CheckDigits(std::string_view value) const override;
  fault::Result<std::string> WithCheckDigits(std::string_view value) const override;
};

// Book numbers of 13 digits. Generates in a block no agency has allocated.
class ISBN final : public provider::Provider,
                   public provider::Shaped,
                   public provider::CheckDigited,
                   public provider::Narrower {
 public:
  std::vector<capability::Name> Capabilities() const override;
  fault::Result<std::string> Generate(const provider::Request& request) const override;
  std::string_view ID() const override { return "isbn"; }
  provider::Verdict Validate(std::string_view value) const override;

  std::vector<std::string> Masks() const override;
  std::optional<std::vector<size_t>> CheckDigits(std::string_view value) const override;
  // The prefix is not looked at.
  fault::Result<std::string> WithCheckDigits(std::string_view value) const override;

  // One EAN: every book number is also an article number.
  std::vector<std::shared_ptr<const provider::Provider>> Within() const override;
};

// Vehicle identification numbers of 17 characters with the North American
// check character (modulo 11, "X" for ten) at position 8.
class VIN final : public provider::Provider, public provider::Shaped, public provider::CheckDigited {
 public:
  std::vector<capability::Name> Capabilities() const override;
  fault::Result<std::string> Generate(const provider::Request& request) const override;
  std::string_view ID() const override { return "vin"; }
  provider::Verdict Validate(std::string_view value) const override;

  std::vector<std::string> Masks() const override;
  // Position 8 for any 17-byte text.
  std::optional<std::vector<size_t>> CheckDigits(std::string_view value) const override;
  fault::Result<std::string> WithCheckDigits(std::string_view value) const override;
};

// Version-4 UUIDs made from seeded bytes, so a seed and a coordinate give the
// same identifier on every machine.
class UUID final : public provider::Provider, public provider::Shaped, public provider::Unissued {
 public:
  std::vector<capability::Name> Capabilities() const override;
  fault::Result<std::string> Generate(const provider::Request& request) const override;
  // The value Generate gives, written over out, whose room is reused.
  fault::Status GenerateInto(const provider::Request& request, std::string& out) const;
  std::string_view ID() const override { return "uuid"; }
  provider::Verdict Validate(std::string_view value) const override;

  std::vector<std::string> Masks() const override;
  bool IsUnissued() const override { return true; }
};

}  // namespace vesk::intl
