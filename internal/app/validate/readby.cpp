/*
 * Turns the reader's provisional notes on generator settings into settled ones, in two passes. The
 * first walks the fields and records, under each setting's shortened place, a reason or an empty
 * string, and adds a problem when a taken setting's value is refused. The second looks each note
 * up in that map and drops, rewrites or keeps it. Places must be spelled as the reader spells
 * them, or a note passes through unsettled.
 */
#include "internal/app/validate/readby.h"

#include <algorithm>
#include <array>
#include <map>

#include "internal/fault/fault.h"

namespace vesk::validate {
namespace {

// The keys of a field, in the order the reader lists them: a setting note's
// tail names them because a misspelt field key is read as a setting.
constexpr std::array<std::string_view, 11> fieldKeys = {
    "type",       "generator", "expression", "unique",    "required", "max_length",
    "counted_in", "empty",     "values",     "min_value", "max_value"};

// A template because it joins both the string_view array of field keys and a vector of setting
// names.
template <class Words>
std::string joined(const Words& words) {
  std::string out;
  for (const auto& w : words) {
    if (!out.empty()) out += ", ";
    out += w;
  }
  return out;
}

std::string tail() { return ". A misspelling of " + joined(fieldKeys) + " also lands here"; }

}  // namespace

std::string notTaken(std::string_view generator, const std::vector<std::string>& taken) {
  // Tested first, because a field without a generator also has an empty taken list and would
  // otherwise get a reason with no subject.
  if (generator.empty()) return "a field without a generator takes no settings" + tail();
  if (!taken.empty()) return std::string(generator) + " takes only " + joined(taken) + tail();
  return std::string(generator) + " takes no settings" + tail();
}

recipeyaml::Result ReadBy(recipeyaml::Result read, const Settings& settings) {
  std::vector<recipe::Problem> problems = std::move(read.Problems);
  // Place of a setting to its settled reason; empty drops the note.
  std::map<std::string, std::string, std::less<>> settled;

  for (const auto& e : read.Recipe.Entities) {
    for (const auto& f : e.Fields) {
      std::vector<std::string> taken;
      if (!f.Generator.empty()) taken = settings.SettingsOf(f.Generator);
      for (const auto& p : f.Parameters) {
        const std::string full = "entities." + e.Name + ".fields." + f.Name + "." + p.Name;
        // Notes carry the shortened place and Lines is keyed by the full one, so both spellings
        // are needed.
        std::string place = fault::Shorten(full);
        if (std::find(taken.begin(), taken.end(), p.Name) == taken.end()) {
          settled.insert_or_assign(std::move(place), notTaken(f.Generator, taken));
          continue;
        }
        // Copied, not moved, since a refused value below still needs the place for its problem.
        settled.insert_or_assign(place, std::string());
        auto checked = settings.CheckSetting(f.Generator, p.Name, p.Value);
        if (checked) continue;
        const auto line = read.Lines.find(full);
        problems.push_back({std::move(place), fault::Shorten(checked.error().Text()), "",
                            fault::Shorten(fault::InsteadOf(checked.error())),
                            line == read.Lines.end() ? 0 : line->second});
      }
    }
  }

  std::vector<recipe::Unchecked> notes;
  notes.reserve(read.Unchecked.size());
  for (const auto& n : read.Unchecked) {
    const auto it = settled.find(n.Where);
    // A note whose place is no setting's, such as one about an expression, is kept as the reader
    // wrote it.
    if (it == settled.end()) {
      notes.push_back(n);
    } else if (!it->second.empty()) {
      notes.push_back({n.Where, n.What, fault::Shorten(it->second)});
    }
  }
  // Refusals were appended at the end, so the list needs sorting again.
  recipe::SortProblems(problems);

  recipeyaml::Result out;
  out.Recipe = std::move(read.Recipe);
  out.Recipe.Unchecked = notes;
  out.Problems = std::move(problems);
  out.Unchecked = std::move(notes);
  out.Lines = std::move(read.Lines);
  return out;
}

}  // namespace vesk::validate
