/*
 * Turns the YAML text of the corruption catalog into a catalog::Catalog, or into one error that
 * explains what is wrong. parse first builds the node tree, then Decoder copies it into the raw
 * records, and toEntry converts each rawMutator into a catalog::Entry. Syntax errors and values of
 * the wrong shape stop the work at once, while problems with the content are collected across the
 * entries and reported together with those from catalog::New. Load applies this to the embedded
 * text.
 */
#include "internal/adapter/catalogyaml/catalogyaml.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/adapter/yaml/yaml.h"
#include "internal/text/text.h"

namespace vesk::catalogyaml {
namespace {

// The head ends in a line break and two spaces, the same indent parse puts between problems, so a
// list of them lines up.
constexpr std::string_view kHead = "the corruption catalog built into this tool could not be read:\n  ";
constexpr std::string_view kTail =
    "\n  A usable catalog carries a version and entries that each declare a layer, a summary,"
    " an expectation, a confidence, what they apply to and a before and after example."
    "\n  This is a defect in this build rather than in anything you wrote. Report it with the"
    " version printed by vesk --version.";

std::string Message(std::string_view detail) {
  std::string m(kHead);
  m += detail;
  m += kTail;
  return m;
}

// Also used for a repeated key, a second document and a value of the wrong shape, so those carry
// the same wording as a syntax error; the failure passed along holds the particulars.
fault::Error NotYAML(const yaml::Failure& f) {
  return fault::Wrap(fault::Kind::Runtime, f.Error(), Message("it is not readable as YAML"));
}

// The word a problem uses for a value found where text was needed.
std::string_view KindWord(yaml::Type t) {
  switch (t) {
    case yaml::Type::Null: return "nothing";
    case yaml::Type::Bool: return "a truth value";
    case yaml::Type::Int:
    case yaml::Type::Uint: return "a whole number";
    case yaml::Type::Float: return "a floating-point number";
    case yaml::Type::Text: return "text";
    case yaml::Type::Mapping: return "a map";
    case yaml::Type::Sequence: return "a list";
  }
  // Reached only by a value outside the enumerators above, since each of them returns.
  return "a value";
}

// A map whose values keep whatever kind the YAML gave them.
using Block = std::map<std::string, yaml::Value, std::less<>>;

struct rawAppliesTo {
  std::vector<std::string> FieldTypes, Formats, Providers;
};

// Fields start empty or false and stay so when their key is absent, so later steps cannot tell a
// missing key from an empty value. Parameters and Example keep resolved values instead of text,
// because their checks depend on the kind that was written.
struct rawMutator {
  std::string ID, Layer, Summary;
  rawAppliesTo AppliesTo;
  std::vector<Block> Parameters;
  std::string Expectation, Confidence;
  bool Reversible = false;
  std::vector<std::string> Requires;
  Block Example;
  std::string ApplicabilityCondition, Limitation;

  std::pair<catalog::Entry, std::vector<std::string>> toEntry(int64_t index) const;
  std::pair<std::vector<catalog::Parameter>, std::vector<std::string>> parameters(std::string_view name) const;
  std::pair<catalog::Example, std::vector<std::string>> example(std::string_view name) const;
};

struct rawCapability {
  std::string SuppliedBy, Description;
};

struct rawCatalog {
  std::string Version, Status;
  std::vector<rawMutator> Mutators;
  std::map<std::string, rawCapability> Capabilities;
};

// The value under the key when it is text, else empty.
std::string text(const Block& block, std::string_view key) {
  // The map's transparent comparison lets find take the string_view without building a string. A
  // value of another kind counts as empty here: a parameter with "name: 12" ends up without a
  // name.
  const auto it = block.find(key);
  if (it == block.end() || it->second.type != yaml::Type::Text) return {};
  return std::string(it->second.text);
}

std::string Trimmed(std::string_view s) { return std::string(text::TrimSpace(s)); }

// Keeps the kind the YAML gave, so a default of 3 stays an integer and does not become text.
catalog::Value DefaultOf(const yaml::Value& v) {
  switch (v.type) {
    case yaml::Type::Bool: return v.boolean;
    case yaml::Type::Int: return v.integer;
    case yaml::Type::Uint: return v.unsigned_integer;
    case yaml::Type::Float: return v.real;
    case yaml::Type::Text: return std::string(v.text);
    // The record's value has no kind for a list or a map.
    case yaml::Type::Null:
    case yaml::Type::Mapping:
    case yaml::Type::Sequence: break;
  }
  return std::monostate{};
}

// Decodes the node tree into the raw records by the shapes the format gives
// each key; keys it does not define are passed over unread. The first value
// of the wrong shape stops the decoding.
class Decoder {
 public:
  explicit Decoder(const yaml::File& f) : f_(f) {}

