/*
 * Reads a JSON manifest back into records, whole through Load or one defect at a time through
 * LoadEach. Both read the file up to MaxSize, pass over a byte order mark and parse the text with
 * callbacks that take each defect as it is completed; the other members are read from the finished
 * document afterwards. The structs of document.h stand in between, and the functions ending in
 * From move them into the manifest types. Load words its failures for a user. LoadEach returns
 * nothing when in doubt, possibly after it has handed out defects, so its caller must be able to
 * discard them.
 */
#include "internal/adapter/manifestjson/reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "internal/adapter/json/reader.h"
#include "internal/text/text.h"
#include "internal/version/version.h"

namespace vesk::manifestjson {

namespace {

// Where a member stands in the document, spelled out only when a failure
// needs it ("defects[3].location.row").
struct Trail {
  // Points to a Trail on the stack of a calling function, so a Trail must not be kept beyond the
  // call it was made for. A link costs no string work while all goes well.
  const Trail* up = nullptr;
  std::string_view key;
  size_t index = 0;
  bool element = false;
};

// The links lead from the member up to the root, so they are collected first and spelled in
// reverse. For "defects[3].location.row" the chain holds row, location, element 3 and defects; an
// index follows without a dot, and a key gets one unless it comes first.
std::string Spelled(const Trail* t) {
  std::vector<const Trail*> chain;
  for (; t != nullptr; t = t->up) chain.push_back(t);
  std::string s;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if ((*it)->element) {
      s += "[" + std::to_string((*it)->index) + "]";
    } else {
      if (!s.empty()) s += ".";
      s += (*it)->key;
    }
  }
  return s;
}

fault::Error Misfit(const Trail& at, const fault::Error& why) { return fault::PlainWrap(why, Spelled(&at)); }

// Reads one node with `read` (a Node accessor such as AsString) into the
// target; a node of the wrong type fails at `at`.
template <class Out, class Read>
fault::Status Scalar(const json::Node& n, const Trail& at, Out& out, Read read) {
  // The accessor is passed as a pointer to a member function, so this one body serves strings,
  // whole numbers and truth values.
  auto v = (n.*read)();
  if (!v) return fault::Fail(Misfit(at, v.error()));
  out = std::move(*v);
  return {};
}

// Each reads one member of an object; a member that is missing or null
// leaves the target as it is.
template <class Out, class Read>
fault::Status Member(const json::Node& obj, std::string_view key, const Trail* up, Out& out, Read read) {
  const auto n = obj.Find(key);
  if (!n) return {};
  return Scalar(*n, Trail{up, key}, out, read);
}

// Out is a std::string or an optional one. Assigning to the optional sets it, which is how
// value_before keeps a missing member apart from an empty text.
template <class Out>
fault::Status Text(const json::Node& obj, std::string_view key, const Trail* up, Out& out) {
  return Member(obj, key, up, out, &json::Node::AsString);
}

template <class Out>
fault::Status Whole(const json::Node& obj, std::string_view key, const Trail* up, Out& out) {
  return Member(obj, key, up, out, &json::Node::AsInt);
}

fault::Status Truth(const json::Node& obj, std::string_view key, const Trail* up, bool& out) {
  return Member(obj, key, up, out, &json::Node::AsBool);
}

fault::Status IsObject(const json::Node& n, const Trail& at) {
  if (auto ok = n.Expect(json::Type::Object); !ok) return fault::Fail(Misfit(at, ok.error()));
  return {};
}

// A list member, each element read by `each` into a fresh T; a null element
// stays a fresh T.
template <class T, class Each>
fault::Status List(const json::Node& obj, std::string_view key, const Trail* up, std::vector<T>& out, Each each) {
  const auto n = obj.Find(key);
  if (!n) return {};
  const Trail here{up, key};
  if (auto ok = n->Expect(json::Type::Array); !ok) return fault::Fail(Misfit(here, ok.error()));
  out.clear();
  out.reserve(n->size());
  for (size_t i = 0; i < n->size(); ++i) {
    const json::Node e = n->at(i);
    // Added before the null test, so a null element keeps its place: [null, {...}] gives two
    // items, and the index in a message matches the position in the file.
    T& item = out.emplace_back();
    if (e.IsNull()) continue;
    // Both here and at live until `each` returns, so the links stay valid for everything read
    // below this element.
    const Trail at{&here, {}, i, true};
    if (auto ok = each(e, at, item); !ok) return ok;
  }
  return {};
}

// An object member read by `each`; a member that is missing or null leaves
// the optional empty.
template <class T, class Each>
fault::Status Optional(const json::Node& obj, std::string_view key, const Trail* up, std::optional<T>& out, Each each) {
  const auto n = obj.Find(key);
  if (!n) return {};
  const Trail here{up, key};
  // Read into a local first, so a failure leaves the target empty rather than half filled.
  T v{};
  if (auto ok = each(*n, here, v); !ok) return ok;
  out = std::move(v);
  return {};
}

fault::Status TextElement(const json::Node& e, const Trail& at, std::string& out) {
  return Scalar(e, at, out, &json::Node::AsString);
}

// The first failure ends the reading of an object.
#define VESK_READ(step)            \
  if (auto ok_ = (step); !ok_) {   \
    return ok_;                    \
  }

// A defect's own location is read at depth 0 and each step into "related" adds one. A depth equal
// to kMaxRelatedDepth is still accepted, and the test comes before the members are read, so the
// recursion stops there.
fault::Status LocationOf(const json::Node& n, const Trail& at, locationDocument& out, int depth) {
  VESK_READ(IsObject(n, at));
  // Everything that walks a location later walks it by recursion, so a file
  // handed in must not nest them without end.
  if (depth > kMaxRelatedDepth) {
    // Gives line and column instead of the trail, which at this depth would repeat ".related[i]"
    // once per level.
    const json::Position p = n.position();
    return fault::Fail(fault::Plain("line " + std::to_string(p.line) + ", column " + std::to_string(p.column) +
                                    ": related locations nest more than " + std::to_string(kMaxRelatedDepth) +
                                    " levels deep"));
  }
  VESK_READ(Text(n, "entity", &at, out.Entity));
  VESK_READ(Whole(n, "row", &at, out.Row));
  VESK_READ(Text(n, "field", &at, out.Field));
  VESK_READ(Text(n, "path", &at, out.Path));
  VESK_READ(Whole(n, "byte_offset", &at, out.ByteOffset));
  // List calls its reader with three arguments only, so the lambda carries the depth along.
  VESK_READ(List(n, "related", &at, out.Related, [depth](const json::Node& e, const Trail& t, locationDocument& l) {
    return LocationOf(e, t, l, depth + 1);
  }));
  return {};
}

fault::Status ProfileOf(const json::Node& n, const Trail& at, profileDocument& out) {
  VESK_READ(IsObject(n, at));
  VESK_READ(Text(n, "code", &at, out.Code));
  VESK_READ(Whole(n, "http_status", &at, out.HTTPStatus));
  VESK_READ(Text(n, "field", &at, out.Field));
  return {};
}

fault::Status DefectOf(const json::Node& n, const Trail& at, defectDocument& out) {
  VESK_READ(IsObject(n, at));
  VESK_READ(Text(n, "id", &at, out.ID));
  // Location is a plain member and not an optional one, so a defect without it keeps the defaults:
  // empty names and row 0.
  if (const auto loc = n.Find("location")) {
    VESK_READ(LocationOf(*loc, Trail{&at, "location"}, out.Location, 0));
  }
  VESK_READ(Text(n, "mutator", &at, out.Mutator));
  VESK_READ(Text(n, "layer", &at, out.Layer));
  VESK_READ(Truth(n, "applied", &at, out.Applied));
  VESK_READ(Text(n, "value_before", &at, out.ValueBefore));
  VESK_READ(Text(n, "value_after", &at, out.ValueAfter));
  VESK_READ(Text(n, "expectation", &at, out.Expectation));
  VESK_READ(Text(n, "confidence", &at, out.Confidence));
  VESK_READ(Text(n, "rationale", &at, out.Rationale));
  VESK_READ(Text(n, "failure_reason", &at, out.FailureReason));
  VESK_READ(Text(n, "failure_kind", &at, out.FailureKind));
  VESK_READ(Optional(n, "profile", &at, out.Profile, ProfileOf));
  return {};
}

fault::Status ColumnOf(const json::Node& n, const Trail& at, inferredColumnDocument& out) {
  VESK_READ(IsObject(n, at));
  VESK_READ(Text(n, "field", &at, out.Field));
  VESK_READ(Text(n, "type", &at, out.Type));
  VESK_READ(Text(n, "numbering_scheme", &at, out.Scheme));
  VESK_READ(Text(n, "basis", &at, out.Basis));
  return {};
}

fault::Status RelationOf(const json::Node& n, const Trail& at, inferredRelationDocument& out) {
  VESK_READ(IsObject(n, at));
  VESK_READ(Text(n, "field", &at, out.Field));
  VESK_READ(Text(n, "with", &at, out.With));
  VESK_READ(Text(n, "kind", &at, out.Kind));
  VESK_READ(Text(n, "basis", &at, out.Basis));
  return {};
}

fault::Status InferenceOf(const json::Node& n, const Trail& at, inferenceDocument& out) {
  VESK_READ(IsObject(n, at));
  VESK_READ(Text(n, "method", &at, out.Method));
  VESK_READ(List(n, "columns", &at, out.Columns, ColumnOf));
  VESK_READ(List(n, "relations", &at, out.Relations, RelationOf));
  // A null in this list becomes an empty string, because List leaves the fresh element untouched.
  VESK_READ(List(n, "not_inferred", &at, out.NotInferred, TextElement));
  VESK_READ(Whole(n, "columns_total", &at, out.ColumnsTotal));
  return {};
}

fault::Status EntityOf(const json::Node& n, const Trail& at, entityDocument& out) {
  VESK_READ(IsObject(n, at));
  VESK_READ(Text(n, "entity", &at, out.Entity));
  VESK_READ(Whole(n, "rows_total", &at, out.RowsTotal));
  return {};
}

fault::Status RunOf(const json::Node& n, const Trail& at, runDocument& out) {
  VESK_READ(IsObject(n, at));
  VESK_READ(Text(n, "generated_at", &at, out.GeneratedAt));
  VESK_READ(Text(n, "seed", &at, out.Seed));
  VESK_READ(Text(n, "locale", &at, out.Locale));
  VESK_READ(Text(n, "catalog_version", &at, out.CatalogVersion));
  VESK_READ(Text(n, "recipe", &at, out.Recipe));
  VESK_READ(Text(n, "policy", &at, out.Policy));
  VESK_READ(Text(n, "tag", &at, out.Tag));
  VESK_READ(Text(n, "source", &at, out.Source));
  VESK_READ(Optional(n, "schema_inference", &at, out.Inference, InferenceOf));
  VESK_READ(Whole(n, "rows_total", &at, out.RowsTotal));
  VESK_READ(List(n, "entities", &at, out.Entities, EntityOf));
  VESK_READ(Whole(n, "rows_mutated", &at, out.RowsMutated));
  VESK_READ(Whole(n, "defects_requested", &at, out.DefectsRequested));
  VESK_READ(Whole(n, "defects_applied", &at, out.DefectsApplied));
  return {};
}

#undef VESK_READ

fault::Error NotAManifest(const std::string& path, const fault::Error& why) {
  return fault::Wrap(fault::Kind::Config, why,
                     path + " is not a manifest this build can read. It has to be the JSON manifest a run wrote, "
                            "rather than one of the forms exported beside it");
}

}  // namespace

