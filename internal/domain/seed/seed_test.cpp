#include "internal/domain/seed/seed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Counts allocations so a test can show that a draw makes none. GCC cannot see
// that the replaced new and delete pair up through malloc and free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static thread_local long g_allocations = 0;

void* operator new(std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace vesk::seed {
namespace {

const Coordinate kAt{"e", 1, "f", "p"};

std::vector<int64_t> Taken(const Share& s, int64_t rows) {
  std::vector<int64_t> out;
  for (int64_t r = 0; r < rows; ++r)
    if (s.Takes(r)) out.push_back(r);
  return out;
}

TEST(Draw, WorkedExample) {
  const Source src("abc");
  const Digest d = src.Bytes(kAt);
  const uint8_t head[] = {0x6e, 0xd3, 0x09, 0xf5, 0xdd, 0x69, 0x0d, 0x13};
  for (size_t i = 0; i < sizeof head; ++i) EXPECT_EQ(d[i], head[i]) << i;
  EXPECT_EQ(src.Uint64(kAt), 7985737515844308243ULL);
  EXPECT_EQ(src.IntN(kAt, 10), 3);
}

TEST(Draw, TextsAreFramedByLength) {
  const Source src("abc");
  EXPECT_NE(src.Uint64(CoordinateRef("ab", 0, "c", "p")), src.Uint64(CoordinateRef("a", 0, "bc", "p")));
  EXPECT_NE(Source("ab").Uint64(CoordinateRef("c", 0, "", "")), Source("a").Uint64(CoordinateRef("bc", 0, "", "")));
}

TEST(Draw, LongTextsDrawLikeShortOnesWouldIfFramedTheSame) {
  // Above the stack room the message streams; the same message must give the
  // same digest, and a different one a different digest.
  const std::string big(400, 'x');
  const Source src(big);
  EXPECT_EQ(src.Bytes(kAt), Source(big).Bytes(kAt));
  EXPECT_NE(src.Bytes(kAt), Source(big + "y").Bytes(kAt));
  EXPECT_NE(src.Bytes(kAt), src.Derive(kAt, 1));
}

TEST(Draw, ViewAndOwnedCoordinateAgree) {
  const Source src("abc");
  EXPECT_EQ(src.Bytes(kAt), src.Bytes(CoordinateRef("e", 1, "f", "p")));
}

TEST(Draw, IntNRefusesBoundsNotAboveZero) {
  const Source src("abc");
  for (int64_t bound : {int64_t{0}, int64_t{-1}, int64_t{-100}}) {
    try {
      src.IntN(kAt, bound);
      ADD_FAILURE() << bound;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), "seed: IntN needs a bound above zero, got " + std::to_string(bound));
    }
  }
}

TEST(Draw, IntNStaysBelowItsBound) {
  const Source src("bounds");
  for (int64_t bound : {int64_t{1}, int64_t{2}, int64_t{3}, int64_t{7}, int64_t{1000}, INT64_MAX}) {
    for (int64_t row = 0; row < 200; ++row) {
      const int64_t v = src.IntN(CoordinateRef("e", row, "f", "p"), bound);
      ASSERT_GE(v, 0);
      ASSERT_LT(v, bound);
    }
  }
}

// Rows drawn together give the draws made one by one: any count of rows
// round the lanes, a bound that refuses about a third of the first attempts, a
// start past the first row and a seed too long for the stack's room.
TEST(Draw, RowsDrawnTogetherAreTheDrawsMadeOneByOne) {
  struct Case {
    std::string seed;
    int64_t first;
    int64_t bound;
    size_t rows;
  };
  // 2^64 / 3 + 1: a first attempt below it minus 2 is refused, about one in three.
  const int64_t third = INT64_C(6148914691236517206);
  const Case cases[] = {
      {"abc", 0, 6, 0},   {"abc", 0, 6, 1},         {"abc", 0, 6, 4},          {"abc", 7, 6, 9},
      {"abc", 3, 1, 5},   {"abc", 0, third, 41},     {"abc", -2, INT64_MAX, 6}, {std::string(300, 's'), 0, 97, 7},
  };
  for (const auto& c : cases) {
    const Source src(c.seed);
    std::vector<int64_t> got(c.rows, -1);
    src.IntNRows(CoordinateRef("order", c.first, "", ":children"), c.bound, got);
    for (size_t k = 0; k < c.rows; ++k) {
      EXPECT_EQ(got[k], src.IntN(CoordinateRef("order", c.first + static_cast<int64_t>(k), "", ":children"), c.bound))
          << c.bound << " row " << k;
    }
  }
  std::vector<int64_t> none(1);
  EXPECT_THROW(Source("abc").IntNRows(kAt, 0, none), std::invalid_argument);
}

TEST(Draw, DoesNotAllocate) {
  const Source src("abc");
  const CoordinateRef at(kAt);
  const long before = g_allocations;
  uint64_t sink = 0;
  for (int i = 0; i < 100; ++i) sink += src.Uint64(at) + static_cast<uint64_t>(src.IntN(at, 97));
  EXPECT_EQ(g_allocations, before);
  EXPECT_NE(sink, 0u);
}

// Draws made after Foresee, whatever pattern the rows before left, are the
// draws a thread that never foresaw anything makes.
TEST(Draw, ForeseenDrawsAreTheDrawsMadeAlone) {
  const Source src("speed");
  const std::string longPurpose(300, 'p');  // streams, never foreseen
  struct draw {
    std::string entity, field, purpose;
    uint32_t attempt;
  };
  const std::vector<draw> row = {{"person", "id", "value:number", 0},     {"person", "name", "value", 0},
                                 {"person", "name", "value", 1},          {"person", "email", "value:shape", 0},
                                 {"person", "email", "value:number", 0},  {"other", "x", "y", 0},
                                 {"person", "note", longPurpose, 0}};
  auto drawn = [&](int64_t r, size_t skip) {
    std::vector<Digest> out;
    for (size_t i = 0; i < row.size(); ++i) {
      if (i == skip) continue;  // a row that leaves out one of the draws
      out.push_back(src.Derive(CoordinateRef(row[i].entity, r, row[i].field, row[i].purpose), row[i].attempt));
    }
    // A draw at another row, as the share of empty values makes.
    out.push_back(src.Derive(CoordinateRef("person", r / 7, "id", "empty:block"), 0));
    return out;
  };
  // The plain draws on a thread that never foresaw a row.
  std::vector<std::vector<Digest>> want;
  std::thread([&] {
    for (int64_t r = 0; r < 12; ++r) want.push_back(drawn(r, static_cast<size_t>(r % 9)));
    want.push_back(drawn(5, 99));
  }).join();
  std::vector<std::vector<Digest>> got;
  std::thread([&] {
    for (int64_t r = 0; r < 12; ++r) {
      Foresee(r);
      if (r == 4) Foresee(r);  // a second attempt at one row
      got.push_back(drawn(r, static_cast<size_t>(r % 9)));
    }
    Foresee(5);  // back to an earlier row
    got.push_back(drawn(5, 99));
  }).join();
  EXPECT_EQ(got, want);
}

TEST(ShareTest, WorkedExamples) {
  const Source src("abc");
  const Share thirty = src.MakeShare(kAt, 30);
  EXPECT_EQ(Taken(thirty, 20), (std::vector<int64_t>{0, 4, 9, 10, 15, 17}));
  EXPECT_EQ(thirty.Within(20), 6);

  const Share most = src.MakeShare(kAt, 75);
  EXPECT_TRUE(most.Flipped());
  EXPECT_EQ(most.Part(), 2500);
  EXPECT_EQ(Taken(most, 20), (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 8, 9, 11, 13, 14, 15, 16, 17, 19}));
  EXPECT_EQ(most.Within(20), 15);
}

