/*
 * Checks the loader against the system's real GL library, and Load against made-up resolvers as
 * well. The library must be installed where SystemLibrary looks. No OpenGL context is created
 * here, so addresses are compared with null but never called.
 */
#include "internal/gui/glload/glload.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vesk::glload {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr const char* kLibrary = "opengl32.dll";
fs::path SystemLibrary() {
  wchar_t dir[MAX_PATH];
  const UINT n = ::GetSystemDirectoryW(dir, MAX_PATH);
  // The returned length leaves out the terminating null, so it can size the string directly.
  return fs::path(std::wstring(dir, n)) / kLibrary;
}
#else
constexpr const char* kLibrary = "libGL.so.1";
// canonical throws when the file is missing.
fs::path SystemLibrary() { return fs::canonical("/usr/lib/x86_64-linux-gnu/libGL.so.1"); }
#endif

const char* const kNames[] = {"glClear", "glCreateShader", "glXGetProcAddressARB",
                              "glVertexAttribPointer", "glNoSuchEntryPoint", ""};

TEST(Loader, MissingLibraryGivesNullForEveryNameAndTriesAgain) {
  // The process id keeps parallel runs apart, and the full path keeps the system's own library
  // from answering instead.
  const fs::path dir = fs::temp_directory_path() / ("vesk-glload-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path lib = dir / kLibrary;
  Loader loader(lib.string());
  // The second round shows that a failed open is not remembered.
  for (int round = 0; round < 2; ++round) {
    for (const char* name : kNames) EXPECT_EQ(loader.ProcAddress(name), nullptr) << name;
    EXPECT_EQ(loader.ProcAddress(nullptr), nullptr);
    EXPECT_FALSE(loader.Loaded());
  }
  // The library turns up later: the next call loads it.
  fs::copy_file(SystemLibrary(), lib);
  EXPECT_NE(loader.ProcAddress("glClear"), nullptr);
  EXPECT_TRUE(loader.Loaded());
  fs::remove_all(dir);
}

TEST(Loader, FallsBackToTheSymbolTableWithoutALookupFunction) {
  // The lookup name is not found, so the loader goes straight to the symbol table.
  Loader loader(kLibrary, "veskNoSuchLookup");
  EXPECT_NE(loader.ProcAddress("glClear"), nullptr);
  EXPECT_EQ(loader.ProcAddress("veskNoSuchSymbol"), nullptr);
}

#ifdef _WIN32
// Without a current context opengl32.dll gives only what it exports itself
// (OpenGL 1.1); the toolkit asks once its context is current.
TEST(Loader, SystemLibraryAnswersItsOwnEntryPoints) {
  EXPECT_NE(GLProcAddress("glClear"), nullptr);
  EXPECT_NE(GLProcAddress("glReadPixels"), nullptr);
  EXPECT_EQ(GLProcAddress("glNoSuchEntryPoint"), nullptr);
}
#else
TEST(Loader, SystemLibraryAnswersTheCoreEntryPoints) {
  // Load stops at the first missing name, so success means that the whole list was found.
  auto gl = Load(GLProcAddress);
  ASSERT_TRUE(gl) << gl.error().Text();
  EXPECT_NE(gl->CreateShader, nullptr);
}
#endif

TEST(Load, FirstMissingEntryPointFailsTheStart) {
  std::vector<std::string> asked;
  auto gl = Load([&](const char* name) -> void* {
    asked.emplace_back(name);
    // The name is stored first, so sizes 1 to 4 get a dummy address and the fifth call gets null.
    return asked.size() < 5 ? reinterpret_cast<void*>(0x1) : nullptr;
  });
  ASSERT_FALSE(gl);
  // Nothing more is asked after the failure.
  ASSERT_EQ(asked.size(), 5u);
  EXPECT_EQ(gl.error().Text(), "OpenGL 2.1 entry point " + asked.back() + " is missing");
  EXPECT_FALSE(Load([](const char*) -> void* { return nullptr; }));
}

}  // namespace
}  // namespace vesk::glload
