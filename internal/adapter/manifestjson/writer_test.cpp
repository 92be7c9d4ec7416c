/*
 * Checks the manifest writer by running records through New, Add and Finish into a Capture and
 * looking at the resulting bytes. Small builders make the records, and Written does the whole
 * sequence for the tests that expect success. The tests compare against a stored fixture, read the
 * output back through Load, and look at layout, escaping, omitted members and refusals. The
 * fixture is opened by a relative path, so the tests must run from the directory that holds
 * testdata.
 */
#include "internal/adapter/manifestjson/writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "internal/adapter/manifestjson/reader.h"

namespace vesk::manifestjson {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing fixture shows up as a
// mismatch and not as an error of its own.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A final line break adds no empty last line: "a\nb\n" gives two lines.
std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

manifest::Location At(std::string entity, int64_t row, std::string field = "") {
  manifest::Location l;
  l.Entity = std::move(entity);
  l.Row = row;
  l.Field = std::move(field);
  return l;
}

// Sets the flag along with the offset, which is what makes an offset of 0 count. Row is left at
// its default, so no row is written.
manifest::Location InFile(std::string entity, std::string path, int64_t offset) {
  manifest::Location l;
  l.Entity = std::move(entity);
  l.Path = std::move(path);
  l.ByteOffset = offset;
  l.HasByteOffset = true;
  return l;
}

manifest::Run Envelope(std::string at, std::string seed, std::string locale, int64_t rows, int64_t mutated,
                       std::vector<manifest::Entity> entities) {
  manifest::Run r;
  r.GeneratedAt = std::move(at);
  r.Seed = std::move(seed);
  r.Locale = std::move(locale);
  r.CatalogVersion = "0.1";
  r.RowsTotal = rows;
  r.RowsMutated = mutated;
  r.Entities = std::move(entities);
  return r;
}

// Collects what reaches the output, and can refuse from a given call on.
struct Capture {
  std::string bytes;
  int calls = 0;
  int refuseFrom = -1;  // never
  // The function holds a pointer to this Capture, so the Capture must stay in place and outlive
  // the Writer that uses it.
  Output Out() {
    return [this](std::string_view b) -> fault::Status {
      // Calls are counted only when refusing is switched on, because the first half of the
      // condition cuts the second off. With refuseFrom at 0 the very first call is refused, and
      // every attempt after it is still counted.
      if (refuseFrom >= 0 && calls++ >= refuseFrom) return fault::Fail(fault::Plain("disk full"));
      bytes += b;
      return {};
    };
  }
};

// Builds a consistent applied defect with both value flags set, so even an empty before or after
// is recorded. The ID is put together from the parts: customers, 3 and L3.checksum.off_by_one give
// customers-3-L3.checksum.off_by_one.
manifest::Defect Applied(std::string entity, int64_t row, std::string field, std::string mutator, std::string before,
                         std::string after, std::string expectation, std::string confidence, std::string rationale) {
  manifest::Defect d;
  d.ID = entity + "-" + std::to_string(row) + "-" + mutator;
  d.Location = At(entity, row, std::move(field));
  // Takes the text before the first dot, "L3" from "L3.checksum.off_by_one". It has to happen
  // before the mutator is moved from on the next line.
  d.Layer = mutator.substr(0, mutator.find('.'));
  d.Mutator = std::move(mutator);
  d.Applied = true;
  d.ValueBefore = std::move(before);
  d.HasValueBefore = true;
  d.ValueAfter = std::move(after);
  d.HasValueAfter = true;
  d.Expectation = std::move(expectation);
  d.Confidence = std::move(confidence);
  d.Rationale = std::move(rationale);
  return d;
}

// The records the fixture testdata/written.json holds.
std::vector<manifest::Defect> FixtureDefects() {
  // Each record covers something different: markup in a text, a value emptied to "" with a line
  // break in its rationale, a defect that was not applied, a related location, and a defect of a
  // whole file. The file-level one must stay last, because RefusesWhatCannotBeRecorded takes it
  // with back().
  std::vector<manifest::Defect> ds;
  ds.push_back(Applied("customers", 3, "pesel", "L3.checksum.off_by_one", "44051401359", "44051401358", "rejection",
                       "hard", "a check digit one off is a number nobody was issued <pesel> & friends"));
  ds.push_back(Applied("customers", 4, "name", "L2.length.overflow", "Ann", "", "warning", "soft",
                       "an emptied name\nmay be taken with a mark"));
  manifest::Defect future;
  future.ID = "customers-5-L4.date.future";
  future.Location = At("customers", 5, "born");
  future.Mutator = "L4.date.future";
  future.Layer = "L4";
  future.Expectation = "rejection";
  future.Confidence = "hard";
  future.Rationale = "a birth date in the future";
  future.FailureReason = "no mutator of this build carries out L4.date.future";
  future.FailureKind = manifest::kUnimplemented;
  ds.push_back(future);
  manifest::Defect twice = Applied("orders", 2, "", "L5.duplicate.row", "", "", "rejection", "hard",
                                   "the same order twice");
  // The related location names orders row 1, the row that this one repeats.
  twice.Location.Related = {At("orders", 1)};
  ds.push_back(twice);
  manifest::Defect bom = Applied("", 0, "", "L0.bom.added", "", "\xEF\xBB\xBF", "acceptance", "soft",
                                 "a byte order mark is harmless to most readers");
  // Replaces the location Applied made from an empty entity and row 0. The ID was built before
  // that and stays "-0-L0.bom.added".
  bom.Location = InFile("", "customers.csv", 0);
  ds.push_back(bom);
  return ds;
}

manifest::Run FixtureRun() {
  // Lists both entities the fixture defects stand in, without which Finish would refuse. The 9
  // rows are the 5 and 4 of the entities. Policy and Source stay unset, so the fixture also covers
  // leaving them out.
  manifest::Run r = Envelope("2025-03-01T10:00:00Z", "42", "pl-PL", 9, 3, {{"customers", 5}, {"orders", 4}});
  r.Recipe = "shop";
  r.Tag = "nightly";
  return r;
}

// The default name matches the entity of OnPeople, so the two can be used together; another name
// makes the envelope fail to list that entity.
manifest::Run OneEntity(std::string name = "people") {
  return Envelope("2025-01-01T00:00:00Z", "7", "en-US", 3, 1, {{std::move(name), 3}});
}

manifest::Defect OnPeople(std::string before = "1", std::string rationale = "no such number was issued") {
  return Applied("people", 1, "pesel", "L3.checksum.off_by_one", std::move(before), "2", "rejection", "hard",
                 std::move(rationale));
}

// Uses EXPECT and not ASSERT, since ASSERT needs a function that returns void. The bytes are
// complete only because Finish has flushed by the time they are returned.
std::string Written(const std::vector<manifest::Defect>& ds, const manifest::Run& run, int64_t requested,
                    int64_t applied) {
  Capture c;
  Writer w = New(c.Out(), "0.2");
  for (const auto& d : ds) EXPECT_TRUE(w.Add(d)) << d.ID;
  const auto finished = w.Finish(run, requested, applied);
  EXPECT_TRUE(finished) << finished.error().Text();
  return c.bytes;
}

TEST(Writer, WritesTheFixtureByteForByte) {
  // Five defects were requested and four applied: the future birth date is the one not carried
  // out.
  EXPECT_EQ(Written(FixtureDefects(), FixtureRun(), 5, 4), Slurp("testdata/written.json"));
}

TEST(Writer, WhatItWritesReadsBackAsTheSameRecords) {
  const std::vector<manifest::Defect> ds = FixtureDefects();
  const std::string bytes = Written(ds, FixtureRun(), 5, 4);

  // mkdtemp needs the six X at the end and writes the chosen name over them, so the template must
  // be a string that can be changed.
  std::string tmpl = (fs::temp_directory_path() / "vesk-manifestwriter-XXXXXX").string();
  const fs::path dir = ::mkdtemp(tmpl.data());
  const fs::path path = dir / "expectation-manifest.json";
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before Load opens it.
  std::ofstream(path, std::ios::binary) << bytes;
  const auto m = Load(path.string());
  // Removed before the assertion, so a failed load does not leave the directory behind.
  fs::remove_all(dir);
  ASSERT_TRUE(m) << m.error().Text();

  const auto back = m->Defects();
  // Must stop the test on a mismatch, as the loop indexes both lists with one counter.
  ASSERT_EQ(back.size(), ds.size());
  for (size_t i = 0; i < ds.size(); ++i) {
    SCOPED_TRACE(ds[i].ID);
    // Writing again what was read gives the same line: every member survived.
    json::Writer a(json::Style::Document), b(json::Style::Document);
    detail::encodeDefect(a, detail::defectOf(ds[i]));
    detail::encodeDefect(b, detail::defectOf(back[i]));
    EXPECT_EQ(a.Take(), b.Take());
  }
  const manifest::Run& run = m->Envelope();
  // The same 5 and 4 go into both sides, so this compares the rest of the envelope and not the
  // counts that were read.
  EXPECT_EQ(detail::encodeRun(detail::runOf(run, 5, 4)), detail::encodeRun(detail::runOf(FixtureRun(), 5, 4)));
}

TEST(Writer, LayoutAroundTheDefectsList) {
  struct Case {
    std::string name;
    int defects;
    std::vector<std::string> head;  // the first lines of the file
  };
  const std::string one =
      R"(    {"id":"people-1-L3.checksum.off_by_one","location":{"entity":"people","row":1,"field":"pesel"},)"
      R"("mutator":"L3.checksum.off_by_one","layer":"L3","applied":true,"value_before":"1","value_after":"2",)"
      R"("expectation":"rejection","confidence":"hard","rationale":"no such number was issued"})";
  const std::vector<Case> cases = {
      {"none", 0, {"{", R"(  "spec_version": "0.2",)", R"(  "defects": [],)", R"(  "run": {)"}},
      {"one", 1, {"{", R"(  "spec_version": "0.2",)", R"(  "defects": [)", one, "  ],", R"(  "run": {)"}},
      {"two", 2, {"{", R"(  "spec_version": "0.2",)", R"(  "defects": [)", one + ",", one, "  ],", R"(  "run": {)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The entries are copies of one defect with the same ID; the writer puts repeated ones down as
    // they come.
    const std::vector<manifest::Defect> ds(static_cast<size_t>(c.defects), OnPeople());
    const std::string bytes = Written(ds, OneEntity(), c.defects, c.defects);
    const auto lines = Lines(bytes);
    // Guards the iterator arithmetic below, which would run past the end of a shorter file.
    ASSERT_GE(lines.size(), c.head.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(c.head.size())), c.head);
    ASSERT_GE(bytes.size(), 7u);
    // The seven bytes are the line break, two spaces and brace that end the envelope, then a line
    // break, the outer brace and the last line break.
    EXPECT_EQ(bytes.substr(bytes.size() - 7), "\n  }\n}\n");
  }
}

TEST(Writer, EscapesTextsInTheDocumentStyle) {
  struct Case {
    std::string name;
    std::string rationale;
    std::string written;
  };
  // The literals with \x01 and \xff are split before the b, because b is a hex digit and would
  // otherwise become part of the escape.
  const std::vector<Case> cases = {
      {"markup", "<a> & <b>", R"("\u003ca\u003e \u0026 \u003cb\u003e")"},
      {"line separators", "a\u2028b\u2029c", R"("a\u2028b\u2029c")"},
      {"control byte", std::string("a\x01") + "b", R"("a\u0001b")"},
      {"short escapes", "q\"b\\\b\f\n\r\t", R"("q\"b\\\b\f\n\r\t")"},
      {"invalid byte", "a\xff" "b", R"("a\ufffdb")"},
      {"other text unchanged", "zażółć ✓", "\"zażółć ✓\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = Written({OnPeople("1", c.rationale)}, OneEntity(), 1, 1);
    // The rationale is the last member of an applied defect without a profile, so the closing
    // brace pins down the end of the text as well as its start.
    EXPECT_NE(bytes.find("\"rationale\":" + c.written + "}"), std::string::npos) << bytes;
  }
}

TEST(Writer, MembersWrittenOnlyWhenTheyCarrySomething) {
  struct Case {
    std::string name;
    manifest::Defect defect;
    std::string location;  // the location object as written
    std::vector<std::string> present, absent;
  };
  manifest::Defect emptied = OnPeople();
  // HasValueAfter stays set from Applied, so the empty text must be written and not dropped.
  emptied.ValueAfter = "";
  manifest::Defect unapplied = OnPeople();
  unapplied.Applied = false;
  // Only the flags are cleared; the texts stay in the record, which shows that the flags decide
  // what is written.
  unapplied.HasValueBefore = unapplied.HasValueAfter = false;
  unapplied.FailureReason = "no mutator";
  unapplied.FailureKind = manifest::kUnimplemented;
  manifest::Defect offsetZero = OnPeople();
  offsetZero.Location = InFile("people", "people.csv", 0);
  const std::vector<Case> cases = {
      {"emptied value", emptied, R"({"entity":"people","row":1,"field":"pesel"})", {R"("value_after":"")"}, {}},
      {"not applied",
       unapplied,
       R"({"entity":"people","row":1,"field":"pesel"})",
       {R"("failure_reason":"no mutator","failure_kind":"unimplemented")"},
       {"value_before", "value_after"}},
      {"offset zero, no row", offsetZero, R"({"entity":"people","path":"people.csv","byte_offset":0})", {}, {"\"row\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = Written({c.defect}, OneEntity(), 1, 1);
    // The comma after the object makes this a match of the whole location, so an extra member in
    // it would fail.
    EXPECT_NE(bytes.find("\"location\":" + c.location + ","), std::string::npos) << bytes;
    for (const auto& p : c.present) EXPECT_NE(bytes.find(p), std::string::npos) << p;
    // The search covers the envelope too, which is why "row" is looked for with both quotes:
    // rows_total must not match.
    for (const auto& a : c.absent) EXPECT_EQ(bytes.find(a), std::string::npos) << a;
    EXPECT_EQ(bytes.find("profile"), std::string::npos);
  }
}

TEST(Writer, InferenceWithoutRelationsKeepsItsEmptyLists) {
  manifest::Run run = OneEntity();
  manifest::Inference inferred;
  inferred.Method = "sample";
  inferred.Columns = {{"pesel", "string", "PL.pesel", "every value is a valid PESEL"}};
  inferred.ColumnsTotal = 1;
  run.Inference = inferred;
  // Encodes the envelope directly, with no Writer and no defects list around it.
  const std::string envelope = detail::encodeRun(detail::runOf(run, 0, 0));
  EXPECT_NE(envelope.find(R"(    "schema_inference": {
      "method": "sample",
      "columns": [
        {
          "field": "pesel",
          "type": "string",
          "numbering_scheme": "PL.pesel",
          "basis": "every value is a valid PESEL"
        }
      ],
      "not_inferred": [],
      "columns_total": 1
    },)"),
            std::string::npos)
      << envelope;
  EXPECT_EQ(envelope.find("relations"), std::string::npos);
}

TEST(Writer, RefusesWhatCannotBeRecorded) {
  struct Case {
    std::string name;
    std::vector<manifest::Defect> defects;
    manifest::Run run;
    std::string addFails;     // empty when every Add succeeds
    std::string finishFails;  // the message of Finish
  };
  manifest::Defect nameless = OnPeople();
  // The missing expectation is what makes Problems report this defect.
  nameless.Expectation = "";
  const manifest::Defect fileLevel = FixtureDefects().back();
  manifest::Run noEntity = OneEntity();
  noEntity.Entities.clear();
  const std::vector<Case> cases = {
      {"inconsistent defect", {nameless}, OneEntity(), "this run built a manifest entry that cannot be recorded: ",
       "this run built a manifest entry that cannot be recorded: "},
      {"entity not listed", {OnPeople()}, OneEntity("others"), "",
       "this run built a manifest envelope that cannot be recorded: an entry stands in the entity \"people\", which "
       "the envelope does not list"},
      {"no entity", {}, noEntity, "", "this run built a manifest envelope that lists no entity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Capture out;
    Writer w = New(out.Out(), "0.2");
    std::optional<fault::Error> added;
    for (const auto& d : c.defects) {
      // Keeps the first refusal only, the one later calls are expected to repeat.
      if (auto s = w.Add(d); !s && !added) added = s.error();
    }
    if (c.addFails.empty()) {
      EXPECT_FALSE(added) << added->Text();
    } else {
      ASSERT_TRUE(added);
      EXPECT_EQ(added->kind(), fault::Kind::Runtime);
      // Searching backwards from position 0 can match only at the start, so this tests the prefix
      // and leaves the detail after it free.
      EXPECT_EQ(added->Text().rfind(c.addFails, 0), 0u) << added->Text();
      // Sticky: a sound defect after it is refused the same way and not written.
      const auto again = w.Add(OnPeople());
      ASSERT_FALSE(again);
      EXPECT_EQ(again.error().Text(), added->Text());
    }
    // After a refused Add this returns that same refusal, so the first case expects one message
    // from both. In the other two cases the envelope itself is at fault.
    const auto finished = w.Finish(c.run, 1, 1);
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.error().kind(), fault::Kind::Runtime);
    EXPECT_EQ(finished.error().Text().rfind(c.finishFails, 0), 0u) << finished.error().Text();
    // The opening and one short defect fit into the buffer, so nothing had a reason to go out
    // earlier.
    EXPECT_EQ(out.bytes, "") << "nothing is flushed before a successful Finish";
  }

  // A file-level defect names no entity, so the envelope need not list one for it.
  EXPECT_NE(Written({fileLevel}, OneEntity(), 1, 1), "");
}

TEST(Writer, AFailingOutputIsAnIOFailureKeptFromThenOn) {
  Capture out;
  out.refuseFrom = 0;
  Writer w = New(out.Out(), "0.2");
  // Enough defects to fill the buffer once.
  const std::string big(Writer::kBuffer, 'x');
  const auto first = w.Add(OnPeople("1", big));
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error().kind(), fault::Kind::IO);
  EXPECT_EQ(first.error().Text(), "cannot write the manifest: disk full");
  const int calls = out.calls;
  const auto finished = w.Finish(OneEntity(), 1, 1);
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().Text(), first.error().Text());
  // Each attempt on the output is counted, refused or not, so an unchanged count shows that Finish
  // did not try again.
  EXPECT_EQ(out.calls, calls);
  // The entry counts although its bytes were refused.
  EXPECT_EQ(w.Count(), 1);
}

}  // namespace
}  // namespace vesk::manifestjson
