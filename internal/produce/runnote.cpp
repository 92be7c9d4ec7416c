/*
 * Builds the run note as a plain value and then writes it out. Tables, NotDone and Overridden turn
 * the plan, the recipe's unchecked settings and the overrides into lists, noteOf joins them with
 * the version set and the recipe's own values, and encodeRunNote turns the result into JSON text.
 * writeRunNote runs that chain and puts the text into the file set. Encoding comes before the file
 * is created, so a note that cannot be encoded claims no name in the set.
 */
#include "internal/produce/runnote.h"

#include "internal/adapter/json/writer.h"
#include "internal/version/version.h"

namespace vesk::produce {

// Keeps the plan's order. The braces fill NoteTable by position, so a member moved in that struct
// must move here too.
std::vector<NoteTable> Tables(const generate::Plan& plan) {
  std::vector<NoteTable> tables;
  tables.reserve(plan.Entities.size());
  for (const auto& t : plan.Entities) tables.push_back({t.Entity, t.Rows, t.Columns, t.Parent});
  return tables;
}

std::vector<NoteEntry> NotDone(const generate::Plan& plan, const std::vector<recipe::Unchecked>& unchecked) {
  std::vector<NoteEntry> entries;
  entries.reserve(plan.Notes.size() + unchecked.size());
  for (const auto& n : plan.Notes) entries.push_back({n.Where, n.What});
  for (const auto& u : unchecked) entries.push_back({u.Where, u.What + " - " + u.Reason});
  return entries;
}

std::vector<Override> Overridden(const std::vector<Override>& applied) { return applied; }

RunNote noteOf(const recipe::Recipe& rec, const generate::Plan& plan, const std::vector<Override>& applied) {
  // Read once, so the four version members come from the same set.
  const version::Set v = version::Current();
  RunNote note;
  note.Tool = v.Tool;
  note.Catalog = v.Catalog;
  note.Manifest = v.Manifest;
  note.RecipeVersion = v.Recipe;
  note.Seed = rec.Seed;
  note.Locale = rec.Locale;
  note.Tag = rec.Tag;
  note.Tables = Tables(plan);
  note.NotDone = NotDone(plan, rec.Unchecked);
  note.Overrides = Overridden(applied);
  note.SyntheticData = std::string(SyntheticText);
  return note;
}

fault::Result<std::string> encodeRunNote(const RunNote& note) {
  // The order of the calls below is the order of the members in the file. No call is checked on
  // its own; the writer's status is asked once at the end.
  json::Writer w(json::Style::Document, json::Layout{"", "  "});
  auto member = [&](std::string_view key, std::string_view value) {
    w.Key(key);
    w.String(value);
  };
  w.BeginObject();
  member("tool_version", note.Tool);
  member("catalog_version", note.Catalog);
  member("manifest_version", note.Manifest);
  member("recipe_schema_version", note.RecipeVersion);
  member("seed", note.Seed);
  member("locale", note.Locale);
  // An empty tag leaves no key at all, while an empty locale above is still written as "".
  if (!note.Tag.empty()) member("tag", note.Tag);

  w.Key("tables");
  w.BeginArray();
  for (const auto& t : note.Tables) {
    w.BeginObject();
    member("entity", t.Entity);
    w.Key("rows");
    w.Int(t.Rows);
    w.Key("columns");
    w.BeginArray();
    for (const auto& c : t.Columns) w.String(c);
    w.EndArray();
    if (!t.Parent.empty()) member("parent", t.Parent);
    w.EndObject();
  }
  w.EndArray();

  // Opened and closed even with no entries, so a reader finds an empty list rather than a missing
  // key.
  w.Key("not_done");
  w.BeginArray();
  for (const auto& e : note.NotDone) {
    w.BeginObject();
    member("where", e.Where);
    member("what", e.What);
    w.EndObject();
  }
  w.EndArray();

  w.Key("overrides");
  w.BeginArray();
  for (const auto& o : note.Overrides) {
    w.BeginObject();
    member("setting", o.Setting);
    member("from_recipe", o.FromRecipe);
    member("from_flag", o.FromFlag);
    w.EndObject();
  }
  w.EndArray();

  member("synthetic_data", note.SyntheticData);
  w.EndObject();

  // Must come before Take, so that text cut off by a failed call is not handed out as a note.
  if (!w.status())
    return fault::Fail(fault::Wrap(fault::Kind::Runtime, w.status().error(), "cannot write the run note"));
  return w.Take();
}

fault::Status writeRunNote(store::Set& files, const recipe::Recipe& rec, const generate::Plan& plan,
                           const std::vector<Override>& applied) {
  auto encoded = encodeRunNote(noteOf(rec, plan, applied));
  if (!encoded) return fault::Fail(std::move(encoded.error()));
  // Added before the write, so the size compared below counts the line feed as well.
  encoded->push_back('\n');

  auto file = files.Create(RunNoteName);
  if (!file) return fault::Fail(std::move(file.error()));
  auto wrote = (*file)->Write(*encoded);
  if (!wrote) return fault::Fail(fault::Wrap(fault::Kind::IO, std::move(wrote.error()), "cannot write the run note"));
  // A write can succeed and still take fewer bytes than given: 512 taken of 900 is reported as an
  // IO failure, not as a finished note.
  if (*wrote != encoded->size()) {
    return fault::Fail(fault::Wrap(fault::Kind::IO, fault::Plain("short write"), "cannot write the run note"));
  }
  return {};
}

}  // namespace vesk::produce
