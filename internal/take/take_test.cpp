/*
 * Runs opening, planning and damaging end to end on real files in a temporary folder, then reads
 * back the copy and loads the manifest to compare them with what the run reported. Generated
 * people files give input whose columns can be inferred, among them identifiers with a correct
 * check digit. Small halts stand in for the front ends: one never stops, one stops at a chosen
 * poll, one counts records. The moment of the run is passed in, so whole manifests can be compared
 * byte for byte. Many tests also list the output folder, since a failed run must leave nothing of
 * its own there.
 */
#include "internal/take/take.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/adapter/manifestjson/reader.h"
#include "internal/adapter/store/store.h"
#include "internal/text/text.h"

namespace vesk::take {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One load serves the whole process. If it fails, the test that asked first records the error and
// an empty catalog is returned.
const catalog::Catalog& Embedded() {
  static const catalog::Catalog c = [] {
    auto loaded = catalogyaml::Load();
    EXPECT_TRUE(loaded) << loaded.error().Text();
    return loaded ? *loaded : catalog::Catalog();
  }();
  return c;
}

// A temporary folder whose files are written and read in binary, so that line ends and a byte
// order mark reach the code, and the comparisons, unchanged.
class Folder {
 public:
  Folder() {
    // The buffer has to be writable, because mkdtemp puts the final name in place of the X
    // characters.
    std::string tmpl = (fs::temp_directory_path() / "vesk-take-XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
  }
  ~Folder() {
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string path(std::string_view name = "") const { return name.empty() ? dir_.string() : (dir_ / name).string(); }
  void Write(std::string_view name, std::string_view bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  void Append(std::string_view name, std::string_view bytes) const {
    std::ofstream(dir_ / name, std::ios::binary | std::ios::app) << bytes;
  }
  std::string Read(std::string_view name) const {
    // A file that cannot be opened reads as empty text, so a comparison with non-empty text fails
    // without a crash.
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Every entry under the folder, hidden ones included, relative to it.
  std::vector<std::string> Names(std::string_view under = "") const {
    std::vector<std::string> out;
    const fs::path root = under.empty() ? dir_ : dir_ / under;
    // A folder that was never made and one that is empty give the same answer, so a test for no
    // leftovers holds whether or not the run created the folder.
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::directory_iterator(root)) out.push_back(e.path().filename().string());
    // Directory iteration has no promised order, and the tests compare whole lists.
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  fs::path dir_;
};

// An empty status means carry on, so a run under this halt ends by itself or by its own failure.
struct Never final : corrupt::Halt {
  fault::Status Stopped() override { return {}; }
};

// Stops at the given poll, counting from 1.
struct StopAt final : corrupt::Halt {
  int at;
  int polls = 0;
  explicit StopAt(int n) : at(n) {}
  fault::Status Stopped() override {
    // The poll is counted first: with at = 1 the very first one stops, with at = 25 the first 24
    // pass. Later polls stop as well, and the count is never reset, so each run needs a new
    // object.
    if (++polls < at) return {};
    return fault::Fail(fault::New(fault::Kind::Interrupted, "stopped"));
  }
};

// The window's stop control: never stops, counts the records written.
struct Counting final : corrupt::Halt, dataset::Counter {
  // Counts what a run reports through dataset::Counter, which the run finds on the halt it was
  // given.
  int64_t wrote = 0;
  fault::Status Stopped() override { return {}; }
  void Wrote() override { ++wrote; }
};

// A valid PESEL for a birth date in the 1900s.
std::string Pesel(int year, int month, int day, int serial) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d%02d%02d%04d", year % 100, month, day, serial % 10000);
  // The weights of the PESEL checksum, one for each of the ten digits before the check digit.
  static const int weights[] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
  int sum = 0;
  for (int i = 0; i < 10; ++i) sum += (digits[i] - '0') * weights[i];
  // For 1970, month 1, day 1 and serial 100 the digits are 7001010100. The weighted sum is 7 + 9 +
  // 3 + 9 = 28, so the check digit is 10 - 8 = 2. The outer remainder turns 10 into 0 when the sum
  // ends in 0.
  return std::string(digits, 10) + static_cast<char>('0' + (10 - sum % 10) % 10);
}

// A people file of the given rows: a number, a PESEL, a first name and a city.
std::string People(int rows, std::string_view eol = "\n") {
  // The lists have lengths 8 and 5, so a pair of name and city repeats only after 40 rows. The
  // Polish letters put multi-byte text into the file.
  static const char* names[] = {"Anna", "Piotr", "Maria", "Jan", "Zofia", "Tomasz", "Ewa", "Marek"};
  static const char* cities[] = {"Kraków", "Gdańsk", "Łódź", "Poznań", "Lublin"};
  std::string out = "id,pesel,first_name,city";
  out += eol;
  for (int i = 0; i < rows; ++i) {
    // Days stay within 1 to 28 and so exist in every month. The serial grows by 7 a row, which
    // keeps it within its four digits for the sizes used here.
    out += std::to_string(i + 1) + "," + Pesel(1970 + i % 30, 1 + i % 12, 1 + i % 28, 100 + i * 7) + "," +
           names[i % 8] + "," + cities[i % 5];
    out += eol;
  }
  return out;
}

// Out names a folder that does not exist yet, and no export is asked for, so a run writes the copy
// and the manifest. All rows are chosen, which makes damage certain to show; tests lower the share
// where they need to.
Settings Damaging(const Folder& f) {
  Settings s = Defaults();
  s.Out = f.path("out");
  s.Layers = {"L3", "UNI"};
  s.Rows = "100%";
  s.Seed = "take-test";
  return s;
}

// A fixed moment, so that two runs given the same one can produce identical manifests.
const std::chrono::system_clock::time_point kAt = std::chrono::sys_days{std::chrono::December / 20 / 2026} + 1h + 22min;

Opened MustOpen(const std::string& path, const Settings& s) {
  Never never;
  auto opened = Open(path, s, never);
  EXPECT_TRUE(opened) << (opened ? "" : fault::Says(opened.error()));
  // The helper has to return an Opened, which cannot be made without a file, so a failure here
  // ends the whole test program and not just the test.
  if (!opened) std::abort();
  // Opened can be moved but not copied, since it declares its own move operations.
  return std::move(*opened);
}

// The manifest's text without the one line that names the moment of the run.
std::string Timeless(const std::string& manifest) {
  std::istringstream in(manifest);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    // Drops the line by its key, so this relies on the manifest keeping that key and its value on
    // a line of their own.
    if (line.find("\"generated_at\"") == std::string::npos) out += line + "\n";
  }
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // A final newline adds no empty line at the end: a header and 40 records give 41 lines.
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(Corrupt, WritesTheCopyTheManifestAndTheExport) {
  Folder f;
  f.Write("people.csv", People(40));
  Settings s = Damaging(f);
  s.Manifest = "markdown";
  Opened opened = MustOpen(f.path("people.csv"), s);
  EXPECT_EQ(opened.Table().Entity, "people");
  EXPECT_EQ(opened.Table().Rows, 40);
  EXPECT_FALSE(opened.HadByteOrderMark());
  EXPECT_EQ(opened.NotInferred().size(), 9u);

  Never never;
  auto done = opened.Corrupt(s, Embedded(), never, kAt);
  ASSERT_TRUE(done) << fault::Says(done.error());
  // Written lists the files in the order of the run, while the folder listing below is sorted by
  // name. The listing also proves that no temporary file stayed behind.
  EXPECT_EQ(done->Written,
            (std::vector<std::string>{"people.corrupted.csv", "expectation-manifest.json", "expectation-manifest.md"}));
  EXPECT_EQ(done->Out, s.Out);
  EXPECT_TRUE(done->Oversized.empty());
  EXPECT_EQ(f.Names("out"), (std::vector<std::string>{"expectation-manifest.json", "expectation-manifest.md",
                                                       "people.corrupted.csv"}));
  EXPECT_EQ(f.Read("people.csv"), People(40)) << "the file handed in is only read";

  // Every row chosen; the copy keeps the header and the record count, and
  // damage changed some of its values.
  const auto copy = Lines(f.Read("out/people.corrupted.csv"));
  ASSERT_EQ(copy.size(), 41u);
  EXPECT_EQ(copy[0], "id,pesel,first_name,city");
  EXPECT_NE(f.Read("out/people.corrupted.csv"), People(40));

  auto loaded = manifestjson::Load(f.path("out/expectation-manifest.json"));
  ASSERT_TRUE(loaded) << fault::Says(loaded.error());
  const manifest::Run& env = loaded->Envelope();
  // The moment handed to Corrupt appears here in UTC, not the time the test was run.
  EXPECT_EQ(env.GeneratedAt, "2026-12-20T01:22:00Z");
  EXPECT_EQ(env.Seed, "take-test");
  EXPECT_EQ(env.Locale, "en-US");
  EXPECT_EQ(env.CatalogVersion, "0.1");
  EXPECT_EQ(env.Source, f.path("people.csv"));
  // These fields are not filled for a file handed in, so they have to come back empty.
  EXPECT_TRUE(env.Recipe.empty() && env.Policy.empty() && env.Tag.empty());
  EXPECT_EQ(env.RowsTotal, 40);
  ASSERT_EQ(env.Entities.size(), 1u);
  EXPECT_EQ(env.Entities[0].Name, "people");
  EXPECT_EQ(env.Entities[0].Rows, 40);
  ASSERT_TRUE(env.Inference);
  EXPECT_EQ(env.Inference->Method, "values-validated");
  EXPECT_EQ(env.Inference->ColumnsTotal, 4);
  ASSERT_EQ(env.Inference->Columns.size(), 4u);
  EXPECT_EQ(env.Inference->Columns[1].Field, "pesel");
  EXPECT_EQ(env.Inference->Columns[1].Type, "identifier");
  // Recognized from the values: the generated check digits are what let the column pass as this
  // scheme.
  EXPECT_EQ(env.Inference->Columns[1].Scheme, "PL.pesel");
  EXPECT_EQ(env.Inference->NotInferred, infer::NotInferred());

  // One entry per order, and the counts agree with the plan.
  EXPECT_EQ(loaded->Requested(), done->Counts.Requested);
  EXPECT_EQ(loaded->Applied(), done->Counts.Applied);
  EXPECT_GT(done->Counts.Applied, 0);
  EXPECT_GT(env.RowsMutated, 0);
  EXPECT_LE(env.RowsMutated, 40);
  // Planned after the run on the same object, which shows that a run leaves it usable and that the
  // forecast equals what the run asked for.
  auto plan = opened.Plan(s, Embedded());
  ASSERT_TRUE(plan) << fault::Says(plan.error());
  EXPECT_EQ(plan->Expected.Defects, done->Counts.Requested);
  EXPECT_EQ(plan->Writes, done->Written);
  EXPECT_FALSE(f.Read("out/expectation-manifest.md").empty());
}

TEST(Corrupt, TheSameSettingsGiveTheSameCopyAndEntries) {
  Folder f;
  f.Write("people.csv", People(60));
  Settings s = Damaging(f);
  // The runs below share one output folder, so without this the second would be refused for the
  // files of the first.
  s.Overwrite = true;
  s.Rows = "30%";
  s.PerRow = "any";
  Opened opened = MustOpen(f.path("people.csv"), s);
  Never never;
  ASSERT_TRUE(opened.Corrupt(s, Embedded(), never, kAt));
  const std::string copy = f.Read("out/people.corrupted.csv");
  const std::string manifest = f.Read("out/expectation-manifest.json");

  auto again = opened.Corrupt(s, Embedded(), never, kAt + 1h);
  ASSERT_TRUE(again) << fault::Says(again.error());
  EXPECT_EQ(f.Read("out/people.corrupted.csv"), copy);
  EXPECT_NE(f.Read("out/expectation-manifest.json"), manifest) << "the moment of the run differs";
  // With the line for the moment taken out, nothing else may depend on when the run took place.
  EXPECT_EQ(Timeless(f.Read("out/expectation-manifest.json")), Timeless(manifest));

  // A second opening of the same file draws the same damage too.
  Opened reopened = MustOpen(f.path("people.csv"), s);
  // Given the first moment again, so this time the manifest has to match in full.
  ASSERT_TRUE(reopened.Corrupt(s, Embedded(), never, kAt));
  EXPECT_EQ(f.Read("out/expectation-manifest.json"), manifest);

  // Another seed damages other rows.
  s.Seed = "another";
  // Only the seed differs from the run before, so a changed copy can come from nothing else.
  ASSERT_TRUE(reopened.Corrupt(s, Embedded(), never, kAt));
  EXPECT_NE(f.Read("out/people.corrupted.csv"), copy);
}

// An empty seed used to damage the whole file and then fail at the
// manifest's envelope; it is now the default seed, like a recipe's.
TEST(Corrupt, AnEmptyOrBlankSeedIsTheDefaultSeed) {
  Folder f;
  f.Write("people.csv", People(30));
  Settings s = Damaging(f);
  s.Overwrite = true;
  s.Rows = "40%";
  // The run with "0" written out is the reference for the blank seeds below.
  s.Seed = "0";
  Opened opened = MustOpen(f.path("people.csv"), s);
  Never never;
  ASSERT_TRUE(opened.Corrupt(s, Embedded(), never, kAt));
  const std::string copy = f.Read("out/people.corrupted.csv");
  const std::string manifest = f.Read("out/expectation-manifest.json");
  const auto planned = opened.Plan(s, Embedded());
  ASSERT_TRUE(planned);

  for (const char* seed : {"", " ", "\t\n"}) {
    s.Seed = seed;
    // Opened anew with the blank seed, because Open passes the seed on as well; both places have
    // to treat it as "0".
    Opened again = MustOpen(f.path("people.csv"), s);
    auto done = again.Corrupt(s, Embedded(), never, kAt);
    ASSERT_TRUE(done) << fault::Says(done.error());
    EXPECT_EQ(f.Read("out/people.corrupted.csv"), copy);
    EXPECT_EQ(f.Read("out/expectation-manifest.json"), manifest);
    auto loaded = manifestjson::Load(f.path("out/expectation-manifest.json"));
    ASSERT_TRUE(loaded) << fault::Says(loaded.error());
    // The manifest names the seed actually used and not the blank one given, so its reader can
    // repeat the run.
    EXPECT_EQ(loaded->Envelope().Seed, "0");
    const auto plan = again.Plan(s, Embedded());
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->Expected, planned->Expected);
  }
}

TEST(Corrupt, ByteOrderMarkAndCarriageReturnsAreNotCopied) {
  Folder f;
  f.Write("people.csv", "\xEF\xBB\xBF" + People(12, "\r\n"));
  Settings s = Damaging(f);
  // With no row damaged, the copy differs from the source only in how it is written.
  s.Rows = "0%";
  Opened opened = MustOpen(f.path("people.csv"), s);
  EXPECT_TRUE(opened.HadByteOrderMark());
  // The mark must not become part of the first column's name, or an exclusion of "id" would miss
  // it.
  EXPECT_EQ(opened.Table().Columns[0], "id");
  Never never;
  auto done = opened.Corrupt(s, Embedded(), never, kAt);
  ASSERT_TRUE(done) << fault::Says(done.error());
  EXPECT_EQ(done->Counts.Requested, 0);
  // Compared with the same rows generated with plain newlines and without the mark.
  EXPECT_EQ(f.Read("out/people.corrupted.csv"), People(12));
}

TEST(Corrupt, WritesWithTheSettingsDelimiterAndQuotesOnlyWhereNeeded) {
  Folder f;
  // The first value holds the separator and the second a quote, so both need their quotes. The
  // comma in the last one is ordinary text when the separator is a semicolon, so its quotes are
  // dropped in the copy.
  f.Write("t.csv", "a;b\n\"x;y\";plain\n\"say \"\"hi\"\"\";\"quoted, needlessly\"\n");
  Settings s = Damaging(f);
  s.Delimiter = ";";
  s.Rows = "0%";
  Opened opened = MustOpen(f.path("t.csv"), s);
  Never never;
  ASSERT_TRUE(opened.Corrupt(s, Embedded(), never, kAt));
  EXPECT_EQ(f.Read("out/t.corrupted.csv"), "a;b\n\"x;y\";plain\n\"say \"\"hi\"\"\";quoted, needlessly\n");
}

TEST(Corrupt, AStopLeavesNothingBehind) {
  Folder f;
  f.Write("people.csv", People(50));
  Settings s = Damaging(f);
  s.Manifest = "gherkin";
  Opened opened = MustOpen(f.path("people.csv"), s);
  // Stops at the first poll, just after it, midway, and at poll 51, one more than the file has
  // records. Even that late the run has to fail and leave nothing.
  for (int at : {1, 2, 25, 51}) {
    StopAt stop(at);
    auto done = opened.Corrupt(s, Embedded(), stop, kAt);
    ASSERT_FALSE(done) << at;
    EXPECT_EQ(fault::KindOf(done.error()), fault::Kind::Interrupted) << at;
    EXPECT_TRUE(f.Names("out").empty()) << at;
  }
  // The stop closed the reading; the same Opened runs again.
  Never never;
  // Overwrite is off, so this run would also fail if a stopped one had left a file under one of
  // its names.
  ASSERT_TRUE(opened.Corrupt(s, Embedded(), never, kAt));
  EXPECT_EQ(f.Names("out").size(), 3u);
}

TEST(Corrupt, TellsACountingHaltOfEveryRecord) {
  Folder f;
  f.Write("people.csv", People(23));
  Settings s = Damaging(f);
  Opened opened = MustOpen(f.path("people.csv"), s);
  // The opening used another halt, so the count covers the run alone: 23 records, without the
  // header.
  Counting counting;
  ASSERT_TRUE(opened.Corrupt(s, Embedded(), counting, kAt));
  EXPECT_EQ(counting.wrote, 23);
}

TEST(Corrupt, AnExistingCopyIsNotReplacedUnlessAllowed) {
  Folder f;
  f.Write("people.csv", People(10));
  fs::create_directories(f.path("out"));
  f.Write("out/people.corrupted.csv", "old\n");
  Settings s = Damaging(f);
  s.Manifest = "csv";
  Opened opened = MustOpen(f.path("people.csv"), s);
  Never never;
  auto done = opened.Corrupt(s, Embedded(), never, kAt);
  ASSERT_FALSE(done);
  EXPECT_TRUE(fault::Is(done.error(), store::ErrTaken)) << fault::Says(done.error());
  // The manifest and the export had free names, yet neither may remain, since the set is kept or
  // dropped as a whole.
  EXPECT_EQ(f.Names("out"), (std::vector<std::string>{"people.corrupted.csv"}));
  EXPECT_EQ(f.Read("out/people.corrupted.csv"), "old\n");

  s.Overwrite = true;
  ASSERT_TRUE(opened.Corrupt(s, Embedded(), never, kAt));
  EXPECT_EQ(f.Names("out"), (std::vector<std::string>{"expectation-manifest.csv", "expectation-manifest.json",
                                                       "people.corrupted.csv"}));
  EXPECT_EQ(Lines(f.Read("out/people.corrupted.csv")).size(), 11u);
}

TEST(Corrupt, AnExistingManifestStopsTheRunBeforeAnythingIsWritten) {
  Folder f;
  f.Write("people.csv", People(10));
  fs::create_directories(f.path("out"));
  f.Write("out/expectation-manifest.json", "{}");
  Settings s = Damaging(f);
  Opened opened = MustOpen(f.path("people.csv"), s);
  Never never;
  // Here the copy's own name is free and the manifest's is taken. The listing must show no copy,
  // since a copy without its manifest would be half a run.
  auto done = opened.Corrupt(s, Embedded(), never, kAt);
  ASSERT_FALSE(done);
  EXPECT_EQ(f.Names("out"), (std::vector<std::string>{"expectation-manifest.json"}));
  EXPECT_EQ(f.Read("out/expectation-manifest.json"), "{}");
}

TEST(Corrupt, AFileThatChangedAfterOpeningIsRefused) {
  Folder f;
  f.Write("people.csv", People(10));
  Settings s = Damaging(f);
  Opened opened = MustOpen(f.path("people.csv"), s);
  // The added record makes the file differ from its survey. The run reads the file again and has
  // to notice, because row counts and inferred columns come from that survey.
  f.Append("people.csv", "11,00000000000,Ala,Opole\n");
  Never never;
  auto done = opened.Corrupt(s, Embedded(), never, kAt);
  ASSERT_FALSE(done);
  EXPECT_EQ(fault::KindOf(done.error()), fault::Kind::Data);
  EXPECT_NE(done.error().Text().find("changed while it was being read"), std::string::npos) << done.error().Text();
  EXPECT_TRUE(f.Names("out").empty());
}

TEST(Corrupt, AnUnusablePolicyFailsBeforeAnyFile) {
  Folder f;
  f.Write("people.csv", People(10));
  Settings s = Damaging(f);
  // With every column excluded, nothing is left to damage. Opening still succeeds, because it
  // checks only the delimiter among the settings.
  s.ExcludeFields = {"id", "pesel", "first_name", "city"};
  Opened opened = MustOpen(f.path("people.csv"), s);
  Never never;
  auto done = opened.Corrupt(s, Embedded(), never, kAt);
  ASSERT_FALSE(done);
  EXPECT_TRUE(f.Names("out").empty());
}

TEST(Corrupt, AWideFileDescribesItsFirstTenThousandColumns) {
  Folder f;
  std::string header;
  std::string row;
  // 2000 columns more than the envelope describes, so the cut has to show.
  for (int i = 0; i < 12000; ++i) {
    header += (i ? "," : "") + ("c" + std::to_string(i));
    row += (i ? "," : "") + std::string("v");
  }
  f.Write("wide.csv", header + "\n" + row + "\n" + row + "\n");
  Settings s = Damaging(f);
  // No rows damaged: the point is the envelope, and an order that no column
  // takes is tried on every one of the 12000.
  s.Rows = "0%";
  Opened opened = MustOpen(f.path("wide.csv"), s);
  Never never;
  auto done = opened.Corrupt(s, Embedded(), never, kAt);
  ASSERT_TRUE(done) << fault::Says(done.error());
  auto loaded = manifestjson::Load(f.path("out/expectation-manifest.json"));
  ASSERT_TRUE(loaded) << fault::Says(loaded.error());
  ASSERT_TRUE(loaded->Envelope().Inference);
  EXPECT_EQ(loaded->Envelope().Inference->Columns.size(), 10000u);
  // Numbering starts at c0, so the ten thousandth column is c9999; the first ones are kept, in
  // file order.
  EXPECT_EQ(loaded->Envelope().Inference->Columns.back().Field, "c9999");
  EXPECT_EQ(loaded->Envelope().Inference->ColumnsTotal, 12000);
}

TEST(Open, RefusesAnUnusableDelimiterBeforeTouchingTheFile) {
  Folder f;
  f.Write("people.csv", People(3));
  // The same rule as the settings' check: NUL and U+FFFD are refused too.
  for (const std::string& given : {std::string("||"), std::string(), std::string("\""), std::string("\r"),
                                   std::string(1, '\0'), std::string("\xEF\xBF\xBD")}) {
    // The front ends' check and Open must agree on every one of these texts. The NUL is built by
    // count because a literal would end at it and give an empty string.
    EXPECT_EQ(Check([&] {
                Settings s = Defaults();
                s.Layers = {"L3"};
                s.Delimiter = given;
                return s;
              }(), Embedded()).Kind,
              RefusalKind::UnreadableDelimiter);
    // The missing file shows the order: it gets the complaint about the separator and not one
    // about reading.
    for (const std::string& path : {f.path("people.csv"), f.path("missing.csv")}) {
      Settings s = Damaging(f);
      s.Delimiter = given;
      Never never;
      auto opened = Open(path, s, never);
      ASSERT_FALSE(opened) << given;
      EXPECT_EQ(opened.error().kind(), fault::Kind::Config);
      EXPECT_EQ(opened.error().message(),
                "the field separator has to be one character other than NUL, U+FFFD, a double quote or a line end, "
                "and this run was "
                "given " +
                    text::Quote(given));
      // The error offers no replacement value.
      EXPECT_TRUE(opened.error().instead().empty());
    }
  }
}

TEST(Open, PassesOnTheSurveysAndTheHaltsFailures) {
  Folder f;
  f.Write("header.csv", "a,b\n");
  f.Write("people.csv", People(5));
  Never never;
  auto missing = Open(f.path("missing.csv"), Damaging(f), never);
  ASSERT_FALSE(missing);
  EXPECT_EQ(fault::KindOf(missing.error()), fault::Kind::IO);
  auto bare = Open(f.path("header.csv"), Damaging(f), never);
  ASSERT_FALSE(bare);
  EXPECT_NE(bare.error().Text().find("has a header and no records"), std::string::npos);
  // Stops at the first poll, which falls within the opening itself, before there is any run.
  StopAt stop(1);
  auto stopped = Open(f.path("people.csv"), Damaging(f), stop);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(fault::KindOf(stopped.error()), fault::Kind::Interrupted);
}

TEST(Plan, SaysWhatARunWouldWriteAndWritesNothing) {
  Folder f;
  // The name has no extension, so nothing is cut and the copy is still called
  // people.corrupted.csv.
  f.Write("people", People(40));
  Settings s = Damaging(f);
  s.Manifest = "gherkin";
  s.Rows = "25%";
  Opened opened = MustOpen(f.path("people"), s);
  auto plan = opened.Plan(s, Embedded());
  ASSERT_TRUE(plan) << fault::Says(plan.error());
  EXPECT_EQ(plan->Writes, (std::vector<std::string>{"people.corrupted.csv", "expectation-manifest.json",
                                                     "expectation-manifest.feature"}));
  EXPECT_EQ(plan->Out, s.Out);
  // This count and the next depend on the L3 and UNI entries of the embedded catalog, and change
  // when entries are added there or more of them are implemented.
  EXPECT_EQ(plan->Planned.Ordered, 13);
  EXPECT_EQ(plan->Planned.Implemented, 9);
  ASSERT_EQ(plan->Planned.ByLayer.size(), 2u);
  EXPECT_EQ(plan->Planned.ByLayer[0].Layer, "L3");
  EXPECT_EQ(plan->Expected.Rows, 40);
  // 25% of 40 rows is 10, and with no per-row word given each chosen row gets one defect.
  EXPECT_EQ(plan->Expected.Chosen, 10);
  EXPECT_EQ(plan->Expected.Defects, 10);
  // Not even the output folder may be created by planning.
  EXPECT_FALSE(fs::exists(f.path("out")));

  s.Rows = "lots";
  // Plan does not call Check, so an unreadable share has to surface as its own failure.
  EXPECT_FALSE(opened.Plan(s, Embedded()));
}

}  // namespace
}  // namespace vesk::take
