// A whole generation run: a recipe planned against the value source, then
// written into one output folder through one file set, all or nothing: the
// dataset files in the recipe's form and the run note.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/format/shared.h"
#include "internal/adapter/store/store.h"
#include "internal/adapter/values/values.h"
#include "internal/app/generate/ports.h"
#include "internal/damage/damage.h"
#include "internal/domain/recipe/recipe.h"
#include "internal/fault/fault.h"
#include "internal/text/text.h"

namespace vesk::produce {

// A recipe setting replaced from outside the recipe.
struct Override {
  std::string Setting;     // the dotted recipe key, such as "output.dir"
  std::string FromRecipe;  // empty when the recipe gives none
  std::string FromFlag;
  bool operator==(const Override&) const = default;
};

// How a prepared run is written.
struct Settings {
  std::string Into;  // the output folder
  bool Replace = false;
  std::string Manifest;  // the manifest's export form: "gherkin", "csv", "markdown" or empty
  std::vector<Override> Overrides;
};

// What a successful write produced.
struct Written {
  std::vector<std::string> Files;  // as Writes names them
  int64_t Rows = 0;
  generate::Plan Plan;
  bool Damaged = false;
  damage::Counts Counts;                    // zero without damage
  std::vector<damage::Oversize> Oversized;  // manifests too large to read back
  std::vector<std::string> Tidied;          // files a dead run had left claimed, see store::Set::Tidied
};

// A planned run ready to write. Writing does not change it, so it can be
// written more than once.
class Prepared {
 public:
  const recipe::Recipe& Recipe() const { return rec_; }
  const values::Source& Source() const { return source_; }
  const generate::Plan& Plan() const { return plan_; }

  // Writes the run into settings.Into. at stamps the expectation manifest.
  // Every failure comes back unchanged and leaves no file of the run behind.
  fault::Result<Written> Write(const Settings& settings, generate::Halt& stop, text::TimePoint at) const;
  // What Write would refuse before its first row with these settings (only
  // the export form is read), found without touching the disk.
  fault::Status Refused(const Settings& settings) const;

 private:
  friend fault::Result<Prepared> Prepare(const recipe::Recipe& rec, const values::Source& source, generate::Halt& stop);
  fault::Result<Written> writeInto(const Settings& settings, generate::Halt& stop, text::TimePoint at) const;
  Prepared(recipe::Recipe rec, values::Source source, generate::Plan plan)
      : rec_(std::move(rec)), source_(std::move(source)), plan_(std::move(plan)) {}

  recipe::Recipe rec_;
  values::Source source_;
  generate::Plan plan_;
};

// Plans the recipe with the source as its values and adds the notes on
// output settings the chosen form does not read. A planning failure comes
// back unchanged.
fault::Result<Prepared> Prepare(const recipe::Recipe& rec, const values::Source& source, generate::Halt& stop);

// The names of the dataset files the writer for the recipe's form creates,
// in the order it creates them: the writer runs over the plan cut to no rows,
// into files that keep nothing, so no value is drawn.
fault::Result<std::vector<std::string>> DataNames(const recipe::Recipe& rec, const generate::Plan& plan,
                                                  const values::Source& source);

// Everything a write refuses before its first row, found without touching
// the disk: the writer for the form, the damage policy and the manifest's
// envelope, then every name in the order the run creates it (the manifest
// files, the dataset files, the run note) as the file set refuses it.
fault::Status Refused(const recipe::Recipe& rec, const generate::Plan& plan, const values::Source& source,
                      std::string_view form);

// The names a write produces, in order: the dataset files as given, the
// damage run's files when damaged, then "run-note.json".
std::vector<std::string> Writes(const std::vector<std::string>& data, bool damaged, std::string_view form);

// Sets the recipe's output folder and gives the override that says so.
Override MoveDir(recipe::Recipe& rec, std::string_view into);

// The notes on output settings that the recipe's form does not read, in the
// order they are appended after the planner's.
std::vector<generate::Note> noteUnreadSettings(const recipe::Recipe& rec);
// A note for each name of the policy's exclude_fields that is no field of any
// entity, compared in Unicode normal form C; appended after those above.
std::vector<generate::Note> noteUnmatchedExclusions(const recipe::Recipe& rec);

// The planner's plan with the notes on unread output settings; a preview
// plans exactly as a run does.
fault::Result<generate::Plan> planned(const recipe::Recipe& rec, const generate::Values& values, generate::Halt& stop);

// The file maker of a write: files are created in the run's set and their
// names remembered in creation order.
class named final : public format::Files {
 public:
  explicit named(store::Set& set) : set_(&set) {}
  fault::Result<std::shared_ptr<format::WriteCloser>> Create(std::string_view name) override;
  const std::vector<std::string>& created() const { return created_; }

 private:
  store::Set* set_;
  std::vector<std::string> created_;
};

}  // namespace vesk::produce
