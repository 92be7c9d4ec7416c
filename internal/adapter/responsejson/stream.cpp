// The response record read as a stream, a row at a time, for the record that
// reads as it stands; everything else is left to Load.
#include <rapidjson/reader.h>

#include <array>
#include <vector>

#include "internal/adapter/json/reader.h"
#include "internal/adapter/responsejson/reader.h"
#include "internal/text/text.h"
#include "internal/version/version.h"

namespace vesk::responsejson {

namespace {

// A reader's input over an open file, a block at a time, that stops after
// more than `limit` bytes.
class Blocks {
 public:
  using Ch = char;
  // Loads the first block at once, so Peek, AtEnd and SkipMark have bytes to look at before the
  // first Take.
  Blocks(boundedfile::Input& file, int64_t limit) : file_(file), limit_(limit) { fill(); }

  // RapidJSON takes '\0' for the end of its input. A zero byte in the file looks the same here, so
  // the end proper is told by AtEnd.
  Ch Peek() const { return at_ < end_ ? buf_[at_] : '\0'; }
  Ch Take() {
    if (at_ >= end_) return '\0';
    const Ch c = buf_[at_++];
    // Refills as soon as a block is used up and not at the next call. at_ == end_ therefore means
    // that nothing more is coming, which Peek and AtEnd rely on.
    if (at_ == end_) fill();
    return c;
  }
  // Bytes of the blocks already left behind plus the place in the current one, counted from the
  // start of the file, a skipped mark included.
  size_t Tell() const { return static_cast<size_t>(before_) + at_; }
  // Also true after a failed read or once the limit is passed, so it proves a complete reading
  // only together with Whole.
  bool AtEnd() const { return at_ >= end_; }
  // Whether the whole file was read within the limit.
  bool Whole() const { return !failed_ && read_ <= limit_; }
  // Passes over one leading byte order mark.
  void SkipMark() {
    // The length test keeps the view within the bytes that were read, for files shorter than a
    // mark.
    if (end_ - at_ >= 3 && std::string_view(buf_.data() + at_, 3) == "\xEF\xBB\xBF") {
      at_ += 3;
      if (at_ == end_) fill();
    }
  }

  // Writing, which the reader never asks of an input stream.
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  size_t PutEnd(Ch*) { return 0; }

 private:
  void fill() {
    // Counts the old block before end_ is cleared, then leaves an empty block, so each early
    // return below looks like the end of the input.
    before_ += static_cast<int64_t>(end_);
    at_ = end_ = 0;
    // A total equal to the limit still reads on: only one more read tells a file of exactly that
    // size, which gives 0 bytes, from a longer one.
    if (failed_ || read_ > limit_) return;
    auto got = file_.ReadSome(std::span<char>(buf_.data(), buf_.size()));
    if (!got) {
      failed_ = true;
      return;
    }
    end_ = *got;
    read_ += static_cast<int64_t>(end_);
  }

  boundedfile::Input& file_;
  int64_t limit_;
  std::array<char, 1 << 16> buf_{};
  size_t at_ = 0, end_ = 0;
  int64_t before_ = 0, read_ = 0;
  bool failed_ = false;
};

// RapidJSON passes bytes through unchecked unless told to validate them, so invalid UTF-8 is
// replaced here. Valid text is copied whole; otherwise "a\xff" becomes "a" followed by the
// replacement character.
std::string decoded(const char* s, size_t len) {
  const std::string_view v(s, len);
  if (text::ValidUTF8(v)) return std::string(v);
  std::string out;
  for (size_t k = 0; k < v.size();) {
    const text::Rune r = text::DecodeRune(v, k);
    if (r.valid) {
      out.append(v.data() + k, static_cast<size_t>(r.len));
    } else {
      text::AppendRune(out, text::kReplacement);
    }
    k += static_cast<size_t>(r.len);
  }
  return out;
}

// The record's shape, strictly: every event that the format does not allow
// where it comes, a member given twice, or a row that the record's checks
// would refuse ends the reading, and the record is left to Load.
class Rows : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Rows> {
 public:
  // Keeps a reference, so the function has to outlive this handler.
  explicit Rows(const std::function<bool(const response::Row&)>& each) : each_(each) {}

  Outline out;
  // Set when the list opens, so "rows": null leaves it false just as a missing member does.
  bool hasRows = false;

