// The catalog built into the program: what the rest of the system relies on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/domain/capability/capability.h"

namespace vesk::catalogyaml {
namespace {

using ::testing::ElementsAreArray;

// A helper that returns a value cannot use ASSERT, so a failed load is recorded and an empty
// catalog handed back. The test then goes on, and its own checks fail as well.
catalog::Catalog MustLoad() {
  auto got = Load();
  EXPECT_TRUE(got.has_value()) << got.error().Text();
  return got ? *got : catalog::Catalog{};
}

// Identifiers in the order the file writes them, read from its text.
std::vector<std::string> FileOrder() {
  // Searches the raw text instead of asking the catalog, which gives an order independent of the
  // parser. The marker fits only entries at two spaces of indent whose first key is id; one
  // written otherwise is missed and shows up as a wrong count in LoadsWithoutAProblem.
  std::vector<std::string> out;
  const std::string_view marker = "\n  - id: ";
  for (size_t at = embedded.find(marker); at != std::string_view::npos; at = embedded.find(marker, at + 1)) {
    const size_t from = at + marker.size();
    // Takes everything up to the line end as the identifier, so quotes or a comment on that line
    // would become part of it and the later Lookup would not find it.
    out.emplace_back(embedded.substr(from, embedded.find('\n', from) - from));
  }
  return out;
}

// Puts the kind in front of each number, so that int 1 and float 1.000000 differ in the table
// although both mean one. std::visit needs an overload for each kind a Value can hold; a new kind
// that fits none of them stops the build here.
std::string Shown(const catalog::Value& v) {
  struct {
    std::string operator()(std::monostate) const { return "none"; }
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(int64_t i) const { return "int " + std::to_string(i); }
    std::string operator()(uint64_t u) const { return "uint " + std::to_string(u); }
    // std::to_string writes six decimals: 0.75 becomes 0.750000 and -37.63 becomes -37.630000. The
    // table lines have to be written that way, and a difference beyond the sixth decimal does not
    // show.
    std::string operator()(double d) const { return "float " + std::to_string(d); }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
  } show;
  return std::visit(show, v);
}

// No items give an empty text, which the table shows as two bars side by side or a line ending in
// a bar.
std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : ", ") + x;
  return s;
}

TEST(Embedded, LoadsWithoutAProblem) {
  const catalog::Catalog c = MustLoad();
  EXPECT_EQ(c.Version(), "0.1");
  EXPECT_EQ(c.Status(), "draft");
  // The number of entries is fixed here, in the checks below and through the table, so adding or
  // removing one means changing them together.
  EXPECT_EQ(c.Len(), 52u);
  const auto ids = c.IDs();
  // ASSERT, because front() and back() on an empty vector are undefined; after a failed load the
  // list would be empty.
  ASSERT_EQ(ids.size(), 52u);
  // IDs() is expected in alphabetical order, not file order: "L0.bom" sorts before "L0.encoding",
  // and UNI comes after REV, while the file begins with L0.encoding.wrong_charset and ends with a
  // REV entry.
  EXPECT_EQ(ids.front(), "L0.bom.unexpected");
  EXPECT_EQ(ids.back(), "UNI.zero_width.space");
  const auto order = FileOrder();
  ASSERT_EQ(order.size(), 52u);
  EXPECT_EQ(order.front(), "L0.encoding.wrong_charset");
  EXPECT_EQ(order.back(), "REV.amount.negative_legal");
  // FileOrder cuts at the newline and the block search further down expects bare newlines, so a
  // carriage return would stick to identifiers and break both.
  EXPECT_TRUE(embedded.find('\r') == std::string_view::npos) << "LF line ends only";
}

TEST(Embedded, LoadGivesAFreshEqualCatalogEachTime) {
  const catalog::Catalog a = MustLoad(), b = MustLoad();
  EXPECT_EQ(a.IDs(), b.IDs());
  // Looks at this entry because it is the one that carries a limitation, as ProseKeepsTheRules
  // demands; with another, two empty texts would be compared.
  EXPECT_EQ(a.Lookup("L3.range.unassigned")->Limitation, b.Lookup("L3.range.unassigned")->Limitation);
}

