// The top-level mapping, key by key. Each key's value goes to the reader
// named for it in topLevelKeys.
#include <algorithm>
#include <array>

#include "internal/adapter/recipeyaml/reader.h"
#include "internal/domain/seed/seed.h"

namespace vesk::recipeyaml {
namespace {

// Compared as text, character by character, and also shown as the allowed value when the version
// is missing or different.
constexpr std::string_view kSpokenVersion = "0.1";

// An unquoted 0.1 is a number to YAML, so text reports it and Version stays empty. requireVersion
// then stays quiet about it.
void readVersion(reader& r, recipe::Recipe& into, std::string_view place, yaml::NodeId value) {
  if (auto t = text(r, place, value)) into.Version = std::move(*t);
}

// SeedGiven is set before the value is read, so it records that the key was written even when its
// value is refused.
void readSeed(reader& r, recipe::Recipe& into, std::string_view place, yaml::NodeId value) {
  into.SeedGiven = true;
  std::optional<std::string> t = text(r, place, value);
  if (!t) return;
  if (seed::TooLong(*t)) {
    r.report(place, "the seed is longer than this tool takes",
             std::to_string(seed::kLongest) + " characters or fewer",
             "shorten the seed, or remove the line and let each run draw one");
    return;
  }
  into.Seed = std::move(*t);
}

// A locale that is refused leaves Locale empty, since oneOf gives an empty string after reporting.
void readLocale(reader& r, recipe::Recipe& into, std::string_view place, yaml::NodeId value) {
  into.Locale = oneOf(r, place, value, knownLocales);
}

void readName(reader& r, recipe::Recipe& into, std::string_view place, yaml::NodeId value) {
  if (auto t = text(r, place, value)) into.Name = std::move(*t);
}

void readTag(reader& r, recipe::Recipe& into, std::string_view place, yaml::NodeId value) {
  if (auto t = text(r, place, value)) into.Tag = std::move(*t);
}

// The order here is the order in which the allowed keys are listed to the user. The count in the
// type has to follow the rows: one row too many does not compile, and one too few leaves a blank
// entry at the end.
constexpr std::array<TopLevelKey, 8> kTopLevelKeys = {{
    {"version", readVersion},
    {"seed", readSeed},
    {"locale", readLocale},
    {"name", readName},
    {"tag", readTag},
    {"entities", readEntities},
    {"output", readOutput},
    {"policy", readPolicy},
}};

std::string joined(std::span<const TopLevelKey> keys) {
  std::string out;
  for (const TopLevelKey& k : keys) {
    if (!out.empty()) out += ", ";
    out += k.name;
  }
  return out;
}

// The keys every recipe must write.
void requireVersion(reader& r, const recipe::Recipe& built, bool sawVersion, bool sawEntities) {
  // Goes by whether the key was written, not by Version, so a version with an unreadable value is
  // not also called missing.
  if (!sawVersion) {
    r.report("version", "the recipe does not say which schema version it is written for", kSpokenVersion,
             "add version: \"0.1\" as the first line");
  } else if (!built.Version.empty() && built.Version != kSpokenVersion) {
    r.report("version", "this build does not speak recipe schema " + built.Version, kSpokenVersion,
             "regenerate the recipe or install a build that speaks it");
  }
  // Only the key counts here, whatever its value turned out to be.
  if (!sawEntities)
    r.report("entities", "the recipe declares no entities", "", "add an entities section with at least one entity");
}

}  // namespace

std::span<const TopLevelKey> topLevelKeys() { return kTopLevelKeys; }

// The body has to be a mapping, since its type is not looked at here.
void readRecipe(reader& r, yaml::NodeId body, recipe::Recipe& into) {
  bool sawVersion = false, sawEntities = false;
  for (const yaml::Pair& pair : r.file->Entries(r.node(body))) {
    const std::optional<std::string_view> name = key(r, "", pair.key);
    if (!name) continue;
    const auto known = std::find_if(kTopLevelKeys.begin(), kTopLevelKeys.end(),
                                    [&](const TopLevelKey& k) { return k.name == *name; });
    // An unknown key is reported and passed over, so the keys after it are still read and their
    // problems found in the same run.
    if (known == kTopLevelKeys.end()) {
      r.report(*name, "the recipe has no such key", joined(kTopLevelKeys), "remove the line or check the spelling");
      continue;
    }
    // Noted before the value is read, so a bad value still counts as a written key.
    sawVersion |= *name == "version";
    sawEntities |= *name == "entities";
    known->read(r, into, *name, pair.value);
  }
  // Both checks wait for the end of the loop, because the keys may come in any order.
  requireVersion(r, into, sawVersion, sawEntities);
  checkReferences(r, into);
}

}  // namespace vesk::recipeyaml
