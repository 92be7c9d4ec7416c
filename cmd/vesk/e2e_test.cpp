// The flow a user follows with the built program, each step in temporary
// folders: check the examples, generate a damaged dataset with its manifest,
// answer it as an application under test would, verify those answers, and
// the runs that must leave a folder as they found it.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "process_test_util.h"
#include "internal/adapter/json/reader.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vesk::proctest::Ran;
using vesk::proctest::readAll;

// Runs change into a scratch folder before the program is executed, so this path has to be
// absolute. A relative one would be looked up inside the scratch folder and not found.
const fs::path kExamples = VESK_EXAMPLES;
// The recipe behind the shared run in Flow. Its facts are written out in many tests: one table
// called number, 100 rows, seven columns, the seed bad-check-digits and damage from layer L3
// alone. An edit to that example therefore has to be followed here.
const std::string kRecipe = (kExamples / "bad-check-digits.yaml").string();

// ---------------------------------------------------------------- processes

// A started run of the program; collect() drains both pipes at once and
// waits for it.
struct Child {
  // Stays -1 when a pipe could not be made, and is also what fork() returns on failure. collect()
  // takes any negative value to mean that no run exists.
  pid_t pid = -1;
  // The read ends of the child's pipes. They are plain descriptors that copying a Child does not
  // duplicate, so one started run must go through collect() exactly once, which closes them.
  int out = -1;
  int err = -1;
  // Counted from the start of the run and not from the call to collect(), so the time a run spends
  // waiting for its turn in runAll() uses up its limit too.
  std::chrono::steady_clock::time_point deadline;
  // Kept beside the deadline only so that the failure message can say how many seconds were
  // allowed.
  std::chrono::seconds limit{};
};

// Starts the program in `cwd`. Everything the child needs is made before the
// fork, so the child only changes folder, moves its pipes and executes.
Child start(const std::vector<std::string>& args, const fs::path& cwd, std::chrono::seconds limit = 60s) {
  Child c;
  int o[2], e[2];
  if (::pipe(o) != 0 || ::pipe(e) != 0) {
    // ADD_FAILURE marks the test as failed but does not leave it, so the caller still gets a
    // Child, one without a pid, and goes on to collect() as usual.
    ADD_FAILURE() << "pipe: " << errno;
    return c;
  }
  // The argument list and the folder name are built on this side of the fork because the child of
  // a process with several threads may not allocate: another thread could have held the heap lock
  // at the moment of the fork, and the child would then wait on it forever.
  std::vector<char*> argv = vesk::proctest::argvFor(args);
  const std::string dir = cwd.string();
  const pid_t pid = ::fork();
  // The child leaves through _exit so that it neither flushes its copy of the test program's
  // buffered output nor runs its exit handlers. Exit code 126 means that the folder could not be
  // entered and 127 that the program could not be executed, so both can be told apart from the
  // codes the tests expect.
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::dup2(o[1], 1);
    ::dup2(e[1], 2);
    ::close(o[0]);
    ::close(e[0]);
    ::execv(vesk::proctest::binary(), argv.data());
    ::_exit(127);
  }
  ::close(o[1]);
  ::close(e[1]);
  // By now the parent has closed its own copies of the write ends. A reader sees the end of a pipe
  // only once every writer is gone, so with those copies open the drain in collect() would go on
  // until the deadline even after the child had ended.
  c.pid = pid;
  c.out = o[0];
  c.err = e[0];
  c.limit = limit;
  c.deadline = std::chrono::steady_clock::now() + limit;
  return c;
}

// A run that outlives its limit is killed and reported, so a hang fails one
// case rather than the whole program at the CTest timeout.
Ran collect(Child c) {
  Ran r;
  if (c.pid < 0) return r;
  // Both pipes are read together because a child that fills one of them blocks until somebody
  // reads it. Reading standard output to its end first would hang on a run that writes a long log
  // to standard error.
  if (!vesk::proctest::drainBoth(c.out, r.out, c.err, r.err, c.deadline)) {
    // The kill comes before the wait below. Without it, waiting for a child that hangs would hang
    // the test program as well.
    r.timedOut = true;
    ::kill(c.pid, SIGKILL);
  }
  ::close(c.out);
  ::close(c.err);
  // The exit is collected only after the pipes are drained, since a child blocked on a full pipe
  // never gets as far as exiting. Waiting also reaps the child, so no zombie process is left.
  vesk::proctest::recordExit(vesk::proctest::waitStatus(c.pid), r);
  EXPECT_FALSE(r.timedOut) << "the run did not end within " << c.limit.count() << " s";
  // A run killed above for its timeout also ends by a signal. Leaving that case out keeps one hang
  // from being reported as two different failures.
  EXPECT_FALSE(r.signalled && !r.timedOut) << "the run was killed by a signal\n" << r.err;
  return r;
}

// One run from start to end. A hang or a death by signal is recorded as a failure in collect(),
// but the test carries on, so callers still check the exit code, with ASSERT where later steps
// need the output.
Ran run(const std::vector<std::string>& args, const fs::path& cwd, std::chrono::seconds limit = 60s) {
  return collect(start(args, cwd, limit));
}

// Several runs, at most `width` at a time, results in the order given. Only
// for runs whose output is small: a run waits on a full pipe until its turn
// to be drained comes.
std::vector<Ran> runAll(const std::vector<std::vector<std::string>>& each, const fs::path& cwd, size_t width = 3) {
  std::vector<Ran> all;
  // The oldest run stands at the front and is always the next one collected, which is what makes
  // result i belong to command i. With eight commands and a width of 3, runs 0 to 2 start, run 0
  // is collected, run 3 starts, run 1 is collected, and so on. The width must be at least 1,
  // because the loop takes the front of this queue on each pass.
  std::deque<Child> running;
  size_t next = 0;
  while (all.size() < each.size()) {
    while (next < each.size() && running.size() < width) running.push_back(start(each[next++], cwd));
    // A later run that ends early keeps its place until the ones before it are collected, so one
    // slow run at the front can hold back new starts.
    all.push_back(collect(running.front()));
    running.pop_front();
  }
  return all;
}

// For failure messages only. Arguments are joined with blanks and not quoted, so one that holds a
// blank itself cannot be told from two.
std::string shown(const std::vector<std::string>& args) {
  std::string s = "vesk";
  for (const auto& a : args) s += " " + a;
  return s;
}

// ---------------------------------------------------------------- files

// A fresh folder for the flow, removed at the end.
class Scratch : public vesk::proctest::Scratch {
 public:
  Scratch() : vesk::proctest::Scratch("vesk-e2e") {}
};

// Binary mode keeps line ends and byte order marks exactly as given, and truncation lets loops
// write response.json again for each case. The stream closes on return, so the bytes are in the
// file before the next run starts.
void writeFile(const fs::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// Every entry of a folder, hidden ones too (claim markers and temporary files
// start with a dot), with the bytes of each file; a subfolder shows as "/".
std::map<std::string, std::string> contents(const fs::path& dir) {
  // Only one level is read. A snapshot of the parent shows "out" as "/" whatever it holds, so a
  // test that cares about the files inside takes a second snapshot of that folder. Keying by name
  // makes two snapshots comparable with == regardless of the order in which the folder lists its
  // entries.
  std::map<std::string, std::string> all;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    all[name] = e.is_directory() ? std::string("/") : readAll(e.path());
  }
  return all;
}

// Drops the bytes and keeps the names, for checks on which files exist. Comparing whole sets makes
// an unexpected extra file fail just as a missing one does.
std::set<std::string> names(const std::map<std::string, std::string>& c) {
  std::set<std::string> s;
  for (const auto& [k, v] : c) s.insert(k);
  return s;
}

// ---------------------------------------------------------------- text

