/*
 * Plans a run and carries it out. Prepare makes the plan and adds notes on settings that will have
 * no effect; Write then draws the rows through a chain of writers into one file set. The manifest
 * is closed after the last row, the run note follows it, and the commit comes last, so a failure
 * at any step before it discards the set. The list of files returned joins the dataset names
 * recorded during creation with the names that follow from the damage and the form.
 */
#include <algorithm>
#include <memory>

#include "internal/adapter/unicode/unicode.h"
#include "internal/text/text.h"

#include "internal/adapter/format/format.h"
#include "internal/app/generate/draw.h"
#include "internal/app/generate/plan.h"
#include "internal/domain/dataset/dataset.h"
#include "internal/produce/produce.h"
#include "internal/produce/runnote.h"
#include "internal/produce/withdamage.h"

namespace vesk::produce {

namespace {

// Throws the set's temporary files and claims away on every way out that did
// not commit.
class discardUnlessCommitted {
 public:
  // Holds the set by address, so the guard must be declared after the set: it is then destroyed
  // first, while the set still exists.
  explicit discardUnlessCommitted(store::Set& set) : set_(&set) {}
  discardUnlessCommitted(const discardUnlessCommitted&) = delete;
  discardUnlessCommitted& operator=(const discardUnlessCommitted&) = delete;
  ~discardUnlessCommitted() {
    if (!committed_) set_->Discard();
  }
  void committed() { committed_ = true; }

