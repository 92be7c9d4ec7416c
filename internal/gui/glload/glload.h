// Every OpenGL entry point is resolved at run time through the GL library
// loaded by name, never linked: a renderer loaded under that name before the
// window starts is then the one that answers.
#pragma once

// The prototypes only give the entry points' types; nothing links to them.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#ifdef _WIN32
#include <windows.h>  // the calling convention and linkage gl.h names
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#include <atomic>
#include <functional>
#include <string>

#include "internal/fault/fault.h"

namespace vesk::glload {

// A loader over one GL library. The library is opened on the first call that
// needs it; when that fails the answer is null and the next call tries again.
// Once open, the library and its address-lookup function are kept for good.
class Loader {
 public:
  // library: a name or a path for the dynamic loader; lookup: the library's
  // own function that gives entry point addresses.
  explicit Loader(std::string library, std::string lookup = "glXGetProcAddressARB");
  Loader(const Loader&) = delete;
  Loader& operator=(const Loader&) = delete;

  // The address of the entry point, or null: the library's lookup function
  // first, then the library's symbol table.
  void* ProcAddress(const char* name);

  bool Loaded() const { return library_.load(std::memory_order_acquire) != nullptr; }

 private:
  void* Open();

  std::string name_;
  std::string lookup_name_;
  std::atomic<void*> library_{nullptr};
  std::atomic<void*> lookup_{nullptr};
};

// The process's loader over "libGL.so.1" ("opengl32.dll" and its
// wglGetProcAddress on Windows).
void* GLProcAddress(const char* name);

using Resolver = std::function<void*(const char*)>;

#define VESK_GL_FUNCTIONS(X)                                                          \
  X(Clear, glClear) X(ClearColor, glClearColor) X(Viewport, glViewport)               \
  X(Enable, glEnable) X(Disable, glDisable) X(BlendFunc, glBlendFunc)                 \
  X(Scissor, glScissor) X(GetError, glGetError) X(GetIntegerv, glGetIntegerv)         \
  X(GetString, glGetString) X(ReadPixels, glReadPixels) X(PixelStorei, glPixelStorei) \
  X(ReadBuffer, glReadBuffer) X(Finish, glFinish) X(GenTextures, glGenTextures)       \
  X(DeleteTextures, glDeleteTextures) X(BindTexture, glBindTexture)                   \
  X(TexImage2D, glTexImage2D) X(TexSubImage2D, glTexSubImage2D)                       \
  X(TexParameteri, glTexParameteri) X(DrawArrays, glDrawArrays)                       \
  X(ActiveTexture, glActiveTexture) X(GenBuffers, glGenBuffers)                       \
  X(DeleteBuffers, glDeleteBuffers) X(BindBuffer, glBindBuffer)                       \
  X(BufferData, glBufferData) X(BufferSubData, glBufferSubData)                       \
  X(CreateShader, glCreateShader) X(ShaderSource, glShaderSource)                     \
  X(CompileShader, glCompileShader) X(GetShaderiv, glGetShaderiv)                     \
  X(GetShaderInfoLog, glGetShaderInfoLog) X(DeleteShader, glDeleteShader)             \
  X(CreateProgram, glCreateProgram) X(AttachShader, glAttachShader)                   \
  X(BindAttribLocation, glBindAttribLocation) X(LinkProgram, glLinkProgram)           \
  X(GetProgramiv, glGetProgramiv) X(GetProgramInfoLog, glGetProgramInfoLog)           \
  X(DeleteProgram, glDeleteProgram) X(UseProgram, glUseProgram)                       \
  X(GetUniformLocation, glGetUniformLocation) X(Uniform1i, glUniform1i)               \
  X(Uniform2f, glUniform2f) X(EnableVertexAttribArray, glEnableVertexAttribArray)     \
  X(DisableVertexAttribArray, glDisableVertexAttribArray)                             \
  X(VertexAttribPointer, glVertexAttribPointer)

// The OpenGL 2.1 entry points the toolkit draws with. Only the types come from
// the system headers; every address comes from a Resolver.
struct Functions {
#define VESK_GL_MEMBER(member, symbol) decltype(&::symbol) member = nullptr;
  VESK_GL_FUNCTIONS(VESK_GL_MEMBER)
#undef VESK_GL_MEMBER
};

// Asks the resolver once for every entry point. A null answer fails the start
// of OpenGL: "OpenGL 2.1 entry point %s is missing".
fault::Result<Functions> Load(const Resolver& resolve);

}  // namespace vesk::glload
