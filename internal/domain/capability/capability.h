// Capabilities: the named abilities a run must have before a kind of damage
// can be done and its expectation promised, the registry of every name this
// build knows, and an unchangeable set of names.
#pragma once

#include <compare>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::capability {

// An area and a name joined by a point, such as "identifier.check-digit".
// Compared by bytes.
class Name {
 public:
  Name() = default;
  Name(std::string text) : text_(std::move(text)) {}       // NOLINT: names are texts
  Name(std::string_view text) : text_(text) {}             // NOLINT
  Name(const char* text) : text_(text ? text : "") {}      // NOLINT

  const std::string& Text() const { return text_; }

  // The name in words for a sentence: "a column " and its column words for a
  // field-scoped name, the run words for any other known name, the name
  // itself for one the registry does not know.
  std::string Words() const;
  // The column words of a field-scoped name; empty for every other name.
  std::string ColumnWords() const;

  friend bool operator==(const Name&, const Name&) = default;
  friend std::strong_ordering operator<=>(const Name& a, const Name& b) {
    return a.text_.compare(b.text_) <=> 0;
  }

 private:
  std::string text_;
};

// Which part of the system brings a capability: "writer", "schema",
// "provider", "corpus" or "engine".
using Supplier = std::string;

// The thirty names of the registry.
inline constexpr std::string_view kOutputCharsetControl = "output.charset-control";
inline constexpr std::string_view kOutputLineEndingControl = "output.line-ending-control";
inline constexpr std::string_view kOutputByteLevelWrite = "output.byte-level-write";
inline constexpr std::string_view kOutputBOMControl = "output.bom-control";
inline constexpr std::string_view kFormatCSV = "format.csv";
inline constexpr std::string_view kFormatJSON = "format.json";
inline constexpr std::string_view kSchemaFieldType = "schema.field-type";
inline constexpr std::string_view kSchemaMaxLength = "schema.max-length";
inline constexpr std::string_view kSchemaEnumValues = "schema.enum-values";
inline constexpr std::string_view kSchemaRequiredFields = "schema.required-fields";
inline constexpr std::string_view kSchemaFieldRelations = "schema.field-relations";
inline constexpr std::string_view kSchemaPersonName = "schema.person-name";
inline constexpr std::string_view kSchemaSurname = "schema.surname";
inline constexpr std::string_view kRelationForeignKey = "relation.foreign-key";
inline constexpr std::string_view kKeyPrimary = "key.primary";
inline constexpr std::string_view kKeyUnique = "key.unique";
inline constexpr std::string_view kIdentifierCheckDigit = "identifier.check-digit";
inline constexpr std::string_view kIdentifierEncodesDate = "identifier.encodes-date";
inline constexpr std::string_view kIdentifierEncodesGender = "identifier.encodes-gender";
inline constexpr std::string_view kIdentifierReservedRange = "identifier.reserved-range";
inline constexpr std::string_view kIdentifierUnassignedTarget = "identifier.unassigned-target";
inline constexpr std::string_view kReferencePostalToPlace = "reference.postal-to-place";
inline constexpr std::string_view kProviderEmail = "provider.email";
inline constexpr std::string_view kCurrencyMinorUnits = "currency.minor-units";
inline constexpr std::string_view kDateArithmetic = "date.arithmetic";
inline constexpr std::string_view kCorpusUnicode = "corpus.unicode";
inline constexpr std::string_view kCorpusCoercibleValues = "corpus.coercible-values";
inline constexpr std::string_view kCorpusSentinelValues = "corpus.sentinel-values";
inline constexpr std::string_view kCorpusNamesInternational = "corpus.names-international";
inline constexpr std::string_view kUnicodeNormalization = "unicode.normalization";

// An unchangeable set of names. Copies share the names, so a set is cheap to
// pass around and safe to read from any thread.
class Set {
 public:
  Set() = default;

  // A new set holding this set's names and the given ones; this one is left
  // as it was.
  Set With(std::span<const Name> names) const;
  Set With(std::initializer_list<Name> names) const {
    return With(std::span<const Name>(names.begin(), names.size()));
  }

  bool Has(const Name& name) const;

  // The required names this set lacks, sorted by bytes. A name required twice
  // and lacking appears twice.
  std::vector<Name> Missing(std::span<const Name> required) const;
  std::vector<Name> Missing(std::initializer_list<Name> required) const {
    return Missing(std::span<const Name>(required.begin(), required.size()));
  }
  bool Covers(std::span<const Name> required) const { return Missing(required).empty(); }
  bool Covers(std::initializer_list<Name> required) const { return Missing(required).empty(); }

  // Every name of the set, sorted by bytes.
  const std::vector<Name>& Names() const;

 private:
  friend Set NewSet(std::span<const Name> names);
  explicit Set(std::shared_ptr<const std::vector<Name>> names) : names_(std::move(names)) {}

  std::shared_ptr<const std::vector<Name>> names_;  // sorted, no repeats; null when empty
};

// The set of the names given; a name given twice is present once.
Set NewSet(std::span<const Name> names);
inline Set NewSet(std::initializer_list<Name> names) {
  return NewSet(std::span<const Name>(names.begin(), names.size()));
}

// Whether the name is one of the thirty of the registry.
bool Known(const Name& name);

// The supplier the registry gives a name; empty for a name it does not know.
Supplier SupplierOf(const Name& name);

// The field-scoped names among those given, in the order given.
std::vector<Name> FieldScoped(std::span<const Name> names);
inline std::vector<Name> FieldScoped(std::initializer_list<Name> names) {
  return FieldScoped(std::span<const Name>(names.begin(), names.size()));
}

}  // namespace vesk::capability
