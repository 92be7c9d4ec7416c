/*
 * Builds JSON text piece by piece in out_, escaping strings and placing commas, line breaks and
 * indents. A stack of open levels records whether each is an object and whether it is still empty;
 * values consult it through BeforeValue, member names through Key, and Close pops it. Key must
 * come before each value in an object, and closings must match openings, which asserts check. With
 * a sink, Spill passes the buffer on once it is full enough, and a final Flush is needed for the
 * rest.
 */
#include "internal/adapter/json/writer.h"

#include <array>
#include <cassert>
#include <charconv>

#include "internal/text/text.h"

namespace vesk::json {
namespace {

// Which ASCII bytes leave the plain run, per style; bytes from 0x80 on are
// always looked at as UTF-8.
constexpr std::array<bool, 128> Special(Style style) {
  // The table covers ASCII only, so callers must test for bytes below 0x80 before indexing. 0x7f
  // is left unmarked and is copied as it is in both styles.
  std::array<bool, 128> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = true;
  t['"'] = true;
  t['\\'] = true;
  if (style == Style::Document) {
    t['<'] = true;
    t['>'] = true;
    t['&'] = true;
  }
  return t;
}
constexpr auto kDocumentSpecial = Special(Style::Document);
constexpr auto kDatasetSpecial = Special(Style::Dataset);

constexpr char kHex[] = "0123456789abcdef";

void AppendU(std::string& out, unsigned cp) {
  const char e[6] = {'\\', 'u', kHex[(cp >> 12) & 0xf], kHex[(cp >> 8) & 0xf], kHex[(cp >> 4) & 0xf],
                     kHex[cp & 0xf]};
  out.append(e, 6);
}

void AppendAscii(std::string& out, unsigned char c, Style style) {
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\b':
      if (style == Style::Document) {
        out += "\\b";
        return;
      }
      break;
    case '\f':
      if (style == Style::Document) {
        out += "\\f";
        return;
      }
      break;
    default: break;
  }
  AppendU(out, c);
}

}  // namespace

void AppendString(std::string& out, std::string_view text, Style style) {
  const auto& special = style == Style::Document ? kDocumentSpecial : kDatasetSpecial;
  out.push_back('"');
  size_t run = 0;  // start of the bytes copied unchanged
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (!special[c]) {
        ++i;
        continue;
      }
      out.append(text.data() + run, i - run);
      AppendAscii(out, c, style);
      run = ++i;
      continue;
    }
    // Each invalid sequence gives one replacement and the scan moves on by r.len, so the decoder
    // must report a length of at least 1 even for bad input or the loop would not end.
    const text::Rune r = text::DecodeRune(text, i);
    if (r.valid && !(style == Style::Document && (r.cp == 0x2028 || r.cp == 0x2029))) {
      i += r.len;
      continue;
    }
    out.append(text.data() + run, i - run);
    if (!r.valid) {
      out += style == Style::Document ? "\\ufffd" : "\xef\xbf\xbd";
    } else {
      AppendU(out, r.cp);
    }
    i += r.len;
    run = i;
  }
  out.append(text.data() + run, text.size() - run);
  out.push_back('"');
}

std::string Quoted(std::string_view text, Style style) {
  std::string out;
  out.reserve(text.size() + 2);
  AppendString(out, text, style);
  return out;
}

Writer::Writer(Style style, Layout layout) : style_(style), layout_(std::move(layout)) {}

Writer::Writer(Sink sink, Style style, Layout layout, size_t buffer)
    : sink_(std::move(sink)), style_(style), layout_(std::move(layout)), buffer_(buffer) {
  out_.reserve(buffer_);
}

void Writer::NewLine(size_t depth) {
  out_.push_back('\n');
  out_ += layout_.prefix;
  for (size_t d = 0; d < depth; ++d) out_ += layout_.indent;
}

// Runs before every value except Raw. A value after a Key needs no comma or new line, since Key
// has already written them; at the top level nothing is put between values.
void Writer::BeforeValue() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  assert(!level.object && "a member needs its Key first");
  if (!level.empty) out_.push_back(',');
  level.empty = false;
  if (!layout_.indent.empty()) NewLine(levels_.size());
}

void Writer::Spill() {
  // The size is checked after a whole piece is appended, so a long text can take the buffer well
  // past buffer_. The result may be dropped here because Flush keeps a failure in status_.
  if (sink_ && out_.size() >= buffer_) (void)Flush();
}

void Writer::BeginObject() {
  BeforeValue();
  out_.push_back('{');
  levels_.push_back({.object = true});
}

void Writer::BeginArray() {
  BeforeValue();
  out_.push_back('[');
  levels_.push_back({.object = false});
}

void Writer::Close(char bracket, bool object) {
  assert(!levels_.empty() && levels_.back().object == object && !after_key_);
  (void)object;
  const bool empty = levels_.back().empty;
  levels_.pop_back();
  // The level is already popped, so the bracket gets its parent's indent and lines up with the
  // line that opened it.
  if (!empty && !layout_.indent.empty()) NewLine(levels_.size());
  out_.push_back(bracket);
  Spill();
}

void Writer::EndObject() { Close('}', true); }
void Writer::EndArray() { Close(']', false); }

void Writer::Key(std::string_view name) {
  assert(!levels_.empty() && levels_.back().object && !after_key_);
  Level& level = levels_.back();
  if (!level.empty) out_.push_back(',');
  level.empty = false;
  if (!layout_.indent.empty()) NewLine(levels_.size());
  AppendString(out_, name, style_);
  out_ += layout_.indent.empty() ? ":" : ": ";
  after_key_ = true;
}

void Writer::String(std::string_view text) {
  BeforeValue();
  AppendString(out_, text, style_);
  Spill();
}

void Writer::Int(int64_t v) {
  BeforeValue();
  // The longest results, the smallest int64_t and the largest uint64_t, both take 20 characters,
  // so to_chars cannot run out of room.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
  Spill();
}

void Writer::Uint(uint64_t v) {
  BeforeValue();
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
  Spill();
}

void Writer::Bool(bool v) {
  BeforeValue();
  out_ += v ? "true" : "false";
  Spill();
}

void Writer::Null() {
  BeforeValue();
  out_ += "null";
  Spill();
}

void Writer::Raw(std::string_view bytes) {
  // Neither levels_ nor after_key_ is touched, so commas around raw bytes are the caller's
  // concern.
  out_ += bytes;
  Spill();
}

fault::Status Writer::Flush() {
  if (!status_) {
    // After a failure the bytes are dropped, so the buffer does not keep growing while the caller
    // goes on writing.
    out_.clear();
    return status_;
  }
  if (sink_ && !out_.empty()) {
    status_ = sink_(out_);
    out_.clear();
  }
  return status_;
}

std::string Writer::Take() {
  std::string taken = std::move(out_);
  // A moved-from string has unspecified content, so it is cleared before further writing.
  out_.clear();
  return taken;
}

}  // namespace vesk::json
