#include "internal/domain/seed/digest.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define VESK_SHA_NI 1
#include <cpuid.h>
#include <immintrin.h>
#endif
#include <nettle/sha2.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace vesk::seed {
namespace {

alignas(16) constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr uint32_t kStart[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

#if VESK_SHA_NI
// Compresses `blocks` blocks of each of N messages into its state. The
// rounds of one message wait on each other; N messages side by side keep
// the SHA unit busy, so a batch of four costs little more than one.
template <int N>
__attribute__((target("sha,sse4.1,ssse3"))) void compressLanes(uint32_t* const* state, const uint8_t* const* data,
                                                                size_t blocks) {
  const __m128i swap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  __m128i s0[N], s1[N];
  for (int j = 0; j < N; ++j) {
    __m128i tmp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[j][0]));
    s1[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[j][4]));
    tmp = _mm_shuffle_epi32(tmp, 0xB1);
    s1[j] = _mm_shuffle_epi32(s1[j], 0x1B);
    s0[j] = _mm_alignr_epi8(tmp, s1[j], 8);       // ABEF
    s1[j] = _mm_blend_epi16(s1[j], tmp, 0xF0);    // CDGH
  }
  for (size_t b = 0; b < blocks; ++b) {
    __m128i abef[N], cdgh[N], m[N][4];
    for (int j = 0; j < N; ++j) {
      abef[j] = s0[j];
      cdgh[j] = s1[j];
    }
#pragma GCC unroll 16
    for (int g = 0; g < 16; ++g) {
#pragma GCC unroll 4
      for (int j = 0; j < N; ++j) {
        __m128i w;
        if (g < 4) {
          w = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data[j] + 64 * b + 16 * g)), swap);
        } else {
          // W[t] = s1(W[t-2]) + W[t-7] + s0(W[t-15]) + W[t-16], four words at a time.
          w = _mm_sha256msg1_epu32(m[j][g & 3], m[j][(g + 1) & 3]);
          w = _mm_add_epi32(w, _mm_alignr_epi8(m[j][(g + 3) & 3], m[j][(g + 2) & 3], 4));
          w = _mm_sha256msg2_epu32(w, m[j][(g + 3) & 3]);
        }
        m[j][g & 3] = w;
        __m128i k = _mm_add_epi32(w, _mm_load_si128(reinterpret_cast<const __m128i*>(&kRound[4 * g])));
        s1[j] = _mm_sha256rnds2_epu32(s1[j], s0[j], k);
        k = _mm_shuffle_epi32(k, 0x0E);
        s0[j] = _mm_sha256rnds2_epu32(s0[j], s1[j], k);
      }
    }
    for (int j = 0; j < N; ++j) {
      s0[j] = _mm_add_epi32(s0[j], abef[j]);
      s1[j] = _mm_add_epi32(s1[j], cdgh[j]);
    }
  }
  for (int j = 0; j < N; ++j) {
    __m128i tmp = _mm_shuffle_epi32(s0[j], 0x1B);
    __m128i t1 = _mm_shuffle_epi32(s1[j], 0xB1);
    __m128i a = _mm_blend_epi16(tmp, t1, 0xF0);
    __m128i c = _mm_alignr_epi8(t1, tmp, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[j][0]), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[j][4]), c);
  }
}

void compressShaNi(uint32_t state[8], const uint8_t* data, size_t blocks) {
  uint32_t* const states[1] = {state};
  const uint8_t* const datas[1] = {data};
  compressLanes<1>(states, datas, blocks);
}

// Asked of the processor itself: not every compiler's built-in check knows
// the SHA extensions by name.
bool hasShaNi() {
  static const bool yes = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
    const bool ssse3 = (c & bit_SSSE3) != 0;
    const bool sse41 = (c & bit_SSE4_1) != 0;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
    return ssse3 && sse41 && (b & bit_SHA) != 0;
  }();
  return yes;
}
#endif

}  // namespace