TEST(Embedded, CountsByLayerExpectationAndConfidence) {
  const catalog::Catalog c = MustLoad();
  // A count is created when its name first turns up, so comparing whole maps also catches a
  // misspelt or new name, not just a wrong number.
  std::map<std::string, int> layers, expectations, confidences;
  int reversible = 0, anyProvider = 0;
  std::set<std::string> required, fieldTypes, formats;
  for (const catalog::Entry& e : c.Entries()) {
    ++layers[e.Layer];
    ++expectations[e.Expectation];
    ++confidences[e.Confidence];
    // Adds 1 for true and 0 for false.
    reversible += e.Reversible;
    // Counts only entries whose provider list is exactly any. A list with any next to a named
    // provider would not count.
    anyProvider += e.AppliesTo.Providers == std::vector<std::string>{"any"};
    for (const auto& r : e.Requires) required.insert(r.Text());
    fieldTypes.insert(e.AppliesTo.FieldTypes.begin(), e.AppliesTo.FieldTypes.end());
    formats.insert(e.AppliesTo.Formats.begin(), e.AppliesTo.Formats.end());
    EXPECT_FALSE(e.Requires.empty()) << e.ID;
    EXPECT_LE(e.Parameters.size(), 2u) << e.ID;
    // The part of the identifier before the first dot has to repeat the layer: "L2.string.empty"
    // gives "L2".
    EXPECT_EQ(e.ID.substr(0, e.ID.find('.')), e.Layer) << e.ID;
  }
  // The three groupings each add up to the 52 entries: the layers as 5+5+9+7+7+6+6+7, the
  // expectations as 37+13+2 and the confidences as 24+28. Moving an entry from one group to
  // another changes two numbers.
  EXPECT_EQ(layers, (std::map<std::string, int>{
                        {"L0", 5}, {"L1", 5}, {"L2", 9}, {"L3", 7}, {"L4", 7}, {"L5", 6}, {"UNI", 6}, {"REV", 7}}));
  EXPECT_EQ(expectations, (std::map<std::string, int>{{"rejection", 37}, {"acceptance", 13}, {"warning", 2}}));
  EXPECT_EQ(confidences, (std::map<std::string, int>{{"hard", 24}, {"soft", 28}}));
  // All entries but one; the next line names the exception, so another entry losing the mark
  // cannot take its place unnoticed.
  EXPECT_EQ(reversible, 51);
  EXPECT_FALSE(c.Lookup("L0.file.truncated")->Reversible);
  // The other 8 entries name their providers, such as PL.pesel or US.ssn.
  EXPECT_EQ(anyProvider, 44);
  EXPECT_EQ(required.size(), 30u);
  EXPECT_EQ(fieldTypes, (std::set<std::string>{"string", "identifier", "none", "decimal", "date", "email", "integer",
                                                "datetime", "money", "postal_code", "any", "enum", "percentage"}));
  EXPECT_EQ(formats, (std::set<std::string>{"any", "csv", "json", "txt", "xml", "xlsx", "jsonl"}));
  // Asking for a layer without entries gives an empty list and no failure.
  EXPECT_TRUE(c.InLayer("SEC").empty());
}

