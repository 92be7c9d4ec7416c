// CSV records: a writer with the two quoting rules the outputs use, and a
// strict reader that places each fault by line and byte column and tells how
// far into the input it has read.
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

namespace vesk::csv {

inline constexpr size_t kBuffer = 4096;

// Where written bytes go. Called with a full buffer and at Flush.
using Sink = std::function<fault::Status(std::string_view)>;

enum class Quoting {
  // Dataset files: a field is quoted only when it holds the delimiter, a
  // double quote, CR or LF; a record of one empty field is written as "" so
  // that it is no blank line.
  Dataset,
  // The common dialect: quoted also when the field begins with white space or
  // is exactly \. ; an empty field is always written empty.
  Common,
};

// Records end with LF. The delimiter is one code point the caller has found
// usable (not a quote, CR, LF, NUL or U+FFFD).
class Writer {
 public:
  Writer(Sink sink, char32_t delimiter, Quoting quoting, size_t buffer = kBuffer);

  // The first failure of the sink is kept and returned from then on.
  fault::Status Write(std::span<const std::string> fields);
  fault::Status Write(std::span<const std::string_view> fields);
  // Whole records made by AppendRecord with this writer's delimiter and quoting.
  fault::Status WriteMade(std::string_view records);
  fault::Status Flush();

 private:
  template <class T>
  fault::Status WriteAll(std::span<const T> fields);

  Sink sink_;
  std::string delimiter_;
  Quoting quoting_;
  size_t buffer_;
  std::string out_;
  fault::Status status_;
};

// One record as Writer writes it, LF included, appended to out: records can
// so be made on other threads and handed to one writer as text.
void AppendRecord(std::string& out, std::span<const std::string> fields, std::string_view delimiter, Quoting quoting);
void AppendRecord(std::string& out, std::span<const std::string_view> fields, std::string_view delimiter,
                  Quoting quoting);

// Whether a field is written between double quotes.
bool NeedsQuotes(std::string_view field, std::string_view delimiter, Quoting quoting);

// Where bytes to read come from: fills the span and gives the count, 0 at the
// end of the input.
using Source = std::function<fault::Result<size_t>(std::span<char>)>;

enum class Fault {
  BareQuote,   // a double quote inside a field that does not begin with one
  Quote,       // a quoted field that does not end where it should
  FieldCount,  // a record with a different number of fields from the first
};

// A fault of the reader: the line on which its record began, and the line and
// byte column (both from 1) where it lies.
struct ParseFault {
  Fault fault = Fault::Quote;
  int64_t record_line = 0;
  int64_t line = 0;
  int64_t column = 0;
  std::string Text() const;
};

// Marks every failure that is a fault of the reader; Reader::fault() tells
// which. A failure of the source comes back unchanged, unmarked.
extern const fault::Mark ErrParse;

struct Place {
  int64_t line = 0;
  int64_t column = 0;
  auto operator<=>(const Place&) const = default;
};

struct ReadOptions {
  char32_t delimiter = ',';
  // Every record must have as many fields as the first one.
  bool same_field_count = true;
  size_t buffer = kBuffer;
};

// Records end at LF or CR LF, and CR LF reads as LF inside quotes too; a CR
// just before the end of the input is dropped; lines that hold nothing are
// skipped. White space is part of a field. A field that begins with a double
// quote is quoted: "" inside it stands for one quote, and it may hold
// delimiters and line ends. Quotes are strict. The reader holds at most
// `buffer` bytes it has not consumed.
class Reader {
 public:
  Reader(Source source, ReadOptions options = {});

  // The next record into fields: true with a record, false at the end of the
  // input; a fault (marked ErrParse) or the source's failure otherwise. After
  // a fault reading goes on with the next line.
  fault::Result<bool> Read(std::vector<std::string>& fields);

  // Bytes consumed so far, line ends included.
  int64_t InputOffset() const { return offset_; }
  // Where field i of the last record read began (its opening quote, for a
  // quoted field); a zero place past the last field.
  Place FieldPlace(size_t i) const { return i < places_.size() ? places_[i] : Place{}; }
  const std::optional<ParseFault>& fault() const { return fault_; }
  // Whether Writer with the dataset quoting would write what was read so far
  // otherwise: a CR LF or CR line end (inside quotes too), a field quoted that
  // needs no quotes or one holding a CR without them, or a line that holds
  // nothing.
  bool WrittenOtherwise() const { return otherwise_; }

 private:
  enum class Got { Line, End, Failed };
  Got ReadLine(std::string& line);
  fault::Status Faulted(ParseFault f);
  std::optional<fault::Error> failed_;

  Source source_;
  ReadOptions options_;
  std::string delimiter_;
  std::vector<char> buf_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
  int64_t line_ = 0;
  int64_t offset_ = 0;
  int64_t fields_per_record_ = 0;
  std::string line_text_;
  std::vector<Place> places_;
  std::optional<ParseFault> fault_;
  bool otherwise_ = false;
  bool lineHoldsCR_ = false;  // the last line read holds a CR that is no line end
};

}  // namespace vesk::csv
