#include "internal/adapter/provider/us/postal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "internal/domain/capability/capability.h"
#include "internal/domain/provider/draw.h"

namespace vesk::us {
namespace {

bool Digits(std::string_view s) {
  return std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
}

// The grouping step of the code indexes: one pass over the register, each
// entry's code appended under the entry's key.
// keys is a guess at how many keys there are, to spare the rehashing.
template <class Map, class KeyOf>
Map codesBy(const std::vector<postalEntry>& entries, size_t keys, KeyOf keyOf) {
  Map out;
  out.reserve(keys);
  for (const auto& e : entries) out[keyOf(e)].push_back(e.code);
  return out;
}

const fault::Result<PostalRegister*>& Built() {
  // Never destroyed: the register must outlive every task and static that uses it.
  static const auto* built = [] {
    auto entries = loadPostalRegistry();
    if (!entries) return new fault::Result<PostalRegister*>(fault::Fail(entries.error()));
    return new fault::Result<PostalRegister*>(new PostalRegister(std::move(*entries)));
  }();
  return *built;
}

}  // namespace

size_t PostalRegister::PlaceHash::operator()(const PlaceKey& k) const {
  const size_t h = std::hash<std::string_view>{}(k.name);
  return h ^ (std::hash<std::string_view>{}(k.region) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

PostalRegister::PostalRegister(std::vector<postalEntry> entries) : postalRegistry(std::move(entries)) {
  const auto& reg = postalRegistry;
  // indexPostalByCode
  postalByCode.reserve(reg.size());
  for (const auto& e : reg) postalByCode.emplace(e.code, &e.place);
  // placeNamesOf, regionsOf
  postalPlaceNames.reserve(reg.size());
  postalRegions.reserve(reg.size());
  for (const auto& e : reg) {
    postalPlaceNames.push_back(e.place.Name);
    postalRegions.push_back(e.place.Region);
  }
  // regionsByPlace
  // About one place name to two entries in the embedded list.
  const size_t names = reg.size() / 2 + 1;
  postalRegionsByPlace.reserve(names);
  for (const auto& e : reg) postalRegionsByPlace[e.place.Name].push_back(e.place.Region);

  using ByText = std::unordered_map<std::string_view, Codes>;
  auto all = codesBy<std::unordered_map<int, Codes>>(reg, 1, [](const postalEntry&) { return 0; });
  postalCodesOfRegistry = std::move(all[0]);
  postalCodesByPlace = codesBy<std::unordered_map<PlaceKey, Codes, PlaceHash>>(
      reg, names, [](const postalEntry& e) { return PlaceKey{e.place.Name, e.place.Region}; });
  postalCodesByName = codesBy<ByText>(reg, names, [](const postalEntry& e) { return std::string_view(e.place.Name); });
  postalCodesByRegion = codesBy<ByText>(reg, 64, [](const postalEntry& e) { return std::string_view(e.place.Region); });
}

fault::Result<std::vector<postalEntry>> postalEntriesOf(const corpus::Listing& list) {
  if (!list.ok) return fault::Fail(fault::Plain("us: the postal registry is missing from the binary"));
  std::vector<postalEntry> out;
  out.reserve(list.entries.size());
  for (const std::string_view line : list.entries) {
    const size_t a = line.find('|');
    const size_t b = a == line.npos ? line.npos : line.find('|', a + 1);
    if (b == line.npos || line.find('|', b + 1) != line.npos)
      return fault::Fail(
          fault::Plain("us: the postal registry has a line that is not code, place and region: " + std::string(line)));
    out.push_back(postalEntry{std::string(line.substr(0, a)),
                              provider::Place{std::string(line.substr(a + 1, b - a - 1)), std::string(line.substr(b + 1))}});
  }
  return out;
}

fault::Result<std::vector<postalEntry>> loadPostalRegistry() {
  return postalEntriesOf(corpus::Load("en-US", "postal-places"));
}

fault::Status StartPostal() {
  const auto& built = Built();
  if (!built) return fault::Fail(built.error());
  return {};
}

const PostalRegister& Register() {
  const auto& built = Built();
  if (!built) {
    // A defect of the build that StartPostal would have reported at start.
    std::fprintf(stderr, "%s\n", built.error().Text().c_str());
    std::abort();
  }
  return **built;
}

std::span<const std::string_view> RegionsOf(std::string_view place) {
  const auto& by = Register().postalRegionsByPlace;
  auto it = by.find(place);
  if (it == by.end()) return {};
  return it->second;
}

std::optional<std::string_view> parsePostalCode(std::string_view value) {
  if (value.size() == postalCodeLength && Digits(value)) return value;
  if (value.size() == postalPlusFourLength && value[postalCodeLength] == '-' &&
      Digits(value.substr(0, postalCodeLength)) && Digits(value.substr(postalCodeLength + 1)))
    return value.substr(0, postalCodeLength);
  return std::nullopt;
}

Postal::Postal() : reg_(&Register()) {}

std::vector<capability::Name> Postal::Capabilities() const { return {capability::Name(capability::kReferencePostalToPlace)}; }

std::vector<std::string> Postal::Masks() const { return {"00000"}; }

std::span<const std::string_view> Postal::codesOfPlace(const provider::Agreement& agrees) const {
  const auto city = agrees.Value(provider::kRoleCity);
  const auto region = agrees.Value(provider::kRoleRegion);
  if (city && region) {
    auto it = reg_->postalCodesByPlace.find(PostalRegister::PlaceKey{*city, *region});
    if (it != reg_->postalCodesByPlace.end() && !it->second.empty()) return it->second;
  }
  if (region) {
    auto it = reg_->postalCodesByRegion.find(*region);
    if (it != reg_->postalCodesByRegion.end() && !it->second.empty()) return it->second;
  }
  if (city) {
    auto it = reg_->postalCodesByName.find(*city);
    if (it != reg_->postalCodesByName.end() && !it->second.empty()) return it->second;
  }
  return reg_->postalCodesOfRegistry;
}

fault::Result<std::string> Postal::Generate(const provider::Request& request) const {
  const auto candidates = codesOfPlace(request.Agrees);
  const int64_t i = provider::DrawAt(request, ":postal-code", static_cast<int64_t>(candidates.size()));
  return std::string(candidates[static_cast<size_t>(i)]);
}

provider::Verdict Postal::Validate(std::string_view value) const {
  if (parsePostalCode(value)) return provider::Accepted();
  return provider::Refused("a postal code is five digits, written 12345 or 12345-6789");
}

std::vector<std::string> Postal::CodesFor(const provider::Place& place) const {
  std::vector<std::string> out;
  for (const auto& e : reg_->postalRegistry)
    if (e.place.Name == place.Name && e.place.Region == place.Region) out.push_back(e.code);
  return out;
}

std::optional<provider::Place> Postal::PlaceFor(std::string_view code) const {
  const auto head = parsePostalCode(code);
  if (!head) return std::nullopt;
  auto it = reg_->postalByCode.find(*head);
  if (it == reg_->postalByCode.end()) return std::nullopt;
  return *it->second;
}

fault::Result<std::string> Postal::WithDifferentPlace(std::string_view code) const {
  const auto head = parsePostalCode(code);
  if (!head) return fault::Fail(fault::Plain("postal: the value is not a postal code"));
  const auto& reg = reg_->postalRegistry;
  auto it = std::ranges::lower_bound(reg, *head, std::less<>{},
                                     [](const postalEntry& e) { return std::string_view(e.code); });
  if (it == reg.end() || it->code != *head)
    return fault::Fail(fault::Plain("postal: the postal registry does not carry this code"));
  const size_t found = static_cast<size_t>(it - reg.begin());
  for (size_t step = 1; step < reg.size(); ++step) {
    const auto& e = reg[(found + step) % reg.size()];
    if (e.place != it->place) return e.code;
  }
  return fault::Fail(fault::Plain("postal: the postal registry holds only one place"));
}

}  // namespace vesk::us
