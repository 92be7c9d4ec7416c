// The cost of counting every allocation of the window program: operator new
// and delete through the counting functions, against malloc and free alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

static void BM_CountedNewDelete(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    char* p = new char[n];
    benchmark::DoNotOptimize(p);
    delete[] p;
  }
}
BENCHMARK(BM_CountedNewDelete)->Arg(32)->Arg(4096)->ThreadRange(1, 8);

static void BM_MallocFree(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    void* p = std::malloc(n);
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
}
BENCHMARK(BM_MallocFree)->Arg(32)->Arg(4096)->ThreadRange(1, 8);
