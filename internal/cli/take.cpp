// The corrupt command: from the arguments to the account of the file and
// either the dry run's estimate or the damaged copy and its summary.
#include "internal/cli/take.h"

#include <chrono>
#include <vector>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/cli/generate.h"
#include "internal/cli/halt.h"
#include "internal/cli/help.h"
#include "internal/commandline/commandline.h"
#include "internal/text/text.h"

namespace vesk::cli {

namespace {

using take::RefusalKind;

// Kept in plain, unquoted form: it goes through asTyped before it is shown.
constexpr std::string_view layersTry = "vesk corrupt --layers L2,L3 records.csv";

// An example command of the table below as the shell takes it: each value
// quoted where it needs to be, the flags' names as they are.
std::string asTyped(std::string_view example) {
  std::string out;
  size_t from = 0;
  // Splits at single spaces. The bound includes size() so that an empty example still makes one
  // pass; after the last word from becomes size() + 1 and the loop ends. In "vesk corrupt
  // --delimiter ; --layers L2,L3 records.csv" the first two words and the flags stay as they are,
  // while ";", "L2,L3" and "records.csv" go through quote.
  for (int word = 0; from <= example.size(); ++word) {
    size_t end = example.find(' ', from);
    if (end == std::string_view::npos) end = example.size();
    const std::string_view w = example.substr(from, end - from);
    if (!out.empty()) out += ' ';
    // "vesk", the verb and the flags' names are never values.
    out += word < 2 || w.starts_with("-") ? std::string(w) : commandline::quote(w);
    from = end + 1;
  }
  return out;
}

// Closes the opened file on every way out of the command; a failure to close
// a file that was only read changes nothing of the outcome.
struct closing {
  // Only a reference is held, so this object must be declared after the file it closes; being
  // destroyed in reverse order, it then closes the file while that still exists.
  take::Opened& opened;
  ~closing() { (void)opened.Close(); }
};

}  // namespace

// refusalOf uses the number of the RefusalKind as the index, so the rows must stay in the order of
// the enumeration and a new kind needs its row at the matching place. Row 0 carries no words.
// Where a first text ends in a space, the refused value is appended directly to it. An empty third
// text means that the allowed values come from the refusal itself.
const std::array<refusalWords, 9> refusalSays = {{
    {},
    // NoLayers
    {"corrupt was not told which layers to damage",
     "the layers decide what kind of damage this does, and there is no default because damaging the bytes of a file "
     "and damaging a value in it are different requests",
     "", layersTry},
    // UnknownLayer
    {"this build describes no damage in the layer ",
     "a layer with nothing described in it would order a run that produced nothing while looking as though it had",
     "", layersTry},
    // UnreadableDelimiter
    {"the delimiter has to be one character other than a quote or a line end, and this run was given ",
     "it is the character that separates the fields of one line, both when this reads the file and when it writes "
     "it back, and a quote or a line end already means something there",
     "one character other than a quote or a line end, such as a comma, a semicolon or a tab",
     "vesk corrupt --delimiter ; --layers L2,L3 records.csv"},
    // UnknownManifestForm
    {"this build does not write a manifest in the form ",
     "the manifest is always written as JSON, and this flag asks for an extra form of it beside that one", "",
     "vesk corrupt --manifest gherkin --layers L2,L3 records.csv"},
    // UnreadableShare
    {"the share of rows to damage cannot be read from ",
     "it decides how much of the file is damaged, and a value nobody can read would leave that to a default the run "
     "never mentioned",
     "a percentage, such as 5% or 100%", "vesk corrupt --rows 5% --layers L2,L3 records.csv"},
    // UnknownPerRow
    {"no such setting for how many defects one row carries, ",
     "anything else would be read as one defect per row, so a misspelling would quietly reduce the damage and the "
     "run would still succeed",
     "exactly_one, any", "vesk corrupt --per-row any --layers L2,L3 records.csv"},
    // WouldOverwriteSource
    {"this run would write over the file it is reading, ",
     "a file this run writes, the damaged records or the manifest, would replace the file they were made from, and "
     "nothing could bring it back",
     "an output directory that is not where the source file is", "vesk corrupt --out ./damaged --layers L2,L3 records.csv"},
    // UnknownLocale
    {"this build has no data for the locale ",
     "the locale is written into the manifest as the locale of the data, and a locale this build knows nothing about "
     "would be recorded as though it did",
     "", "vesk corrupt --locale pl-PL --layers L2,L3 records.csv"},
}};

// For an UnknownLayer refusal with the value "L9", what becomes "this build describes no damage in
// the layer L9", and allowed becomes the refusal's own list joined with commas, because that row
// leaves its third text empty.
problem refusalOf(const take::Refusal& r) {
  const refusalWords& w = refusalSays[static_cast<size_t>(r.Kind)];
  problem p;
  p.what = std::string(w.what) + r.Value;
  p.why = w.why;
  p.allowed = w.allowed.empty() ? helpdetail::joined(r.Allowed, ", ") : std::string(w.allowed);
  p.instead = asTyped(w.instead);
  return p;
}

// Builds a new value from the flags on each call, so it is meaningful only after parsing. The
// layers and excluded fields are split into names here. The dry-run switch is not carried over,
// since it chooses a path in corruptFile and is no setting of the damage.
take::Settings takeFlags::settings() const {
  take::Settings st;
  st.Out = out;
  st.Seed = seed;
  st.Layers = take::NamesIn(layers);
  st.Rows = rows;
  st.PerRow = perRow;
  st.ExcludeFields = take::NamesIn(exclude);
  st.Delimiter = delimiter;
  st.Locale = locale;
  st.Overwrite = overwrite;
  st.Manifest = manifest;
  return st;
}

// The initialisers are matched to the members of takeFlags by position. Exchanging two Text lines
// would still compile and would silently swap the meaning of two flags, so keep this order in step
// with the struct. Flags given no default here start without one from take::Defaults.
takeFlags declareCorrupt(flags::Set& set) {
  const take::Settings d = take::Defaults();
  return takeFlags{
      set.Text("out", d.Out),
      set.Text("seed", d.Seed),
      set.Text("layers"),
      set.Text("rows"),
      set.Text("per-row"),
      set.Text("exclude-fields"),
      set.Text("delimiter", d.Delimiter),
      set.Text("locale", d.Locale),
      set.Switch("overwrite"),
      set.Switch("dry-run"),
      set.Text("manifest"),
  };
}

// Expects the full size of the list, not the remainder: with three entries beyond ColumnsListed it
// reports 3, and at or below the limit it says nothing. A dry run writes no manifest, so its
// wording sends the reader to a real run for the names.
void sayHowManyMore(streams& s, int64_t count, std::string_view word, bool dryRun) {
  if (count <= ColumnsListed) return;
  s.detail(counted(count - ColumnsListed, "more " + std::string(word)) +
           " worked out the same way and not named here. " +
           (dryRun ? "Run this without --dry-run and the manifest names every one." : "The manifest names every one."));
}

// Runs before the choice between dry and real run, so both give the same account of the file.
// dryRun changes only the wording about entries that are not listed.
void sayWhatWasWorkedOut(streams& s, const take::Opened& opened, bool dryRun) {
  const dataset::Table table = opened.Table();
  s.note(table.Entity + ": " + counted(table.Rows, "row") + ", " +
         counted(static_cast<int64_t>(table.Columns.size()), "column") + ", nothing declared what any of them holds");

  const auto& findings = opened.Shape().Findings();
  // The list is cut at ColumnsListed, and sayHowManyMore accounts for the rest, so both must use
  // the same limit. The relations below follow the same pattern.
  for (size_t i = 0; i < findings.size() && static_cast<int64_t>(i) < ColumnsListed; ++i) {
    const auto& f = findings[i];
    // A recognised scheme is named in preference to the type, which stands in only when the scheme
    // is empty.
    s.detail(f.Field + " taken for a column of " + (f.Scheme.empty() ? f.Type : f.Scheme) + " values, because " +
             f.Basis);
  }
  sayHowManyMore(s, static_cast<int64_t>(findings.size()), "column", dryRun);

  const auto& relations = opened.Shape().Relations();
  for (size_t i = 0; i < relations.size() && static_cast<int64_t>(i) < ColumnsListed; ++i) {
    const auto& r = relations[i];
    s.detail(r.Field + " taken to agree with " + r.With + " on " + r.Kind + ", because " + r.Basis);
  }
  sayHowManyMore(s, static_cast<int64_t>(relations.size()), "relation", dryRun);

  if (opened.HadByteOrderMark()) {
    s.warn("the source begins with a byte order mark and the output does not. That is a consequence of writing "
           "rather than damage that was ordered, so it is not in the manifest");
  }
  s.detail(std::string(take::WrittenAs));
  s.note("what this mode does not read out of a file is listed in the manifest, and damage needing any of it is "
         "recorded as not applied with the reason");
}

// A name meant to keep a column from damage that names none keeps nothing:
// most likely a misspelling of the column the person meant to protect.
void sayUnmatched(streams& s, const std::vector<std::string>& names, const std::string& path) {
  // This is a warning and not a refusal: corruptFile carries on with the run afterwards.
  for (const auto& name : names) {
    s.warn("--exclude-fields names " + text::Quote(name) + ", which is no column of " + path +
           ", so it keeps nothing from damage. Check the spelling against the file's first line");
  }
}

void sayWhatWouldBeChosen(streams& s, const corrupt::Expected& expected, const take::Settings& settings) {
  // An empty share means the flag was not given, and the default is shown in its place so that the
  // sentence still names a share.
  const std::string share = settings.Rows.empty() ? std::string(defaultShareShown) : settings.Rows;
  s.note("with seed " + settings.Seed + ", a share of " + share + " chooses " + std::to_string(expected.Chosen) +
         " of " + counted(expected.Rows, "row") + " for damage, and a real run would order " +
         counted(expected.Defects, "defect"));
  // The empty file is tested first because nothing can be chosen from it either, and the advice to
  // raise the share would not help there.
  if (expected.Rows == 0) {
    s.warn("this file holds no rows, so there is nothing to damage");
  } else if (expected.Chosen == 0) {
    s.warn("at this share the random pick takes none of these rows, so the damaged copy would be the same as the "
           "file. Raise --rows, up to 100% for every row, or try another --seed");
  }
  // Stands apart from the two cases above, so it can follow either of them or appear alone.
  if (expected.Unpartnered > 0) {
    s.warn(counted(expected.Unpartnered, "defect") +
           " about the integrity of the set would not be ordered, because a table of one row has no second record "
           "for such a defect to span");
  }
}

// Estimates through Plan and leaves the writing to writeDamaged. A failed plan is returned before
// anything of the estimate is printed, and corruptFile turns it into the exit code.
fault::Status sayWhatWouldHappen(streams& s, const take::Opened& opened, const takeFlags& own,
                                 const catalog::Catalog& described) {
  const take::Settings settings = own.settings();
  auto plan = opened.Plan(settings, described);
  if (!plan) return fault::Fail(std::move(plan.error()));
  sayWhatWouldBeChosen(s, plan->Expected, settings);

  const damage::Planned& planned = plan->Planned;
  // Ordered equal to 1 needs its own wording, as only the other case carries a number: 3 gives "3
  // kinds of damage".
  const std::string kinds =
      planned.Ordered == 1 ? std::string("one kind of damage") : std::to_string(planned.Ordered) + " kinds of damage";
  s.note("the policy draws on " + kinds + " in " + own.layers + ", and this build implements " +
         counted(planned.Implemented, "kind") + " of them. " +
         "A real run writes one manifest entry per ordered defect, applied or not");
  for (const auto& layer : planned.ByLayer) {
    s.note("in " + layer.Layer + ": " + counted(layer.Ordered, "kind") + ", of which this build implements " +
           std::to_string(layer.Implemented));
  }
  s.note("a real run would write " + listOf(plan->Writes) + " in " + plan->Out);
  // Names the same directory and files as the line above, together with whether --overwrite was
  // given, since files already there matter to the real run.
  sayWhatIsInTheWay(s, plan->Out, plan->Writes, own.overwrite);
  return {};
}

int writeDamaged(streams& s, take::Opened& opened, const takeFlags& own, const catalog::Catalog& described) {
  // Listening starts right before the write and ends once the outcome is
  // printed, on every way out.
  const std::unique_ptr<halt> stop = watchSignals();
  const take::Settings settings = own.settings();
  auto done = opened.Corrupt(settings, described, *stop, std::chrono::system_clock::now());
  // On failure none of the account below is printed, because done holds no counts or file names
  // then.
  if (!done) return fail(s, done.error());

  sayTidied(s, done->Tidied);
  s.note(listOf(done->Written) + " written to " + done->Out);
  for (const auto& line : summaryOf(done->Counts, own.manifest)) s.note(line);
  // Speaks up only when the counts show nothing ordered and nothing left out, so it does not
  // contradict the summary printed just before.
  sayNothingDamaged(s, done->Counts, "--rows");
  for (const auto& line : oversizeLines(done->Oversized)) s.note(line);
  // Defects that could not be applied and oversized manifests were told as notes, and the run
  // still finishes with codeOK.
  return finish(s, codeOK);
}

// The order matters: the catalogue is loaded first because Check needs it, and both checks pass
// before the file is opened, so a bad setting is refused without reading any data. Refused
// settings leave through usage; failures of loading, opening, planning or writing leave through
// fail.
int corruptFile(streams& s, const std::string& path, const takeFlags& own) {
  auto described = catalogyaml::Load();
  if (!described) return fail(s, described.error());
  const take::Settings settings = own.settings();
  if (const take::Refusal r = take::Check(settings, *described); r.Refused()) return usage(s, refusalOf(r));
  if (const take::Refusal r = take::CheckOutput(path, settings); r.Refused()) return usage(s, refusalOf(r));

  // Signals are watched only from writeDamaged on. Opening and surveying get a stop object of
  // their own, and nothing of the output has been written at this point.
  NeverStops surveying;
  auto opened = take::Open(path, settings, surveying);
  if (!opened) return fail(s, opened.error());
  // Must follow the check above, because a failed open leaves no file to refer to. From here on
  // every return closes the source.
  const closing closeOnTheWayOut{*opened};

  sayWhatWasWorkedOut(s, *opened, own.dryRun);
  sayUnmatched(s, opened->Unmatched(settings), path);
  if (own.dryRun) {
    if (auto ok = sayWhatWouldHappen(s, *opened, own, *described); !ok) return fail(s, ok.error());
    return finish(s, codeOK);
  }
  return writeDamaged(s, *opened, own, *described);
}

int corruptWith(streams& s, parsed<takeFlags>& p) {
  // Two paths are refused just like none, rather than damaging the first and silently ignoring the
  // second.
  if (p.rest.size() != 1) {
    return usage(s, {"corrupt takes one file",
                     "it reads a file of records and writes those records back with damage in them",
                     "one path to a comma separated file", asTyped(layersTry)});
  }
  return corruptFile(s, p.rest.front(), p.own);
}

// The flag descriptions come from the documentation entry with the same name. Without such an
// entry the verb is still built, with an empty list of descriptions.
verb corruptVerb() {
  const commandDoc* doc = nullptr;
  for (const auto& d : commandDocs()) {
    if (d.name == "corrupt") doc = &d;
  }
  // Ties the pieces together: declareCorrupt supplies the flags that corruptWith later receives
  // parsed, along with the remaining words, and the lambda prints the command's help.
  return verbOf<takeFlags>("corrupt", doc != nullptr ? doc->flags : std::vector<flagDoc>{}, declareCorrupt,
                           corruptWith, [](streams& s) { return printCommandHelp(s, "corrupt"); });
}

}  // namespace vesk::cli
