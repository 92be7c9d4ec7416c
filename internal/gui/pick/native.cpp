// The owner of the system dialog: the X11 window under a GLFW window.


#include "internal/gui/pick/pick.h"
#include "internal/gui/toolkit/glfw_app.h"

// GLFW's native access for X11 (its native header would also pull in the
// X extensions' headers, which nothing else here needs): the XID of the
// window, 0 when it has none.
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);

namespace vesk::pick {

uintptr_t parentOf(const std::shared_ptr<toolkit::AppWindow>& window) {
  auto* glfw = dynamic_cast<toolkit::GlfwWindow*>(window.get());
  if (!glfw || !glfw->Native() || !glfw->Native()->handle()) return 0;
  return static_cast<uintptr_t>(glfwGetX11Window(glfw->Native()->handle()));
}

}  // namespace vesk::pick