 private:
  store::Set* set_;
  bool committed_ = false;
};

}  // namespace

fault::Result<std::shared_ptr<format::WriteCloser>> named::Create(std::string_view name) {
  format::SetFiles files(*set_);
  auto file = files.Create(name);
  if (!file) return fault::Fail(std::move(file.error()));
  // Recorded only after the file was created, so a refused name is never listed as written.
  created_.emplace_back(name);
  return file;
}

// An empty format is read as csv. A json recipe with a delimiter and a dialect gets two notes, one
// for each; a csv recipe with the same delimiter gets none for it.
std::vector<generate::Note> noteUnreadSettings(const recipe::Recipe& rec) {
  const recipe::Output& out = rec.Output;
  const std::string form = out.Format.empty() ? std::string("csv") : out.Format;
  std::vector<generate::Note> notes;
  // Needs both flags: a plain false could also mean that the recipe did not mention the setting.
  if (form == "csv" && out.FilePerEntityGiven && !out.FilePerEntity) {
    notes.push_back({"output.file_per_entity",
                     "the csv form writes one file per table whatever this says, so it changes nothing here. "
                     "The json and sql forms are the ones that read it"});
  }
  if (form != "csv" && !out.Delimiter.empty()) {
    notes.push_back({"output.delimiter", "the " + form +
                                             " form has no delimiter, so it changes nothing here. The csv form is "
                                             "the one that reads it"});
  }
  if (form != "sql" && !out.Dialect.empty()) {
    notes.push_back({"output.dialect", "the " + form +
                                           " form is not written for a database, so this changes nothing here. "
                                           "The sql form is the one that reads it"});
  }
  if (form != "sql" && out.CreateTables) {
    notes.push_back({"output.create_tables", "the " + form +
                                                 " form creates no tables, so this changes nothing here. The sql "
                                                 "form is the one that reads it"});
  }
  return notes;
}

// Compares names in normal form C, as withDamage does when it applies the exclusions, so a field
// that differs just in composed or decomposed letters is not reported as unknown. A name counts as
// matched if any entity has such a field.
std::vector<generate::Note> noteUnmatchedExclusions(const recipe::Recipe& rec) {
  std::vector<std::string> fields;
  for (const auto& e : rec.Entities) {
    for (const auto& f : e.Fields) fields.push_back(unicode::Normalize(unicode::Form::NFC, f.Name));
  }
  std::vector<generate::Note> notes;
  for (const auto& name : rec.Policy.ExcludeFields) {
    if (std::find(fields.begin(), fields.end(), unicode::Normalize(unicode::Form::NFC, name)) != fields.end()) continue;
    notes.push_back({"policy.exclude_fields", "names " + text::Quote(name) +
                                                  ", which is no field of any entity, so it keeps nothing from damage. "
                                                  "Check the spelling against the fields"});
  }
  return notes;
}

fault::Result<generate::Plan> planned(const recipe::Recipe& rec, const generate::Values& values, generate::Halt& stop) {
  auto plan = generate::Prepare(rec, values, stop);
  if (!plan) return plan;
  // Appended behind the plan's own notes. NotDone later copies them all into the run note.
  for (auto& note : noteUnreadSettings(rec)) plan->Notes.push_back(std::move(note));
  for (auto& note : noteUnmatchedExclusions(rec)) plan->Notes.push_back(std::move(note));
  return plan;
}

fault::Result<Prepared> Prepare(const recipe::Recipe& rec, const values::Source& source, generate::Halt& stop) {
  auto plan = planned(rec, source, stop);
  if (!plan) return fault::Fail(std::move(plan.error()));
  return Prepared(rec, source, std::move(*plan));
}

// The order matches the order of writing. The form matters only for a damaged run, and a form
// other than these three adds no export name.
std::vector<std::string> Writes(const std::vector<std::string>& data, bool damaged, std::string_view form) {
  std::vector<std::string> names = data;
  if (damaged) {
    names.emplace_back("expectation-manifest.json");
    if (form == "gherkin") names.emplace_back("expectation-manifest.feature");
    if (form == "csv") names.emplace_back("expectation-manifest.csv");
    if (form == "markdown") names.emplace_back("expectation-manifest.md");
  }
  names.emplace_back(RunNoteName);
  return names;
}

Override MoveDir(recipe::Recipe& rec, std::string_view into) {
  // The old folder is copied before the next line overwrites it; the other order would record the
  // new folder on both sides.
  Override moved{"output.dir", rec.Output.Dir, std::string(into)};
  rec.Output.Dir = std::string(into);
  return moved;
}

fault::Result<Written> Prepared::Write(const Settings& settings, generate::Halt& stop, text::TimePoint at) const {
  auto written = writeInto(settings, stop, at);
  // A full disk is told as itself, with what to do, whatever layer met it.
  if (!written) return fault::Fail(store::Surfaced(written.error()));
  return written;
}

// The order of the locals matters. They are destroyed in reverse, so on an early return the
// writers declared here are released before the guard discards the set, and the set goes last.
fault::Result<Written> Prepared::writeInto(const Settings& settings, generate::Halt& stop, text::TimePoint at) const {
  // Refused before any file exists or any row is drawn, as the dry run says.
  if (auto refused = Refused(settings); !refused) return fault::Fail(std::move(refused.error()));
  store::Set set = store::New(settings.Into, settings.Replace);
  discardUnlessCommitted guard(set);
  // Only the dataset writer creates files through this wrapper. The damage run and the run note
  // use the set directly, so their names are not in created() and are added by Writes.
  named files(set);

  // The writers take the values as theirs to ask; copies share the list cache.
  values::Source source = source_;
  auto made = format::For(files, rec_, source, stop);
  if (!made) return fault::Fail(std::move(made.error()));
  std::shared_ptr<generate::Writer> writer = std::move(*made);

  // With layers in the policy the damaging writer takes the place of
  // `writer`, so the counter below stays outermost and the dataset writer
  // innermost.
  auto damaging = withDamage(rec_, source, std::move(writer), set, settings.Manifest);
  if (!damaging) return fault::Fail(std::move(damaging.error()));
  writer = std::move(damaging->Writer);
  const bool damaged = damaging->Run.has_value();

  // Placed around the damaging writer as well, so the same counting applies with and without
  // layers.
  writer = dataset::CountedBy(std::move(writer), &stop);

  // The manifest cannot be closed before this returns, as the number of changed rows is known only
  // then.
  if (auto ran = generate::Run(plan_, rec_, source, *writer, stop); !ran) return fault::Fail(std::move(ran.error()));

  Written out;
  out.Rows = plan_.TotalRows();
  out.Plan = plan_;
  out.Damaged = damaged;
  if (damaged) {
    if (auto closed = closeManifest(*damaging->Run, rec_, plan_, at); !closed) {
      return fault::Fail(std::move(closed.error()));
    }
    // Left at its default for a run without damage.
    out.Counts = damaging->Run->Counts();
  }

  if (auto note = writeRunNote(set, rec_, plan_, settings.Overrides); !note) {
    return fault::Fail(std::move(note.error()));
  }
  if (auto done = set.Commit(); !done) return fault::Fail(std::move(done.error()));
  // Reached only when the commit succeeded; until then each return lets the guard discard the set.
  guard.committed();

  out.Files = Writes(files.created(), damaged, settings.Manifest);
  out.Tidied = set.Tidied();
  // Takes the folder rather than the set, and is asked after the commit has put the files there.
  if (damaged) out.Oversized = damage::Oversized(settings.Into, settings.Manifest);
  return out;
}

}  // namespace vesk::produce
