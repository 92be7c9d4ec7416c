// The recipe editor's completion: a compact panel of offers at the caret,
// asked of the screen's completion function, that follows the typing and is
// steered by the keys the editor hands it, the editor keeping the keyboard.
// The editor owns it and gives it what it needs of the text. Places are
// counted in characters. Drawing thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/gui/parts/linemap.h"
#include "internal/gui/parts/panel.h"
#include "internal/gui/toolkit/input.h"
#include "internal/gui/toolkit/object.h"

namespace vesk::parts {

// A completion offer: the choice shown, the text written in place of its
// value when not empty, and whether to ask again once it is taken.
struct Offer {
  Choice choice;
  std::string Writes;
  bool More = false;
};
// The offers at a place; a taken offer replaces the characters [From, To).
struct Completion {
  long From = 0;
  long To = 0;
  std::vector<Offer> Offers;
};
using Completer = std::function<Completion(const std::string& text, std::size_t caret)>;

// Whether a typed character opens the suggestions, the character before it
// being `before`.
bool opensByTyping(char32_t typed, char32_t before);

// What the suggestions are given of the text they complete.
struct completing {
  // The text by lines.
  std::function<const lineMap&()> lines;
  // The caret's place; the text's end when it lies past it.
  std::function<std::size_t()> caret;
  // Whether the text takes no typing now.
  std::function<bool()> off;
  // Writes the text in place of [from, to), to be undone in one step.
  std::function<void(long from, long to, const std::string& text)> write;
  // Where the word from `from` to the caret stands, in the editor's own
  // place; none while the caret is out of view.
  std::function<std::optional<toolkit::Rect>(long from)> anchor;
  // The room the panel is placed in: the editor's size.
  std::function<toolkit::Size()> room;
};

class suggestions {
 public:
  suggestions(Completer ask, completing text);

  // Lies over the text and holds the panel while it is open.
  const std::shared_ptr<toolkit::Container>& Holder() const { return holder_; }
  const std::shared_ptr<Picker>& Panel() const { return panel_; }
  // The values of the rows the panel offers; none while it is closed.
  std::vector<std::string> Offered() const;

  // Asks at the caret and shows what comes.
  void here();
  // A character was typed before the caret.
  void typed(char32_t r);
  // The text changed while the panel is open: asks again.
  void again();
  void close();
  // Places the panel at the caret's word, or closes it when that is out of view.
  void place();
  // A key while the panel is open, Shift being held or not; true when the
  // panel took it.
  bool key(const toolkit::KeyEvent& e, bool shift);

 private:
  std::size_t caretIn(const lineMap& m) const;
  void show(const Completion& asked, bool typed);
  void take(const std::string& value);

  Completer ask_;
  completing text_;
  Completion shown_;
  std::shared_ptr<Picker> panel_;
  std::shared_ptr<toolkit::Container> holder_;
  bool writing_ = false;
  // The panel's actions run only while this lives.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vesk::parts