  // The base class sends events not handled here, such as true and false, to this method, and
  // false ends the parse.
  bool Default() { return false; }
  // A null member counts as left out, yet its bit in the seen mask stays set, so naming it again
  // still ends the reading.
  bool Null() {
    switch (at_) {
      case Where::Top:
      case Where::Dataset:
      case Where::Row:
        return valueDone();
      case Where::Stored:
        return true;  // a null value says nothing
      case Where::Warnings:
        row_.Warnings.emplace_back();
        return true;
      default:
        return false;  // a null row is a row numbered 0
    }
  }
  bool RawNumber(const char* s, rapidjson::SizeType len, bool) {
    // Works on the digits as written: 1.0 or 9223372036854775808 gives no value and ends the
    // reading instead of being rounded.
    const auto v = text::ParseInt(std::string_view(s, len));
    if (!v) return false;
    if (at_ == Where::Dataset && member_ == Member::RowsTotal) {
      out.RowsTotal = *v;
      out.HasRowsTotal = true;
    } else if (at_ == Where::Row && member_ == Member::Number) {
      row_.Number = *v;
    } else {
      return false;
    }
    return valueDone();
  }
  bool String(const char* s, rapidjson::SizeType len, bool) {
    if (at_ == Where::Stored) {
      // The name may be moved away, since Key assigns key_ anew before the next stored value.
      row_.Stored.Set(std::move(key_), decoded(s, len));
      return true;
    }
    if (at_ == Where::Warnings) {
      row_.Warnings.emplace_back() = decoded(s, len);
      return true;
    }
    if (at_ == Where::Top && member_ == Member::SpecVersion) {
      out.SpecVersion = decoded(s, len);
    } else if (at_ == Where::Row) {
      response::Text* into = member_ == Member::Entity    ? &row_.Entity
                             : member_ == Member::Verdict ? &row_.Verdict
                             : member_ == Member::Code    ? &row_.Code
                             : member_ == Member::Message ? &row_.Message
                                                          : nullptr;
      // Null when the member awaits a number, an object or a list, so a text in its place ends the
      // reading.
      if (into == nullptr) return false;
      *into = decoded(s, len);
    } else {
      return false;
    }
    return valueDone();
  }
  bool Key(const char* s, rapidjson::SizeType len, bool) {
    const std::string_view k(s, len);
    // Names inside "stored" are the user's own: they are kept letter for letter and may repeat, so
    // they skip the check in named.
    if (at_ == Where::Stored) {
      key_ = decoded(s, len);
      return true;
    }
    // An entry's position in its table is also its bit in the matching seen mask.
    static constexpr std::array<std::pair<std::string_view, Member>, 3> top{
        {{"spec_version", Member::SpecVersion}, {"dataset", Member::Dataset}, {"rows", Member::List}}};
    static constexpr std::array<std::pair<std::string_view, Member>, 1> dataset{{{"rows_total", Member::RowsTotal}}};
    static constexpr std::array<std::pair<std::string_view, Member>, 7> row{
        {{"entity", Member::Entity},
         {"row", Member::Number},
         {"verdict", Member::Verdict},
         {"code", Member::Code},
         {"message", Member::Message},
         {"stored", Member::Stored},
         {"warnings", Member::Warnings}}};
    if (at_ == Where::Top) return named(k, top, seenTop_);
    if (at_ == Where::Dataset) return named(k, dataset, seenDataset_);
    if (at_ == Where::Row) return named(k, row, seenRow_);
    return false;
  }
  bool StartObject() {
    if (at_ == Where::Start) {
      at_ = Where::Top;
    } else if (at_ == Where::Top && member_ == Member::Dataset) {
      at_ = Where::Dataset;
      seenDataset_ = 0;
    } else if (at_ == Where::List) {
      at_ = Where::Row;
      // Starts each row empty and with a cleared mask, so nothing carries over and repeats are
      // noticed within one row.
      row_ = response::Row{};
      seenRow_ = 0;
    } else if (at_ == Where::Row && member_ == Member::Stored) {
      at_ = Where::Stored;
      row_.HasStored = true;
    } else {
      return false;
    }
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    switch (at_) {
      case Where::Top:
        at_ = Where::Done;
        return true;
      case Where::Dataset:
        at_ = Where::Top;
        return valueDone();
      case Where::Stored:
        at_ = Where::Row;
        return valueDone();
      case Where::Row:
        at_ = Where::List;
        // The record's checks refuse these; Load words them.
        if (row_.Number <= 0 || (row_.Verdict != response::kAccepted && row_.Verdict != response::kRejected)) {
          return false;
        }
        // Hands over a reference to the one row_, which the next row overwrites; a caller that
        // keeps rows has to copy them.
        return each_(row_);
      default:
        return false;
    }
  }
  bool StartArray() {
    if (at_ == Where::Top && member_ == Member::List) {
      at_ = Where::List;
      hasRows = true;
    } else if (at_ == Where::Row && member_ == Member::Warnings) {
      at_ = Where::Warnings;
      row_.HasWarnings = true;
    } else {
      return false;
    }
    return true;
  }
  bool EndArray(rapidjson::SizeType) {
    if (at_ == Where::List) {
      at_ = Where::Top;
    } else if (at_ == Where::Warnings) {
      at_ = Where::Row;
    } else {
      return false;
    }
    return valueDone();
  }

