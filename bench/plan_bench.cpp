/*
 * Measures the time and heap that Prepare needs to plan a parent table of ten million rows and its
 * child. The global allocation operators are replaced so that counted and uncounted keep the live
 * bytes and their peak for the whole program. Before each Prepare the benchmark lowers the peak to
 * the live figure, and the rise after it is what that plan cost. NoValues and Never fill the two
 * interfaces Prepare asks for with constant answers, which keeps their own cost out of the result.
 */
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "internal/app/generate/plan.h"

// Live and peak heap bytes, so the figure is the plan's own bookkeeping and
// not whatever the process held before.
namespace {
// Atomic because any thread may allocate, and constant-initialised, so both are ready for
// allocations made while other globals are being set up.
std::atomic<int64_t> live{0};
std::atomic<int64_t> peak{0};

void* counted(size_t n) {
  // operator new must return a non-null pointer even for zero bytes, while malloc(0) may return
  // null.
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  // Counts the usable size rather than n, because uncounted has just the pointer to ask and both
  // sides must agree. fetch_add returns the old value: with 100 live and a block of 24 it gives
  // 100, and now becomes 124.
  const int64_t now = live.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) + static_cast<int64_t>(malloc_usable_size(p));
  int64_t seen = peak.load();
  // A failed exchange reloads seen with the current peak, so the loop ends once this thread's
  // figure is stored or another has stored one at least as high.
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
  return p;
}
void uncounted(void* p) {
  if (p == nullptr) return;
  // The size has to be read before the block is freed.
  live.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
  std::free(p);
}
}  // namespace

// The forms are replaced together: a block from malloc must end in free, whichever delete the
// compiler picks.
void* operator new(size_t n) { return counted(n); }
void* operator new[](size_t n) { return counted(n); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, size_t) noexcept { uncounted(p); }
void operator delete[](void* p, size_t) noexcept { uncounted(p); }

namespace {

using namespace vesk;
using namespace vesk::generate;

// Tables without fields ask the value source nothing.
class NoValues final : public Values {
 public:
  Judged Accepts(const Request&, std::string_view) const override { return {true, ""}; }
  Judged CanProduce(std::string_view, std::string_view) const override { return {true, ""}; }
  std::optional<Domain> DomainOf(const Request&) const override { return std::nullopt; }
  bool Known(std::string_view) const override { return false; }
  std::vector<std::string> Names() const override { return {}; }
  fault::Result<std::string> Produce(const Request&) const override { return ""; }
  bool ProducesType(std::string_view) const override { return false; }
  std::optional<std::string> RoleOf(std::string_view) const override { return std::nullopt; }
  std::vector<std::string> RolesRead(std::string_view) const override { return {}; }
  Shape ShapeOf(const Request&) const override { return {}; }
  fault::Status TypeFits(const Request&) const override { return {}; }
  std::optional<std::string> TypeOf(std::string_view) const override { return std::nullopt; }
};

// Holds no state and reads no clock, so asking it costs the plan next to nothing.
class Never final : public Halt {
 public:
  fault::Status Stopped() override { return {}; }
};

// A child over parents rows at 0 to 4 each; with a count, one that makes the
// repair walk about a fifth of a pass.
void BM_PrepareChild(benchmark::State& state) {
  const int64_t parents = state.range(0);
  // Hides the allocation function of the same name within this benchmark.
  const bool counted = state.range(1) != 0;
  recipe::Recipe rec;
  rec.Seed = "bench";
  recipe::Entity parent;
  parent.Name = "customer";
  parent.Count = parents;
  parent.HasCount = true;
  recipe::Entity child;
  child.Name = "order";
  child.Parents.push_back({"customer", 0, 4});
  if (counted) {
    // Gives 22,000,000 for ten million parents. The midpoint of 0 to 4 is 2 a parent, or
    // 20,000,000, so some 2,000,000 rows must be added; the ceiling of 40,000,000 leaves room for
    // them.
    child.Count = parents * 2 + parents / 5;
    child.HasCount = true;
  }
  rec.Entities = {parent, child};
  NoValues values;
  Never halt;
  int64_t most = 0;
  int64_t rows = 0;
  for (auto _ : state) {
    const int64_t before = live.load();
    // Any earlier peak is dropped here; the plan of the previous iteration is already destroyed by
    // now.
    peak.store(before);
    auto plan = Prepare(rec, values, halt);
    if (!plan) {
      state.SkipWithError(plan.error().Text().c_str());
      return;
    }
    rows = plan->TotalRows();
    most = std::max(most, peak.load() - before);
    benchmark::DoNotOptimize(plan);
  }
  // ru_maxrss is in KiB on Linux and is the high mark of the whole process, so a later run also
  // carries the peak of an earlier one.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["parents"] = static_cast<double>(parents);
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["peak_MiB"] = static_cast<double>(most) / (1 << 20);
  state.counters["peak_B_per_parent"] = static_cast<double>(most) / static_cast<double>(parents);
  state.counters["maxrss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024;
  // The rate multiplies by the iterations: three passes over ten million parents in 6 seconds show
  // as 5,000,000 a second.
  state.counters["parents_per_s"] =
      benchmark::Counter(static_cast<double>(parents), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PrepareChild)
    ->Args({10'000'000, 0})
    ->Args({10'000'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
