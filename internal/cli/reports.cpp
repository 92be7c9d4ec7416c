// What generate says about a run: the plan as log lines or as one JSON
// document, and the damage summary.
#include "internal/adapter/json/writer.h"
#include "internal/cli/generate.h"
#include "internal/produce/runnote.h"

namespace vesk::cli {

// The JSON form returns before any log line is written, so trial has no influence on it. In the
// log form trial only picks the last words, "would be written" or "written"; the counts are the
// same either way.
void writePlan(streams& s, const generate::Plan& plan, const std::vector<recipe::Unchecked>& unchecked,
               const std::vector<produce::Override>& applied, const crossCutting& flags, bool trial) {
  if (flags.json) {
    writeJSONPlan(s, plan, unchecked, applied);
    return;
  }
  for (const auto& n : plan.Notes) s.warn(n.Where + ": " + n.What);
  writeUnchecked(s, unchecked);
  for (const auto& o : applied) {
    // An empty side is put into words so that the line still reads as a sentence. A flag value of
    // "7" with nothing in the recipe ends "as 7, and the recipe does not set it"; an empty flag
    // value over a recipe's "5" ends "as an empty value rather than from the recipe as 5".
    std::string line = o.Setting + " came from the command line as " + (o.FromFlag.empty() ? "an empty value" : o.FromFlag);
    line += o.FromRecipe.empty() ? std::string(", and the recipe does not set it")
                                 : " rather than from the recipe as " + o.FromRecipe;
    s.detail(line);
  }
  for (const auto& t : plan.Entities) {
    s.detail(t.Entity + ": " + counted(t.Rows, "row") + ", " + counted(static_cast<int64_t>(t.Columns.size()), "column"));
  }
  for (const auto& i : plan.Implied) s.detail(impliedLine(i));
  s.note(counted(static_cast<int64_t>(plan.Entities.size()), "table") + ", " + counted(plan.TotalRows(), "row") +
         (trial ? " would be written" : " written"));
}

// The document is built in memory and emitted once at the end, so no half-written JSON reaches the
// stream. The arrays not_done and overrides are written even when they have no elements, so a
// reader can count on both keys.
void writeJSONPlan(streams& s, const generate::Plan& plan, const std::vector<recipe::Unchecked>& unchecked,
                   const std::vector<produce::Override>& applied) {
  json::Writer w(json::Style::Document);
  w.BeginObject();
  w.Key("seed");
  w.String(plan.Seed);
  w.Key("locale");
  w.String(plan.Locale);
  w.Key("tables");
  w.BeginArray();
  for (const auto& t : produce::Tables(plan)) {
    w.BeginObject();
    w.Key("entity");
    w.String(t.Entity);
    w.Key("rows");
    w.Int(t.Rows);
    w.Key("columns");
    w.BeginArray();
    for (const auto& c : t.Columns) w.String(c);
    w.EndArray();
    // A table without a parent has no such key at all, rather than an empty string, so readers
    // must test for its presence.
    if (!t.Parent.empty()) {
      w.Key("parent");
      w.String(t.Parent);
    }
    w.EndObject();
  }
  w.EndArray();
  w.Key("not_done");
  w.BeginArray();
  for (const auto& e : produce::NotDone(plan, unchecked)) {
    w.BeginObject();
    w.Key("where");
    w.String(e.Where);
    w.Key("what");
    w.String(e.What);
    w.EndObject();
  }
  w.EndArray();
  w.Key("overrides");
  w.BeginArray();
  for (const auto& o : applied) {
    w.BeginObject();
    w.Key("setting");
    w.String(o.Setting);
    w.Key("from_recipe");
    w.String(o.FromRecipe);
    w.Key("from_flag");
    w.String(o.FromFlag);
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  s.emit(w.Take());
}

// The first line is there for every run, and the rest depend on the counts. With 12 requested and
// 9 applied, missed is 3, so a line about those 3 follows and then the ready-made lines of ByKind.
// When everything was applied, ByKind is left out.
std::vector<std::string> summaryOf(const damageCounts& counts, std::string_view form) {
  const std::vector<std::string> files = damage::Files(form);
  std::vector<std::string> lines;
  lines.push_back(counted(counts.Requested, "defect") + " ordered, " + std::to_string(counts.Applied) +
                  " applied, manifest in " + listOf(files));
  if (const int64_t missed = counts.Requested - counts.Applied; missed > 0) {
    lines.push_back(counted(missed, "defect") +
                    " could not be applied, and the manifest carries the reason for each one");
    for (const auto& k : counts.ByKind) lines.push_back(k);
  }
  // These defects were never ordered, so they are not part of missed and can be reported even when
  // nothing was requested.
  if (counts.Unpartnered > 0) {
    lines.push_back(counted(counts.Unpartnered, "defect") +
                    " about the integrity of the set were not ordered at all, because a table of one row has no "
                    "second record for such a defect to span");
  }
  return lines;
}

// No size is compared here: each entry passed in gets a line, so the caller must hand over only
// files above manifestReadLimit.
std::vector<std::string> oversizeLines(const std::vector<oversize>& oversized) {
  std::vector<std::string> lines;
  for (const auto& o : oversized) {
    lines.push_back(o.Name + " is " + std::to_string(o.Bytes) + " bytes, and this build reads a manifest of at most " +
                    std::to_string(manifestReadLimit) +
                    ", so verify and the window will refuse it. A manifest carries an entry for every record "
                    "damaged and a description of every column, so damage fewer records or work on a narrower file");
  }
  return lines;
}

// An empty result means there is nothing to say: either no manifest form was asked for, or the
// recipe's policy asks for damage and the flag has something to export.
std::string unusedForm(const recipe::Recipe& rec, const produce::Settings& settings) {
  if (settings.Manifest.empty() || rec.Policy.Asks()) return {};
  return "--manifest " + settings.Manifest +
         " has nothing to export, because this recipe orders no damage and so no manifest is written. A policy "
         "section in the recipe is what makes a run write one";
}

// Both counts must be zero. Otherwise defects were ordered, or were left out for want of a second
// record, and blaming the random pick would be wrong. The text in raise names what to turn up; the
// corrupt command passes "--rows".
void sayNothingDamaged(streams& s, const damageCounts& counts, std::string_view raise) {
  if (counts.Requested != 0 || counts.Unpartnered != 0) return;
  s.warn("the random pick took none of the rows, so nothing was damaged. Raise " + std::string(raise) +
         ", up to 100% for every row, or try another seed");
}

}  // namespace vesk::cli
