/*
 * Builds a question's face once, shows it in a dialog and lets at most one answer through.
 * Buttons, Escape and Return all end in Answer, which marks the question answered, drops the
 * dialog and only then runs the reply. While shown, a question holds a reference to itself; the
 * handlers hold weak ones, so dropping that reference frees it once no caller holds it. Asking
 * wraps the replies so that its slot is cleared before the screen's own action runs.
 */
#include "internal/gui/parts/question.h"

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/text.h"

namespace vesk::parts {

Question::Question(std::string sentence, std::vector<Reply> choices)
    : sentence_(std::move(sentence)), choices_(std::move(choices)) {}

void Question::Build(const toolkit::Object& body) {
  // Build runs after make_shared because weak_from_this is empty inside the constructor. The
  // question owns the buttons, so a strong pointer in their handlers would make a cycle.
  std::weak_ptr<Question> weak = weak_from_this();
  std::vector<toolkit::Object> row;
  for (size_t i = 0; i < choices_.size(); ++i) {
    const int at = static_cast<int>(i);
    auto b = NewButton(choices_[i].Words, [weak, at] {
      if (auto s = weak.lock()) s->Answer(at);
    });
    b->OnEscape = [weak] {
      if (auto s = weak.lock()) s->Answer(0);
    };
    buttons_.push_back(b);
    row.push_back(b);
  }
  if (!buttons_.empty()) buttons_.back()->Filled = true;
  std::vector<toolkit::Object> column{paint::Paragraph(sentence_)};
  if (body) column.push_back(body);
  column.push_back(paint::Trail(paint::Clear(), paint::Row("related", std::move(row))));
  face_ = paint::AtLeast(QuestionWidth, 0, paint::Column("group", std::move(column)));
}

std::shared_ptr<Question> NewQuestionAbout(std::string sentence, toolkit::Object body, std::vector<Reply> choices) {
  auto q = std::make_shared<Question>(std::move(sentence), std::move(choices));
  q->Build(body);
  return q;
}

std::shared_ptr<Question> NewQuestion(std::string sentence, std::vector<Reply> choices) {
  return NewQuestionAbout(std::move(sentence), nullptr, std::move(choices));
}

void Question::Show(const std::shared_ptr<toolkit::AppWindow>& window, const std::string& title) {
  if (!window || answered_) return;
  if (shown_) shown_->Hide();
  auto dialog = toolkit::NewCustomWithoutButtons(title, face_, window);
  std::weak_ptr<Question> weak = weak_from_this();
  std::weak_ptr<toolkit::Dialog> which = dialog;
  // Closed some other way (the window going): the question lets go of itself.
  dialog->on_closed = [weak, which] {
    auto s = weak.lock();
    // Only the dialog now shown may clear the state; one that closes after its replacement is up
    // no longer matches.
    if (s && s->shown_ == which.lock()) {
      s->shown_.reset();
      s->keep_.reset();
    }
  };
  // Over the whole dialog, whatever holds the keyboard: Escape chooses the
  // first reply, and Return the last while nothing holds the keyboard.
  if (!choices_.empty()) {
    dialog->on_escape = [weak] {
      if (auto s = weak.lock()) s->Answer(0);
    };
    dialog->on_default = [weak, last = static_cast<int>(choices_.size()) - 1] {
      if (auto s = weak.lock()) s->Answer(last);
    };
  }
  shown_ = dialog;
  keep_ = shared_from_this();
  dialog->Show();
  if (!buttons_.empty()) window->GetCanvas().Focus(buttons_.back());
}

void Question::Forget() {
  auto self = shared_from_this();  // live to the end of the answer
  keep_.reset();
  // Moved out first, so shown_ is already empty if Hide leads to on_closed, and that handler then
  // does nothing.
  if (auto d = std::move(shown_)) d->Hide();
}

void Question::Answer(int at) {
  if (at < 0 || at >= static_cast<int>(choices_.size()) || answered_) return;
  auto self = shared_from_this();
  // Set before the dialog closes and the reply runs, so a second answer coming from either returns
  // at the check above.
  answered_ = true;
  Forget();
  if (const auto run = choices_[static_cast<size_t>(at)].Do) run();
}

void Question::Withdraw() {
  auto self = shared_from_this();
  answered_ = true;
  Forget();
}

Asking::Asking() : open_(std::make_shared<std::shared_ptr<Question>>()) {}

void Asking::Ask(const std::string& title, const std::string& sentence, std::vector<Reply>& replies) {
  // Weak, so replies kept after this Asking is gone skip the slot and still run their own action.
  std::weak_ptr<std::shared_ptr<Question>> slot = open_;
  for (auto& r : replies) {
    r.Do = [slot, own = std::move(r.Do)] {
      if (auto s = slot.lock()) s->reset();
      if (own) own();
    };
  }
  auto q = NewQuestion(sentence, replies);
  *open_ = q;
  // Without a window the question is remembered as open but not shown.
  if (window) q->Show(window, title);
}

void Asking::Ask(const std::string& title, const std::string& sentence, std::vector<Reply>&& replies) {
  Ask(title, sentence, replies);
}

}  // namespace vesk::parts
