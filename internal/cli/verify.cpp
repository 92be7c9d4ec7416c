/*
 * Sets what a manifest promised against what an application did, logs the findings and turns them
 * into an exit code. verifyWith checks for two paths and compareAt does the work: it first tries
 * streamed, which reads both files piece by piece, and falls back to loading them whole when that
 * yields nothing. Both routes end in say and in the same rule for the exit code. The fallback is
 * also where failures get their wording.
 */
#include "internal/cli/verify.h"

#include <algorithm>

#include "internal/adapter/manifestjson/reader.h"
#include "internal/adapter/responsejson/reader.h"
#include "internal/cli/generate.h"
#include "internal/text/text.h"

namespace vesk::cli {

// The flags in p are not passed on, so --json has no effect on this command.
int verifyWith(streams& s, parsed<noFlags>& p) {
  if (p.rest.size() != 2) {
    return usage(s, {"verify takes a manifest and a response record",
                     "it compares what a run promised about a dataset against what an application actually did with it",
                     "two paths, the manifest first and the response record second",
                     "vesk verify expectation-manifest.json response.json"});
  }
  return compareAt(s, p.rest[0], p.rest[1]);
}

namespace {

// The comparison with both files read as streams, keeping of the manifest's
// defects and of the response's rows only what the comparison needs; nothing
// where a file is refused or something has to be worded, which the whole
// records then say.
std::optional<verify::Report> streamed(const std::string& manifestPath, const std::string& responsePath) {
  verify::Streamed comparing;
  // The order is fixed: all defects go in, Seal closes the manifest side, and only then are
  // response rows compared against it.
  const auto outline = manifestjson::LoadEach(manifestPath, [&](manifest::Defect d) { comparing.Add(d); });
  if (!outline || !comparing.Seal(outline->Run, outline->SpecVersion)) return std::nullopt;
  const auto record = responsejson::Stream(responsePath, [&](const response::Row& row) { return comparing.Add(row); });
  if (!record) return std::nullopt;
  // Version and row total are taken from the record, which is at hand once the whole response has
  // been read, so they come last.
  return comparing.Done(record->SpecVersion, record->HasRowsTotal);
}

}  // namespace

int compareAt(streams& s, const std::string& manifestPath, const std::string& responsePath) {
  // streamed logs nothing itself, so the fallback can start again from both files without
  // repeating a line.
  if (auto report = streamed(manifestPath, responsePath)) {
    say(s, *report);
    return finish(s, report->Failed() ? codeExpectation : codeOK);
  }
  // The manifest is loaded first, so its error is the one shown when both files are bad.
  auto promised = manifestjson::Load(manifestPath);
  if (!promised) return fail(s, promised.error());
  auto actual = responsejson::Load(responsePath);
  if (!actual) return fail(s, actual.error());
  auto report = verify::Compare(*promised, std::move(*actual));
  if (!report) return fail(s, report.error());
  say(s, *report);
  // A hard finding is the application's failure, not this tool's: the exit
  // code says it, and no error line does.
  return finish(s, report->Failed() ? codeExpectation : codeOK);
}

std::string placeOf(bool several, std::string_view entity, int64_t row, std::string_view field) {
  // Row 0 marks a finding about the dataset as a whole, such as missing records, which has no
  // place to name.
  if (row == 0) return "";
  std::string out = "row " + std::to_string(row);
  if (several) {
    out += " of ";
    out += entity;
  }
  out += ", ";
  out += field;
  out += ": ";
  return out;
}

std::string followedBy(std::string_view kind, std::string_view detail) {
  std::string out(kind);
  // Without a detail the kind stands alone, with no full stop after it.
  if (detail.empty()) return out;
  return out + ". " + text::UpperFirst(detail);
}

void say(streams& s, const verify::Report& report) {
  s.note("compared " + std::to_string(report.Compared) +
         (report.Compared == 1 ? " entry against what the application did"
                               : " entries against what the application did"));
  // The entity is named only where a row number alone would be ambiguous.
  const bool several = report.Entities.size() > 1;
  for (const auto& f : report.Findings) {
    s.warn(placeOf(several, f.Entity, f.Row, f.Field) + followedBy(f.Kind, f.Detail));
  }
  for (const auto& u : report.Unsettled) s.warn(placeOf(several, u.Entity, u.Row, u.Field) + u.Reason);
  // Unsettled entries do not count as findings, so this line can follow their warnings.
  if (report.Findings.empty()) s.note("the application did what the manifest said it should, for every entry compared");
  // Whatever is not exactly "hard" counts as soft.
  const auto soft = std::count_if(report.Findings.begin(), report.Findings.end(),
                                  [](const verify::Finding& f) { return f.Confidence != "hard"; });
  if (soft > 0) {
    s.note(counted(soft, "disagreement") +
           " rest on rules belonging to your application rather than to the data, so they are reported and do not "
           "fail the run");
  }
  for (const auto& limit : report.Limits) s.detail("not settled here: " + limit);
}

}  // namespace vesk::cli
