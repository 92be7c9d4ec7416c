/*
 * Supplies the helpers that do not depend on a particular scheme: verdict makers, the agreement
 * list, the comparison of a scheme's listed capabilities with its interfaces, gender parsing and
 * the display of values. An agreement is a vector whose first used_ slots are live and sorted by
 * role; lookup, listing and comparison stop at used_, and Set keeps the order. Gender parsing and
 * the list of spellings read the same constant table, so a spelling added there reaches both.
 */
#include "internal/domain/provider/provider.h"

#include <algorithm>
#include <array>

#include "internal/text/text.h"

namespace vesk::provider {
namespace {

struct Spelling {
  std::string_view written;
  std::string_view gender;
};

// Sorted by bytes, so GenderSpellings can hand them out in this order.
constexpr std::array<Spelling, 12> kSpellings{{
    {"1", kMale},
    {"2", kFemale},
    {"f", kFemale},
    {"female", kFemale},
    {"k", kFemale},
    {"kobieta", kFemale},
    {"m", kMale},
    {"male", kMale},
    {"man", kMale},
    {"mezczyzna", kMale},
    {"m\xC4\x99\xC5\xBC" "czyzna", kMale},  // mężczyzna
    {"woman", kFemale},
}};

}  // namespace

Verdict Accepted() { return Verdict{true, false, ""}; }
Verdict Refused(std::string reason) { return Verdict{false, false, std::move(reason)}; }
Verdict NotChecked(std::string reason) { return Verdict{false, true, std::move(reason)}; }

Agreement NewAgreement(std::map<std::string, std::string> values) {
  Agreement a;
  for (const auto& [role, value] : values) a.Set(role, value);
  return a;
}

const std::string* Agreement::Find(std::string_view role) const {
  for (size_t i = 0; i < used_; ++i) {
    if (entries_[i].role == role) return &entries_[i].value;
  }
  return nullptr;
}

std::optional<std::string> Agreement::Value(std::string_view role) const {
  if (const std::string* v = Find(role)) return *v;
  return std::nullopt;
}

std::vector<std::string> Agreement::Fields() const {
  std::vector<std::string> roles;
  roles.reserve(used_);
  for (size_t i = 0; i < used_; ++i) roles.push_back(entries_[i].role);
  return roles;
}

// Slots left over from before a Clear are written again, so their strings can reuse their room.
// With city and gender present, setting birth_date stops at index 0; the spare slot then travels
// from index 2 down to 0 while the other two move up by one.
void Agreement::Set(std::string_view role, std::string_view value) {
  size_t at = 0;
  while (at < used_ && entries_[at].role < role) ++at;
  if (at < used_ && entries_[at].role == role) {
    entries_[at].value.assign(value);
    return;
  }
  if (used_ == entries_.size()) entries_.emplace_back();
  // Move the unused slot at used_ into place, keeping its room.
  for (size_t i = used_; i > at; --i) std::swap(entries_[i], entries_[i - 1]);
  entries_[at].role.assign(role);
  entries_[at].value.assign(value);
  ++used_;
}

// Slots past used_ may still hold text from before a Clear, so comparing the whole vectors could
// tell equal agreements apart.
bool Agreement::operator==(const Agreement& other) const {
  if (used_ != other.used_) return false;
  for (size_t i = 0; i < used_; ++i) {
    if (entries_[i].role != other.entries_[i].role || entries_[i].value != other.entries_[i].value) return false;
  }
  return true;
}

std::vector<capability::Name> Unpaired(const Provider& p) {
  struct Pair {
    std::string_view name;
    bool implemented;
  };
  const Pair pairs[] = {
      {capability::kIdentifierCheckDigit, As<CheckDigited>(p) != nullptr},
      {capability::kIdentifierEncodesDate, As<DateEncoder>(p) != nullptr},
      {capability::kIdentifierEncodesGender, As<GenderEncoder>(p) != nullptr},
      {capability::kIdentifierReservedRange, As<RangeAware>(p) != nullptr},
      {capability::kIdentifierUnassignedTarget, As<UnassignedWritable>(p) != nullptr},
      {capability::kReferencePostalToPlace, As<PostalLinked>(p) != nullptr},
  };
  // The result follows the order of the pairs above, not that of the scheme's own list, and a
  // listed name without a row there is ignored.
  const capability::Set listed = capability::NewSet(p.Capabilities());
  std::vector<capability::Name> unpaired;
  for (const Pair& pair : pairs)
    if (listed.Has(pair.name) != pair.implemented) unpaired.emplace_back(pair.name);
  return unpaired;
}

std::optional<Gender> ParseGender(std::string_view written) {
  // The key is lower-cased before the comparison, so an entry of kSpellings with a capital letter
  // would never match.
  const std::string key = text::ToLower(text::TrimSpace(written));
  for (const Spelling& s : kSpellings)
    if (s.written == key) return Gender(s.gender);
  return std::nullopt;
}

std::vector<std::string> GenderSpellings() {
  std::vector<std::string> out;
  out.reserve(kSpellings.size());
  for (const Spelling& s : kSpellings) out.emplace_back(s.written);
  return out;
}

// Shortening comes first, so the limit counts the raw value and the escapes added by quoting are
// never cut in half.
std::string Show(std::string_view value) { return text::Quote(fault::Shorten(value)); }

}  // namespace vesk::provider
