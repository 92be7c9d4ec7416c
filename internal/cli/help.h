// The console's own documentation: one document per command, the general
// help, the help of one command and the list of generators. Everything here
// goes to the data stream.
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/cli/commands.h"
#include "internal/text/text.h"

namespace vesk::cli {

// What the help completes at start from the damage engine: the names of the
// manifest export forms in their order, the lines of an example response
// record, and where the response format is described.
struct helpFacts {
  std::vector<std::string> manifestForms;
  std::vector<std::string> responseExample;
  std::string responseFormatAddress;
};

// This build's facts.
const helpFacts& buildFacts();

// "--manifest <form>", naming the forms.
flagDoc manifestFlagDoc(std::span<const std::string> forms);
// The input paragraph of verify around the example lines and the address.
std::string verifyInput(std::span<const std::string> example, std::string_view address);
// The six documents completed from the facts, in their fixed order.
std::vector<commandDoc> commandDocsOf(const helpFacts& facts);
// The documents of this build, filled once.
const std::vector<commandDoc>& commandDocs();
// The document names sorted by bytes.
std::vector<std::string> documentedCommands();

std::string renderCommands();
std::string renderFlagList(std::string_view heading, std::span<const flagDoc> docs);
std::string usageLine(const commandDoc& doc);
std::string renderCommandHelp(const commandDoc& doc);
std::string renderHelp();

void printHelp(streams& s);
// For a command's own -h/--help.
int printCommandHelp(streams& s, std::string_view name);
int answerHelp(streams& s, std::span<const std::string> subjects);
int helpWith(streams& s, parsed<noFlags>& p);
// The row of the help command.
verb helpVerb();

// The generator list of this build: an "en-US" source and the locales with
// word lists.
std::string renderGenerators();

namespace helpdetail {
// "%-*s": the text padded on the right with blanks to width code points.
inline std::string padded(std::string_view s, size_t width) {
  std::string out(s);
  const size_t n = text::CountRunes(s);
  if (n < width) out.append(width - n, ' ');
  return out;
}
inline std::string joined(std::span<const std::string> items, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += sep;
    out += items[i];
  }
  return out;
}
}  // namespace helpdetail

// The type a generator fills, then the scheme behind it and the countries it
// is limited to. Written over any source that answers the registry's
// questions, so the layout can be tried with a source of one's own.
template <class Source>
std::string producedBy(const Source& src, std::string_view generator) {
  std::string out = src.TypeOf(generator).value_or("");
  if (const auto scheme = src.ProviderOf(generator)) {
    out += " (" + *scheme;
    const std::vector<std::string> countries = src.CountriesOf(generator);
    if (!countries.empty()) out += ", " + helpdetail::joined(countries, ", ") + " only";
    out += ")";
  }
  return out;
}

template <class Source>
std::string renderGeneratorsOf(const Source& src, std::span<const std::string> locales) {
  using helpdetail::padded;
  std::vector<std::string> names = src.Names();
  std::sort(names.begin(), names.end());
  std::vector<std::string> produced;
  size_t nameWidth = 0, producedWidth = 0;
  for (const auto& n : names) {
    produced.push_back(producedBy(src, n));
    nameWidth = std::max(nameWidth, text::CountRunes(n));
    producedWidth = std::max(producedWidth, text::CountRunes(produced.back()));
  }
  std::string table = "  " + padded("generator", nameWidth) + "   " + padded("produces", producedWidth);
  for (const auto& l : locales) table += "   " + l;
  std::vector<std::string> unavailable;
  for (size_t i = 0; i < names.size(); ++i) {
    std::string line = "  " + padded(names[i], nameWidth) + "   " + padded(produced[i], producedWidth);
    for (const auto& l : locales) {
      const auto judged = src.CanProduce(names[i], l);
      line += "   " + padded(judged.Yes ? "yes" : "no", text::CountRunes(l));
      if (!judged.Yes) unavailable.push_back("  " + names[i] + " in " + l + ": " + judged.Reason);
    }
    line.erase(line.find_last_not_of(' ') + 1);
    table += "\n" + line;
  }
  std::string out =
      "Generators this build can fill a field with.\nA recipe names one like this:   pesel: { generator: pesel }\n\n" +
      table +
      "\n\nThe columns are the locales this build carries word lists for. A recipe may name\nanother one, and then "
      "only the generators that need no list can be filled.";
  if (!unavailable.empty()) {
    out += "\n\nWhere a column says no, this build has nothing to draw from:\n" + helpdetail::joined(unavailable, "\n");
  }
  return out;
}

}  // namespace vesk::cli
