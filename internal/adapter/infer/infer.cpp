/*
 * Decides for each column of a table whether its sampled values prove a numbering scheme, and
 * builds the fields, findings, relations and rules of a Schema from that. From first narrows the
 * schemes to those with a check digit, then runs look on every column and falls back to the header
 * when no scheme was chosen. A second pass takes the columns that did get a scheme and searches
 * their neighbours for relations, from which the rules are made. Each finding carries a Basis
 * sentence giving the reason for the outcome, also when nothing was recognised.
 */
#include "internal/adapter/infer/infer.h"

#include <algorithm>
#include <unordered_map>

#include "internal/adapter/infer/relations.h"
#include "internal/adapter/unicode/unicode.h"
#include "internal/domain/capability/capability.h"
#include "internal/text/text.h"

namespace vesk::infer {

namespace {

using scheme = std::shared_ptr<const provider::Provider>;

// Folded headers that name a part of a person's name. The keys are in
// composed form, which folding brings every header to.
const std::unordered_map<std::string_view, std::string_view>& namedHeaders() {
  // Look-ups use the output of foldedHeader, so a new key must be lower-case and free of the
  // separators dropped there, or it can never match. "First_Name" folds to "firstname" and gives
  // "given". The views point at literals, which live as long as the program.
  static const std::unordered_map<std::string_view, std::string_view> named = {
      {"firstname", "given"},
      {"givenname", "given"},
      {"forename", "given"},
      {"middlename", "given"},
      {"imie", "given"},
      {"imi\xC4\x99", "given"},
      {"drugieimie", "given"},
      {"drugieimi\xC4\x99", "given"},
      {"lastname", "surname"},
      {"surname", "surname"},
      {"familyname", "surname"},
      {"nazwisko", "surname"},
      {"fullname", "full"},
      {"nameandsurname", "full"},
      {"firstandlastname", "full"},
      {"imi\xC4\x99inazwisko", "full"},
      {"imieinazwisko", "full"},
      {"nazwiskoiimi\xC4\x99", "full"},
      {"nazwiskoiimie", "full"},
      {"imi\xC4\x99nazwisko", "full"},
      {"imienazwisko", "full"},
      {"nazwiskoimi\xC4\x99", "full"},
      {"nazwiskoimie", "full"},
  };
  return named;
}

// Anything but "given" and "surname" reads as full names, so a new kind of part in namedHeaders
// needs a branch here too.
std::string_view namedAs(std::string_view part) {
  if (part == "given") return "given names";
  if (part == "surname") return "surnames";
  return "full names";
}

// Lower-cases and composes first, so that a letter written with a separate accent matches the
// composed keys, then drops spaces and the separators _ - . , and /. "Nazwisko / Imie" becomes
// "nazwiskoimie".
std::string foldedHeader(std::string_view header) {
  const std::string composed = unicode::Normalize(unicode::Form::NFC, text::ToLower(header));
  std::string out;
  out.reserve(composed.size());
  for (size_t i = 0; i < composed.size();) {
    const text::Rune r = text::DecodeRune(composed, i);
    // Bytes that are not valid UTF-8 are kept as they are, so a damaged header does not shrink
    // into a known one.
    const bool dropped = r.valid && (text::IsSpace(r.cp) || r.cp == '_' || r.cp == '-' || r.cp == '.' ||
                                     r.cp == ',' || r.cp == '/');
    if (!dropped) out.append(composed, i, static_cast<size_t>(r.len));
    i += static_cast<size_t>(r.len);
  }
  return out;
}

// The plural is made by adding "s", so the word must be one that forms it that way.
std::string counted(int64_t n, std::string_view word) {
  if (n == 1) return "1 " + std::string(word);
  return std::to_string(n) + " " + std::string(word) + "s";
}

std::string joinedIDs(std::span<const scheme> schemes, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < schemes.size(); ++i) {
    if (i > 0) out += sep;
    out += schemes[i]->ID();
  }
  return out;
}

// Keeps the schemes with a check digit, since accepting a value without one proves little. Null
// entries are dropped here, which lets the code below dereference without asking. Sorting by ID
// makes the wording of a Basis independent of the order the caller passed.
std::vector<scheme> selfCheckingOnly(std::span<const scheme> schemes) {
  std::vector<scheme> out;
  for (const scheme& s : schemes) {
    if (s == nullptr) continue;
    const auto caps = s->Capabilities();
    if (std::find(caps.begin(), caps.end(), capability::Name(capability::kIdentifierCheckDigit)) != caps.end()) {
      out.push_back(s);
    }
  }
  std::sort(out.begin(), out.end(), [](const scheme& a, const scheme& b) { return a->ID() < b->ID(); });
  return out;
}

// Tells whether the candidate declares itself a subset of every other accepting scheme. A provider
// that does not implement Narrower never qualifies. The declared schemes are compared by ID, while
// the candidate itself is skipped by pointer.
bool insideAllOthers(const scheme& candidate, std::span<const scheme> accepting) {
  const auto* narrower = provider::As<provider::Narrower>(*candidate);
  if (narrower == nullptr) return false;
  std::vector<std::string> wider;
  for (const auto& w : narrower->Within()) {
    if (w != nullptr) wider.emplace_back(w->ID());
  }
  for (const scheme& other : accepting) {
    if (other == candidate) continue;
    if (std::find(wider.begin(), wider.end(), other->ID()) == wider.end()) return false;
  }
  return true;
}

// The one accepting scheme inside all the others; null when none or several are.
scheme narrowestOf(std::span<const scheme> accepting) {
  scheme found;
  for (const scheme& c : accepting) {
    if (!insideAllOthers(c, accepting)) continue;
    // Two schemes that each declare themselves inside the other would both qualify; neither is
    // preferred then.
    if (found != nullptr) return nullptr;
    found = c;
  }
  return found;
}

// Starts from "string" and changes the type only when exactly one scheme can be named. The steps
// run from no values, through too few, to how many schemes accepted them all.
Finding look(const dataset::Sample& s, std::span<const scheme> schemes) {
  Finding f;
  f.Type = "string";
  if (s.NonEmpty == 0) {
    f.Basis = "the column holds no value at all, so nothing in it could confirm a numbering scheme";
    return f;
  }
  const auto sampled = static_cast<int64_t>(s.Values.size());
  // Has to come before the validators run: all_of is true for an empty list, so without these
  // early returns a column with nothing sampled would be accepted by every scheme.
  if (sampled < MinimumEvidence) {
    f.Basis = "it holds only " + counted(sampled, "value") + ", and recognising a numbering scheme takes at least " +
              std::to_string(MinimumEvidence) + ", since a few values can pass a check digit by chance";
    return f;
  }
  std::vector<scheme> accepting;
  for (const scheme& sc : schemes) {
    // One rejected value rules a scheme out, and all_of stops there, so a column with a single
    // mistyped number gets no scheme from this validator.
    const bool all = std::all_of(s.Values.begin(), s.Values.end(),
                                 [&](const std::string& v) { return sc->Validate(v).Valid; });
    if (all) accepting.push_back(sc);
  }
  // Keeps the sentence honest about how much was read: 40 sampled of 40 gives "40 values", 1000
  // sampled of 5000 gives "the first 1000 of 5000 values".
  const std::string howMany = sampled == s.NonEmpty
                                  ? counted(sampled, "value")
                                  : "the first " + std::to_string(sampled) + " of " + counted(s.NonEmpty, "value");
  if (accepting.empty()) {
    f.Basis = "no numbering scheme this build carries accepted " + howMany + " of this column";
    return f;
  }
  if (accepting.size() == 1) {
    f.Type = "identifier";
    f.Scheme = accepting[0]->ID();
    f.Basis = "every one of " + howMany + " of this column was accepted by the " + f.Scheme +
              " validator, and by no other scheme carrying a check digit";
    return f;
  }
  // Several schemes may accept the same values without contradiction when one is a subset of the
  // rest. If A, B and C accept and only A lists both B and C in Within, A is chosen and the Basis
  // names B and C as the wider ones.
  if (const scheme narrowest = narrowestOf(accepting)) {
    std::vector<scheme> wider;
    for (const scheme& a : accepting) {
      if (a != narrowest) wider.push_back(a);
    }
    const std::string n(narrowest->ID());
    f.Type = "identifier";
    f.Scheme = n;
    f.Basis = "every one of " + howMany + " of this column was accepted by the " + n + " validator and by " +
              joinedIDs(wider, " and by ") + ", and the definition of " + n + " puts every one of its values inside " +
              joinedIDs(wider, " and ") + " as well, so the narrower " + n + " was chosen";
    return f;
  }
  // The tie leaves Type as "string" and Scheme empty, so From treats the column like any other
  // without a scheme: its header is consulted and no relation starts from it.
  f.Basis = howMany + " of this column were accepted by " + joinedIDs(accepting, " and by ") +
            " alike, so no scheme was chosen";
  return f;
}

}  // namespace

