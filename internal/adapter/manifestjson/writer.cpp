/*
 * Turns manifest records into one JSON document that is written piece by piece. New lays down the
 * opening, Add passes each defect through defectOf and encodeDefect into the shared json::Writer,
 * and Finish closes the list and appends the envelope that runOf and encodeRun build in memory.
 * The conversions turn flag-and-value pairs into optionals, and the encoders then decide which
 * keys are left out. Add and Finish share the kept error, the entry count and the set of entity
 * names, so New, the Adds and Finish must run in that order.
 */
#include "internal/adapter/manifestjson/writer.h"

#include <utility>

namespace vesk::manifestjson {
namespace {

// The separators in Add and Finish spell out their spaces by hand, so a change of this width has
// to be carried into them too.
constexpr std::string_view kIndent = "  ";

void member(json::Writer& to, std::string_view key, std::string_view value) {
  to.Key(key);
  to.String(value);
}

// An empty text drops the key altogether, so this fits only members where empty and absent mean
// the same. Where an empty text says something, as in value_after, the caller uses member.
void memberIfAny(json::Writer& to, std::string_view key, std::string_view value) {
  if (!value.empty()) member(to, key, value);
}

void member(json::Writer& to, std::string_view key, int64_t value) {
  to.Key(key);
  to.Int(value);
}

// A member holding an array, each element written by `each`.
template <class Items, class Each>
void array(json::Writer& to, std::string_view key, const Items& items, Each each) {
  // No items still gives the key with an empty list; a caller that wants the key gone tests for
  // emptiness first.
  to.Key(key);
  to.BeginArray();
  for (const auto& item : items) each(item);
  to.EndArray();
}

// Row 0 stands for no row and is left out, while a byte offset of 0 is a real position and is
// written, because the optional and not the number is tested. Related locations go through this
// same function, so they follow the same rules at every depth.
void encodeLocation(json::Writer& to, const locationDocument& l) {
  to.BeginObject();
  memberIfAny(to, "entity", l.Entity);
  if (l.Row != 0) member(to, "row", l.Row);
  memberIfAny(to, "field", l.Field);
  memberIfAny(to, "path", l.Path);
  if (l.ByteOffset) member(to, "byte_offset", *l.ByteOffset);
  if (!l.Related.empty()) array(to, "related", l.Related, [&](const locationDocument& r) { encodeLocation(to, r); });
  to.EndObject();
}

// columns and not_inferred appear even when empty; relations is the one list that disappears.
void encodeInference(json::Writer& to, const inferenceDocument& i) {
  to.BeginObject();
  member(to, "method", i.Method);
  array(to, "columns", i.Columns, [&](const inferredColumnDocument& c) {
    to.BeginObject();
    member(to, "field", c.Field);
    member(to, "type", c.Type);
    memberIfAny(to, "numbering_scheme", c.Scheme);
    member(to, "basis", c.Basis);
    to.EndObject();
  });
  if (!i.Relations.empty()) {
    array(to, "relations", i.Relations, [&](const inferredRelationDocument& r) {
      to.BeginObject();
      member(to, "field", r.Field);
      member(to, "with", r.With);
      member(to, "kind", r.Kind);
      member(to, "basis", r.Basis);
      to.EndObject();
    });
  }
  array(to, "not_inferred", i.NotInferred, [&](const std::string& n) { to.String(n); });
  member(to, "columns_total", i.ColumnsTotal);
  to.EndObject();
}

// Gives the kept error as the result of an operation, or success when there is none.
fault::Status held(const std::optional<fault::Error>& err) {
  if (err) return fault::Fail(*err);
  return {};
}

}  // namespace

std::string mustEncode(std::string_view value) { return json::Quoted(value, json::Style::Document); }

namespace detail {

locationDocument locationOf(const manifest::Location& l) {
  locationDocument d;
  d.Entity = l.Entity;
  d.Row = l.Row;
  d.Field = l.Field;
  d.Path = l.Path;
  // The flag decides, not the number, so an offset of 0 at the start of a file survives into the
  // document.
  if (l.HasByteOffset) d.ByteOffset = l.ByteOffset;
  d.Related.reserve(l.Related.size());
  for (const auto& r : l.Related) d.Related.push_back(locationOf(r));
  return d;
}

defectDocument defectOf(const manifest::Defect& d) {
  defectDocument doc;
  doc.ID = d.ID;
  doc.Location = locationOf(d.Location);
  doc.Mutator = d.Mutator;
  doc.Layer = d.Layer;
  doc.Applied = d.Applied;
  doc.Expectation = d.Expectation;
  doc.Confidence = d.Confidence;
  doc.Rationale = d.Rationale;
  doc.FailureReason = d.FailureReason;
  doc.FailureKind = d.FailureKind.Text();
  // An applied change that emptied a value has the flag set and an empty text, giving
  // "value_after":"". With the flag clear the optional stays unset and encodeDefect writes no key,
  // whatever text the record holds.
  if (d.HasValueBefore) doc.ValueBefore = d.ValueBefore;
  if (d.HasValueAfter) doc.ValueAfter = d.ValueAfter;
  if (d.Profile) doc.Profile = profileDocument{d.Profile->Code, d.Profile->HTTPStatus, d.Profile->Field};
  return doc;
}

// No inference stays no inference, and encodeRun then leaves out schema_inference.
std::optional<inferenceDocument> inferenceOf(const std::optional<manifest::Inference>& inference) {
  if (!inference) return std::nullopt;
  inferenceDocument doc;
  doc.Method = inference->Method;
  doc.NotInferred = inference->NotInferred;
  doc.ColumnsTotal = inference->ColumnsTotal;
  for (const auto& c : inference->Columns) doc.Columns.push_back({c.Field, c.Type, c.Scheme, c.Basis});
  for (const auto& r : inference->Relations) doc.Relations.push_back({r.Field, r.With, r.Kind, r.Basis});
  return doc;
}

// The two defect counts are the caller's; the run record supplies the rest.
runDocument runOf(const manifest::Run& run, int64_t requested, int64_t applied) {
  runDocument doc;
  doc.GeneratedAt = run.GeneratedAt;
  doc.Seed = run.Seed;
  doc.Locale = run.Locale;
  doc.CatalogVersion = run.CatalogVersion;
  doc.Recipe = run.Recipe;
  doc.Policy = run.Policy;
  doc.Tag = run.Tag;
  doc.Source = run.Source;
  doc.Inference = inferenceOf(run.Inference);
  doc.RowsTotal = run.RowsTotal;
  doc.RowsMutated = run.RowsMutated;
  doc.DefectsRequested = requested;
  doc.DefectsApplied = applied;
  doc.Entities.reserve(run.Entities.size());
  for (const auto& e : run.Entities) doc.Entities.push_back({e.Name, e.Rows});
  return doc;
}

// The order of the calls is the order of the keys in the file, and the fixture test compares
// bytes, so moving a line here changes the format.
void encodeDefect(json::Writer& to, const defectDocument& d) {
  to.BeginObject();
  member(to, "id", d.ID);
  to.Key("location");
  encodeLocation(to, d.Location);
  member(to, "mutator", d.Mutator);
  member(to, "layer", d.Layer);
  to.Key("applied");
  to.Bool(d.Applied);
  if (d.ValueBefore) member(to, "value_before", *d.ValueBefore);
  if (d.ValueAfter) member(to, "value_after", *d.ValueAfter);
  member(to, "expectation", d.Expectation);
  member(to, "confidence", d.Confidence);
  member(to, "rationale", d.Rationale);
  memberIfAny(to, "failure_reason", d.FailureReason);
  memberIfAny(to, "failure_kind", d.FailureKind);
  // A profile whose three fields are all empty or zero is still written, as an empty object.
  if (d.Profile) {
    to.Key("profile");
    to.BeginObject();
    memberIfAny(to, "code", d.Profile->Code);
    if (d.Profile->HTTPStatus != 0) member(to, "http_status", d.Profile->HTTPStatus);
    memberIfAny(to, "field", d.Profile->Field);
    to.EndObject();
  }
  to.EndObject();
}

std::string encodeRun(const runDocument& run) {
  // The prefix shifts every line after the first, so the envelope sits under its key in the outer
  // object: its members start at four spaces, two of prefix and two of indent, and its closing
  // brace at two.
  json::Writer to(json::Style::Document, {.prefix = std::string(kIndent), .indent = std::string(kIndent)});
  to.BeginObject();
  member(to, "generated_at", run.GeneratedAt);
  member(to, "seed", run.Seed);
  member(to, "locale", run.Locale);
  member(to, "catalog_version", run.CatalogVersion);
  memberIfAny(to, "recipe", run.Recipe);
  memberIfAny(to, "policy", run.Policy);
  memberIfAny(to, "tag", run.Tag);
  memberIfAny(to, "source", run.Source);
  if (run.Inference) {
    to.Key("schema_inference");
    encodeInference(to, *run.Inference);
  }
  member(to, "rows_total", run.RowsTotal);
  array(to, "entities", run.Entities, [&](const entityDocument& e) {
    to.BeginObject();
    member(to, "entity", e.Entity);
    member(to, "rows_total", e.RowsTotal);
    to.EndObject();
  });
  member(to, "rows_mutated", run.RowsMutated);
  member(to, "defects_requested", run.DefectsRequested);
  member(to, "defects_applied", run.DefectsApplied);
  to.EndObject();
  return to.Take();
}

}  // namespace detail

Writer::Writer(Output out) : to(std::move(out), json::Style::Document, {}, kBuffer) {}

// A failure while writing the opening is not returned here; it is kept in the writer and comes out
// of the first Add or Finish.
Writer New(Output to, std::string_view specVersion) {
  Writer w(std::move(to));
  w.write("{\n");
  w.write(std::string(kIndent) + mustEncode("spec_version") + ": " + mustEncode(specVersion) + ",\n");
  w.write(std::string(kIndent) + mustEncode("defects") + ": [");
  return w;
}

void Writer::noteOutput() {
  // Only the first failure is stored, so later calls cannot replace its message.
  if (!err && !to.status()) err = fault::Wrap(fault::Kind::IO, to.status().error(), "cannot write the manifest");
}

void Writer::write(std::string_view text) {
  if (err) return;
  to.Raw(text);
  noteOutput();
}

void Writer::flush() {
  if (err) return;
  (void)to.Flush();
  noteOutput();
}

fault::Status Writer::Add(const manifest::Defect& defect) {
  if (err) return fault::Fail(*err);
  // The check comes before the separator, so a refused entry leaves no stray comma. The refusal is
  // kept and stops the later Adds and Finish as well.
  if (const auto problems = defect.Problems(); !problems.empty()) {
    err = fault::New(fault::Kind::Runtime, "this run built a manifest entry that cannot be recorded: " + problems.front());
    return fault::Fail(*err);
  }
  // The separator goes in front of an entry, since nobody knows yet whether another will follow.
  // The first entry gets a bare line break, each later one a comma and a line break.
  write(written < 1 ? "\n    " : ",\n    ");
  if (!err) {
    detail::encodeDefect(to, detail::defectOf(defect));
    noteOutput();
  }
  // The entry is counted even when the output has just refused it.
  ++written;
  defect.NameEntities(named);
  return held(err);
}

fault::Status Writer::Finish(const manifest::Run& run, int64_t requested, int64_t applied) {
  if (err) return fault::Fail(*err);
  if (run.Entities.empty()) {
    return fault::Fail(fault::New(fault::Kind::Runtime, "this run built a manifest envelope that lists no entity"));
  }
  // Add gathered these names. An entity that a defect stands in but the envelope does not list
  // stops the manifest before its tail is written.
  if (const auto unlisted = run.Unlisted(named); !unlisted.empty()) {
    return fault::Fail(fault::New(fault::Kind::Runtime,
                                  "this run built a manifest envelope that cannot be recorded: " + unlisted.front()));
  }
  // Without entries the bracket closes on the same line, giving "defects": [].
  if (written > 0) write("\n  ");
  write("],\n");
  const std::string envelope = detail::encodeRun(detail::runOf(run, requested, applied));
  write(std::string(kIndent) + mustEncode("run") + ": ");
  write(envelope);
  write("\n}\n");
  // Whatever still sits in the buffer goes out here; for a short manifest that is the whole
  // document.
  flush();
  return held(err);
}

}  // namespace vesk::manifestjson
