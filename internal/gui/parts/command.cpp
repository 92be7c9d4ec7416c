/*
 * Builds a band with a prompt, a sideways-scrolling command and a Copy button, with an optional
 * note beneath, and lets the command be replaced later through SetText, which changes only the
 * label and refits the scroll around it.
 */
#include "internal/gui/parts/command.h"

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/stack.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/parts/scroll.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::parts {

std::shared_ptr<CommandLine> NewCommandLine(std::string copy, std::string copied, std::function<void()> tapped,
                                            std::optional<std::string> note) {
  auto c = std::make_shared<CommandLine>();
  c->Line = std::make_shared<toolkit::Label>();
  c->Line->SetStyle({.monospace = true});
  c->Line->SetWrapping(toolkit::Wrapping::Off);
  // The wheel moves it by the system's lines, as every scroll area.
  c->scroll_ = NewSideScroll(paint::Middle(c->Line));
  c->Copy = NewButton(std::move(copy), std::move(tapped));
  c->Copy->Icon = "copy";
  // Gives Copy its second label; a click does not show it by itself, as that takes a call to
  // Copy->Confirm().
  c->Copy->Confirmed = std::move(copied);
  auto prompt = paint::Mono("$", "type.body", "text.accent");
  // Room after the prompt and before Copy, so the command reads on its own.
  auto lead = toolkit::NewPadded(0, 0, 0, theme::StepOf("tight"), paint::Middle(prompt));
  auto trail = toolkit::NewPadded(0, 0, theme::StepOf("related"), 0, paint::Middle(c->Copy));
  toolkit::Object content = paint::Lead(lead, paint::Trail(c->scroll_, trail));
  if (note) {
    c->Note = paint::Text(*note, "type.label", "text.secondary");
    content = paint::Column("hairline", {content, c->Note});
  }
  c->band_ = paint::Band("above", "related", "major", content);
  return c;
}

void CommandLine::SetText(const std::string& line) {
  // The same text returns early and so keeps the reader's scroll position.
  if (line == Line->Text()) return;
  Line->SetText(line);
  // Refit follows the new text, as its width may differ; the offset then goes back to the start,
  // so a new command is read from its beginning.
  scroll_->Refit();
  scroll_->ScrollToOffset({0, 0});
  scroll_->Refresh();
}

}  // namespace vesk::parts
