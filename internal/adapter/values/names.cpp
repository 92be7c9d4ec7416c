// First names and surnames, chosen by locale and by the gender the row has
// already agreed, the Polish surname forms derived from the masculine list,
// and the gender generator itself.
#include <string>
#include <vector>

#include "internal/adapter/values/registry.h"

namespace vesk::values {
namespace {

enum class sex { unknown, female, male };

// The row's agreed gender; no gender, or a spelling none of the accepted
// ones matches, is unknown.
sex agreedGender(const generate::Request& req) {
  const auto written = req.Agrees.Value(provider::kRoleGender);
  if (!written) return sex::unknown;
  const auto g = provider::ParseGender(*written);
  if (!g) return sex::unknown;
  return *g == provider::kMale ? sex::male : sex::female;
}

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

fault::Result<listing> firstNames(const Source& src, const generate::Request& req) {
  switch (agreedGender(req)) {
    case sex::male:
      return entriesOf(src, "first-names-male");
    case sex::female:
      return entriesOf(src, "first-names-female");
    case sex::unknown:
      break;
  }
  return entriesEither(src, "first-names-female", "first-names-male", "first-names-female+first-names-male");
}

fault::Result<listing> lastNames(const Source& src, const generate::Request& req) {
  if (!polish(src.Locale())) return entriesOf(src, "last-names");
  switch (agreedGender(req)) {
    case sex::male:
      return entriesEither(src, "last-names-male", "last-names-unisex", "last-names-male+last-names-unisex");
    case sex::female:
      return entriesDerived(src, "last-names-feminine", feminineOf);
    case sex::unknown:
      break;
  }
  return entriesDerived(src, "last-names-neutral", neutralOf);
}

bool inflects(std::string_view name) {
  // "dzki" ends in "zki", not "cki" or "ski", so it is named on its own.
  return endsWith(name, "ski") || endsWith(name, "cki") || endsWith(name, "dzki");
}

// The surnames a row of unknown gender can carry: unisex entries that do not
// end like a masculine adjective ("y", "i"), then masculine entries that do
// not change with gender.
corpus::Built neutralOf(std::string_view locale) {
  const corpus::Listing unisex = corpus::Load(locale, "last-names-unisex");
  const corpus::Listing male = corpus::Load(locale, "last-names-male");
  corpus::Built out;
  if (!unisex.ok || !male.ok) return out;
  for (std::string_view e : unisex.entries) {
    if (e.back() != 'y' && e.back() != 'i') out.entries.emplace_back(e);
  }
  for (std::string_view e : male.entries) {
    if (!inflects(e)) out.entries.emplace_back(e);
  }
  out.ok = true;
  return out;
}

// The neutral list, then the feminine form of every masculine entry that
// inflects: -ski, -cki and -dzki become -ska, -cka and -dzka.
corpus::Built feminineOf(std::string_view locale) {
  corpus::Built out = neutralOf(locale);
  const corpus::Listing male = corpus::Load(locale, "last-names-male");
  if (!out.ok || !male.ok) return corpus::Built{};
  for (std::string_view e : male.entries) {
    if (inflects(e)) out.entries.emplace_back(std::string(e.substr(0, e.size() - 1)).append("a"));
  }
  return out;
}

fault::Status genderInto(const Source& src, const generate::Request& req, room&, std::string& out) {
  const auto [female, male] = genderWords(src.Locale());
  writeOver(out, src.Seed().IntN(req.At, 2) == 1 ? male : female);
  return {};
}

}  // namespace vesk::values
