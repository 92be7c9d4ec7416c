// The run note: "run-note.json", the last file of every generation run,
// saying which build wrote the data, from which seed and locale, which tables
// it holds, what the run left undone, what was replaced from outside the
// recipe, and that every value is synthetic.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/store/store.h"
#include "internal/app/generate/ports.h"
#include "internal/domain/recipe/recipe.h"
#include "internal/fault/fault.h"
#include "internal/produce/produce.h"

namespace vesk::produce {

inline constexpr std::string_view RunNoteName = "run-note.json";

inline constexpr std::string_view SyntheticText =
    "Every value this tool produces is synthetic and is generated for testing. Names, addresses, identifiers "
    "and account numbers do not describe anybody. Where a value resembles a real person, company or "
    "institution, that is a coincidence of arithmetic rather than a record of anything, and it must not be "
    "treated as one.";

// One planned table: "entity", "rows", "columns", and "parent" when it has one.
struct NoteTable {
  std::string Entity;
  int64_t Rows = 0;
  std::vector<std::string> Columns;  // without the parent column
  std::string Parent;                // empty for a root table
  bool operator==(const NoteTable&) const = default;
};

// Something the run left undone: "where", "what".
struct NoteEntry {
  std::string Where;
  std::string What;
  bool operator==(const NoteEntry&) const = default;
};

struct RunNote {
  std::string Tool;
  std::string Catalog;
  std::string Manifest;
  std::string RecipeVersion;
  std::string Seed;
  std::string Locale;
  std::string Tag;  // left out of the file when empty
  std::vector<NoteTable> Tables;
  std::vector<NoteEntry> NotDone;
  std::vector<Override> Overrides;
  std::string SyntheticData;
};

std::vector<NoteTable> Tables(const generate::Plan& plan);
// The plan's notes, then each unchecked setting as what + " - " + reason.
std::vector<NoteEntry> NotDone(const generate::Plan& plan, const std::vector<recipe::Unchecked>& unchecked);
std::vector<Override> Overridden(const std::vector<Override>& applied);

// The note of a run of the recipe and plan with those overrides.
RunNote noteOf(const recipe::Recipe& rec, const generate::Plan& plan, const std::vector<Override>& applied);

// The indented document, without the final line feed.
fault::Result<std::string> encodeRunNote(const RunNote& note);

// Creates "run-note.json" in the set and writes the note and one line feed;
// the set's commit closes it.
fault::Status writeRunNote(store::Set& files, const recipe::Recipe& rec, const generate::Plan& plan,
                           const std::vector<Override>& applied);

}  // namespace vesk::produce