namespace detail {

// Tells three failures apart: a file over the limit and one that grew past it during the read are
// errors of the data, each with advice on what to do instead. Whatever else went wrong is an IO
// error marked ErrUnreadable.
fault::Result<std::string> bytesOf(const std::string& path, boundedfile::Input& file) {
  auto raw = boundedfile::Read(file, MaxSize);
  if (raw) return raw;
  const fault::Error& err = raw.error();
  if (fault::Is(err, boundedfile::ErrTooLarge)) {
    // 1048576 is 1024 times 1024, so the division turns bytes into whole MB for the message.
    return fault::Fail(fault::New(fault::Kind::Data,
                                  path + " is larger than " + std::to_string(MaxSize / 1048576) +
                                      " MB, which is as much of a manifest as this build reads back at once")
                           .DoInstead("compare against a manifest from a run over fewer columns, because a manifest "
                                      "describes every column of the dataset it came from"));
  }
  if (fault::Is(err, boundedfile::ErrChangedWhileRead)) {
    return fault::Fail(fault::New(fault::Kind::Data, path + " grew past " + std::to_string(MaxSize / 1048576) +
                                                         " MB while it was being read, so something else is writing it")
                           .DoInstead("compare against a manifest that a run has finished writing"));
  }
  return fault::Fail(fault::Wrap(fault::Kind::IO, err, "cannot read the manifest " + path).Marked(fault::ErrUnreadable));
}

// Parses the text twice, first to count and then to decode. Errors have a fixed order: broken JSON
// comes first, then a root or spec_version of the wrong type, then the defects and last the run.
fault::Result<manifestDocument> decode(std::string_view raw) {
  manifestDocument out;
  // The defects are read as the text is, each into its document as soon as
  // it is whole; only the last list of them counts, as Find would take it.
  const Trail listed{nullptr, "defects"};
  // A first reading counts the defects, so their list is made once at its
  // size rather than doubled as it grows.
  size_t count = 0;
  // The count starts again with each list, so after two lists it is the size of the last, the one
  // whose entries are kept.
  const json::Elements counting{"defects", [&] { count = 0; }, [&](json::Node) { ++count; }};
  // The count is only a hint for reserve. Text that does not parse is not reported here, because
  // the second reading fails on it too and returns the error.
  if (!json::ParseEach(raw, counting)) count = 0;
  std::optional<fault::Error> misread;
  size_t index = 0;
  const json::Elements defects{"defects",
                               [&] {
                                 // A new list throws away all that an earlier one left, its
                                 // misread included, so a bad first list does no harm when a good
                                 // one follows.
                                 out.Defects.clear();
                                 out.Defects.reserve(count);
                                 misread.reset();
                                 index = 0;
                               },
                               [&](json::Node e) {
                                 // Advanced before the test for an earlier misread, so it is the
                                 // element's position in the file.
                                 const size_t i = index++;
                                 // Parsing goes on after a misread, since a later list may still
                                 // replace this one and a syntax error further down has to be
                                 // returned first. Only the decoding of the remaining elements is
                                 // skipped.
                                 if (misread) return;
                                 defectDocument& item = out.Defects.emplace_back();
                                 if (e.IsNull()) return;
                                 if (auto ok = DefectOf(e, Trail{&listed, {}, i, true}, item); !ok) {
                                   misread = std::move(ok.error());
                                   out.Defects.clear();
                                 }
                               }};
  auto doc = json::ParseEach(raw, defects);
  if (!doc) return fault::Fail(doc.error());
  const json::Node root = doc->Root();
  // A document that is null decodes to nothing at all, as a missing member does.
  if (root.IsNull()) return manifestDocument{};
  if (auto ok = root.Expect(json::Type::Object); !ok) return fault::Fail(ok.error());
  if (auto ok = Text(root, "spec_version", nullptr, out.SpecVersion); !ok) return fault::Fail(ok.error());
  if (const auto n = root.Find("defects")) {
    // The callbacks may have filled out.Defects from an earlier list while the member that counts
    // is something else, such as a number; that fails here.
    if (auto ok = n->Expect(json::Type::Array); !ok) return fault::Fail(Misfit(listed, ok.error()));
    if (misread) return fault::Fail(*misread);
  } else {
    // Find gave nothing, yet an earlier list of the same name may have left entries; they are
    // dropped, as the member counts as missing.
    out.Defects.clear();
  }
  if (const auto run = root.Find("run")) {
    if (auto ok = RunOf(*run, Trail{nullptr, "run"}, out.Run); !ok) return fault::Fail(ok.error());
  }
  return out;
}

// Takes its argument by value so the strings can be moved out instead of copied. It recurses into
// Related, whose depth LocationOf has limited for documents that were read from a file.
manifest::Location locationFrom(locationDocument location) {
  manifest::Location out;
  out.Entity = std::move(location.Entity);
  out.Row = location.Row;
  out.Field = std::move(location.Field);
  out.Path = std::move(location.Path);
  // The record has a plain number and a flag instead of an optional, so an offset of 0 arrives
  // with HasByteOffset set.
  if (location.ByteOffset) {
    out.ByteOffset = *location.ByteOffset;
    out.HasByteOffset = true;
  }
  out.Related.reserve(location.Related.size());
  for (auto& r : location.Related) out.Related.push_back(locationFrom(std::move(r)));
  return out;
}

manifest::Defect defectFrom(defectDocument d) {
  manifest::Defect m;
  m.ID = std::move(d.ID);
  m.Location = locationFrom(std::move(d.Location));
  m.Mutator = std::move(d.Mutator);
  m.Layer = std::move(d.Layer);
  m.Applied = d.Applied;
  // An empty string counts as a value: "value_before": "" sets the flag and leaves the text empty,
  // while a missing or null member leaves the flag as it was.
  if (d.ValueBefore) {
    m.ValueBefore = std::move(*d.ValueBefore);
    m.HasValueBefore = true;
  }
  if (d.ValueAfter) {
    m.ValueAfter = std::move(*d.ValueAfter);
    m.HasValueAfter = true;
  }
  m.Expectation = std::move(d.Expectation);
  m.Confidence = std::move(d.Confidence);
  m.Rationale = std::move(d.Rationale);
  m.FailureReason = std::move(d.FailureReason);
  m.FailureKind = manifest::FailureKind(std::move(d.FailureKind));
  // A profile is read and not carried: nothing in this build uses one.
  return m;
}

manifest::Run runFrom(runDocument r) {
  manifest::Run run;
  run.GeneratedAt = std::move(r.GeneratedAt);
  run.Seed = std::move(r.Seed);
  run.Locale = std::move(r.Locale);
  run.CatalogVersion = std::move(r.CatalogVersion);
  run.Recipe = std::move(r.Recipe);
  run.Policy = std::move(r.Policy);
  run.Tag = std::move(r.Tag);
  run.Source = std::move(r.Source);
  run.RowsTotal = r.RowsTotal;
  run.RowsMutated = r.RowsMutated;
  for (auto& e : r.Entities) run.Entities.push_back({std::move(e.Entity), e.RowsTotal});
  // Without an inference in the file, run.Inference is not touched, so the record can tell that
  // case from an inference with empty lists.
  if (r.Inference) {
    manifest::Inference inf;
    inf.Method = std::move(r.Inference->Method);
    inf.ColumnsTotal = r.Inference->ColumnsTotal;
    inf.NotInferred = std::move(r.Inference->NotInferred);
    for (auto& c : r.Inference->Columns) {
      inf.Columns.push_back({std::move(c.Field), std::move(c.Type), std::move(c.Scheme), std::move(c.Basis)});
    }
    for (auto& x : r.Inference->Relations) {
      inf.Relations.push_back({std::move(x.Field), std::move(x.With), std::move(x.Kind), std::move(x.Basis)});
    }
    run.Inference = std::move(inf);
  }
  return run;
}

// True for a run without entities whose version reads as this build's own or a later one. Other
// readings are let through, Unreadable among them, so such a file is not faulted for the missing
// list; Load and LoadEach turn it down by its version.
bool listsTooFew(const manifest::Run& run, std::string_view specVersion) {
  const auto reading = version::Compatibility(kSpeaks, specVersion);
  return run.Entities.empty() && (reading == version::Reading::AsWritten || reading == version::Reading::Later);
}

// Returns the manifest together with its problems. With any problem the manifest is an empty one,
// so a caller has to look at the list first.
std::pair<manifest::Manifest, std::vector<std::string>> asManifest(manifestDocument document) {
  std::vector<manifest::Defect> defects;
  defects.reserve(document.Defects.size());
  for (auto& d : document.Defects) defects.push_back(defectFrom(std::move(d)));
  // clear() would keep the allocated memory; the swap hands it to a temporary that frees it, so it
  // is not held while the record is built.
  std::vector<defectDocument>().swap(document.Defects);  // its room too

  manifest::Run run = runFrom(std::move(document.Run));
  // Asked before the next line, which moves both the run and the version away.
  const bool tooFew = listsTooFew(run, document.SpecVersion);
  auto [m, problems] = manifest::New(std::move(document.SpecVersion), std::move(run), std::move(defects));
  // This rule is the format's, not the record's: it comes after the record's
  // own sorted problems.
  if (tooFew) {
    problems.push_back(
        "the envelope lists no entity, and from version 0.2 a manifest lists every entity of its dataset with the "
        "rows each one had");
  }
  if (!problems.empty()) return {manifest::Manifest(), std::move(problems)};
  return {std::move(m), std::move(problems)};
}

// Holds for an object whose "rows" is a list with at least one verdict that is text and not blank.
// An empty list gives false, as does text that does not parse.
bool looksLikeResponse(std::string_view raw) {
  const auto doc = json::Parse(raw);
  if (!doc) return false;
  const json::Node root = doc->Root();
  if (root.type() != json::Type::Object) return false;
  const auto rows = root.Find("rows");
  if (!rows || rows->type() != json::Type::Array) return false;
  bool verdict = false;
  for (size_t i = 0; i < rows->size(); ++i) {
    const json::Node row = rows->at(i);
    if (row.IsNull()) continue;
    if (row.type() != json::Type::Object) return false;  // would not decode as a response at all
    const auto v = row.Find("verdict");
    if (!v) continue;
    if (v->type() != json::Type::String) return false;
    // The loop does not stop at the first verdict, because a later row can still turn the answer:
    // [{"verdict": "ok"}, 5] gives false for its number.
    if (!text::TrimSpace(v->text()).empty()) verdict = true;
  }
  return verdict;
}

}  // namespace detail

