/*
 * Turns a CSV path into a File whose records can be read again and again. Open surveys it:
 * openAndReadHeader yields a pass with the header already taken, and survey drains that pass into
 * table_, samples_ and surveyed_. Later Next opens a fresh pass through the same function, checks
 * its header and record count against what the survey stored, and hands records out. The pass owns
 * the descriptor and feeds the CSV parser through a byte allowance. Failures from either pass go
 * through readFailure, which picks the message, while a mismatch with the survey goes through
 * changedUnderneath.
 */
#include "internal/adapter/sourcecsv/sourcecsv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <unordered_set>

#include "internal/adapter/boundedfile/boundedfile.h"
#include "internal/adapter/csv/csv.h"
#include "internal/text/text.h"

namespace vesk::sourcecsv {

namespace {

// The read buffer between the allowance and the record reader, and the extra
// bytes the allowance grants so that the reader can always reach a whole
// MaxRecordBytes past the start of a record.
constexpr size_t readAhead = 4096;
// Bytes charged to a column's budget per sampled value on top of its length.
constexpr int64_t valueCost = 24;
// How far into the file a zero byte is looked for when parsing fails.
constexpr size_t zeroByteWindow = 8192;

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Never shown: every way out turns it into the too-long failure.
const fault::Mark errTooLong{"a record is longer than the reader allows"};

// The mark is what matters: allowed and pass::next both return this error, and readFailure
// recognises it by errTooLong rather than by its text.
fault::Error tooLongMarker() { return fault::Plain(std::string(errTooLong.name)).Marked(errTooLong); }

std::string num(int64_t v) { return std::to_string(v); }

std::string joined(std::span<const std::string> names, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += sep;
    out += names[i];
  }
  return out;
}

// "" for a regular file, else what the path names instead.
std::string_view notRegular(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return {};
  return S_ISDIR(st.st_mode) ? "a directory" : "a device or a pipe";
}

fault::Error notAFile(std::string_view path, std::string_view what) {
  return fault::New(fault::Kind::Data,
                    std::string(path) + " is " + std::string(what) +
                        " rather than a file. This mode reads its "
                        "source twice, once to count the records and once to damage them, so the source has to "
                        "be a file that is still there the second time")
      .DoInstead("give the path of a comma separated file");
}

fault::Error cannotRead(std::string_view path, fault::Error cause) {
  return fault::Wrap(fault::Kind::IO, std::move(cause), "cannot read " + std::string(path)).Marked(fault::ErrUnreadable);
}

// A null f falls back to the error's own text, so this can be called whether or not the parser
// left a fault behind.
std::string parserSaid(const fault::Error& err, const csv::ParseFault* f) {
  if (f == nullptr) return err.Text();
  const std::string at = "line " + num(f->line) + ", column " + num(f->column);
  switch (f->fault) {
    case csv::Fault::BareQuote:
      return at +
             " has a quotation mark inside a field that does not start with one. A "
             "field holding a quotation mark has to be wrapped in quotation marks, with the "
             "one inside written twice";
    case csv::Fault::Quote:
      return at +
             " has a quoted field that does not end where it should. A quotation mark "
             "is missing there, or there is one too many";
    case csv::Fault::FieldCount:
      return "line " + num(f->record_line) +
             " has a different number of fields "
             "from the header row";
  }
  return err.Text();
}

// The name of the wide encoding the file's byte order mark gives, looked at
// from the start (behind a UTF-8 mark too); the file is left at its start.
fault::Result<std::string_view> wideText(int fd) {
  // Seven bytes hold a UTF-8 mark of three bytes and, behind it, the longest wide mark, the four
  // bytes of UTF-32.
  char head[7];
  size_t got = 0;
  // A read may give fewer bytes than asked, so it is repeated until the array is full or the file
  // ends; a file shorter than seven bytes is judged by what it has.
  while (got < sizeof head) {
    const ssize_t n = ::read(fd, head + got, sizeof head - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fault::Fail(fault::System("read", errno));
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  // The pass reads through this same descriptor. Without the seek the header would lose the bytes
  // looked at here.
  if (::lseek(fd, 0, SEEK_SET) != 0) return fault::Fail(fault::System("seek", errno));
  std::string_view start(head, got);
  if (start.starts_with(byteOrderMark)) start.remove_prefix(byteOrderMark.size());
  return text::WideMark(start);
}

}  // namespace

// One reading of the file from its start. The record reader pulls its bytes
// through the allowance, which never lets it take more than one record's
// bound past what it has consumed, so an open quote cannot swallow the file.
class pass {
 public:
  // The parser's callback captures this, so a pass must stay at one address; File holds it by
  // unique_ptr and moves only the pointer. With same_field_count a record of another width than
  // the header comes back as a fault.
  pass(int fd, char32_t delimiter)
      : fd_(fd),
        parser_([this](std::span<char> into) { return allowed(into); },
                csv::ReadOptions{.delimiter = delimiter, .same_field_count = true, .buffer = readAhead}) {}
  pass(const pass&) = delete;
  pass& operator=(const pass&) = delete;
  ~pass() { (void)close(); }

  // One record into fields: true with one, false at the end of the input.
  fault::Result<bool> next(std::vector<std::string>& fields) {
    // Offsets count from the start of the file. For the first record start is 0 and until_ becomes
    // 1048576 + 4096 = 1052672, a limit that moves forward with each record.
    const int64_t start = parser_.InputOffset();
    until_ = start + MaxRecordBytes + static_cast<int64_t>(readAhead);
    auto got = parser_.Read(fields);
    if (!got) return fault::Fail(std::move(got.error()));
    if (!*got) return false;
    // The allowance grants 4096 bytes more than the bound, so a record slightly over it can still
    // be parsed whole. One of 1048577 bytes gets this far and is refused here; one of 1048576
    // passes.
    if (parser_.InputOffset() - start > MaxRecordBytes) return fault::Fail(tooLongMarker());
    const std::string& last = fields.back();
    line = parser_.FieldPlace(fields.size() - 1).line + std::count(last.begin(), last.end(), '\n') + 1;
    return true;
  }

  bool writtenOtherwise() const { return parser_.WrittenOtherwise(); }

  // The reader's fault after next failed with one; null otherwise.
  const csv::ParseFault* parseFault() const { return parser_.fault() ? &*parser_.fault() : nullptr; }

  fault::Status close() {
    if (fd_ < 0) return {};
    const int fd = fd_;
    // Cleared before closing, so that neither a second call nor the destructor closes the number
    // again, even when the close below fails. By then the number may belong to another file.
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) return fault::Fail(fault::System("close", errno));
    return {};
  }

  // The line, from 1, on which the next record is taken to start.
  int64_t line = 1;

 private:
  // The parser's source of bytes: returns how many were put into the span, 0 at the end of the
  // file. An interrupted read is tried again.
  fault::Result<size_t> allowed(std::span<char> into) {
    const int64_t room = until_ - handed_;
    if (room <= 0) return fault::Fail(tooLongMarker());
    const size_t want = std::min(into.size(), static_cast<size_t>(room));
    for (;;) {
      const ssize_t n = ::read(fd_, into.data(), want);
      if (n >= 0) {
        // Counts what was really read, which may be less than want.
        handed_ += n;
        return static_cast<size_t>(n);
      }
      if (errno != EINTR) return fault::Fail(fault::System("read", errno));
    }
  }

  // Owned by the pass; -1 once closed.
  int fd_;
  // Bytes taken from the file so far. It runs ahead of the parser's InputOffset by whatever the
  // parser has buffered but not yet consumed.
  int64_t handed_ = 0;
  // The offset that handed_ may not pass. It is set anew by next before each record.
  int64_t until_ = std::numeric_limits<int64_t>::max();
  csv::Reader parser_;
};

File::File(std::string path, char32_t delimiter) : path_(std::move(path)), delimiter_(delimiter) {}
// The moves and the destructor are defined here because they need the complete pass type, which
// the header only declares.
File::File(File&&) noexcept = default;
File& File::operator=(File&&) noexcept = default;
File::~File() = default;

// A File is handed out only after its survey succeeded, so Next and Changed can rely on table_ and
// surveyed_ being filled. The survey's pass is local to it and closes its descriptor on return.
fault::Result<File> Open(std::string_view path, char32_t delimiter, corrupt::Halt& stop) {
  File f{std::string(path), delimiter};
  if (auto s = f.survey(stop); !s) return fault::Fail(std::move(s.error()));
  return f;
}

namespace {

// The stamp of the open file fd whose status is st.
File::Stamp stampOf(int fd, const struct stat& st) {
#ifdef _WIN32
  // The C library of Windows gives whole seconds and no file number; the
  // handle gives the time of the last write in 100 ns and the file's index.
  BY_HANDLE_FILE_INFORMATION info{};
  // When the handle gives no information, the stamp falls back to size and whole seconds, with no
  // identity.
  if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &info)) {
    return {static_cast<int64_t>(st.st_size), static_cast<int64_t>(st.st_mtime), 0, 0, 0};
  }
  // Two 32-bit halves make one count of 100 ns ticks, 10000000 to the second. For example 25000000
  // ticks give 2 seconds and 5000000 * 100 = 500000000 nanoseconds. The starting year of the count
  // does not matter, as stamps are only compared for equality.
  const uint64_t ticks =
      (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
  return {static_cast<int64_t>(st.st_size), static_cast<int64_t>(ticks / 10000000),
          static_cast<int64_t>(ticks % 10000000) * 100, info.dwVolumeSerialNumber,
          (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
#else
  (void)fd;
  return {static_cast<int64_t>(st.st_size), static_cast<int64_t>(st.st_mtim.tv_sec),
          static_cast<int64_t>(st.st_mtim.tv_nsec), static_cast<uint64_t>(st.st_dev),
          static_cast<uint64_t>(st.st_ino)};
#endif
}

}  // namespace

// Opens the path afresh, so a file renamed into its place is noticed. The surveyed stamp was taken
// before the survey read its first byte, so a write during the survey that altered size or time
// shows as well.
bool File::Changed() const {
  const int fd = boundedfile::OpenRead(path_);
  if (fd < 0) return true;
  struct stat st {};
  const bool described = boundedfile::Fstat(fd, &st) == 0;
  const bool same = described && S_ISREG(st.st_mode) && stampOf(fd, st) == surveyed_;
  ::close(fd);
  return !same;
}

// Shared by both passes, so that the header is checked by the same rules each time. On success the
// pass stands just after the header, which is returned without a leading byte order mark. Only the
// survey passes a stamp; the second pass leaves surveyed_ as it was.
fault::Result<std::unique_ptr<pass>> File::openAndReadHeader(std::vector<std::string>& header, Stamp* stamp) {
  // Asked of the path before opening and of the open file after, since the
  // path may have been replaced in between.
  struct stat st {};
  // A stat that fails is not reported here: the open below fails for the same path and gives the
  // reason.
  if (::stat(path_.c_str(), &st) == 0) {
    if (const auto what = notRegular(st); !what.empty()) return fault::Fail(notAFile(path_, what));
  }
  const int fd = boundedfile::OpenRead(path_);
  if (fd < 0) return fault::Fail(fault::Unreadable("cannot read " + path_, "open", errno));
  // The pass takes the descriptor over at once, so each early return below closes it.
  auto p = std::make_unique<pass>(fd, delimiter_);
  if (boundedfile::Fstat(fd, &st) != 0) return fault::Fail(cannotRead(path_, fault::System("stat", errno)));
  if (const auto what = notRegular(st); !what.empty()) return fault::Fail(notAFile(path_, what));
  if (stamp) *stamp = stampOf(fd, st);
  // Asked before any parsing, since wide text read as UTF-8 would end in a misleading quoting or
  // header message.
  if (auto wide = wideText(fd); !wide) {
    return fault::Fail(cannotRead(path_, std::move(wide.error())));
  } else if (!wide->empty()) {
    return fault::Fail(fault::New(fault::Kind::Data,
                                  path_ + " is saved as " + std::string(*wide) + " and this mode reads UTF-8")
                           .DoInstead(std::string(text::SaveAsUTF8)));
  }

  auto got = p->next(header);
  if (!got) {
    // The fault is copied because it lives inside the parser, which the reset destroys. The pass
    // is closed first, as readFailure may open the file again.
    const std::optional<csv::ParseFault> f = p->parseFault() ? std::optional(*p->parseFault()) : std::nullopt;
    p.reset();
    return fault::Fail(readFailure(got.error(), 1, f ? &*f : nullptr));
  }
  // Blank lines are no record, so a file of line ends alone is reported as empty too.
  if (!*got) {
    return fault::Fail(fault::New(fault::Kind::Data, path_ +
                                                         " is empty. This mode reads a header "
                                                         "row and then the records under it, so give a file "
                                                         "that has both"));
  }
  if (header.size() > MaxColumns) {
    return fault::Fail(fault::New(fault::Kind::Data, path_ + " has " + num(static_cast<int64_t>(header.size())) +
                                                         " columns, and this mode "
                                                         "reads at most " +
                                                         num(MaxColumns) +
                                                         ", the widest sheet a spreadsheet holds")
                           .DoInstead("split the file into narrower ones, or leave out the columns nobody needs"));
  }
  // Names are judged trimmed and without a mark, and kept as read.
  std::unordered_set<std::string_view> seen;
  // The set holds views into header, so no name may be changed until the loop is over. That is why
  // the mark is cut from the first name only afterwards.
  seen.reserve(header.size());
  for (size_t i = 0; i < header.size(); ++i) {
    // " id" and "id" count as the same name, while "ID" and "id" differ.
    std::string_view name = text::TrimSpace(header[i]);
    if (name.starts_with(byteOrderMark)) name.remove_prefix(byteOrderMark.size());
    if (name.empty()) {
      return fault::Fail(fault::New(fault::Kind::Data, path_ + " has a column with no name, at position " +
                                                           num(static_cast<int64_t>(i + 1)) +
                                                           ". Every column needs a name, because the manifest "
                                                           "says which column each defect landed in")
                             .DoInstead("add a header name and run this again"));
    }
    if (!seen.insert(name).second) {
      return fault::Fail(fault::New(fault::Kind::Data, path_ + " has two columns called " + fault::Shorten(name) +
                                                           ". Names have to differ, because a manifest naming "
                                                           "that column would point at either of them")
                             .DoInstead("rename one of them and run this again"));
    }
  }
  // With the mark removed in both passes, a file that gains or loses only its mark still has
  // matching columns. The flag is never set back to false.
  if (header[0].starts_with(byteOrderMark)) {
    hadByteOrderMark_ = true;
    header[0].erase(0, byteOrderMark.size());
  }
  return p;
}

// Reads every record once. Counting covers the whole file, while sampling stops for a column when
// SampleCap values are held or its budget is spent.
fault::Status File::survey(corrupt::Halt& stop) {
  std::vector<std::string> header;
  auto opened = openAndReadHeader(header, &surveyed_);
  if (!opened) return fault::Fail(std::move(opened.error()));
  pass& p = **opened;

  table_.Entity = EntityOf(path_);
  table_.Columns = header;
  const size_t n = header.size();
  samples_.resize(n);
  for (size_t i = 0; i < n; ++i) samples_[i].Field = header[i];
  // The header has between 1 and 16384 names here, so the division is sound and each column gets
  // at least 16777216 / 16384 = 1024 bytes.
  std::vector<int64_t> budget(n, SampleBytes / static_cast<int64_t>(n));

  std::vector<std::string> fields;
  int64_t records = 0;
  for (;;) {
    // The halt's own error is returned unwrapped, so the caller sees its kind and advice.
    if (auto s = stop.Stopped(); !s) return s;
    auto got = p.next(fields);
    if (!got) return fault::Fail(readFailure(got.error(), p.line, p.parseFault()));
    if (!*got) break;
    ++records;
    // The parser has refused records of another width, so fields has exactly n entries.
    for (size_t i = 0; i < n; ++i) {
      const std::string& v = fields[i];
      dataset::Sample& s = samples_[i];
      if (text::TrimSpace(v).empty()) {
        ++s.Empty;
        continue;
      }
      ++s.NonEmpty;
      if (s.Values.size() >= SampleCap) continue;
      const int64_t cost = static_cast<int64_t>(v.size()) + valueCost;
      // With 1024 bytes and values of 10 bytes, each costs 34: thirty take 1020, and the next
      // finds only 4 left. Setting the budget to zero keeps a later, shorter value from slipping
      // in, so the sample is an unbroken run from the column's first non-empty value.
      if (budget[i] < cost) {
        budget[i] = 0;  // every value costs more than nothing, so this column samples no more
        continue;
      }
      budget[i] -= cost;
      s.Values.push_back(v);
      // Runs parallel to Values: the record's number from 1, with the header not counted.
      s.Rows.push_back(records);
    }
  }
  table_.Rows = records;
  writtenOtherwise_ = p.writtenOtherwise();
  if (records == 0) {
    return fault::Fail(fault::New(fault::Kind::Data, path_ +
                                                         " has a header and no records. There is nothing to "
                                                         "damage, so nothing was written")
                           .DoInstead("give a file with at least one row of data"));
  }
  return {};
}

// reading_ is assigned only once the header has matched, so a pass held there has known columns
// and row_ counts its records from zero.
fault::Status File::startReading() {
  std::vector<std::string> header;
  auto opened = openAndReadHeader(header);
  if (!opened) return fault::Fail(std::move(opened.error()));
  if (header != table_.Columns) {
    // This pass is still local, so it is closed here; changedUnderneath drops only reading_.
    opened->reset();
    return fault::Fail(changedUnderneath("its columns were " + joined(table_.Columns, ", ") +
                                         " when it was surveyed and are " + fault::Shorten(joined(header, ", ")) +
                                         " now"));
  }
  reading_ = std::move(*opened);
  row_ = 0;
  return {};
}

// The record may be reused between calls, so Absent and Parent are reset each time. Only the
// header and the number of records are compared with the survey here; the stamp is left to
// Changed.
fault::Result<bool> File::Next(dataset::Record& into) {
  into.Absent.clear();
  into.Parent = dataset::NoParent;
  if (!reading_) {
    if (auto s = startReading(); !s) return fault::Fail(std::move(s.error()));
  }
  auto got = reading_->next(into.Values);
  if (!got) {
    // The line and the fault belong to the pass, so both are saved before it is destroyed.
    const int64_t line = reading_->line;
    const std::optional<csv::ParseFault> f =
        reading_->parseFault() ? std::optional(*reading_->parseFault()) : std::nullopt;
    reading_.reset();
    return fault::Fail(readFailure(got.error(), line, f ? &*f : nullptr));
  }
  if (!*got) {
    into.Values.clear();
    // Fewer records than surveyed show only at the end, after the remaining ones have been handed
    // out.
    if (row_ < table_.Rows) {
      return fault::Fail(changedUnderneath("it held " + num(table_.Rows) + " records when it was surveyed and " +
                                           num(row_) + " when it was read"));
    }
    // A failed close is reported in place of the normal end.
    if (auto s = Close(); !s) return fault::Fail(std::move(s.error()));
    return false;
  }
  ++row_;
  // One record more than surveyed is enough to refuse. The earlier ones have been given out by
  // then, and this one is withheld by the failure.
  if (row_ > table_.Rows) {
    return fault::Fail(changedUnderneath("it held " + num(table_.Rows) +
                                         " records when it was surveyed and has "
                                         "more than that now"));
  }
  return true;
}

fault::Status File::Close() {
  if (!reading_) return {};
  auto closed = reading_->close();
  // Dropped even when closing failed; the descriptor number is already cleared, so the destructor
  // does not close it a second time.
  reading_.reset();
  if (!closed) return fault::Fail(fault::Wrap(fault::Kind::IO, std::move(closed.error()), "cannot close " + path_));
  return {};
}

// Besides building the message it ends the second pass, so the following Next starts again from
// the header.
fault::Error File::changedUnderneath(std::string_view detail) {
  reading_.reset();
  return fault::New(fault::Kind::Data,
                    path_ + " changed while it was being read: " + std::string(detail) +
                        ". This mode reads the file twice, because the number of records and what the columns "
                        "hold have to be known before the first record can be damaged, so a file that is still "
                        "being written cannot be a source. Nothing was written")
      .DoInstead("run this again once whatever produces that file has finished")
      .Marked(ErrChanged);
}

// Sorts a failure by its mark: too long first, then a parse fault, and otherwise a failure to
// read.
fault::Error File::readFailure(const fault::Error& err, int64_t line, const csv::ParseFault* f) const {
  if (fault::Is(err, errTooLong)) {
    const std::string limit = num(MaxRecordBytes / 1048576) + " MiB";
    return fault::New(fault::Kind::Data,
                      path_ + " has a record starting on line " + num(line) + " that is longer than " + limit +
                          ". This mode reads at most " + limit +
                          " as one record, so "
                          "that a broken file cannot take all of the memory. A quote opened and never closed "
                          "turns the rest of the file into one record, which makes that line the first place to "
                          "look")
        .DoInstead("close the quote on that line, or split the record into shorter ones");
  }
  if (fault::Is(err, csv::ErrParse)) {
    // Asked only after parsing has failed, so a zero byte in a file that parses is accepted.
    if (holdsAZeroByte()) {
      return fault::New(fault::Kind::Data,
                        path_ +
                            " is not comma separated text. It holds a zero "
                            "byte near its start, which text does not, so it is probably a picture, an "
                            "archive, a program or a spreadsheet saved in its own format")
          .DoInstead("choose a CSV file with a header row, or save the data as CSV from the program that made it");
    }
    return fault::New(fault::Kind::Data, path_ + " cannot be read as comma separated data: " + parserSaid(err, f))
        .DoInstead("check the quoting on that line, or say which delimiter this file uses");
  }
  return cannotRead(path_, err);
}

// Uses a descriptor of its own, so it works whether the pass is open or closed. If the file cannot
// be opened the answer is false and the ordinary parse message is given.
bool File::holdsAZeroByte() const {
  const int fd = boundedfile::OpenRead(path_);
  if (fd < 0) return false;
  char buf[zeroByteWindow];
  size_t got = 0;
  while (got < sizeof buf) {
    const ssize_t n = ::read(fd, buf + got, sizeof buf - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  // Only the bytes read are searched, as the rest of buf is not initialised.
  return std::memchr(buf, 0, got) != nullptr;
}

std::string EntityOf(std::string_view path) {
  std::string_view p = path;
  // A drive name can stand without a slash, as in "C:people.csv", where the cut at the last
  // separator would not remove it.
  if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
    p.remove_prefix(2);
  }
  // Both separators count on every platform, so "x/y\\z.tsv" gives "z". A path ending in a
  // separator gives an empty name.
  if (const size_t cut = p.find_last_of("/\\"); cut != std::string_view::npos) p.remove_prefix(cut + 1);
  if (const size_t dot = p.rfind('.'); dot != std::string_view::npos && dot != 0) p = p.substr(0, dot);
  return std::string(p);
}

}  // namespace vesk::sourcecsv
