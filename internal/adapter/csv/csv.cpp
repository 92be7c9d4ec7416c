/*
 * Forms CSV records in a buffer that goes to a sink, and reads records back strictly from a
 * source. On the way out a record is copied in one pass when its fields are plain and built field
 * by field otherwise; Flush hands the buffer on, and the first failure of the sink stays in
 * status_ and ends all later writing. On the way in, Read cuts lines from ReadLine into fields and
 * fetches more lines while a quoted field is open.
 */
#include "internal/adapter/csv/csv.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "internal/text/text.h"

namespace vesk::csv {

const fault::Mark ErrParse{"csv parse fault"};

// ---- writing ----

namespace {

// One pass over the field for a one-byte delimiter, the common case.
bool HoldsSpecial(std::string_view field, std::string_view delimiter) {
  if (delimiter.size() == 1) {
    const char d = delimiter[0];
    const char* p = field.data();
    size_t n = field.size();
#if defined(__SSE2__)
    // Sixteen bytes at a time: most fields are plain text of that length or more.
    const __m128i vd = _mm_set1_epi8(d), vq = _mm_set1_epi8('"'), vn = _mm_set1_epi8('\n'), vr = _mm_set1_epi8('\r');
    // Only whole blocks inside the field are loaded; the byte loop below takes the rest. A field
    // of 40 bytes takes two blocks and then 8 single bytes.
    for (; n >= 16; p += 16, n -= 16) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, vd), _mm_cmpeq_epi8(b, vq)),
                                       _mm_or_si128(_mm_cmpeq_epi8(b, vn), _mm_cmpeq_epi8(b, vr)));
      if (_mm_movemask_epi8(hit) != 0) return true;
    }
#endif
    for (; n > 0; ++p, --n) {
      const char c = *p;
      if (c == d || c == '"' || c == '\n' || c == '\r') return true;
    }
    return false;
  }
  return field.find(delimiter) != std::string_view::npos ||
         field.find_first_of("\"\r\n") != std::string_view::npos;
}

}  // namespace

bool NeedsQuotes(std::string_view field, std::string_view delimiter, Quoting quoting) {
  if (quoting == Quoting::Common) {
    // Has to come before field[0] is read below: an empty field has no first byte.
    if (field.empty()) return false;
    if (field == "\\.") return true;
  }
  if (HoldsSpecial(field, delimiter)) return true;
  if (quoting != Quoting::Common) return false;
  const auto first = static_cast<unsigned char>(field[0]);
  // An ASCII first byte is decided here, space or \t to \r; a higher one begins a longer sequence
  // and has to be decoded first.
  if (first < 0x80) return first == ' ' || (first >= '\t' && first <= '\r');
  return text::IsSpace(text::DecodeRune(field, 0).cp);
}

Writer::Writer(Sink sink, char32_t delimiter, Quoting quoting, size_t buffer)
    : sink_(std::move(sink)), delimiter_(text::EncodeRune(delimiter)), quoting_(quoting), buffer_(buffer) {
  out_.reserve(buffer_);
}