// Goes from the file to the decoded document and on to checked records, and stops at the first
// stage that fails. The messages name the path, so a caller can show them as they are.
fault::Result<manifest::Manifest> Load(const std::string& path) {
  std::string raw;
  {
    const int fd = boundedfile::OpenRead(path);
    if (fd < 0) {
      return fault::Fail(fault::Wrap(fault::Kind::IO, fault::System("open", errno), "cannot read the manifest " + path)
                             .Marked(fault::ErrUnreadable));
    }
    boundedfile::Descriptor file(fd);
    auto got = detail::bytesOf(path, file);
    ::close(fd);
    // The descriptor is already closed here, for a failed read as well as a good one.
    if (!got) return fault::Fail(got.error());
    raw = std::move(*got);
  }

  // Where the text ends before any value, the decoder's place says less than this.
  if (raw.empty()) return fault::Fail(NotAManifest(path, fault::Plain("the file is empty")));
  // One leading UTF-8 byte order mark is passed over, as recipes pass it.
  std::string_view body = raw;
  // Only the view is shortened; body still points into raw.
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  auto document = detail::decode(body);
  if (!document) return fault::Fail(NotAManifest(path, document.error()));

  // A manifest without defects is valid, so only then is it asked whether the file is something
  // else, and only then is the text parsed once more by looksLikeResponse. An empty object or a
  // null ends at the first of the two tests.
  if (document->Defects.empty()) {
    if (document->SpecVersion.empty()) {
      return fault::Fail(fault::New(fault::Kind::Config,
                                    path + " carries neither a spec version nor a single entry, so it is not a manifest"));
    }
    if (detail::looksLikeResponse(body)) {
      return fault::Fail(fault::New(
          fault::Kind::Config,
          path + " is an application response record rather than a manifest. It says what an application did with "
                 "the rows it was given, so open it with the response button beside a manifest that is already open, "
                 "or pass it to verify as the response"));
    }
  }
  // From here on body points to freed memory and must not be used. The document owns its strings,
  // so it is not affected.
  std::string().swap(raw);  // its room too: the records take over from here

  auto [m, problems] = detail::asManifest(std::move(*document));
  if (!problems.empty()) {
    return fault::Fail(
        fault::New(fault::Kind::Config, path + " is a manifest this build would not have written: " + fault::Sentences(problems)));
  }
  // Comes after the problems, so a file that has both is reported for its problems.
  if (version::Compatibility(kSpeaks, m.SpecVersion()) == version::Reading::Unreadable) {
    return fault::Fail(fault::New(fault::Kind::Config,
                                  path + " is written to version " + fault::Shorten(m.SpecVersion()) +
                                      " of the manifest format, and this build speaks " + std::string(kSpeaks) +
                                      ". A different major version is one where what a field means has changed, so "
                                      "reading it here would be guesswork")
                           .DoInstead("use a build that speaks that version, or produce the manifest again with this one"));
  }
  // m is a structured binding, which a return does not move by itself; without std::move the
  // manifest would be copied.
  return std::move(m);
}

