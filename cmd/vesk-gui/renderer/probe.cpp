// Loads the software renderer from a folder as the window does (GALLIUM_DRIVER
// set to llvmpipe, then libgallium_wgl.dll, then opengl32.dll, each by its
// full path), then opens OpenGL the way the window library does: opengl32.dll
// by name, the pixel format through gdi32, a context on a window that is never
// shown. Given "--system" in place of the folder, it loads nothing first, as
// the window's first start does. Prints what answered, one "key: value" line
// each:
//   loaded:    the file of the module "opengl32.dll" by name
//   gallium:   the file of the module "libgallium_wgl.dll", or none
//   renderer, vendor, version: the context's GL strings
//   pixel:     the red, green, blue of one pixel after a clear to 51, 102, 153
// Exit code 0 when a context answered, 1 when loading failed, 2 when no
// context could be made, 3 on a bad command line.
#include <windows.h>

#include <GL/gl.h>

#include <cstdio>
#include <string>
#include <utility>

namespace {

std::string utf8(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string moduleFile(HMODULE m) {
  if (m == nullptr) return "none";
  wchar_t path[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(m, path, static_cast<DWORD>(std::size(path)));
  return utf8(std::wstring(path, n));
}

template <typename F>
F entry(HMODULE m, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

int fail(int code, const char* what) {
  std::printf("failed: %s (error %lu)\n", what, GetLastError());
  return code;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vesk_renderer_probe FOLDER|--system\n");
    return 3;
  }
  const std::wstring dir = argv[1];
  if (dir != L"--system") {
    if (!SetEnvironmentVariableW(L"GALLIUM_DRIVER", L"llvmpipe")) return fail(1, "SetEnvironmentVariableW");
    for (const wchar_t* file : {L"libgallium_wgl.dll", L"opengl32.dll"}) {
      const std::wstring path = dir + L"\\" + file;
      if (LoadLibraryW(path.c_str()) == nullptr) return fail(1, ("LoadLibraryW " + utf8(path)).c_str());
    }
  }

  HMODULE gl = LoadLibraryA("opengl32.dll");
  std::printf("loaded: %s\n", moduleFile(gl).c_str());
  std::printf("gallium: %s\n", moduleFile(GetModuleHandleW(L"libgallium_wgl.dll")).c_str());
  if (gl == nullptr) return fail(2, "LoadLibraryA opengl32.dll");
  using CreateContext = HGLRC(WINAPI*)(HDC);
  using MakeCurrent = BOOL(WINAPI*)(HDC, HGLRC);
  using GetString = const GLubyte*(WINAPI*)(GLenum);
  using ClearColor = void(WINAPI*)(GLclampf, GLclampf, GLclampf, GLclampf);
  using Clear = void(WINAPI*)(GLbitfield);
  using ReadPixels = void(WINAPI*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, GLvoid*);
  // The WGL calls first, as the window library takes them; the GL ones once
  // a context is current.
  auto createContext = entry<CreateContext>(gl, "wglCreateContext");
  auto makeCurrent = entry<MakeCurrent>(gl, "wglMakeCurrent");
  if (!createContext || !makeCurrent) return fail(2, "a WGL entry point of opengl32.dll is missing");

  WNDCLASSW wc{};
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"vesk-renderer-probe";
  if (!RegisterClassW(&wc)) return fail(2, "RegisterClassW");
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"probe", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                                0, 0, 64, 64, nullptr, nullptr, wc.hInstance, nullptr);
  if (window == nullptr) return fail(2, "CreateWindowExW");
  HDC dc = GetDC(window);
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 24;
  pfd.cAlphaBits = 8;
  pfd.iLayerType = PFD_MAIN_PLANE;
  const int format = ChoosePixelFormat(dc, &pfd);
  if (format == 0) return fail(2, "ChoosePixelFormat");
  PIXELFORMATDESCRIPTOR chosen{};
  if (DescribePixelFormat(dc, format, sizeof chosen, &chosen) == 0) return fail(2, "DescribePixelFormat");
  if (!SetPixelFormat(dc, format, &chosen)) return fail(2, "SetPixelFormat");
  HGLRC context = createContext(dc);
  if (context == nullptr) return fail(2, "wglCreateContext");
  if (!makeCurrent(dc, context)) return fail(2, "wglMakeCurrent");
  auto getString = entry<GetString>(gl, "glGetString");
  auto clearColor = entry<ClearColor>(gl, "glClearColor");
  auto clear = entry<Clear>(gl, "glClear");
  auto readPixels = entry<ReadPixels>(gl, "glReadPixels");
  if (!getString || !clearColor || !clear || !readPixels) return fail(2, "a GL entry point of opengl32.dll is missing");
  for (auto [key, name] : {std::pair{"renderer", GL_RENDERER}, {"vendor", GL_VENDOR}, {"version", GL_VERSION}}) {
    const GLubyte* s = getString(name);
    std::printf("%s: %s\n", key, s ? reinterpret_cast<const char*>(s) : "(none)");
  }
  clearColor(51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1.0f);
  clear(GL_COLOR_BUFFER_BIT);
  unsigned char px[4] = {};
  readPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  std::printf("pixel: %d %d %d\n", px[0], px[1], px[2]);
  SwapBuffers(dc);
  makeCurrent(nullptr, nullptr);
  std::fflush(stdout);
  return 0;
}
