/*
 * Times loading a manifest that is nearly as large as the reader accepts. The file is generated
 * first, defect by defect, until the next one would pass the bound; its path and size then go to
 * the shared load timer together with the reader's Load. The number of defects that fitted is
 * reported as a counter.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/readbench.h"
#include "internal/adapter/manifestjson/reader.h"

namespace {

// Writes a manifest in the written layout, as many defects as fit under the
// read bound, to a temporary file; gives the path and the defect count.
std::string WriteManifest(int64_t& defects, int64_t& bytes) {
  // A writable array, since mkstemp puts the name it chose in place of the X's.
  char path[] = "/tmp/vesk-manifestread-XXXXXX";
  const int fd = ::mkstemp(path);
  ::close(fd);
  std::FILE* f = std::fopen(path, "wb");
  const std::string head = "{\n  \"spec_version\": \"0.2\",\n  \"defects\": [";
  std::string tail = "\n  ],\n  \"run\": {\n    \"generated_at\": \"2025-03-01T10:00:00Z\",\n    \"seed\": \"42\",\n"
                     "    \"locale\": \"pl-PL\",\n    \"catalog_version\": \"0.1\",\n    \"recipe\": \"shop\",\n";
  std::fwrite(head.data(), 1, head.size(), f);
  int64_t written = static_cast<int64_t>(head.size());
  // The 1024 bytes kept back are for the closing part, which can be written only after the loop
  // because it states the final count.
  const int64_t room = vesk::manifestjson::MaxSize - 1024;  // the envelope fits in what is left
  std::string line;
  int64_t n = 0;
  for (;; ++n) {
    const std::string row = std::to_string(n + 1);
    // The comma goes before each entry but the first, so the list ends cleanly wherever the loop
    // stops.
    line = n == 0 ? "\n    " : ",\n    ";
    line += "{\"id\":\"customers-" + row + "-L3.checksum.off_by_one\",\"location\":{\"entity\":\"customers\",\"row\":" +
            row +
            ",\"field\":\"pesel\"},\"mutator\":\"L3.checksum.off_by_one\",\"layer\":\"L3\",\"applied\":true,"
            "\"value_before\":\"44051401359\",\"value_after\":\"44051401358\",\"expectation\":\"rejection\","
            "\"confidence\":\"hard\",\"rationale\":\"a check digit one off is a number nobody was issued, so an "
            "application that checks it refuses the row\"}";
    // Tested before writing, so the entry that does not fit is dropped whole and n is the number
    // written: stopping at n = 5 means rows 1 to 5 are in the file.
    if (written + static_cast<int64_t>(line.size()) > room) break;
    std::fwrite(line.data(), 1, line.size(), f);
    written += static_cast<int64_t>(line.size());
  }
  // Every total is the same n, as each entry is an applied defect in a row of its own.
  tail += "    \"rows_total\": " + std::to_string(n) + ",\n    \"entities\": [\n      {\n        \"entity\": \"customers\",\n"
          "        \"rows_total\": " + std::to_string(n) + "\n      }\n    ],\n    \"rows_mutated\": " + std::to_string(n) +
          ",\n    \"defects_requested\": " + std::to_string(n) + ",\n    \"defects_applied\": " + std::to_string(n) +
          "\n  }\n}\n";
  std::fwrite(tail.data(), 1, tail.size(), f);
  written += static_cast<int64_t>(tail.size());
  std::fclose(f);
  defects = n;
  bytes = written;
  return path;
}

void BM_LoadManifest48MiB(benchmark::State& state) {
  int64_t defects = 0, bytes = 0;
  const std::string path = WriteManifest(defects, bytes);
  // Only the path is passed on; the loader opens and reads the file itself on each call.
  vesk::bench::TimeLoads(state, path, bytes, [](const std::string& p) { return vesk::manifestjson::Load(p); });
  state.counters["defects"] = static_cast<double>(defects);
}
BENCHMARK(BM_LoadManifest48MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
