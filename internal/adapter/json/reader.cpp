/*
 * Reads JSON text into a flat tree and gives typed access to it, with errors that name a line and
 * column. The parse functions go through Builder::Read, where RapidJSON's reader sends events to a
 * Builder that fills three arrays of the Document: cells for values, kids for the children of
 * containers, and a pool for the characters of texts and numbers. A Node is a document pointer
 * with a cell index, and its methods look everything up in those arrays. The list of one chosen
 * top member can instead be passed to the caller element by element, which keeps it out of the
 * tree.
 */
#include "internal/adapter/json/reader.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "internal/text/text.h"

// RapidJSON asserts only on misuse of its own API, which this file never
// does; should one trip anyway, stop at once rather than throw across the
// module's boundary or go on with a broken parser.
namespace vesk::json::internal {
[[noreturn]] void RapidJSONDefect(const char* what) {
  std::fprintf(stderr, "internal defect: JSON reader assertion failed: %s\n", what);
  std::abort();
}
}  // namespace vesk::json::internal
// Both macros have to be defined before the RapidJSON headers are included, since those supply a
// default of their own otherwise. The handler is named from the global scope because the macro
// expands inside RapidJSON's namespace.
#define RAPIDJSON_ASSERT(x) ((x) ? static_cast<void>(0) : ::vesk::json::internal::RapidJSONDefect(#x))
#define RAPIDJSON_NOEXCEPT_ASSERT(x) RAPIDJSON_ASSERT(x)
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace vesk::json {

// The words carry their article so that Expect can join two of them: "a number where a text
// belongs".
std::string_view Described(Type t) {
  switch (t) {
    case Type::Null: return "null";
    case Type::Bool: return "a true or false";
    case Type::Number: return "a number";
    case Type::String: return "a text";
    case Type::Array: return "a list";
    case Type::Object: return "an object";
  }
  return "a value";
}

namespace {

// JSON counts these four characters as white space and no others, so a form feed after a value is
// reported as something that follows it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

size_t SkipBlanks(std::string_view text, size_t i) {
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

// Lists the offset of the first byte of each line, in ascending order: "a\nbc" gives 0 and 2. Even
// an empty text has the entry 0, which PositionIn depends on.
std::vector<size_t> LineStarts(std::string_view text) {
  // Counted first, so a large text's list is made once at its size.
  std::vector<size_t> starts;
  starts.reserve(1 + static_cast<size_t>(std::count(text.begin(), text.end(), '\n')));
  starts.push_back(0);
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
    if (nl == nullptr) break;
    p = static_cast<const char*>(nl) + 1;
    starts.push_back(static_cast<size_t>(p - text.data()));
  }
  return starts;
}

// Lines and columns count from 1, and columns count bytes, not characters. With lines starting at
// 0 and 2, offset 3 finds both starts at or below it, so the line is 2 and the column 3 - 2 + 1 =
// 2. A newline belongs to the line it ends.
Position PositionIn(const std::vector<size_t>& lines, size_t offset) {
  const auto it = std::upper_bound(lines.begin(), lines.end(), offset);
  const auto line = static_cast<size_t>(it - lines.begin());  // at least 1: lines[0] is 0
  return {static_cast<int64_t>(line), static_cast<int64_t>(offset - lines[line - 1] + 1)};
}

std::string_view Said(rapidjson::ParseErrorCode code) {
  using namespace rapidjson;
  switch (code) {
    case kParseErrorDocumentEmpty:  // also a closing bracket where a value belongs
    case kParseErrorValueInvalid: return "this cannot start a value";
    case kParseErrorObjectMissName: return "a member name in double quotes belongs here";
    case kParseErrorObjectMissColon: return "a colon belongs after the member name";
    case kParseErrorObjectMissCommaOrCurlyBracket: return "a comma or a closing brace belongs here";
    case kParseErrorArrayMissCommaOrSquareBracket: return "a comma or a closing bracket belongs here";
    case kParseErrorStringUnicodeEscapeInvalidHex: return "a \\u escape needs four hexadecimal digits";
    case kParseErrorStringUnicodeSurrogateInvalid: return "a \\u escape holds half of a surrogate pair";
    case kParseErrorStringEscapeInvalid:
      return "a text holds a control character or a backslash that starts no escape";
    case kParseErrorStringMissQuotationMark: return "a text is not closed by a double quote";
    case kParseErrorStringInvalidEncoding: return "a text is not valid UTF-8";
    case kParseErrorNumberTooBig: return "a number is too large";
    case kParseErrorNumberMissFraction: return "a number has a point without digits after it";
    case kParseErrorNumberMissExponent: return "a number has an exponent without digits";
    default: return "this is not valid JSON";
  }
}

std::string Placed(Position p, std::string_view what) {
  std::string s = "line " + std::to_string(p.line) + ", column " + std::to_string(p.column) + ": ";
  s += what;
  return s;
}

fault::Error At(const std::vector<size_t>& lines, size_t offset, std::string_view what) {
  const Position p = PositionIn(lines, offset);
  return fault::Plain(Placed(p, what));
}

}  // namespace

namespace {
// Declared ahead because Builder::HandedOver compares member names, while the definition stands
// with the other name functions further down.
bool Matches(std::string_view key, std::string_view name);
}  // namespace

// Builds the tree from the reader's events, keeping the open containers on a
// stack of its own rather than on the call stack.
class Builder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Builder> {
 public:
  // The document, the text and the stream are held by reference or view and must outlive the
  // builder. Null elements mean that no list is handed over and the whole tree is kept.
  Builder(Document& doc, std::string_view text, const rapidjson::MemoryStream& in, const Elements* elements)
      : doc_(doc), text_(text), in_(in), elements_(elements) {}

  // Tells a stop made by Open from a syntax error, since the reader fails in both cases.
  bool too_deep() const { return too_deep_; }

  // The reader reports a literal once its letters are taken, so the start lies its length back: in
  // "[null]" the stream stands at 5 and the value began at 1.
  bool Null() { return Scalar(Type::Null, false, in_.Tell() - 4); }
  bool Bool(bool b) { return Scalar(Type::Bool, b, in_.Tell() - (b ? 4 : 5)); }
  // Numbers arrive as their source characters and are kept that way, so a large whole number loses
  // no digits through a double before AsInt reads it.
  bool RawNumber(const char* s, rapidjson::SizeType len, bool) {
    const uint32_t i = Add(Type::Number, in_.Tell() - len);
    Keep(i, std::string_view(s, len));
    pending_.push_back(i);
    Done();
    return true;
  }
  bool String(const char* s, rapidjson::SizeType len, bool) {
    Text(s, len);
    Done();
    return true;
  }
  // A name is not a complete value, so Done is not called. It waits on pending_ right before its
  // value, which is the pairing that HandedOver and CloseLevel count on.
  bool Key(const char* s, rapidjson::SizeType len, bool) {
    Text(s, len);
    return true;
  }
  bool StartObject() { return Open(Type::Object); }
  bool StartArray() { return Open(Type::Array); }
  // The reader's count is ignored because elements already handed over have left the tree;
  // CloseLevel counts what is still pending.
  bool EndObject(rapidjson::SizeType) { return CloseLevel(); }
  bool EndArray(rapidjson::SizeType) { return CloseLevel(); }

  // Each closing container replaces its children on pending_ with itself, so after a successful
  // parse the root is the one entry left.
  uint32_t Root() const { return pending_.empty() ? 0 : pending_.back(); }

  static fault::Result<Document> Read(std::string_view text, bool whole, const Elements* elements = nullptr);

 private:
  void Text(const char* s, rapidjson::SizeType len) {
    const uint32_t i = Add(Type::String, StringStart());
    Keep(i, std::string_view(s, len));
    pending_.push_back(i);
  }
  // A value is complete: an element of a list being handed over goes to the
  // caller and leaves the tree.
  void Done() {
    // The value must sit directly in the streamed list. In {"rows":[{"a":1}]} the list is at level
    // 1, so the 1 completes with three containers open and stays, while the object around it
    // completes with two open and is handed over.
    if (streamed_ == kNone || open_.size() != streamed_ + 1) return;
    // The call comes before the cut below, which discards the cells and characters of this
    // element. The node and any view of its text are therefore good only until Each returns, and
    // the caller must copy what it keeps.
    elements_->Each(Node(&doc_, pending_.back()));
    pending_.pop_back();
    doc_.cells_.resize(mark_.cells);
    doc_.kids_.resize(mark_.kids);
    doc_.pool_.resize(mark_.pool);
  }
  // Whether the list about to open is the value of a top member handed over.
  bool HandedOver() const {
    // One open container means that the list is a direct child of the root. While a list is being
    // streamed at least two are open, so a list inside it cannot start a second hand-over.
    if (elements_ == nullptr || open_.size() != 1) return false;
    // The entries since the root opened alternate name and value, so an odd count means that a
    // name waits on top: {"a":1,"rows":[ has three pending when the bracket comes. A repeated
    // member name that matches hands over its list as well, with a Begin of its own.
    const auto [top, from] = open_[0];
    if (doc_.cells_[top].type != Type::Object || (pending_.size() - from) % 2 != 1) return false;
    return Matches(Node(&doc_, pending_.back()).text(), elements_->Member);
  }
  // The casts to 32 bits rely on Read having refused texts too long for them.
  uint32_t Add(Type t, size_t offset) {
    Document::Cell c;
    c.type = t;
    c.offset = static_cast<uint32_t>(offset);
    doc_.cells_.push_back(c);
    return static_cast<uint32_t>(doc_.cells_.size() - 1);
  }
  bool Scalar(Type t, bool flag, size_t offset) {
    const uint32_t i = Add(t, offset);
    doc_.cells_[i].flag = flag;
    pending_.push_back(i);
    Done();
    return true;
  }
  // Appends the characters to the pool and points the cell at them. Valid UTF-8 is copied in one
  // go; otherwise the text is walked rune by rune and what does not decode becomes the replacement
  // character, so the pool holds valid UTF-8 either way.
  void Keep(uint32_t i, std::string_view s) {
    auto& c = doc_.cells_[i];
    c.data = static_cast<uint32_t>(doc_.pool_.size());
    if (text::ValidUTF8(s)) {
      doc_.pool_ += s;
    } else {
      for (size_t k = 0; k < s.size();) {
        const text::Rune r = text::DecodeRune(s, k);
        if (r.valid) {
          doc_.pool_.append(s.data() + k, static_cast<size_t>(r.len));
        } else {
          text::AppendRune(doc_.pool_, text::kReplacement);
        }
        k += static_cast<size_t>(r.len);
      }
    }
    // Measured from the pool rather than from s, because replacements can change the length.
    c.count = static_cast<uint32_t>(doc_.pool_.size() - c.data);
  }
  // The reader reports a text once its closing quote is taken; inside a text
  // every double quote is escaped by an odd run of backslashes, so the
  // opening quote is the nearest one before it that is not.
  size_t StringStart() const {
    // In "a\"b" at offsets 0 to 5 the closing quote is at 5. The quote at 3 has one backslash
    // before it and is passed over, and the one at 0 has none, so 0 is the start.
    const size_t close = in_.Tell() - 1;
    for (size_t p = close; p-- > 0;) {
      if (text_[p] != '"') continue;
      size_t slashes = 0;
      while (slashes < p && text_[p - 1 - slashes] == '\\') ++slashes;
      if (slashes % 2 == 0) return p;
    }
    return 0;
  }
  bool Open(Type t) {
    // Allows kMaxDepth open containers and refuses the next one. Returning false makes the reader
    // stop, and the flag lets Read name the reason.
    if (open_.size() >= kMaxDepth) {
      too_deep_ = true;
      return false;
    }
    // Asked before the list is pushed, because HandedOver expects the root alone on open_ and the
    // member name on top of pending_.
    const bool handed = t == Type::Array && HandedOver();
    const uint32_t i = Add(t, in_.Tell());  // called before the bracket is taken
    open_.push_back({i, pending_.size()});
    if (handed) {
      streamed_ = open_.size() - 1;
      // Taken after the list's own cell is added, so cutting back to these sizes keeps that cell
      // and the member name and drops just the element.
      mark_ = {doc_.cells_.size(), doc_.kids_.size(), doc_.pool_.size()};
      elements_->Begin();
    }
    return true;
  }
  // Moves the finished children from pending_ to one unbroken run in kids_. Inner containers close
  // first: for {"a":1,"b":[2,3]} the list writes 2 and 3 at places 0 and 1, then the object writes
  // a, 1, b and the list from place 2 on, with a count of 2 pairs. A handed-over list closes with
  // no children left and stays in the tree as an empty list.
  bool CloseLevel() {
    const auto [i, from] = open_.back();
    open_.pop_back();
    auto& c = doc_.cells_[i];
    c.data = static_cast<uint32_t>(doc_.kids_.size());
    const size_t n = pending_.size() - from;
    doc_.kids_.insert(doc_.kids_.end(), pending_.begin() + static_cast<std::ptrdiff_t>(from), pending_.end());
    c.count = static_cast<uint32_t>(c.type == Type::Object ? n / 2 : n);
    pending_.resize(from);
    pending_.push_back(i);
    if (streamed_ != kNone && open_.size() == streamed_) {
      // Without this reset, the members of a later sibling object would complete at the same depth
      // as the list's elements and be handed over too.
      streamed_ = kNone;  // the handed-over list itself has closed
    } else {
      Done();
    }
    return true;
  }

  // An open container: its cell, and the size of pending_ when it opened, which is where its
  // children begin.
  struct Open_ {
    uint32_t cell;
    size_t from;
  };
  Document& doc_;
  std::string_view text_;
  const rapidjson::MemoryStream& in_;
  std::vector<uint32_t> pending_;  // finished values whose container is still open
  std::vector<Open_> open_;
  bool too_deep_ = false;
  // The list being handed over: its level in open_, and the sizes the tree
  // goes back to after each element.
  static constexpr size_t kNone = static_cast<size_t>(-1);
  struct sizes {
    size_t cells = 0, kids = 0, pool = 0;
  };
  const Elements* elements_ = nullptr;
  size_t streamed_ = kNone;
  sizes mark_;
};

namespace {

// Iterative parsing keeps deep nesting off the call stack, stopping when done leaves the rest of
// the text to Read, and numbers as strings lead to RawNumber. Encoding validation is not asked
// for, so invalid UTF-8 inside a text does not fail the parse but is repaired by Keep.
constexpr unsigned kFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseNumbersAsStringsFlag;

}  // namespace

// Shared by the four parse functions. With whole set, anything but white space after the value is
// an error; without it, reading ends at the first value and the rest is not looked at.
fault::Result<Document> Builder::Read(std::string_view text, bool whole, const Elements* elements) {
  Document doc;
  doc.lines_ = LineStarts(text);
  // The tree keeps offsets and sizes in 32 bits; the texts it holds at most
  // double, since invalid bytes widen to U+FFFD.
  if (text.size() > std::numeric_limits<uint32_t>::max() / 3) {
    return fault::Fail(At(doc.lines_, 0, "the text is larger than this reader takes"));
  }
  rapidjson::MemoryStream in(text.data(), text.size());
  Builder builder(doc, text, in, elements);
  rapidjson::Reader reader;
  const rapidjson::ParseResult ok = reader.Parse<kFlags>(in, builder);
  if (!ok) {
    if (builder.too_deep()) {
      return fault::Fail(At(doc.lines_, ok.Offset(),
                            "the values nest more than " + std::to_string(kMaxDepth) + " levels deep"));
    }
    // The stream reads a NUL byte where the text ends, so tell the two apart.
    if (ok.Offset() >= text.size()) {
      return fault::Fail(At(doc.lines_, text.size(), "the text ends before the value does"));
    }
    if (text[ok.Offset()] == '\0') return fault::Fail(At(doc.lines_, ok.Offset(), "a NUL byte stands here"));
    return fault::Fail(At(doc.lines_, ok.Offset(), Said(ok.Code())));
  }
  doc.root_ = builder.Root();
  doc.end_ = in.Tell();
  if (whole) {
    const size_t rest = SkipBlanks(text, doc.end_);
    if (rest < text.size()) {
      return fault::Fail(At(doc.lines_, rest, "something other than white space follows the value"));
    }
  }
  return doc;
}

fault::Result<Document> Parse(std::string_view text) { return Builder::Read(text, true); }
fault::Result<Document> ParseFirst(std::string_view text) { return Builder::Read(text, false); }
// Elements reach the caller while the parse is still running, so an error further on in the text
// comes after earlier elements were already handed over.
fault::Result<Document> ParseEach(std::string_view text, const Elements& elements) {
  return Builder::Read(text, true, &elements);
}
fault::Result<Document> ParseFirstEach(std::string_view text, const Elements& elements) {
  return Builder::Read(text, false, &elements);
}

// Tells whether another value follows from this offset: false when only white space is left, an
// error when a broken scalar stands there. An offset past the end is taken as the end.
fault::Result<bool> MoreFollows(std::string_view text, size_t from) {
  const size_t at = SkipBlanks(text, std::min(from, text.size()));
  if (at >= text.size()) return false;
  // The bracket alone answers, without reading the container, so one that is broken further in
  // still counts as following.
  if (text[at] == '{' || text[at] == '[') return true;
  // A scalar counts once it reads whole; its reading failure is the answer
  // otherwise. Positions stay those of the whole text.
  rapidjson::MemoryStream in(text.data() + at, text.size() - at);
  rapidjson::BaseReaderHandler<> ignore;
  rapidjson::Reader reader;
  const rapidjson::ParseResult ok = reader.Parse<kFlags>(in, ignore);
  if (ok) return true;
  const auto lines = LineStarts(text);
  // The second reader started at at, so its offsets are shifted back to the whole text.
  const size_t off = at + ok.Offset();
  if (off >= text.size()) return fault::Fail(At(lines, text.size(), "the text ends before the value does"));
  if (text[off] == '\0') return fault::Fail(At(lines, off, "a NUL byte stands here"));
  return fault::Fail(At(lines, off, Said(ok.Code())));
}

Position Document::PositionOf(size_t offset) const { return PositionIn(lines_, offset); }

// A node owns nothing: it is usable only while its document stays alive and in place.
Type Node::type() const { return doc_->cells_[index_].type; }
size_t Node::offset() const { return doc_->cells_[index_].offset; }
Position Node::position() const { return doc_->PositionOf(offset()); }

// A view into the document's pool, holding a number as it was spelled. Other types give an empty
// view, the same as an empty text does, so check the type where that matters.
std::string_view Node::text() const {
  const auto& c = doc_->cells_[index_];
  if (c.type != Type::String && c.type != Type::Number) return {};
  return std::string_view(doc_->pool_).substr(c.data, c.count);
}

bool Node::boolean() const { return doc_->cells_[index_].flag; }

// For a text or number the count is its length in bytes, so it is not passed off as a number of
// children.
size_t Node::size() const {
  const auto& c = doc_->cells_[index_];
  return c.type == Type::Array || c.type == Type::Object ? c.count : 0;
}

// For an object this is the value of member i, which stands after its name. If the run begins at
// place 2, member 1 has its name at 2 + 2 = 4 and its value at 5. The range is checked by assert
// alone, so callers must stay below size().
Node Node::at(size_t i) const {
  assert(i < size());
  const auto& c = doc_->cells_[index_];
  const size_t k = c.type == Type::Object ? c.data + 2 * i + 1 : c.data + i;
  return Node(doc_, doc_->kids_[k]);
}

Node Node::name_node(size_t i) const {
  assert(type() == Type::Object && i < size());
  const auto& c = doc_->cells_[index_];
  return Node(doc_, doc_->kids_[c.data + 2 * i]);
}

std::string_view Node::name(size_t i) const { return name_node(i).text(); }

namespace {

// Equal code point by code point once both sides are lowered or raised; this
// also pairs the Kelvin sign with k and the long s with s.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[j]);
    // The short way needs ASCII on both sides. The Kelvin sign takes three bytes against one for
    // k, which is why the two texts are walked with separate indexes.
    if (ca < 0x80 && cb < 0x80) {
      const auto low = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c | 0x20 : c; };
      if (low(ca) != low(cb)) return false;
      ++i;
      ++j;
      continue;
    }
    const text::Rune ra = text::DecodeRune(a, i);
    const text::Rune rb = text::DecodeRune(b, j);
    if (ra.cp != rb.cp && text::ToLower(ra.cp) != text::ToLower(rb.cp) &&
        text::ToUpper(ra.cp) != text::ToUpper(rb.cp)) {
      return false;
    }
    i += static_cast<size_t>(ra.len);
    j += static_cast<size_t>(rb.len);
  }
  return i == a.size() && j == b.size();
}