// A Schema describes one table, so any other entity name gets an empty list rather than an error.
std::vector<recipe::FieldInfo> Schema::FieldsOf(std::string_view entity) const {
  if (entity != entity_) return {};
  return fields_;
}

std::vector<recipe::Rule> Schema::RulesOf(std::string_view entity) const {
  if (entity != entity_) return {};
  return rules_;
}

fault::Result<Schema> From(const dataset::Table& table, std::span<const dataset::Sample> samples,
                           std::span<const std::shared_ptr<const provider::Provider>> schemes, corrupt::Halt& stop) {
  const std::vector<scheme> checking = selfCheckingOnly(schemes);
  sampleIndex bySample;
  // The index points into the caller's samples, which must stay in place until From returns. A
  // later sample for the same field replaces an earlier one.
  for (const dataset::Sample& s : samples) bySample[s.Field] = &s;

  Schema out;
  out.entity_ = table.Entity;
  out.findings_.reserve(table.Columns.size());
  out.fields_.reserve(table.Columns.size());
  // Stands in for a column without a sample, so that every column of the table still gets a
  // finding and a field.
  const dataset::Sample none;
  for (const std::string& column : table.Columns) {
    // Asked before each column because validating a whole sample against every scheme is the slow
    // part. A stop returns the error and discards the partly built schema.
    if (auto s = stop.Stopped(); !s) return fault::Fail(std::move(s.error()));
    const auto it = bySample.find(column);
    Finding f = look(it != bySample.end() ? *it->second : none, checking);
    f.Field = column;
    // The header is only a hint, so it is used when the values proved nothing. It sets the name
    // part and extends the Basis but leaves the type at "string".
    if (f.Scheme.empty()) {
      const auto& named = namedHeaders();
      if (auto part = named.find(foldedHeader(column)); part != named.end()) {
        f.NamePart = std::string(part->second);
        f.Basis += ", and its header is one this build reads as naming " + std::string(namedAs(part->second));
      }
    }
    // The field copies from the finding, so it must be filled before the finding is moved away
    // below. Both lists end up in the order of the table's columns.
    recipe::FieldInfo info;
    info.Name = column;
    info.Type = f.Type;
    info.Scheme = f.Scheme;
    info.NamePart = f.NamePart;
    out.fields_.push_back(std::move(info));
    out.findings_.push_back(std::move(f));
  }

  // Holds plain pointers; the shared pointers in checking keep the providers alive until the end
  // of the function.
  std::unordered_map<std::string_view, const provider::Provider*> byID;
  for (const scheme& s : checking) byID.emplace(s->ID(), s.get());
  // Built once from all columns and samples, then shared by every search below.
  const neighbourhood around = neighbourhoodOf(table.Columns, bySample);
  for (const Finding& f : out.findings_) {
    // Only a column with a chosen scheme can start a relation, because the search needs the
    // provider that understands its values.
    if (f.Scheme.empty()) continue;
    if (auto s = stop.Stopped(); !s) return fault::Fail(std::move(s.error()));
    const auto it = byID.find(f.Scheme);
    if (it == byID.end()) continue;
    auto found = relationsOf(f.Field, *it->second, around, bySample);
    out.relations_.insert(out.relations_.end(), std::make_move_iterator(found.begin()),
                          std::make_move_iterator(found.end()));
  }
  // Rules are derived after the loop, when the relations of all columns have been collected.
  out.rules_ = rulesOf(out.relations_);
  return out;
}

// The sentences are fixed and do not depend on a table. They have to be kept in step with the code
// above: the entry on names mirrors namedHeaders, and the one on relations mirrors what
// relationsOf can find.
std::vector<std::string> NotInferred() {
  return {
      "maximum length, because the longest value in a file is not a declared limit",
      "required columns, because a column with no blanks in it was not declared to need one",
      "uniqueness, because values that happen not to repeat were not declared unique",
      "the set of allowed values of an enumerated column, which a file never carries",
      "the primary key, and with it every defect about the identity of a record",
      "relations between columns beyond the date and the gender a numbering scheme encodes, which are the only "
      "two a value can prove without being told",
      "relations between tables, because one file is one table",
      "people's names, except in a column whose header is a common English or Polish word for a given name, a "
      "surname or a full name, such as first_name, nazwisko or full_name",
      "numeric, date and postal column types, because a column of digits is not a column of numbers",
  };
}

}  // namespace vesk::infer