// A memo of the last block's pick answers as the share does, whether rows
// come in order, go back, jump or repeat, and for shares above one half.
TEST(ShareTest, AMemoOfTheLastPickChangesNoAnswer) {
  const Source src("memo");
  std::vector<int64_t> rows;
  for (int64_t r = 0; r < 300; ++r) rows.push_back(r);
  for (int64_t r : {299, 5, 5, 4, 1000000, 7, -1, 0}) rows.push_back(r);
  for (double percent : {0.0, 0.5, 30.0, 50.0, 75.0, 99.9, 100.0}) {
    const Share share = src.MakeShare(kAt, percent);
    Share::Memo memo;
    for (int64_t r : rows) EXPECT_EQ(share.Takes(r, memo), share.Takes(r)) << percent << " at " << r;
  }
}

TEST(ShareTest, RowOfTheCoordinateIsIgnored) {
  const Source src("abc");
  Coordinate other = kAt;
  other.Row = 12345;
  EXPECT_EQ(Taken(src.MakeShare(kAt, 30), 50), Taken(src.MakeShare(other, 30), 50));
}

TEST(ShareTest, ThirtyPercentTakesThreeOfTenWhateverTheSeed) {
  for (const char* s : {"", "a", "b", "zz", "seed with spaces", "ü"}) {
    const Share sh = Source(s).MakeShare(kAt, 30);
    EXPECT_EQ(sh.Within(10), 3) << s;
    // One pick in each of the blocks 0-3, 4-6, 7-9.
    const auto t = Taken(sh, 10);
    ASSERT_EQ(t.size(), 3u) << s;
    EXPECT_LT(t[0], 4);
    EXPECT_GE(t[1], 4);
    EXPECT_LT(t[1], 7);
    EXPECT_GE(t[2], 7);
  }
}