namespace {

void appendField(std::string& out, std::string_view f, std::string_view delimiter, Quoting quoting) {
  if (!NeedsQuotes(f, delimiter, quoting)) {
    out += f;
    return;
  }
  out.push_back('"');
  for (size_t at = 0;;) {
    const size_t q = f.find('"', at);
    if (q == std::string_view::npos) {
      out.append(f.substr(at));
      break;
    }
    out.append(f.substr(at, q + 1 - at));
    out.push_back('"');
    at = q + 1;
  }
  out.push_back('"');
}

// Whether a byte of the eight is the delimiter, a quote or a line end.
inline bool wordHoldsSpecial(uint64_t w, uint64_t delimiters) {
  constexpr uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
  // A byte equal to the one sought is 0 after the xor; taking 1 from it sets its high bit, and ~x
  // rules out bytes that had that bit before. A borrow can mark a higher byte wrongly, but only
  // above a true zero, so the yes or no is exact.
  auto zeroIn = [](uint64_t x) { return ((x - ones) & ~x & highs) != 0; };
  return zeroIn(w ^ delimiters) || zeroIn(w ^ (ones * '"')) || zeroIn(w ^ (ones * '\n')) || zeroIn(w ^ (ones * '\r'));
}

// A record of plain fields with a one-byte delimiter, the usual row of a
// dataset, copied and checked in one pass into room made once; false, with
// out as it was, when a field needs quotes.
template <class T>
bool appendPlain(std::string& out, std::span<const T> fields, char delimiter) {
  // Room for a delimiter or LF after each field and one byte more, which a record without fields
  // needs for its LF. Fields ab and c take 2 + 1 + 2 = 5 of 6 bytes.
  size_t most = fields.size() + 1;
  for (const auto& f : fields) most += std::string_view(f).size();
  const size_t at = out.size();
  bool plain = true;
  // The size returned by the callback becomes the string's length, so returning at drops
  // everything written here and leaves out as it was.
  out.resize_and_overwrite(at + most, [&](char* p, size_t) {
    char* w = p + at;
    const uint64_t ds = 0x0101010101010101ULL * static_cast<unsigned char>(delimiter);
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) *w++ = delimiter;
      const std::string_view f(fields[i]);
      const char* s = f.data();
      const size_t n = f.size();
      // Eight bytes at a time, the last eight overlapping the ones before;
      // a field shorter than eight goes in pieces of four and one.
      if (n >= 8) {
        uint64_t word;
        for (size_t k = 0; k + 8 <= n; k += 8) {
          std::memcpy(&word, s + k, 8);
          if (wordHoldsSpecial(word, ds)) {
            plain = false;
            return at;
          }
          std::memcpy(w + k, &word, 8);
        }
        // For 13 bytes the loop did 0 to 7 and this does 5 to 12; for 8 or 16 it repeats the last
        // word with the same bytes. Nothing is read or written beyond the field's length.
        std::memcpy(&word, s + n - 8, 8);
        if (wordHoldsSpecial(word, ds)) {
          plain = false;
          return at;
        }
        std::memcpy(w + n - 8, &word, 8);
      } else {
        size_t k = 0;
        if (n >= 4) {
          uint32_t a, b;
          std::memcpy(&a, s, 4);
          std::memcpy(&b, s + n - 4, 4);
          // Both halves are checked as one word. For 6 bytes they are 0 to 3 and 2 to 5; neither a
          // byte seen twice nor the order of bytes in the word changes the answer.
          const uint64_t both = (static_cast<uint64_t>(b) << 32) | a;
          if (wordHoldsSpecial(both, ds)) {
            plain = false;
            return at;
          }
          std::memcpy(w, &a, 4);
          std::memcpy(w + n - 4, &b, 4);
          k = n;
        }
        for (; k < n; ++k) {
          const char c = s[k];
          if (c == delimiter || c == '"' || c == '\n' || c == '\r') {
            plain = false;
            return at;
          }
          w[k] = c;
        }
      }
      w += n;
    }
    *w++ = '\n';
    return static_cast<size_t>(w - p);
  });
  return plain;
}

template <class T>
void appendRecord(std::string& out, std::span<const T> fields, std::string_view delimiter, Quoting quoting) {
  // Written bare, this record would be a blank line, which Reader skips.
  if (quoting == Quoting::Dataset && fields.size() == 1 && std::string_view(fields[0]).empty()) {
    out += "\"\"";
  } else if (quoting == Quoting::Dataset && delimiter.size() == 1 && appendPlain(out, fields, delimiter[0])) {
    // appendPlain has already written the LF. Had it returned false, out would be unchanged and
    // the loop below would form the record from its start.
    return;
  } else {
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) out += delimiter;
      appendField(out, fields[i], delimiter, quoting);
    }
  }
  out.push_back('\n');
}

}  // namespace

void AppendRecord(std::string& out, std::span<const std::string> fields, std::string_view delimiter, Quoting quoting) {
  appendRecord(out, fields, delimiter, quoting);
}

void AppendRecord(std::string& out, std::span<const std::string_view> fields, std::string_view delimiter,
                  Quoting quoting) {
  appendRecord(out, fields, delimiter, quoting);
}

