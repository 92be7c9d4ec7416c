// Cities and regions. In "en-US" both come from the postal register, one
// entry per postal code, so a region agrees with the row's city; elsewhere
// from the locale's plain lists.
#include <string>

#include "internal/adapter/provider/us/postal.h"
#include "internal/adapter/values/registry.h"

namespace vesk::values {
namespace {

bool placesFromRegister(std::string_view locale) { return locale == "en-US"; }

}  // namespace

fault::Result<listing> cities(const Source& src, const generate::Request&) {
  if (!placesFromRegister(src.Locale())) return entriesOf(src, "cities");
  return listing{us::Register().postalPlaceNames, "cities", "cities"};
}

fault::Result<listing> regions(const Source& src, const generate::Request& req) {
  if (!placesFromRegister(src.Locale())) return entriesOf(src, "regions");
  const us::PostalRegister& reg = us::Register();
  if (const auto city = req.Agrees.Value(provider::kRoleCity)) {
    if (const auto* group = reg.postalRegionsByPlace.find(*city)) {
      // The register's own view of the name keys the city's list, so the
      // listing outlives the request.
      return listing{group->texts, "regions", "regions of ", group->key};
    }
  }
  return listing{reg.postalRegions, "regions", "regions"};
}

}  // namespace vesk::values
