// Test doubles shared by the damage tests and the damaging writer's tests:
// a schema held in a list, a catalog of hand-made entries, mutators made of
// lambdas and a registry of them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "internal/app/corrupt/engine.h"
#include "internal/domain/catalog/catalog.h"
#include "internal/domain/mutator/mutator.h"
#include "internal/domain/recipe/recipe.h"

namespace vesk::corrupt::testing {

// Gives tests a small in-memory stand for the damage code: a schema answered from a plain list,
// catalog entries filled in from a few arguments, and mutators whose behaviour a test passes as a
// lambda. A test registers a lambda with Registry::Add, keeps the shared pointer it gets back, and
// lets the code under test reach the same object through Lookup. Afterwards it reads from that
// pointer what the mutator was asked. Parents, primary keys and rules are empty for each entity of
// the schema.
struct View final : recipe::SchemaView {
  std::vector<std::pair<std::string, std::vector<recipe::FieldInfo>>> entities;

  View() = default;
  View(std::vector<std::pair<std::string, std::vector<recipe::FieldInfo>>> e) : entities(std::move(e)) {}  // NOLINT

  std::vector<std::string> EntityNames() const override {
    std::vector<std::string> out;
    for (const auto& [name, fields] : entities) out.push_back(name);
    return out;
  }
  // An unknown entity gives an empty list, the same answer as an entity without fields. When a
  // name is listed twice, the first wins.
  std::vector<recipe::FieldInfo> FieldsOf(std::string_view entity) const override {
    for (const auto& [name, fields] : entities)
      if (name == entity) return fields;
    return {};
  }
  std::vector<recipe::ParentInfo> ParentsOf(std::string_view) const override { return {}; }
  std::vector<std::string> PrimaryKeyOf(std::string_view) const override { return {}; }
  std::vector<recipe::Rule> RulesOf(std::string_view) const override { return {}; }
};

inline recipe::FieldInfo Field(std::string name, std::string type, std::string scheme = "") {
  recipe::FieldInfo f;
  f.Name = std::move(name);
  f.Type = std::move(type);
  f.Scheme = std::move(scheme);
  return f;
}

// The layer is the part of id before its first dot, so "text.swap" gives "text". An id without a
// dot is its own layer, because substr then takes the whole string.
inline catalog::Entry Entry(std::string id, std::vector<std::string> types, std::vector<std::string> providers = {"any"},
                            std::vector<capability::Name> requires_ = {}) {
  catalog::Entry e;
  e.ID = id;
  e.Layer = id.substr(0, id.find('.'));
  e.Summary = "summary of " + id;
  e.AppliesTo = {std::move(types), {"any"}, std::move(providers)};
  e.Expectation = "rejection";
  e.Confidence = "hard";
  e.Reversible = true;
  e.Requires = std::move(requires_);
  e.Example = {"before", "after", ""};
  return e;
}

inline catalog::Catalog CatalogOf(std::vector<catalog::Entry> entries) {
  auto [made, problems] = catalog::New("0.1", "draft", std::move(entries));
  // The message is built only when the expectation fails, so front() is not reached on an empty
  // list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  return made;
}

// A mutator whose damage is a lambda; it counts its calls and keeps the last
// target.
struct Fake final : mutator::Mutator {
  std::string id;
  std::function<mutator::Outcome(const mutator::Target&)> damage;
  mutable int calls = 0;
  // Grows by one target per call, so the latest is at the back.
  mutable std::vector<mutator::Target> seen;

  Fake(std::string i, std::function<mutator::Outcome(const mutator::Target&)> d)
      : id(std::move(i)), damage(std::move(d)) {}
  mutator::Outcome Damage(const mutator::Target& t) const override {
    ++calls;
    seen.push_back(t);
    return damage(t);
  }
  std::string_view ID() const override { return id; }
};

struct Registry final : Mutators {
  std::map<std::string, std::shared_ptr<Fake>, std::less<>> byID;

  std::shared_ptr<Fake> Add(std::string id, std::function<mutator::Outcome(const mutator::Target&)> d) {
    auto f = std::make_shared<Fake>(id, std::move(d));
    // Adding an id again replaces the earlier mutator in later look-ups.
    byID[id] = f;
    return f;
  }
  const mutator::Mutator* Lookup(std::string_view id) const override {
    const auto it = byID.find(id);
    return it == byID.end() ? nullptr : it->second.get();
  }
};

// Appends a suffix: always applies.
inline std::function<mutator::Outcome(const mutator::Target&)> Append(std::string suffix) {
  // The suffix is captured by copy because the function outlives this call.
  return [suffix](const mutator::Target& t) { return mutator::Done(t.Value + suffix); };
}

}  // namespace vesk::corrupt::testing
