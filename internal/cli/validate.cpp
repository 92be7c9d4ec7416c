/*
 * Takes one recipe from a path to an answer on whether it can be used and what a run of it would
 * write, as log lines or as one JSON document. validateWith checks the argument count and
 * validateRecipeAt does the rest: read, decode, check, and, where the check passes, ask the
 * planner through alsoAskTheEngine and askThePlan. Two values carry the result to the writers, the
 * report of the check and the outlook of the engine. The writers have to run last, because
 * alsoAskTheEngine may still append a problem to the report.
 */
#include "internal/cli/validate.h"

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/adapter/format/format.h"
#include "internal/adapter/json/writer.h"
#include "internal/adapter/mutators/mutators.h"
#include "internal/adapter/recipeyaml/recipeyaml.h"
#include "internal/adapter/values/values.h"
#include "internal/app/generate/plan.h"
#include "internal/app/validate/answerers.h"
#include "internal/cli/halt.h"
#include "internal/cli/settle.h"
#include "internal/produce/produce.h"

namespace vesk::cli {

validate::Decoded decodeRecipe(std::string_view bytes) {
  return settle(recipeyaml::Decode(bytes));
}

// Runs up to three checks in order, each started if the one before it passed: the plan, whether
// the output form can hold the recipe, and what producing would refuse. The first failure decides
// the outlook.
whatARunWouldDo askThePlan(const recipe::Recipe& rec) {
  whatARunWouldDo outlook;
  const values::Source source = values::New(localeOf(rec), rec.Seed);
  // Planning for a report is never stopped: nothing is written.
  NeverStops never;
  auto plan = generate::Prepare(rec, source, never);
  // A default Status counts as success, so a failed plan is told apart by plan itself and fits is
  // never read as its error.
  fault::Status fits;
  if (plan) fits = format::Fits(source, rec);
  // What a run would refuse before its first row makes the recipe unusable too.
  if (plan && fits) fits = produce::Refused(rec, *plan, source, "");
  // Returning from here leaves tables and rows at 0 and the notes empty, which is what the JSON
  // report then shows.
  if (!plan || !fits) {
    const fault::Error failure = !plan ? plan.error() : fits.error();
    // The kind decides the exit code later: a Config failure becomes a problem and fails the
    // check, while another kind, such as a row count the plan cannot satisfy, leaves the recipe
    // usable.
    if (fault::KindOf(failure) == fault::Kind::Config) {
      outlook.wrong = failure;
    } else {
      outlook.cannot = failure;
    }
    return outlook;
  }
  outlook.tables = static_cast<int64_t>(plan->Entities.size());
  for (const auto& t : plan->Entities) outlook.rows += t.Rows;
  outlook.notes = plan->Notes;
  outlook.implied = plan->Implied;
  return outlook;
}

std::pair<whatARunWouldDo, fault::Status> alsoAskTheEngine(validate::Report& report, const recipe::Recipe& rec,
                                                           const std::string& path) {
  whatARunWouldDo outlook = askThePlan(rec);
  // An outlook with cannot set also returns success here; the writers mention it and the exit code
  // stays that of a usable recipe.
  if (!outlook.wrong) return {std::move(outlook), {}};
  // Place and line stay empty because the failure's text already names the place, as in
  // "entities.customer.fields.order: ...".
  report.Problems.push_back({"", outlook.wrong->Text(), "", fault::InsteadOf(*outlook.wrong), 0});
  // Counted after the push, so a report that was empty until now says "1 problem in" and the path.
  auto failure = fault::New(fault::Kind::Config,
                            counted(static_cast<int64_t>(report.Problems.size()), "problem") + " in " + path);
  return {std::move(outlook), fault::Fail(std::move(failure))};
}

std::string understood(int64_t entities, int64_t fields) {
  return std::to_string(entities) + (entities == 1 ? " entity and " : " entities and ") + std::to_string(fields) +
         (fields == 1 ? " field." : " fields.");
}

void writeReport(streams& s, const validate::Report& report, const whatARunWouldDo& outlook) {
  for (const auto& p : report.Problems) {
    std::string what = p.What;
    if (!p.Where.empty()) {
      std::string place = p.Where;
      if (p.Line != 0) place += " (line " + std::to_string(p.Line) + ")";
      what = place + ": " + p.What;
    }
    s.report({what, "", p.Allowed, p.Hint});
  }
  writeUnchecked(s, report.Unchecked);
  // The outlook is worded for a recipe without problems; the unchecked declarations above are
  // listed in both cases.
  if (!report.Problems.empty()) return;
  // Stops before the closing lines, since "can be used" and a count of 0 rows would mislead for a
  // run that cannot be carried out.
  if (outlook.cannot) {
    s.warn(outlook.cannot->Text());
    s.note(report.Name +
           " reads correctly and a run of it would not be carried out. Run vesk generate --dry-run to have that "
           "answered with an exit code.");
    return;
  }
  for (const auto& n : outlook.notes) s.warn(n.Where + ": " + n.What);
  for (const auto& i : outlook.implied) s.detail(impliedLine(i));
  s.note(report.Name + " can be used. Understood " + understood(report.Entities, report.Fields));
  s.note("A run of it would write " + counted(outlook.rows, "row") + " in " + counted(outlook.tables, "table") + ".");
}

// The members where, what, tables and rows are written even when empty or 0, while allowed, hint,
// line and unrunnable are left out when there is nothing to say. "usable" looks at the problems
// alone, so it can be true beside "unrunnable".
void writeJSONReport(streams& s, const validate::Report& report, const whatARunWouldDo& outlook) {
  json::Writer w(json::Style::Document);
  w.BeginObject();
  w.Key("recipe");
  w.String(report.Name);
  w.Key("usable");
  w.Bool(report.Problems.empty());
  w.Key("entities");
  w.Int(report.Entities);
  w.Key("fields");
  w.Int(report.Fields);
  w.Key("problems");
  w.BeginArray();
  for (const auto& p : report.Problems) {
    w.BeginObject();
    w.Key("where");
    w.String(p.Where);
    w.Key("what");
    w.String(p.What);
    if (!p.Allowed.empty()) {
      w.Key("allowed");
      w.String(p.Allowed);
    }
    if (!p.Hint.empty()) {
      w.Key("hint");
      w.String(p.Hint);
    }
    if (p.Line != 0) {
      w.Key("line");
      w.Int(p.Line);
    }
    w.EndObject();
  }
  w.EndArray();
  w.Key("unchecked");
  w.BeginArray();
  for (const auto& n : report.Unchecked) {
    w.BeginObject();
    w.Key("where");
    w.String(n.Where);
    w.Key("what");
    w.String(n.What);
    w.Key("reason");
    w.String(n.Reason);
    w.EndObject();
  }
  w.EndArray();
  w.Key("tables");
  w.Int(outlook.tables);
  w.Key("rows");
  w.Int(outlook.rows);
  if (outlook.cannot) {
    if (const std::string text = outlook.cannot->Text(); !text.empty()) {
      w.Key("unrunnable");
      w.String(text);
    }
  }
  w.EndObject();
  s.emit(w.Take());
}

int validateRecipeAt(streams& s, const std::string& path, const crossCutting& flags) {
  auto bytes = readRecipe(path);
  if (!bytes) {
    // A directory gets its own wording, since the general failure below would not say that a file
    // inside it is wanted. Both ways end without a report, with --json too.
    if (fault::Is(bytes.error(), errIsDirectory)) {
      s.report({"cannot read the recipe at " + path, "that path is a directory and a recipe is a single file",
                "a path to one recipe file",
                "name the recipe inside that directory, such as vesk validate recipes/customer.yaml"});
      return codeIO;
    }
    return fail(s, fault::Wrap(fault::Kind::IO, bytes.error(), "cannot read " + path).Marked(fault::ErrUnreadable));
  }

  // Loaded after the recipe is read, so a bad path is reported before a bad catalog.
  auto described = catalogyaml::Load();
  if (!described) return fail(s, described.error());

  // Decoded once; the check is handed the result rather than decoding again.
  const validate::Decoded decoded = decodeRecipe(*bytes);
  // The check uses a fixed locale whatever the recipe names; the recipe's own locale and seed come
  // into play in askThePlan.
  const validate::ValueGenerators generators(values::New("en-US", ""));
  const validate::CoverageCatalog coverage(mutators::Coverage{std::move(*described)});
  // The callback ignores its bytes and returns a copy, so decoded.Recipe is still whole for
  // alsoAskTheEngine below.
  auto [report, checked] = validate::Run([&decoded](std::string_view) { return decoded; },
                                         validate::Source{path, *bytes}, &generators, &coverage);

  whatARunWouldDo outlook;
  fault::Status failure = std::move(checked);
  // Asked only after a passed check. Otherwise the outlook keeps its defaults and the failure of
  // the check stands.
  if (failure) std::tie(outlook, failure) = alsoAskTheEngine(report, decoded.Recipe, path);

  if (flags.json) {
    writeJSONReport(s, report, outlook);
  } else {
    writeReport(s, report, outlook);
  }
  // The report is already out at this point, so a failing recipe gets both its report and the
  // closing error.
  if (!failure) return finishFailed(s, failure.error());
  return finish(s, codeOK);
}

int validateWith(streams& s, parsed<noFlags>& p) {
  if (p.rest.size() != 1) {
    return usage(s, {"validate needs exactly one recipe to read",
                     "it checks one file at a time, so that the report says which file it is about",
                     "one path to a recipe", "vesk validate recipe.yaml"});
  }
  return validateRecipeAt(s, p.rest[0], p.flags);
}

}  // namespace vesk::cli