 private:
  // Where tells which object or list the parser is inside, Member whose value is awaited. Every
  // event is judged by the two together, and Done accepts nothing further.
  enum class Where { Start, Top, Dataset, List, Row, Stored, Warnings, Done };
  enum class Member { None, SpecVersion, Dataset, List, RowsTotal, Entity, Number, Verdict, Code, Message, Stored, Warnings };

  // A member named as the format names it, once.
  template <size_t N>
  bool named(std::string_view k, const std::array<std::pair<std::string_view, Member>, N>& names, uint32_t& seen) {
    // For "rows" followed by "ROWS", the first sets bit 2 of the mask (value 4), and the second
    // matches the same entry, finds the bit set and ends the reading.
    for (size_t i = 0; i < N; ++i) {
      if (!json::SameName(k, names[i].first)) continue;
      if ((seen & (1u << i)) != 0) return false;
      seen |= 1u << i;
      member_ = names[i].second;
      return true;
    }
    return false;
  }
  bool valueDone() {
    member_ = Member::None;
    return true;
  }

  const std::function<bool(const response::Row&)>& each_;
  Where at_ = Where::Start;
  Member member_ = Member::None;
  uint32_t seenTop_ = 0, seenDataset_ = 0, seenRow_ = 0;
  response::Row row_;
  std::string key_;
};

}  // namespace

std::optional<Outline> Stream(const std::string& path, const std::function<bool(const response::Row&)>& each) {
  const int fd = boundedfile::OpenRead(path);
  if (fd < 0) return std::nullopt;
  boundedfile::Descriptor file(fd);
  std::optional<Outline> out;
  // Runs as a lambda so that each early return still reaches the close below, with `out` left
  // empty.
  [&] {
    // Only a regular file within the bound: the size of anything else is not
    // known beforehand.
    const auto facts = file.Stat();
    // An empty file is left to Load as well, which has its own words for it.
    if (!facts || !facts->regular || facts->size > MaxSize || facts->size == 0) return;
    Blocks in(file, MaxSize);
    in.SkipMark();
    Rows rows(each);
    rapidjson::Reader reader;
    // Iterative parsing keeps deep nesting off the call stack, stopping when done leaves what
    // follows the document to the check below, and numbers as strings arrive at RawNumber with
    // their exact digits.
    constexpr unsigned kFlags =
        rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseNumbersAsStringsFlag;
    if (!reader.Parse<kFlags>(in, rows)) return;
    while (!in.AtEnd() && (in.Peek() == ' ' || in.Peek() == '\t' || in.Peek() == '\n' || in.Peek() == '\r')) in.Take();
    // After the white space nothing may remain: a second document stops at its brace and fails
    // here. Whole is asked too, because a read error or a file grown past the bound also looks
    // like the end.
    if (!in.AtEnd() || !in.Whole() || !rows.hasRows || text::TrimSpace(rows.out.SpecVersion).empty() ||
        version::Compatibility(kSpeaks, rows.out.SpecVersion) == version::Reading::Unreadable) {
      return;
    }
    // The one place where `out` gets a value, after every check has passed.
    out = std::move(rows.out);
  }();
  ::close(fd);
  return out;
}

}  // namespace vesk::responsejson
