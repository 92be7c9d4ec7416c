// The console's verify over a response of a million rows, one verdict each,
// beside its manifest of a damaged row in every eighteen: the time of one
// comparison and the most memory the process held, against the size of the
// two files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/readbench.h"
#include "internal/cli/channels.h"
#include "internal/cli/verify.h"

namespace {

constexpr int64_t kRows = 1000000;
constexpr int64_t kEvery = 18;

class Discard final : public vesk::cli::Writer {
 public:
  vesk::fault::Status Write(std::string_view bytes) override {
    written += bytes.size();
    return {};
  }
  size_t written = 0;
};

std::string TempPath(const char* stem) {
  std::string path = std::string("/tmp/vesk-") + stem + "-XXXXXX";
  const int fd = ::mkstemp(path.data());
  ::close(fd);
  return path;
}

// The manifest as a run writes it: one defect a line, the envelope last.
int64_t WriteManifest(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  int64_t written = std::fprintf(f, "{\n  \"spec_version\": \"0.2\",\n  \"defects\": [");
  int64_t defects = 0;
  for (int64_t row = 1; row <= kRows; row += kEvery, ++defects) {
    const bool soft = defects % 7 == 3;
    written += std::fprintf(
        f,
        "%s\n    {\"id\":\"people-%lld-%s\",\"location\":{\"entity\":\"people\",\"row\":%lld,\"field\":\"%s\"},"
        "\"mutator\":\"%s\",\"layer\":\"%s\",\"applied\":true,\"value_before\":\"44051401359\",\"value_after\":"
        "\"44051401358\",\"expectation\":\"%s\",\"confidence\":\"%s\",\"rationale\":\"a check digit one off is a "
        "number nobody was issued, so an application that checks it refuses the row\"}",
        defects == 0 ? "" : ",", static_cast<long long>(row), soft ? "UNI.emoji.basic" : "L3.checksum.off_by_one",
        static_cast<long long>(row), soft ? "name" : "pesel", soft ? "UNI.emoji.basic" : "L3.checksum.off_by_one",
        soft ? "UNI" : "L3", soft ? "acceptance" : "rejection", soft ? "soft" : "hard");
  }
  written += std::fprintf(f,
                          "\n  ],\n  \"run\": {\n    \"generated_at\": \"2025-03-01T10:00:00Z\",\n    \"seed\": \"42\",\n"
                          "    \"locale\": \"pl-PL\",\n    \"catalog_version\": \"0.1\",\n    \"recipe\": \"people\",\n"
                          "    \"rows_total\": %lld,\n    \"entities\": [\n      {\n        \"entity\": \"people\",\n"
                          "        \"rows_total\": %lld\n      }\n    ],\n    \"rows_mutated\": %lld,\n"
                          "    \"defects_requested\": %lld,\n    \"defects_applied\": %lld\n  }\n}\n",
                          static_cast<long long>(kRows), static_cast<long long>(kRows),
                          static_cast<long long>(defects), static_cast<long long>(defects),
                          static_cast<long long>(defects));
  std::fclose(f);
  return written;
}

// The response: a verdict a row, a damaged row refused, now and then one
// that should not have been.
int64_t WriteResponse(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  int64_t written = std::fprintf(f, "{\"spec_version\": \"0.2\", \"rows\": [");
  for (int64_t row = 1; row <= kRows; ++row) {
    const bool damaged = (row - 1) % kEvery == 0;
    const bool refused = damaged ? (row - 1) / kEvery % 100 != 5 : row % 50000 == 7;
    written += std::fprintf(f, "%s\n{\"row\": %lld, \"verdict\": \"%s\"}", row == 1 ? "" : ",",
                            static_cast<long long>(row), refused ? "rejected" : "accepted");
  }
  written += std::fprintf(f, "\n]}\n");
  std::fclose(f);
  return written;
}

// One comparison as the console makes it; gives the exit code and the bytes
// it logged.
int CompareOnce(const std::string& manifest, const std::string& response, size_t& logged) {
  Discard data, log;
  vesk::cli::streams s;
  s.data = &data;
  s.log = &log;
  const int code = vesk::cli::compareAt(s, manifest, response);
  logged = log.written;
  return code;
}

// Compares the two files as often as the benchmark asks, then removes them;
// counts the exit code and the peak memory before and after the runs, and
// gives the bytes the last run logged.
size_t CompareAndCount(benchmark::State& state, const std::string& manifest, const std::string& response) {
  const int64_t before = vesk::bench::PeakKiB();
  int code = 0;
  size_t logged = 0;
  for (auto _ : state) code = CompareOnce(manifest, response, logged);
  ::unlink(manifest.c_str());
  ::unlink(response.c_str());
  state.counters["exit_code"] = code;
  state.counters["peak_rss_MiB"] = static_cast<double>(vesk::bench::PeakKiB()) / 1024.0;
  state.counters["peak_rss_before_MiB"] = static_cast<double>(before) / 1024.0;
  return logged;
}

void BM_Verify1MRows(benchmark::State& state) {
  const std::string manifest = TempPath("verify-manifest");
  const std::string response = TempPath("verify-response");
  const int64_t manifestBytes = WriteManifest(manifest);
  const int64_t responseBytes = WriteResponse(response);
  const size_t logged = CompareAndCount(state, manifest, response);
  state.SetBytesProcessed(state.iterations() * (manifestBytes + responseBytes));
  state.counters["log_bytes"] = static_cast<double>(logged);
  state.counters["manifest_MiB"] = static_cast<double>(manifestBytes) / 1048576.0;
  state.counters["response_MiB"] = static_cast<double>(responseBytes) / 1048576.0;
  // The goal: the manifest's size, 16 bytes a response row and 20 MiB.
  state.counters["goal_MiB"] = static_cast<double>(manifestBytes + 16 * kRows) / 1048576.0 + 20.0;
}
BENCHMARK(BM_Verify1MRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// A small manifest that claims 268,435,392 rows, beside a response of one:
// the cost should follow the one row answered, not the rows claimed.
constexpr long long kClaimed = 268435392;

void BM_VerifyClaimedRows(benchmark::State& state) {
  const std::string manifest = TempPath("verify-claim-manifest");
  const std::string response = TempPath("verify-claim-response");
  {
    std::FILE* f = std::fopen(manifest.c_str(), "wb");
    std::fprintf(f,
                 "{\"spec_version\":\"0.2\",\"defects\":[{\"id\":\"people-1-L3.checksum.off_by_one\","
                 "\"location\":{\"entity\":\"people\",\"row\":1,\"field\":\"pesel\"},\"mutator\":"
                 "\"L3.checksum.off_by_one\",\"layer\":\"L3\",\"applied\":true,\"expectation\":\"rejection\","
                 "\"confidence\":\"hard\",\"rationale\":\"a check digit one off\"}],\"run\":{\"generated_at\":"
                 "\"2025-03-01T10:00:00Z\",\"seed\":\"42\",\"locale\":\"pl-PL\",\"catalog_version\":\"0.1\","
                 "\"recipe\":\"people\",\"rows_total\":%lld,\"entities\":[{\"entity\":\"people\",\"rows_total\":"
                 "%lld}],\"rows_mutated\":1,\"defects_requested\":1,\"defects_applied\":1}}\n",
                 kClaimed, kClaimed);
    std::fclose(f);
    f = std::fopen(response.c_str(), "wb");
    std::fprintf(f, "{\"spec_version\": \"0.2\", \"rows\": [{\"row\": 1, \"verdict\": \"rejected\"}]}\n");
    std::fclose(f);
  }
  CompareAndCount(state, manifest, response);
}
BENCHMARK(BM_VerifyClaimedRows)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
