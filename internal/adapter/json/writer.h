// A streaming JSON writer: members stay in the order they are written, texts
// are escaped in one of two styles, and the output is either compact or
// indented with a line prefix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/fault/fault.h"

namespace vesk::json {

enum class Style {
  // Documents people and tools read back (manifest, run note, reports): \b \f
  // \n \r \t, other controls as \u00xx, "<", ">", "&", U+2028 and U+2029 as
  // \uXXXX, and each byte that is not valid UTF-8 as \ufffd.
  Document,
  // Dataset files: only \t \n \r \" \\ as short escapes, other controls as
  // \u00xx, each invalid byte as the UTF-8 bytes of U+FFFD; nothing else is
  // escaped.
  Dataset,
};

// Appends text as a JSON string, quotes included.
void AppendString(std::string& out, std::string_view text, Style style);
std::string Quoted(std::string_view text, Style style);

// Where written bytes go. Called with a full buffer and at Flush.
using Sink = std::function<fault::Status(std::string_view)>;

// An empty indent gives the compact form, with no white space at all. With an
// indent every member and element stands on a line of its own, each nesting
// level adds one indent, every line after the first begins with the prefix, a
// colon is followed by one space, and an empty object or list stays "{}" or
// "[]" on its line.
struct Layout {
  std::string prefix;
  std::string indent;
};

class Writer {
 public:
  static constexpr size_t kBuffer = 4096;

  // Collects everything in memory; Take gives it.
  explicit Writer(Style style, Layout layout = {});
  // Writes through a buffer of `buffer` bytes into the sink.
  Writer(Sink sink, Style style, Layout layout = {}, size_t buffer = kBuffer);

  // Values at the top level stand one after another with nothing between
  // them, so a caller can lay out a document by hand with Raw.
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  void Key(std::string_view name);
  void String(std::string_view text);
  void Int(int64_t v);
  void Uint(uint64_t v);
  void Bool(bool v);
  void Null();
  // Bytes written as they are, outside the layout.
  void Raw(std::string_view bytes);

  // Hands everything buffered to the sink. The first failure of the sink is
  // kept: it is returned from then on and nothing more is written.
  fault::Status Flush();
  const fault::Status& status() const { return status_; }

  // What is held and not yet handed to a sink.
  const std::string& Text() const { return out_; }
  std::string Take();

 private:
  struct Level {
    bool object = false;
    bool empty = true;
  };
  void BeforeValue();
  void NewLine(size_t depth);
  void Close(char bracket, bool object);
  void Spill();

  Sink sink_;
  Style style_;
  Layout layout_;
  size_t buffer_ = kBuffer;
  std::string out_;
  std::vector<Level> levels_;
  bool after_key_ = false;
  fault::Status status_;
};

}  // namespace vesk::json