std::vector<std::string> lines(const std::string& text) {
  // A final line end does not add an empty last line: "a\nb\n" gives a and b, while "a\n\n" gives
  // a and an empty line. Empty text gives no lines at all, which is what the quiet run of verify
  // with nothing to report is compared with.
  std::vector<std::string> all;
  size_t at = 0;
  while (at < text.size()) {
    const size_t nl = text.find('\n', at);
    if (nl == std::string::npos) {
      // Text that stops without a line end still yields its last line, so output that was cut off
      // is not lost from a comparison.
      all.push_back(text.substr(at));
      break;
    }
    all.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  return all;
}

// Compares whole lines, leading blanks included. That is why "1 table, 100 rows written" is not
// found in a log that says "1 table, 100 rows would be written", a difference the dry run test
// depends on.
bool hasLine(const std::string& log, const std::string& line) {
  for (const auto& l : lines(log)) {
    if (l == line) return true;
  }
  return false;
}

// Splits at every comma and knows nothing of quotes, so the caller first has to make sure that the
// data has none. Empty cells are kept: "a,,b" gives three cells, and an empty line gives one empty
// cell.
std::vector<std::string> splitCommas(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  for (char c : line) {
    if (c == ',') {
      cells.push_back(cell);
      cell.clear();
    } else {
      cell += c;
    }
  }
  // The last cell has no comma after it, so the loop leaves it unfinished and it is added here.
  cells.push_back(cell);
  return cells;
}

// A JSON string with the escapes a hand-written response needs.
std::string jsonText(std::string_view s) {
  // Only the quote and the backslash are escaped, so a"b becomes "a\"b". Control characters such
  // as a line end would pass through raw and make the JSON invalid, so texts given to this
  // function must not contain any.
  std::string q = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

// ---------------------------------------------------------------- JSON

std::optional<vesk::json::Document> parsed(const std::string& text) {
  // A parse error is recorded with the whole text and turned into an empty result, on which
  // callers stop. They keep the returned document in a local variable for as long as they walk
  // nodes taken from its root.
  auto doc = vesk::json::Parse(text);
  if (!doc) {
    ADD_FAILURE() << "not JSON: " << doc.error().Text() << "\n" << text;
    return std::nullopt;
  }
  return std::move(*doc);
}

// The names come as a list and not as a set, so comparing them with an expected vector checks the
// order of the members as well as their presence. Anything other than an object gives an empty
// list.
std::vector<std::string> keysOf(vesk::json::Node n) {
  std::vector<std::string> keys;
  if (n.type() != vesk::json::Type::Object) return keys;
  for (size_t i = 0; i < n.size(); ++i) keys.emplace_back(n.name(i));
  return keys;
}

// A missing member and one that is not a string both give "<absent>", which keeps them apart from
// a string that is present and empty. The check that from_recipe equals "" thus also proves that
// the member is there.
std::string textAt(vesk::json::Node n, std::string_view key) {
  const auto m = n.Find(key);
  if (!m || m->type() != vesk::json::Type::String) return "<absent>";
  return std::string(m->text());
}

// A missing member and one that is not an integer both give -1. The counts read here are never
// negative, so an expected 0, as for the tables of a broken recipe, can only be met by a member
// that really says 0.
int64_t intAt(vesk::json::Node n, std::string_view key) {
  const auto m = n.Find(key);
  if (!m) return -1;
  const auto v = m->AsInt();
  return v ? *v : -1;
}

// ---------------------------------------------------------------- manifest

struct Defect {
  std::string id, entity, field, mutator, layer, expectation, confidence;
  int64_t row = 0;
  bool applied = false;
  // Kept optional because an entry that was not applied carries neither value, and that is not the
  // same as having damaged a value into an empty text.
  std::optional<std::string> before, after;
  // Empty when the manifest leaves the member out, as it does for applied defects. A member that
  // is present but not a string reads as "<absent>" and so fails the comparison with the empty
  // text.
  std::string failureKind, failureReason;
  std::vector<std::string> keys;
};

struct Manifest {
  std::vector<std::string> keys, runKeys;
  std::string version, generatedAt, seed, locale, catalog, recipe;
  // Start at -1, the same value intAt() gives for a missing member, so a count that was never read
  // cannot pass for zero.
  int64_t rowsTotal = -1, rowsMutated = -1, requested = -1, applied = -1;
  // Name and row count of each table in the order of the manifest. The length of this list decides
  // whether answers have to name their entity, see placeOf().
  std::vector<std::pair<std::string, int64_t>> entities;
  std::vector<Defect> defects;
};

// Read with the plain JSON reader rather than the program's own manifest
// reader, as a user's test would.
std::optional<Manifest> readManifest(const fs::path& p) {
  const auto doc = parsed(readAll(p));
  if (!doc) return std::nullopt;
  const auto root = doc->Root();
  Manifest m;
  m.keys = keysOf(root);
  m.version = textAt(root, "spec_version");
  const auto run = root.Find("run");
  const auto defects = root.Find("defects");
  if (!run || !defects || defects->type() != vesk::json::Type::Array) {
    ADD_FAILURE() << p << " has no run or no defects list";
    return std::nullopt;
  }
  m.runKeys = keysOf(*run);
  m.generatedAt = textAt(*run, "generated_at");
  m.seed = textAt(*run, "seed");
  m.locale = textAt(*run, "locale");
  m.catalog = textAt(*run, "catalog_version");
  m.recipe = textAt(*run, "recipe");
  m.rowsTotal = intAt(*run, "rows_total");
  m.rowsMutated = intAt(*run, "rows_mutated");
  m.requested = intAt(*run, "defects_requested");
  m.applied = intAt(*run, "defects_applied");
  // A manifest without this list leaves the entities empty, and answers are then written without
  // an entity name.
  if (const auto ents = run->Find("entities")) {
    for (size_t i = 0; i < ents->size(); ++i) {
      m.entities.emplace_back(textAt(ents->at(i), "entity"), intAt(ents->at(i), "rows_total"));
    }
  }
  for (size_t i = 0; i < defects->size(); ++i) {
    const auto d = defects->at(i);
    Defect x;
    x.keys = keysOf(d);
    x.id = textAt(d, "id");
    x.mutator = textAt(d, "mutator");
    x.layer = textAt(d, "layer");
    x.expectation = textAt(d, "expectation");
    x.confidence = textAt(d, "confidence");
    // An entry without a location keeps row 0 and empty names. Row 0 lies outside the range from 1
    // to 100 that the manifest test demands, so the gap does not go unnoticed.
    if (const auto loc = d.Find("location")) {
      x.entity = textAt(*loc, "entity");
      x.field = textAt(*loc, "field");
      x.row = intAt(*loc, "row");
    }
    // Only a JSON true counts as applied. A missing member, or the text "true" in quotes, leaves
    // the defect unapplied.
    if (const auto a = d.Find("applied")) x.applied = a->type() == vesk::json::Type::Bool && a->boolean();
    if (const auto v = d.Find("value_before")) x.before = std::string(v->text());
    if (const auto v = d.Find("value_after")) x.after = std::string(v->text());
    // Looked up first so that a missing member stays empty. Calling textAt() alone would give
    // "<absent>", which would then turn up in the cells that the CSV export is expected to have
    // empty.
    if (d.Find("failure_kind")) x.failureKind = textAt(d, "failure_kind");
    if (d.Find("failure_reason")) x.failureReason = textAt(d, "failure_reason");
    m.defects.push_back(std::move(x));
  }
  return m;
}

// The manifest with its one line that may differ between two runs, the time
// stamp, blanked out.
std::string withoutTimeStamp(const std::string& manifest) {
  // The pattern wants exactly one blank after the colon, as the manifest's run section is laid
  // out. Text without a match comes back unchanged, so the function can be applied to any of the
  // written files. Should the layout change, nothing would be blanked, which SameSeedSameFiles
  // checks for explicitly. The expression is static so that it is compiled once.
  static const std::regex stamp(R"("generated_at": "[^"]*")");
  return std::regex_replace(manifest, stamp, R"("generated_at": "")");
}

// ---------------------------------------------------------------- responses

// What an application said about one row.
struct Answer {
  std::string verdict;
  // An absent value leaves the member out of the JSON, while an empty map writes "stored": {}. The
  // two mean different things to verify: with the member missing from every row it adds a note
  // that held values cannot be settled. The same goes for warnings below.
  std::optional<std::map<std::string, std::string>> stored;
  std::optional<std::vector<std::string>> warnings;
};

// A row's place: its entity (empty to leave the member out) and number.
using Place = std::pair<std::string, int64_t>;

struct Response {
  // When not set, the whole "dataset" member is left out, and verify then has only the manifest to
  // count missing records against.
  std::optional<int64_t> rowsTotal;
  // The map orders rows by entity and then by number, so the same answers always give the same
  // JSON, in whatever order a test filled them in.
  std::map<Place, Answer> rows;  // a row left out is never answered
};

std::string toJson(const Response& r) {
  // Produces text such as {"entity": "order", "row": 3, "verdict": "accepted", "stored": {},
  // "warnings": []} for each row. Members that were not set are left out entirely and never
  // written as null, since a test may be about their absence.
  std::string s = "{\"spec_version\": \"0.2\"";
  if (r.rowsTotal) s += ", \"dataset\": {\"rows_total\": " + std::to_string(*r.rowsTotal) + "}";
  s += ", \"rows\": [";
  // The comma goes in front of each row but the first, so the list needs no correction at its end
  // and an empty set of rows still gives a valid empty list.
  bool first = true;
  for (const auto& [place, a] : r.rows) {
    s += first ? "\n  " : ",\n  ";
    first = false;
    s += "{";
    if (!place.first.empty()) s += "\"entity\": " + jsonText(place.first) + ", ";
    s += "\"row\": " + std::to_string(place.second) + ", \"verdict\": " + jsonText(a.verdict);
    if (a.stored) {
      s += ", \"stored\": {";
      bool f = true;
      for (const auto& [k, v] : *a.stored) {
        s += (f ? "" : ", ") + jsonText(k) + ": " + jsonText(v);
        f = false;
      }
      s += "}";
    }
    if (a.warnings) {
      s += ", \"warnings\": [";
      for (size_t i = 0; i < a.warnings->size(); ++i) s += (i ? ", " : "") + jsonText((*a.warnings)[i]);
      s += "]";
    }
    s += "}";
  }
  return s + "]}\n";
}

// Where the answer for a defect's row stands: rows name their entity only
// when the dataset has more than one.
Place placeOf(const Manifest& m, const Defect& d) { return {m.entities.size() > 1 ? d.entity : "", d.row}; }

// An application that does exactly what the manifest expects of every applied
// defect and takes every other row; it says what it holds and what it marked.
Response answeredAsExpected(const Manifest& m) {
  Response r;
  r.rowsTotal = m.rowsTotal;
  for (const auto& [entity, rows] : m.entities) {
    // Every row first gets a complete answer: accepted, with nothing said about held values and no
    // marks, but with both members present. Rows run from 1 up to and including the count,
    // matching the numbering in the manifest.
    for (int64_t row = 1; row <= rows; ++row) {
      r.rows[{m.entities.size() > 1 ? entity : "", row}] =
          Answer{"accepted", std::map<std::string, std::string>{}, std::vector<std::string>{}};
    }
  }
  for (const auto& d : m.defects) {
    // Where a defect could not be applied the data is undamaged, so the right answer for that row
    // is still to accept it.
    if (!d.applied) continue;
    // Finds the answer filled in above as long as the defect lies inside its table. A place not
    // yet in the map would be created here with a blank verdict and no warnings list, and the
    // append below relies on that list being there.
    Answer& a = r.rows[placeOf(m, d)];
    // Hard and soft rejections are both refused here. An expected acceptance needs no line of its
    // own, because each row starts out accepted.
    if (d.expectation == "rejection") a.verdict = "rejected";
    if (d.expectation == "warning") a.warnings->push_back("looks odd: " + d.field);
  }
  return r;
}

// Gives the first match in manifest order, or nullptr when there is none. The pointer goes into
// the manifest's own list, so it holds only while that manifest lives and its list is not changed.
const Defect* firstApplied(const Manifest& m, std::string_view expectation, std::string_view confidence) {
  for (const auto& d : m.defects) {
    if (d.applied && d.expectation == expectation && d.confidence == confidence) return &d;
  }
  return nullptr;
}

// ---------------------------------------------------------------- the flow

// One generation of the damaging example, shared by the checks that read
// what it wrote: run in a folder of its own with a relative --out, so that
// the lines naming paths read as a user sees them.
class Flow : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so that one generation serves all of them. Tests
  // must therefore only read what lies under "first" and make changes in a scratch folder of their
  // own.
  static void SetUpTestSuite() {
    scratch_ = new Scratch();
    fs::create_directory(*scratch_ / "first");
    first_ = new Ran(run({"generate", "--out", "out", kRecipe, "--manifest", "csv"}, *scratch_ / "first"));
    // The manifest is read only after a successful run. After a failure it stays null and SetUp()
    // fails each test with the program's own log, which says more than a complaint about a missing
    // file would.
    if (first_->code == 0) {
      if (auto m = readManifest(*scratch_ / "first" / "out" / "expectation-manifest.json")) manifest_ = new Manifest(*m);
    }
  }
  static void TearDownTestSuite() {
    // The manifest may still be null here if the generation failed, and deleting a null pointer
    // does nothing. Deleting the scratch object removes the folder with everything the tests
    // created in it.
    delete manifest_;
    delete first_;
    delete scratch_;
    manifest_ = nullptr;
    first_ = nullptr;
    scratch_ = nullptr;
  }
  void SetUp() override {
    // A fatal failure in SetUp() keeps the test body from running, so the bodies may use the
    // shared run and its manifest without checking the pointers again. The exit code is checked
    // first because its message carries the log of the program.
    ASSERT_EQ(first_->code, 0) << first_->err;
    ASSERT_NE(manifest_, nullptr);
  }

  static fs::path firstOut() { return *scratch_ / "first" / "out"; }
  static const Manifest& manifest() { return *manifest_; }

  static Scratch* scratch_;
  static Ran* first_;
  static Manifest* manifest_;
};

Scratch* Flow::scratch_ = nullptr;
Ran* Flow::first_ = nullptr;
Manifest* Flow::manifest_ = nullptr;

// What the command used by Flow leaves in its folder. The CSV export is among the files only
// because that command passes --manifest csv; without the flag the other three remain.
const std::set<std::string> kWritten = {"number.csv", "expectation-manifest.json", "expectation-manifest.csv",
                                        "run-note.json"};

// (1) Every example the build ships reads correctly and would run.
TEST(Validate, EveryExampleCanBeUsed) {
  struct Case {
    std::string file;
    std::string understood;  // as the recipe declares it
    std::string tables;
    int64_t rowsLow, rowsHigh;  // a fixed count, or the range its relations allow
  };
  const Case cases[] = {
      {"bad-check-digits.yaml", "1 entity and 7 fields.", "1 table", 100, 100},
      {"companies-pl.yaml", "1 entity and 5 fields.", "1 table", 50, 50},
      {"form-validation.yaml", "1 entity and 5 fields.", "1 table", 100, 100},
      {"names-and-unicode.yaml", "1 entity and 3 fields.", "1 table", 100, 100},
      // 50 customers with 0 to 5 orders of 1 to 4 lines each.
      {"orders.yaml", "3 entities and 17 fields.", "3 tables", 50, 50 + 250 + 1000},
      {"people-pl.yaml", "1 entity and 6 fields.", "1 table", 100, 100},
      {"people-us.yaml", "1 entity and 8 fields.", "1 table", 100, 100},
      {"test-numbers.yaml", "1 entity and 7 fields.", "1 table", 100, 100},
  };
  Scratch here;
  size_t seen = 0;
  // Adds one for each file ending in .yaml. Together with the check below, an example that was
  // added without an entry in the table fails the test, while one that was removed shows up here
  // and again as a failed validate.
  for (const auto& e : fs::directory_iterator(kExamples)) seen += e.path().extension() == ".yaml";
  EXPECT_EQ(seen, std::size(cases)) << "an example was added or removed; list it here";

  // Three of the examples take seconds each to plan under the sanitizers,
  // so the runs overlap.
  std::vector<std::vector<std::string>> commands;
  for (const auto& c : cases) commands.push_back({"validate", (kExamples / c.file).string()});
  // Results come back in the order of the commands, so index i serves both lists in the loop
  // below.
  const std::vector<Ran> results = runAll(commands, here.path());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Ran& r = results[i];
    const std::string path = (kExamples / c.file).string();
    EXPECT_EQ(r.code, 0) << c.file << "\n" << r.err;
    EXPECT_EQ(r.out, "") << c.file;
    EXPECT_TRUE(hasLine(r.err, path + " can be used. Understood " + c.understood)) << c.file << "\n" << r.err;
    // The row count is captured and compared with a range, because the size of orders.yaml depends
    // on what the seed draws. The other examples have equal bounds and so demand an exact number.
    const std::regex would("A run of it would write ([0-9]+) rows in " + c.tables + "\\.");
    std::smatch m;
    bool found = false;
    for (const auto& l : lines(r.err)) {
      if (std::regex_match(l, m, would)) {
        found = true;
        // The match holds positions inside the current line, so the number has to be read before
        // the loop moves on and that line is gone.
        const int64_t rows = std::stoll(m[1]);
        EXPECT_GE(rows, c.rowsLow) << c.file;
        EXPECT_LE(rows, c.rowsHigh) << c.file;
      }
    }
    EXPECT_TRUE(found) << c.file << "\n" << r.err;
    EXPECT_EQ(r.err.find("error:"), std::string::npos) << c.file << "\n" << r.err;
  }
  // Checking writes nothing.
  EXPECT_TRUE(contents(here.path()).empty());
}

// (2) A damaging run writes the dataset, the manifest, its CSV export and the
// run note, and nothing else; the log says what was written.
TEST_F(Flow, GenerateWritesExactlyItsFiles) {
  EXPECT_EQ(names(contents(firstOut())), kWritten);
  EXPECT_EQ(names(contents(*scratch_ / "first")), std::set<std::string>{"out"});
  EXPECT_EQ(first_->out, "");

  const Manifest& m = manifest();
  int64_t applied = 0;
  // Adding a bool counts the defects that are true. The log lines below are built from these
  // counts, which ties the log to the manifest without writing down how many defects the seed
  // happens to give.
  for (const auto& d : m.defects) applied += d.applied;
  const int64_t ordered = static_cast<int64_t>(m.defects.size());
  const std::string& err = first_->err;
  // Indented by seven blanks, which is how the log sets a line belonging to the one before it.
  // hasLine() compares the blanks too.
  EXPECT_TRUE(hasLine(err, "       output.dir came from the command line as out, and the recipe does not set it")) << err;
  EXPECT_TRUE(hasLine(err, "       number: 100 rows, 7 columns")) << err;
  EXPECT_TRUE(hasLine(err, "1 table, 100 rows written")) << err;
  EXPECT_TRUE(hasLine(err, std::to_string(ordered) + " defects ordered, " + std::to_string(applied) +
                               " applied, manifest in expectation-manifest.json and expectation-manifest.csv"))
      << err;
  // Whether some defects cannot be applied depends on the seed, so this line is demanded only when
  // the manifest shows that there are any.
  if (ordered > applied) {
    EXPECT_TRUE(hasLine(err, std::to_string(ordered - applied) +
                                 " defects could not be applied, and the manifest carries the reason for each one"))
        << err;
  }
  EXPECT_EQ(err.find("error:"), std::string::npos) << err;
}

// The manifest a user's test reads: its shape, its envelope, and defects that
// match the data file cell for cell.
TEST_F(Flow, ManifestDescribesTheDamageInTheData) {
  const Manifest& m = manifest();
  const std::string raw = readAll(firstOut() / "expectation-manifest.json");
  // The raw text is checked beside the parsed one because a parser ignores layout, and a change in
  // indentation or line breaks would otherwise pass unseen.
  EXPECT_TRUE(raw.starts_with("{\n  \"spec_version\": \"0.2\",\n  \"defects\": [\n    {")) << raw.substr(0, 80);
  EXPECT_TRUE(raw.ends_with("\n  }\n}\n"));
  EXPECT_EQ(m.keys, (std::vector<std::string>{"spec_version", "defects", "run"}));
  EXPECT_EQ(m.version, "0.2");
  EXPECT_EQ(m.runKeys, (std::vector<std::string>{"generated_at", "seed", "locale", "catalog_version", "recipe",
                                                 "rows_total", "entities", "rows_mutated", "defects_requested",
                                                 "defects_applied"}));
  EXPECT_TRUE(std::regex_match(m.generatedAt, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"))) << m.generatedAt;
  EXPECT_EQ(m.seed, "bad-check-digits");
  EXPECT_EQ(m.locale, "en-US");
  EXPECT_EQ(m.catalog, "0.1");
  EXPECT_EQ(m.recipe, "bad-check-digits");
  EXPECT_EQ(m.rowsTotal, 100);
  EXPECT_EQ(m.entities, (std::vector<std::pair<std::string, int64_t>>{{"number", 100}}));

  // One compact line per defect, each on its own line after four blanks.
  const auto all = lines(raw);
  ASSERT_GE(all.size(), 3 + m.defects.size());
  for (size_t i = 0; i < m.defects.size(); ++i) {
    const std::string& l = all[3 + i];
    EXPECT_TRUE(l.starts_with("    {\"id\":")) << l;
    EXPECT_EQ(l.find(": "), std::string::npos) << "not compact: " << l;
    // Two truth values are compared, so a comma missing between entries and a comma left after the
    // last one both fail.
    EXPECT_EQ(l.ends_with(","), i + 1 < m.defects.size()) << l;
  }
  EXPECT_EQ(all[3 + m.defects.size()], "  ],");

  // The data file as written; its values hold no quote or comma to split on.
  const std::string data = readAll(firstOut() / "number.csv");
  // splitCommas() takes no notice of quotes. If a value ever needed quoting, the cells after it
  // would shift and the comparisons below would speak of the wrong column, so the test stops here
  // instead.
  ASSERT_EQ(data.find('"'), std::string::npos);
  const auto rows = lines(data);
  ASSERT_EQ(rows.size(), 101u);
  const auto header = splitCommas(rows[0]);
  EXPECT_EQ(header, (std::vector<std::string>{"card", "iban", "aba", "isbn", "ean", "imei", "vin"}));
  auto cell = [&](int64_t row, const std::string& field) -> std::string {
    for (size_t c = 0; c < header.size(); ++c) {
      if (header[c] == field) return splitCommas(rows[static_cast<size_t>(row)])[c];
    }
    return "<no such field " + field + ">";
  };

  int64_t applied = 0;
  // A set, because rows_mutated counts rows and not defects. Two applied defects on one row would
  // add to it only once.
  std::set<int64_t> damagedRows;
  std::set<std::string> seenLayers;
  for (const auto& d : m.defects) {
    SCOPED_TRACE(d.id);
    // The id is put together from the place and the kind of damage, so a mutator M on row 12 of
    // number gives number-12-M. Since each row has one defect, ids within the manifest are
    // distinct.
    EXPECT_EQ(d.id, d.entity + "-" + std::to_string(d.row) + "-" + d.mutator);
    EXPECT_EQ(d.entity, "number");
    EXPECT_GE(d.row, 1);
    EXPECT_LE(d.row, 100);
    EXPECT_EQ(d.layer, "L3");
    EXPECT_TRUE(d.mutator.starts_with("L3."));
    EXPECT_TRUE(d.expectation == "rejection" || d.expectation == "acceptance" || d.expectation == "warning");
    EXPECT_TRUE(d.confidence == "hard" || d.confidence == "soft");
    if (d.applied) {
      ++applied;
      damagedRows.insert(d.row);
      // Stops the test before the two optionals are read below. An applied defect has to carry
      // both values, and they have to differ, since damage that changes nothing could not be
      // detected by an application.
      ASSERT_TRUE(d.before && d.after);
      EXPECT_NE(*d.before, *d.after);
      EXPECT_EQ(cell(d.row, d.field), *d.after) << "the data does not hold the damaged value";
      EXPECT_EQ(d.failureKind, "");
      EXPECT_EQ(d.failureReason, "");
    } else {
      // An entry that was ordered but not applied is the mirror image: it has no values, and it
      // must say what kind of failure it was and why.
      EXPECT_FALSE(d.before || d.after);
      EXPECT_NE(d.failureKind, "");
      EXPECT_NE(d.failureReason, "");
    }
  }
  EXPECT_EQ(m.requested, static_cast<int64_t>(m.defects.size()));
  EXPECT_EQ(m.applied, applied);
  EXPECT_EQ(m.rowsMutated, static_cast<int64_t>(damagedRows.size()));
  // About a fifth of the rows, each given exactly one defect.
  EXPECT_GT(m.defects.size(), 0u);
  std::set<int64_t> orderedRows;
  // insert() reports false when the row is already in the set. Unapplied defects are included,
  // because the promise of one defect per row concerns what was ordered and not only what
  // succeeded.
  for (const auto& d : m.defects) EXPECT_TRUE(orderedRows.insert(d.row).second) << "two defects on row " << d.row;
  // VerifyJudgesTheAnswers builds most of its cases on such a defect, so an example without one is
  // reported here by name.
  ASSERT_NE(firstApplied(m, "rejection", "hard"), nullptr) << "the example no longer damages anything for certain";
}

// The CSV export carries the manifest's defects, one record each, in order.
TEST_F(Flow, CsvExportListsEveryDefect) {
  // Quotes a value only if it holds a comma, a quote or a line break, and doubles the quotes
  // inside it, so a"b is written as "a""b". Most values come out unchanged.
  auto csvCell = [](const std::string& v) {
    if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
    std::string q = "\"";
    for (char c : v) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
  };
  std::string expected = "row,field,mutator,layer,expectation,confidence,applied,failure_kind,failure_reason\n";
  for (const auto& d : manifest().defects) {
    // The expectation and the confidence are written without csvCell() because they are single
    // fixed words, as the manifest test checks. The export has no column for the entity or for the
    // values before and after.
    expected += std::to_string(d.row) + "," + csvCell(d.field) + "," + csvCell(d.mutator) + "," + csvCell(d.layer) +
                "," + d.expectation + "," + d.confidence + "," + (d.applied ? "yes" : "no") + "," +
                csvCell(d.failureKind) + "," + csvCell(d.failureReason) + "\n";
  }
  // The whole file is compared at once, which covers the header, the order of the records, the
  // line ends and the absence of anything after the last record.
  EXPECT_EQ(readAll(firstOut() / "expectation-manifest.csv"), expected);
}

TEST_F(Flow, RunNoteNamesTheRun) {
  const std::string raw = readAll(firstOut() / "run-note.json");
  EXPECT_TRUE(raw.ends_with("}\n") && !raw.ends_with("}\n\n"));
  const auto doc = parsed(raw);
  ASSERT_TRUE(doc);
  const auto root = doc->Root();
  EXPECT_EQ(keysOf(root), (std::vector<std::string>{"tool_version", "catalog_version", "manifest_version",
                                                    "recipe_schema_version", "seed", "locale", "tables", "not_done",
                                                    "overrides", "synthetic_data"}));
  // Written out as literals, so a new version of the tool or of the manifest format has to be
  // entered here as well.
  EXPECT_EQ(textAt(root, "tool_version"), "0.3.0");
  EXPECT_EQ(textAt(root, "manifest_version"), "0.2");
  EXPECT_EQ(textAt(root, "seed"), "bad-check-digits");
  const auto tables = root.Find("tables");
  // The size is looked at only if the member was found, and a failure ends the test before the
  // first element is read below.
  ASSERT_TRUE(tables && tables->size() == 1);
  EXPECT_EQ(textAt(tables->at(0), "entity"), "number");
  EXPECT_EQ(intAt(tables->at(0), "rows"), 100);
  const auto overrides = root.Find("overrides");
  ASSERT_TRUE(overrides && overrides->size() == 1);
  EXPECT_EQ(textAt(overrides->at(0), "setting"), "output.dir");
  // The recipe does not set an output folder, so its side of the override is an empty text. The
  // member still has to be present, because textAt() would otherwise give "<absent>".
  EXPECT_EQ(textAt(overrides->at(0), "from_recipe"), "");
  EXPECT_EQ(textAt(overrides->at(0), "from_flag"), "out");
}

// Each export form gives its file beside the same manifest; a recipe without
// damage has nothing to export, and a form this build lacks is refused
// before anything is read.
TEST_F(Flow, ExportForms) {
  const std::string noDamage = (kExamples / "test-numbers.yaml").string();
  const Manifest& m = manifest();
  // Applied defects that expect a warning are counted apart, because the Gherkin form leaves them
  // out of its table while the Markdown form lists them.
  int64_t applied = 0, warned = 0;
  for (const auto& d : m.defects) {
    applied += d.applied;
    warned += d.applied && d.expectation == "warning";
  }
  const int64_t notApplied = static_cast<int64_t>(m.defects.size()) - applied;
  // Serves as the complete line for a run without an extra form and as the beginning of the line
  // for the others, which go on with " and " and the name of the file.
  const std::string summary = std::to_string(m.defects.size()) + " defects ordered, " + std::to_string(applied) +
                              " applied, manifest in expectation-manifest.json";
  struct Case {
    std::string recipe;
    std::string form;
    int code;
    // Also decides which way the loop goes: an empty set marks a refusal, and a filled one lists
    // exactly what the folder must hold afterwards.
    std::set<std::string> files;  // empty: the folder is not made
    std::string line;             // on the log
  };
  // The flag's word is not always the file's ending: gherkin gives .feature and markdown gives
  // .md. Words are matched with their case, so CSV is refused with exit code 2 just as pdf is.
  const Case cases[] = {
      {kRecipe, "gherkin", 0, {"number.csv", "expectation-manifest.json", "expectation-manifest.feature", "run-note.json"},
       summary + " and expectation-manifest.feature"},
      {kRecipe, "markdown", 0, {"number.csv", "expectation-manifest.json", "expectation-manifest.md", "run-note.json"},
       summary + " and expectation-manifest.md"},
      {kRecipe, "", 0, {"number.csv", "expectation-manifest.json", "run-note.json"}, summary},
      {noDamage, "csv", 0, {"number.csv", "run-note.json"},
       "--manifest csv has nothing to export, because this recipe orders no damage and so no manifest is written. A "
       "policy section in the recipe is what makes a run write one"},
      {kRecipe, "pdf", 2, {}, "error: this build does not write a manifest in the form pdf"},
      {kRecipe, "CSV", 2, {}, "error: this build does not write a manifest in the form CSV"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form + " " + c.recipe);
    Scratch here;
    std::vector<std::string> args = {"generate", "--out", "out", c.recipe};
    if (!c.form.empty()) args.insert(args.end(), {"--manifest", c.form});
    const Ran r = run(args, here.path());
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(hasLine(r.err, c.line)) << r.err;
    if (c.files.empty()) {
      EXPECT_TRUE(contents(here.path()).empty());
      // A refusal is compared as a whole, so the list of allowed forms and the suggested command
      // are part of what is checked. The first line alone would already have been covered by
      // hasLine() above.
      EXPECT_EQ(r.err,
                c.line +
                    "\n       the manifest is always written as JSON, and this flag asks for an extra form of it beside "
                    "that one\n       allowed: gherkin, csv, markdown\n       try: vesk generate --manifest gherkin "
                    "recipe.yaml\n");
      continue;
    }
    ASSERT_EQ(names(contents(here / "out")), c.files);
    if (c.files.contains("expectation-manifest.json")) {
      // The shared run used the CSV form, so equality with it shows that the chosen form, or
      // having none, does not influence the canonical manifest.
      EXPECT_EQ(withoutTimeStamp(readAll(here / "out" / "expectation-manifest.json")),
                withoutTimeStamp(readAll(firstOut() / "expectation-manifest.json")))
          << "the export form changed the manifest";
    }
    if (c.form == "gherkin") {
      const auto l = lines(readAll(here / "out" / "expectation-manifest.feature"));
      ASSERT_GE(l.size(), 7u);
      EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + 5),
                (std::vector<std::string>{
                    "# Expectation manifest, Gherkin form. One row per defect that was applied.",
                    "# Damage that was ordered and not applied is not here, because there is nothing",
                    "# in the dataset for a test to send. The canonical manifest beside this file",
                    "# carries those entries with the reason for each.", "Examples:"}));
      // The header row, one row per applied defect a test can assert, then the counts.
      EXPECT_EQ(static_cast<int64_t>(l.size()), 5 + 1 + (applied - warned) + 1 + (warned > 0 ? 1 : 0));
      // As an example, 20 applied defects with 3 warnings among them give five comment lines, the
      // header row, 17 defect rows, the line of counts and one more line because there are
      // warnings, 25 in all. The counts then stand at index 6 + 17 = 23.
      EXPECT_TRUE(l[5].starts_with("| row | field | mutator ")) << l[5];
      EXPECT_EQ(l[6 + (applied - warned)], "# " + std::to_string(applied - warned) + " applied, " +
                                               std::to_string(notApplied) + " ordered and not applied.");
    }
    if (c.form == "markdown") {
      const auto l = lines(readAll(here / "out" / "expectation-manifest.md"));
      ASSERT_GE(l.size(), 4u);
      EXPECT_EQ(l[0], "Expectation manifest. One row per defect that was applied.");
      EXPECT_EQ(l[1], "");
      // A title and an empty line, two lines that open the table, one row for each applied defect,
      // warnings included, and two closing lines of which the last gives the counts. With 20
      // applied defects that makes 26.
      EXPECT_EQ(static_cast<int64_t>(l.size()), 2 + 2 + applied + 2);
      EXPECT_EQ(l.back(), std::to_string(applied) + " applied, " + std::to_string(notApplied) +
                              " ordered and not applied. The canonical manifest beside this file carries the reason "
                              "for each.");
    }
  }
}

// The same command in another folder gives the same bytes, the manifest's
// time stamp aside; another seed gives other data.
TEST_F(Flow, SameSeedSameFiles) {
  fs::create_directory(*scratch_ / "second");
  const Ran again = run({"generate", "--out", "out", kRecipe, "--manifest", "csv"}, *scratch_ / "second");
  ASSERT_EQ(again.code, 0) << again.err;
  // The logs can be compared as they are only because both runs were given the same relative
  // folder name. An absolute path would differ between the two.
  EXPECT_EQ(again.err, first_->err);
  const auto a = contents(firstOut());
  const auto b = contents(*scratch_ / "second" / "out");
  // An assertion, so that the lookups by name in the loop below cannot miss.
  ASSERT_EQ(names(b), kWritten);
  for (const auto& [name, bytes] : a) {
    if (name == "expectation-manifest.json") {
      EXPECT_EQ(withoutTimeStamp(b.at(name)), withoutTimeStamp(bytes));
      // Makes sure that the blanking changed something. If the pattern no longer matched, two runs
      // within the same second would still compare equal and the test would pass or fail by
      // chance.
      EXPECT_NE(withoutTimeStamp(bytes), bytes) << "no time stamp found to set aside";
    } else {
      EXPECT_EQ(b.at(name), bytes) << name;
    }
  }

  fs::create_directory(*scratch_ / "other");
  const Ran other = run({"generate", "--out", "out", "--seed", "another", kRecipe}, *scratch_ / "other");
  ASSERT_EQ(other.code, 0) << other.err;
  // Only the data is compared here. The manifest names its seed, so it would differ between the
  // two runs even if the drawn values had stayed the same.
  EXPECT_NE(readAll(*scratch_ / "other" / "out" / "number.csv"), a.at("number.csv"));
}

// (3) The application's answers, judged against the manifest.
TEST_F(Flow, VerifyJudgesTheAnswers) {
  const Manifest& m = manifest();
  const Defect* hard = firstApplied(m, "rejection", "hard");
  // May be null, since the seed decides whether a soft rejection is among the applied defects. Its
  // case is added further down only when there is one.
  const Defect* soft = firstApplied(m, "rejection", "soft");
  ASSERT_NE(hard, nullptr);
  int64_t undamaged = 0;  // the first row without an applied defect
  // Stops at the first row found. If rows 1 and 2 carry applied defects and row 3 does not, the
  // result is 3. A row whose defect could not be applied counts as undamaged, because its data is
  // intact.
  for (int64_t row = 1; row <= m.rowsTotal && undamaged == 0; ++row) {
    bool hit = false;
    for (const auto& d : m.defects) hit = hit || (d.applied && d.row == row);
    if (!hit) undamaged = row;
  }
  ASSERT_GT(undamaged, 0);
  int64_t applied = 0;
  for (const auto& d : m.defects) applied += d.applied;
  const std::string compared = "compared " + std::to_string(applied) + " entries against what the application did";
  const std::string allGood = "the application did what the manifest said it should, for every entry compared";
  // The beginning of each warning about the hard defect, for instance "row 12, iban: ". The
  // function is called on the spot, so the value is fixed before the cases are built from it.
  const std::string place = [](const Defect* d) {
    return d ? "row " + std::to_string(d->row) + ", " + d->field + ": " : std::string();
  }(hard);

  struct Case {
    std::string name;
    // Receives a complete set of correct answers and spoils it in one respect. What verify then
    // reports can only come from that change.
    std::function<void(Response&)> change;
    // 0 when no certain rule was broken and 4 when verify found a disagreement that fails the run.
    int code;
    // The complete log and not a selection of it, so a line too many fails a case as well.
    std::vector<std::string> want;  // the log, line by line
    std::vector<std::string> flags = {};
  };
  // Leaving out an undamaged row gives a single warning about the count, 99 answers for 100
  // records. Leaving out the row of the hard defect gives two, since that entry can then not be
  // compared either.
  std::vector<Case> cases = {
      {"every answer as expected", [](Response&) {}, 0, {compared, allGood}},
      {"a hard rejection accepted and held as sent",
       [&](Response& r) {
         r.rows[placeOf(m, *hard)].verdict = "accepted";
         r.rows[placeOf(m, *hard)].stored = std::map<std::string, std::string>{{hard->field, *hard->after}};
       },
       4,
       {compared, "warning: " + place +
                      "accepted although it should have been rejected. The value was taken and is held exactly as sent"},
      },
      {"a row never answered",
       [&](Response& r) { r.rows.erase(Place{"", undamaged}); },
       4,
       {compared, "warning: the dataset arrived incomplete. The dataset had 100 records and the response record "
                  "answers for 99, so 1 was never reacted to: row " +
                      std::to_string(undamaged)},
      },
      {"the row of a hard defect never answered",
       [&](Response& r) { r.rows.erase(placeOf(m, *hard)); },
       4,
       {compared,
        "warning: the dataset arrived incomplete. The dataset had 100 records and the response record answers for 99, "
        "so 1 was never reacted to: row " +
            std::to_string(hard->row),
        "warning: " + place +
            "the dataset arrived incomplete. The response record says nothing about this row, so the application "
            "neither took it nor refused it"},
      },
      {"only what is required of a row",
       [](Response& r) {
         // Each of the three members removed here brings one "not settled here" line in the
         // expected log. None of them is a disagreement, so the exit code remains 0.
         r.rowsTotal.reset();
         for (auto& [where, a] : r.rows) {
           a.stored.reset();
           a.warnings.reset();
         }
       },
       0,
       {compared, allGood,
        "       not settled here: no row says what the application holds now, so a value taken as sent and a value "
        "quietly changed on the way in look the same here",
        "       not settled here: no row says whether anything was marked, so an entry expecting a mark cannot be "
        "settled",
        "       not settled here: the response record does not say how many rows it was given, so the count of "
        "records that went missing rests on the manifest alone"},
      },
  };
  // At the quiet level the notes and limits go, the warnings and the exit
  // code stay.
  cases.push_back({"quietly, every answer as expected", [](Response&) {}, 0, {}, {"--quiet"}});
  cases.push_back({"quietly, a hard rejection accepted",
                   [&](Response& r) {
                     // At the normal level a missing total adds a note, as the case above shows.
                     // Under --quiet that note must not appear, which leaves the warning as the
                     // only line.
                     r.rowsTotal.reset();
                     // The answer still has its empty stored map, which says nothing about this
                     // field. That is why the expected warning calls the held value unsettled and
                     // does not claim that it was kept as sent.
                     r.rows[placeOf(m, *hard)].verdict = "accepted";
                   },
                   4,
                   {"warning: " + place +
                    "accepted although it should have been rejected. The value was taken. The response record does "
                    "not say what is held now, so whether it survived as sent or was quietly changed is not settled "
                    "here"},
                   {"--quiet"}});
  if (soft != nullptr) {
    cases.push_back(
        {"a soft rejection accepted and changed on the way in",
         [&](Response& r) {
           r.rows[placeOf(m, *soft)].verdict = "accepted";
           // Any text other than the damaged value will do. It makes verify report a value that
           // was changed on the way in, and because the rule is a soft one the disagreement is
           // listed and counted while the run still exits with 0.
           r.rows[placeOf(m, *soft)].stored = std::map<std::string, std::string>{{soft->field, "kept-otherwise"}};
         },
         0,
         {compared,
          "warning: row " + std::to_string(soft->row) + ", " + soft->field +
              ": accepted although it should have been rejected. The value was taken and what is held now is not "
              "what was sent, so it was not refused and not kept either",
          "1 disagreement rest on rules belonging to your application rather than to the data, so they are reported "
          "and do not fail the run"},
        });
  }

  Scratch here;
  // Copied beside the response so that both can be named by bare file names and the expected
  // messages do not depend on the scratch folder's path.
  fs::copy_file(firstOut() / "expectation-manifest.json", here / "expectation-manifest.json");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so that a change made by one does not carry over into the next.
    Response r = answeredAsExpected(m);
    c.change(r);
    writeFile(here / "response.json", toJson(r));
    std::vector<std::string> args = {"verify", "expectation-manifest.json", "response.json"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const Ran v = run(args, here.path());
    EXPECT_EQ(v.code, c.code) << v.err;
    EXPECT_EQ(v.out, "");
    // Exit code 4 alone says the run failed; no error line goes with it.
    EXPECT_EQ(v.err.find("error:"), std::string::npos) << v.err;
    EXPECT_EQ(lines(v.err), c.want) << v.err;
  }
}

TEST_F(Flow, VerifyRefusesWhatItCannotCompare) {
  Scratch here;
  fs::copy_file(firstOut() / "expectation-manifest.json", here / "expectation-manifest.json");
  writeFile(here / "response.json", toJson(answeredAsExpected(manifest())));
  const std::string checkFiles =
      "       try: check that each file is the document it is meant to be. The message above names which one and "
      "what was wrong with it\n";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  // The first case hands over two valid documents in the wrong order, which is noticed from their
  // content and gives exit code 3. The second lacks an argument, which is a mistake in the command
  // itself and gives 2.
  const Case cases[] = {
      {{"verify", "response.json", "expectation-manifest.json"},
       3,
       "error: response.json is an application response record rather than a manifest. It says what an application "
       "did with the rows it was given, so open it with the response button beside a manifest that is already open, "
       "or pass it to verify as the response\n" +
           checkFiles},
      {{"verify", "expectation-manifest.json"},
       2,
       "error: verify takes a manifest and a response record\n"
       "       it compares what a run promised about a dataset against what an application actually did with it\n"
       "       allowed: two paths, the manifest first and the response record second\n"
       "       try: vesk verify expectation-manifest.json response.json\n"},
  };
  for (const auto& c : cases) {
    const Ran v = run(c.args, here.path());
    EXPECT_EQ(v.code, c.code) << shown(c.args);
    EXPECT_EQ(v.out, "") << shown(c.args);
    EXPECT_EQ(v.err, c.err) << shown(c.args);
  }
}

// A dataset of two tables: every answer names its entity, and so does every
// line of the report.
TEST(VerifyTwoTables, PlacesNameTheirEntity) {
  Scratch here;
  // Damage is ordered on 100% of the rows, one defect each, so that the child table is certain to
  // be given some. Four customers with one or two orders each keep the dataset small while the
  // number of orders still depends on the seed.
  writeFile(here / "two.yaml",
            "version: \"0.1\"\n"
            "seed: two-tables\n"
            "locale: en-US\n"
            "entities:\n"
            "  customer:\n"
            "    count: 4\n"
            "    primary_key: id\n"
            "    fields:\n"
            "      id:\n"
            "        type: integer\n"
            "        unique: true\n"
            "      card:\n"
            "        generator: card\n"
            "  order:\n"
            "    belongs_to:\n"
            "      customer: \"1-2\"\n"
            "    fields:\n"
            "      isbn:\n"
            "        generator: isbn\n"
            "      ean:\n"
            "        generator: ean\n"
            "output:\n"
            "  format: csv\n"
            "policy:\n"
            "  layers: [L3]\n"
            "  rows: \"100%\"\n"
            "  per_row: exactly_one\n");
  const Ran g = run({"generate", "--out", "out", "two.yaml"}, here.path());
  ASSERT_EQ(g.code, 0) << g.err;
  EXPECT_EQ(names(contents(here / "out")),
            (std::set<std::string>{"customer.csv", "order.csv", "expectation-manifest.json", "run-note.json"}));
  const auto read = readManifest(here / "out" / "expectation-manifest.json");
  ASSERT_TRUE(read);
  const Manifest& m = *read;
  // Checked before the entries are read by index. The order matters too: the parent comes first,
  // as the recipe declares it.
  ASSERT_EQ(m.entities.size(), 2u);
  EXPECT_EQ(m.entities[0].first, "customer");
  EXPECT_EQ(m.entities[0].second, 4);
  EXPECT_EQ(m.entities[1].first, "order");
  // Taken from the manifest because the relation leaves the number open. Four customers with one
  // or two orders each allow from 4 to 8, and the expected messages below use the actual number.
  const int64_t orders = m.entities[1].second;
  EXPECT_GE(orders, 4);
  EXPECT_LE(orders, 8);
  EXPECT_EQ(m.rowsTotal, 4 + orders);
  EXPECT_TRUE(hasLine(g.err, "2 tables, " + std::to_string(4 + orders) + " rows written")) << g.err;

  const Defect* hard = nullptr;
  int64_t applied = 0;
  for (const auto& d : m.defects) {
    applied += d.applied;
    // Looks in the child table on purpose. Row numbers begin at one in each table, so only a
    // message naming order shows that the row was not mistaken for the customer with the same
    // number.
    if (!hard && d.applied && d.entity == "order" && d.expectation == "rejection" && d.confidence == "hard") hard = &d;
  }
  ASSERT_NE(hard, nullptr) << "no certain damage in the child table";
  const std::string compared = "compared " + std::to_string(applied) + " entries against what the application did";

  struct Case {
    std::string name;
    std::function<void(Response&)> change;
    int code;
    std::string err;
  };
  const Case cases[] = {
      {"every answer as expected",
       [](Response&) {},
       0,
       compared + "\nthe application did what the manifest said it should, for every entry compared\n"},
      {"a hard rejection in the child table accepted",
       [&](Response& r) {
         r.rows[placeOf(m, *hard)].verdict = "accepted";
         r.rows[placeOf(m, *hard)].stored = std::map<std::string, std::string>{{hard->field, *hard->after}};
       },
       4,
       compared + "\nwarning: row " + std::to_string(hard->row) + " of order, " + hard->field +
           ": accepted although it should have been rejected. The value was taken and is held exactly as sent\n"},
      {"rows that cannot be placed",
       [&](Response& r) {
         // Three ways of missing the dataset in one response: a row past the end, a row without an
         // entity and an entity that does not exist. All three have to be named in one message
         // with exit code 3. The map puts the row without a name first in the JSON, yet the
         // message begins with the row past the end, so its order is not that of the response.
         r.rows[{"order", orders + 1}] = Answer{"accepted", {}, {}};
         r.rows[{"", 2}] = Answer{"accepted", {}, {}};
         r.rows[{"invoice", 1}] = Answer{"rejected", {}, {}};
       },
       3,
       "error: the response record cannot be put beside this manifest: row " + std::to_string(orders + 1) +
           " is past the end of order, which has " + std::to_string(orders) +
           " rows. Row 2 names no entity, and the dataset has 2, customer and order. Row 1 names the entity "
           "\"invoice\", which the manifest does not list. It lists customer and order\n"
           "       try: number the rows of each entity from one, the first record after the header being one, and "
           "name the entity of every row when the dataset has more than one\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Response r = answeredAsExpected(m);
    c.change(r);
    writeFile(here / "response.json", toJson(r));
    const Ran v = run({"verify", "out/expectation-manifest.json", "response.json"}, here.path());
    EXPECT_EQ(v.code, c.code);
    EXPECT_EQ(v.out, "");
    EXPECT_EQ(v.err, c.err);
  }
}

// (4) A run into a folder that already holds one of its outputs refuses, and
// leaves every byte there as it was: no replaced file, no new file, no
// temporary file and no claim marker.
TEST_F(Flow, ExistingOutputIsNotTouched) {
  struct Case {
    std::string name;
    std::vector<std::string> before;  // outputs of the first run already there
  };
  const Case cases[] = {
      {"a whole earlier run", {"number.csv", "expectation-manifest.json", "expectation-manifest.csv", "run-note.json"}},
      {"only a run note", {"run-note.json"}},
      {"only the data", {"number.csv"}},
      {"only the export", {"expectation-manifest.csv"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch here;
    fs::create_directory(here / "out");
    // The text is nothing a run would write, so any replaced file shows up in the comparison with
    // the snapshot.
    for (const auto& n : c.before) writeFile(here / "out" / n, "mine: " + n + "\n");
    // A file the run has no business with. It must survive, and it must not be the one that the
    // refusal names.
    writeFile(here / "out" / "keep.txt", "unrelated\n");
    // Includes hidden entries, so a claim marker or temporary file left behind by the refused run
    // would make the later comparison fail.
    const auto was = contents(here / "out");
    const std::vector<std::string> args = {"generate", "--out", "out", kRecipe, "--manifest", "csv"};
    const Ran r = run(args, here.path());
    EXPECT_EQ(r.code, 6) << r.err;
    EXPECT_EQ(r.out, "");
    const auto err = lines(r.err);
    ASSERT_EQ(err.size(), 2u) << r.err;
    // The Windows build joins the folder and the name with a backslash.
    const std::regex refused(R"(error: out[/\\](.+) already exists, and nothing has been written)");
    std::smatch named;
    EXPECT_TRUE(std::regex_match(err[0], named, refused)) << err[0];
    // The match is empty when the line did not fit the pattern, and there is then no name to look
    // up. With several outputs in the way the test does not fix which is named first, only that it
    // is one of those put there.
    if (!named.empty()) {
      EXPECT_NE(std::find(c.before.begin(), c.before.end(), named[1].str()), c.before.end()) << err[0];
    }
    EXPECT_EQ(err[1], "       try: delete it, choose another directory with --out, or add --overwrite to replace it");
    EXPECT_EQ(contents(here / "out"), was);
    // The folder above is checked as well, so that nothing is left beside "out" either.
    EXPECT_EQ(names(contents(here.path())), std::set<std::string>{"out"});
  }

  // With --overwrite the same folder takes the new run, byte for byte as a
  // run into an empty folder writes it.
  Scratch here;
  fs::create_directory(here / "out");
  for (const auto& n : kWritten) writeFile(here / "out" / n, "mine\n");
  const Ran r = run({"generate", "--out", "out", "--overwrite", kRecipe, "--manifest", "csv"}, here.path());
  ASSERT_EQ(r.code, 0) << r.err;
  const auto now = contents(here / "out");
  const auto fresh = contents(firstOut());
  ASSERT_EQ(names(now), kWritten);
  for (const auto& n : kWritten) {
    // The time stamp is blanked in each file for simplicity. Only the manifest has one, and the
    // others pass through unchanged.
    EXPECT_EQ(withoutTimeStamp(now.at(n)), withoutTimeStamp(fresh.at(n))) << n;
  }
}

// (5) A dry run plans and says what a real run would write, and writes
// nothing, not even its folder.
TEST_F(Flow, DryRunWritesNothing) {
  const std::string all = "number.csv, expectation-manifest.json, expectation-manifest.csv and run-note.json";
  // The Windows build joins the folder and the name with a backslash.
  const std::string out = vesk::proctest::underWine() ? "out\\" : "out/";
  // The full list in the order in which the program names its files, each with its folder in
  // front. It appears in the warning and in the line about replacing, so both cases share it.
  const std::string inWay = out + "number.csv, " + out + "expectation-manifest.json, " + out +
                            "expectation-manifest.csv and " + out + "run-note.json";
  struct Case {
    std::string name;
    bool existing;  // the folder holds a whole earlier run
    std::vector<std::string> extra;
    std::vector<std::string> want;
    // Lines that must not be in the log. They guard against a dry run that claims to have written,
    // and against the warning about files in the way appearing although --overwrite settles it.
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"into a folder not there yet",
       false,
       {},
       {"1 table, 100 rows would be written", "a real run would write " + all + " in out"},
       {"1 table, 100 rows written"}},
      {"into an earlier run",
       true,
       {},
       {"1 table, 100 rows would be written", "a real run would write " + all + " in out",
        "warning: a real run would find " + inWay +
            " already there and stop without writing anything, unless you add --overwrite"},
       {}},
      {"into an earlier run with --overwrite",
       true,
       {"--overwrite"},
       {"a real run would write " + all + " in out",
        "with --overwrite, a real run would replace what is already there: " + inWay},
       {"warning: a real run would find " + inWay +
        " already there and stop without writing anything, unless you add --overwrite"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch here;
    if (c.existing) fs::copy(firstOut(), here / "out");
    const auto was = contents(here.path());
    // The snapshot of the parent shows "out" only as a folder, so the files of the earlier run
    // need one of their own to prove that they kept their bytes.
    const auto wasOut = c.existing ? contents(here / "out") : std::map<std::string, std::string>{};
    std::vector<std::string> args = {"generate", "--dry-run", "--out", "out", kRecipe, "--manifest", "csv"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Ran r = run(args, here.path());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    for (const auto& l : c.want) EXPECT_TRUE(hasLine(r.err, l)) << l << "\n---\n" << r.err;
    for (const auto& l : c.absent) EXPECT_FALSE(hasLine(r.err, l)) << l << "\n---\n" << r.err;
    bool damage = false;
    // The line is matched by its beginning, middle and end, because the two numbers in it grow
    // with the catalog and with what the build implements.
    for (const auto& l : lines(r.err)) {
      damage = damage || (l.starts_with("the policy draws on ") &&
                          l.find(" described in L3, and this build implements ") != std::string::npos &&
                          l.ends_with(" of them. A real run writes one manifest entry per ordered defect, applied or "
                                      "not"));
    }
    EXPECT_TRUE(damage) << r.err;
    EXPECT_EQ(contents(here.path()), was);
    if (c.existing) {
      EXPECT_EQ(contents(here / "out"), wasOut);
    }
  }
}

// (6) The reports written with --json are single JSON documents on standard
// output, members in their order, the log unchanged on standard error.
TEST(Reports, JsonReportsAreDocuments) {
  Scratch here;
  // The recipe is well formed but names a generator that does not exist, so the report has a
  // problem to list while the document itself can still be read.
  writeFile(here / "broken.yaml",
            "version: \"0.1\"\n"
            "entities:\n"
            "  row:\n"
            "    count: 3\n"
            "    fields:\n"
            "      n:\n"
            "        generator: no_such_generator\n");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::vector<std::string> keys;
    // Looks at what is particular to one report. The functions return nothing, which lets them use
    // ASSERT; a failure there leaves the function but not the loop. An empty one means that the
    // common checks are enough.
    std::function<void(vesk::json::Node, const Ran&)> check;
  };
  const std::vector<std::string> planKeys = {"seed", "locale", "tables", "not_done", "overrides"};
  const std::vector<std::string> reportKeys = {"recipe",    "usable", "entities", "fields",
                                               "problems",  "unchecked", "tables", "rows"};
  const Case cases[] = {
      {{"validate", "--json", kRecipe},
       0,
       reportKeys,
       [](vesk::json::Node root, const Ran&) {
         // These facts agree with what the log says of the same recipe in the validate test: one
         // entity, seven fields, one table and 100 rows.
         EXPECT_EQ(intAt(root, "entities"), 1);
         EXPECT_EQ(intAt(root, "fields"), 7);
         EXPECT_EQ(intAt(root, "tables"), 1);
         EXPECT_EQ(intAt(root, "rows"), 100);
       }},
      // A recipe with problems still gets its report; the log counts them.
      {{"validate", "broken.yaml", "--json"},
       3,
       reportKeys,
       [](vesk::json::Node root, const Ran& r) {
         EXPECT_FALSE(root.Find("usable")->boolean());
         // The number of problems is taken from the document and then looked for in the log, so
         // the two outputs have to agree with each other. The singular and the plural are worded
         // differently.
         const size_t n = root.Find("problems")->size();
         ASSERT_GE(n, 1u);
         const std::string count = n == 1 ? "1 problem" : std::to_string(n) + " problems";
         EXPECT_TRUE(hasLine(r.err, "error: " + count + " in broken.yaml")) << r.err;
         EXPECT_TRUE(hasLine(r.err, "       try: the message above is what this command found in the recipe. "
                                    "Change it there and run this again"))
             << r.err;
         EXPECT_EQ(intAt(root, "tables"), 0);
       }},
      {{"generate", "--json", "--out", "planned", kRecipe},
       0,
       planKeys,
       [&](vesk::json::Node root, const Ran& r) {
         EXPECT_EQ(textAt(root, "seed"), "bad-check-digits");
         const auto t = root.Find("tables");
         ASSERT_TRUE(t && t->size() == 1);
         EXPECT_EQ(keysOf(t->at(0)), (std::vector<std::string>{"entity", "rows", "columns"}));
         EXPECT_EQ(intAt(t->at(0), "rows"), 100);
         EXPECT_EQ(t->at(0).Find("columns")->size(), 7u);
         const auto o = root.Find("overrides");
         ASSERT_TRUE(o && o->size() == 1);
         EXPECT_EQ(keysOf(o->at(0)), (std::vector<std::string>{"setting", "from_recipe", "from_flag"}));
         EXPECT_EQ(textAt(o->at(0), "from_flag"), "planned");
         // The plan's lines are in the document; the damage summary stays on the log.
         EXPECT_FALSE(hasLine(r.err, "1 table, 100 rows written")) << r.err;
         // With --json the plan goes to standard output only, but the summary of the damage is no
         // part of that document and so has to remain on the log.
         EXPECT_NE(r.err.find(" defects ordered, "), std::string::npos) << r.err;
         EXPECT_TRUE(fs::exists(here / "planned" / "number.csv"));
       }},
      // Characters that must not reach a web page raw are escaped.
      {{"generate", "--dry-run", "--json", "--seed", "a<b>&c", "--out", "dry", kRecipe},
       0,
       planKeys,
       [&](vesk::json::Node root, const Ran& r) {
         EXPECT_EQ(textAt(root, "seed"), "a<b>&c");
         EXPECT_NE(r.out.find("\"a\\u003cb\\u003e\\u0026c\""), std::string::npos) << r.out;
         const auto o = root.Find("overrides");
         // Two settings were given on the command line, and both are listed with the seed first.
         // The seed has a value from the recipe to show beside the new one.
         ASSERT_TRUE(o && o->size() == 2);
         EXPECT_EQ(textAt(o->at(0), "setting"), "seed");
         EXPECT_EQ(textAt(o->at(0), "from_recipe"), "bad-check-digits");
         EXPECT_EQ(textAt(o->at(1), "setting"), "output.dir");
         EXPECT_FALSE(fs::exists(here / "dry"));
       }},
      {{"--version", "--json"}, 0, {"tool", "catalog", "manifest_format", "recipe_schema"}, nullptr},
      {{"--license", "--json"}, 0, {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(shown(c.args));
    const Ran r = run(c.args, here.path());
    EXPECT_EQ(r.code, c.code) << r.err;
    // One compact line.
    ASSERT_TRUE(r.out.ends_with("}\n")) << r.out;
    // The first line end is also the last character, so the document takes up exactly one line and
    // nothing stands before or after it.
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
    const auto doc = parsed(r.out);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->Root().type(), vesk::json::Type::Object);
    // An empty list means that the members are not compared, as for the license report, which only
    // has to be a JSON object.
    if (!c.keys.empty()) {
      EXPECT_EQ(keysOf(doc->Root()), c.keys);
    }
    if (c.check) c.check(doc->Root(), r);
  }
}


// ---------------------------------------------------------------- refusals

// A recipe of one entity: its name, its fields and what follows them.
std::string oneEntity(const std::string& entity, const std::string& rest = "",
                      const std::string& fields = "      a: {generator: first_name}\n") {
  // The name is put in double quotes so that names like ../../escape or an otherwise special word
  // reach the program as plain text. A name with a quote or backslash would need escaping first.
  // The rest follows at the top level, so it has to begin without indentation, and fields need six
  // blanks.
  return "version: \"0.1\"\nentities:\n  \"" + entity + "\":\n    count: 2\n    fields:\n" + fields + rest;
}

// Lines indented by two blanks continue the policy section, as "  rows: ..." does. A line without
// indentation ends it and becomes a member of the recipe itself, which is how the case with the
// blank seed sets its seed.
std::string withPolicy(const std::string& lines) { return oneEntity("p", "policy:\n  layers: [UNI]\n" + lines); }

// Everything a run refuses before its first row is refused alike by the run,
// by its dry run (same text, same exit code) and by validate, which does not
// call such a recipe usable. The run leaves nothing behind.
TEST(Refusals, TheRunItsDryRunAndValidateRefuseAlike) {
  struct Case {
    std::string name;
    std::string recipe;
    std::vector<std::string> flags;  // of generate alone; validate is not asked then
    // Compared as a beginning and not as a whole line, so a case may stop where the wording no
    // longer matters, as the last one does after the name.
    std::string says;                // the first line of the refusal
  };
  // Device names are refused on every platform the test runs on, and for the file name that the
  // output format would give. The last case uses 129 characters, one more than an SQL Server
  // identifier may have.
  const Case cases[] = {
      {"a name that leaves the folder", oneEntity("../../escape"), {},
       "error: \"../../escape.csv\" cannot be a file name because of the characters <>:\"/\\|?*"},
      {"a device name", oneEntity("CON"), {}, "error: \"CON.csv\" is the name of a device rather than of a file"},
      {"a device name for a table of its own in sql",
       oneEntity("nul", "output:\n  format: sql\n  dialect: sqlite\n  file_per_entity: true\n"), {},
       "error: \"nul.sql\" is the name of a device rather than of a file"},
      {"rows as a word", withPolicy("  rows: \"abc\"\n"), {},
       "error: policy.rows says \"abc\", and this build reads a percentage such as 5%. Particular row numbers are "
       "named in the recipe format and are not read yet, so write a percentage or remove the line"},
      {"rows as a fraction", withPolicy("  rows: \"0.5\"\n"), {},
       "error: policy.rows says \"0.5\", and this build reads a percentage such as 5%. Particular row numbers are "
       "named in the recipe format and are not read yet, so write a percentage or remove the line"},
      {"a word and a percent sign", withPolicy("  rows: \"abc%\"\n"), {},
       "error: policy.rows says \"abc%\", which is not a number followed by a percent sign"},
      {"more than every row", withPolicy("  rows: \"150%\"\n"), {},
       "error: policy.rows says \"150%\", and a share of rows runs from 0% to 100%"},
      {"an endless share", withPolicy("  rows: \"inf%\"\n"), {},
       "error: policy.rows says \"inf%\", which is not a number this build can count rows with"},
      {"every field excluded", withPolicy("  exclude_fields: [a]\n"), {},
       "error: policy.exclude_fields leaves nothing to damage in p, because it names every field the entity has"},
      {"a blank seed the manifest must carry", withPolicy("seed: \"  \"\n"), {},
       "error: the manifest envelope is not usable: the envelope has no seed, so the run cannot be reproduced"},
      {"a blank seed from the command line", withPolicy(""), {"--seed", " "},
       "error: the manifest envelope is not usable: the envelope has no seed, so the run cannot be reproduced"},
      {"an entity named like the export form's file",
       oneEntity("expectation-manifest", "policy:\n  layers: [UNI]\n"), {"--manifest", "csv"},
       "error: this run writes expectation-manifest.csv twice, because an entity is named after a file the run "
       "itself leaves beside the data. One of the two would replace the other and nothing would say so"},
      {"an entity named like the run note",
       oneEntity("run-note", "output:\n  format: json\n  file_per_entity: true\n"), {},
       "error: this run writes run-note.json twice, because an entity is named after a file the run itself leaves "
       "beside the data. One of the two would replace the other and nothing would say so"},
      {"a name the dialect cannot hold", oneEntity(std::string(129, 'n'), "output:\n  format: sql\n  dialect: sqlserver\n"),
       {}, "error: entities." + std::string(129, 'n') + ": "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch here;
    writeFile(here / "recipe.yaml", c.recipe);
    std::vector<std::string> generate{"generate", "--out", "out", "recipe.yaml"};
    generate.insert(generate.end(), c.flags.begin(), c.flags.end());
    std::vector<std::string> dry = generate;
    // Placed right after the command word, so that the two runs differ in this one flag and in
    // nothing else.
    dry.insert(dry.begin() + 1, "--dry-run");

    const Ran real = run(generate, here.path());
    EXPECT_EQ(real.code, 3) << real.err;
    ASSERT_FALSE(lines(real.err).empty());
    EXPECT_TRUE(lines(real.err).front().starts_with(c.says)) << real.err;
    // Checked before the dry run starts, so a folder left here can only come from the real run.
    EXPECT_FALSE(fs::exists(here / "out")) << "the run wrote before it refused";

    const Ran trial = run(dry, here.path());
    EXPECT_EQ(trial.code, real.code) << trial.err;
    EXPECT_EQ(trial.err, real.err);
    EXPECT_EQ(trial.out, "");

    // The problem in these cases lies in a flag of generate. The recipe on its own is in order, so
    // validate would have nothing to refuse.
    if (!c.flags.empty()) continue;
    const Ran checked = run({"validate", "recipe.yaml"}, here.path());
    EXPECT_EQ(checked.code, 3) << checked.err;
    EXPECT_EQ(lines(checked.err).front(), lines(real.err).front()) << checked.err;
    EXPECT_TRUE(hasLine(checked.err, "error: 1 problem in recipe.yaml")) << checked.err;
    // The flag stands before the command here, while the reports test puts it after. Both places
    // have to work, and the report must not call the recipe usable.
    const Ran json = run({"--json", "validate", "recipe.yaml"}, here.path());
    EXPECT_NE(json.out.find("\"usable\":false"), std::string::npos) << json.out;
  }
}

// An empty entity or field name is a problem of the recipe at its line.
TEST(Refusals, EmptyNamesAreProblemsAtTheirLines) {
  Scratch here;
  writeFile(here / "recipe.yaml", "version: \"0.1\"\nentities:\n  \"\":\n    count: 2\n    fields:\n      a: {generator: "
                                  "first_name}\n  p:\n    fields:\n      \"\": {generator: first_name}\n");
  const Ran r = run({"validate", "recipe.yaml"}, here.path());
  EXPECT_EQ(r.code, 3);
  EXPECT_TRUE(hasLine(r.err, "error: entities (line 3): an entity has an empty name, and a table needs one")) << r.err;
  EXPECT_TRUE(hasLine(r.err, "error: entities.p.fields (line 9): a field has an empty name, and a column needs one"))
      << r.err;
  const Ran g = run({"generate", "--out", "out", "recipe.yaml"}, here.path());
  EXPECT_EQ(g.code, 3);
  EXPECT_FALSE(fs::exists(here / "out"));
}

// Keeps the nine permission bits for owner, group and others and drops special bits such as
// setuid, so the result can be compared with a plain octal number.
mode_t modeOf(const fs::path& p) { return static_cast<mode_t>(fs::status(p).permissions()) & 0777; }

// Written files get a new file's mode under the umask, so a database server
// reading them as its own user can; a file replaced keeps its mode.
TEST(Output, FilesTakeTheModeOfANewFileOrOfTheFileTheyReplace) {
  if (vesk::proctest::underWine()) GTEST_SKIP() << "Windows files have a read-only attribute, not modes";
  Scratch here;
  writeFile(here / "recipe.yaml", oneEntity("people"));
  // The umask belongs to the whole process and is inherited by the runs started from it. The
  // earlier value is put back before the first ASSERT below, since a failed one returns at once
  // and would leave the strict mask in force for the tests that follow.
  const mode_t was = ::umask(022);
  const Ran first = run({"generate", "--out", "out", "recipe.yaml"}, here.path());
  ::umask(077);
  // Set explicitly so that the mode to be kept does not depend on the first run. Under the mask
  // now in force a new file would get 0600, so 0644 after the overwrite can only have come from
  // the replaced file.
  fs::permissions(here / "out" / "people.csv", fs::perms(0644));
  const Ran again = run({"generate", "--overwrite", "--out", "out", "recipe.yaml"}, here.path());
  const Ran fresh = run({"generate", "--out", "private", "recipe.yaml"}, here.path());
  ::umask(was);
  ASSERT_EQ(first.code, 0) << first.err;
  ASSERT_EQ(again.code, 0) << again.err;
  ASSERT_EQ(fresh.code, 0) << fresh.err;
  EXPECT_EQ(modeOf(here / "out" / "people.csv"), 0644u) << "a replaced file keeps its mode";
  // This file was made by the first run under 022, which turns 0666 into 0644, and was replaced
  // under 077, so it shows the same rule without the mode having been set by hand.
  EXPECT_EQ(modeOf(here / "out" / "run-note.json"), 0644u);
  // A new file under 077 gets 0666 without the bits for group and others, which is 0600.
  EXPECT_EQ(modeOf(here / "private" / "people.csv"), 0600u) << "a new file follows the umask";
}

// A run that writes no manifest into a folder holding an earlier one says
// so, in the dry run and in its report, and removes nothing.
TEST_F(Flow, AManifestLeftFromAnEarlierRunIsNamed) {
  Scratch here;
  fs::copy(firstOut(), here / "out");
  // The entity has the same name as in the earlier run, so number.csv is replaced. The recipe has
  // no policy section, so no manifest is written, and the one left in the folder would describe
  // data that is gone.
  writeFile(here / "plain.yaml", oneEntity("number"));
  const std::string out = vesk::proctest::underWine() ? "out\\" : "out/";
  const std::string warning = "warning: the folder holds " + out + "expectation-manifest.json and " + out +
                              "expectation-manifest.csv, which ";
  // The dry run goes first because the folder must still hold the earlier run untouched when it is
  // asked what would happen.
  const Ran trial = run({"generate", "--dry-run", "--overwrite", "--out", "out", "plain.yaml"}, here.path());
  EXPECT_EQ(trial.code, 0) << trial.err;
  EXPECT_TRUE(hasLine(trial.err, warning + "a real run would not write, so they do not describe the files it would "
                                           "write. A run removes nothing it did not write: delete them before "
                                           "verifying this data against a manifest"))
      << trial.err;
  const Ran real = run({"generate", "--overwrite", "--out", "out", "plain.yaml"}, here.path());
  EXPECT_EQ(real.code, 0) << real.err;
  EXPECT_TRUE(hasLine(real.err, warning + "this run did not write, so they do not describe the files just written. A "
                                          "run removes nothing it did not write: delete them before verifying this "
                                          "data against a manifest"))
      << real.err;
  EXPECT_TRUE(fs::exists(here / "out" / "expectation-manifest.json"));
  // A run that writes both describes its own data and says nothing.
  const Ran damaging = run({"generate", "--overwrite", "--out", "out", kRecipe, "--manifest", "csv"}, here.path());
  EXPECT_EQ(damaging.code, 0) << damaging.err;
  EXPECT_EQ(damaging.err.find("warning: the folder holds"), std::string::npos) << damaging.err;
}

// A response record or a manifest that begins with a UTF-8 byte order mark
// is read as it is without one.
TEST_F(Flow, ByteOrderMarksArePassedOver) {
  Scratch here;
  const std::string mark = "\xEF\xBB\xBF";
  // Answers for no row at all. That is still a valid response record, and its comparison gives
  // verify something to say, so equal logs mean something.
  const std::string response = "{\"spec_version\": \"0.2\", \"rows\": []}";
  writeFile(here / "plain.json", response);
  writeFile(here / "marked.json", mark + response);
  writeFile(here / "manifest.json", mark + readAll(firstOut() / "expectation-manifest.json"));
  const std::string manifest = (firstOut() / "expectation-manifest.json").string();
  const Ran plain = run({"verify", manifest, "plain.json"}, here.path());
  const Ran marked = run({"verify", manifest, "marked.json"}, here.path());
  const Ran both = run({"verify", "manifest.json", "marked.json"}, here.path());
  // The run without any mark must be a real comparison and not a refusal with exit code 3. If all
  // three runs were refused alike, their being equal would prove nothing about the mark.
  EXPECT_NE(plain.code, 3) << plain.err;
  EXPECT_EQ(marked.code, plain.code) << marked.err;
  EXPECT_EQ(marked.err, plain.err);
  // The manifest has a mark as well here, and a different path from the first run. The logs can
  // still be equal because a comparison does not name the files it read.
  EXPECT_EQ(both.code, plain.code) << both.err;
  EXPECT_EQ(both.err, plain.err);
  const Ran help = run({"help", "verify"}, here.path());
  EXPECT_NE(help.out.find("A UTF-8 byte order mark at the\nstart of the response or of the manifest is passed over."),
            std::string::npos)
      << help.out;
}

// A locale this build does not embed is refused for a generator whose
// values follow the locale, as a request's problem rather than a defect.
TEST(Quick, ALocaleNotEmbeddedIsRefusedBeforeAnythingIsDrawn) {
  Scratch here;
  for (const std::string generator : {"bic", "city", "first_name"}) {
    SCOPED_TRACE(generator);
    const Ran r = run({"quick", generator, "--locale", "plPL"}, here.path());
    // Exit code 2 puts the mistake in the request, in contrast to 3, which these tests see for
    // documents that cannot be used. Nothing may be on standard output, since a value drawn before
    // the refusal would look like a result.
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(hasLine(r.err, "error: this build cannot produce " + generator + " in plPL")) << r.err;
    EXPECT_EQ(r.err.find("internal defect"), std::string::npos) << r.err;
  }
}

}  // namespace
