#include "internal/gui/takeview/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "internal/gui/paint/text.h"
#include "internal/gui/takeview/testing_test.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/input.h"
#include "internal/gui/toolkit/scroll.h"

namespace vesk::takeview {
namespace {

using testing::Folder;

struct Shown {
  screentest::FakeWork work;
  screentest::FakeClipboard clipboard;
  toolkit::Headless h;
  std::shared_ptr<View> view;

  Shown() {
    auto made = screentest::Headless({1240, 900});
    EXPECT_TRUE(made) << made.error().Text();
    h = std::move(*made);
    Services s = testing::Over(work);
    s.clipboard = &clipboard;
    view = New(std::move(s));
    screentest::Show(h, view->Content());
  }
  ~Shown() {
    h.window->SetContent(nullptr);
    view.reset();
  }
  toolkit::Canvas& Canvas() { return h.window->GetCanvas(); }
  void Settle() {
    work.RunAll();
    h.driver->Step();
  }
  void Key(std::string_view name) { screentest::Key(Canvas(), name); }
};

TEST(TakeView, TheKeyboardReachesEveryControlWithTab) {
  Folder f;
  Shown s;
  s.view->Open(f.Put("a.csv", "id,name\n1,Anna\n"));
  s.Settle();
  s.view->options->Open();
  s.Settle();
  std::vector<toolkit::Object> wanted{s.view->chooseFile, s.view->share,   s.view->perRow,   s.view->seed,
                                      s.view->exclude,    s.view->delimiter, s.view->locale, s.view->manifest,
                                      s.view->out,        s.view->chooseOut, s.view->overwrite, s.view->commandBar->Copy};
  for (const auto& [code, box] : s.view->layers) wanted.push_back(box);
  s.Canvas().Focus(s.view->chooseFile);
  const auto reached = screentest::TabRoad(s.Canvas(), 60);
  for (const auto& w : wanted) {
    EXPECT_NE(std::find(reached.begin(), reached.end(), w), reached.end());
  }
}

TEST(TakeView, TheRunTakesTheKeyboardToStopAndBack) {
  Folder f;
  Shown s;
  s.view->Open(f.Put("a.csv", "id,name\n1,Anna\n2,Jan\n"));
  s.Settle();
  s.view->layers.at("L2")->SetChecked(true);
  s.Settle();
  EXPECT_FALSE(s.view->damage->Disabled());
  s.Canvas().Focus(s.view->damage);
  s.view->damage->OnTapped();
  EXPECT_EQ(s.Canvas().Focused(), toolkit::Object(s.view->stop));
  EXPECT_TRUE(s.view->chooseFile->Disabled());
  s.Settle();
  EXPECT_EQ(s.view->model->StageNow(), stageWritten);
  EXPECT_EQ(s.Canvas().Focused(), toolkit::Object(s.view->damage));
  EXPECT_FALSE(s.view->chooseFile->Disabled());
}

TEST(TakeView, TheCommandBandShowsOnlyWithAFile) {
  Folder f;
  Shown s;
  EXPECT_FALSE(s.view->terminal->Visible());
  s.view->commandBar->Copy->OnTapped();
  EXPECT_TRUE(s.clipboard.Put().empty());
  s.view->Open(f.Put("a.csv", "id\n1\n"));
  s.Settle();
  EXPECT_TRUE(s.view->terminal->Visible());
  s.view->commandBar->Copy->OnTapped();
  EXPECT_EQ(s.clipboard.Last(), s.view->model->CommandText());
}

TEST(TakeView, AReadKeepsTheFileCardAndItsDisclosureCarriesOver) {
  Folder f;
  Shown s;
  s.view->Open(f.Put("a.csv", "id,name\n1,Anna\n"));
  s.Settle();
  ASSERT_NE(s.view->notWorkedOut, nullptr);
  s.view->notWorkedOut->Open();
  const auto card = s.view->panel->Objects().at(0);
  s.view->Open(f.Put("b.csv", "x\n1\n2\n"));
  // The reading view leaves the card of the open file in place.
  EXPECT_EQ(s.view->panel->Objects().at(0), card);
  s.Settle();
  EXPECT_NE(s.view->panel->Objects().at(0), card);
  EXPECT_TRUE(s.view->notWorkedOut->IsOpen());
}

// However much the plan card holds, the file card keeps seven lines of its
// own text in view (where its warnings about the file's form are read), at
// the window's opening size and at its least size.
TEST(TakeView, TheFileCardKeepsSevenLinesOfTextInViewUnderAFullPlan) {
  Folder f;
  Shown s;
  s.view->Open(f.Put("one.csv", "\xEF\xBB\xBFname\nAnna\nJan\nPiotr\n"));
  s.Settle();
  for (auto& [code, box] : s.view->layers) box->SetChecked(true);
  s.Settle();
  for (const toolkit::Size size : {toolkit::Size{1120 - 220, 780}, toolkit::Size{1000 - 220, 660}}) {
    s.h.window->Resize(size);
    EXPECT_GE(s.view->fileScroll->GetSize().height, 7 * paint::BodyLine()) << size.width << "x" << size.height;
  }
}

// The header and a row of a file of that many columns, named by the prefix
// and their number.
std::pair<std::string, std::string> wide(int columns, const std::string& prefix) {
  std::string header = prefix + "0", row = "0";
  for (int i = 1; i < columns; ++i) {
    header += "," + prefix + std::to_string(i);
    row += "," + std::to_string(i * 7);
  }
  return {header, row};
}

// Another file's card is read from its top, its title in view, however far
// the card of the file before it was scrolled.
TEST(TakeView, AnotherFilesCardOpensAtItsTop) {
  Folder f;
  Shown s;
  const auto [header, row] = wide(40, "c");
  s.view->Open(f.Put("a.csv", header + "\n" + row + "\n"));
  s.Settle();
  s.h.window->Resize({1120 - 220, 780});
  s.view->fileScroll->ScrollToBottom();
  ASSERT_GT(s.view->fileScroll->Offset().y, 0) << "forty columns should not fit the file card";
  s.view->Open(f.Put("b.csv", header + "\n" + row + "\n" + row + "\n"));
  s.Settle();
  s.h.window->Resize({1120 - 220, 780});
  EXPECT_EQ(s.view->fileScroll->Offset(), (toolkit::Point{0, 0}));
}

// The file card of a wide file, opened into a window of its size, shows
// whole lines wherever it stops, moved by the keys, the wheel or to its end,
// at the opening and the least size.
TEST(TakeView, TheFileCardShowsWholeLinesWhereverItStops) {
  Folder f;
  Shown s;
  const auto [header, row] = wide(30, "column_with_a_longer_name_");
  const auto& card = s.view->fileScroll;
  for (const toolkit::Size size : {toolkit::Size{1120 - 220, 780}, toolkit::Size{1000 - 220, 660}}) {
    s.h.window->Resize(size);
    // Another file each time, opened with the window at its size.
    s.view->Open(f.Put("wide-" + std::to_string(size.height) + ".csv", header + "\n" + row + "\n" + row + "\n"));
    s.Settle();
    toolkit::RecordingSurface surface;
    ASSERT_TRUE(s.h.window->Draw(surface));
    const float lowest = toolkit::TextLines(card->Content()).back().bottom;
    EXPECT_EQ(card->Offset().y, 0);
    ASSERT_GT(lowest, card->GetSize().height) << "the file should not fit its card";
    struct Move {
      const char* what;
      std::function<void()> move;
    };
    const auto key = [&](std::string_view name) {
      s.Canvas().Focus(card);
      s.Key(name);
    };
    // The wheel over the card's text, or low in the card under its last
    // whole line.
    const auto wheel_at = [&](float dy, bool low) {
      const toolkit::Point at = *s.Canvas().AbsolutePositionOf(*card);
      s.Canvas().Wheel({at.x + 40, low ? at.y + card->GetSize().height - 3 : at.y + 40}, 0, dy);
    };
    const auto wheel = [&](float dy) { wheel_at(dy, false); };
    const Move moves[] = {
        {"Down", [&] { key("Down"); }},         {"Down again", [&] { key("Down"); }},
        {"Next", [&] { key("Next"); }},         {"a short wheel turn", [&] { wheel(-0.3f); }},
        {"a long wheel turn", [&] { wheel(-5); }}, {"a turn low in the card", [&] { wheel_at(-1, true); }},
        {"Prior", [&] { key("Prior"); }},
        {"End", [&] { key("End"); }},           {"Up", [&] { key("Up"); }},
    };
    for (const Move& m : moves) {
      SCOPED_TRACE(std::string(m.what) + " at " + std::to_string(size.height));
      const float before = card->Offset().y;
      m.move();
      ASSERT_TRUE(s.h.window->Draw(surface));
      if (std::string_view(m.what) != "End") EXPECT_NE(card->Offset().y, before) << "the card did not move";
      ASSERT_GT(card->ShownHeight(), paint::BodyLine());
      EXPECT_EQ(screentest::CutLines(*card), "");
    }
    EXPECT_GT(card->Offset().y, 0) << "the card did not move";
  }
}

}  // namespace
}  // namespace vesk::takeview

