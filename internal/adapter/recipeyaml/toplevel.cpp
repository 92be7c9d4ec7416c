// The top-level mapping, key by key. Each key's value goes to the reader
// named for it in topLevelKeys.
#include <algorithm>
#include <array>

#include "internal/adapter/recipeyaml/reader.h"

namespace vesk::recipeyaml {
namespace {

// The sections' values are not read yet: a known key is taken as it stands.
void readVersion(reader&, recipe::Recipe&, std::string_view, yaml::NodeId) {}
void readSeed(reader&, recipe::Recipe&, std::string_view, yaml::NodeId) {}
void readLocale(reader&, recipe::Recipe&, std::string_view, yaml::NodeId) {}
void readName(reader&, recipe::Recipe&, std::string_view, yaml::NodeId) {}
void readTag(reader&, recipe::Recipe&, std::string_view, yaml::NodeId) {}
void readEntities(reader&, recipe::Recipe&, std::string_view, yaml::NodeId) {}
void readOutput(reader&, recipe::Recipe&, std::string_view, yaml::NodeId) {}
void readPolicy(reader&, recipe::Recipe&, std::string_view, yaml::NodeId) {}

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

}  // namespace

std::span<const TopLevelKey> topLevelKeys() { return kTopLevelKeys; }

void readRecipe(reader& r, yaml::NodeId body, recipe::Recipe& into) {
  for (const yaml::Pair& pair : r.file->Entries(r.node(body))) {
    // Keys that are not text are not read yet.
    if (r.value(pair.key).type != yaml::Type::Text) continue;
    const std::string_view key = r.node(pair.key).value;
    const auto known = std::find_if(kTopLevelKeys.begin(), kTopLevelKeys.end(),
                                    [&](const TopLevelKey& k) { return k.name == key; });
    if (known == kTopLevelKeys.end()) {
      r.report(key, "the recipe has no such key", joined(kTopLevelKeys), "remove the line or check the spelling");
      continue;
    }
    known->read(r, into, key, pair.value);
  }
}

}  // namespace vesk::recipeyaml