// Hands each defect to `each` while the text is being parsed, so no list of them is built. If the
// third defect does not read, `each` has already had two and the result is still empty: what was
// handed out counts only when an Outline comes back.
std::optional<Outline> LoadEach(const std::string& path, const std::function<void(manifest::Defect)>& each) {
  std::string raw;
  {
    const int fd = boundedfile::OpenRead(path);
    if (fd < 0) return std::nullopt;
    boundedfile::Descriptor file(fd);
    auto got = detail::bytesOf(path, file);
    ::close(fd);
    if (!got) return std::nullopt;
    raw = std::move(*got);
  }
  std::string_view body = raw;
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);

  // Anything Load would have to word ends the reading here: a defect that
  // does not read, a second list of them, a problem of any of them.
  manifest::Checking checking;
  // Once false it stays false, and the remaining elements are passed over without being decoded.
  bool sure = true;
  int lists = 0;
  size_t index = 0;
  const Trail listed{nullptr, "defects"};
  const json::Elements defects{"defects", [&] { ++lists; },
                               [&](json::Node e) {
                                 const size_t i = index++;
                                 // A null element, which decode would keep as an empty defect,
                                 // ends the reading here. So does a second list: decode lets the
                                 // last one replace the first, but the first has already been
                                 // handed out by then.
                                 if (!sure || lists > 1 || e.IsNull()) {
                                   sure = false;
                                   return;
                                 }
                                 defectDocument d;
                                 if (!DefectOf(e, Trail{&listed, {}, i, true}, d)) {
                                   sure = false;
                                   return;
                                 }
                                 manifest::Defect m = detail::defectFrom(std::move(d));
                                 // Has to come before `each`, which takes the defect by move.
                                 checking.Add(m);
                                 each(std::move(m));
                               }};
  auto doc = json::ParseEach(body, defects);
  // index also counts the elements that were passed over, so 0 means an empty list. That case is
  // left to Load, which has more tests for a document without defects.
  if (!doc || !sure || lists != 1 || index == 0) return std::nullopt;
  const json::Node root = doc->Root();
  if (root.type() != json::Type::Object) return std::nullopt;
  Outline out;
  if (!Text(root, "spec_version", nullptr, out.SpecVersion)) return std::nullopt;
  // One list was seen, but the member that counts may be another of the same name: with "defects"
  // first a list and then 5, lists is 1 and Find gives a number.
  const auto listedDefects = root.Find("defects");
  if (!listedDefects || listedDefects->type() != json::Type::Array) return std::nullopt;
  runDocument run;
  if (const auto n = root.Find("run")) {
    if (!RunOf(*n, Trail{nullptr, "run"}, run)) return std::nullopt;
  }
  out.Run = detail::runFrom(std::move(run));
  // These rules need the version and the run, which may stand after the defects in the text, so
  // they can be judged only when all defects have been handed out.
  if (detail::listsTooFew(out.Run, out.SpecVersion) || !checking.Clean(out.SpecVersion, out.Run) ||
      version::Compatibility(kSpeaks, out.SpecVersion) == version::Reading::Unreadable) {
    return std::nullopt;
  }
  return out;
}

}  // namespace vesk::manifestjson
