#include "internal/gui/glload/glload.h"

#include <dlfcn.h>

namespace vesk::glload {
namespace {

using LookupFn = void* (*)(const unsigned char*);

}  // namespace

Loader::Loader(std::string library, std::string lookup)
    : name_(std::move(library)), lookup_name_(std::move(lookup)) {}

void* Loader::Open() {
  void* handle = library_.load(std::memory_order_acquire);
  if (handle != nullptr) return handle;
  // Loaded by name, so a library of that name already in the process answers.
  handle = dlopen(name_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  lookup_.store(dlsym(handle, lookup_name_.c_str()), std::memory_order_release);
  void* expected = nullptr;
  if (!library_.compare_exchange_strong(expected, handle, std::memory_order_acq_rel)) {
    // Another thread got there first; our extra reference is harmless but give it back.
    dlclose(handle);
    return expected;
  }
  return handle;
}

void* Loader::ProcAddress(const char* name) {
  void* handle = Open();
  if (handle == nullptr || name == nullptr) return nullptr;
  if (void* lookup = lookup_.load(std::memory_order_acquire)) {
    if (void* found = reinterpret_cast<LookupFn>(lookup)(reinterpret_cast<const unsigned char*>(name))) {
      return found;
    }
  }
  return dlsym(handle, name);
}

void* GLProcAddress(const char* name) {
  static Loader loader("libGL.so.1");
  return loader.ProcAddress(name);
}

fault::Result<Functions> Load(const Resolver& resolve) {
  Functions gl;
#define VESK_GL_RESOLVE(member, symbol)                                                  \
  gl.member = reinterpret_cast<decltype(gl.member)>(resolve(#symbol));                   \
  if (gl.member == nullptr) {                                                            \
    return fault::Fail(fault::New(fault::Kind::Runtime, "OpenGL 2.1 entry point " #symbol \
                                                        " is missing"));                 \
  }
  VESK_GL_FUNCTIONS(VESK_GL_RESOLVE)
#undef VESK_GL_RESOLVE
  return gl;
}

}  // namespace vesk::glload
