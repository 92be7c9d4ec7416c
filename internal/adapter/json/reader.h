// A JSON reader that gives a tree of values with the place of each, read with
// the leniency of a common decoder: member names are found exactly or without
// regard to letter case, a member written as null counts as absent, and of
// members that share a name the last one counts. Invalid UTF-8 inside texts
// reads as U+FFFD. Nesting is bounded and the reading never recurses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/fault/fault.h"

namespace vesk::json {

// The deepest nesting of objects and lists a document may have.
inline constexpr size_t kMaxDepth = 10000;

enum class Type : uint8_t { Null, Bool, Number, String, Array, Object };

// "null", "a true or false", "a number", "a text", "a list", "an object".
std::string_view Described(Type t);

// Line and column of the first byte of a value, both counted from 1; the
// column counts bytes.
struct Position {
  int64_t line = 0;
  int64_t column = 0;
  auto operator<=>(const Position&) const = default;
};

class Document;

// A value inside a Document; valid while the document lives.
class Node {
 public:
  Type type() const;
  bool IsNull() const { return type() == Type::Null; }
  Position position() const;
  // Byte offset of the value's first byte in the text read.
  size_t offset() const;

  // A text's decoded content; a number exactly as written.
  std::string_view text() const;
  bool boolean() const;

  // Members of an object or elements of a list.
  size_t size() const;
  // The i-th element of a list, or the value of the i-th member of an object.
  Node at(size_t i) const;
  // The name of the i-th member of an object.
  std::string_view name(size_t i) const;
  Node name_node(size_t i) const;

  // The member of an object that a common decoder would take for `name`: the
  // last member whose name equals it exactly or without regard to letter case,
  // passing over members written as null. None for any other type of value.
  std::optional<Node> Find(std::string_view name) const;
  // The first member whose name matches none of `names` (ignoring letter case
  // as Find does); none when every member is named there.
  std::optional<size_t> Unknown(std::span<const std::string_view> names) const;

  // The value as the type asked for, or a failure placing the value and
  // saying what it holds instead ("line 3, column 9: a text where a whole
  // number belongs").
  fault::Result<std::string> AsString() const;
  fault::Result<bool> AsBool() const;
  // A number written without fraction or exponent that fits in 64 bits.
  fault::Result<int64_t> AsInt() const;
  fault::Status Expect(Type t) const;

 private:
  friend class Document;
  friend class Builder;
  Node(const Document* doc, uint32_t index) : doc_(doc), index_(index) {}
  const Document* doc_;
  uint32_t index_;
};

class Document {
 public:
  Node Root() const { return Node(this, root_); }
  // Where the first value of the text ended (one past its last byte).
  size_t End() const { return end_; }
  Position PositionOf(size_t offset) const;

 private:
  friend class Node;
  friend class Builder;
  // Sixteen bytes a value: texts read are at most 4 GiB (Parse refuses more).
  struct Cell {
    uint32_t offset = 0;
    uint32_t count = 0;  // text bytes, elements, or members
    uint32_t data = 0;   // start in pool_ (texts, numbers) or kids_ (lists, objects)
    Type type = Type::Null;
    bool flag = false;
  };
  std::vector<Cell> cells_;
  std::vector<uint32_t> kids_;  // a list's elements; an object's names and values in pairs
  std::string pool_;
  std::vector<size_t> lines_;  // offset of each line's first byte
  uint32_t root_ = 0;
  size_t end_ = 0;
};

// Whether a member called key is the one Find would take for name: equal
// exactly or without regard to letter case.
bool SameName(std::string_view key, std::string_view name);

// Reads one JSON value; anything but white space after it is a failure.
// Failures are plain ("line 1, column 8: ...").
fault::Result<Document> Parse(std::string_view text);
// Reads the first JSON value of the text and stops after it (see End).
fault::Result<Document> ParseFirst(std::string_view text);

// The elements of the lists held by the members of the top object whose
// names match Member (as Find matches), handed over one by one as they are
// read and then dropped, so a long list never stands in memory as a tree.
// Begin is called as each such list opens; the list stays in the document,
// empty.
struct Elements {
  std::string_view Member;
  std::function<void()> Begin;
  std::function<void(Node)> Each;
};
// Parse and ParseFirst, with the elements of those lists handed to `elements`.
fault::Result<Document> ParseEach(std::string_view text, const Elements& elements);
fault::Result<Document> ParseFirstEach(std::string_view text, const Elements& elements);
// Whether another token follows the offset: false when only white space
// remains, true when something that starts a JSON value comes next, and the
// reading failure when what comes next cannot start one.
fault::Result<bool> MoreFollows(std::string_view text, size_t from);

}  // namespace vesk::json
