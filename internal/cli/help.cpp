/*
 * Holds the console's help as data and turns it into text. The facts of the build go into a table
 * of command documents, which is filled on first use and then read by the overview, the pages of
 * single commands and the list of names. The render functions only build strings. The functions
 * that take streams emit those strings and pass the exit code through finish, while a request that
 * cannot be answered leaves through usage or fail. A command added to the table therefore shows up
 * in the overview, in the name list and as a page of its own.
 */
#include "internal/cli/help.h"

#include "internal/cli/exitcode.h"

#ifndef VESK_RESPONSE_FORMAT_ADDRESS
#error "VESK_RESPONSE_FORMAT_ADDRESS is a build setting of this module"
#endif

namespace vesk::cli {

using helpdetail::joined;
using helpdetail::padded;

// The static is built on the first call and lives until the program ends, so callers may keep the
// reference. The order of the forms here is the order in which the --manifest text names them.
const helpFacts& buildFacts() {
  // The manifest export and response modules of the damage engine are not
  // part of this build yet; these are the forms and the example they give,
  // and their own answers take this place once they are.
  static const helpFacts facts{
      {"gherkin", "csv", "markdown"},
      {"{\"spec_version\": \"0.2\", \"rows\": [",
       "  {\"row\": 1, \"verdict\": \"rejected\", \"code\": \"ERR_CHECKSUM\"},",
       "  {\"row\": 2, \"verdict\": \"accepted\"}]}"},
      VESK_RESPONSE_FORMAT_ADDRESS,
  };
  return facts;
}

// Takes the forms as an argument so the sentence can be built from other facts than this build's.
// For gherkin, csv and markdown it reads "beside the JSON one: gherkin, csv, markdown. Without it
// only the JSON is written." An empty list would leave nothing between the colon and the full
// stop.
flagDoc manifestFlagDoc(std::span<const std::string> forms) {
  return {"--manifest <form>",
          {"--manifest"},
          "Also write the manifest in this form beside the JSON one: " + joined(forms, ", ") +
              ". Without it only the JSON is written."};
}

// Builds one block of the verify page from three fixed passages with the example and the address
// set between them. The fixed text breaks its own lines, so a reworded passage has to be wrapped
// by hand.
std::string verifyInput(std::span<const std::string> example, std::string_view address) {
  std::string out =
      "The response is a JSON file your own test writes after your application has read the\n"
      "data, with one entry for each row it took or refused. A row is numbered within its\n"
      "table, the first record after the header being 1:\n";
  // Each example line brings its own indent and line break, so the next passage starts on a fresh
  // line whatever the number of lines. With no example the passages simply follow each other.
  for (const auto& line : example) out += "  " + line + "\n";
  out +=
      "A row left out is reported as never answered, which fails the run. A dataset of\n"
      "several tables names the table of each row in \"entity\". The optional code, message,\n"
      "stored and warnings each let the report say more. A UTF-8 byte order mark at the\n"
      "start of the response or of the manifest is passed over. The whole format:\n"
      "  ";
  // The passage before ends in a line break and two blanks, which puts the address on an indented
  // line of its own. Nothing follows it, because the page puts the blank line between blocks.
  out += address;
  return out;
}

namespace {

// Shared by generate and corrupt so both describe the flag in the same words. It is built during
// this file's static initialization, so the documents must not be asked for from a static
// initializer that may run earlier.
const flagDoc kOverwrite{"--overwrite",
                         {"--overwrite"},
                         "Write over files that are already there. Without it an existing file stops the run."};

}  // namespace

// Each entry gives its values by position: name, summary, arguments, description, input paragraph,
// example and flags. An empty input or an empty flag list makes the page leave that block out. The
// order of the entries is the order of the command overview, and the order of the flags is the
// order they are printed in.
std::vector<commandDoc> commandDocsOf(const helpFacts& facts) {
  // Built once and copied into two documents, so generate and corrupt name the same forms.
  const flagDoc manifest = manifestFlagDoc(facts.manifestForms);
  std::vector<commandDoc> docs;
  docs.push_back({
      "generate",
      "Produce the dataset a recipe describes.",
      "<recipe>",
      "Reads a recipe, produces the records it describes and writes them as CSV, as JSON or\n"
      "as SQL statements, beside a note saying what the run made. Nothing appears under its\n"
      "real name until the whole run has succeeded, so a run that fails or is stopped leaves\n"
      "nothing behind.",
      "",
      "vesk generate --out ./data recipe.yaml",
      {
          {"--out <dir>", {"--out"}, "Write the dataset here rather than where the recipe says."},
          {"--seed <text>",
           {"--seed"},
           "Draw from this seed rather than the one in the recipe. The same seed gives the same data."},
          {"--format <name>", {"--format"}, "Write csv, json or sql rather than the format the recipe asks for."},
          {"--dialect <name>",
           {"--dialect"},
           "Write sql for postgresql, mysql, sqlserver or sqlite. sql needs one, from here or from the recipe."},
          manifest,
          kOverwrite,
          {"--dry-run", {"--dry-run"}, "Say what would be produced and write nothing."},
      },
  });
  // The one document with an input paragraph, and the only one that needs the response example and
  // the address. It has no flags of its own, so its page shows just the flags of the tool.
  docs.push_back({
      "verify",
      "Compare a manifest against what your application did.",
      "<manifest> <response>",
      "Reads the manifest a run wrote and a record of what your application did with that\n"
      "data, and reports where the two disagree. It is the only command that fails because\n"
      "of your application rather than because of itself.",
      verifyInput(facts.responseExample, facts.responseFormatAddress),
      "vesk verify expectation-manifest.json response.json",
      {},
  });
  docs.push_back({
      "corrupt",
      "Damage a file this tool did not make.",
      "<file>",
      "Reads a comma separated file, works out what its columns hold by looking at the values,\n"
      "and writes them back with damage in them beside a manifest saying what should happen to\n"
      "each one. What could not be worked out is listed rather than guessed.",
      "",
      "vesk corrupt --layers L2,L3 --rows 5% contacts.csv",
      {
          {"--layers <list>",
           {"--layers"},
           "Which lines of defence to attack, such as L2,L3. Required, because there is no safe default."},
          {"--rows <share>", {"--rows"}, "The share of rows to damage, such as 5%. Defaults to 5%."},
          {"--out <dir>",
           {"--out"},
           "Write the damaged file and the manifest here. Defaults to the current directory."},
          {"--seed <text>",
           {"--seed"},
           "Draw from this seed. The same seed and the same file give the same damage."},
          {"--delimiter <char>",
           {"--delimiter"},
           "The character between fields, for reading and for writing back. Defaults to a comma."},
          {"--per-row <how>", {"--per-row"}, "exactly_one or any, for how many defects one damaged row carries."},
          {"--exclude-fields <list>", {"--exclude-fields"}, "Columns to leave alone, whatever the layers say."},
          {"--locale <name>",
           {"--locale"},
           "Which locale's damage is available. It does not decide what the columns hold, the values do. A locale "
           "this build has no data for is refused."},
          manifest,
          kOverwrite,
          {"--dry-run", {"--dry-run"}, "Say what was worked out and what would be damaged, and write nothing."},
      },
  });
  docs.push_back({
      "validate",
      "Read a recipe and report every problem it has.",
      "<recipe>",
      "Reports every problem at once rather than stopping at the first, and lists separately\n"
      "what it did not check. A recipe that passes says what would be generated, not that the\n"
      "data exists.",
      "",
      "vesk validate --json recipe.yaml",
      {},
  });
  docs.push_back({
      "quick",
      "Produce values, with no recipe and nothing written.",
      "<generator>",
      "Writes values of the kind named, one to a line, and nothing else. It is the only\n"
      "command whose runs differ from each other: without a seed it draws a new one every\n"
      "time, so asking twice gives different values, and naming a seed makes it repeatable.",
      "",
      "vesk quick pesel --count 10 --gender female",
      {
          {"--count <number>",
           {"--count"},
           "How many values to produce, one to a line. They are drawn rather than dealt, so with a short list of "
           "data behind them some may repeat."},
          {"--locale <name>",
           {"--locale"},
           "Which locale to draw from. A generator that has no data for it is refused with the reason."},
          {"--seed <text>",
           {"--seed"},
           "Draw from this seed. Without it a fresh one is drawn and named on the log channel."},
          {"--gender <female|male>",
           {"--gender"},
           "The gender the value has to agree with. Refused for a generator that takes no account of it."},
          {"--birth-date <YYYY-MM-DD>",
           {"--birth-date"},
           "The date of birth the value has to agree with. Refused for a generator that takes no account of it."},
          {"--pattern <pattern>",
           {"--pattern"},
           "The shape of a SKU: # for a digit, ? for a capital letter, * for either, anything else as written, such "
           "as \"PL-?" "?-####\". Quote it, because a shell reads # ? and *. It is not a regular expression. Refused "
           "for a generator that takes no pattern."},
      },
  });
  // The help command is documented like the others, so "vesk help help" works and the name appears
  // in the overview. The square brackets mark its argument as optional.
  docs.push_back({
      "help",
      "Print this text, the help of one command, or what this build can generate.",
      "[command|generators]",
      "With nothing after it, it prints what vesk --help prints. A command named after it is\n"
      "described on its own, with the flags it takes. The word generators lists every value\n"
      "this build can fill a field with and says where each one can be produced.",
      "",
      "vesk help generators",
      {},
  });
  return docs;
}

// The vector is never changed after it is filled, so pointers and references into it stay valid
// until the program ends. documentOf relies on that.
const std::vector<commandDoc>& commandDocs() {
  static const std::vector<commandDoc> docs = commandDocsOf(buildFacts());
  return docs;
}

// Sorts a fresh copy of the names and leaves the documents in their own order. The result is
// corrupt, generate, help, quick, validate, verify.
std::vector<std::string> documentedCommands() {
  std::vector<std::string> names;
  for (const auto& d : commandDocs()) names.push_back(d.name);
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// Compares the exact bytes, so "GENERATE" finds nothing. An unknown name gives nullptr, which
// callers must check.
const commandDoc* documentOf(std::string_view name) {
  for (const auto& d : commandDocs()) {
    if (d.name == name) return &d;
  }
  return nullptr;
}

// The left column of the overview, such as "generate <recipe>". Measuring and printing both use
// it, so the width cannot drift from the text.
std::string entryOf(const commandDoc& d) { return d.name + " " + d.arguments; }

}  // namespace

// The first pass finds the widest entry, the second pads the others to it. The widest is "verify
// <manifest> <response>" with 28 characters, so each summary starts after 2 + 28 + 3 = 33 columns.
std::string renderCommands() {
  size_t width = 0;
  for (const auto& d : commandDocs()) width = std::max(width, text::CountRunes(entryOf(d)));
  std::string out = "Commands:";
  for (const auto& d : commandDocs()) out += "\n  " + padded(entryOf(d), width) + "   " + d.summary;
  out +=
      "\n\n  A run writes nothing until it has succeeded, so a run that fails or is\n  stopped leaves the output "
      "directory as it found it, and an existing file\n  stops the run rather than being overwritten.";
  return out;
}

// Aligns the descriptions within this one list, so two lists on a page may have different column
// widths. Widths are code points, the same measure padded uses. An empty list gives the heading
// alone, and there is no closing line break.
std::string renderFlagList(std::string_view heading, std::span<const flagDoc> docs) {
  size_t width = 0;
  for (const auto& d : docs) width = std::max(width, text::CountRunes(d.shown));
  std::string out(heading);
  for (const auto& d : docs) out += "\n  " + padded(d.shown, width) + "   " + d.what;
  return out;
}

// Gives "generate [flags] <recipe>" for a command with flags of its own and "verify <manifest>
// <response>" for one without. The flags of the tool do not count towards "[flags]".
std::string usageLine(const commandDoc& doc) {
  std::string out = doc.name;
  if (!doc.flags.empty()) out += " [flags]";
  if (!doc.arguments.empty()) out += " " + doc.arguments;
  return out;
}

std::string renderCommandHelp(const commandDoc& doc) {
  std::vector<std::string> blocks = {doc.summary, doc.what};
  // An empty block must not be pushed, because joined would still put a separator on both sides of
  // it and leave a gap of three blank lines.
  if (!doc.input.empty()) blocks.push_back(doc.input);
  blocks.push_back("Usage:\n  vesk " + usageLine(doc));
  blocks.push_back("Example:\n  " + doc.example);
  if (!doc.flags.empty()) blocks.push_back(renderFlagList("Flags of " + doc.name + ":", doc.flags));
  blocks.push_back(renderFlagList("Flags of the tool, accepted before or after the command:", crossCuttingFlagDocs()));
  return joined(blocks, "\n\n");
}

// Joins the blocks with one blank line between them and adds no line break at the end. The
// commands, flags and exit codes come from their own tables, while the examples are written out
// here and have to be kept in step by hand.
std::string renderHelp() {
  const std::vector<std::string> blocks = {
      "vesk produces test data together with a manifest that says how the system under test should react to it.",
      "Examples:\n"
      "  vesk quick pesel\n"
      "      Produce one valid value and nothing else. The shortest thing this\n"
      "      tool does, and the only one whose runs differ from each other.\n"
      "\n"
      "  vesk generate recipe.yaml\n"
      "      Produce the dataset the recipe describes and write it beside a note\n"
      "      saying what the run made.\n"
      "\n"
      "  vesk validate recipe.yaml\n"
      "      Read a recipe and report every problem it has, all of them at once.\n"
      "\n"
      "  vesk corrupt --layers L2,L3 contacts.csv\n"
      "      Damage a file this tool did not make, and say beside it what should\n"
      "      happen to every defect.",
      "Usage:\n  vesk <command> [arguments]\n  vesk --version\n  vesk --license",
      renderCommands(),
      renderFlagList("Flags:", flagDocs()),
      "Channels:\n"
      "  Data goes to standard output. The log goes to standard error. A run that\n"
      "  fails writes nothing to standard output.",
      "Exit codes:\n" + renderExitCodes(),
  };
  return joined(blocks, "\n\n");
}

// Emits only and reports no exit code, so the caller still has to call finish, as answerHelp does.
void printHelp(streams& s) { s.emit(renderHelp()); }

// The name comes from a command's row and not from the user, so an unknown one is reported as a
// runtime fault instead of a usage refusal with suggestions.
int printCommandHelp(streams& s, std::string_view name) {
  const commandDoc* doc = documentOf(name);
  // Only rows of documented commands ask for their help.
  if (doc == nullptr) return fail(s, fault::New(fault::Kind::Runtime, "no document for the command " + std::string(name)));
  s.emit(renderCommandHelp(*doc));
  return finish(s, codeOK);
}

// The number of subjects is checked before any name is looked up, so "help nope generate x" is
// refused for having three subjects and not for the unknown "nope".
int answerHelp(streams& s, std::span<const std::string> subjects) {
  if (subjects.empty()) {
    printHelp(s);
    return finish(s, codeOK);
  }
  if (subjects.size() > 1) {
    return usage(s, {"help describes one command at a time", "each command has its own flags and its own answer",
                     "one command name, or nothing at all", "vesk help " + subjects[0]});
  }
  const std::string& subject = subjects[0];
  // Tested before the documents, so this word means the list even if a command of the same name
  // were added.
  if (subject == "generators") {
    s.emit(renderGenerators());
    return finish(s, codeOK);
  }
  if (const commandDoc* doc = documentOf(subject)) {
    s.emit(renderCommandHelp(*doc));
    return finish(s, codeOK);
  }
  // The extra word is appended after the sorting and so stands last in the allowed list. The same
  // list feeds the search for a near name, which lets "Generators" lead to "vesk help generators".
  std::vector<std::string> words = documentedCommands();
  words.emplace_back("generators");
  problem p{"no help for " + subject,
            "help describes a command this build has, or the generators it can fill a field with",
            joined(words, ", "), "vesk help"};
  // Without a near name the suggestion stays the plain "vesk help". "genrate" turns it into "vesk
  // help generate", while "frobnicate" leaves it alone.
  if (const std::string near = nearestOf(subject, words); !near.empty()) p.instead = "vesk help " + near;
  return usage(s, p);
}

int helpWith(streams& s, parsed<noFlags>& p) { return answerHelp(s, p.rest); }

// Ties the command to its parts: no flags of its own, helpWith to run it, its own page for -h, and
// a last function that works out what to suggest instead.
verb helpVerb() {
  return verbOf<noFlags>(
      "help", {}, noOwnFlags, helpWith, [](streams& s) { return printCommandHelp(s, "help"); },
      [](const flags::Set& set, std::span<const std::string> arguments) {
        // These are the command names alone, without the word generators that answerHelp adds to
        // its list.
        const std::vector<std::string> known = documentedCommands();
        return helpInsteadOf(set, arguments, known);
      });
}

}  // namespace vesk::cli
