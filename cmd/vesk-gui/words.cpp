#include "cmd/vesk-gui/words.h"

#include <map>

namespace vesk::guientry {

Words englishWords() {
  static const std::map<std::string, std::string, std::less<>> texts = {
      {"window.title", "Brinmoor"},
      {"window.not-opened.body", "The window could not open on this computer. It needs a graphics driver that supports OpenGL."},
      {"window.not-opened.reason", "What the system reported:"},
      {"window.not-opened.do",
       "Install or update the graphics driver, or turn on 3D acceleration if this is a virtual machine. The command "
       "line tool, vesk, does the same work without a window."},
      {"window.software.again",
       "The window did not open on the first attempt. Starting it again with the software renderer from the opengl "
       "folder beside the program."},
      {"window.software.drawing",
       "This window is drawn by the software renderer from the opengl folder beside the program, not by the graphics "
       "driver. Everything works, and drawing is slower."},
      {"window.software.not-shipped",
       "No software renderer comes with the window on this system, so -software-gl changes nothing here."},
      {"window.software.not-loaded", "The software renderer from the opengl folder beside the program could not be loaded: %s."},
      {"window.software.not-beside",
       "The software renderer was not tried, because %s is not there. The window looks for libgallium_wgl.dll and "
       "opengl32.dll from Mesa in a folder named opengl beside vesk-gui.exe."},
      {"window.software.not-readable",
       "The software renderer was not tried, because a file of it beside the program could not be read: %s. Check who "
       "may read the opengl folder beside vesk-gui.exe."},
      {"window.software.start-failed",
       "The software renderer was not tried, because starting the window again did not work: %s."},
      {"window.software.did-not-help",
       "The software renderer from the opengl folder beside the program was loaded, and the window still could not "
       "open with it."},
  };
  return [](std::string_view key) {
    const auto it = texts.find(key);
    return it == texts.end() ? std::string(key) : it->second;
  };
}

}  // namespace vesk::guientry
