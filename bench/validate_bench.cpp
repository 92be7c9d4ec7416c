// The console's validate over recipes of the shapes that once grew faster
// than their size: one entity of many fields, many identifier fields whose
// roles are looked up, and long rule lists (a rule naming one partner many
// times beside many rules on it, and plain repeated rules). The window
// checks a recipe after every edit, so each must stay well within a frame
// budget at the reader's limit of 256 KiB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include "internal/cli/validate.h"

namespace {
// Live and peak heap bytes. Each block carries its size in front of it, so
// counting costs little beside the allocation itself.
std::atomic<int64_t> live{0};
std::atomic<int64_t> peak{0};
constexpr size_t header = alignof(std::max_align_t);

void* counted(size_t n) {
  auto* p = static_cast<unsigned char*>(std::malloc(n + header));
  if (p == nullptr) throw std::bad_alloc();
  *reinterpret_cast<size_t*>(p) = n;
  const auto size = static_cast<int64_t>(n);
  const int64_t now = live.fetch_add(size, std::memory_order_relaxed) + size;
  int64_t seen = peak.load(std::memory_order_relaxed);
  while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
  return p + header;
}
void uncounted(void* q) {
  if (q == nullptr) return;
  auto* p = static_cast<unsigned char*>(q) - header;
  live.fetch_sub(static_cast<int64_t>(*reinterpret_cast<size_t*>(p)), std::memory_order_relaxed);
  std::free(p);
}
}  // namespace

void* operator new(size_t n) { return counted(n); }
void* operator new[](size_t n) { return counted(n); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, size_t) noexcept { uncounted(p); }
void operator delete[](void* p, size_t) noexcept { uncounted(p); }

namespace {

using namespace vesk;

constexpr size_t limit = 262144;

class Discard final : public cli::Writer {
 public:
  fault::Status Write(std::string_view) override { return {}; }
};

const std::string head = "version: \"0.1\"\nentities:\n p:\n  count: 1\n  fields:\n";

// Fields f0, f1, ... of one generator until the recipe is about to pass the limit.
std::string wide(std::string_view generator) {
  std::string out = head;
  for (int i = 0;; ++i) {
    const std::string line = "   f" + std::to_string(i) + ": {generator: " + std::string(generator) + "}\n";
    if (out.size() + line.size() > limit) break;
    out += line;
  }
  return out;
}

const std::string pair = head + "   f: {generator: first_name}\n   g: {generator: gender}\n  consistency: [";

// One rule naming g a quarter of the budget's worth of times, then rules on g.
std::string repeatedPartner() {
  const size_t times = limit / 4 / 2;
  std::string out = pair + "{f matches: [g";
  for (size_t i = 1; i < times; ++i) out += ",g";
  out += "]}";
  while (out.size() + 17 + 2 <= limit) out += ",{g matches: [f]}";
  return out + "]\n";
}

std::string repeatedRule() {
  std::string out = pair + "{g matches: [f]}";
  while (out.size() + 17 + 2 <= limit) out += ",{g matches: [f]}";
  return out + "]\n";
}

// Fields alternating first_name, which reads the gender role, and gender, up
// to the given size: every reader could follow every player.
std::string alternating(size_t size) {
  std::string out = head;
  for (int i = 0;; ++i) {
    const std::string line = "   f" + std::to_string(i) + ": {generator: " + (i % 2 == 0 ? "first_name" : "gender") + "}\n";
    if (out.size() + line.size() > size) break;
    out += line;
  }
  return out;
}

// A chain of entities, each belonging to the next one written after it.
std::string chainChildrenFirst(int entities) {
  std::string out = "version: \"0.1\"\nentities:\n";
  for (int i = entities - 1; i > 0; --i) {
    out += " e" + std::to_string(i) + ": {belongs_to: {e" + std::to_string(i - 1) +
           ": \"1-1\"}, fields: {v: {generator: city}}}\n";
  }
  out += " e0: {count: 1, fields: {v: {generator: city}}}\n";
  return out;
}

void validated(benchmark::State& state, const std::string& recipe) {
  const std::string path = "/tmp/vesk_validate_bench_" + std::to_string(::getpid()) + ".yaml";
  std::ofstream(path, std::ios::binary) << recipe;
  Discard out;
  Discard log;
  cli::streams s;
  s.data = &out;
  s.log = &log;
  const cli::crossCutting flags{};
  int64_t most = 0;
  for (auto _ : state) {
    const int64_t before = live.load();
    peak.store(before);
    const int code = cli::validateRecipeAt(s, path, flags);
    most = std::max(most, peak.load() - before);
    if (code != 0) {
      state.SkipWithError(("exit code " + std::to_string(code)).c_str());
      break;
    }
  }
  ::unlink(path.c_str());
  state.counters["recipe_KiB"] = static_cast<double>(recipe.size()) / 1024;
  state.counters["peak_MiB"] = static_cast<double>(most) / (1 << 20);
}

void BM_ValidateWideEntity(benchmark::State& state) { validated(state, wide("first_name")); }
void BM_ValidateIdentifierFields(benchmark::State& state) { validated(state, wide("pesel")); }
void BM_ValidateRepeatedPartner(benchmark::State& state) { validated(state, repeatedPartner()); }
void BM_ValidateRepeatedRule(benchmark::State& state) { validated(state, repeatedRule()); }

void BM_ValidateAlternatingReaders(benchmark::State& state) {
  validated(state, alternating(static_cast<size_t>(state.range(0)) * 1024));
}
void BM_ValidateChainChildrenFirst(benchmark::State& state) {
  validated(state, chainChildrenFirst(static_cast<int>(state.range(0))));
}

BENCHMARK(BM_ValidateWideEntity)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidateAlternatingReaders)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidateChainChildrenFirst)->Arg(900)->Arg(1800)->Arg(3500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidateIdentifierFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidateRepeatedPartner)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidateRepeatedRule)->Unit(benchmark::kMillisecond);

}  // namespace
