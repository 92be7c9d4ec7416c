#include "internal/domain/seed/seed.h"

#include <nettle/sha2.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "internal/domain/seed/digest.h"
#include "internal/text/text.h"

namespace vesk::seed {

namespace {

inline uint8_t* PutU64(uint8_t* p, uint64_t v) {
  v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
  return p + 8;
}

inline uint8_t* PutU32(uint8_t* p, uint32_t v) {
  v = __builtin_bswap32(v);
  std::memcpy(p, &v, 4);
  return p + 4;
}

// Copies the short texts of a coordinate with loads of fixed size, which
// stay inline, rather than a call to memcpy per text.
inline void CopyShort(uint8_t* p, const char* s, size_t n) {
  if (n >= 16) {
    std::memcpy(p, s, n);
  } else if (n >= 8) {
    uint64_t a, b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + n - 8, 8);
    std::memcpy(p, &a, 8);
    std::memcpy(p + n - 8, &b, 8);
  } else if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, s, 4);
    std::memcpy(&b, s + n - 4, 4);
    std::memcpy(p, &a, 4);
    std::memcpy(p + n - 4, &b, 4);
  } else {
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(s[i]);
  }
}

inline uint8_t* PutText(uint8_t* p, std::string_view t) {
  p = PutU64(p, t.size());
  CopyShort(p, t.data(), t.size());
  return p + t.size();
}

// The message of the draw at (c, attempt) under the seed, into buf, which
// has room for it and its padding; its length, and in rowAt where the row's
// eight bytes sit.
inline size_t PutMessage(uint8_t* buf, std::string_view seed, const CoordinateRef& c, uint32_t attempt,
                         size_t& rowAt) {
  uint8_t* p = buf;
  p = PutText(p, seed);
  p = PutText(p, c.Entity);
  rowAt = static_cast<size_t>(p - buf);
  p = PutU64(p, static_cast<uint64_t>(c.Row));
  p = PutText(p, c.Field);
  p = PutText(p, c.Purpose);
  p = PutU32(p, attempt);
  return static_cast<size_t>(p - buf);
}

void UpdateU64(sha256_ctx* ctx, uint64_t v) {
  uint8_t b[8];
  PutU64(b, v);
  sha256_update(ctx, 8, b);
}

void UpdateText(sha256_ctx* ctx, std::string_view t) {
  UpdateU64(ctx, t.size());
  sha256_update(ctx, t.size(), reinterpret_cast<const uint8_t*>(t.data()));
}

// The draws of the row a thread is drawing, made ahead from the coordinates
// of the rows it drew before. Plain data, so a thread's copy needs no set-up.
//
// The pattern keeps every message met at a recent row in the order met, so
// a draw some rows make and others do not (a part drawn only on a coin
// toss) stays in it and is made with the rest; a message no row met for a
// while leaves it.
struct foreseen {
  static constexpr size_t kMost = 40;       // draws of one row foreseen
  static constexpr size_t kRoom = 192;      // longest message foreseen
  static constexpr uint64_t kStale = 8;     // rows a message stays unmet
  struct message {
    uint8_t bytes[kRoom + kPadRoom];
    size_t len;
    size_t rowAt;    // where the row's eight bytes sit
    uint64_t metAt;  // the tick of the row that last met it
  };
  bool active;
  int64_t row;
  uint64_t tick;  // rows foreseen so far
  message list[kMost];
  Digest digest[kMost];  // of each message at `row`
  size_t count;
  size_t cursor;  // where the next draw is likely found
};

thread_local foreseen tFore;

// The digest of the message at the thread's foreseen row: the one made
// ahead when the pattern holds it, else made now and put in the pattern
// where it was met.
// Whether two messages of len bytes, len of 16 or more, are the same: in
// line, sixteen bytes at a time, the last sixteen overlapping.
inline bool sameMessage(const uint8_t* a, const uint8_t* b, size_t len) {
#if defined(__SSE2__)
  auto differ = [](const uint8_t* x, const uint8_t* y) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x));
    const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(p, q)) != 0xFFFF;
  };
  for (size_t k = 0; k + 16 <= len; k += 16) {
    if (differ(a + k, b + k)) return false;
  }
  return !differ(a + len - 16, b + len - 16);
#else
  return std::memcmp(a, b, len) == 0;
#endif
}