namespace vesk::takeview {
namespace {

// The window opens 1120 wide beside a 220-wide sidebar: a screen that needs
// more widens the window, at its default place past the screen's edge.
TEST(TakeView, FitsBesideTheSidebarOfAWindowAtItsOpeningSize) {
  constexpr float room = 1120 - 220;
  Folder f;
  Shown s;
  EXPECT_LE(s.view->content->MinSize().width, room) << "with no file";
  s.view->Open(f.Put("a.csv", "id,name\n1,Anna\n"));
  s.Settle();
  s.view->options->Open();
  s.Settle();
  EXPECT_LE(s.view->content->MinSize().width, room) << "with a file and More options open";
}

}  // namespace
}  // namespace vesk::takeview

namespace vesk::takeview {
namespace {

// Typing in the seed reads the file again; the keyboard stays in the field
// while the read runs and after its answer has redrawn the screen.
TEST(TakeView, TheSeedFieldKeepsTheKeyboardWhileTheFileIsReadAgain) {
  Folder f;
  Shown s;
  s.view->Open(f.Put("a.csv", "id,name\n1,Anna\n"));
  s.Settle();
  s.view->options->Open();
  s.Settle();
  s.Canvas().Focus(s.view->seed);
  ASSERT_EQ(s.Canvas().Focused(), s.view->seed);
  s.Canvas().TypeRune(U'7');
  EXPECT_EQ(s.view->seed->Text(), "70");
  EXPECT_EQ(s.Canvas().Focused(), s.view->seed) << "while the file is read";
  s.Settle();
  EXPECT_EQ(s.Canvas().Focused(), s.view->seed) << "after the read answered";
}

}  // namespace
}  // namespace vesk::takeview