  // Set whenever a method of this class returns false; parse dereferences it on that promise, so a
  // new failing path must go through Fail or Resolved.
  std::optional<yaml::Failure> failure;

  // The callback returns true for an unknown key to carry on, and false only when a value it
  // decoded has failed.
  bool Catalog(yaml::NodeId id, rawCatalog& out) {
    return Fields(id, "the catalog", [&](std::string_view key, yaml::NodeId v) {
      if (key == "catalog_version") return Text(v, key, out.Version);
      if (key == "status") return Text(v, key, out.Status);
      if (key == "mutators") return Items(v, key, [&](yaml::NodeId item, const std::string& path) {
        // The record is added before its content is read, so an entry that is null still takes its
        // place and later positions stay right. The reference remains valid because Mutators does
        // not grow again until this entry is done.
        return Entry(item, path, out.Mutators.emplace_back());
      });
      if (key == "capabilities") return Fields(v, key, [&](std::string_view name, yaml::NodeId c) {
        const std::string path = "capabilities." + std::string(name);
        rawCapability& cap = out.Capabilities[std::string(name)];
        return Fields(c, path, [&](std::string_view k, yaml::NodeId cv) {
          if (k == "supplied_by") return Text(cv, path + ".supplied_by", cap.SuppliedBy);
          if (k == "description") return Text(cv, path + ".description", cap.Description);
          return true;
        });
      });
      return true;
    });
  }

 private:
  // Each level extends the path it was given, so a problem deep in an entry is reported as, for
  // example, "mutators[2].applies_to.formats[0]".
  bool Entry(yaml::NodeId id, const std::string& path, rawMutator& m) {
    return Fields(id, path, [&](std::string_view key, yaml::NodeId v) {
      const std::string at = path + "." + std::string(key);
      if (key == "id") return Text(v, at, m.ID);
      if (key == "layer") return Text(v, at, m.Layer);
      if (key == "summary") return Text(v, at, m.Summary);
      if (key == "applies_to") return Fields(v, at, [&](std::string_view k, yaml::NodeId l) {
        const std::string lp = at + "." + std::string(k);
        if (k == "field_types") return TextList(l, lp, m.AppliesTo.FieldTypes);
        if (k == "formats") return TextList(l, lp, m.AppliesTo.Formats);
        if (k == "providers") return TextList(l, lp, m.AppliesTo.Providers);
        return true;
      });
      if (key == "parameters") return Items(v, at, [&](yaml::NodeId item, const std::string& ip) {
        return AnyBlock(item, ip, m.Parameters.emplace_back());
      });
      if (key == "expectation") return Text(v, at, m.Expectation);
      if (key == "confidence") return Text(v, at, m.Confidence);
      if (key == "reversible") return Flag(v, at, m.Reversible);
      if (key == "requires") return TextList(v, at, m.Requires);
      if (key == "example") return AnyBlock(v, at, m.Example);
      if (key == "applicability_condition") return Text(v, at, m.ApplicabilityCondition);
      if (key == "limitation") return Text(v, at, m.Limitation);
      return true;
    });
  }

  // Records the problem with the position of the node and returns false, so that callers can fail
  // in a single return statement.
  bool Fail(yaml::NodeId id, std::string problem) {
    const yaml::Node& n = f_[id];
    failure = yaml::Failure{std::move(problem), yaml::Mark{n.line, n.column, n.offset}, {}, {}};
    return false;
  }

  // For a quoted word under reversible in the first entry this gives "mutators[0].reversible is
  // text where a truth value is needed".
  bool Wrong(yaml::NodeId id, std::string_view path, yaml::Type found, std::string_view wanted) {
    return Fail(id, std::string(path) + " is " + std::string(KindWord(found)) + " where " + std::string(wanted) +
                        " is needed");
  }

  // Every reader below starts here, so a scalar that cannot be resolved stops the decoding with
  // the resolver's own failure.
  std::optional<yaml::Value> Resolved(yaml::NodeId id) {
    auto v = yaml::Resolve(f_[id]);
    if (!v) {
      failure = v.error();
      return std::nullopt;
    }
    return *v;
  }

