/*
 * Validates catalog entries and builds an immutable catalog from them, or refuses the lot. New
 * gathers problems from the catalog's own fields, from repeated identifiers and from
 * Entry::problems, which runs the identity, verdict and shape checks in turn. A single problem
 * yields the empty catalog, so the reading methods can rely on entries that passed. Those methods
 * read shared data that is not altered after construction, and treat a null pointer as a catalog
 * with nothing in it.
 */
#include "internal/domain/catalog/catalog.h"

#include <algorithm>
#include <array>
#include <set>

#include "internal/text/text.h"

namespace vesk::catalog {
namespace {

// The closed word lists behind the Known functions. Matching is exact, and an added word needs the
// array size raised with it.
constexpr std::array<std::string_view, 9> kLayers{"L0", "L1", "L2", "L3", "L4", "L5", "SEC", "UNI", "REV"};
constexpr std::array<std::string_view, 3> kExpectations{"rejection", "acceptance", "warning"};
constexpr std::array<std::string_view, 2> kConfidences{"hard", "soft"};

template <size_t N>
bool OneOf(const std::array<std::string_view, N>& words, std::string_view s) {
  return std::find(words.begin(), words.end(), s) != words.end();
}

// Text that trims to nothing counts as missing, so a field of spaces doesn't pass as filled in.
bool Blank(std::string_view s) { return text::TrimSpace(s).empty(); }

std::string Of(const Entry& e, std::string_view rest) { return e.ID + ": " + std::string(rest); }

void IdentityProblems(const Entry& e, std::vector<std::string>& out) {
  if (!KnownLayer(e.Layer)) {
    out.push_back(Of(e, "layer " + text::Quote(e.Layer) + " is not one this build knows"));
    // Stops here because the prefix test below is only meaningful against a known layer; the
    // summary isn't looked at either in this case.
    return;
  }
  // The point is part of the prefix: with layer "L1", "L1.topic.name" passes while
  // "L10.topic.name" doesn't, though it also starts with "L1".
  if (!e.ID.starts_with(e.Layer + ".")) {
    out.push_back(Of(e, "the identifier does not begin with its own layer " + text::Quote(e.Layer)));
  }
  if (Blank(e.Summary)) out.push_back(Of(e, "no summary, so no surface can say what it does"));
}

void VerdictProblems(const Entry& e, std::vector<std::string>& out) {
  if (!KnownExpectation(e.Expectation)) {
    out.push_back(
        Of(e, "expectation " + text::Quote(e.Expectation) + " is not one of rejection, acceptance or warning"));
  }
  if (!KnownConfidence(e.Confidence)) {
    out.push_back(Of(e, "confidence " + text::Quote(e.Confidence) + " is neither hard nor soft"));
  }
  // Either text is enough: a soft entry with an example note and no applicability condition
  // passes. Hard entries aren't asked for one.
  if (e.Confidence == "soft" && Blank(e.Example.Note) && Blank(e.ApplicabilityCondition)) {
    out.push_back(Of(e, "soft confidence with nothing saying what the reaction depends on"));
  }
}

void ShapeProblems(const Entry& e, std::vector<std::string>& out) {
  const std::pair<std::string_view, const std::vector<std::string>*> dimensions[] = {
      {"field_types", &e.AppliesTo.FieldTypes},
      {"formats", &e.AppliesTo.Formats},
      {"providers", &e.AppliesTo.Providers},
  };
  for (const auto& [name, list] : dimensions) {
    // An empty list is refused so that the author of an entry must write "any", "none" or actual
    // names. The Covers methods would otherwise quietly answer false for it.
    if (list->empty()) {
      out.push_back(Of(e, "applies_to." + std::string(name) + " is empty, and any and none mean different things"));
    }
  }
  for (const auto& p : e.Parameters) {
    if (Blank(p.Name)) {
      // A nameless parameter gets only this message, since the one about its description
      // identifies the parameter by name.
      out.push_back(Of(e, "a parameter carries no name"));
    } else if (Blank(p.Description)) {
      out.push_back(Of(e, "parameter " + text::Quote(p.Name) + " carries no description"));
    }
  }
  for (const auto& name : e.Requires) {
    // Ties entries to the capability registry: a misspelt requirement is caught when the catalog
    // is built.
    if (!capability::Known(name)) {
      out.push_back(Of(e, "requires " + text::Quote(name.Text()) + ", which no supplier in this build brings"));
    }
  }
}

}  // namespace

bool KnownLayer(std::string_view layer) { return OneOf(kLayers, layer); }
bool KnownExpectation(std::string_view expectation) { return OneOf(kExpectations, expectation); }
bool KnownConfidence(std::string_view confidence) { return OneOf(kConfidences, confidence); }

bool Entry::CoversFieldType(std::string_view fieldType) const {
  // Order matters. For {"text", "none", "date"}, "text" is covered, while "date" reaches "none"
  // first and isn't. Asking for "none" itself gives false unless "any" stands earlier.
  for (const auto& word : AppliesTo.FieldTypes) {
    if (word == kAny) return true;
    if (word == kNone) return false;
    if (word == fieldType) return true;
  }
  return false;
}

bool Entry::CoversProvider(std::string_view id) const {
  // Here "none" has no special meaning and doesn't end the walk; only "any" or an equal identifier
  // gives true.
  for (const auto& word : AppliesTo.Providers) {
    if (word == kAny || word == id) return true;
  }
  return false;
}

std::vector<std::string> Entry::problems() const {
  std::vector<std::string> out;
  if (Blank(ID)) {
    out.push_back("an entry carries no identifier, so nothing can refer to it");
    // The later messages all start with the identifier, so without one this is the only problem
    // reported for the entry.
    return out;
  }
  IdentityProblems(*this, out);
  VerdictProblems(*this, out);
  ShapeProblems(*this, out);
  if (Blank(Example.Before)) out.push_back(Of(*this, "the example has no before value to damage"));
  return out;
}

const std::string& Catalog::Version() const {
  // The method returns a reference, so the empty catalog needs a string that outlives the call.
  static const std::string empty;
  return data_ ? data_->version : empty;
}

const std::string& Catalog::Status() const {
  static const std::string empty;
  return data_ ? data_->status : empty;
}

size_t Catalog::Len() const { return data_ ? data_->entries.size() : 0; }

std::optional<Entry> Catalog::Lookup(std::string_view id) const {
  if (!data_) return std::nullopt;
  // The map's transparent comparator lets a string_view be searched for without building a string.
  // The entry is returned as a copy, independent of the catalog's lifetime.
  auto it = data_->entries.find(id);
  if (it == data_->entries.end()) return std::nullopt;
  return it->second;
}

std::vector<ID> Catalog::IDs() const { return data_ ? data_->ordered : std::vector<ID>{}; }

std::vector<Entry> Catalog::Entries() const {
  std::vector<Entry> out;
  if (!data_) return out;
  out.reserve(data_->entries.size());
  // The result of find is used unchecked because New puts each identifier in both ordered and the
  // map, and neither changes later.
  for (const auto& id : data_->ordered) out.push_back(data_->entries.find(id)->second);
  return out;
}

std::vector<Entry> Catalog::InLayer(std::string_view layer) const {
  std::vector<Entry> out;
  if (!data_) return out;
  for (const auto& id : data_->ordered) {
    const Entry& e = data_->entries.find(id)->second;
    if (e.Layer == layer) out.push_back(e);
  }
  return out;
}

std::pair<Catalog, std::vector<std::string>> New(std::string version, std::string status,
                                                 std::vector<Entry> entries) {
  std::vector<std::string> problems;
  if (Blank(version)) problems.push_back("the catalog carries no version, and the manifest header quotes it");
  if (Blank(status)) problems.push_back("the catalog carries no status");
  if (entries.empty()) {
    problems.push_back("the catalog carries no entries, so this build knows no damage it can do");
  } else {
    // Holds views into the identifiers of entries, which stay in place until this loop is over;
    // they are moved from only further down.
    std::set<std::string_view> seen;
    for (const auto& e : entries) {
      // The first holder of an identifier passes and each later one is reported, so three entries
      // sharing one give two messages.
      if (!seen.insert(e.ID).second) problems.push_back(e.ID + ": two entries carry this identifier");
      auto own = e.problems();
      problems.insert(problems.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    }
  }
  if (!problems.empty()) {
    std::sort(problems.begin(), problems.end());
    return {Catalog(), std::move(problems)};
  }

  auto data = std::make_shared<Catalog::Data>();
  data->version = std::move(version);
  data->status = std::move(status);
  data->ordered.reserve(entries.size());
  for (auto& e : entries) {
    // The identifier is copied out before the entry is moved, because both the list and the map
    // key need it and the entry must keep its own.
    ID id = e.ID;
    data->ordered.push_back(id);
    data->entries.emplace(std::move(id), std::move(e));
  }
  // IDs, Entries and InLayer follow this list, so their order doesn't depend on the order entries
  // were given in.
  std::sort(data->ordered.begin(), data->ordered.end());
  return {Catalog(std::move(data)), {}};
}

}  // namespace vesk::catalog
