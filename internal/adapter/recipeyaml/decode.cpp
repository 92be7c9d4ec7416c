#include <re2/re2.h>

#include <algorithm>

#include "internal/adapter/recipeyaml/reader.h"
#include "internal/text/text.h"

namespace vesk::recipeyaml {
namespace {

constexpr std::string_view mark = "\xEF\xBB\xBF";

constexpr std::string_view kSaveAsUTF8 = "UTF-8, with or without a byte order mark";
constexpr std::string_view kNotARecipe =
    "nothing written by hand nests anywhere near this deep, so check that the file is a recipe and not something else";
constexpr std::string_view kEmptyHint = "a recipe needs at least a version and one entity";

recipe::Problem atTop(std::string what, std::string_view allowed, std::string_view hint) {
  return recipe::Problem{"", std::move(what), std::string(allowed), std::string(hint), 0};
}

std::string_view stripBOM(std::string_view data) {
  if (data.starts_with(mark)) data.remove_prefix(mark.size());
  return data;
}

constexpr int kKB = static_cast<int>(MaxSize / 1024);

std::optional<recipe::Problem> unreadable(std::string_view text) {
  if (text.size() > MaxSize)
    return atTop("the recipe is larger than the " + std::to_string(kKB) + " kB this build reads at most",
                 "a recipe up to " + std::to_string(kKB) + " kB",
                 "split it into several recipes, or check that the file is a recipe and not something else");
  if (const std::string_view wide = text::WideMark(text); !wide.empty())
    return atTop("the recipe is saved as " + std::string(wide) + " and this build reads UTF-8", kSaveAsUTF8,
                 std::string(text::SaveAsUTF8));
  if (!text::ValidUTF8(text))
    return atTop("the recipe is not valid UTF-8, so it was saved in some other encoding", kSaveAsUTF8,
                 "save the file again as UTF-8. A Polish Windows writes Windows-1250 when the save dialog says ANSI");
  return std::nullopt;
}

// Over the raw bytes: quotes and comments are not told apart, and a closing
// bracket never takes the depth below zero.
int deepestNesting(std::string_view text) {
  int depth = 0, deepest = 0;
  for (char c : text) {
    if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

// The longest run of "- " (a dash, then spaces and tabs) with nothing else
// between: each opens a list inside the one before.
int deepestBlockSequence(std::string_view text) {
  int run = 0, deepest = 0;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '-' && i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t')) {
      deepest = std::max(deepest, ++run);
      for (++i; i < text.size() && (text[i] == ' ' || text[i] == '\t');) ++i;
      continue;
    }
    run = 0;
    ++i;
  }
  return deepest;
}

recipe::Problem nestingProblem(int depth) {
  return atTop("the recipe nests brackets " + std::to_string(depth) + " deep and this build reads at most " +
                   std::to_string(MaxNestingDepth),
               "nesting up to " + std::to_string(MaxNestingDepth) + " deep, counting square brackets and braces together",
               kNotARecipe);
}

std::optional<recipe::Problem> refusedForNesting(std::string_view text) {
  if (const int depth = deepestNesting(text); depth > MaxNestingDepth) return nestingProblem(depth);
  if (const int run = deepestBlockSequence(text); run > MaxNestingDepth)
    return atTop("the recipe opens " + std::to_string(run) + " lists with dashes along one line and this build reads at most " +
                     std::to_string(MaxNestingDepth),
                 "up to " + std::to_string(MaxNestingDepth) + " dashes opening a list along one line", kNotARecipe);
  return std::nullopt;
}

std::optional<recipe::Problem> refusedBeforeParsing(std::string_view text) {
  if (auto p = unreadable(text)) return p;
  return refusedForNesting(text);
}

// The flow depth is measured over the tokens before any node is built; a
// text the scanner refuses goes on to the parser, whose failure comes at or
// before the scanner's, within the same bound.
std::optional<yaml::File> parsed(reader& r, std::string_view text) {
  if (const auto flow = yaml::DeepestFlow(text, MaxNestingDepth); flow && *flow > MaxNestingDepth) {
    r.problems.push_back(nestingProblem(*flow));
    return std::nullopt;
  }
  auto file = yaml::Parse(text, MaxNestingDepth);
  if (!file) {
    reportSyntax(r, file.error(), text);
    return std::nullopt;
  }
  // libyaml keeps a repeated key; the recipe refuses it as a syntax fault.
  if (const auto repeated = yaml::RepeatedKey(*file)) {
    reportSyntax(r, *repeated, text);
    return std::nullopt;
  }
  return std::move(*file);
}

bool singleDocument(reader& r, const yaml::File& file) {
  const int bodies = file.Bodies();
  if (bodies > 1) {
    r.reportOn("", 0, "the file holds " + std::to_string(bodies) + " recipes and this build reads one",
               "one recipe per file", "split them into separate files, or remove the --- separator between them");
    return false;
  }
  if (bodies == 0) {
    r.reportOn("", 0, "the recipe is empty", "", kEmptyHint);
    return false;
  }
  return true;
}

// Every node of a body in text order with its place, keys included (a key
// has the place of its pair). Iterative: indentation and "? " can nest a
// body tens of thousands deep.
template <class Visit>
void walkNodes(const yaml::File& file, yaml::NodeId body, Visit visit) {
  struct Frame {
    yaml::NodeId end;
    size_t length;
  };
  std::vector<Frame> open;
  std::string path;
  const yaml::NodeId end = file[body].end;
  for (yaml::NodeId id = body; id < end; ++id) {
    while (!open.empty() && open.back().end <= id) open.pop_back();
    path.resize(open.empty() ? 0 : open.back().length);
    const yaml::Node& n = file[id];
    if (n.role == yaml::Role::Key || n.role == yaml::Role::Value) {
      const yaml::Node& key = file[file.Entries(file[n.parent])[n.index].key];
      if (!path.empty()) path += '.';
      if (key.kind == yaml::Kind::Scalar) path += key.value;
    } else if (n.role == yaml::Role::Item) {
      path += '[';
      path += std::to_string(n.index);
      path += ']';
    }
    visit(id, n, std::string_view(path));
    if (n.kind == yaml::Kind::Mapping || n.kind == yaml::Kind::Sequence) open.push_back(Frame{n.end, path.size()});
  }
}

// An alias can stand for a collection of aliases, and so on: a few lines
// that expand to billions of values. A recipe needs none, so neither aliases
// nor the anchors they point at are read.
bool refuseAliases(reader& r, const yaml::File& file, yaml::NodeId body) {
  const size_t before = r.problems.size();
  walkNodes(file, body, [&](yaml::NodeId, const yaml::Node& n, std::string_view where) {
    if (n.kind == yaml::Kind::Alias) {
      r.reportOn(where, n.line,
                 "the recipe repeats another part of itself with the alias *" + n.anchor +
                     ", and this build reads no aliases",
                 "", "write the value out in full where it is needed");
    } else if (!n.anchor.empty()) {
      r.reportOn(where, n.line,
                 "the recipe names a part of itself with the anchor &" + n.anchor +
                     ", and this build reads no anchors",
                 "", "remove the anchor and write the value out in full where it is needed");
    }
  });
  return r.problems.size() > before;
}

const RE2& plainDecimal() {
  static const RE2 re("^[+-]?(0|[1-9][0-9]*)$");
  return re;
}

// Types every node of the body once (the values the key readers work
// from), and refuses integers written other than in plain decimal. The
// first node that cannot be typed stops the reading, unless an integer
// problem already does.
bool convert(reader& r, const yaml::File& file, yaml::NodeId body, std::string_view text) {
  r.values.assign(file.nodes.size(), yaml::Value{});
  std::optional<yaml::Failure> failed;
  const size_t before = r.problems.size();
  walkNodes(file, body, [&](yaml::NodeId id, const yaml::Node& n, std::string_view where) {
    auto v = yaml::Resolve(n);
    if (!v) {
      if (!failed) failed = std::move(v.error());
      return;
    }
    r.values[id] = *v;
    if (v->type != yaml::Type::Int && v->type != yaml::Type::Uint) return;
    const std::string_view written = text::TrimSpace(n.value);
    if (RE2::FullMatch(written, plainDecimal())) return;
    const std::string read =
        v->type == yaml::Type::Int ? std::to_string(v->integer) : std::to_string(v->unsigned_integer);
    r.report(where,
             "the number written as " + std::string(written) + " is read as " + read +
                 ", because YAML types a bare scalar by its own rules rather than by how it looks",
             written, "write it in plain decimal digits, for example " + yaml::Suggestion(written));
  });
  if (r.problems.size() > before) return false;
  if (failed) {
    reportSyntax(r, *failed, text);
    return false;
  }
  return true;
}

}  // namespace

std::optional<recipe::Problem> Unreadable(std::string_view data) { return unreadable(stripBOM(data)); }

Result Decode(std::string_view data) {
  reader r;
  const std::string_view text = stripBOM(data);
  if (auto refused = refusedBeforeParsing(text)) {
    r.problems.push_back(std::move(*refused));
    return r.result({});
  }
  const std::optional<yaml::File> file = parsed(r, text);
  if (!file) return r.result({});
  r.lines = linesIn(*file);
  if (!singleDocument(r, *file)) return r.result({});
  const auto doc = std::find_if(file->documents.begin(), file->documents.end(),
                                [](const yaml::Document& d) { return d.HasBody(); });
  const yaml::NodeId body = doc->body;
  r.file = &*file;
  if (refuseAliases(r, *file, body)) return r.result({});
  if (!convert(r, *file, body, text)) return r.result({});
  const yaml::Value& top = r.value(body);
  if (top.type == yaml::Type::Null) {
    r.reportOn("", 0, "the recipe is empty", "", kEmptyHint);
    return r.result({});
  }
  if (top.type != yaml::Type::Mapping) {
    r.reportOn("", 0, "the recipe has to be a mapping of keys", "", "start the file with a line such as version: \"0.1\"");
    return r.result({});
  }
  recipe::Recipe built;
  readRecipe(r, body, built);
  return r.result(std::move(built));
}

}  // namespace vesk::recipeyaml
