#include "internal/gui/glload/glload.h"

#include <cstdint>

#ifdef _WIN32
#include "internal/adapter/winapi/winapi.h"
#else
#include <dlfcn.h>
#endif

namespace vesk::glload {
namespace {

using LookupFn = void* (*)(const unsigned char*);

#ifdef _WIN32
// A module loaded by name: one of that name already in the process (the
// software renderer from the opengl folder) answers before the system's.
void* OpenLibrary(const std::string& name) { return ::LoadLibraryW(winapi::Wide(name).c_str()); }
void* Symbol(void* library, const char* name) {
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}
void CloseLibrary(void* library) { ::FreeLibrary(static_cast<HMODULE>(library)); }
// wglGetProcAddress answers some drivers' unknown names with 1, 2, 3 or -1
// rather than null.
bool Usable(void* found) {
  const auto v = reinterpret_cast<intptr_t>(found);
  return v != 0 && v != 1 && v != 2 && v != 3 && v != -1;
}
#else
void* OpenLibrary(const std::string& name) { return dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL); }
void* Symbol(void* library, const char* name) { return dlsym(library, name); }
void CloseLibrary(void* library) { dlclose(library); }
bool Usable(void* found) { return found != nullptr; }
#endif

}  // namespace

Loader::Loader(std::string library, std::string lookup)
    : name_(std::move(library)), lookup_name_(std::move(lookup)) {}

void* Loader::Open() {
  void* handle = library_.load(std::memory_order_acquire);
  if (handle != nullptr) return handle;
  // Loaded by name, so a library of that name already in the process answers.
  handle = OpenLibrary(name_);
  if (handle == nullptr) return nullptr;
  lookup_.store(Symbol(handle, lookup_name_.c_str()), std::memory_order_release);
  void* expected = nullptr;
  if (!library_.compare_exchange_strong(expected, handle, std::memory_order_acq_rel)) {
    // Another thread got there first; our extra reference is harmless but give it back.
    CloseLibrary(handle);
    return expected;
  }
  return handle;
}

void* Loader::ProcAddress(const char* name) {
  void* handle = Open();
  if (handle == nullptr || name == nullptr) return nullptr;
  if (void* lookup = lookup_.load(std::memory_order_acquire)) {
    void* found = reinterpret_cast<LookupFn>(lookup)(reinterpret_cast<const unsigned char*>(name));
    if (Usable(found)) return found;
  }
  return Symbol(handle, name);
}

void* GLProcAddress(const char* name) {
#ifdef _WIN32
  static Loader loader("opengl32.dll", "wglGetProcAddress");
#else
  static Loader loader("libGL.so.1");
#endif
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
