// SHA-256 of the short messages every seeded draw hashes. With the CPU's SHA
// instructions the blocks are compressed here directly, without the
// streaming context's copies; elsewhere Nettle does the work. Both give the
// same digest for every message.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk::seed {

// Room a message needs beyond its own bytes for the padding.
inline constexpr size_t kPadRoom = 72;

// The digest of buf[0, len). buf must hold len + kPadRoom bytes; the bytes
// after the message are overwritten with the padding.
void DigestPadded(uint8_t* buf, size_t len, uint8_t out[32]);

// How many messages DigestMany takes through the CPU's SHA unit side by side.
inline constexpr size_t kMany = 4;

// The digests of n messages, bufs[i][0, lens[i]) each, into outs[i]; every
// buffer is padded in place as for DigestPadded, unless `padded` says each
// already holds the padding of its length after its bytes. The same digests
// as one by one, for a fraction of the time where the CPU has SHA
// instructions.
void DigestMany(uint8_t* const* bufs, const size_t* lens, size_t n, uint8_t (*outs)[32], bool padded = false);

// The same digest through Nettle's streaming interface, for checking.
void DigestNettle(const uint8_t* msg, size_t len, uint8_t out[32]);

}  // namespace vesk::seed