template <class T>
fault::Status Writer::WriteAll(std::span<const T> fields) {
  if (!status_) return status_;
  appendRecord(out_, fields, delimiter_, quoting_);
  // Checked after a whole record, so records reach the sink uncut and the text may exceed buffer_:
  // 4090 bytes waiting and 10 new ones go out as 4100.
  if (out_.size() >= buffer_) return Flush();
  return status_;
}

fault::Status Writer::Write(std::span<const std::string> fields) { return WriteAll(fields); }
fault::Status Writer::Write(std::span<const std::string_view> fields) { return WriteAll(fields); }

fault::Status Writer::WriteMade(std::string_view records) {
  if (!status_) return status_;
  out_ += records;
  if (out_.size() >= buffer_) return Flush();
  return status_;
}

// Bytes are dropped even when the sink fails and are not offered again. Less than buffer_ bytes
// stay in out_ until this is called, so a caller has to end with it.
fault::Status Writer::Flush() {
  if (status_ && !out_.empty()) status_ = sink_(out_);
  out_.clear();
  return status_;
}

// ---- reading ----

namespace {

std::string Num(int64_t v) { return std::to_string(v); }

size_t LengthNL(std::string_view s) { return !s.empty() && s.back() == '\n' ? 1 : 0; }

}  // namespace

std::string ParseFault::Text() const {
  switch (fault) {
    case Fault::FieldCount:
      return "line " + Num(record_line) + ": the record has a different number of fields from the first one";
    case Fault::BareQuote:
    case Fault::Quote: break;
  }
  std::string s = "line " + Num(line) + ", column " + Num(column);
  if (record_line != line) s += ", in the record that begins on line " + Num(record_line);
  s += fault == Fault::BareQuote ? ": a double quote stands inside a field that does not begin with one"
                                 : ": a quoted field does not end where it should";
  return s;
}

// A buffer of 0 is raised to 1: an empty span could only be filled with 0 bytes, which ReadLine
// takes for the end of the input.
Reader::Reader(Source source, ReadOptions options)
    : source_(std::move(source)),
      options_(options),
      delimiter_(text::EncodeRune(options.delimiter)),
      buf_(std::max<size_t>(options.buffer, 1)) {}

// One line with its LF, if it has one, in the manner of the records: a CR
// before the end of the input is dropped and CR LF becomes LF. Every call
// counts a line, also the one that finds the end.
Reader::Got Reader::ReadLine(std::string& line) {
  line.clear();
  bool ended = false;
  for (;;) {
    if (pos_ == end_) {
      if (eof_) break;
      auto n = source_(std::span<char>(buf_.data(), buf_.size()));
      if (!n) {
        failed_ = std::move(n.error());
        return Got::Failed;
      }
      pos_ = 0;
      end_ = std::min(*n, buf_.size());
      if (end_ == 0) {
        eof_ = true;
        break;
      }
    }
    const char* from = buf_.data() + pos_;
    const void* nl = std::memchr(from, '\n', end_ - pos_);
    if (nl != nullptr) {
      const size_t len = static_cast<size_t>(static_cast<const char*>(nl) - from) + 1;
      line.append(from, len);
      pos_ += len;
      ended = true;
      break;
    }
    line.append(from, end_ - pos_);
    pos_ = end_;
  }
  // Taken before any CR is dropped, so that offset_ counts bytes of the input and not of the line.
  const size_t read = line.size();
  ++line_;
  offset_ += static_cast<int64_t>(read);
  if (!ended) {
    if (read == 0) return Got::End;
    if (line.back() == '\r') {
      line.pop_back();
      otherwise_ = true;
    }
  }
  // ab CR LF, 4 bytes, becomes ab LF, 3 bytes; a further CR before that one stays and is found by
  // the search below.
  if (const size_t n = line.size(); n >= 2 && line[n - 2] == '\r' && line[n - 1] == '\n') {
    line[n - 2] = '\n';
    line.pop_back();
    otherwise_ = true;
  }
  lineHoldsCR_ = std::memchr(line.data(), '\r', line.size()) != nullptr;
  return Got::Line;
}

fault::Status Reader::Faulted(ParseFault f) {
  fault_ = f;
  return fault::Fail(fault::Plain(f.Text()).Marked(ErrParse));
}

