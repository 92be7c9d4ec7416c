/*
 * Holds the table of value generators and answers questions about it: a generator's type and role,
 * the earlier roles it reads, the scheme behind it, and whether a locale has the lists it needs.
 * The table is built once, at first use, and is read-only from then on. Row finds an entry by
 * binary search, and the Source methods turn its columns into answers; an unknown name gives an
 * empty or negative answer, except in CanProduce, which says yes. Two templates carry a request to
 * an identifier scheme, one returning a fresh text and the other writing into a kept one.
 */
#include <algorithm>
#include <array>
#include <map>

#include "internal/adapter/provider/corpus/corpus.h"
#include "internal/adapter/provider/intl/intl.h"
#include "internal/adapter/provider/pl/idcard.h"
#include "internal/adapter/provider/pl/nip.h"
#include "internal/adapter/provider/pl/pesel.h"
#include "internal/adapter/provider/pl/regon.h"
#include "internal/adapter/provider/us/postal.h"
#include "internal/adapter/provider/us/routing.h"
#include "internal/adapter/provider/us/ssn.h"
#include "internal/adapter/values/registry.h"

namespace vesk::values {

// Compares just the first two bytes, and case counts: "pl" and "pl-PL" match, "PL" does not. An
// empty locale yields an empty prefix and so false.
bool polish(std::string_view locale) { return locale.substr(0, 2) == "pl"; }

namespace {

constexpr std::string_view kDefaultLocale = "en-US";

// --- whether a generator can work in a locale -------------------------------

generate::Judged usableYes() { return {true, {}}; }

// The first of the lists the locale lacks gives the reason.
generate::Judged fromLists(std::initializer_list<std::string_view> names, std::string_view locale) {
  // Stops at the first list that does not load, so the order of names decides which reason a
  // caller sees.
  for (std::string_view name : names) {
    if (!corpus::Load(locale, name).ok) {
      // For the list "cities" and the locale "de-DE" this reads "this build has no cities for
      // de-DE".
      return {false, "this build has no " + std::string(name) + " for " + std::string(locale)};
    }
  }
  return usableYes();
}

generate::Judged firstNameLists(std::string_view locale) {
  return fromLists({"first-names-female", "first-names-male"}, locale);
}

}  // namespace

generate::Judged surnameLists(std::string_view locale) {
  // Polish surnames are split over two lists, and both must load.
  if (polish(locale)) return fromLists({"last-names-male", "last-names-unisex"}, locale);
  return fromLists({"last-names"}, locale);
}

namespace {

generate::Judged nameLists(std::string_view locale) {
  // Given names are checked first, so when both kinds of list are missing the reason names a
  // given-name list.
  if (auto given = firstNameLists(locale); !given.Yes) return given;
  return surnameLists(locale);
}

// The places of "en-US" come from the postal register, which every build has.
generate::Judged placesOrCities(std::string_view locale) {
  // Answers before any list is loaded, so a missing "cities" list does not rule out "en-US". The
  // match is exact: plain "en" goes on to the list check.
  if (locale == "en-US") return usableYes();
  return fromLists({"cities"}, locale);
}

generate::Judged placesOrRegions(std::string_view locale) {
  if (locale == "en-US") return usableYes();
  return fromLists({"regions"}, locale);
}

generate::Judged postalRegister(std::string_view locale) {
  // Refuses just the Polish locales; every other locale gets a yes without a lookup.
  if (polish(locale)) {
    return {false, "this build has no register of postal codes for " + std::string(locale) +
                       ", so a postal code cannot be produced there"};
  }
  return usableYes();
}

// --- the roles a generator reads --------------------------------------------

std::vector<std::string> readsGender(std::string_view) { return {"gender"}; }
std::vector<std::string> readsBirthAndGender(std::string_view) { return {"birth_date", "gender"}; }
std::vector<std::string> readsNames(std::string_view) { return {"given_name", "surname"}; }

// Polish surnames can change with gender, so there the field has to agree with an earlier gender;
// elsewhere the surname reads no role.
std::vector<std::string> whereSurnamesInflect(std::string_view locale) {
  if (polish(locale)) return {"gender"};
  return {};
}

// Outside "en-US" a region reads no role, so it is drawn without regard to the city.
std::vector<std::string> whereRegionsFollowCities(std::string_view locale) {
  if (locale == "en-US") return {"city"};
  return {};
}

std::vector<std::string> wherePostalCodesFollowPlaces(std::string_view locale) {
  if (locale == "en-US") return {"city", "region"};
  return {};
}

// --- scheme wiring ------------------------------------------------------------

// The scheme draws at the request's coordinate unchanged, adding its own
// purpose suffixes, and its value and failure pass through unchanged.
template <class Scheme>
const Scheme& schemeFor() {
  // One instance per scheme type, built at the first call and shared by all later ones.
  // Initialisation of a local static is thread-safe, and the object is const.
  static const Scheme scheme;
  return scheme;
}

// The allocating path: a new provider request is put together for each value. intoProvider below
// must pass on the same seed, coordinate and agreed values, or the two paths would give different
// values for one request.
template <class Scheme>
fault::Result<std::string> fromProvider(const Source& src, const generate::Request& req) {
  return schemeFor<Scheme>().Generate(provider::Request{src.Seed(), req.At, req.Agrees});
}

// The same value through the field's kept request, refreshed by assignment
// so that its texts keep their room; a scheme that can write its value in
// place does so.
template <class Scheme>
fault::Status intoProvider(const Source& src, const generate::Request& req, room& r, std::string& out) {
  provider::Request& kept = r.scheme;
  // The source is assigned only when its text differs, so a run of values from one seed skips that
  // copy. The first value through a new room replaces the default source unless the texts already
  // match.
  if (kept.Source.Text() != src.Seed().Text()) kept.Source = src.Seed();
  // Field by field, each text in one short copy; a coordinate that grows a
  // field must be refreshed here too.
  static_assert(sizeof(seed::Coordinate) == 3 * sizeof(std::string) + sizeof(int64_t));
  writeOver(kept.At.Entity, req.At.Entity);
  kept.At.Row = req.At.Row;
  writeOver(kept.At.Field, req.At.Field);
  writeOver(kept.At.Purpose, req.At.Purpose);
  kept.Agrees = req.Agrees;
  const Scheme& scheme = schemeFor<Scheme>();
  // Settled at compile time for each scheme: one without a matching GenerateInto takes the other
  // branch, and no scheme pays for a check at run time.
  if constexpr (requires { scheme.GenerateInto(kept, out); }) {
    return scheme.GenerateInto(kept, out);
  } else {
    auto v = scheme.Generate(kept);
    // Returns before out is touched, which keeps the writer's rule that a failure leaves the old
    // text in place.
    if (!v) return fault::Fail(std::move(v.error()));
    out = std::move(*v);
    return {};
  }
}

// Makes an instance for the row's behind column, separate from the one schemeFor keeps. The
// lookups below use it for the scheme's ID and countries, while fromProvider and intoProvider draw
// from the other.
template <class Scheme>
std::shared_ptr<const provider::Provider> schemeOf() {
  return std::make_shared<const Scheme>();
}

// The pointers in byName lead into the buffer of rows. Moving a registry keeps them valid because
// the buffer moves along; copying one, or growing rows after byName is filled, would leave them
// pointing at the wrong place.
struct registry {
  std::vector<generator> rows;
  std::vector<const generator*> byName;  // sorted by name
};

// Fills the rows first and the name index last. The order of the rows is visible outside: Rows
// hands it out, and ProviderNamed returns the first match in it.
registry build() {
  registry r;
  auto& g = r.rows;
  // Matches the 25 rows below and merely saves regrowth; a further row would still work, since no
  // pointer is taken until all rows are in.
  g.reserve(25);
  g.push_back({.name = "first_name", .type = "string", .fills = "given_name", .namePart = "given",
               .entries = firstNames, .list = "first-names", .needs = firstNameLists, .reads = readsGender,
               .byLocale = true, .topic = "people"});
  g.push_back({.name = "last_name", .type = "string", .fills = "surname", .namePart = "surname",
               .entries = lastNames, .list = "last-names", .needs = surnameLists, .reads = whereSurnamesInflect,
               .byLocale = true, .topic = "people"});
  // Both columns lead to the same body, genderInto, so the returned value and the one written in
  // place cannot drift apart. birth_date and email are wired the same way.
  g.push_back({.name = "gender", .type = "string", .fills = "gender", .produce = producedBy<genderInto>, .write = genderInto, .byLocale = true,
               .topic = "people"});
  g.push_back({.name = "birth_date", .type = "date", .fills = "birth_date", .produce = producedBy<birthDateInto>, .write = birthDateInto,
               .topic = "people"});
  g.push_back({.name = "city", .type = "string", .fills = "city", .entries = cities, .list = "cities",
               .needs = placesOrCities, .byLocale = true, .topic = "places"});
  g.push_back({.name = "region", .type = "string", .fills = "region", .entries = regions, .list = "regions",
               .needs = placesOrRegions, .reads = whereRegionsFollowCities, .byLocale = true, .topic = "places"});
  // Has a routine of its own instead of fromProvider, yet still names a scheme in behind, so
  // ProviderOf and Schemes report it.
  g.push_back({.name = "postal_code", .type = "postal_code", .produce = postalCode, .behind = schemeOf<us::Postal>(),
               .needs = postalRegister, .reads = wherePostalCodesFollowPlaces, .byLocale = true});
  // The scheme type appears three times in such a row and must be the same each time: a mismatch
  // would compile, but the two paths would differ or the reported ID would belong to another
  // scheme.
  g.push_back({.name = "pesel", .type = "identifier", .produce = fromProvider<pl::PESEL>, .write = intoProvider<pl::PESEL>,
               .behind = schemeOf<pl::PESEL>(), .reads = readsBirthAndGender});
  g.push_back({.name = "nip", .type = "identifier", .produce = fromProvider<pl::NIP>, .write = intoProvider<pl::NIP>, .behind = schemeOf<pl::NIP>()});
  g.push_back(
      {.name = "regon", .type = "identifier", .produce = fromProvider<pl::REGON>, .write = intoProvider<pl::REGON>, .behind = schemeOf<pl::REGON>()});
  g.push_back({.name = "pl_id_card", .type = "identifier", .produce = fromProvider<pl::IDCard>, .write = intoProvider<pl::IDCard>,
               .behind = schemeOf<pl::IDCard>()});
  g.push_back({.name = "ssn", .type = "identifier", .produce = fromProvider<us::SSN>, .write = intoProvider<us::SSN>, .behind = schemeOf<us::SSN>()});
  g.push_back({.name = "aba", .type = "identifier", .produce = fromProvider<us::ABA>, .write = intoProvider<us::ABA>, .behind = schemeOf<us::ABA>()});
  g.push_back(
      {.name = "iban", .type = "identifier", .produce = fromProvider<intl::IBAN>, .write = intoProvider<intl::IBAN>, .behind = schemeOf<intl::IBAN>()});
  // The scheme behind is the BIC with no country; the routine sets the
  // source's country at each value.
  g.push_back(
      {.name = "bic", .type = "identifier", .produce = bic, .behind = schemeOf<intl::BIC>(), .byLocale = true});
  g.push_back(
      {.name = "vin", .type = "identifier", .produce = fromProvider<intl::VIN>, .write = intoProvider<intl::VIN>, .behind = schemeOf<intl::VIN>()});
  g.push_back(
      {.name = "ean", .type = "identifier", .produce = fromProvider<intl::EAN>, .write = intoProvider<intl::EAN>, .behind = schemeOf<intl::EAN>()});
  g.push_back(
      {.name = "imei", .type = "identifier", .produce = fromProvider<intl::IMEI>, .write = intoProvider<intl::IMEI>, .behind = schemeOf<intl::IMEI>()});
  g.push_back(
      {.name = "isbn", .type = "identifier", .produce = fromProvider<intl::ISBN>, .write = intoProvider<intl::ISBN>, .behind = schemeOf<intl::ISBN>()});
  // Drawn from a list of entries, so it has no producer; the scheme in behind serves the lookups
  // by ID.
  g.push_back({.name = "card", .type = "identifier", .entries = cardNumbers, .behind = schemeOf<intl::Card>()});
  g.push_back(
      {.name = "uuid", .type = "identifier", .produce = fromProvider<intl::UUID>, .write = intoProvider<intl::UUID>, .behind = schemeOf<intl::UUID>()});
  g.push_back({.name = "password", .type = "string", .produce = password, .topic = "accounts"});
  g.push_back({.name = "email", .type = "email", .produce = producedBy<emailInto>, .write = emailInto, .needs = nameLists, .reads = readsNames,
               .byLocale = true, .topic = "accounts"});
  g.push_back({.name = "currency", .type = "string", .entries = currencies, .topic = "commerce"});
  g.push_back({.name = "sku", .type = "string", .produce = sku, .topic = "commerce",
               .settings = {skuPattern}});

  // Runs after the last push_back, when the addresses of the rows are final.
  for (const auto& row : r.rows) r.byName.push_back(&row);
  // Plain byte order, the same comparison Row searches with; changing one without the other would
  // make lookups miss.
  std::sort(r.byName.begin(), r.byName.end(), [](const generator* a, const generator* b) { return a->name < b->name; });
  return r;
}

// Built at the first call and kept until the process ends, so the pointers and spans handed out by
// Row and Rows stay valid that long.
const registry& table() {
  static const registry r = build();
  return r;
}

// The types the source fills without a generator, and the one filled by a
// generator.
constexpr std::array<std::string_view, 3> filledTypes = {"integer", "decimal", "uuid"};
constexpr std::string_view fillerType = "uuid";
// Has to be the name of a row, since FillerOf hands it out as a generator's name.
constexpr std::string_view fillerGenerator = "uuid";

// Columns use an empty text for "none"; callers get an empty optional instead.
std::optional<std::string> nonEmpty(std::string_view s) {
  if (s.empty()) return std::nullopt;
  return std::string(s);
}

}  // namespace

const generator* Row(std::string_view name) {
  const auto& sorted = table().byName;
  auto it = std::lower_bound(sorted.begin(), sorted.end(), name,
                             [](const generator* g, std::string_view n) { return g->name < n; });
  // lower_bound gives the first name not less than the one asked for, which need not be equal.
  // "cat" lands on "city" and "zip" runs past the last row, "vin"; both return null.
  if (it == sorted.end() || (*it)->name != name) return nullptr;
  return *it;
}

std::span<const generator> Rows() { return table().rows; }

// An empty locale becomes "en-US". Every call makes a new cache of fitted lists, so two sources
// made here share none, even with equal arguments.
Source New(std::string_view locale, std::string_view from) {
  return Source(locale.empty() ? std::string(kDefaultLocale) : std::string(locale), seed::Source(std::string(from)),
                std::make_shared<fittedLists>());
}

std::vector<std::string> Locales() { return corpus::Locales(); }

bool Source::Known(std::string_view generator) const { return Row(generator) != nullptr; }

std::vector<std::string> Source::Names() const {
  std::vector<std::string> names;
  // Follows the index, so the names come out sorted and not in registry order.
  for (const generator* g : table().byName) names.emplace_back(g->name);
  return names;
}

// Empty both for an unknown generator and for one that fills no role, such as "sku"; Known tells
// the two apart.
std::optional<std::string> Source::RoleOf(std::string_view generator) const {
  const auto* g = Row(generator);
  return g ? nonEmpty(g->fills) : std::nullopt;
}

// The answer depends on this source's locale: "postal_code" reads city and region in "en-US" and
// nothing elsewhere.
std::vector<std::string> Source::RolesRead(std::string_view generator) const {
  const auto* g = Row(generator);
  if (!g || !g->reads) return {};
  std::vector<std::string> roles = g->reads(locale_);
  // Sorted here so that the order does not hang on how a reader lists its roles.
  std::sort(roles.begin(), roles.end());
  return roles;
}

bool Source::ReadsRole(std::string_view generator, std::string_view role) const {
  const auto roles = RolesRead(generator);
  return std::find(roles.begin(), roles.end(), role) != roles.end();
}

// Needs no check for an empty text, because every row sets a type; an empty optional therefore
// means the generator is unknown.
std::optional<std::string> Source::TypeOf(std::string_view generator) const {
  const auto* g = Row(generator);
  return g ? std::optional<std::string>(std::string(g->type)) : std::nullopt;
}

bool Source::ProducesType(std::string_view type) const {
  return std::find(filledTypes.begin(), filledTypes.end(), type) != filledTypes.end();
}

std::vector<std::string> Source::FilledTypes() const { return {filledTypes.begin(), filledTypes.end()}; }

// Of the filled types only "uuid" goes through a generator; "integer" and "decimal" give nothing
// here although ProducesType accepts them.
std::optional<std::string> Source::FillerOf(std::string_view type) const {
  if (type == fillerType) return std::string(fillerGenerator);
  return std::nullopt;
}

std::optional<std::string> Source::TopicOf(std::string_view generator) const {
  const auto* g = Row(generator);
  return g ? nonEmpty(g->topic) : std::nullopt;
}

std::optional<std::string> Source::NamePartOf(std::string_view generator) const {
  const auto* g = Row(generator);
  return g ? nonEmpty(g->namePart) : std::nullopt;
}

bool Source::DependsOnLocale(std::string_view generator) const {
  const auto* g = Row(generator);
  return g && g->byLocale;
}

std::optional<std::string> Source::ProviderOf(std::string_view generator) const {
  const auto* g = Row(generator);
  if (!g || !g->behind) return std::nullopt;
  return std::string(g->behind->ID());
}

std::vector<std::string> Source::CountriesOf(std::string_view generator) const {
  const auto* g = Row(generator);
  if (!g || !g->behind) return {};
  // Only schemes that offer the CountryScoped interface have countries; for the others the list is
  // empty, just as for a generator with no scheme.
  if (const auto* scoped = provider::As<provider::CountryScoped>(*g->behind)) return scoped->Countries();
  return {};
}

// Searches by the scheme's own ID, not by the generator's name, hence the walk over the rows
// instead of Row. The caller shares ownership of the result, which is null when no ID matches.
std::shared_ptr<const provider::Provider> Source::ProviderNamed(std::string_view scheme) const {
  for (const auto& g : table().rows) {
    if (g.behind && g.behind->ID() == scheme) return g.behind;
  }
  return nullptr;
}

std::vector<std::shared_ptr<const provider::Provider>> Source::Schemes() const {
  // The map orders the schemes by ID, and emplace keeps the first one should two rows share an ID.
  std::map<std::string_view, std::shared_ptr<const provider::Provider>> byID;
  for (const auto& g : table().rows) {
    if (g.behind) byID.emplace(g.behind->ID(), g.behind);
  }
  std::vector<std::shared_ptr<const provider::Provider>> out;
  for (auto& [id, p] : byID) out.push_back(p);
  return out;
}

// Judges the locale passed in, not the source's own; an empty one counts as "en-US".
generate::Judged Source::CanProduce(std::string_view generator, std::string_view locale) const {
  if (locale.empty()) locale = kDefaultLocale;
  const auto* g = Row(generator);
  // An unknown generator gets a yes too, so a yes does not prove that the name exists.
  if (!g || !g->needs) return {true, {}};
  generate::Judged j = g->needs(locale);
  // A reason accompanies a refusal only, whatever the row's check left in it.
  if (j.Yes) j.Reason.clear();
  return j;
}

}  // namespace vesk::values
