// The program's own allocation functions: the global operator new and delete
// over malloc and free, counting every byte asked for into the running total
// the tidying reads. Linked (as objects, not from an archive) into the
// window program only. Windows' C library has no posix_memalign: aligned
// blocks come from _aligned_malloc and must go back through _aligned_free.
#include <cstdlib>
#include <new>
#ifdef _WIN32
#include <malloc.h>
#endif

#include "internal/gui/background/tidy.h"

namespace {

void* take(std::size_t n) {
  for (;;) {
    if (void* p = std::malloc(n == 0 ? 1 : n)) {
      vesk::background::countAllocated(n);
      return p;
    }
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void* takeAligned(std::size_t n, std::align_val_t align) {
  const std::size_t a = static_cast<std::size_t>(align) < sizeof(void*) ? sizeof(void*) : static_cast<std::size_t>(align);
  for (;;) {
#ifdef _WIN32
    void* p = ::_aligned_malloc(n == 0 ? 1 : n, a);
    if (p != nullptr) {
#else
    void* p = nullptr;
    if (::posix_memalign(&p, a, n == 0 ? 1 : n) == 0) {
#endif
      vesk::background::countAllocated(n);
      return p;
    }
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void giveBackAligned(void* p) noexcept {
#ifdef _WIN32
  ::_aligned_free(p);
#else
  std::free(p);
#endif
}

}  // namespace

void* operator new(std::size_t n) { return take(n); }
void* operator new[](std::size_t n) { return take(n); }
void* operator new(std::size_t n, std::align_val_t a) { return takeAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return takeAligned(n, a); }

void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return take(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return take(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return takeAligned(n, a);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return takeAligned(n, a);
  } catch (...) {
    return nullptr;
  }
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { giveBackAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { giveBackAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { giveBackAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { giveBackAligned(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { giveBackAligned(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { giveBackAligned(p); }
