// Fresh seeds for requests that bring none.
#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>
#else
#include <sys/random.h>
#endif

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "internal/quick/drawn.h"
#include "internal/quick/quick.h"

namespace vesk::quick {

// Two characters for each byte: 2 * 8 gives sixteen zeros.
const std::string DrawnSeedShape(2 * drawnSeedBytes, '0');

fault::Status systemRandom(std::span<uint8_t> into) {
#ifdef _WIN32
  // The null algorithm handle goes with the flag that selects the system's preferred generator.
  const NTSTATUS status = BCryptGenRandom(nullptr, into.data(), static_cast<ULONG>(into.size()),
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (status != 0) {
    char code[16];
    std::snprintf(code, sizeof code, "%08lx", static_cast<unsigned long>(status));
    return fault::Fail(fault::Plain(std::string("BCryptGenRandom: status 0x") + code));
  }
  return {};
#else
  size_t filled = 0;
  while (filled < into.size()) {
    // getrandom may return fewer bytes than asked, so each call continues after those already
    // filled. An interruption by a signal adds nothing and is retried; other errors end the draw.
    const ssize_t got = getrandom(into.data() + filled, into.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fault::Fail(fault::Plain(std::string("getrandom: ") + std::strerror(errno)));
    }
    filled += static_cast<size_t>(got);
  }
  return {};
#endif
}

fault::Result<std::string> seedFrom(const RandomSource& source) {
  std::array<uint8_t, drawnSeedBytes> bytes{};
  // On failure the buffer is dropped, so a partly filled seed never gets out.
  if (auto ok = source(bytes); !ok) {
    return fault::Fail(fault::Wrap(fault::Kind::Runtime, std::move(ok.error()), "cannot draw a seed"));
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(DrawnSeedShape.size());
  for (const uint8_t b : bytes) {
    // The high half goes first: 0xab becomes a, then b.
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0x0f]);
  }
  return out;
}

fault::Result<std::string> NewSeed() { return seedFrom(systemRandom); }

}  // namespace vesk::quick