  // Any scalar reads as its text as written; null reads as empty.
  bool Text(yaml::NodeId id, std::string_view path, std::string& out) {
    const auto v = Resolved(id);
    if (!v) return false;
    if (v->type == yaml::Type::Mapping || v->type == yaml::Type::Sequence) return Wrong(id, path, v->type, "text");
    // Taking the node's own text keeps a version written as 1.10 from turning into the number 1.1.
    out = v->type == yaml::Type::Null ? std::string() : f_[id].value;
    return true;
  }

  bool Flag(yaml::NodeId id, std::string_view path, bool& out) {
    const auto v = Resolved(id);
    if (!v) return false;
    // A key with nothing after it means false, just as if it had been left out.
    if (v->type == yaml::Type::Null) {
      out = false;
      return true;
    }
    if (v->type != yaml::Type::Bool) return Wrong(id, path, v->type, "a truth value");
    out = v->boolean;
    return true;
  }

  // Calls each with every item and its path, counting from zero, and stops at the first false.
  // Null passes as an empty list, so a key left blank is not an error at this stage.
  template <class F>
  bool Items(yaml::NodeId id, std::string_view path, F&& each) {
    const auto v = Resolved(id);
    if (!v) return false;
    if (v->type == yaml::Type::Null) return true;
    if (v->type != yaml::Type::Sequence) return Wrong(id, path, v->type, "a list");
    uint32_t k = 0;
    for (const yaml::NodeId item : f_.Items(f_[id])) {
      if (!each(item, std::string(path) + "[" + std::to_string(k++) + "]")) return false;
    }
    return true;
  }

  bool TextList(yaml::NodeId id, std::string_view path, std::vector<std::string>& out) {
    return Items(id, path, [&](yaml::NodeId item, const std::string& ip) { return Text(item, ip, out.emplace_back()); });
  }

  // Keys that are not scalars are never keys of the format, so they are
  // passed over like any other unknown key.
  template <class F>
  bool Fields(yaml::NodeId id, std::string_view path, F&& each) {
    // Null passes as an empty map: the callback is not called, and the record keeps its initial
    // values.
    const auto v = Resolved(id);
    if (!v) return false;
    if (v->type == yaml::Type::Null) return true;
    if (v->type != yaml::Type::Mapping) return Wrong(id, path, v->type, "a map");
    for (const yaml::Pair& p : f_.Entries(f_[id])) {
      const yaml::Node& key = f_[p.key];
      if (key.kind != yaml::Kind::Scalar) continue;
      if (!each(std::string_view(key.value), p.value)) return false;
    }
    return true;
  }

  // Accepts values of any kind, lists and maps included, and leaves judging them to parameters and
  // example, which can then name the kind they found.
  bool AnyBlock(yaml::NodeId id, std::string_view path, Block& out) {
    return Fields(id, path, [&](std::string_view key, yaml::NodeId v) {
      const auto r = Resolved(v);
      if (!r) return false;
      out.insert_or_assign(std::string(key), *r);
      return true;
    });
  }

