// What every scheme of the module owes the contract, over many seeds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/adapter/provider/intl/intl.h"

namespace vesk::intl {
namespace {

using provider::As;
using provider::Request;

// The order is part of the contract with IdentifiersAndPairing, which matches this list by index
// against its own ids and rows. BIC is given a country because its Generate fails without one.
std::vector<std::shared_ptr<const provider::Provider>> Schemes() {
  return {std::make_shared<IBAN>(), std::make_shared<BIC>("PL"), std::make_shared<Card>(),
          std::make_shared<EAN>(),  std::make_shared<IMEI>(),    std::make_shared<ISBN>(),
          std::make_shared<VIN>(),  std::make_shared<UUID>()};
}

// Whether value has the shape of mask: "0" a digit, "A" a capital letter,
// "X" a letter or a digit (either case), anything else itself.
bool Fits(std::string_view value, std::string_view mask) {
  // Also keeps mask[i] within bounds in the loop below.
  if (value.size() != mask.size()) return false;
  for (size_t i = 0; i < value.size(); ++i) {
    const char v = value[i];
    const bool digit = v >= '0' && v <= '9';
    const bool capital = v >= 'A' && v <= 'Z';
    const bool small = v >= 'a' && v <= 'z';
    switch (mask[i]) {
      case provider::MaskDigit:
        if (!digit) return false;
        break;
      case provider::MaskLetter:
        if (!capital) return false;
        break;
      case provider::MaskAlnum:
        if (!digit && !capital && !small) return false;
        break;
      default:
        if (v != mask[i]) return false;
    }
  }
  return true;
}

// One fit is enough, since a scheme such as BIC lists a mask for each of its lengths. An empty
// list fits nothing.
bool FitsAny(std::string_view value, const std::vector<std::string>& masks) {
  for (const std::string& m : masks)
    if (Fits(value, m)) return true;
  return false;
}

// A scheme added to Schemes needs an entry at the same place in both ids and rows; the size check
// catches a missing id before anything is indexed.
TEST(Schemes, IdentifiersAndPairing) {
  const std::vector<std::string> ids = {"iban", "bic", "card", "ean", "imei", "isbn", "vin", "uuid"};
  const auto schemes = Schemes();
  ASSERT_EQ(schemes.size(), ids.size());
  for (size_t i = 0; i < schemes.size(); ++i) {
    const provider::Provider& p = *schemes[i];
    EXPECT_EQ(p.ID(), ids[i]);
    EXPECT_TRUE(provider::Unpaired(p).empty()) << p.ID();
    EXPECT_NE(As<provider::Shaped>(p), nullptr) << p.ID() << " describes its shape";
    for (const capability::Name& n : p.Capabilities()) EXPECT_TRUE(capability::Known(n)) << n.Text();
  }
  // The optional interfaces each scheme answers, and no others.
  struct Row {
    std::string id;
    bool checkDigited, countryScoped, testForm, rangeAware, narrower, unissued;
  };
  const Row rows[] = {
      {"iban", true, true, false, false, false, false}, {"bic", false, false, true, false, false, false},
      {"card", true, false, true, false, false, false}, {"ean", true, false, false, true, false, false},
      {"imei", true, false, false, false, false, false}, {"isbn", true, false, false, false, true, false},
      {"vin", true, false, false, false, false, false},  {"uuid", false, false, false, false, false, true},
  };
  for (size_t i = 0; i < schemes.size(); ++i) {
    const provider::Provider& p = *schemes[i];
    const Row& r = rows[i];
    // Guards the pairing by index, so that flags are not compared with those of another scheme.
    ASSERT_EQ(p.ID(), r.id);
    EXPECT_EQ(As<provider::CheckDigited>(p) != nullptr, r.checkDigited) << r.id;
    EXPECT_EQ(As<provider::CountryScoped>(p) != nullptr, r.countryScoped) << r.id;
    EXPECT_EQ(As<provider::TestForm>(p) != nullptr, r.testForm) << r.id;
    EXPECT_EQ(As<provider::RangeAware>(p) != nullptr, r.rangeAware) << r.id;
    EXPECT_EQ(As<provider::Narrower>(p) != nullptr, r.narrower) << r.id;
    EXPECT_EQ(As<provider::Unissued>(p) != nullptr, r.unissued) << r.id;
    // No scheme of this module answers the next four interfaces, so they are checked for all of
    // them without a column in Row.
    EXPECT_EQ(As<provider::DateEncoder>(p), nullptr) << r.id;
    EXPECT_EQ(As<provider::GenderEncoder>(p), nullptr) << r.id;
    EXPECT_EQ(As<provider::UnassignedWritable>(p), nullptr) << r.id;
    EXPECT_EQ(As<provider::PostalLinked>(p), nullptr) << r.id;
  }
}

// Every generated value passes its own scheme, fits one of its masks, keeps
// its value when its check digits are computed afresh, and is refused once
// one check digit is changed.
TEST(Schemes, GeneratedValuesPassTheirOwnValidate) {
  // Seeds are arbitrary text, not numbers: the list has an empty one, one with a character of more
  // than one byte, and a run of digits larger than a signed 64-bit integer can hold.
  const std::string seeds[] = {"0", "", "seed with spaces", "ż", "12345678901234567890"};
  for (const auto& scheme : Schemes()) {
    const provider::Provider& p = *scheme;
    // Each of the eight schemes derives from Shaped, so this pointer is not null. The next one is
    // null for bic and uuid, which leave the loop body before the check digit steps.
    const auto* masks = As<provider::Shaped>(p);
    const auto* digited = As<provider::CheckDigited>(p);
    for (const std::string& seed : seeds) {
      // Five seeds of 400 rows make 2000 values for each scheme.
      for (int64_t row = 0; row < 400; ++row) {
        const Request r{seed::Source(seed), seed::Coordinate{"people", row, "col", "value"}, {}};
        const auto got = p.Generate(r);
        ASSERT_TRUE(got.has_value()) << p.ID() << ": " << got.error().Text();
        const std::string& v = *got;
        const provider::Verdict verdict = p.Validate(v);
        ASSERT_TRUE(verdict.Valid) << p.ID() << " " << v << ": " << verdict.Reason;
        EXPECT_FALSE(verdict.Unsupported);
        EXPECT_TRUE(verdict.Reason.empty());
        EXPECT_TRUE(FitsAny(v, masks->Masks())) << p.ID() << " " << v;
        if (digited == nullptr) continue;

        const auto positions = digited->CheckDigits(v);
        ASSERT_TRUE(positions.has_value()) << p.ID() << " " << v;
        // Needed before front() is called below, which is undefined on an empty vector.
        ASSERT_FALSE(positions->empty());
        const auto again = digited->WithCheckDigits(v);
        ASSERT_TRUE(again.has_value()) << p.ID() << " " << v;
        EXPECT_EQ(*again, v) << p.ID();
        if (p.ID() == "card") continue;  // a published number changed is merely another card form

        std::string broken = v;
        const size_t at = positions->front();
        // Guarantees a different character whatever stood there: "0" becomes "1", and anything
        // else, including the "X" of a vehicle number, becomes "0". Only the first check position
        // is touched, so for an account number 61 turns into 01.
        broken[at] = broken[at] == '0' ? '1' : '0';
        const provider::Verdict b = p.Validate(broken);
        EXPECT_FALSE(b.Valid) << p.ID() << " " << broken;
        EXPECT_FALSE(b.Unsupported) << p.ID() << " " << broken;
        // The check digits are worked out from the other characters, which are unchanged, so the
        // original must come back exactly.
        const auto mended = digited->WithCheckDigits(broken);
        ASSERT_TRUE(mended.has_value()) << p.ID() << " " << broken;
        EXPECT_EQ(*mended, v) << p.ID();
      }
    }
  }
}

// A verdict is always one of the three legal forms, whatever it is shown.
TEST(Schemes, VerdictsAreLegal) {
  // Mixes good values of several schemes with empty text, bytes that are not UTF-8, 300 digits,
  // and text holding a null byte. The last one passes its length explicitly, because the
  // constructor would otherwise stop at the null.
  const std::string values[] = {"", " ", "0", "PL61109010140000071219812874", "DEUTDEFF", "4242424242424242",
                                "\xff\xfe", std::string(300, '9'), "9780306406157", "490154203237518",
                                "1M8GDM9AXKP042788", "f47ac10b-58cc-4372-a567-0e02b2c3d479", std::string("a\0b", 3)};
  for (const auto& scheme : Schemes()) {
    for (const std::string& v : values) {
      const provider::Verdict verdict = scheme->Validate(v);
      EXPECT_FALSE(verdict.Valid && verdict.Unsupported) << scheme->ID();
      // Works in both directions: a valid verdict carries no reason, and any other verdict must
      // carry one.
      EXPECT_EQ(verdict.Valid, verdict.Reason.empty()) << scheme->ID() << " " << v;
      // A long value is shortened where it is shown.
      EXPECT_LT(verdict.Reason.size(), 600u) << scheme->ID();
    }
  }
}

}  // namespace
}  // namespace vesk::intl
