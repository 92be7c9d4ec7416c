// The dry run of generate: what a real run would write, what is in its way,
// and how much damage its policy would order. Nothing is created on disk.
#include <algorithm>
#include <filesystem>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/adapter/format/format.h"
#include "internal/adapter/manifestexport/manifestexport.h"
#include "internal/adapter/store/store.h"
#include "internal/app/generate/draw.h"
#include "internal/cli/generate.h"
#include "internal/cli/halt.h"
#include "internal/produce/preview.h"

namespace vesk::cli {

namespace {

// Every table of more than one row cut to its first, children keeping the
// parents of the full plan; the implied rules are not carried.
generate::Plan oneRowEach(const generate::Plan& full) {
  // The cut is made on a copy, because dryRun still prints the row counts of the full plan.
  generate::Plan plan = full;
  plan.Implied.clear();
  for (auto& table : plan.Entities) {
    // A table of no rows stays empty here and is not raised to one.
    if (table.Rows <= 1) continue;
    table.Rows = 1;
    // Ownership is cut to the same single row as the count above, so that the two keep agreeing.
    table.Ownership = table.Ownership.Cut(1);
  }
  return plan;
}

}  // namespace

// The names come from running the real generator and format writer into a holder instead of a
// folder, so they follow the writer's own naming. One row per table keeps that run short. The
// result lists the data files in byte order, then the manifests, then the run note.
fault::Result<std::vector<std::string>> Files(const produce::Prepared& prepared, const produce::Settings& settings) {
  produce::held files;
  NeverStops never;
  values::Source source = prepared.Source();
  auto writer = format::For(files, prepared.Recipe(), source, never);
  if (!writer) return fault::Fail(std::move(writer.error()));
  if (auto ran = generate::Run(oneRowEach(prepared.Plan()), prepared.Recipe(), source, **writer, never); !ran) {
    return fault::Fail(std::move(ran.error()));
  }
  std::vector<std::string> names;
  for (const auto& f : files.files()) names.push_back(f.Name);  // in byte order
  // Manifests are expected only when the policy asks for damage, and their names depend on the
  // chosen form.
  if (prepared.Recipe().Policy.Asks()) {
    for (auto& name : damage::Files(settings.Manifest)) names.push_back(std::move(name));
  }
  names.emplace_back(runNoteName);
  return names;
}

// Without a policy that asks for damage, or when the catalog cannot be loaded, the result is
// empty, so the dry run goes on without this line.
std::vector<std::string> plannedDamage(const recipe::Recipe& rec) {
  if (!rec.Policy.Asks()) return {};
  const auto described = catalogyaml::Load();
  if (!described) return {};
  const damage::Planned p = damage::PlanOf(rec.Policy.Layers, *described);
  std::string layers;
  for (const auto& l : rec.Policy.Layers) {
    if (!layers.empty()) layers += ", ";
    layers += l;
  }
  // With three kinds ordered and two implemented, the line speaks of 3 kinds of damage and of 2
  // implemented; a single one is spelled out as one kind.
  return {"the policy draws on " +
          (p.Ordered == 1 ? std::string("one kind of damage") : std::to_string(p.Ordered) + " kinds of damage") +
          " described in " + layers + ", and this build implements " + std::to_string(p.Implemented) +
          " of them. A real run writes one manifest entry per ordered defect, applied or not"};
}

void sayWhatIsInTheWay(streams& s, const std::string& folder, const std::vector<std::string>& names, bool overwrite) {
  const std::vector<std::string> there = store::FilesThere(folder, names);
  if (there.empty()) return;
  std::vector<std::string> paths;
  for (const auto& name : there) {
    // Names in the current folder are shown bare. Elsewhere the path is normalised, so ./out and
    // a.csv give out/a.csv.
    paths.push_back(folder == "." ? name : (std::filesystem::path(folder) / name).lexically_normal().string());
  }
  if (overwrite) {
    s.note("with --overwrite, a real run would replace what is already there: " + listOf(paths));
  } else {
    s.warn("a real run would find " + listOf(paths) +
           " already there and stop without writing anything, unless you add --overwrite");
  }
}

namespace {

std::string pathIn(const std::string& folder, const std::string& name) {
  return folder == "." ? name : (std::filesystem::path(folder) / name).lexically_normal().string();
}

}  // namespace

void sayWhatIsLeftOver(streams& s, const std::string& folder, const std::vector<std::string>& names, bool trial) {
  // Collects the manifest names of the empty form and of each known form, skipping repeats, so a
  // file shared by several forms is named once.
  std::vector<std::string> manifests = damage::Files("");
  for (const auto& form : manifestexport::Forms()) {
    for (auto& name : damage::Files(form)) {
      if (std::find(manifests.begin(), manifests.end(), name) == manifests.end()) manifests.push_back(std::move(name));
    }
  }
  // What this run writes itself is taken out, which leaves only manifests from some other run.
  std::erase_if(manifests, [&](const std::string& m) { return std::find(names.begin(), names.end(), m) != names.end(); });
  const std::vector<std::string> there = store::FilesThere(folder, manifests);
  if (there.empty()) return;
  std::vector<std::string> paths;
  for (const auto& name : there) paths.push_back(pathIn(folder, name));
  // One path or several decides between it and they in the sentence below, while trial decides
  // whether it speaks of a run to come or one just done.
  const bool one = paths.size() == 1;
  s.warn("the folder holds " + listOf(paths) + ", which " + (trial ? "a real run would not write" : "this run did not write") +
         ", so " + (one ? "it does" : "they do") + " not describe the files " +
         (trial ? "it would write" : "just written") + ". A run removes nothing it did not write: delete " +
         (one ? "it" : "them") + " before verifying this data against a manifest");
}

int dryRun(streams& s, const produce::Prepared& prepared, const produce::Settings& settings,
           const std::vector<recipe::Unchecked>& unchecked, const crossCutting& flags) {
  // Refused gives a result that holds an error when the settings are refused, so the negated test
  // is the refusing branch. This check and the naming of files both come before the plan is
  // printed, so a failure in either shows no half report.
  if (auto refused = prepared.Refused(settings); !refused) return fail(s, refused.error());
  auto names = Files(prepared, settings);
  if (!names) return fail(s, names.error());
  writePlan(s, prepared.Plan(), unchecked, settings.Overrides, flags, true);
  for (const auto& line : plannedDamage(prepared.Recipe())) s.note(line);
  if (std::string unused = unusedForm(prepared.Recipe(), settings); !unused.empty()) s.note(unused);
  s.note("a real run would write " + listOf(*names) + " in " + settings.Into);
  // Files in the way do not change the exit code: the dry run warns and still ends with codeOK,
  // unless standard output failed.
  sayWhatIsInTheWay(s, settings.Into, *names, settings.Replace);
  sayWhatIsLeftOver(s, settings.Into, *names, true);
  return finish(s, codeOK);
}

}  // namespace vesk::cli
