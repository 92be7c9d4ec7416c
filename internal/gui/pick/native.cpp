// The owner of the system dialog: the Windows or X11 window under a GLFW
// window.
#include "internal/gui/pick/pick.h"
#include "internal/gui/toolkit/glfw_app.h"

// GLFW's native access (its native header would also pull in the window
// system's headers, which nothing else here needs): the window's handle, 0
// when it has none.
#ifdef _WIN32
extern "C" void* glfwGetWin32Window(GLFWwindow* window);
#else
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);
#endif

namespace vesk::pick {

uintptr_t parentOf(const std::shared_ptr<toolkit::AppWindow>& window) {
  auto* glfw = dynamic_cast<toolkit::GlfwWindow*>(window.get());
  if (!glfw || !glfw->Native() || !glfw->Native()->handle()) return 0;
#ifdef _WIN32
  return reinterpret_cast<uintptr_t>(glfwGetWin32Window(glfw->Native()->handle()));
#else
  return static_cast<uintptr_t>(glfwGetX11Window(glfw->Native()->handle()));
#endif
}

}  // namespace vesk::pick
