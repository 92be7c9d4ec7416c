// The results screen's model of a manifest as large as is read (48 MiB) with
// a response compared against it: the work the reading task does after both
// files are read and compared.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "bench/readbench.h"
#include "internal/adapter/manifestjson/reader.h"
#include "internal/adapter/responsejson/reader.h"
#include "internal/gui/manifestview/face.h"
#include "internal/gui/paint/box.h"
#include "internal/gui/manifestview/screen.h"
#include "internal/gui/screentest/screentest.h"
#include "internal/gui/toolkit/headless.h"

namespace {

using namespace vesk;

// Six kinds of entry in turn: a check digit, a change of normal form, a
// zero-width space, an emptied value, an order not applied and an emoji
// sequence.
std::string Entry(int64_t n) {
  const std::string row = std::to_string(n);
  const std::string at = "\"location\":{\"entity\":\"customers\",\"row\":" + row + ",\"field\":";
  switch (n % 6) {
    case 0:
      return "{\"id\":\"c-" + row + "-a\"," + at +
             "\"pesel\"},\"mutator\":\"L3.checksum.off_by_one\",\"layer\":\"L3\",\"applied\":true,"
             "\"value_before\":\"44051401359\",\"value_after\":\"44051401358\",\"expectation\":\"rejection\","
             "\"confidence\":\"hard\",\"rationale\":\"a check digit one off is a number nobody was issued, so an "
             "application that checks it refuses the row whatever else it holds, as the catalog says\"}";
    case 1:
      return "{\"id\":\"c-" + row + "-b\"," + at +
             "\"city\"},\"mutator\":\"UNI.normalization.nfc_vs_nfd\",\"layer\":\"UNI\",\"applied\":true,"
             "\"value_before\":\"D\u0105browa G\u00f3rnicza\",\"value_after\":\"Da\\u0328browa Go\\u0301rnicza\","
             "\"expectation\":\"acceptance\",\"confidence\":\"soft\",\"rationale\":\"the same name in its "
             "decomposed form, which a careful application takes and compares as equal, as the catalog says\"}";
    case 2:
      return "{\"id\":\"c-" + row + "-c\"," + at +
             "\"last_name\"},\"mutator\":\"UNI.zero_width.space\",\"layer\":\"UNI\",\"applied\":true,"
             "\"value_before\":\"Kowalski\",\"value_after\":\"Kowa\\u200blski\",\"expectation\":\"warning\","
             "\"confidence\":\"soft\",\"rationale\":\"an invisible character inside a name that looks "
             "unchanged, which an application should take and point out, as the catalog says\"}";
    case 3:
      return "{\"id\":\"c-" + row + "-d\"," + at +
             "\"email\"},\"mutator\":\"L2.string.empty\",\"layer\":\"L2\",\"applied\":true,"
             "\"value_before\":\"jan.kowalski@example.com\",\"value_after\":\"\",\"expectation\":\"rejection\","
             "\"confidence\":\"hard\",\"rationale\":\"a required address left empty, which no application "
             "that needs to reach its customer can take as it is, as the catalog says\"}";
    case 4:
      return "{\"id\":\"c-" + row + "-e\"," + at +
             "\"nip\"},\"mutator\":\"L3.checksum.nip\",\"layer\":\"L3\",\"applied\":false,"
             "\"expectation\":\"rejection\",\"confidence\":\"hard\",\"rationale\":\"a tax number whose check "
             "digit is wrong, as the catalog says\",\"failure_reason\":\"the recipe has no column that holds a Polish "
             "tax number, so "
             "there was nothing to change\",\"failure_kind\":\"scheme_not_covered\"}";
    default:
      return "{\"id\":\"c-" + row + "-f\"," + at +
             "\"nick\"},\"mutator\":\"UNI.emoji.zwj_sequence\",\"layer\":\"UNI\",\"applied\":true,"
             "\"value_before\":\"Ola\",\"value_after\":\"Ola \\ud83d\\udc68\\u200d\\ud83d\\udc69\","
             "\"expectation\":\"acceptance\",\"confidence\":\"soft\",\"rationale\":\"a family emoji joined from "
             "two people, which text columns meet in real data, as the catalog says\"}";
  }
}

// Writes a manifest of as many entries as fit under the read bound, one per
// row of one table; gives the path, the entry count and the size.
std::string WriteManifest(int64_t& defects, int64_t& bytes) {
  char path[] = "/tmp/vesk-manifestview-XXXXXX";
  ::close(::mkstemp(path));
  std::FILE* f = std::fopen(path, "wb");
  const std::string head = "{\n  \"spec_version\": \"0.2\",\n  \"defects\": [";
  std::fwrite(head.data(), 1, head.size(), f);
  int64_t written = static_cast<int64_t>(head.size());
  const int64_t room = manifestjson::MaxSize - 1024;
  int64_t n = 0, applied = 0;
  for (;; ++n) {
    const std::string line = (n == 0 ? "\n    " : ",\n    ") + Entry(n + 1);
    if (written + static_cast<int64_t>(line.size()) > room) break;
    std::fwrite(line.data(), 1, line.size(), f);
    written += static_cast<int64_t>(line.size());
    applied += (n + 1) % 6 == 4 ? 0 : 1;
  }
  const std::string rows = std::to_string(n);
  const std::string tail =
      "\n  ],\n  \"run\": {\n    \"generated_at\": \"2025-03-01T10:00:00Z\",\n    \"seed\": \"42\",\n"
      "    \"locale\": \"pl-PL\",\n    \"catalog_version\": \"0.1\",\n    \"recipe\": \"shop\",\n"
      "    \"rows_total\": " +
      rows +
      ",\n    \"entities\": [\n      {\n        \"entity\": \"customers\",\n"
      "        \"rows_total\": " +
      rows + "\n      }\n    ],\n    \"rows_mutated\": " + std::to_string(applied) +
      ",\n    \"defects_requested\": " + rows + ",\n    \"defects_applied\": " + std::to_string(applied) + "\n  }\n}\n";
  std::fwrite(tail.data(), 1, tail.size(), f);
  written += static_cast<int64_t>(tail.size());
  std::fclose(f);
  defects = n;
  bytes = written;
  return path;
}

// The application's answers: one row in 97 never answered, one check digit
// in 50 accepted, and the warnings said for every other zero-width space
// only, so the rest are unsettled.
std::string WriteResponse(int64_t rows) {
  char path[] = "/tmp/vesk-manifestview-response-XXXXXX";
  ::close(::mkstemp(path));
  std::FILE* f = std::fopen(path, "wb");
  std::string out = "{\"spec_version\": \"0.2\", \"rows\": [";
  bool first = true;
  for (int64_t row = 1; row <= rows; ++row) {
    if (row % 97 == 0) continue;
    const int kind = static_cast<int>(row % 6);
    const bool reject = (kind == 0 && row % 50 != 0) || kind == 3 || kind == 4;
    out += first ? "\n" : ",\n";
    first = false;
    out += "{\"row\": " + std::to_string(row) + ", \"verdict\": \"" + (reject ? "rejected" : "accepted") + "\"";
    if (kind == 2 && row % 4 == 2) out += ", \"warnings\": [\"hidden character\"]";
    out += "}";
    if (out.size() > (1u << 20)) {
      std::fwrite(out.data(), 1, out.size(), f);
      out.clear();
    }
  }
  out += "\n]}\n";
  std::fwrite(out.data(), 1, out.size(), f);
  std::fclose(f);
  return path;
}

// The bytes the allocator has handed out and not had back.
double HeapMiB() {
  const struct mallinfo2 m = ::mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / 1048576.0;
}

using vesk::bench::PeakKiB;

// Everything the bench reads, made once.
struct Loaded {
  manifest::Manifest promised;
  manifestview::Comparison compared;
  int64_t defects = 0, bytes = 0;
  std::string failure;
};

const Loaded& Fixture() {
  static const Loaded l = [] {
    Loaded l;
    const std::string m = WriteManifest(l.defects, l.bytes);
    const std::string r = WriteResponse(l.defects);
    auto promised = manifestjson::Load(m);
    auto record = responsejson::Load(r);
    ::unlink(m.c_str());
    ::unlink(r.c_str());
    if (!promised) {
      l.failure = promised.error().Text();
      return l;
    }
    if (!record) {
      l.failure = record.error().Text();
      return l;
    }
    auto report = verify::Compare(*promised, *record);
    if (!report) {
      l.failure = report.error().Text();
      return l;
    }
    l.promised = std::move(*promised);
    l.compared.Record = std::move(*record);
    l.compared.Report = std::move(*report);
    return l;
  }();
  return l;
}

// The loaded files and the English catalogue, or none when either could not
// be had: the bench is then skipped with the reason.
const i18n::Catalogue* Ready(benchmark::State& state) {
  const Loaded& l = Fixture();
  if (!l.failure.empty()) {
    state.SkipWithError(l.failure.c_str());
    return nullptr;
  }
  const auto& text = i18n::English();
  if (!text) {
    state.SkipWithError(text.error().Text().c_str());
    return nullptr;
  }
  return &*text;
}

void Build(benchmark::State& state, bool withComparison) {
  const i18n::Catalogue* text = Ready(state);
  if (!text) return;
  const Loaded& l = Fixture();
  const int64_t before = PeakKiB();
  int64_t disagreed = 0;
  double held = 0;
  for (auto _ : state) {
    const double heap = HeapMiB();
    manifestview::Screen s = manifestview::Build(*text, l.promised, withComparison ? &l.compared : nullptr);
    held = HeapMiB() - heap;
    disagreed = s.Disagreed;
    benchmark::DoNotOptimize(s);
  }
  state.counters["screen_MiB"] = held;
  state.counters["defects"] = static_cast<double>(l.defects);
  state.counters["manifest_MiB"] = static_cast<double>(l.bytes) / 1048576.0;
  state.counters["findings"] = static_cast<double>(l.compared.Report.Findings.size());
  state.counters["unsettled"] = static_cast<double>(l.compared.Report.Unsettled.size());
  state.counters["disagreed"] = static_cast<double>(disagreed);
  state.counters["peak_rss_MiB"] = static_cast<double>(PeakKiB()) / 1024.0;
  state.counters["peak_rss_before_MiB"] = static_cast<double>(before) / 1024.0;
}

void BM_Build48MiBWithComparison(benchmark::State& state) { Build(state, true); }
void BM_Build48MiBAlone(benchmark::State& state) { Build(state, false); }
BENCHMARK(BM_Build48MiBWithComparison)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Build48MiBAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

// A response compared with the manifest already shown: the comparison added
// to its model, which the screen has built once already, instead of the
// model built again with it.
void BM_Add48MiBComparisonToTheModel(benchmark::State& state) {
  const i18n::Catalogue* text = Ready(state);
  if (!text) return;
  const Loaded& l = Fixture();
  const manifestview::Screen base = manifestview::Build(*text, l.promised, nullptr);
  double held = 0;
  for (auto _ : state) {
    const double heap = HeapMiB();
    manifestview::Screen s = manifestview::WithComparison(*text, base, l.promised, l.compared);
    held = HeapMiB() - heap;
    benchmark::DoNotOptimize(s);
  }
  state.counters["screen_MiB"] = held;
  state.counters["peak_rss_MiB"] = static_cast<double>(PeakKiB()) / 1024.0;
}
BENCHMARK(BM_Add48MiBComparisonToTheModel)->Unit(benchmark::kMillisecond)->Iterations(5);

// The drawing thread's share of opening a response: the comparison's answers,
// worked out by the reading, taken into the shown model in place.
void BM_Apply48MiBJudgmentOnTheDrawingThread(benchmark::State& state) {
  const i18n::Catalogue* text = Ready(state);
  if (!text) return;
  const Loaded& l = Fixture();
  // Over the model of the manifest alone, as when the first response opens.
  const manifestview::Screen bare = manifestview::Build(*text, l.promised, nullptr);
  const verify::Report& report = l.compared.Report;
  const manifestview::Judgment judged = manifestview::Judge(
      *text, bare, report,
      manifestview::Answering{[&report](std::string_view entity, int64_t row) { return report.Answered(entity, row); }});
  manifestview::Screen model;
  for (auto _ : state) {
    state.PauseTiming();
    model = bare;
    manifestview::Judgment fresh = judged;
    state.ResumeTiming();
    if (!manifestview::Apply(model, std::move(fresh))) state.SkipWithError("not applied");
    benchmark::DoNotOptimize(model);
  }
  state.counters["disagreed"] = static_cast<double>(model.Disagreed);
}
BENCHMARK(BM_Apply48MiBJudgmentOnTheDrawingThread)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- The screen: a 48 MiB manifest opened and scrolled --------------------------

// The manifest file, written once, kept while the bench runs and removed at its end.
const std::string& ManifestFile(int64_t& defects) {
  struct Kept {
    std::string path;
    ~Kept() { ::unlink(path.c_str()); }
  };
  static int64_t n = 0, bytes = 0;
  static const Kept kept{WriteManifest(n, bytes)};
  defects = n;
  return kept.path;
}

struct Window {
  std::optional<toolkit::Headless> on;
  std::string failure;
};

Window& Headless() {
  static Window w = [] {
    Window w;
    auto h = screentest::Headless({1180, 860});
    if (!h) {
      w.failure = h.error().Text();
    } else {
      w.on.emplace(std::move(*h));
    }
    return w;
  }();
  return w;
}

// The English catalogue, or none when it or the headless window could not
// be had: the bench is then skipped with the reason.
const i18n::Catalogue* Shown(benchmark::State& state, const Window& w) {
  const auto& text = i18n::English();
  if (!w.on || !text) {
    state.SkipWithError(w.failure.empty() ? "no catalogue" : w.failure.c_str());
    return nullptr;
  }
  return &*text;
}

// From the choice of the file to the first frame drawn with its table: the
// reading, the model and the drawing (the reading runs on this thread here).
void BM_Open48MiBToFirstDrawnTable(benchmark::State& state) {
  int64_t defects = 0;
  const std::string& path = ManifestFile(defects);
  Window& w = Headless();
  const i18n::Catalogue* text = Shown(state, w);
  if (!text) return;
  int rows = 0;
  for (auto _ : state) {
    auto face = manifestview::NewWith(*text, nullptr, manifestview::FileReaders(), background::ReadHere, nullptr);
    screentest::Show(*w.on, face->Content());
    face->Presenter()->ReadManifest(path);
    toolkit::RecordingSurface frame;
    auto drawn = w.on->window->Draw(frame);
    if (!drawn) state.SkipWithError(drawn.error().Text().c_str());
    rows = face->Presenter()->TableRows();
    state.PauseTiming();
    screentest::Show(*w.on, paint::Clear());
    face.reset();
    state.ResumeTiming();
  }
  state.counters["entries"] = static_cast<double>(rows);
  state.counters["peak_rss_MiB"] = static_cast<double>(PeakKiB()) / 1024.0;
}
BENCHMARK(BM_Open48MiBToFirstDrawnTable)->Unit(benchmark::kMillisecond)->Iterations(3);

// One frame while the table is scrolled through its entries: the view moved
// by a wheel notch, the cells in view bound again, and the window drawn.
void BM_FrameWhileScrolling126kEntries(benchmark::State& state) {
  int64_t defects = 0;
  const std::string& path = ManifestFile(defects);
  Window& w = Headless();
  const i18n::Catalogue* text = Shown(state, w);
  if (!text) return;
  auto face = manifestview::NewWith(*text, nullptr, manifestview::FileReaders(), background::ReadHere, nullptr);
  screentest::Show(*w.on, face->Content());
  face->Presenter()->ReadManifest(path);
  w.on->driver->Step();
  auto table = face->Table();
  if (!table) {
    state.SkipWithError("no table");
    return;
  }
  const auto& area = table->ScrollArea();
  const float step = 3 * table->RowHeight();
  const float end = table->RowHeight() * static_cast<float>(face->Presenter()->TableRows());
  float y = 0;
  for (auto _ : state) {
    y += step;
    if (y > end) y = 0;
    area->ScrollToOffset({0, y});
    toolkit::RecordingSurface frame;
    auto drawn = w.on->window->Draw(frame);
    benchmark::DoNotOptimize(frame.ops.size());
    if (!drawn) state.SkipWithError(drawn.error().Text().c_str());
  }
  state.counters["entries"] = static_cast<double>(face->Presenter()->TableRows());
  state.counters["cells_made"] = static_cast<double>(table->CellsMade());
  screentest::Show(*w.on, paint::Clear());
}
BENCHMARK(BM_FrameWhileScrolling126kEntries)->Unit(benchmark::kMicrosecond);

}  // namespace

