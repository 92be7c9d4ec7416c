// Questions: a sentence, an optional body and a row of reply buttons, shown
// in a dialog over the window without the toolkit's own buttons. The last
// reply is the filled one and takes the keyboard; Escape on any reply gives
// the first. A question is answered once: later answers do nothing.
// Asking shows questions on behalf of a screen and remembers the open one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "internal/gui/parts/button.h"
#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/dialog.h"
#include "internal/gui/toolkit/object.h"

namespace vesk::parts {

struct Reply {
  std::string Words{};
  std::function<void()> Do{};
};

inline constexpr float QuestionWidth = 480;  // the least width of a question's face

class Question : public std::enable_shared_from_this<Question> {
 public:
  // Use NewQuestion or NewQuestionAbout.
  Question(std::string sentence, std::vector<Reply> choices);

  const std::string& Says() const { return sentence_; }
  toolkit::Object OnScreen() const { return face_; }
  // Shows the face in a dialog over the window; the question lives while it
  // shows. Nothing once answered or withdrawn.
  void Show(const std::shared_ptr<toolkit::AppWindow>& window, const std::string& title);
  // Takes it away without an answer; later answers are ignored.
  void Withdraw();
  // Answers with the reply at that place: the dialog goes, then the reply's
  // action runs. Nothing for a place outside the replies or a second time.
  void Answer(int at);
  bool Answered() const { return answered_; }
  const std::vector<std::shared_ptr<Button>>& Buttons() const { return buttons_; }
  // The dialog now showing it, or none.
  const std::shared_ptr<toolkit::Dialog>& Shown() const { return shown_; }

 private:
  friend std::shared_ptr<Question> NewQuestionAbout(std::string sentence, toolkit::Object body,
                                                     std::vector<Reply> choices);
  void Build(const toolkit::Object& body);
  void Forget();

  std::string sentence_;
  std::vector<Reply> choices_;
  std::vector<std::shared_ptr<Button>> buttons_;
  toolkit::Object face_;
  std::shared_ptr<toolkit::Dialog> shown_;
  std::shared_ptr<Question> keep_;
  bool answered_ = false;
};

std::shared_ptr<Question> NewQuestion(std::string sentence, std::vector<Reply> choices);
std::shared_ptr<Question> NewQuestionAbout(std::string sentence, toolkit::Object body, std::vector<Reply> choices);

class Asking {
 public:
  Asking();

  // The window questions are shown on; set by the screen that owns it.
  std::shared_ptr<toolkit::AppWindow> window;

  // Each reply's action is wrapped, in the list given, so that choosing it
  // first forgets the open question: the action may ask the next one.
  void Ask(const std::string& title, const std::string& sentence, std::vector<Reply>& replies);
  void Ask(const std::string& title, const std::string& sentence, std::vector<Reply>&& replies);
  // A question asked here is not yet answered.
  bool Open() const { return *open_ != nullptr; }
  // The open question, or none.
  std::shared_ptr<Question> Asked() const { return *open_; }

 private:
  std::shared_ptr<std::shared_ptr<Question>> open_;
};

}  // namespace vesk::parts
