// A value source for the planning tests: generators, roles, domains and
// refusals are set by each test, and every question is counted.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "internal/app/generate/ports.h"

namespace vesk::generate::testing {

// PeopleValues fills this struct by position, so a member added or moved here shifts what those
// braces set.
struct FakeGenerator {
  std::optional<std::string> role;   // the role its values fill
  std::vector<std::string> reads;    // sorted
  std::string cannot;                // when set, CanProduce says no with this reason
  std::optional<int64_t> size;       // countable values; none for free text
};

// Answers come from the public maps, which a test fills before handing the object over. With the
// maps left empty, every value is accepted, every generator can produce, every type fits and every
// Produce succeeds, so a test adds just the entry for the refusal it wants to see.
class FakeValues final : public Values {
 public:
  // Unlike the maps below, this one has no transparent comparison, so the methods copy a
  // string_view into a string before they look it up.
  std::map<std::string, FakeGenerator> generators;
  std::set<std::string, std::less<>> typesProduced{"integer", "decimal", "uuid"};
  std::map<std::string, int64_t, std::less<>> fieldSizes;  // overrides by field name
  std::map<std::string, std::string, std::less<>> refusedEntries;  // entry -> reason
  std::map<std::string, std::pair<std::string, std::string>, std::less<>> typeFitsFails;  // type -> message, try
  std::map<std::string, std::string, std::less<>> produceFails;  // field -> message
  // Mutable because DomainOf is const; it also counts the questions that end without a domain.
  mutable int domainQuestions = 0;

  Judged Accepts(const Request&, std::string_view value) const override {
    if (auto it = refusedEntries.find(value); it != refusedEntries.end()) return {false, it->second};
    return {true, ""};
  }
  // A generator that is not in the map gets a yes here; Known is the method that tells the two
  // cases apart.
  Judged CanProduce(std::string_view generator, std::string_view) const override {
    auto it = generators.find(std::string(generator));
    if (it != generators.end() && !it->second.cannot.empty()) return {false, it->second.cannot};
    return {true, ""};
  }
  // The first source that applies decides the size: the override for the field, then the request's
  // own list, then the generator. A field overridden to 3 with a list of five values gets a domain
  // of 3.
  std::optional<Domain> DomainOf(const Request& r) const override {
    ++domainQuestions;
    std::optional<int64_t> size;
    if (auto it = fieldSizes.find(r.At.Field); it != fieldSizes.end()) {
      size = it->second;
    } else if (!r.Values.empty()) {
      size = static_cast<int64_t>(r.Values.size());
    } else if (auto g = generators.find(r.Generator); g != generators.end()) {
      // A generator without a size leaves this empty, which ends as no domain, the same as an
      // unknown generator.
      size = g->second.size;
    }
    if (!size) return std::nullopt;
    // The values are the positions as text, "0" to "2" for a size of 3, even when the request
    // carries a list.
    return Domain{r.At.Field, *size, [](int64_t i) { return std::to_string(i); }};
  }
  bool Known(std::string_view generator) const override { return generators.contains(std::string(generator)); }
  std::vector<std::string> Names() const override {
    std::vector<std::string> names;
    for (const auto& [name, g] : generators) names.push_back(name);
    return names;
  }
  // Gives the same text for every request, so a test can make a field fail by its name but cannot
  // tell draws apart.
  fault::Result<std::string> Produce(const Request& r) const override {
    if (auto it = produceFails.find(r.At.Field); it != produceFails.end()) {
      return fault::Fail(fault::New(fault::Kind::Data, it->second));
    }
    return "v";
  }
  bool ProducesType(std::string_view type) const override { return typesProduced.contains(type); }
  // An unknown generator and a known one without a role give the same empty answer.
  std::optional<std::string> RoleOf(std::string_view generator) const override {
    auto it = generators.find(std::string(generator));
    if (it == generators.end()) return std::nullopt;
    return it->second.role;
  }
  std::vector<std::string> RolesRead(std::string_view generator) const override {
    auto it = generators.find(std::string(generator));
    if (it == generators.end()) return {};
    return it->second.reads;
  }
  Shape ShapeOf(const Request&) const override { return Shape{"text", 0, 0}; }
  // Looks the type up by its exact text; the second half of the pair becomes the advice on the
  // error and is left off when empty.
  fault::Status TypeFits(const Request& r) const override {
    auto it = typeFitsFails.find(r.Type);
    if (it == typeFitsFails.end()) return {};
    fault::Error e = fault::New(fault::Kind::Config, it->second.first);
    if (!it->second.second.empty()) e.DoInstead(it->second.second);
    return fault::Fail(std::move(e));
  }
  std::optional<std::string> TypeOf(std::string_view) const override { return std::nullopt; }
};

// Counts its questions and stops once it has been asked `after` times.
class CountingHalt final : public Halt {
 public:
  explicit CountingHalt(int64_t after = -1) : after_(after) {}
  // A question is counted only when it is let through. With after_ at 2, two calls pass, the third
  // and later ones fail, and asked stays at 2; 0 fails the first call, and a negative number never
  // stops.
  fault::Status Stopped() override {
    if (after_ >= 0 && asked >= after_) return fault::Fail(fault::New(fault::Kind::Interrupted, "stopped by the test"));
    ++asked;
    return {};
  }
  int64_t asked = 0;

 private:
  int64_t after_;
};

// Builders that keep the tests short.
inline recipe::Field Gen(std::string name, std::string generator) {
  recipe::Field f;
  f.Name = std::move(name);
  f.Generator = std::move(generator);
  f.Type = "string";
  return f;
}
inline recipe::Field Typed(std::string name, std::string type) {
  recipe::Field f;
  f.Name = std::move(name);
  f.Type = std::move(type);
  return f;
}
// Generator stays unset, so in FakeValues the size of the domain comes from the list unless the
// field is overridden.
inline recipe::Field Listed(std::string name, std::vector<std::string> values) {
  recipe::Field f;
  f.Name = std::move(name);
  f.Type = "string";
  f.Values = std::move(values);
  return f;
}
// Sets no count and no parents; a test that needs either adds it to the result.
inline recipe::Entity Entity(std::string name, std::vector<recipe::Field> fields, std::vector<recipe::Rule> rules = {}) {
  recipe::Entity e;
  e.Name = std::move(name);
  e.Fields = std::move(fields);
  e.Consistency = std::move(rules);
  return e;
}

// birth_date and gender players, and pesel reading both.
inline FakeValues PeopleValues() {
  FakeValues v;
  v.generators["birth_date"] = {"birth_date", {}, "", std::nullopt};
  // The one generator here with a size, so a domain of 2 can run out while the others give no
  // domain.
  v.generators["gender"] = {"gender", {}, "", 2};
  v.generators["city"] = {"city", {}, "", std::nullopt};
  // The roles read are in sorted order, as the struct asks, and both are filled by generators
  // above.
  v.generators["pesel"] = {std::nullopt, {"birth_date", "gender"}, "", std::nullopt};
  v.generators["word"] = {std::nullopt, {}, "", std::nullopt};
  return v;
}

}  // namespace vesk::generate::testing