// The response file of the manifest file above, written once and removed at
// the bench's end.
const std::string& ResponseFile() {
  struct Kept {
    std::string path;
    ~Kept() { ::unlink(path.c_str()); }
  };
  static const Kept kept = [] {
    int64_t defects = 0;
    ManifestFile(defects);
    return Kept{WriteResponse(defects)};
  }();
  return kept.path;
}

// A response opened over the 48 MiB manifest already shown: its reading, the
// comparison and the model given its answers, through the screen as the
// window runs it (the reading on this thread here). Run alone, peak_rss_MiB
// is the whole results path's peak: both files read, compared and shown.
void BM_OpenResponseOver48MiBManifest(benchmark::State& state) {
  int64_t defects = 0;
  const std::string& manifestPath = ManifestFile(defects);
  const std::string& responsePath = ResponseFile();
  const auto& text = i18n::English();
  if (!text) {
    state.SkipWithError(text.error().Text().c_str());
    return;
  }
  auto view = manifestview::NewView(*text, nullptr, manifestview::FileReaders(), background::ReadHere, nullptr);
  view->ReadManifest(manifestPath);
  for (auto _ : state) {
    view->ReadResponse(responsePath);
    if (!view->HasResponse()) state.SkipWithError("no response shown");
  }
  state.counters["disagreed"] = static_cast<double>(view->Model().Disagreed);
  state.counters["peak_rss_MiB"] = static_cast<double>(PeakKiB()) / 1024.0;
}
BENCHMARK(BM_OpenResponseOver48MiBManifest)->Unit(benchmark::kMillisecond)->Iterations(3);