TEST(ShareTest, HalfTakesOneOfEachPair) {
  const Share half = Source("pairs").MakeShare(kAt, 50);
  EXPECT_FALSE(half.Flipped());
  for (int64_t k = 0; k < 100; ++k) EXPECT_NE(half.Takes(2 * k), half.Takes(2 * k + 1)) << k;
}

TEST(ShareTest, Extremes) {
  const Source src("abc");
  const Share all = src.MakeShare(kAt, 100);
  const Share none = src.MakeShare(kAt, 0);
  const Share over = src.MakeShare(kAt, 250);
  for (int64_t r = 0; r < 50; ++r) {
    EXPECT_TRUE(all.Takes(r));
    EXPECT_TRUE(over.Takes(r));
    EXPECT_FALSE(none.Takes(r));
  }
  EXPECT_EQ(all.Within(37), 37);
  EXPECT_EQ(none.Within(37), 0);
  for (const Share& s : {all, none, over, src.MakeShare(kAt, 75), src.MakeShare(kAt, 30)}) {
    EXPECT_FALSE(s.Takes(-1));
    EXPECT_FALSE(s.Takes(INT64_MIN));
    EXPECT_EQ(s.Within(0), 0);
    EXPECT_EQ(s.Within(-5), 0);
  }
}

TEST(ShareTest, WithinCountsExactlyTheRowsTaken) {
  const Source src("count");
  for (double p : {0.005, 1.0, 12.5, 30.0, 33.33, 49.99, 50.0, 50.01, 66.6, 75.0, 99.99}) {
    const Share s = src.MakeShare(kAt, p);
    int64_t taken = 0;
    for (int64_t n = 0; n <= 300; ++n) {
      ASSERT_EQ(s.Within(n), taken) << "p=" << p << " n=" << n;
      if (s.Takes(n)) ++taken;
    }
  }
}

TEST(ShareTest, RowsNearTheLimitDoNotOverflow) {
  const Share s = Source("big").MakeShare(kAt, 50);
  const int64_t n = INT64_MAX - 1;
  const int64_t w = s.Within(n);
  // Half of the rows, give or take the cut block.
  EXPECT_GE(w, n / 2 - 1);
  EXPECT_LE(w, n / 2 + 1);
  EXPECT_NE(s.Takes(n - 1), s.Takes(n - 2));
}

TEST(PartOfTest, Rounding) {
  struct Case {
    double percent;
    int64_t part;
  };
  const Case cases[] = {{-1, 0},       {0, 0},     {0.004, 0}, {0.005, 1},   {30, 3000},
                        {99.995, 10000}, {100, 10000}, {1e9, 10000}, {std::nan(""), 0}};
  for (const Case& c : cases) EXPECT_EQ(PartOf(c.percent), c.part) << c.percent;
  EXPECT_FALSE(Source("x").MakeShare(kAt, 50).Flipped());
  EXPECT_TRUE(Source("x").MakeShare(kAt, 100).Flipped());
  EXPECT_EQ(Source("x").MakeShare(kAt, 100).Part(), 0);
}

TEST(TooLongTest, CountsCodePointsNotBytes) {
  std::string ascii128(128, 'a'), wide128;
  for (int i = 0; i < 128; ++i) wide128 += "\xe2\x82\xac";  // euro sign, 3 bytes
  EXPECT_FALSE(TooLong(""));
  EXPECT_FALSE(TooLong(ascii128));
  EXPECT_TRUE(TooLong(ascii128 + "a"));
  EXPECT_FALSE(TooLong(wide128));
  EXPECT_TRUE(TooLong(wide128 + "\xe2\x82\xac"));
}

}  // namespace
}  // namespace vesk::seed
