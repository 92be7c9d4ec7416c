// From the start of the window program to its first frame, under an X server
// (xvfb-run): the whole process, and the start-up inside one process.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "cmd/vesk-gui/entry.h"
#include "internal/gui/toolkit/glfw_app.h"
#include "internal/gui/toolkittheme/toolkittheme.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Kept settings go to a folder of the benchmark's own.
const fs::path& Config() {
  // Runs once, on the first call; later calls only give the path. The variable is set in this
  // process's own environment, so the entry run in-process sees it and a spawned program gets it
  // through environ. Each benchmark therefore calls this before it starts anything.
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("vesk-guistart-bench-" + std::to_string(::getpid()));
    fs::create_directories(d);
    ::setenv("XDG_CONFIG_HOME", d.c_str(), 1);
    return d;
  }();
  return dir;
}

// Depth-first search of the window tree below w, testing a window's own name before its
// children's. Gives 0 when nothing matches, which the caller takes as not there yet and asks
// again.
Window Named(Display* d, Window w, const char* name) {
  char* got = nullptr;
  if (XFetchName(d, w, &got) && got != nullptr) {
    // Compared before the free, since got is Xlib's memory and is gone after it.
    const bool same = std::string(got) == name;
    XFree(got);
    if (same) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && found == 0; ++i) found = Named(d, children[i], name);
    if (children) XFree(children);
  }
  return found;
}

// The window's middle pixel as 0xRRGGBB, or -1 while it is not viewable.
long Middle(Display* d, Window w) {
  XWindowAttributes a;
  // XGetImage on a window that is not viewable is an X protocol error, so the map state is asked
  // first.
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return -1;
  XImage* img = XGetImage(d, w, a.width / 2, a.height / 2, 1, 1, AllPlanes, ZPixmap);
  if (img == nullptr) return -1;
  // Keeps the low 24 bits, so a pixel of 0xFF123456 compares as 0x123456.
  const long p = static_cast<long>(XGetPixel(img, 0, 0) & 0xFFFFFF);
  XDestroyImage(img);
  return p;
}

// Asks the window to close as a window manager would, by a WM_DELETE_WINDOW message. The flush
// matters: the caller blocks in waitpid next, and a request left in Xlib's buffer would never
// reach the program.
void CloseWindow(Display* d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
}

// Process start until the window's middle shows the theme's background.
void BM_ProcessToFirstFrame(benchmark::State& state) {
  Config();
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    state.SkipWithError("needs an X server: run under xvfb-run");
    return;
  }
  const auto bg = vesk::toolkittheme::NewVisual()->ColorOf("background", vesk::toolkit::Variant::Dark);
  // Packed in the same order Middle gives: r 0x12, g 0x34, b 0x56 make 0x123456.
  const long want = (long{bg.r} << 16) | (long{bg.g} << 8) | long{bg.b};
  const std::string program = VESK_GUI_BINARY;
  for (auto _ : state) {
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const auto began = Clock::now();
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start vesk-gui");
      break;
    }
    Window w = 0;
    // The window's id is kept once found, so later rounds read only its pixel. A name alone does
    // not end the wait, as a window can exist before anything is drawn in it. The 500 microsecond
    // sleep bounds how finely the end is seen.
    while (true) {
      if (w == 0) w = Named(d, DefaultRootWindow(d), "Brinmoor");
      if (w != 0 && Middle(d, w) == want) break;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // Taken before the window is asked to close, so the shutdown is not in the figure. The wait
    // after it lets one instance end before the next is started.
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - began).count());
    CloseWindow(d, w);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  XCloseDisplay(d);
}
BENCHMARK(BM_ProcessToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Inside one process: the entry's start-up, window made, shown, fitted and
// drawn once.
void BM_EntryToFirstFrame(benchmark::State& state) {
  Config();
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs an X server: run under xvfb-run");
    return;
  }
  vesk::guientry::OtherSystems desktop;
  for (auto _ : state) {
    vesk::guientry::Parts parts = vesk::guientry::shipped();
    Clock::time_point began, framed;
    // Called by run with the app and its window: one frame is drawn here, the time noted, and the
    // window closed so that run can come back. The cast is unchecked and needs the app's driver to
    // be the GLFW one.
    parts.started = [&](vesk::toolkit::App& app, vesk::toolkit::AppWindow& window) {
      static_cast<vesk::toolkit::GlfwDriver&>(app.GetDriver()).Frame();
      framed = Clock::now();
      window.Close();
    };
    began = Clock::now();
    vesk::guientry::run({}, desktop, parts);
    // Ends at the stamp made in the callback, so closing and tearing down are left out.
    state.SetIterationTime(std::chrono::duration<double>(framed - began).count());
  }
}
BENCHMARK(BM_EntryToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