namespace vesk::takeview {
namespace {

std::string NameOf(Shown& s, const toolkit::Object& o) {
  if (!o) return "nothing";
  const std::vector<std::pair<std::string, toolkit::Object>> named{
      {"chooseFile", s.view->chooseFile}, {"share", s.view->share},         {"perRow", s.view->perRow},
      {"seed", s.view->seed},             {"exclude", s.view->exclude},     {"delimiter", s.view->delimiter},
      {"locale", s.view->locale},         {"manifest", s.view->manifest},   {"out", s.view->out},
      {"chooseOut", s.view->chooseOut},   {"overwrite", s.view->overwrite}, {"damage", s.view->damage}};
  for (const auto& [n, c] : named) {
    if (c == o) return n;
  }
  for (const auto& [code, box] : s.view->layers) {
    if (box == o) return code;
  }
  return s.view->damage->Disabled() ? "something else, Damage disabled" : "something else";
}

// Settings typed and chosen from the keyboard read the file again and plan
// anew each time; the keyboard stays where it was, and Tab goes on from there.
TEST(TakeView, SettingsChangedByKeyboardKeepTheKeyboardInPlace) {
  Folder f;
  Shown s;
  s.view->Open(f.Put("a.csv", "id,name\n1,Anna\n2,Jan\n"));
  s.Settle();
  s.view->layers.at("L3")->SetChecked(true);
  s.Settle();
  s.view->options->Open();
  s.Settle();
  s.view->share->SetText("");
  s.view->seed->SetText("");
  s.Settle();
  s.Canvas().Focus(s.view->share);
  for (char32_t c : std::u32string(U"100%")) {
    s.Canvas().TypeRune(c);
    s.Settle();
  }
  EXPECT_EQ(s.view->share->Text(), "100%");
  EXPECT_EQ(NameOf(s, s.Canvas().Focused()), "share");
  s.Key(toolkit::KeyTab);
  EXPECT_EQ(NameOf(s, s.Canvas().Focused()), "perRow");
  s.Key(toolkit::KeyTab);
  EXPECT_EQ(NameOf(s, s.Canvas().Focused()), "seed");
  // The seed reads the file again at every key: typed faster than the reads
  // answer, and the answers land after the last key.
  for (char32_t c : std::u32string(U"e2e")) s.Canvas().TypeRune(c);
  s.Settle();
  EXPECT_EQ(s.view->model->Chosen().Seed, "e2e");
  EXPECT_EQ(NameOf(s, s.Canvas().Focused()), "seed");
  for (const char* next : {"exclude", "delimiter", "locale"}) {
    s.Key(toolkit::KeyTab);
    EXPECT_EQ(NameOf(s, s.Canvas().Focused()), next);
  }
  // A chooser picked from the keyboard: the locale reads the file again
  // while the panel closes, the manifest form plans again.
  const std::string before = s.view->model->Chosen().Locale;
  s.Key(toolkit::KeyDown);
  s.Key(toolkit::KeyDown);
  s.Key(toolkit::KeyReturn);
  s.Settle();
  EXPECT_NE(s.view->model->Chosen().Locale, before);
  EXPECT_EQ(NameOf(s, s.Canvas().Focused()), "locale");
  s.Key(toolkit::KeyTab);
  EXPECT_EQ(NameOf(s, s.Canvas().Focused()), "manifest");
  s.Key(toolkit::KeyDown);
  s.Settle();
  EXPECT_TRUE(s.view->manifest->IsOpen());
  for (int i = 0; i < 3; ++i) s.Key(toolkit::KeyDown);
  s.Key(toolkit::KeyReturn);
  s.Settle();
  EXPECT_FALSE(s.view->manifest->IsOpen());
  EXPECT_EQ(s.view->model->Chosen().Manifest, "markdown");
  EXPECT_EQ(NameOf(s, s.Canvas().Focused()), "manifest");
  for (const char* next : {"out", "chooseOut", "overwrite", "damage"}) {
    s.Key(toolkit::KeyTab);
    EXPECT_EQ(NameOf(s, s.Canvas().Focused()), next);
  }
}

}  // namespace
}  // namespace vesk::takeview