// Every value the rest of the system relies on, one line per entry in file
// order: identifier | expectation | confidence | field types | formats |
// providers | parameters with defaults | requires.
TEST(Embedded, EveryEntryCarriesTheValuesOfTheTable) {
  // An entry without parameters keeps its place as an empty field, so "any||output.bom-control"
  // reads as provider any, no parameters, one requirement. Order inside the lists counts too:
  // "csv, json" and "json, csv" are different lines.
  const std::vector<std::string> want = {
      "L0.encoding.wrong_charset|rejection|hard|none|csv, json, xml, txt|any|target_charset=\"windows-1250\"; declared_charset=\"utf-8\"|output.charset-control",
      "L0.eol.mixed|rejection|soft|none|csv, json, xml, txt|any|ratio=float 0.500000|output.line-ending-control",
      "L0.file.truncated|rejection|hard|none|csv, json, xml, xlsx, txt|any|cut_at=float 0.750000; split_character=true|output.byte-level-write",
      "L0.byte.nul_injected|rejection|hard|string|csv, json, xml, txt|any|position=\"middle\"|output.byte-level-write",
      "L0.bom.unexpected|rejection|soft|none|csv, json, xml, txt|any||output.bom-control",
      "L1.csv.ragged_row|rejection|hard|none|csv|any|delta=int 1|format.csv",
      "L1.csv.unescaped_quote|rejection|hard|string|csv|any||format.csv",
      "L1.csv.wrong_delimiter|rejection|hard|none|csv|any|delimiter=\";\"|format.csv",
      "L1.json.unclosed_brace|rejection|hard|none|json, jsonl|any|depth=\"outermost\"|format.json",
      "L1.json.duplicate_key|warning|soft|any|json, jsonl|any|second_value=none|format.json",
      "L2.string.exceeds_maxlength|rejection|hard|string|any|any|overshoot=int 1; unit=\"characters\"|schema.max-length",
      "L2.string.empty|rejection|soft|string|any|any||schema.required-fields",
      "L2.type.string_in_numeric|rejection|hard|integer, decimal|any|any|value=\"n/a\"|schema.field-type",
      "L2.enum.outside_set|rejection|hard|enum|any|any|value=\"UNKNOWN\"|schema.enum-values",
      "L2.date.impossible|rejection|hard|date, datetime|any|any|kind=\"day_out_of_month\"|date.arithmetic",
      "L2.date.wrong_format|rejection|hard|date, datetime|any|any|format=\"MM/DD/YYYY\"|date.arithmetic",
      "L2.number.comma_decimal_separator|rejection|soft|decimal|csv, json, xml, txt|any||schema.field-type",
      "L2.coercion.text_to_date|acceptance|soft|string, identifier, enum|csv, xlsx, txt|any|shape=\"month_abbreviation\"|corpus.coercible-values",
      "L2.coercion.text_to_number|acceptance|soft|string, identifier, postal_code|csv, xlsx, txt|any|leading_zeros=int 1|corpus.coercible-values",
      "L3.checksum.off_by_one|rejection|hard|identifier|any|PL.pesel, PL.nip, PL.regon, PL.id_card, US.aba, iban, vin, imei, ean, isbn, card|position=\"last\"|identifier.check-digit",
      "L3.checksum.transposed_digits|rejection|hard|identifier|any|PL.pesel, PL.nip, PL.regon, PL.id_card, US.aba, iban, vin, imei, ean, isbn, card|position=\"random\"|identifier.check-digit",
      "L3.national_id.impossible_date|rejection|hard|identifier|any|PL.pesel|kind=\"day_out_of_month\"|identifier.check-digit, identifier.encodes-date, date.arithmetic",
      "L3.date.future_birthdate|rejection|soft|date|any|any|offset_days=int 1|date.arithmetic",
      "L3.currency.wrong_scale|rejection|hard|money|any|any|scale=int 3|currency.minor-units",
      "L3.range.unassigned|rejection|soft|identifier|any|US.ssn, US.aba|target=\"structurally_never_issued\"|identifier.unassigned-target",
      "L3.sentinel.placeholder_value|warning|soft|date, datetime, postal_code, string, identifier|any|any|kind=\"by_field_type\"|schema.field-type, corpus.sentinel-values",
      "L4.coherence.national_id_vs_birthdate|rejection|soft|identifier|any|PL.pesel|drift_years=int 5|identifier.check-digit, identifier.encodes-date, schema.field-relations",
      "L4.coherence.national_id_vs_gender|rejection|soft|identifier|any|PL.pesel||identifier.check-digit, identifier.encodes-gender, schema.field-relations",
      "L4.coherence.postal_vs_city|rejection|soft|postal_code|any|PL.postal, US.postal||reference.postal-to-place",
      "L4.order.dates_reversed|rejection|soft|date, datetime|any|any|gap_days=int 1|date.arithmetic, schema.field-relations",
      "L4.sum.invoice_total_mismatch|rejection|soft|money|any|any|delta=float 0.010000|schema.field-relations, currency.minor-units",
      "L4.range.discount_over_100|rejection|soft|decimal, percentage|any|any|value=int 120|schema.field-type",
      "L4.coherence.declared_rule|rejection|soft|any|any|any|rule=\"first_declared\"|schema.field-relations",
      "L5.fk.orphan|rejection|hard|identifier, integer|any|any||relation.foreign-key",
      "L5.pk.duplicate|rejection|hard|identifier, integer|any|any||key.primary",
      "L5.unique.case_collision|rejection|soft|string, email|any|any||key.unique",
      "L5.entity.near_duplicate|rejection|soft|string, identifier|any|any|differing_field=\"middle_name\"|key.primary, corpus.names-international",
      "L5.aggregate.mismatch|rejection|soft|money, decimal, integer|any|any|delta=float 0.010000|schema.field-relations, currency.minor-units",
      "L5.cardinality.violated|rejection|soft|none|any|any|target=\"child\"|relation.foreign-key",
      "UNI.emoji.basic|acceptance|soft|string|any|any|position=\"end\"|corpus.unicode",
      "UNI.emoji.zwj_sequence|acceptance|soft|string|any|any||corpus.unicode",
      "UNI.zero_width.space|rejection|soft|string, email|any|any|position=\"middle\"|corpus.unicode",
      "UNI.normalization.nfc_vs_nfd|acceptance|hard|string, email|any|any|form=\"NFD\"|unicode.normalization",
      "UNI.normalization.non_idempotent|rejection|soft|string, email|any|any||unicode.normalization, corpus.unicode",
      "UNI.case.turkish_dotless_i|acceptance|soft|string|any|any||corpus.unicode",
      "REV.email.plus_addressing|acceptance|hard|email|any|any|tag=\"shop\"|provider.email",
      "REV.name.apostrophe|acceptance|hard|string|any|any||corpus.names-international, schema.surname",
      "REV.name.diacritics|acceptance|hard|string|any|any||corpus.names-international, schema.person-name",
      "REV.name.null_surname|acceptance|hard|string|any|any||corpus.names-international, schema.surname",
      "REV.name.cjk|acceptance|hard|string|any|any||corpus.names-international, schema.person-name",
      "REV.identifier.reserved_range|acceptance|soft|identifier|any|US.ssn||identifier.reserved-range",
      "REV.amount.negative_legal|acceptance|soft|money, decimal|any|any|value=float -37.630000|schema.field-type, currency.minor-units",
  };
  const catalog::Catalog c = MustLoad();
  std::vector<std::string> got;
  // Goes by the file's order and not by IDs(), which is sorted, so that the lines meet those of
  // the table one by one.
  for (const std::string& id : FileOrder()) {
    const auto e = c.Lookup(id);
    if (!e) {
      // An identifier seen in the text but not in the catalog becomes a line of its own, so the
      // comparison names it and the remaining entries are still checked.
      got.push_back(id + ": missing");
      continue;
    }
    std::vector<std::string> params, needs;
    for (const auto& p : e->Parameters) params.push_back(p.Name + "=" + Shown(p.Default));
    for (const auto& r : e->Requires) needs.push_back(r.Text());
    std::string line = e->ID + "|" + e->Expectation + "|" + e->Confidence + "|" + Joined(e->AppliesTo.FieldTypes) + "|" +
                       Joined(e->AppliesTo.Formats) + "|" + Joined(e->AppliesTo.Providers) + "|";
    // Parameters are parted by a semicolon and the other lists by a comma, which keeps
    // "cut_at=float 0.750000; split_character=true" readable as two parameters.
    for (size_t i = 0; i < params.size(); ++i) line += (i ? "; " : "") + params[i];
    got.push_back(line + "|" + Joined(needs));
  }
  EXPECT_THAT(got, ElementsAreArray(want));
}