void DigestNettle(const uint8_t* msg, size_t len, uint8_t out[32]) {
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, len, msg);
  sha256_digest(&ctx, SHA256_DIGEST_SIZE, out);
}

#if VESK_SHA_NI
namespace {

// Pads the message in place; the number of blocks it then fills.
size_t pad(uint8_t* buf, size_t len) {
  const size_t blocks = (len + 9 + 63) / 64;
  const size_t total = blocks * 64;
  buf[len] = 0x80;
  std::memset(buf + len + 1, 0, total - len - 9);
  const uint64_t bits = __builtin_bswap64(static_cast<uint64_t>(len) * 8);
  std::memcpy(buf + total - 8, &bits, 8);
  return blocks;
}

void written(const uint32_t state[8], uint8_t out[32]) {
  for (int i = 0; i < 8; ++i) {
    const uint32_t word = __builtin_bswap32(state[i]);
    std::memcpy(out + 4 * i, &word, 4);
  }
}

}  // namespace
#endif

void DigestPadded(uint8_t* buf, size_t len, uint8_t out[32]) {
#if VESK_SHA_NI
  if (!hasShaNi()) {
    DigestNettle(buf, len, out);
    return;
  }
  const size_t blocks = pad(buf, len);
  uint32_t state[8];
  std::memcpy(state, kStart, sizeof state);
  compressShaNi(state, buf, blocks);
  written(state, out);
#else
  DigestNettle(buf, len, out);
#endif
}

void DigestMany(uint8_t* const* bufs, const size_t* lens, size_t n, uint8_t (*outs)[32], bool padded) {
#if VESK_SHA_NI
  if (hasShaNi()) {
    // Messages of one length in blocks go through the lanes together, up to
    // kMany at a time; a message left alone goes by itself.
    constexpr size_t kWindow = 256;
    if (n > kWindow) {
      DigestMany(bufs, lens, kWindow, outs, padded);
      DigestMany(bufs + kWindow, lens + kWindow, n - kWindow, outs + kWindow, padded);
      return;
    }
    size_t blocks[kWindow];
    size_t most = 0;
    for (size_t i = 0; i < n; ++i) {
      blocks[i] = padded ? (lens[i] + 9 + 63) / 64 : pad(bufs[i], lens[i]);
      most = std::max(most, blocks[i]);
    }
    size_t order[kWindow];
    size_t end = 0;
    for (size_t length = 1; length <= most; ++length) {
      const size_t from = end;
      for (size_t i = 0; i < n; ++i) {
        if (blocks[i] == length) order[end++] = i;
      }
      // A batch of one waits on its own rounds and costs nearly what a full
      // batch does, so the messages of one length go in batches as even as
      // can be: seventeen as 4, 4, 3, 3, 3 rather than 4, 4, 4, 4, 1.
      for (size_t k = from; k < end;) {
        const size_t left = end - k;
        const size_t batches = (left + kMany - 1) / kMany;
        const size_t lanes = (left + batches - 1) / batches;
        uint32_t state[kMany][8];
        uint32_t* states[kMany];
        const uint8_t* datas[kMany];
        for (size_t l = 0; l < lanes; ++l) {
          std::memcpy(state[l], kStart, sizeof state[l]);
          states[l] = state[l];
          datas[l] = bufs[order[k + l]];
        }
        switch (lanes) {
          case 4: compressLanes<4>(states, datas, length); break;
          case 3: compressLanes<3>(states, datas, length); break;
          case 2: compressLanes<2>(states, datas, length); break;
          default: compressLanes<1>(states, datas, length); break;
        }
        for (size_t l = 0; l < lanes; ++l) written(state[l], outs[order[k + l]]);
        k += lanes;
      }
    }
    return;
  }
#endif
  for (size_t i = 0; i < n; ++i) DigestNettle(bufs[i], lens[i], outs[i]);
}

}  // namespace vesk::seed
