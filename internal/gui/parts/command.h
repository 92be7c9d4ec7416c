// The band at the foot of a screen that shows the equivalent console command
// after a "$" prompt, on one line that scrolls sideways, with a Copy button
// that confirms (it reads the confirmed label with a check for a moment and
// keeps its width), and an optional note under the line.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "internal/gui/parts/button.h"
#include "internal/gui/toolkit/label.h"
#include "internal/gui/toolkit/object.h"
#include "internal/gui/toolkit/scroll.h"

namespace vesk::parts {

class CommandLine {
 public:
  std::shared_ptr<toolkit::Label> Line;
  std::shared_ptr<Button> Copy;
  std::shared_ptr<toolkit::Text> Note;  // none without a note

  // A new command is seen from its beginning; the same one keeps the scroll
  // where the person left it.
  void SetText(const std::string& line);
  toolkit::Object OnScreen() const { return band_; }
  const std::shared_ptr<toolkit::Scroll>& Scroller() const { return scroll_; }

 private:
  friend std::shared_ptr<CommandLine> NewCommandLine(std::string copy, std::string copied,
                                                     std::function<void()> tapped, std::optional<std::string> note);
  std::shared_ptr<toolkit::Scroll> scroll_;
  toolkit::Object band_;
};

// The screen's tap action copies the command and calls Copy->Confirm().
std::shared_ptr<CommandLine> NewCommandLine(std::string copy, std::string copied, std::function<void()> tapped,
                                            std::optional<std::string> note = std::nullopt);

}  // namespace vesk::parts