TEST(Embedded, ProseKeepsTheRules) {
  const catalog::Catalog c = MustLoad();
  // The exact set of entries without a note. It is checked both ways below: an entry outside it
  // must have a note, and one inside it must have none, so giving such an entry a note means
  // taking it out of here.
  const std::set<std::string> withoutNote = {"L1.csv.ragged_row", "L1.json.unclosed_brace", "L2.type.string_in_numeric",
                                             "L2.enum.outside_set", "L5.pk.duplicate"};
  for (const catalog::Entry& e : c.Entries()) {
    EXPECT_FALSE(e.Summary.empty()) << e.ID;
    // Damage that leaves the value unchanged would show nothing, so the two sides must differ,
    // even if only by an invisible character.
    EXPECT_NE(e.Example.Before, e.Example.After) << e.ID;
    EXPECT_EQ(e.Example.Note.empty(), withoutNote.contains(e.ID)) << e.ID;
    for (const auto& p : e.Parameters) EXPECT_FALSE(p.Description.empty()) << e.ID << " " << p.Name;
    // One entry alone carries a condition and a limitation. The comparisons with special require
    // both texts there and forbid them everywhere else.
    const bool special = e.ID == "L3.range.unassigned";
    EXPECT_EQ(!e.ApplicabilityCondition.empty(), special) << e.ID;
    EXPECT_EQ(!e.Limitation.empty(), special) << e.ID;
    for (const std::string& v : {e.Example.Before, e.Example.After}) {
      // Any example value with an @ is taken for an email address, and all that follows the first
      // @ for its domain. Text after the address would therefore fail the check.
      if (const size_t at = v.find('@'); at != std::string::npos) {
        // A copy, because the zero width space is cut out of it. That character takes 3 bytes in
        // UTF-8, hence the erase length; the value itself stays whole for the failure message.
        std::string domain = v.substr(at + 1);
        // The zero width space damage stands inside the domain.
        if (const size_t zw = domain.find("\u200B"); zw != std::string::npos) domain.erase(zw, 3);
        // Both domains are reserved for examples, so no address in the catalog can belong to a
        // real mailbox.
        EXPECT_TRUE(domain == "example.com" || domain == "example.org") << e.ID << ": " << v;
      }
    }
  }
  // Escapes in the examples read as the characters they stand for.
  EXPECT_EQ(c.Lookup("L0.byte.nul_injected")->Example.After, std::string("An\0na", 5));
  // Here the escape must turn into a single character beyond the 16-bit range. The check before it
  // passes the length 5 because a plain C string would end at the NUL and compare only "An".
  EXPECT_EQ(c.Lookup("UNI.emoji.basic")->Example.After, "Anna\U0001F642");
  // Examples are written in double quotes, whatever kind of value they hold.
  for (const std::string_view key : {"      before: ", "      after: "}) {
    // Works on the raw text, since the quotes are gone once it is parsed. Six spaces of indent fit
    // the keys of an example written in block style. Without quotes a value such as 42 would be
    // read as a number, which parse refuses for before and after.
    for (size_t at = embedded.find(key); at != std::string_view::npos; at = embedded.find(key, at + 1))
      EXPECT_EQ(embedded[at + key.size()], '"') << embedded.substr(at, 40);
  }
  // The capabilities block names each required capability with the
  // registry's supplier.
  std::set<std::string> required;
  // A set, because many entries share a requirement: currency.minor-units, for one, is needed by
  // several, and each name has to be looked up just once.
  for (const catalog::Entry& e : c.Entries())
    for (const auto& r : e.Requires) required.insert(r.Text());
  for (const std::string& name : required) {
    // The search wants this exact layout: the name at two spaces, then supplied_by as the first
    // key at four spaces, unquoted. Since the supplier comes from capability::SupplierOf, changing
    // it in the registry means changing the YAML text too.
    const std::string block = "\n  " + name + ":\n    supplied_by: " + capability::SupplierOf(name) + "\n";
    EXPECT_NE(embedded.find(block), std::string_view::npos) << name;
  }
}

}  // namespace
}  // namespace vesk::catalogyaml