  // Held by reference, so the parsed file must outlive the decoder; in parse both are local and
  // the file is declared first.
  const yaml::File& f_;
};

// Converts every parameter even when one has a problem, so a single run reports them all. The name
// passed in only labels the messages.
std::pair<std::vector<catalog::Parameter>, std::vector<std::string>> rawMutator::parameters(
    std::string_view name) const {
  std::vector<catalog::Parameter> out;
  std::vector<std::string> problems;
  int k = 0;
  for (const Block& item : Parameters) {
    // Counted from one for people to read: a second parameter without a name is called "the
    // parameter at position 2".
    ++k;
    catalog::Parameter p;
    p.Name = Trimmed(text(item, "name"));
    p.Description = Trimmed(text(item, "description"));
    const auto d = item.find("default");
    // Only a missing key is a problem. "default: null" is present, so it passes and DefaultOf
    // turns it into the empty alternative.
    if (d == item.end()) {
      const std::string called = p.Name.empty() ? "the parameter at position " + std::to_string(k) : p.Name;
      problems.push_back(std::string(name) + ": parameter " + text::Quote(called) +
                         " has no default, so a policy that leaves it out has no value to use");
    } else {
      p.Default = DefaultOf(d->second);
    }
    out.push_back(std::move(p));
  }
  return {std::move(out), std::move(problems)};
}

// The before and after values are copied untrimmed, since white space may be the very thing an
// example shows; only the note is trimmed.
std::pair<catalog::Example, std::vector<std::string>> rawMutator::example(std::string_view name) const {
  catalog::Example out;
  std::vector<std::string> problems;
  for (const std::string_view key : {std::string_view("before"), std::string_view("after")}) {
    const auto it = Example.find(key);
    std::string* into = key == "before" ? &out.Before : &out.After;
    if (it == Example.end()) {
      problems.push_back(std::string(name) + ": the example has no " + std::string(key) + " value");
    } else if (it->second.type != yaml::Type::Text) {
      // With "after: 42" the message says the after value is a whole number rather than text.
      // Quoting it in the YAML makes it text.
      problems.push_back(std::string(name) + ": the " + std::string(key) + " value is " +
                         std::string(KindWord(it->second.type)) + " rather than text, so quote it");
    } else {
      *into = std::string(it->second.text);
    }
  }
  out.Note = Trimmed(text(Example, "note"));
  return {std::move(out), std::move(problems)};
}

// Returns the entry even when there are problems, so that the checks in catalog::New still see it;
// the caller decides whether the result may be used.
std::pair<catalog::Entry, std::vector<std::string>> rawMutator::toEntry(int64_t index) const {
  // An ID of white space alone counts as missing: at index 2 the messages speak of "the entry at
  // position 3".
  const std::string name =
      text::TrimSpace(ID).empty() ? "the entry at position " + std::to_string(index + 1) : ID;
  auto [params, problems] = parameters(name);
  auto [ex, exProblems] = example(name);
  problems.insert(problems.end(), exProblems.begin(), exProblems.end());

  catalog::Entry e;
  // ID, Layer, Expectation and Confidence are passed on exactly as written, while the free-text
  // fields are trimmed.
  e.ID = ID;
  e.Layer = Layer;
  e.Summary = Trimmed(Summary);
  e.AppliesTo = {AppliesTo.FieldTypes, AppliesTo.Formats, AppliesTo.Providers};
  e.Parameters = std::move(params);
  e.Expectation = Expectation;
  e.Confidence = Confidence;
  e.Reversible = Reversible;
  e.Requires.assign(Requires.begin(), Requires.end());
  e.Example = std::move(ex);
  e.ApplicabilityCondition = Trimmed(ApplicabilityCondition);
  e.Limitation = Trimmed(Limitation);
  return {std::move(e), std::move(problems)};
}

}  // namespace

// Either returns a catalog with no problem found or an error, never a catalog with warnings.
fault::Result<catalog::Catalog> parse(std::string_view data) {
  const auto file = yaml::Parse(data);
  if (!file) return fault::Fail(NotYAML(file.error()));
  // The same key twice in one map would leave the catalog saying two things.
  if (const auto repeated = yaml::RepeatedKey(*file)) return fault::Fail(NotYAML(*repeated));

  rawCatalog raw;
  int bodies = 0;
  for (const yaml::Document& doc : file->documents) {
    // Documents without a body are skipped and not counted, so a stray separator does not make a
    // second document. If none has a body, raw stays empty and goes on to catalog::New like any
    // other.
    if (!doc.HasBody()) continue;
    if (++bodies > 1) {
      return fault::Fail(NotYAML(yaml::Failure{"a second document, where the catalog is one document",
                                               yaml::Mark{doc.line, 1, 0}, {}, {}}));
    }
    Decoder d(*file);
    if (!d.Catalog(doc.body, raw)) return fault::Fail(NotYAML(*d.failure));
  }

  std::vector<std::string> problems;
  std::vector<catalog::Entry> entries;
  entries.reserve(raw.Mutators.size());
  for (size_t i = 0; i < raw.Mutators.size(); ++i) {
    // The index is the entry's place in the list from zero; toEntry adds one when it needs it for
    // a message.
    auto [entry, own] = raw.Mutators[i].toEntry(static_cast<int64_t>(i));
    problems.insert(problems.end(), own.begin(), own.end());
    entries.push_back(std::move(entry));
  }
  // Runs even if problems were already found, so both sets appear in one report: first those of
  // the entries in list order, then those of the catalog as a whole.
  auto [cat, checked] = catalog::New(raw.Version, raw.Status, std::move(entries));
  problems.insert(problems.end(), checked.begin(), checked.end());
  if (problems.empty()) return std::move(cat);

  std::string detail;
  for (const std::string& p : problems) {
    // The separator goes before every problem but the first, whose indent comes from kHead.
    if (!detail.empty()) detail += "\n  ";
    detail += p;
  }
  return fault::Fail(fault::New(fault::Kind::Runtime, Message(detail)));
}

// Parses the embedded text anew on every call; nothing is cached here.
fault::Result<catalog::Catalog> Load() { return parse(embedded); }

}  // namespace vesk::catalogyaml
