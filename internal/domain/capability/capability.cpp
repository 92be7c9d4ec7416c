/*
 * Answers questions about capability names by looking them up in one fixed table, and builds
 * immutable sorted sets of names. Find is the single way into the table: the name wordings, Known,
 * SupplierOf and FieldScoped all go through it and treat a null result as an unknown name. Sets
 * don't consult the table, so they hold unknown names as readily as known ones. NewSet establishes
 * the sorted, repeat-free order that Has depends on, and With goes back through NewSet to keep it.
 */
#include "internal/domain/capability/capability.h"

#include <algorithm>
#include <array>

namespace vesk::capability {
namespace {

// A row of the registry. Its views must point at text that outlives the program's use of the
// table, which the literals and constants below do.
struct Entry {
  std::string_view name;
  std::string_view supplier;
  // Decides how words is read: true means it is only the tail of a phrase that Name::Words
  // completes with "a column ", false means it stands alone.
  bool field_scoped;
  // Column words for a field-scoped name, run words for the others.
  std::string_view words;
};

// The size must equal the number of rows. With fewer rows, the leftover elements would be
// value-initialised with an empty name, and Find("") would then match one of them. Names must also
// differ, since Find stops at the first match.
constexpr std::array<Entry, 30> kRegistry{{
    {kOutputCharsetControl, "writer", false,
     "a way to write the file in a character encoding other than the one it declares"},
    {kOutputLineEndingControl, "writer", false, "a way to choose the line ending of each line"},
    {kOutputByteLevelWrite, "writer", false, "a way to write bytes that are not valid text"},
    {kOutputBOMControl, "writer", false, "a way to add or remove a byte order mark"},
    {kFormatCSV, "writer", false, "output written as CSV"},
    {kFormatJSON, "writer", false, "output written as JSON"},
    {kSchemaFieldType, "schema", false, "a declared type for every column"},
    {kSchemaMaxLength, "schema", true, "with a declared maximum length"},
    {kSchemaEnumValues, "schema", true, "with a declared list of allowed values"},
    {kSchemaRequiredFields, "schema", true, "declared as required"},
    {kSchemaFieldRelations, "schema", false, "columns bound by a rule (such as two dates in order)"},
    {kSchemaPersonName, "schema", true, "known to hold people's names"},
    {kSchemaSurname, "schema", true, "known to hold surnames"},
    {kRelationForeignKey, "schema", false, "a table that points at another table"},
    {kKeyPrimary, "schema", false, "a table with a declared primary key"},
    {kKeyUnique, "schema", true, "declared as unique"},
    {kIdentifierCheckDigit, "provider", false, "an identifier with a check digit (such as a PESEL)"},
    {kIdentifierEncodesDate, "provider", false, "an identifier that encodes a date (such as a PESEL)"},
    {kIdentifierEncodesGender, "provider", false, "an identifier that encodes a gender (such as a PESEL)"},
    {kIdentifierReservedRange, "provider", false,
     "an identifier with a block that is never issued (such as an EAN barcode number)"},
    {kIdentifierUnassignedTarget, "provider", false,
     "an identifier with a block nobody is assigned (such as an ABA routing number)"},
    {kReferencePostalToPlace, "provider", false, "a list of which postal codes belong to which places"},
    {kProviderEmail, "provider", false, "e-mail addresses made by this tool"},
    {kCurrencyMinorUnits, "provider", false, "amounts of money in a currency this tool knows"},
    {kDateArithmetic, "provider", false,
     "dates worked out from a reference point (such as business days and leap days)"},
    {kCorpusUnicode, "corpus", false, "a set of Unicode characters (such as emoji and invisible characters)"},
    {kCorpusCoercibleValues, "corpus", false,
     "a set of values that spreadsheets turn into another type on sight"},
    {kCorpusSentinelValues, "corpus", false, "a set of placeholder values (such as an all nines postal code)"},
    {kCorpusNamesInternational, "corpus", false, "a set of real names from many scripts"},
    {kUnicodeNormalization, "engine", false, "a way to write text in another Unicode normalisation form"},
}};

// Thirty entries: a walk is as quick as any index and needs no start-up work.
const Entry* Find(std::string_view name) {
  // The comparison is exact, so case and stray spaces matter. The returned pointer refers into the
  // static table and needs no owner.
  for (const Entry& e : kRegistry)
    if (e.name == name) return &e;
  return nullptr;
}

// Names() returns a reference, so a set with a null pointer needs a vector that outlives the call.
// This one is shared by every such set.
const std::vector<Name>& Empty() {
  static const std::vector<Name> empty;
  return empty;
}

}  // namespace

std::string Name::Words() const {
  // For "key.unique" the row holds "declared as unique", which becomes "a column declared as
  // unique"; "format.csv" gives its words unchanged.
  const Entry* e = Find(text_);
  if (e == nullptr) return text_;
  if (e->field_scoped) return "a column " + std::string(e->words);
  return std::string(e->words);
}

std::string Name::ColumnWords() const {
  const Entry* e = Find(text_);
  // An unknown name and a known one that isn't field-scoped both give empty text, so a caller
  // can't tell them apart here; Known can.
  if (e == nullptr || !e->field_scoped) return {};
  return std::string(e->words);
}

Set NewSet(std::span<const Name> names) {
  // No names gives the null form, so an empty set built here equals a default one in
  // representation and allocates nothing.
  if (names.empty()) return Set();
  std::vector<Name> sorted(names.begin(), names.end());
  // Sorting has to come before unique, which drops only neighbouring equals: {b, a, b} becomes {a,
  // b, b} and then {a, b}.
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  return Set(std::make_shared<const std::vector<Name>>(std::move(sorted)));
}

Set Set::With(std::span<const Name> names) const {
  // Works on a copy because the vector behind names_ may be shared with other sets. Overlap is
  // left to NewSet: {a} with {b, a} is gathered as {a, b, a} and ends as {a, b}.
  std::vector<Name> all(Names());
  all.insert(all.end(), names.begin(), names.end());
  return NewSet(all);
}

bool Set::Has(const Name& name) const {
  const std::vector<Name>& names = Names();
  // Valid only while the names are sorted by the same operator that Name defines; unsorted names
  // would be missed without any error.
  return std::binary_search(names.begin(), names.end(), name);
}

std::vector<Name> Set::Missing(std::span<const Name> required) const {
  std::vector<Name> missing;
  for (const Name& n : required)
    if (!Has(n)) missing.push_back(n);
  // Sorted but not passed through unique, so repeats in required survive into the result.
  std::sort(missing.begin(), missing.end());
  return missing;
}

const std::vector<Name>& Set::Names() const { return names_ ? *names_ : Empty(); }

bool Known(const Name& name) { return Find(name.Text()) != nullptr; }

Supplier SupplierOf(const Name& name) {
  const Entry* e = Find(name.Text());
  // An empty result means unknown, which works because no row has an empty supplier.
  return e == nullptr ? Supplier() : Supplier(e->supplier);
}

std::vector<Name> FieldScoped(std::span<const Name> names) {
  std::vector<Name> scoped;
  for (const Name& n : names) {
    const Entry* e = Find(n.Text());
    // Unknown names are dropped along with the known ones that aren't field-scoped, and repeats
    // are kept.
    if (e != nullptr && e->field_scoped) scoped.push_back(n);
  }
  return scoped;
}

}  // namespace vesk::capability