namespace {

// The drawing thread's share of showing the 48 MiB manifest, and then of
// showing a response over it: each reading's job done beforehand, as the
// reading task does it, then its answer taken in and the next frame drawn.
void ShownOnTheDrawingThread(benchmark::State& state, bool response) {
  int64_t defects = 0;
  const std::string& manifestPath = ManifestFile(defects);
  const std::string& responsePath = ResponseFile();
  Window& w = Headless();
  const i18n::Catalogue* text = Shown(state, w);
  if (!text) return;
  background::Action held;
  const background::Read later = [&held](background::Reading read, background::Crashed) { held = read(); };
  int64_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto face = manifestview::NewWith(*text, nullptr, manifestview::FileReaders(), later, nullptr);
    screentest::Show(*w.on, face->Content());
    face->Presenter()->ReadManifest(manifestPath);
    if (response) {
      held();
      toolkit::RecordingSurface first;
      (void)w.on->window->Draw(first);
      face->Presenter()->ReadResponse(responsePath);
    }
    state.ResumeTiming();
    held();
    toolkit::RecordingSurface frame;
    auto drawn = w.on->window->Draw(frame);
    if (!drawn) state.SkipWithError(drawn.error().Text().c_str());
    state.PauseTiming();
    rows = face->Presenter()->TableRows();
    if (response && !face->Presenter()->HasResponse()) state.SkipWithError("no response shown");
    screentest::Show(*w.on, paint::Clear());
    face.reset();
    held = nullptr;
    state.ResumeTiming();
  }
  state.counters["entries"] = static_cast<double>(rows);
}

