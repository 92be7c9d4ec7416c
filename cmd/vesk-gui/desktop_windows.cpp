// The start-up's Windows facilities: the parent's console, the message box,
// whether the desktop can be seen, the wheel setting and the dark title bar.
#include <dwmapi.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <thread>

#include "cmd/vesk-gui/desktop.h"
#include "internal/adapter/winapi/winapi.h"
#include "internal/gui/toolkit/glfw_app.h"
#include "internal/gui/toolkit/window.h"

extern "C" void* glfwGetWin32Window(GLFWwindow* window);

namespace vesk::guientry {
namespace {

// A stream is missing when the process has none or its information cannot
// be read (a program of the window subsystem started from a console).
bool missing(DWORD which) {
  const HANDLE h = ::GetStdHandle(which);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return true;
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileInformationByHandle(h, &info)) return false;
  // Consoles and pipes have no file information, but a type.
  ::SetLastError(NO_ERROR);
  return ::GetFileType(h) == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR;
}

// The C runtime's stream onto the console, and the process's handle with it.
bool onto(FILE* stream, DWORD which, HANDLE console) {
  std::fflush(stream);
  FILE* reopened = nullptr;
  if (::_wfreopen_s(&reopened, L"CONOUT$", L"w", stream) != 0) return false;
  std::setvbuf(stream, nullptr, _IONBF, 0);
  ::SetStdHandle(which, console);
  return true;
}

struct Redirected {
  HANDLE console = INVALID_HANDLE_VALUE;
  HANDLE out = nullptr, err = nullptr;
  bool outMoved = false, errMoved = false;
};

void putBack(const Redirected& r) {
  // What was missing goes nowhere again, as before.
  if (r.outMoved) {
    FILE* f = nullptr;
    std::fflush(stdout);
    (void)::_wfreopen_s(&f, L"NUL", L"w", stdout);
    ::SetStdHandle(STD_OUTPUT_HANDLE, r.out);
  }
  if (r.errMoved) {
    FILE* f = nullptr;
    std::fflush(stderr);
    (void)::_wfreopen_s(&f, L"NUL", L"w", stderr);
    ::SetStdHandle(STD_ERROR_HANDLE, r.err);
  }
  ::CloseHandle(r.console);
  ::FreeConsole();
}

bool desktopCanBeSeen() {
  HWINSTA station = ::GetProcessWindowStation();
  if (station == nullptr) return true;
  USEROBJECTFLAGS flags{};
  if (!::GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof(flags), nullptr)) return true;
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

void titleBarDark(HWND handle) {
  const BOOL dark = TRUE;
  // DWMWA_USE_IMMERSIVE_DARK_MODE; older systems refuse it, and the title
  // bar stays as it is.
  (void)::DwmSetWindowAttribute(handle, 20, &dark, sizeof(dark));
}

void darkTitleBar(toolkit::AppWindow& window) {
  auto* g = dynamic_cast<toolkit::GlfwWindow*>(&window);
  if (g == nullptr || g->Native() == nullptr || g->Native()->handle() == nullptr) return;
  if (HWND handle = static_cast<HWND>(glfwGetWin32Window(g->Native()->handle()))) titleBarDark(handle);
}

class Windows final : public Desktop {
 public:
  Console speakThroughParentConsole() override {
    const bool outMissing = missing(STD_OUTPUT_HANDLE), errMissing = missing(STD_ERROR_HANDLE);
    if (!outMissing && !errMissing) return {};
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return {{}, !errMissing};
    Redirected r;
    r.console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (r.console == INVALID_HANDLE_VALUE) {
      ::FreeConsole();
      return {{}, !errMissing};
    }
    r.out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    r.err = ::GetStdHandle(STD_ERROR_HANDLE);
    // The standard log writes to standard error, so it follows it there.
    if (outMissing) r.outMoved = onto(stdout, STD_OUTPUT_HANDLE, r.console);
    if (errMissing) r.errMoved = onto(stderr, STD_ERROR_HANDLE, r.console);
    return {[r] { putBack(r); }, true};
  }

  void showInDialog(const std::string& title, const std::string& message) override {
    if (!desktopCanBeSeen()) return;
    const std::wstring t = winapi::Wide(title), m = winapi::Wide(message);
    // A thread of its own, so the box's messages are its own; the caller
    // waits until it is closed.
    std::thread([&] { ::MessageBoxW(nullptr, m.c_str(), t.c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND); }).join();
  }

  int wheelLines() override {
    UINT lines = 0;
    if (!::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) return 3;
    if (lines == WHEEL_PAGESCROLL) return -1;
    return static_cast<int>(lines);
  }

  void keepTitleBarDark(toolkit::App& app, toolkit::AppWindow& window) override {
    darkTitleBar(window);
    app.AddSettingsListener([&window] { darkTitleBar(window); });
  }
};

}  // namespace

bool visibleDesktop() { return desktopCanBeSeen(); }

std::unique_ptr<Desktop> thisDesktop() { return std::make_unique<Windows>(); }

}  // namespace vesk::guientry
