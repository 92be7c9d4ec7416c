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
  return Agreement(std::make_shared<const std::map<std::string, std::string>>(std::move(values)));
}

std::optional<std::string> Agreement::Value(std::string_view role) const {
  if (!values_) return std::nullopt;
  const auto it = values_->find(std::string(role));
  if (it == values_->end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> Agreement::Fields() const {
  std::vector<std::string> roles;
  if (!values_) return roles;
  roles.reserve(values_->size());
  for (const auto& [role, value] : *values_) roles.push_back(role);
  return roles;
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
  const capability::Set listed = capability::NewSet(p.Capabilities());
  std::vector<capability::Name> unpaired;
  for (const Pair& pair : pairs)
    if (listed.Has(pair.name) != pair.implemented) unpaired.emplace_back(pair.name);
  return unpaired;
}

std::optional<Gender> ParseGender(std::string_view written) {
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

std::string Show(std::string_view value) { return text::Quote(fault::Shorten(value)); }

}  // namespace vesk::provider