void BM_Show48MiBManifestOnTheDrawingThread(benchmark::State& state) { ShownOnTheDrawingThread(state, false); }
void BM_ShowResponseOver48MiBOnTheDrawingThread(benchmark::State& state) { ShownOnTheDrawingThread(state, true); }
BENCHMARK(BM_Show48MiBManifestOnTheDrawingThread)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ShowResponseOver48MiBOnTheDrawingThread)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

namespace {

// The window's frames while the manifest, then its response, are read on a
// task of their own: frames are drawn on this thread until each reading's
// answer is in, then the answer is taken in and the next frame drawn. The
// time is the whole opening; longest_frame_ms the longest frame meanwhile.
void BM_FramesWhile48MiBManifestAndResponseAreRead(benchmark::State& state) {
  int64_t defects = 0;
  const std::string& manifestPath = ManifestFile(defects);
  const std::string& responsePath = ResponseFile();
  Window& w = Headless();
  const i18n::Catalogue* text = Shown(state, w);
  if (!text) return;
  std::mutex m;
  background::Action ready;
  std::thread reading;
  const background::Read aside = [&](background::Reading read, background::Crashed) {
    reading = std::thread([&m, &ready, read = std::move(read)] {
      background::Action then = read();
      std::lock_guard<std::mutex> lock(m);
      ready = then ? then : [] {};
    });
  };
  const auto frame = [&w] {
    toolkit::RecordingSurface s;
    (void)w.on->window->Draw(s);
    benchmark::DoNotOptimize(s.ops.size());
  };
  // Frames until the reading's answer is in; then the answer and a frame.
  double longest = 0;
  int64_t frames = 0;
  const auto meanwhile = [&] {
    for (;;) {
      background::Action then;
      {
        std::lock_guard<std::mutex> lock(m);
        then = std::move(ready);
        ready = nullptr;
      }
      const auto start = std::chrono::steady_clock::now();
      if (then) then();
      frame();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      longest = std::max(longest, ms);
      ++frames;
      if (then) break;
    }
    reading.join();
  };
  for (auto _ : state) {
    auto face = manifestview::NewWith(*text, nullptr, manifestview::FileReaders(), aside, nullptr);
    screentest::Show(*w.on, face->Content());
    face->Presenter()->ReadManifest(manifestPath);
    meanwhile();
    face->Presenter()->ReadResponse(responsePath);
    meanwhile();
    if (!face->Presenter()->HasResponse()) state.SkipWithError("no response shown");
    state.PauseTiming();
    screentest::Show(*w.on, paint::Clear());
    face.reset();
    state.ResumeTiming();
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["peak_rss_MiB"] = static_cast<double>(PeakKiB()) / 1024.0;
}
BENCHMARK(BM_FramesWhile48MiBManifestAndResponseAreRead)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