void foreseenDigest(foreseen& f, uint8_t* buf, size_t len, size_t rowAt, uint8_t* out) {
  for (size_t k = 0; k < f.count; ++k) {
    size_t i = f.cursor + k;
    if (i >= f.count) i -= f.count;
    foreseen::message& m = f.list[i];
    if (m.len == len && sameMessage(m.bytes, buf, len)) {
      m.metAt = f.tick;
      f.cursor = i + 1;
      std::memcpy(out, f.digest[i].data(), kSize);
      return;
    }
  }
  DigestPadded(buf, len, out);  // pads after the message; its bytes stay
  if (len > foreseen::kRoom || f.count == foreseen::kMost) return;
  const size_t at = std::min(f.cursor, f.count);
  std::memmove(&f.list[at + 1], &f.list[at], (f.count - at) * sizeof(foreseen::message));
  std::memmove(&f.digest[at + 1], &f.digest[at], (f.count - at) * sizeof(Digest));
  foreseen::message& m = f.list[at];
  // With its padding, which no later row changes.
  std::memcpy(m.bytes, buf, (len + 9 + 63) / 64 * 64);
  m.len = len;
  m.rowAt = rowAt;
  m.metAt = f.tick;
  std::memcpy(f.digest[at].data(), out, kSize);
  ++f.count;
  f.cursor = at + 1;
}

uint64_t ReadU64(const Digest& d) {
  uint64_t v;
  std::memcpy(&v, d.data(), 8);
  return __builtin_bswap64(v);
}

}  // namespace

Digest Source::Derive(const CoordinateRef& c, uint32_t attempt) const {
  Digest out;
  const size_t need = 8 * 5 + 4 + text_.size() + c.Entity.size() + c.Field.size() + c.Purpose.size();
  if (need <= kMessageRoom) {
    // The usual case: one message in a stack buffer, padded in place.
    uint8_t buf[kMessageRoom + kPadRoom];
    size_t rowAt = 0;
    const size_t len = PutMessage(buf, text_, c, attempt, rowAt);
    foreseen& f = tFore;
    if (f.active && c.Row == f.row && attempt == 0) {
      foreseenDigest(f, buf, len, rowAt, out.data());
      return out;
    }
    DigestPadded(buf, len, out.data());
    return out;
  }
  // Long texts stream piece by piece; the digest is the same.
  sha256_ctx ctx;
  sha256_init(&ctx);
  UpdateText(&ctx, text_);
  UpdateText(&ctx, c.Entity);
  UpdateU64(&ctx, static_cast<uint64_t>(c.Row));
  UpdateText(&ctx, c.Field);
  UpdateText(&ctx, c.Purpose);
  uint8_t b[4];
  PutU32(b, attempt);
  sha256_update(&ctx, 4, b);
  sha256_digest(&ctx, SHA256_DIGEST_SIZE, out.data());
  return out;
}

uint64_t Source::Uint64(const CoordinateRef& c) const { return ReadU64(Derive(c, 0)); }

namespace {

void refuseBound(int64_t bound) {
  if (bound <= 0) {
    throw std::invalid_argument("seed: IntN needs a bound above zero, got " + std::to_string(bound));
  }
}

// Whether a draw a below n is taken as it is. The threshold (2^64 - n) mod n
// is below n, so a draw of n or more passes without working it out: one
// division a draw, not two.
inline bool evenlyBelow(uint64_t a, uint64_t n) { return a >= n || a >= (0 - n) % n; }

}  // namespace

int64_t Source::IntN(const CoordinateRef& c, int64_t bound) const {
  refuseBound(bound);
  const uint64_t n = static_cast<uint64_t>(bound);
  for (uint32_t attempt = 0;; ++attempt) {
    const uint64_t a = ReadU64(Derive(c, attempt));
    if (evenlyBelow(a, n)) return static_cast<int64_t>(a % n);
  }
}