fault::Result<bool> Reader::Read(std::vector<std::string>& fields) {
  fault_.reset();
  fields.clear();
  places_.clear();
  std::string& line = line_text_;
  for (;;) {
    const Got got = ReadLine(line);
    if (got == Got::Failed) return fault::Fail(std::move(*failed_));
    if (got == Got::End) return false;
    if (line.size() != LengthNL(line)) break;  // a line that holds nothing gives no record
    otherwise_ = true;
  }

  const int64_t record_line = line_;
  const size_t dlen = delimiter_.size();
  Place pos{line_, 1};
  std::string_view rest = line;
  std::string field;
  for (bool more = true; more;) {
    // An empty rest is a field too: "a," at the end of the input gives a and an empty field.
    if (rest.empty() || rest[0] != '"') {
      const size_t i = rest.find(delimiter_);
      const std::string_view f =
          i != std::string_view::npos ? rest.substr(0, i) : rest.substr(0, rest.size() - LengthNL(rest));
      if (const size_t j = f.find('"'); j != std::string_view::npos) {
        return fault::Fail(
            Faulted({Fault::BareQuote, record_line, line_, pos.column + static_cast<int64_t>(j)}).error());
      }
      if (lineHoldsCR_ && f.find('\r') != std::string_view::npos) otherwise_ = true;
      fields.emplace_back(f);
      places_.push_back(pos);
      if (i == std::string_view::npos) break;
      rest.remove_prefix(i + dlen);
      pos.column += static_cast<int64_t>(i + dlen);
      continue;
    }
    const Place field_pos = pos;
    rest.remove_prefix(1);
    pos.column += 1;
    field.clear();
    for (;;) {
      const size_t i = rest.find('"');
      if (i != std::string_view::npos) {
        field.append(rest.substr(0, i));
        rest.remove_prefix(i + 1);
        pos.column += static_cast<int64_t>(i + 1);
        if (!rest.empty() && rest[0] == '"') {  // "" stands for one quote
          field.push_back('"');
          rest.remove_prefix(1);
          pos.column += 1;
          continue;
        }
        if (rest.starts_with(delimiter_)) {
          rest.remove_prefix(dlen);
          pos.column += static_cast<int64_t>(dlen);
        } else if (LengthNL(rest) == rest.size()) {
          more = false;
        } else {
          // The column has passed the closing quote, hence the - 1: for "a"b it stands at 4 and
          // the fault is placed at 3.
          return fault::Fail(Faulted({Fault::Quote, record_line, line_, pos.column - 1}).error());
        }
        // A record of one empty field is the one written quoted without needing it.
        const bool lone = fields.empty() && !more && field.empty();
        if (!lone && !NeedsQuotes(field, delimiter_, Quoting::Dataset)) otherwise_ = true;
        fields.push_back(field);
        places_.push_back(field_pos);
        break;
      }
      if (rest.empty()) {  // the input ended inside the quotes
        // pos.line rather than line_, because the ReadLine that found the end counted a line as
        // well. An unclosed "ab on the first line is placed at column 4, just past its last byte.
        return fault::Fail(Faulted({Fault::Quote, record_line, pos.line, pos.column}).error());
      }
      // The field goes on over the line end.
      field.append(rest);
      pos.column += static_cast<int64_t>(rest.size());
      // rest points into line, which this call overwrites; its text therefore had to be appended
      // before, and rest is set anew after.
      const Got got = ReadLine(line);
      if (got == Got::Failed) return fault::Fail(std::move(*failed_));
      if (!line.empty()) {
        pos.line += 1;
        pos.column = 1;
      }
      rest = line;
    }
  }

  if (options_.same_field_count) {
    const auto n = static_cast<int64_t>(fields.size());
    // 0 means no record yet; it cannot be a real count, as each record gives at least one field. A
    // differing count does not replace the first one.
    if (fields_per_record_ == 0) {
      fields_per_record_ = n;
    } else if (n != fields_per_record_) {
      return fault::Fail(Faulted({Fault::FieldCount, record_line, record_line, 1}).error());
    }
  }
  return true;
}

}  // namespace vesk::csv
