/*
 * Reads YAML text through libyaml and returns it as a flat tree of numbered nodes, or as the
 * reason and place it was refused. Parse pulls events one at a time and hands them to a Builder,
 * which appends nodes and moves finished children into the File's shared lists. Failures of the
 * event loop and of the token scan in DeepestFlow both go through FailureOf, which turns libyaml's
 * positions into 1-based places. RepeatedKey needs a finished File, since a mapping's pairs are
 * written when it closes.
 */
#include "internal/adapter/yaml/yaml.h"

#include <yaml.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <unordered_map>

#include "internal/text/text.h"

namespace vesk::yaml {
namespace {

// libyaml counts a mark's index in characters; failures report bytes, found
// by walking the text (once per failure, never per node).
size_t ByteOffset(std::string_view text, size_t characters) {
  // For "zażółć: x" the index 8 gives byte 12, since four of the letters take two bytes each. An
  // index past the end gives the text's size.
  size_t at = 0;
  for (size_t n = 0; n < characters && at < text.size(); ++n) at += text::DecodeRune(text, at).len;
  return at;
}

Mark MarkOf(std::string_view text, const yaml_mark_t& m) {
  return Mark{static_cast<int>(m.line) + 1, static_cast<int>(m.column) + 1, ByteOffset(text, m.index)};
}

// Line and column of a byte offset, with libyaml's line ends. Its reader
// errors come with a byte offset and no mark.
Mark MarkAtByte(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  int line = 1, column = 1;
  size_t i = 0;
  while (i < offset) {
    const auto r = text::DecodeRune(text, i);
    const char32_t c = r.cp;
    // CR LF is taken as a pair before the single line ends are tested, or it would count as two
    // lines. An offset that falls between the two bytes lets i run one past it, but the mark keeps
    // the offset asked for.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      i += 2;
      ++line;
      column = 1;
      continue;
    }
    i += r.len;
    if (c == '\n' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029) {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return Mark{line, column, offset};
}

Failure FailureOf(std::string_view text, const yaml_parser_t& p) {
  Failure f;
  switch (p.error) {
    case YAML_MEMORY_ERROR:
      f.problem = "memory exhausted";
      return f;
    case YAML_READER_ERROR:
      f.problem = p.problem ? p.problem : "the text cannot be read";
      f.mark = MarkAtByte(text, p.problem_offset);
      return f;
    default:
      f.problem = p.problem ? p.problem : "the text cannot be read";
      f.mark = MarkOf(text, p.problem_mark);
      if (p.context) {
        f.context = p.context;
        f.context_mark = MarkOf(text, p.context_mark);
      }
      return f;
  }
}

// Owns one libyaml parser for the length of a call. libyaml keeps a pointer to the input rather
// than a copy, so the text must outlive this object. Copying is deleted because two destructors
// would free the same buffers.
struct Parser {
  yaml_parser_t p;
  explicit Parser(std::string_view text) {
    yaml_parser_initialize(&p);
    yaml_parser_set_input_string(&p, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    yaml_parser_set_encoding(&p, YAML_UTF8_ENCODING);
  }
  ~Parser() { yaml_parser_delete(&p); }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
};

// Frees what libyaml allocated for one event at the end of the loop turn, early returns included.
// Strings wanted in the tree must be copied out before that.
struct Event {
  yaml_event_t e{};
  ~Event() { yaml_event_delete(&e); }
};

// Stops at the first zero byte; a null pointer gives the empty string that marks a missing tag or
// anchor.
std::string Str(const yaml_char_t* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string(); }

Style StyleOf(yaml_scalar_style_t s) {
  switch (s) {
    case YAML_SINGLE_QUOTED_SCALAR_STYLE: return Style::SingleQuoted;
    case YAML_DOUBLE_QUOTED_SCALAR_STYLE: return Style::DoubleQuoted;
    case YAML_LITERAL_SCALAR_STYLE: return Style::Literal;
    case YAML_FOLDED_SCALAR_STYLE: return Style::Folded;
    default: return Style::Plain;
  }
}

// Builds the flat tree from the event stream. Open collections sit on an
// explicit stack; their children collect in one shared scratch list and are
// moved into File::pairs or File::items when the collection ends, which keeps
// each collection's children contiguous.
class Builder {
 public:
  Builder(File& f, std::string_view text) : f_(f), text_(text) {}

  // Appends a node and links it to the innermost open collection; a mapping or sequence then
  // becomes the innermost one itself.
  NodeId Open(Kind kind, const yaml_mark_t& m, const yaml_char_t* tag, const yaml_char_t* anchor, bool flow = false) {
    const NodeId id = static_cast<NodeId>(f_.nodes.size());
    Node& n = f_.nodes.emplace_back();
    n.kind = kind;
    n.line = static_cast<int>(m.line) + 1;
    n.column = static_cast<int>(m.column) + 1;
    n.offset = OffsetOf(m.index);
    n.tag = Str(tag);
    n.anchor = Str(anchor);
    n.end = id + 1;
    if (!stack_.empty()) {
      const Frame& top = stack_.back();
      // Counts the children the parent already has. In {a: 1, b: 2} the scalar 2 finds three
      // before it: odd, so it is a value, and 3 / 2 gives pair 1.
      const size_t seen = scratch_.size() - top.start;
      n.parent = top.id;
      if (f_.nodes[top.id].kind == Kind::Mapping) {
        n.role = seen % 2 == 0 ? Role::Key : Role::Value;
        n.index = static_cast<uint32_t>(seen / 2);
      } else {
        n.role = Role::Item;
        n.index = static_cast<uint32_t>(seen);
      }
      // The id goes on the list before the node's own frame records its start, so it counts as the
      // parent's child and survives when Close cuts the list back.
      scratch_.push_back(id);
    }
    if (kind == Kind::Mapping || kind == Kind::Sequence) {
      stack_.push_back(Frame{id, scratch_.size(), flow});
      flows_ += flow;
    }
    return id;
  }

  int flows() const { return flows_; }

  // Inner collections close first, so their children land first: [a, [b]] leaves items as b, a,
  // inner, with the outer sequence at first 1, count 2. Relies on libyaml pairing its start and
  // end events.
  void Close() {
    const Frame top = stack_.back();
    stack_.pop_back();
    flows_ -= top.flow;
    Node& n = f_.nodes[top.id];
    const size_t children = scratch_.size() - top.start;
    if (n.kind == Kind::Mapping) {
      n.first = static_cast<uint32_t>(f_.pairs.size());
      n.count = static_cast<uint32_t>(children / 2);
      for (size_t i = top.start; i + 1 < scratch_.size(); i += 2) f_.pairs.push_back(Pair{scratch_[i], scratch_[i + 1]});
    } else {
      n.first = static_cast<uint32_t>(f_.items.size());
      n.count = static_cast<uint32_t>(children);
      f_.items.insert(f_.items.end(), scratch_.begin() + static_cast<ptrdiff_t>(top.start), scratch_.end());
    }
    scratch_.resize(top.start);
    n.end = static_cast<NodeId>(f_.nodes.size());
  }

 private:
  // start is the length of scratch_ when the collection opened, so everything from there on
  // belongs to it once the collections inside it have closed.
  struct Frame {
    NodeId id;
    size_t start;
    bool flow;
  };
  // Start marks grow along the events, so one cursor walks the text once.
  size_t OffsetOf(size_t characters) {
    if (characters < chars_) chars_ = bytes_ = 0;
    for (; chars_ < characters && bytes_ < text_.size(); ++chars_) {
      const auto b = static_cast<unsigned char>(text_[bytes_]);
      bytes_ += b < 0x80 ? 1 : static_cast<size_t>(text::DecodeRune(text_, bytes_).len);
    }
    return bytes_;
  }

  File& f_;
  std::string_view text_;
  size_t chars_ = 0, bytes_ = 0;
  std::vector<Frame> stack_;
  std::vector<NodeId> scratch_;
  int flows_ = 0;
};

}  // namespace

std::string Failure::Message() const {
  std::string out;
  if (mark.line > 0) out += "[" + std::to_string(mark.line) + ":" + std::to_string(mark.column) + "] ";
  out += problem;
  if (!context.empty()) {
    out += " " + context;
    if (context_mark.line > 0)
      out += " begun at [" + std::to_string(context_mark.line) + ":" + std::to_string(context_mark.column) + "]";
  }
  return out;
}

fault::Error Failure::Error() const { return fault::Plain(Message()); }

std::span<const Pair> File::Entries(const Node& mapping) const {
  // A sequence's first and count index items, not pairs, so another kind must not reach the
  // subspan.
  if (mapping.kind != Kind::Mapping) return {};
  return std::span<const Pair>(pairs).subspan(mapping.first, mapping.count);
}

std::span<const NodeId> File::Items(const Node& sequence) const {
  if (sequence.kind != Kind::Sequence) return {};
  return std::span<const NodeId>(items).subspan(sequence.first, sequence.count);
}

int File::Bodies() const {
  return static_cast<int>(std::count_if(documents.begin(), documents.end(), [](const Document& d) { return d.HasBody(); }));
}

std::expected<File, Failure> Parse(std::string_view text, int max_flow_nesting) {
  Parser parser(text);
  File file;
  // A recipe holds about one node per ten bytes; growing past a guess costs
  // more than the guess.
  file.nodes.reserve(text.size() / 8 + 8);
  Builder build(file, text);
  for (;;) {
    Event ev;
    if (!yaml_parser_parse(&parser.p, &ev.e)) return std::unexpected(FailureOf(text, parser.p));
    const yaml_event_t& e = ev.e;
    switch (e.type) {
      case YAML_DOCUMENT_START_EVENT: {
        Document& d = file.documents.emplace_back();
        d.begin = static_cast<NodeId>(file.nodes.size());
        d.line = static_cast<int>(e.start_mark.line) + 1;
        break;
      }
      case YAML_DOCUMENT_END_EVENT: {
        Document& d = file.documents.back();
        d.end = static_cast<NodeId>(file.nodes.size());
        if (d.end > d.begin) {
          const Node& root = file.nodes[d.begin];
          // libyaml gives an empty document an empty plain scalar; that is
          // no body, while "" or a lone anchor or tag is one.
          const bool empty = root.kind == Kind::Scalar && root.style == Style::Plain && root.value.empty() &&
                             root.tag.empty() && root.anchor.empty();
          if (!empty) d.body = d.begin;
        }
        break;
      }
      case YAML_SCALAR_EVENT: {
        const NodeId id = build.Open(Kind::Scalar, e.start_mark, e.data.scalar.tag, e.data.scalar.anchor);
        Node& n = file.nodes[id];
        n.style = StyleOf(e.data.scalar.style);
        // Copied by length because a double-quoted scalar can hold a zero byte, written "\0",
        // where Str would stop.
        n.value.assign(reinterpret_cast<const char*>(e.data.scalar.value), e.data.scalar.length);
        break;
      }
      case YAML_ALIAS_EVENT:
        build.Open(Kind::Alias, e.start_mark, nullptr, e.data.alias.anchor);
        break;
      case YAML_SEQUENCE_START_EVENT:
      case YAML_MAPPING_START_EVENT: {
        const bool seq = e.type == YAML_SEQUENCE_START_EVENT;
        const bool flow = seq ? e.data.sequence_start.style == YAML_FLOW_SEQUENCE_STYLE
                              : e.data.mapping_start.style == YAML_FLOW_MAPPING_STYLE;
        // flows() holds the flow collections already open, so with a bound of 256 the 257th
        // opening fails. Block collections are not counted.
        if (flow && build.flows() >= max_flow_nesting) {
          Failure f;
          f.problem = "flow collections nested deeper than " + std::to_string(max_flow_nesting);
          f.mark = MarkOf(text, e.start_mark);
          return std::unexpected(std::move(f));
        }
        if (seq) {
          build.Open(Kind::Sequence, e.start_mark, e.data.sequence_start.tag, e.data.sequence_start.anchor, flow);
        } else {
          build.Open(Kind::Mapping, e.start_mark, e.data.mapping_start.tag, e.data.mapping_start.anchor, flow);
        }
        break;
      }
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT:
        build.Close();
        break;
      case YAML_STREAM_END_EVENT:
        return file;
      default:
        break;
    }
  }
}

std::expected<int, Failure> DeepestFlow(std::string_view text, int limit) {
  Parser parser(text);
  int depth = 0, deepest = 0;
  for (;;) {
    yaml_token_t t{};
    if (!yaml_parser_scan(&parser.p, &t)) {
      yaml_token_delete(&t);
      return std::unexpected(FailureOf(text, parser.p));
    }
    const yaml_token_type_t type = t.type;
    yaml_token_delete(&t);
    switch (type) {
      case YAML_FLOW_SEQUENCE_START_TOKEN:
      case YAML_FLOW_MAPPING_START_TOKEN:
        deepest = std::max(deepest, ++depth);
        // With a limit of 64 the 65th nested opening returns 65 at once, and the rest of the text
        // is not scanned.
        if (deepest > limit) return limit + 1;
        break;
      case YAML_FLOW_SEQUENCE_END_TOKEN:
      case YAML_FLOW_MAPPING_END_TOKEN:
        // The scanner does not pair brackets, so a closer can come with nothing open.
        if (depth > 0) --depth;
        break;
      case YAML_STREAM_END_TOKEN:
      case YAML_NO_TOKEN:
        return deepest;
      default:
        break;
    }
  }
}

std::optional<Failure> RepeatedKey(const File& file) {
  // A key's identity is what it reads as; a text that cannot be typed (an
  // unusable tag) is compared by tag and text.
  auto identity = [](const Node& k) -> std::optional<std::string> {
    if (k.kind != Kind::Scalar) return std::nullopt;
    // The leading letter keeps types apart: 1 gives i1 and '1' gives s1, while 010 and 8 both give
    // i8.
    const auto v = Resolve(k);
    if (!v) return "?" + k.tag + "\n" + k.value;
    switch (v->type) {
      case Type::Null: return "~";
      case Type::Bool: return v->boolean ? "b1" : "b0";
      case Type::Int: return "i" + std::to_string(v->integer);
      // May share the letter with Int because a Uint is above the int64 range, so the two cannot
      // print the same digits.
      case Type::Uint: return "i" + std::to_string(v->unsigned_integer);
      case Type::Float: return "f" + text::FormatShortestG(v->real);
      default: return "s" + std::string(v->text);
    }
  };
  std::optional<Failure> found;
  std::unordered_map<std::string, NodeId> seen;
  for (const Node& n : file.nodes) {
    if (n.kind != Kind::Mapping || n.count < 2) continue;
    seen.clear();
    for (const Pair& p : file.Entries(n)) {
      const Node& k = file[p.key];
      auto id = identity(k);
      if (!id) continue;
      auto [it, fresh] = seen.try_emplace(std::move(*id), p.key);
      if (fresh) continue;
      if (found && std::tie(found->mark.line, found->mark.column) <= std::tie(k.line, k.column)) continue;
      const Node& first = file[it->second];
      Failure f;
      f.problem = "mapping key " + text::Quote(k.value) + " already defined at [" + std::to_string(first.line) + ":" +
                  std::to_string(first.column) + "]";
      f.mark = Mark{k.line, k.column, k.offset};
      found = std::move(f);
    }
  }
  return found;
}

}  // namespace vesk::yaml
