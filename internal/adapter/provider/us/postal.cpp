/*
 * Turns the embedded postal list into one register and answers from it which states a place name
 * has, which codes fit an agreement and which place a code belongs to. Lines become owned entries,
 * the register's constructor builds views and groups over them, and the scheme's methods read
 * these through a pointer. StartPostal and Register share one build result, so calling StartPostal
 * first gets a bad list back as a failure, where Register would abort.
 */
#include "internal/adapter/provider/us/postal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "internal/domain/capability/capability.h"
#include "internal/domain/provider/draw.h"

namespace vesk::us {
namespace {

// True for an empty view, so callers check the length first. Only the ASCII digits pass.
bool Digits(std::string_view s) {
  return std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
}

// The local static runs the load once, even when several threads arrive together, and keeps a
// failure just as it keeps a register, so a failed load is not tried again.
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

const postalEntry* PostalRegister::ByCode::find(std::string_view code) const {
  // This finds the first entry whose code is not below the wanted one, so the equality test is
  // still needed: 00600 lands on 00601 and must give null.
  auto it = std::ranges::lower_bound(entries, code, std::less<>{},
                                     [](const postalEntry& e) { return std::string_view(e.code); });
  return it == entries.end() || it->code != code ? nullptr : &*it;
}

PostalRegister::PostalRegister(std::vector<postalEntry> entries)
    : postalRegistry(std::move(entries)), postalByCode{postalRegistry} {
  // The views below must point into the member's strings, since the parameter has been moved from.
  // Moving or resizing the entries later would leave them dangling.
  const std::span<const postalEntry> reg = postalRegistry;
  // placeNamesOf, regionsOf
  postalPlaceNames.reserve(reg.size());
  postalRegions.reserve(reg.size());
  postalCodesOfRegistry.reserve(reg.size());
  for (const auto& e : reg) {
    postalPlaceNames.push_back(e.place.Name);
    postalRegions.push_back(e.place.Region);
    postalCodesOfRegistry.push_back(e.code);
  }
  const auto name = [](const postalEntry& e) { return std::string_view(e.place.Name); };
  const auto region = [](const postalEntry& e) { return std::string_view(e.place.Region); };
  const auto code = [](const postalEntry& e) { return std::string_view(e.code); };
  // About one place name to two entries in the embedded list; 52 states.
  const size_t names = reg.size() / 2 + 1;
  postalRegionsByPlace = postalGroups<std::string_view>(reg, names, name, region);
  // codesBy: each entry's code under the entry's key.
  postalCodesByPlace = postalGroups<PlaceKey, PlaceHash>(
      reg, names, [](const postalEntry& e) { return PlaceKey{e.place.Name, e.place.Region}; }, code);
  postalCodesByName = postalGroups<std::string_view>(reg, names, name, code);
  // 64 expected keys give 128 slots, which hold up to 64 groups before growing, so 52 states fit
  // without a rehash.
  postalCodesByRegion = postalGroups<std::string_view>(reg, 64, region, code);
}

fault::Result<std::vector<postalEntry>> postalEntriesOf(const corpus::Listing& list) {
  if (!list.ok) return fault::Fail(fault::Plain("us: the postal registry is missing from the binary"));
  std::vector<postalEntry> out;
  out.reserve(list.entries.size());
  for (const std::string_view line : list.entries) {
    const size_t a = line.find('|');
    const size_t b = a == line.npos ? line.npos : line.find('|', a + 1);
    // The test for npos must come first, because b + 1 would then wrap to 0 and search from the
    // start. 01002|Agawam lacks a second bar, 01001|Agawam|MA|US has a third.
    if (b == line.npos || line.find('|', b + 1) != line.npos)
      return fault::Fail(
          fault::Plain("us: the postal registry has a line that is not code, place and region: " + std::string(line)));
    // For 01001|Agawam|MA the bars are at 5 and 12, so the place is the 6 bytes from 6 and the
    // state starts at 13. Nothing is trimmed.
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
  const auto* group = Register().postalRegionsByPlace.find(place);
  if (group == nullptr) return {};
  return group->texts;
}

// The result is a view into the argument and lives no longer than that text. Comparing the length
// before reading the hyphen keeps the index in range; 123456789 matches neither length.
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

// Tries the narrowest group first and falls through when a look-up finds nothing. With New York
// and CA the pair is unknown, so the state wins over the city and all CA codes are returned.
std::span<const std::string_view> Postal::codesOfPlace(const provider::Agreement& agrees) const {
  const auto city = agrees.Value(provider::kRoleCity);
  const auto region = agrees.Value(provider::kRoleRegion);
  // A group is never empty.
  if (city && region) {
    if (const auto* g = reg_->postalCodesByPlace.find(PostalRegister::PlaceKey{*city, *region})) return g->texts;
  }
  if (region) {
    if (const auto* g = reg_->postalCodesByRegion.find(*region)) return g->texts;
  }
  if (city) {
    if (const auto* g = reg_->postalCodesByName.find(*city)) return g->texts;
  }
  return reg_->postalCodesOfRegistry;
}

fault::Result<std::string> Postal::Generate(const provider::Request& request) const {
  const auto candidates = codesOfPlace(request.Agrees);
  // The index depends on the number and order of the candidates, so a change to the list or to the
  // fallback order changes the codes drawn for the same request.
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
  const auto* entry = reg_->postalByCode.find(*head);
  if (entry == nullptr) return std::nullopt;
  return entry->place;
}

fault::Result<std::string> Postal::WithDifferentPlace(std::string_view code) const {
  const auto head = parsePostalCode(code);
  if (!head) return fault::Fail(fault::Plain("postal: the value is not a postal code"));
  const auto& reg = reg_->postalRegistry;
  const postalEntry* it = reg_->postalByCode.find(*head);
  if (it == nullptr) return fault::Fail(fault::Plain("postal: the postal registry does not carry this code"));
  const size_t found = static_cast<size_t>(it - reg.data());
  // Steps from 1 to size - 1 visit each other entry once. From index 2 of 3, step 1 gives (2 + 1)
  // % 3 = 0, the first entry.
  for (size_t step = 1; step < reg.size(); ++step) {
    const auto& e = reg[(found + step) % reg.size()];
    if (e.place != it->place) return e.code;
  }
  return fault::Fail(fault::Plain("postal: the postal registry holds only one place"));
}

}  // namespace vesk::us
