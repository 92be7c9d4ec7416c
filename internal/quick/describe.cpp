// What the window asks to lay out its screen: what a generator produces,
// where it is listed, the places of a mask, and the registry's lists.
#include <algorithm>
#include <string>
#include <vector>

#include "internal/adapter/values/registry.h"
#include "internal/adapter/values/values.h"
#include "internal/domain/capability/capability.h"
#include "internal/domain/provider/provider.h"
#include "internal/quick/quick.h"

namespace vesk::quick {

// The limit is declared in both places; changing one alone stops the build.
static_assert(PatternLongest == values::PatternLongest);

namespace {

// The registry's questions below read only its tables, so any source answers.
const values::Source& registry() {
  // Built on the first call and kept for the life of the program. Questions whose answer depends
  // on the locale must not use it, which is why Reads makes its own source.
  static const values::Source src = values::New("", "");
  return src;
}

// A scheme outranks a topic. A dotted scheme such as "pl.x" belongs to the country "pl"; one
// without a dot goes to its single listed country, or to international if it has none or several.
Group groupOf(std::string_view scheme, std::string_view topic, const std::vector<std::string>& countries) {
  if (!scheme.empty()) {
    // The search starts at the second character, so a leading dot cannot produce an empty country
    // name.
    if (const size_t dot = scheme.find('.', 1); dot != std::string_view::npos) {
      return {"country", std::string(scheme.substr(0, dot))};
    }
    if (countries.size() == 1) return {"country", countries.front()};
    return {"international", ""};
  }
  if (!topic.empty()) return {std::string(topic), ""};
  return {};
}

bool lists(const std::vector<capability::Name>& caps, std::string_view name) {
  return std::find(caps.begin(), caps.end(), capability::Name(name)) != caps.end();
}

}  // namespace

Description Describe(std::string_view generator, std::string_view locale) {
  const values::Source src = values::New(locale, "");
  Description d;
  d.Generator = generator;
  d.ReadsGender = src.ReadsRole(generator, provider::kRoleGender);
  d.ReadsBirthDate = src.ReadsRole(generator, provider::kRoleBirthDate);
  // The two role flags are already set here; an unknown generator gets nothing beyond them.
  if (!src.Known(generator)) return d;

  d.Produces = src.TypeOf(generator).value_or("");
  if (auto can = src.CanProduce(generator, src.Locale()); !can.Yes) d.Unavailable = std::move(can.Reason);
  d.Countries = src.CountriesOf(generator);
  d.Scheme = src.ProviderOf(generator).value_or("");
  // Reads Scheme and Countries, so both must be filled first.
  d.Group = groupOf(d.Scheme, src.TopicOf(generator).value_or(""), d.Countries);

  if (d.Scheme.empty()) return d;
  const auto scheme = src.ProviderNamed(d.Scheme);
  if (!scheme) return d;
  // A scheme offers these abilities optionally; where one is lacking, the field keeps its default.
  if (const auto* shaped = provider::As<provider::Shaped>(*scheme)) d.Masks = shaped->Masks();
  if (const auto* unissued = provider::As<provider::Unissued>(*scheme)) d.Unissued = unissued->IsUnissued();
  d.TestForm = provider::As<provider::TestForm>(*scheme) != nullptr;
  const auto caps = scheme->Capabilities();
  d.CheckDigit = lists(caps, capability::kIdentifierCheckDigit);
  d.ReservedRange = lists(caps, capability::kIdentifierReservedRange);
  return d;
}

// Counts the fillable places by kind, in order of first appearance: digit, letter, digit gives two
// digits, then one letter.
std::vector<Count> Places(std::string_view mask) {
  std::vector<Count> out;
  for (const char c : mask) {
    Holds holds;
    switch (c) {
      case provider::MaskDigit: holds = Holds::HoldsDigit; break;
      case provider::MaskLetter: holds = Holds::HoldsLetter; break;
      case provider::MaskAlnum: holds = Holds::HoldsEither; break;
      // Literal characters are skipped; this continues the loop, so holds is never read unset.
      default: continue;
    }
    auto it = std::find_if(out.begin(), out.end(), [holds](const Count& n) { return n.Holds == holds; });
    if (it == out.end()) {
      out.push_back({holds, 1});
    } else {
      ++it->Places;
    }
  }
  return out;
}

// The argument is ignored: the names are the same for every locale.
std::vector<std::string> Generators(std::string_view) { return registry().Names(); }

std::vector<std::string> Locales() { return values::Locales(); }

bool Reads(std::string_view generator, std::string_view role, std::string_view locale) {
  return values::New(locale, "").ReadsRole(generator, role);
}

bool DependsOnLocale(std::string_view generator) { return registry().DependsOnLocale(generator); }

std::vector<std::string> SettingsOf(std::string_view generator) { return registry().SettingsOf(generator); }

std::vector<std::string> SettingNames() { return registry().SettingNames(); }

// Gives an empty string when the registry has no default.
std::string SettingDefault(std::string_view generator, std::string_view name) {
  return registry().SettingDefault(generator, name).value_or("");
}

std::vector<std::string> AcceptedGenders() { return provider::GenderSpellings(); }

// The two canonical values, whereas AcceptedGenders lists the spellings.
std::vector<std::string> Genders() { return {std::string(provider::kFemale), std::string(provider::kMale)}; }

// Takes what follows the last dash, so "zh-Hant-TW" gives "TW"; without a dash the result is
// empty.
std::string CountryOf(std::string_view locale) {
  const size_t dash = locale.rfind('-');
  if (dash == std::string_view::npos) return {};
  return std::string(locale.substr(dash + 1));
}

bool PatternTakes(char32_t character) { return values::PatternTakes(character); }

}  // namespace vesk::quick
