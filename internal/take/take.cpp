/*
 * Turns a CSV file handed in into a damaged copy with its manifest. Open surveys the file and
 * infers its columns, and the object it returns keeps the survey, the inferred shape and the
 * scheme source for later plans and runs. Plan and Corrupt derive policy and seed through the same
 * helpers, which is what lets a plan foretell a run. In a run the records pass from the source
 * through the damage writer to a plain CSV writer, whose output belongs to a file set. The
 * manifest is finished after the last record, and the set is committed after that.
 */
#include "internal/take/take.h"

#include <memory>
#include <utility>

#include "internal/adapter/format/format.h"
#include "internal/adapter/store/store.h"
#include "internal/adapter/unicode/unicode.h"
#include "internal/adapter/values/capabilities.h"
#include "internal/domain/capability/capability.h"
#include "internal/domain/recipe/recipe.h"
#include "internal/domain/seed/seed.h"
#include "internal/text/text.h"

namespace vesk::take {

namespace {

// The writers' file maker over the run's file set.
using fileMaker = format::SetFiles;

// Both texts go into the manifest's envelope as they stand, and the tests compare them literally.
constexpr std::string_view kMethod = "values-validated";
constexpr std::string_view kCatalogVersion = "0.1";

// An empty or blank seed would let the whole file be damaged and then fail
// the manifest's envelope, which needs a seed to say how to repeat the run.
// Such a seed becomes "0", as in a recipe that gives none.
std::string seedOf(const Settings& settings) {
  // Trimming serves the test alone: a seed such as " a " is returned with its spaces, because they
  // are part of what has to be repeated.
  if (text::TrimSpace(settings.Seed).empty()) return "0";
  return settings.Seed;
}

// What the CSV writer, the inferred schema and the schemes it names bring.
capability::Set canDo(const recipe::SchemaView& schema, const values::Source& from) {
  std::vector<capability::Name> names{capability::Name(capability::kFormatCSV)};
  for (auto& n : recipe::CapabilitiesOf(schema)) names.push_back(std::move(n));
  for (auto& n : values::CapabilitiesOfView(schema, from)) names.push_back(std::move(n));
  return capability::NewSet(names);
}

// The order, copy first and then the names from damage::Files, has to match the one in which a run
// fills Result's Written.
std::vector<std::string> writes(std::string_view path, std::string_view form) {
  std::vector<std::string> out{OutputName(path)};
  for (auto& name : damage::Files(form)) out.push_back(std::move(name));
  return out;
}

// The file's column that an exclusion names, the two compared in composed
// form (NFC) so that a name typed decomposed still names its column; the
// first such column, none when there is none.
const std::string* columnNamed(const std::vector<std::string>& columns, std::string_view name) {
  // The name is normalized once, outside the loop; a column is normalized only when its bytes do
  // not match already. The pointer returned leads into the caller's columns, so the table has to
  // outlive it.
  const std::string n = unicode::Normalize(unicode::Form::NFC, name);
  for (const auto& c : columns) {
    if (c == name || unicode::Normalize(unicode::Form::NFC, c) == n) return &c;
  }
  return nullptr;
}

}  // namespace

fault::Result<Opened> Open(std::string_view path, const Settings& settings, corrupt::Halt& stop) {
  // Checked before the path is used, so a bad separator is reported as such even when the file
  // does not exist.
  const auto delimiter = dataset::UsableSeparator(settings.Delimiter);
  if (!delimiter) {
    return fault::Fail(fault::New(fault::Kind::Config,
                                  "the field separator has to be one character other than NUL, U+FFFD, a double quote or a line end, "
                                  "and this run was given " +
                                      text::Quote(settings.Delimiter)));
  }
  auto file = sourcecsv::Open(path, *delimiter, stop);
  if (!file) return fault::Fail(std::move(file.error()));
  // The seed goes through seedOf here too, so a blank one and "0" give the same source.
  values::Source from = values::New(settings.Locale, seedOf(settings));
  const auto schemes = from.Schemes();
  auto shape = infer::From(file->Table(), file->Samples(), schemes, stop);
  if (!shape) return fault::Fail(std::move(shape.error()));
  return Opened(std::move(*file), std::move(*shape), std::move(from), std::string(path));
}

std::vector<std::string> Opened::Unmatched(const Settings& settings) const {
  const dataset::Table table = file.Table();
  std::vector<std::string> out;
  for (const auto& name : settings.ExcludeFields) {
    if (columnNamed(table.Columns, name) == nullptr) out.push_back(name);
  }
  return out;
}

// For a column written with the single character U+00E9, an exclusion typed as "e" and U+0301 is
// replaced by the column's own bytes. A name that matches no column stays as typed, and Unmatched
// is what reports it.
recipe::Policy Opened::policyOf(const Settings& settings) const {
  recipe::Policy policy = settings.Policy();
  const dataset::Table table = file.Table();
  for (auto& name : policy.ExcludeFields) {
    if (const std::string* column = columnNamed(table.Columns, name)) name = *column;
  }
  return policy;
}

fault::Result<take::Plan> Opened::Plan(const Settings& settings, const catalog::Catalog& described) const {
  const dataset::Table table = file.Table();
  // The row count comes from the survey, so the forecast needs no second reading. An unusable
  // policy, such as a share that cannot be read, fails here.
  auto expected =
      corrupt::Expect(policyOf(settings), described, seed::Source(seedOf(settings)), table.Entity, table.Rows);
  if (!expected) return fault::Fail(std::move(expected.error()));
  take::Plan plan;
  plan.Planned = damage::PlanOf(settings.Layers, described);
  plan.Expected = *expected;
  plan.Writes = writes(path, settings.Manifest);
  plan.Out = settings.Out;
  return plan;
}

manifest::Run Opened::envelope(const Settings& settings, int64_t mutated,
                               std::chrono::system_clock::time_point at) const {
  const dataset::Table table = file.Table();
  manifest::Run run;
  run.GeneratedAt = text::FormatRFC3339(at);
  run.Seed = seedOf(settings);
  run.Locale = settings.Locale;
  run.CatalogVersion = std::string(kCatalogVersion);
  run.Source = path;

  manifest::Inference inference;
  inference.Method = std::string(kMethod);
  const auto& findings = shape.Findings();
  for (const auto& f : findings) {
    // Only the list is cut short; ColumnsTotal below still counts the findings in full. With a
    // limit of 10000, a file of 12000 columns lists 10000 and reports 12000.
    if (static_cast<int64_t>(inference.Columns.size()) == manifest::ColumnsDescribed) break;
    inference.Columns.push_back({f.Field, f.Type, f.Scheme, f.Basis});
  }
  for (const auto& r : shape.Relations()) inference.Relations.push_back({r.Field, r.With, r.Kind, r.Basis});
  inference.NotInferred = infer::NotInferred();
  inference.ColumnsTotal = static_cast<int64_t>(findings.size());
  run.Inference = std::move(inference);

  run.RowsTotal = table.Rows;
  run.RowsMutated = mutated;
  run.Entities.push_back({table.Entity, table.Rows});
  return run;
}

fault::Result<take::Result> Opened::Corrupt(const Settings& settings, const catalog::Catalog& described,
                                            corrupt::Halt& stop, std::chrono::system_clock::time_point at) {
  // The work sits in a method of its own so that its many failure returns all pass through the one
  // translation below.
  auto done = written(settings, described, stop, at);
  // A full disk is told as itself, with what to do, whatever layer met it.
  if (!done) return fault::Fail(store::Surfaced(done.error()));
  return done;
}

fault::Result<take::Result> Opened::written(const Settings& settings, const catalog::Catalog& described,
                                            corrupt::Halt& stop, std::chrono::system_clock::time_point at) {
  // Declared first so that it is destroyed last: the file's reading is
  // closed after the set is discarded, and its failure is not reported.
  struct closing {
    sourcecsv::File& file;
    ~closing() { (void)file.Close(); }
  } closeReading{file};

  store::Set set = store::New(settings.Out, settings.Overwrite);
  // Stays false on every early return, and the guard below then discards the set. The writers and
  // the run are declared after the guard, so they are destroyed before it acts.
  bool committed = false;
  struct discarding {
    store::Set& set;
    const bool& committed;
    ~discarding() {
      if (!committed) set.Discard();
    }
  } discardUnlessCommitted{set, committed};

  const std::string copy = OutputName(path);
  fileMaker files(set);
  auto plain = format::NewPlainCSV(files, copy, settings.Delimiter);
  if (!plain) return fault::Fail(std::move(plain.error()));

  damage::Ask ask;
  ask.Files = &set;
  ask.Next = std::shared_ptr<generate::Writer>(std::move(*plain));
  ask.Described = described;
  // The schema and the scheme source are shared with the run as copies, so this object keeps its
  // own for the next run.
  auto schema = std::make_shared<const infer::Schema>(shape);
  ask.Schema = schema;
  ask.Policy = policyOf(settings);
  ask.Seed = seedOf(settings);
  ask.Can = canDo(*schema, from);
  ask.Schemes = std::make_shared<const values::Source>(from);
  ask.Form = settings.Manifest;
  ask.WidestRows = file.Table().Rows;
  auto run = damage::Start(std::move(ask));
  if (!run) return fault::Fail(std::move(run.error()));

  // Wraps the damage writer so that a halt which also counts is told of the records written.
  const auto rows = dataset::CountedBy(run->Writer(), &stop);
  if (auto ran = corrupt::Run(file, *rows, stop); !ran) return fault::Fail(std::move(ran.error()));
  // The number of mutated rows is final only once the records have gone through, so the envelope
  // is built here and not earlier. The manifest still joins the set before the commit, so that
  // copy and manifest appear together.
  if (auto finished = run->Finish(envelope(settings, run->RowsMutated(), at)); !finished) {
    return fault::Fail(std::move(finished.error()));
  }
  if (auto done = set.Commit(); !done) return fault::Fail(std::move(done.error()));
  // Set only after Commit has succeeded; set any earlier, a failed commit would leave the set
  // undiscarded.
  committed = true;

  take::Result result;
  result.Written.push_back(copy);
  for (auto& name : damage::Files(settings.Manifest)) result.Written.push_back(std::move(name));
  result.Out = settings.Out;
  result.Counts = run->Counts();
  // Asked after the commit because it is given the output folder and not the set.
  result.Oversized = damage::Oversized(settings.Out, settings.Manifest);
  result.Tidied = set.Tidied();
  return result;
}

}  // namespace vesk::take
