// YAML text to a node tree over libyaml, for the readers of recipes, of the
// corruption catalog and of the text catalogue.
//
// The tree is flat: every node of a file lives in File::nodes, numbered in the
// order its first token is written (pre-order, keys before their values), so
// walking a body is a loop over the id range of its document and nothing here
// or in a reader needs to recurse. Aliases stay alias nodes and are never
// expanded; keys repeated within one mapping stay in the tree, in place, and
// RepeatedKey finds them.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/fault/fault.h"

namespace vesk::yaml {

using NodeId = uint32_t;
inline constexpr NodeId kNoNode = UINT32_MAX;

// A place in the text: 1-based line and column (the column counted in
// characters), as libyaml counts them: LF, CR, CR LF, U+0085, U+2028 and
// U+2029 end a line.
struct Mark {
  int line = 0;
  int column = 0;
  size_t offset = 0;  // bytes from the start of the text
};

// Why a text could not be read: libyaml's own problem and, when it gives one,
// the context it was in ("while scanning a quoted scalar") with the place
// that context began (the opening quote or bracket, the start of the
// mapping). Also what a value with an unusable tag gives, and a repeated key.
struct Failure {
  std::string problem;
  Mark mark;
  std::string context;
  Mark context_mark;

  // "[line:column] " + problem, then " " + context + " begun at [line:column]"
  // when there is a context. No place prefix when the line is unknown (0).
  std::string Message() const;
  // The same as a plain failure, for readers that wrap it.
  fault::Error Error() const;
};

enum class Kind : uint8_t { Mapping, Sequence, Scalar, Alias };
// How a scalar was written; collections are Plain.
enum class Style : uint8_t { Plain, SingleQuoted, DoubleQuoted, Literal, Folded };
// What a node is to its parent.
enum class Role : uint8_t { Root, Key, Value, Item };

struct Node {
  Kind kind = Kind::Scalar;
  Style style = Style::Plain;
  Role role = Role::Root;
  int line = 0;    // of the node's first token: its anchor, tag or content
  int column = 0;
  size_t offset = 0;       // bytes from the start of the text to that token
  NodeId parent = kNoNode;
  uint32_t index = 0;      // Item: position in its sequence; Key, Value: pair position
  NodeId end = 0;          // one past the last node of this node's subtree
  uint32_t first = 0;      // Mapping: first pair, Sequence: first item (File::pairs, File::items)
  uint32_t count = 0;      // pairs or items
  std::string tag;         // as libyaml resolves it ("tag:yaml.org,2002:int", "!"); empty when none
  std::string anchor;      // &name given to this node; for an alias the name it refers to
  std::string value;       // a scalar's text as read (quotes and escapes resolved)
};

struct Pair {
  NodeId key = kNoNode;
  NodeId value = kNoNode;
};

// One document. Its nodes are the ids from begin to end; a document with no
// body (an empty stream after "---") still holds the empty scalar libyaml
// gives it, but body is kNoNode.
struct Document {
  NodeId body = kNoNode;
  NodeId begin = 0;
  NodeId end = 0;
  int line = 0;  // where the document starts
  bool HasBody() const { return body != kNoNode; }
};

struct File {
  std::vector<Node> nodes;
  std::vector<Pair> pairs;
  std::vector<NodeId> items;
  std::vector<Document> documents;

  const Node& operator[](NodeId id) const { return nodes[id]; }
  // A mapping's pairs in written order (repeated keys included); empty for
  // any other kind.
  std::span<const Pair> Entries(const Node& mapping) const;
  // A sequence's entries in written order; empty for any other kind.
  std::span<const NodeId> Items(const Node& sequence) const;
  // Documents that have a body.
  int Bodies() const;
};

// libyaml's scanner does work in proportion to the flow nesting for every
// token, so a text of nothing but brackets costs the square of its size
// (minutes for 256 KiB). Parse refuses flow collections nested deeper than
// this, by default, and DeepestFlow stops counting above its limit.
inline constexpr int kFlowNestingBound = 256;

// Parses a whole UTF-8 text (never another encoding, whatever marks it
// starts with). A leading UTF-8 byte order mark is passed over by libyaml;
// callers that count lines drop it first. A flow collection opened deeper
// than max_flow_nesting fails at its opening with "flow collections nested
// deeper than %d". Block nesting by indentation is not bounded.
std::expected<File, Failure> Parse(std::string_view text, int max_flow_nesting = kFlowNestingBound);

// The deepest nesting of flow sequences and mappings over the tokens of the
// text, scanned without building anything: each opening raises it, each
// closing lowers it but never below zero. Scanning stops at the first token
// that goes above limit, which gives limit + 1. A text the scanner refuses
// before that gives its failure.
std::expected<int, Failure> DeepestFlow(std::string_view text, int limit);

// The first key, in text order, that repeats a key of the same mapping:
// at the repetition, problem "mapping key " + the key quoted + " already
// defined at [line:column]" of its first use. Scalar keys are the same when
// they read as the same value (a and "a" are one key, 1 and "1" are two);
// collection and alias keys are never compared.
std::optional<Failure> RepeatedKey(const File& file);

// What a node reads as.
enum class Type : uint8_t { Null, Bool, Int, Uint, Float, Text, Mapping, Sequence };

struct Value {
  Type type = Type::Null;
  bool boolean = false;
  int64_t integer = 0;    // Int
  uint64_t unsigned_integer = 0;  // Uint: above the largest int64 only
  double real = 0;        // Float
  std::string_view text;  // a scalar's value as written, whatever its type
};

// Types a node. A plain scalar without a tag reads by these rules, anything
// else that is not listed being text:
//   null:    empty, ~, null, Null, NULL
//   bool:    true, false, yes, no, on, off, each also Capitalised and in CAPITALS
//   integer: an optional sign, then 0 or 1-9 followed by digits and "_"
//            (decimal), 0 followed by 0-7 and "_" (octal: 010 is 8),
//            0o, 0x or 0b and digits of that base and "_"; Int when it fits
//            int64, else Uint when it fits uint64; a decimal beyond both is
//            a Float, any other form beyond them is text
//   float:   an optional sign, digits with a point, or digits with an
//            exponent (1.5, .5, 5., 1e3, 2.5E-3), or .inf/.Inf/.INF with a
//            sign, .nan/.NaN/.NAN; too large reads as an infinity
// A quoted or block scalar, or one tagged "!" or !!str, is text. The tags
// !!null, !!bool, !!int and !!float take only the texts of their own rule
// (!!float also takes an integer's), !!map and !!seq only their kind; any
// other tag, and an alias, gives a failure at the node.
std::expected<Value, Failure> Resolve(const Node& node);

// Whether a written integer, with surrounding white space removed, is in
// plain decimal: an optional sign, then 0 or 1-9 followed by digits.
bool PlainDecimal(std::string_view written);

// The rewriting offered for an integer not written in plain decimal: "_"
// removed, then a leading "+"; a 0x, 0o or 0b form in either case gives
// "the same value in ordinary digits"; otherwise the leading zeros go, and
// nothing left is "0". A minus sign is kept in front of a number other than
// zero (-007 gives -7, -00 gives 0).
// So 010 gives 10, +0042 gives 42, 1_000 gives 1000 and 000 gives 0.
std::string Suggestion(std::string_view written);

}  // namespace vesk::yaml
