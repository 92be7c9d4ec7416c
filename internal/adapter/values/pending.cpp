// Stand-ins for the generators whose routines are not written yet: names and
// e-mail addresses, places, birth dates, passwords and patterns. Each fails
// with a RUNTIME fault naming the generator; replace a stand-in by defining
// the function in its own file and deleting it here.
#include <string>

#include "internal/adapter/values/registry.h"

namespace vesk::values {
namespace {

fault::Error notYet(std::string_view generator) {
  return fault::New(fault::Kind::Runtime,
                    "the generator " + std::string(generator) + " is not available in this build yet");
}

}  // namespace

fault::Result<listing> firstNames(const Source&, const generate::Request&) { return fault::Fail(notYet("first_name")); }
fault::Result<listing> lastNames(const Source&, const generate::Request&) { return fault::Fail(notYet("last_name")); }
fault::Result<listing> cities(const Source&, const generate::Request&) { return fault::Fail(notYet("city")); }
fault::Result<listing> regions(const Source&, const generate::Request&) { return fault::Fail(notYet("region")); }
fault::Result<std::string> gender(const Source&, const generate::Request&) { return fault::Fail(notYet("gender")); }
fault::Result<std::string> birthDate(const Source&, const generate::Request&) {
  return fault::Fail(notYet("birth_date"));
}
fault::Result<std::string> password(const Source&, const generate::Request&) {
  return fault::Fail(notYet("password"));
}
fault::Result<std::string> email(const Source&, const generate::Request&) { return fault::Fail(notYet("email")); }
fault::Result<std::string> sku(const Source&, const generate::Request&) { return fault::Fail(notYet("sku")); }
fault::Status checkPattern(std::string_view) { return fault::Fail(notYet("sku")); }
std::optional<generate::Domain> skuDomain(const Source&, const generate::Request&) { return std::nullopt; }

}  // namespace vesk::values
