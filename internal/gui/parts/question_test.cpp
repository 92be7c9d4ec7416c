/*
 * Drives questions on a headless window with made-up keys and taps, then checks which reply ran
 * and whether the dialog went. The fixture's replies write their words into chosen, so a wrong or
 * double answer shows up as a list that differs. A table covers the ways of answering; the later
 * tests cover the order of closing and running, withdrawal, a question without replies, lifetime,
 * and Asking's memory of the open question.
 */
#include "internal/gui/parts/question.h"

#include <gtest/gtest.h>

#include "internal/gui/paint/box.h"
#include "internal/gui/parts/parts_test_util.h"

namespace vesk::parts {
namespace {

class QuestionTest : public testing::WithApp {
 public:
  // Each action captures this, so the replies must not be run after the fixture is gone.
  std::vector<Reply> Replies(const std::vector<std::string>& words) {
    std::vector<Reply> out;
    for (const auto& w : words) out.push_back({w, [this, w] { chosen.push_back(w); }});
    return out;
  }
  std::string Focused() {
    auto b = std::dynamic_pointer_cast<Button>(Canvas().Focused());
    return b ? b->Text : "";
  }
  void SetUp() override {
    WithApp::SetUp();
    Place({toolkit::NewSpacer()});
  }

  std::vector<std::string> chosen;
  std::shared_ptr<Question> q;
};

TEST_F(QuestionTest, TheLastReplyIsFilledAndFocusedAndEscapeGivesTheFirst) {
  struct Row {
    const char* name;
    std::vector<std::string> replies;
    std::function<void(QuestionTest&)> act;
    std::vector<std::string> chosen;
  };
  const Row rows[] = {
      {"Return", {"Cancel", "Discard", "Save"}, [](QuestionTest& t) { t.Key(toolkit::KeyReturn); }, {"Save"}},
      {"space", {"Cancel", "Discard", "Save"}, [](QuestionTest& t) { t.Canvas().TypeRune(U' '); }, {"Save"}},
      {"Escape", {"Cancel", "Discard", "Save"}, [](QuestionTest& t) { t.Key(toolkit::KeyEscape); }, {"Cancel"}},
      {"Escape from the middle reply",
       {"Cancel", "Discard", "Save"},
       [](QuestionTest& t) {
         // Focus starts on Save, the last of three, so one step back is Discard.
         t.Key(toolkit::KeyTab, toolkit::ModShift);
         ASSERT_EQ(t.Focused(), "Discard");
         t.Key(toolkit::KeyEscape);
       },
       {"Cancel"}},
      {"Tab round to the first and Return",
       {"Cancel", "Discard", "Save"},
       [](QuestionTest& t) {
         // One step on from the last reply wraps to the first.
         t.Key(toolkit::KeyTab);
         ASSERT_EQ(t.Focused(), "Cancel") << "Tab stays within the question";
         t.Key(toolkit::KeyEnter);
       },
       {"Cancel"}},
      {"Return with nothing holding the keyboard",
       {"Cancel", "Discard", "Save"},
       [](QuestionTest& t) {
         // With no button focused the key is left to the dialog's own handler, which answers with
         // place 3 - 1 = 2.
         t.Canvas().Unfocus();
         t.Key(toolkit::KeyReturn);
       },
       {"Save"}},
      {"Escape with nothing holding the keyboard",
       {"Cancel", "Discard", "Save"},
       [](QuestionTest& t) {
         t.Canvas().Unfocus();
         t.Key(toolkit::KeyEscape);
       },
       {"Cancel"}},
      {"one reply, Escape", {"OK"}, [](QuestionTest& t) { t.Key(toolkit::KeyEscape); }, {"OK"}},
      {"one reply, Return", {"OK"}, [](QuestionTest& t) { t.Key(toolkit::KeyReturn); }, {"OK"}},
      {"Return and a tap together",
       {"Cancel", "Save"},
       [](QuestionTest& t) {
         // Return has already answered when both buttons are tapped, so a second entry in chosen
         // would mean that a later answer got through.
         t.Key(toolkit::KeyReturn);
         // The other reply's button is tapped in the same moment.
         for (const auto& b : t.q->Buttons()) b->Tapped({});
       },
       {"Save"}},
      {"a tap and Return together",
       {"Cancel", "Save"},
       [](QuestionTest& t) {
         // Taken before the click, which closes the dialog; the key then goes straight to that
         // button instead of through the canvas.
         auto focused = t.Canvas().Focused();
         t.Click(*t.q->Buttons()[0]);
         std::dynamic_pointer_cast<Button>(focused)->TypedKey({std::string(toolkit::KeyReturn)});
       },
       {"Cancel"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    chosen.clear();
    q = NewQuestion("Save the changes to recipe.yaml?", Replies(row.replies));
    ASSERT_TRUE(q->Buttons().back()->Filled);
    for (size_t i = 0; i + 1 < q->Buttons().size(); ++i) EXPECT_FALSE(q->Buttons()[i]->Filled);
    q->Show(h.window, "Unsaved changes");
    ASSERT_TRUE(Canvas().TopOverlay());
    EXPECT_EQ(Focused(), row.replies.back());
    row.act(*this);
    EXPECT_EQ(chosen, row.chosen);
    EXPECT_TRUE(q->Answered());
    EXPECT_FALSE(Canvas().TopOverlay()) << "the dialog is gone";
  }
}

TEST_F(QuestionTest, TheDialogIsGoneBeforeTheReplyRunsAndLaterAnswersDoNothing) {
  // Starts true, so the later check fails too if the reply never runs.
  bool overlay_during = true;
  int runs = 0;
  q = NewQuestion("Replace the file?", {{"Keep", nullptr}, {"Replace", [&] {
                                          ++runs;
                                          overlay_during = Canvas().TopOverlay() != nullptr;
                                        }}});
  q->Show(h.window, "Replace");
  // With two replies the valid places are 0 and 1; these are the nearest on either side.
  q->Answer(-1);
  q->Answer(2);
  EXPECT_FALSE(q->Answered()) << "a place outside the replies";
  EXPECT_TRUE(Canvas().TopOverlay());
  q->Answer(1);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(overlay_during);
  q->Answer(1);
  q->Answer(0);
  EXPECT_EQ(runs, 1);
}

TEST_F(QuestionTest, AWithdrawnQuestionIgnoresItsButtons) {
  q = NewQuestion("Waiting for the file dialog", Replies({"Stop waiting"}));
  q->Show(h.window, "Choose a file");
  q->Withdraw();
  EXPECT_FALSE(Canvas().TopOverlay());
  // The fixture's q still holds the question, so the button's handlers reach a live object and are
  // stopped by its answered state.
  q->Buttons()[0]->Tapped({});
  q->Buttons()[0]->TypedKey({std::string(toolkit::KeyEscape)});
  EXPECT_TRUE(chosen.empty());
  q->Show(h.window, "again");
  EXPECT_FALSE(Canvas().TopOverlay()) << "a question that ended is not shown again";
}

TEST_F(QuestionTest, NoRepliesShowsTheSentenceAndFocusesNothing) {
  q = NewQuestionAbout("Reading the recipe", paint::Clear(), {});
  q->Show(h.window, "Wait");
  EXPECT_TRUE(Canvas().TopOverlay());
  EXPECT_FALSE(Canvas().Focused());
  EXPECT_EQ(q->Says(), "Reading the recipe");
  EXPECT_GE(q->OnScreen()->MinSize().width, QuestionWidth);
  // There is no reply to end it, so Withdraw is what releases the question's hold on itself.
  q->Withdraw();
}

TEST_F(QuestionTest, AShownQuestionLivesWithoutItsCaller) {
  // The returned pointer is gone at the end of this statement; only the reference the question
  // took in Show keeps it for the key press.
  NewQuestion("Open another recipe?", Replies({"No", "Yes"}))->Show(h.window, "Open");
  Key(toolkit::KeyReturn);
  EXPECT_EQ(chosen, std::vector<std::string>{"Yes"});
}

TEST_F(QuestionTest, AskingIsOpenUntilAReplyAndTheReplyMayAskAgain) {
  Asking asking;
  asking.window = h.window;
  std::vector<bool> open_in_reply;
  std::vector<Reply> replies{{"Cancel", [&] {
                                // False is expected here: the wrapper has emptied the slot before
                                // this action runs, which leaves it free for the next question.
                                open_in_reply.push_back(asking.Open());
                                asking.Ask("Again", "Are you sure?", {{"No", nullptr}, {"Yes", nullptr}});
                              }},
                             {"Discard", nullptr}};
  asking.Ask("Unsaved changes", "Discard the changes?", replies);
  EXPECT_TRUE(asking.Open());
  EXPECT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].Words, "Cancel") << "the caller's replies are wrapped in place";
  Key(toolkit::KeyEscape);
  EXPECT_EQ(open_in_reply, std::vector<bool>{false});
  EXPECT_TRUE(asking.Open()) << "the reply asked the next question";
  ASSERT_TRUE(asking.Asked());
  EXPECT_EQ(asking.Asked()->Says(), "Are you sure?");
  EXPECT_EQ(Focused(), "Yes");
  // Yes has no action of its own, yet its wrapper still clears the slot.
  Key(toolkit::KeyReturn);
  EXPECT_FALSE(asking.Open());
  EXPECT_FALSE(Canvas().TopOverlay());

  Asking windowless;
  windowless.Ask("t", "Nothing shows this", {{"OK", nullptr}});
  EXPECT_TRUE(windowless.Open());
  EXPECT_FALSE(Canvas().TopOverlay());
}

}  // namespace
}  // namespace vesk::parts
