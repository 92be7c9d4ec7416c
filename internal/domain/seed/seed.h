// Seeded draws: every random decision of the system is a pure function of a
// seed text and the coordinate that names where and why it is made.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vesk::seed {

inline constexpr size_t kSize = 32;         // bytes of one draw
inline constexpr size_t kLongest = 128;     // code points a seed may have
inline constexpr size_t kMessageRoom = 256; // bytes of one draw's message kept on the stack
inline constexpr int64_t kWholeShare = 10000;

// Where one draw happens. Owns its texts; see CoordinateRef for a view.
struct Coordinate {
  std::string Entity;
  int64_t Row = 0;
  std::string Field;
  std::string Purpose;
};

// The same fields as views, for draws that must not copy their texts.
struct CoordinateRef {
  std::string_view Entity;
  int64_t Row = 0;
  std::string_view Field;
  std::string_view Purpose;

  CoordinateRef() = default;
  CoordinateRef(std::string_view entity, int64_t row, std::string_view field, std::string_view purpose)
      : Entity(entity), Row(row), Field(field), Purpose(purpose) {}
  CoordinateRef(const Coordinate& c)  // NOLINT: a coordinate is usable wherever a view is
      : Entity(c.Entity), Row(c.Row), Field(c.Field), Purpose(c.Purpose) {}
};

using Digest = std::array<uint8_t, kSize>;

class Share;

// The seed of a run, kept exactly as given (an empty text is a valid seed).
class Source {
 public:
  Source() = default;
  explicit Source(std::string text) : text_(std::move(text)) {}

  const std::string& Text() const { return text_; }

  // The draw of attempt 0.
  Digest Bytes(const CoordinateRef& c) const { return Derive(c, 0); }
  // The first eight bytes of attempt 0, big-endian.
  uint64_t Uint64(const CoordinateRef& c) const;
  // 0 to bound - 1, evenly spread. A bound of 0 or below is a caller's
  // defect and throws std::invalid_argument.
  int64_t IntN(const CoordinateRef& c, int64_t bound) const;
  Share MakeShare(const Coordinate& c, double percent) const;
  // IntN at c with the rows c.Row, c.Row + 1, ... one to each place of out:
  // the same draws as one by one, made several at a time.
  void IntNRows(const CoordinateRef& c, int64_t bound, std::span<int64_t> out) const;

  // The digest at (coordinate, attempt). Coordinates are taken by reference:
  // a draw's view of four texts is too large to copy through the stack well.
  Digest Derive(const CoordinateRef& c, uint32_t attempt) const;

 private:
  std::string text_;
};

// A seeded choice of a share of rows; the choice of a row never depends on
// how many rows are asked about.
class Share {
 public:
  Share() = default;

  bool Takes(int64_t row) const;
  // The same, with the caller keeping the pick of the block it asked about
  // last: rows next to each other share a block, so a table asking row by
  // row draws each block's pick once.
  struct Memo {
    int64_t block = -1;
    int64_t pick = 0;
  };
  bool Takes(int64_t row, Memo& memo) const;
  // How many of the rows 0 to rows - 1 the share takes.
  int64_t Within(int64_t rows) const;

  int64_t Part() const { return part_; }
  bool Flipped() const { return flipped_; }

 private:
  friend class Source;
  Share(Source source, Coordinate at, int64_t part, bool flipped)
      : source_(std::move(source)), at_(std::move(at)), part_(part), flipped_(flipped) {}

  int64_t Start(int64_t block) const;
  int64_t Pick(int64_t block) const;

  Source source_;
  Coordinate at_;
  int64_t part_ = 0;
  bool flipped_ = false;
};

// The share in ten-thousandths for a percent: p x 100 rounded half away from
// zero, 0 for p <= 0 or NaN, 10000 for p >= 100.
int64_t PartOf(double percent);

// Says that this thread is about to draw the row `row` of a table, most
// likely at the coordinates the row it drew before had, with only the row
// changed. Those digests are then made together, which the CPU does far
// faster than one by one; a draw whose coordinate matches one of them takes
// it, any other is made as always. The digests are the same either way, so
// calling this changes no draw, only how fast draws come.
void Foresee(int64_t row);

// More than 128 code points.
bool TooLong(std::string_view seed);

}  // namespace vesk::seed
