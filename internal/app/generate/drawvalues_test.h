// A value source for the row-drawing tests. Values are pure functions of the
// request's coordinate, so a test can tell which draw made which value, and
// every Produce and DomainOf question is logged.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "internal/app/generate/ports.h"
#include "internal/domain/dataset/dataset.h"

namespace vesk::generate::testing {

// What each generator of the fake does.
struct DrawGenerator {
  std::optional<std::string> role;  // the role its values fill
  std::vector<std::string> reads;   // sorted
  std::optional<int64_t> size;      // countable: values "n0" to "n<size-1>"; none for free text
  // The value for every purpose that does not start with one of these
  // (an empty list: for every purpose); other purposes draw as usual.
  std::optional<std::string> constant;
  std::vector<std::string> drawnFor;

  DrawGenerator& Role(std::string r) { role = std::move(r); return *this; }
  DrawGenerator& Reads(std::vector<std::string> r) { reads = std::move(r); return *this; }
  DrawGenerator& Size(int64_t n) { size = n; return *this; }
  DrawGenerator& Constant(std::string v) { constant = std::move(v); return *this; }
  DrawGenerator& DrawnFor(std::vector<std::string> p) { drawnFor = std::move(p); return *this; }
};

struct Asked {
  std::string entity;
  int64_t row = 0;
  std::string field;
  std::string purpose;
  std::map<std::string, std::string> agrees;
  bool operator==(const Asked&) const = default;
};

class DrawValues final : public Values {
 public:
  std::map<std::string, DrawGenerator, std::less<>> generators;
  std::set<std::string, std::less<>> typesProduced{"integer", "uuid"};
  std::map<std::string, std::string, std::less<>> produceFails;  // field -> message
  seed::Source source{"fake"};
  mutable std::vector<Asked> produced;
  mutable std::vector<Asked> domainAsked;

  Judged Accepts(const Request&, std::string_view) const override { return {true, ""}; }
  Judged CanProduce(std::string_view, std::string_view) const override { return {true, ""}; }
  std::optional<Domain> DomainOf(const Request& r) const override {
    domainAsked.push_back(asked(r));
    if (!r.Values.empty()) {
      auto list = std::make_shared<std::vector<std::string>>(r.Values);
      return Domain{"values", static_cast<int64_t>(list->size()),
                    [list](int64_t i) { return (*list)[static_cast<size_t>(i)]; }};
    }
    if (r.Generator.empty()) {
      if (r.Type == "integer") return Domain{"integer", 1000, [](int64_t i) { return std::to_string(i); }};
      return std::nullopt;
    }
    auto g = generators.find(r.Generator);
    if (g == generators.end() || !g->second.size) return std::nullopt;
    return Domain{r.Generator, *g->second.size, [](int64_t i) { return "n" + std::to_string(i); }};
  }
  bool Known(std::string_view generator) const override { return generators.contains(generator); }
  std::vector<std::string> Names() const override {
    std::vector<std::string> names;
    for (const auto& [name, g] : generators) names.push_back(name);
    return names;
  }
  fault::Result<std::string> Produce(const Request& r) const override {
    produced.push_back(asked(r));
    if (auto it = produceFails.find(r.At.Field); it != produceFails.end()) {
      return fault::Fail(fault::New(fault::Kind::Data, it->second));
    }
    if (!r.Values.empty()) return r.Values[static_cast<size_t>(source.IntN(r.At, static_cast<int64_t>(r.Values.size())))];
    if (r.Generator.empty()) return "t" + std::to_string(source.IntN(r.At, 1000));
    const DrawGenerator& g = generators.at(r.Generator);
    if (g.constant) {
      bool drawn = false;
      for (const auto& p : g.drawnFor) drawn = drawn || r.At.Purpose.starts_with(p);
      if (!drawn) return *g.constant;
    }
    if (!g.reads.empty()) {
      std::string v = r.Generator + "(";
      for (const auto& role : r.Agrees.Fields()) v += role + "=" + *r.Agrees.Value(role) + ";";
      return v + ")";
    }
    if (g.size) return "n" + std::to_string(source.IntN(r.At, *g.size));
    return "w" + std::to_string(source.IntN(r.At, 1'000'000'000));
  }
  bool ProducesType(std::string_view type) const override { return typesProduced.contains(type); }
  std::optional<std::string> RoleOf(std::string_view generator) const override {
    auto it = generators.find(generator);
    if (it == generators.end()) return std::nullopt;
    return it->second.role;
  }
  std::vector<std::string> RolesRead(std::string_view generator) const override {
    auto it = generators.find(generator);
    if (it == generators.end()) return {};
    return it->second.reads;
  }
  Shape ShapeOf(const Request&) const override { return Shape{"text", 0, 0}; }
  fault::Status TypeFits(const Request&) const override { return {}; }
  std::optional<std::string> TypeOf(std::string_view) const override { return std::nullopt; }

  // The values a fake draw gives for a field without list: what the tests
  // compare against.
  std::string WordAt(const seed::Coordinate& at) const { return "w" + std::to_string(source.IntN(at, 1'000'000'000)); }

 private:
  static Asked asked(const Request& r) {
    Asked a{r.At.Entity, r.At.Row, r.At.Field, r.At.Purpose, {}};
    for (const auto& role : r.Agrees.Fields()) a.agrees[role] = *r.Agrees.Value(role);
    return a;
  }
};

// Keeps every call it is given; fails a chosen call.
class RecordingSink final : public dataset::Sink {
 public:
  std::vector<std::string> calls;  // "begin t", "write", "end t", "finish"
  std::vector<dataset::Record> records;
  std::vector<std::string> tables;  // the table of each record
  std::string failOn;               // a call text such as "write" or "begin t"
  int64_t failAfterWrites = -1;     // with failOn "write": the writes that pass first

  fault::Status Begin(const dataset::Table& t) override {
    current_ = t.Entity;
    return note("begin " + t.Entity);
  }
  fault::Status End(const dataset::Table& t) override { return note("end " + t.Entity); }
  fault::Status Finish() override { return note("finish"); }
  fault::Status Write(const dataset::Record& r) override {
    if (failOn == "write" && failAfterWrites >= 0 && static_cast<int64_t>(records.size()) >= failAfterWrites) {
      return fault::Fail(fault::New(fault::Kind::IO, "disk full"));
    }
    calls.push_back("write");
    records.push_back(r);
    tables.push_back(current_);
    return {};
  }

  // The records of one table.
  std::vector<dataset::Record> Of(std::string_view table) const {
    std::vector<dataset::Record> got;
    for (size_t i = 0; i < records.size(); ++i) {
      if (tables[i] == table) got.push_back(records[i]);
    }
    return got;
  }

 private:
  fault::Status note(std::string call) {
    if (call == failOn) return fault::Fail(fault::New(fault::Kind::IO, "refused " + call));
    calls.push_back(std::move(call));
    return {};
  }
  std::string current_;
};

}  // namespace vesk::generate::testing
