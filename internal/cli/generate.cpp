// The generate command: from the arguments to the written run and its report.
#include "internal/cli/generate.h"

#include <chrono>

#include "internal/adapter/format/format.h"
#include "internal/adapter/format/sql_writer.h"
#include "internal/adapter/manifestexport/manifestexport.h"
#include "internal/cli/halt.h"
#include "internal/cli/help.h"
#include "internal/cli/settle.h"
#include "internal/domain/seed/seed.h"

namespace vesk::cli {

namespace {

// Compared exactly, so MySQL in mixed case is refused. The order here is the order the messages
// list them in.
constexpr std::string_view dialects[] = {"postgresql", "mysql", "sqlserver", "sqlite"};

// The separator goes in front of an item once something stands before it, so an empty list gives
// an empty text and one item stands alone.
std::string joinedViews(std::span<const std::string_view> items) {
  std::string out;
  for (const auto& i : items) {
    if (!out.empty()) out += ", ";
    out += i;
  }
  return out;
}

}  // namespace

// Must run after parsing. It keeps presence apart from value: --out= is recorded although its text
// is empty, and overrides relies on that.
void generateFlags::note(const flags::Set& set) {
  for (const auto& name : set.Names()) {
    if (set.Given(name)) given.insert(name);
  }
}

// The values follow the member order of generateFlags, and neighbours share a type, so a swap
// would still compile and bind the wrong flag. The references point to values the set holds, so
// the set must outlive the result. The last member stays empty until note fills it.
generateFlags declareGenerate(flags::Set& set) {
  return generateFlags{
      set.Text("out"),          set.Text("seed"),         set.Text("format"), set.Text("dialect"),
      set.Switch("overwrite"), set.Switch("dry-run"), set.Text("manifest"), {},
  };
}

// The flag texts come from the help table, so help and command share one description. Without an
// entry there, the flag list is empty.
verb generateVerb() {
  const commandDoc* doc = nullptr;
  for (const auto& d : commandDocs()) {
    if (d.name == "generate") doc = &d;
  }
  return verbOf<generateFlags>(
      "generate", doc != nullptr ? doc->flags : std::vector<flagDoc>{}, declareGenerate, generateWith,
      [](streams& s) { return printCommandHelp(s, "generate"); });
}

int generateWith(streams& s, parsed<generateFlags>& p) {
  // Has to come first, because generateFrom and overrides ask wasGiven and would otherwise see no
  // flag at all.
  p.own.note(p.set);
  if (p.rest.size() != 1) {
    return usage(s, {"generate takes one recipe", "it reads a recipe and writes the dataset that recipe describes",
                     "one path to a recipe file", "vesk generate recipe.yaml"});
  }
  // An empty form means no extra export and passes.
  if (!p.own.manifest.empty() && !manifestexport::Usable(p.own.manifest)) {
    return usage(s, {"this build does not write a manifest in the form " + p.own.manifest,
                     "the manifest is always written as JSON, and this flag asks for an extra form of it beside "
                     "that one",
                     helpdetail::joined(manifestexport::Forms(), ", "), "vesk generate --manifest gherkin recipe.yaml"});
  }
  return generateFrom(s, p.rest.front(), p.own, p.flags);
}

// Each refusal prints its text and sets code before returning with usable still false, so a caller
// only has to return code.
readOut recipeAt(streams& s, const std::string& path) {
  readOut out;
  auto bytes = readRecipe(path);
  if (!bytes) {
    // report prints without giving a code, so this way out sets codeIO itself.
    if (fault::Is(bytes.error(), errIsDirectory)) {
      s.report({"cannot read the recipe at " + path, "that path is a directory and a recipe is a single file",
                "a path to one recipe file",
                "name the recipe inside that directory, such as vesk validate recipes/customer.yaml"});
      out.code = codeIO;
      return out;
    }
    // The mark makes the advice ask for reading rights; an IO failure without it is told about
    // writing.
    out.code = fail(s, fault::Wrap(fault::Kind::IO, bytes.error(), "cannot read " + path).Marked(fault::ErrUnreadable));
    return out;
  }
  const recipeyaml::Result read = settle(recipeyaml::Decode(*bytes));
  // Each problem is printed as its own block, then a counted line such as "2 problems in r.yaml"
  // goes through fail and gives the exit code 3.
  if (!read.Problems.empty()) {
    for (const auto& p : read.Problems) {
      s.report({p.Where.empty() ? p.What : p.Where + ": " + p.What, "", p.Allowed, p.Hint});
    }
    out.code = fail(s, fault::New(fault::Kind::Config,
                                  counted(static_cast<int64_t>(read.Problems.size()), "problem") + " in " + path)
                           .DoInstead("vesk validate <recipe> reports every problem the recipe has at once"));
    return out;
  }
  out.recipe = read.Recipe;
  out.unchecked = read.Unchecked;
  out.usable = true;
  return out;
}

// Each record takes the old value before it is replaced. Being given decides, not the value, so
// --seed= replaces the recipe's seed with an empty one.
std::vector<produce::Override> overrides(recipe::Recipe& rec, const generateFlags& own) {
  std::vector<produce::Override> applied;
  if (own.wasGiven("seed")) {
    // A recipe that names no seed is recorded with an empty old value, whatever rec.Seed holds.
    applied.push_back({"seed", rec.SeedGiven ? rec.Seed : std::string(), own.seed});
    rec.Seed = own.seed;
    rec.SeedGiven = true;
  }
  if (own.wasGiven("out")) applied.push_back(produce::MoveDir(rec, own.out));
  if (own.wasGiven("format")) {
    applied.push_back({"output.format", rec.Output.Format, own.format});
    rec.Output.Format = own.format;
  }
  if (own.wasGiven("dialect")) {
    applied.push_back({"output.dialect", rec.Output.Dialect, own.dialect});
    rec.Output.Dialect = own.dialect;
  }
  return applied;
}

std::string_view localeOf(const recipe::Recipe& rec) {
  return rec.Locale.empty() ? defaultLocale : std::string_view(rec.Locale);
}

// Expects the recipe after the overrides; applied only decides whether the message blames the
// recipe or the command line.
fault::Status usableFormat(const recipe::Recipe& rec, const std::vector<produce::Override>& applied) {
  std::string formAsker = "the recipe asks for ";
  std::string dialectAsker = "the recipe asks for ";
  for (const auto& o : applied) {
    if (o.Setting == "output.format") formAsker = "the command line asks for ";
    if (o.Setting == "output.dialect") dialectAsker = "the command line asks for ";
  }
  const std::string& form = rec.Output.Format;
  const std::string& dialect = rec.Output.Dialect;
  // An empty form passes like csv and json, and the dialect is looked at only for sql.
  if (!form.empty() && form != "csv" && form != "json") {
    if (form != "sql") {
      return fault::Fail(fault::New(fault::Kind::Config, "this build writes csv, json, sql, and " + formAsker + form));
    }
    if (dialect.empty()) {
      return fault::Fail(
          fault::New(fault::Kind::Config,
                     "the sql form writes statements for one database, and neither the recipe nor the command line "
                     "says which")
              .DoInstead("add --dialect with one of " + joinedViews(dialects) +
                         ", or a dialect: line under output in the recipe"));
    }
    bool known = false;
    for (const auto d : dialects) known = known || d == dialect;
    if (!known) {
      return fault::Fail(fault::New(fault::Kind::Config,
                                    "this build writes sql for " + joinedViews(dialects) + ", and " + dialectAsker + dialect));
    }
  }
  // Uses the same locale and seed as the source in generateFrom, so the check is made against what
  // the run will use.
  const values::Source source = values::New(localeOf(rec), rec.Seed);
  return format::Fits(source, rec);
}

// The order matters: a seed from the command line is refused before the recipe is opened, and
// overrides are applied before the form is checked and the run is planned.
int generateFrom(streams& s, const std::string& path, const generateFlags& own, const crossCutting& flags) {
  if (own.wasGiven("seed")) {
    if (const auto refused = seedRefused(own.seed)) return usage(s, *refused);
  }
  readOut read = recipeAt(s, path);
  if (!read.usable) return read.code;
  recipe::Recipe& rec = read.recipe;
  const std::vector<produce::Override> applied = overrides(rec, own);
  if (auto usable = usableFormat(rec, applied); !usable) return fail(s, usable.error());

  const values::Source source = values::New(localeOf(rec), rec.Seed);
  NeverStops never;
  auto prepared = produce::Prepare(rec, source, never);
  if (!prepared) return fail(s, prepared.error());

  // Built after the overrides, so --out is already in rec.Output.Dir; an empty folder, also from
  // --out=, becomes ".".
  const produce::Settings settings{
      rec.Output.Dir.empty() ? std::string(defaultFolder) : rec.Output.Dir,
      own.overwrite,
      own.manifest,
      applied,
  };
  // Leaves before signals are watched and before Write is called.
  if (own.dryRun) return dryRun(s, *prepared, settings, read.unchecked, flags);

  // Released on every way out below, after whatever that way prints.
  const std::unique_ptr<halt> watching = watchSignals();
  const text::TimePoint now = std::chrono::system_clock::now();
  auto written = prepared->Write(settings, *watching, now);
  if (!written) return fail(s, written.error());

  sayTidied(s, written->Tidied);
  writePlan(s, written->Plan, read.unchecked, applied, flags, false);
  for (const auto& line : damageTold(rec, *written, settings)) s.note(line);
  if (written->Damaged) sayNothingDamaged(s, countsOf(*written), "rows in the policy of the recipe");
  sayWhatIsLeftOver(s, settings.Into, written->Files, false);
  // Not a bare return of codeOK: if the plan could not be written to standard output, the run must
  // end with 6.
  return finish(s, codeOK);
}

}  // namespace vesk::cli
