/*
 * Words the messages for a failed window or a crash, and sends a message to the channel, with a
 * dialog as fallback.
 */
#include "cmd/vesk-gui/report.h"

namespace vesk::guientry {

void aloud(bool heard, const Writer& channel, const Dialog& dialog, const std::string& title,
           const std::string& message) {
  channel(message + "\n");
  // Calling an empty std::function throws, so without a dialog the channel alone carries the
  // message.
  if (!heard && dialog) dialog(title, message);
}

std::string notOpened(const Words& text, const std::vector<std::string>& causes, const std::string& renderer) {
  std::string out = text("window.not-opened.body");
  if (!causes.empty()) {
    out += "\n\n" + text("window.not-opened.reason") + "\n";
    // The break precedes each cause but the first: causes a and b give "a\nb".
    for (size_t i = 0; i < causes.size(); ++i) out += (i ? "\n" : "") + causes[i];
  }
  if (!renderer.empty()) out += "\n\n" + renderer;
  out += "\n\n" + text("window.not-opened.do");
  return out;
}

std::string crashMessage(std::exception_ptr caught) {
  return fault::FromPanic(caught).Text() + "\nreport this together with the command that produced it";
}

}  // namespace vesk::guientry
