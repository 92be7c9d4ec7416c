// The damaging writer over a million rows with mutators that only append a
// character, so the figure is the writer's, the selector's and the engine's
// own cost: share draws, orders, cell look-ups, defects and the hand-on.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "internal/adapter/corrupted/corrupted.h"

namespace {

using namespace vesk;

// The end of the chain: every call succeeds and no record is kept, so memory does not grow with
// the row count here.
struct Nowhere final : generate::Writer {
  fault::Status Begin(const dataset::Table&) override { return {}; }
  fault::Status End(const dataset::Table&) override { return {}; }
  fault::Status Finish() override { return {}; }
  fault::Status Write(const dataset::Record& r) override {
    benchmark::DoNotOptimize(r.Values.data());
    return {};
  }
};

// Takes the place of a manifest: each defect is accepted and forgotten, which leaves encoding and
// storage out of the figure.
struct Dropped final : corrupted::Entries {
  fault::Status Add(const manifest::Defect& d) override {
    benchmark::DoNotOptimize(d.ID.data());
    return {};
  }
};

struct Appends final : mutator::Mutator {
  std::string id;
  explicit Appends(std::string i) : id(std::move(i)) {}
  // Builds a new string one byte longer than the value, so "Oslo" becomes "Oslo!"; the target
  // itself is left as it was.
  mutator::Outcome Damage(const mutator::Target& t) const override { return mutator::Done(t.Value + "!"); }
  std::string_view ID() const override { return id; }
};

struct Registry final : corrupt::Mutators {
  std::vector<std::unique_ptr<Appends>> all;
  // A linear scan, short with the three mutators registered below. The pointer stays owned by the
  // registry, and an unknown id gives null.
  const mutator::Mutator* Lookup(std::string_view id) const override {
    for (const auto& m : all)
      if (m->id == id) return m.get();
    return nullptr;
  }
};

struct View final : recipe::SchemaView {
  std::vector<recipe::FieldInfo> fields;
  std::vector<std::string> EntityNames() const override { return {"people"}; }
  std::vector<recipe::FieldInfo> FieldsOf(std::string_view) const override { return fields; }
  std::vector<recipe::ParentInfo> ParentsOf(std::string_view) const override { return {}; }
  std::vector<std::string> PrimaryKeyOf(std::string_view) const override { return {}; }
  std::vector<recipe::Rule> RulesOf(std::string_view) const override { return {}; }
};

// Describes a mutator to the catalog in the terms Appends works by: the example turns "a" into
// "a!", and the string type matches the fields of the view.
catalog::Entry EntryOf(std::string id) {
  catalog::Entry e;
  e.ID = id;
  e.Layer = "L2";
  e.Summary = "appends a mark";
  e.AppliesTo = {{"string"}, {"any"}, {"any"}};
  e.Expectation = "rejection";
  e.Confidence = "hard";
  e.Reversible = true;
  e.Example = {"a", "a!", ""};
  return e;
}

// Rows a run of 1,000,000 at the share given in tenths of a percent.
void BM_DamagingWriter(benchmark::State& state) {
  constexpr int64_t kRows = 1'000'000;
  // Dividing by 10.0 keeps the fraction: 50 gives "5.000000%" and 1000 gives "100.000000%".
  const std::string rows = std::to_string(state.range(0) / 10.0) + "%";
  auto registry = std::make_shared<Registry>();
  std::vector<catalog::Entry> entries;
  for (const char* n : {"L2.mark.a", "L2.mark.b", "L2.mark.c"}) {
    // The same id goes into the catalog entry and the registry, since Lookup finds a mutator only
    // by an exact match.
    entries.push_back(EntryOf(n));
    registry->all.push_back(std::make_unique<Appends>(n));
  }
  const auto described = catalog::New("0.1", "bench", entries).first;
  auto view = std::make_shared<View>();
  for (const char* n : {"id", "name", "city", "email"}) {
    recipe::FieldInfo f;
    f.Name = n;
    f.Type = "string";
    view->fields.push_back(f);
  }
  recipe::Policy policy;
  policy.Layers = {"L2"};
  policy.Rows = rows;
  policy.PerRow = "any";
  // The columns repeat the names and the order of the view's fields, and the record below has one
  // value for each of the four.
  const dataset::Table table{"people", {"id", "name", "city", "email"}, kRows, "", {}};
  const dataset::Record record{{"1042", "Ann Lee", "Oslo", "ann@example.com"}, {}, dataset::NoParent};
  int64_t requested = 0;
  for (auto _ : state) {
    // Source, selector and writer are made anew for each pass from the same seed, so no pass
    // carries on from the state of the one before. Their setup is inside the timing, spread over a
    // million rows.
    const seed::Source source("bench");
    auto selector = std::make_shared<corrupt::Selector>(*corrupt::NewSelector(policy, described, view, source));
    auto writer = corrupted::New(std::make_shared<Nowhere>(), corrupt::New(described, registry, nullptr, {}, source),
                                 selector, std::make_shared<Dropped>(), view);
    (void)writer->Begin(table);
    for (int64_t r = 0; r < kRows; ++r) (void)writer->Write(record);
    (void)writer->End(table);
    (void)writer->Finish();
    // Overwritten on each pass, not added up, so the orders counter describes one run while the
    // item count covers all of them.
    requested = writer->Requested();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  state.counters["orders"] = static_cast<double>(requested);
}
// The arguments stand for 0%, 5% and 100% of rows; the first shows what the chain costs when the
// policy asks for no damage.
BENCHMARK(BM_DamagingWriter)->Arg(0)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