void Source::IntNRows(const CoordinateRef& c, int64_t bound, std::span<int64_t> out) const {
  refuseBound(bound);
  const uint64_t n = static_cast<uint64_t>(bound);
  auto alone = [&](size_t k) {
    return IntN(CoordinateRef(c.Entity, c.Row + static_cast<int64_t>(k), c.Field, c.Purpose), bound);
  };
  const size_t need = 8 * 5 + 4 + text_.size() + c.Entity.size() + c.Field.size() + c.Purpose.size();
  if (need > kMessageRoom) {
    for (size_t k = 0; k < out.size(); ++k) out[k] = alone(k);
    return;
  }
  // One message per lane, alike but for the row; each is padded once, by
  // its first digest, and only its row's bytes change after that.
  uint8_t bufs[kMany][kMessageRoom + kPadRoom];
  size_t rowAt = 0;
  const size_t len = PutMessage(bufs[0], text_, c, 0, rowAt);
  uint8_t* ptrs[kMany];
  size_t lens[kMany];
  for (size_t j = 0; j < kMany; ++j) {
    if (j > 0) std::memcpy(bufs[j], bufs[0], len);
    ptrs[j] = bufs[j];
    lens[j] = len;
  }
  uint8_t outs[kMany][kSize];
  bool padded = false;
  for (size_t k = 0; k < out.size(); k += kMany) {
    const size_t lanes = std::min(kMany, out.size() - k);
    for (size_t j = 0; j < lanes; ++j) PutU64(bufs[j] + rowAt, static_cast<uint64_t>(c.Row + static_cast<int64_t>(k + j)));
    DigestMany(ptrs, lens, lanes, outs, padded);
    padded = true;  // the first batch is the widest, so every lane used later is padded
    for (size_t j = 0; j < lanes; ++j) {
      uint64_t a;
      std::memcpy(&a, outs[j], 8);
      a = __builtin_bswap64(a);
      out[k + j] = evenlyBelow(a, n) ? static_cast<int64_t>(a % n) : alone(k + j);
    }
  }
}

int64_t PartOf(double percent) {
  if (std::isnan(percent) || percent <= 0) return 0;
  if (percent >= 100) return kWholeShare;
  return static_cast<int64_t>(std::round(percent * 100));
}

Share Source::MakeShare(const Coordinate& c, double percent) const {
  int64_t part = PartOf(percent);
  bool flipped = false;
  if (part > kWholeShare / 2) {
    part = kWholeShare - part;
    flipped = true;
  }
  return Share(*this, c, part, flipped);
}

// Row and block arithmetic goes through 128 bits: row counts near the 64-bit
// limit times a part of up to 5000 do not fit in 64.
int64_t Share::Start(int64_t block) const {
  const __int128 num = static_cast<__int128>(block) * kWholeShare;
  const __int128 start = (num + part_ - 1) / part_;
  if (start > INT64_MAX) return INT64_MAX;
  return static_cast<int64_t>(start);
}

int64_t Share::Pick(int64_t block) const {
  const int64_t start = Start(block);
  const int64_t next = Start(block + 1);
  return start + source_.IntN(CoordinateRef(at_.Entity, block, at_.Field, at_.Purpose), next - start);
}

bool Share::Takes(int64_t row) const {
  if (row < 0) return false;
  bool picked = false;
  if (part_ > 0) {
    const int64_t block = static_cast<int64_t>(static_cast<__int128>(row) * part_ / kWholeShare);
    picked = Pick(block) == row;
  }
  return flipped_ ? !picked : picked;
}

bool Share::Takes(int64_t row, Memo& memo) const {
  if (row < 0) return false;
  bool picked = false;
  if (part_ > 0) {
    const int64_t block = static_cast<int64_t>(static_cast<__int128>(row) * part_ / kWholeShare);
    if (block != memo.block) {
      memo.pick = Pick(block);
      memo.block = block;
    }
    picked = memo.pick == row;
  }
  return flipped_ ? !picked : picked;
}

int64_t Share::Within(int64_t rows) const {
  if (rows <= 0) return 0;
  int64_t count = 0;
  if (part_ > 0) {
    const int64_t m = static_cast<int64_t>(static_cast<__int128>(rows) * part_ / kWholeShare);
    count = m;
    if (Start(m) < rows && Pick(m) < rows) ++count;
  }
  return flipped_ ? rows - count : count;
}

void Foresee(int64_t row) {
  foreseen& f = tFore;
  f.cursor = 0;
  // The same row again (a second attempt): its draws are already made.
  if (f.active && f.row == row) return;
  size_t kept = 0;
  for (size_t i = 0; i < f.count; ++i) {
    if (f.tick - f.list[i].metAt >= foreseen::kStale) continue;
    if (kept != i) f.list[kept] = f.list[i];
    ++kept;
  }
  f.count = kept;
  ++f.tick;
  // Only the row's bytes change; the padding kept after each message stays.
  uint8_t* bufs[foreseen::kMost];
  size_t lens[foreseen::kMost];
  for (size_t i = 0; i < f.count; ++i) {
    PutU64(f.list[i].bytes + f.list[i].rowAt, static_cast<uint64_t>(row));
    bufs[i] = f.list[i].bytes;
    lens[i] = f.list[i].len;
  }
  DigestMany(bufs, lens, f.count, reinterpret_cast<uint8_t(*)[32]>(f.digest[0].data()), true);
  f.active = true;
  f.row = row;
}

bool TooLong(std::string_view seed) { return text::CountRunes(seed) > kLongest; }

}  // namespace vesk::seed