namespace vesk::takeview {
namespace {

struct Box {
  float x0, y0, x1, y1;
};

Box BoxOf(Shown& s, const toolkit::CanvasObject& o) {
  const toolkit::Point at = s.Canvas().AbsolutePositionOf(o).value_or(toolkit::Point{-1e6f, -1e6f});
  return {at.x, at.y, at.x + o.GetSize().width, at.y + o.GetSize().height};
}

// The objects from the root down to the target, the target last; empty when
// it is not in the tree.
std::vector<toolkit::Object> PathTo(const toolkit::Object& root, const toolkit::CanvasObject* target) {
  if (!root) return {};
  if (root.get() == target) return {root};
  for (const auto& child : root->Children()) {
    auto below = PathTo(child, target);
    if (!below.empty()) {
      below.insert(below.begin(), root);
      return below;
    }
  }
  return {};
}

// At 1024 by 700 and at the least size, beside the sidebar: every field under
// More options ends inside the steps column, the run's account starts at the
// top of its card, and the card's scroll bar lies inside the card's ground.
TEST(TakeView, AtTheSmallSizesFieldsAndCardsStayWhole) {
  std::string people = "id,name,city,street,note\n";
  for (int r = 1; r <= 40; ++r) people += std::to_string(r) + ",Anna,Krakow,Dluga " + std::to_string(r) + ",x\n";
  int bars = 0;
  for (const toolkit::Size size : {toolkit::Size{1024 - 220, 700}, toolkit::Size{1000 - 220, 660}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(size.width)) + " wide");
    Folder f;
    Shown s;
    s.h.window->Resize(size);
    s.view->Open(f.Put("people.csv", people));
    s.Settle();
    s.view->layers.at("L3")->SetChecked(true);
    s.view->options->Open();
    s.Settle();
    toolkit::RecordingSurface surface;
    ASSERT_TRUE(s.h.window->Draw(surface));
    const Box column = BoxOf(s, *s.view->stepsScroll);
    const std::vector<std::pair<const char*, toolkit::Object>> fields{
        {"share", s.view->share},         {"per record", s.view->perRow}, {"seed", s.view->seed},
        {"exclude", s.view->exclude},     {"delimiter", s.view->delimiter}, {"locale", s.view->locale},
        {"manifest form", s.view->manifest}};
    for (const auto& [name, field] : fields) {
      const Box b = BoxOf(s, *field);
      EXPECT_GE(b.x0, column.x0) << name;
      EXPECT_LE(b.x1, column.x1) << name << " overhangs the column";
    }

    // A run that breaks on a file grown under it leaves a long account.
    s.view->model->SetOverwrite(true);
    s.view->model->Start();
    std::ofstream(f.dir / "people.csv", std::ios::binary | std::ios::app) << "41,Ola,Lodz,Krotka 1,y\n";
    s.Settle();
    ASSERT_EQ(s.view->model->StageNow(), stageFailed);
    for (const bool atTheEnd : {false, true}) {
      SCOPED_TRACE(atTheEnd ? "scrolled to its end" : "at its top");
      if (atTheEnd) s.view->cardScroll->ScrollToBottom();
      ASSERT_TRUE(s.h.window->Draw(surface));
      const Box scroll = BoxOf(s, *s.view->cardScroll);
      if (!atTheEnd) {
        EXPECT_NEAR(BoxOf(s, *s.view->runBox).y0 - scroll.y0, theme::StepOf("hairline"), 0.5f)
            << "the account starts below an empty band";
      }
      // The card is the ground drawn under the padded scroll.
      auto path = PathTo(s.view->content, s.view->cardScroll.get());
      ASSERT_GE(path.size(), 4u);
      const Box card = BoxOf(s, *path[path.size() - 4]);
      // Only an account taller than its card has a bar.
      if (!s.view->cardScroll->VerticalBar()->Visible()) continue;
      ++bars;
      const Box bar = BoxOf(s, *s.view->cardScroll->VerticalBar());
      EXPECT_LE(bar.x1, card.x1 - theme::StepOf("group") + 0.5f);
      EXPECT_GE(bar.y0, card.y0 + theme::StepOf("group") - 0.5f);
      EXPECT_LE(bar.y1, card.y1 - theme::StepOf("group") + 0.5f) << "the bar runs past the card's bottom edge";
    }
  }
  EXPECT_GT(bars, 0) << "no account was taller than its card";
}

}  // namespace
}  // namespace vesk::takeview