bool Matches(std::string_view key, std::string_view name) { return key == name || SameIgnoringCase(key, name); }

}  // namespace

bool SameName(std::string_view key, std::string_view name) { return Matches(key, name); }

// Searches from the last member back and skips nulls, so a later duplicate wins unless it is null:
// {"a":1,"A":null} gives 1 for a. A member that is null throughout looks the same as an absent
// one.
std::optional<Node> Node::Find(std::string_view name) const {
  if (type() != Type::Object) return std::nullopt;
  for (size_t i = size(); i-- > 0;) {
    const Node v = at(i);
    if (!v.IsNull() && Matches(this->name(i), name)) return v;
  }
  return std::nullopt;
}

// Gives the index of the first member whose name matches none of the names. Meant for objects: a
// scalar has no members and yields nothing, but a list with elements would trip the assert in
// name_node.
std::optional<size_t> Node::Unknown(std::span<const std::string_view> names) const {
  for (size_t i = 0; i < size(); ++i) {
    const std::string_view key = name(i);
    if (std::none_of(names.begin(), names.end(), [&](std::string_view n) { return Matches(key, n); })) return i;
  }
  return std::nullopt;
}

fault::Status Node::Expect(Type t) const {
  if (type() == t) return {};
  std::string what(Described(type()));
  what += " where ";
  what += Described(t);
  what += " belongs";
  return fault::Fail(fault::Plain(Placed(position(), what)));
}

fault::Result<std::string> Node::AsString() const {
  if (auto ok = Expect(Type::String); !ok) return fault::Fail(ok.error());
  return std::string(text());
}

fault::Result<bool> Node::AsBool() const {
  if (auto ok = Expect(Type::Bool); !ok) return fault::Fail(ok.error());
  return boolean();
}

// Does its own type check instead of calling Expect, so that the message asks for a whole number
// and not just a number. A number that is too large, such as 9223372036854775808, is told apart
// from one that is not whole.
fault::Result<int64_t> Node::AsInt() const {
  if (type() != Type::Number) {
    return fault::Fail(fault::Plain(Placed(position(), std::string(Described(type())) + " where a whole number belongs")));
  }
  const auto v = text::ParseInt(text());
  if (v) return *v;
  const char* why = v.error() == text::NumError::Range ? "does not fit in a 64-bit whole number"
                                                        : "is not a whole number";
  return fault::Fail(fault::Plain(Placed(position(), "the number " + fault::Shorten(text()) + " " + why)));
}

}  // namespace vesk::json
