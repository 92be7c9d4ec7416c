// The results screen in the real window, driven from the keyboard: the
// manifest of a damaged example opened, then a response that accepts a
// record the manifest expects rejected; the hard finding shows in the tally
// and the table, and its detail card opens. The counts agree with vesk
// verify of the same pair.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "cmd/vesk-gui/drive_test.h"
#include "internal/gui/paint/icon.h"

namespace vesk::guitest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Area {
  int x0, y0, x1, y1;
};

long Inked(const toolkit::Bitmap& b, std::string_view token, Area a) {
  const toolkit::Color c = paint::Ink(token);
  long n = 0;
  for (int y = std::max(0, a.y0); y < std::min(a.y1, b.height); ++y) {
    for (int x = std::max(0, a.x0); x < std::min(a.x1, b.width); ++x) {
      const auto* p = b.At(x, y);
      n += std::abs(p[0] - c.r) <= 12 && std::abs(p[1] - c.g) <= 12 && std::abs(p[2] - c.b) <= 12 ? 1 : 0;
    }
  }
  return n;
}

class ResultsEndToEnd : public OneWindow {
 protected:
  ResultsEndToEnd() : OneWindow("vesk-results-e2e") {}
  void SetUp() override {
    OneWindow::SetUp();
    fs::create_directories(home_ / "run");
  }

  // The window started on "Check results" (the fourth sidebar row), and the
  // manifest opened there by "Open manifest..." (two tabs on, past About).
  void OpenFromResults(const fs::path& manifest) {
    window_ = Driven::Start(home_);
    ASSERT_TRUE(window_) << "no window appeared";
    window_->Press("Tab", 4);
    window_->Key("space");
    window_->Settled();
    window_->Press("Tab", 2);
    window_->Key("space");
    TypeIntoDialog(manifest);
  }
  // The path typed into the file dialog that a button opened.
  void TypeIntoDialog(const fs::path& file) {
    // The dialog opens with the keyboard in its location field.
    Idle(*window_);
    window_->AnswerDialog(file);
    window_->Settled();
  }
};

constexpr Area kTally{590, 238, 900, 262};     // the tally beside "Ordered damage"
constexpr Area kOutcome{940, 305, 1085, 480};  // the Outcome column's visible rows
constexpr Area kEntries{250, 305, 940, 480};   // the other columns
constexpr Area kDetail{252, 560, 1088, 692};   // the detail card

// The first and last columns inked on the detail card's was-and-now line.
std::pair<int, int> ValueLineInk(const toolkit::Bitmap& b) {
  int left = -1, right = -1;
  for (int x = kDetail.x0; x < std::min(kDetail.x1, b.width); ++x) {
    for (int y = 600; y < 622; ++y) {
      const auto* p = b.At(x, y);
      if (std::max({p[0], p[1], p[2]}) > 110) {
        if (left < 0) left = x;
        right = x;
        break;
      }
    }
  }
  return {left, right};
}

// Visible table rows whose Outcome cell is drawn in the token's colour.
int RowsInked(const toolkit::Bitmap& b, std::string_view token) {
  int rows = 0;
  for (int top = 305; top < 480; top += 25) rows += Inked(b, token, {940, top, 1085, top + 25}) > 0 ? 1 : 0;
  return rows;
}

// The damaged example's manifest and a response that accepts row 12, whose
// check digit was moved and which every application must reject.
TEST_F(ResultsEndToEnd, ShowsTheHardFindingAsVerifyCountsIt) {
  const std::string vesk = VESK_BINARY;
  const std::string recipe = std::string(VESK_SOURCE_DIR) + "/examples/bad-check-digits.yaml";
  Shell(vesk + " generate --out " + Quoted((home_ / "run").string()) + " " + Quoted(recipe) + " 2>&1");
  const fs::path manifest = home_ / "run" / "expectation-manifest.json";
  ASSERT_TRUE(fs::exists(manifest));
  const std::set<int> rejected{5, 16, 38, 48, 54, 75, 85, 87};
  std::string rows;
  for (int row = 1; row <= 100; ++row) {
    rows += std::string(row > 1 ? ",\n" : "") + "{\"row\": " + std::to_string(row) + ", \"verdict\": \"" +
            (rejected.count(row) ? "rejected" : "accepted") + "\"}";
  }
  const fs::path response = home_ / "run" / "response.json";
  std::ofstream(response) << "{\"spec_version\": \"0.2\", \"rows\": [\n" << rows << "]}\n";

  // The console: nine applied entries compared, one hard disagreement, and
  // the exit code of a failed check.
  const std::string said = Shell(vesk + " verify " + Quoted(manifest.string()) + " " + Quoted(response.string()) +
                                 " 2>&1; echo \"exit $?\"");
  EXPECT_NE(said.find("compared 9 entries"), std::string::npos) << said;
  EXPECT_NE(said.find("row 12, imei: accepted although it should have been rejected"), std::string::npos) << said;
  EXPECT_NE(said.find("exit 4"), std::string::npos) << said;

  window_ = Driven::Start(home_);
  ASSERT_TRUE(window_) << "no window appeared";
  // The fourth sidebar row, "Check results".
  window_->Press("Tab", 4);
  window_->Key("space");
  Driven::Keep(window_->Settled(), "results-empty");

  // About, then "Open manifest...".
  window_->Press("Tab", 2);
  window_->Key("space");
  TypeIntoDialog(manifest);
  toolkit::Bitmap shot;
  // Entries the build could not apply stand in the warning colour.
  ASSERT_TRUE(window_->Until([](const toolkit::Bitmap& b) { return RowsInked(b, "state.warning") > 0; }, shot, kPatience))
      << "the manifest's entries never showed";
  shot = window_->Settled();
  EXPECT_EQ(Inked(shot, "state.danger", kTally), 0) << "a disagreement before any response";
  Driven::Keep(shot, "results-manifest");

  // The keyboard is back on "Open manifest..."; Tab reaches the response's button.
  window_->Key("Tab");
  window_->Key("space");
  TypeIntoDialog(response);
  ASSERT_TRUE(window_->Until([](const toolkit::Bitmap& b) { return Inked(b, "state.danger", kTally) > 5; }, shot, kPatience))
      << "the tally never showed the disagreement";
  shot = window_->Settled();
  // As verify counts it: one disagreement, and it is row 12's, the third row.
  EXPECT_EQ(RowsInked(shot, "state.danger"), 1);
  EXPECT_GT(Inked(shot, "state.danger", {940, 355, 1085, 378}), 5);
  EXPECT_EQ(Inked(shot, "state.danger", kEntries), 0);
  Driven::Keep(shot, "results-finding");

  // From the response's button: the Show chooser, then the table, whose
  // first entry is read out; two steps down is row 12, its finding told in
  // the danger colour in the detail card.
  window_->Press("Tab", 2);
  window_->Press("Down", 2);
  ASSERT_TRUE(window_->Until([](const toolkit::Bitmap& b) { return Inked(b, "state.danger", kDetail) > 5; }, shot, kPatience))
      << "the detail card never told the finding";
  Driven::Keep(window_->Settled(), "results-detail");

  // Show "Disagree (1)": back to the chooser, its list opened, two down.
  window_->Key("shift+Tab");
  window_->Key("Return");
  window_->Settled();
  window_->Press("Down", 2);
  window_->Key("Return");
  // The one entry left is the finding, in the table's first row.
  ASSERT_TRUE(window_->Until(
      [](const toolkit::Bitmap& b) {
        return Inked(b, "state.warning", kOutcome) == 0 && Inked(b, "state.danger", {940, 305, 1085, 328}) > 5;
      },
      shot, kPatience))
      << "the filter kept other entries";
  shot = window_->Settled();
  EXPECT_EQ(RowsInked(shot, "state.danger"), 1);
  EXPECT_EQ(Inked(shot, "text.secondary", kOutcome), 0) << "an entry with no trouble is still listed";
  Driven::Keep(shot, "results-filter-disagree");
}

// The names-and-unicode example's manifest, its entry of row 69 chosen: the
// last name became 翔太, and the detail card draws the two ideographs from
// the system's fonts, not their code-point notation.
TEST_F(ResultsEndToEnd, ANameInJapaneseIsDrawnFromTheSystemsFonts) {
  const std::string vesk = VESK_BINARY;
  const std::string recipe = std::string(VESK_SOURCE_DIR) + "/examples/names-and-unicode.yaml";
  Shell(vesk + " generate --out " + Quoted((home_ / "run").string()) + " " + Quoted(recipe) + " 2>&1");
  const fs::path manifest = home_ / "run" / "expectation-manifest.json";
  ASSERT_TRUE(fs::exists(manifest));
  ASSERT_NO_FATAL_FAILURE(OpenFromResults(manifest));
  toolkit::Bitmap shot;
  ASSERT_TRUE(window_->Until([](const toolkit::Bitmap& b) { return RowsInked(b, "state.warning") > 0; }, shot, 60s))
      << "the manifest's entries never showed";
  // From "Open manifest...": past the response's button, the format's link
  // and the Show chooser to the table, then down to the fourteenth entry.
  window_->Press("Tab", 4);
  window_->Press("Down", 13);
  ASSERT_TRUE(window_->Until([](const toolkit::Bitmap& b) { return Inked(b, "text.primary", kDetail) > 50; }, shot, 30s))
      << "the detail card never showed";
  shot = window_->Settled();
  Driven::Keep(shot, "results-cjk-name");
  const auto [left, right] = ValueLineInk(shot);
  ASSERT_GT(right, left) << "the was-and-now line is empty";
  // Drawn with the ideographs the line is 150 pixels wide; with
  // "<U+7FD4><U+592A>" in their place it is over 230.
  EXPECT_LT(right - left, 190) << "the name is spelt as its notation";
  EXPECT_GT(right - left, 120);
}

// A manifest of 110,000 entries, every one applied but the last, whose
// outcome and detail stand in the warning colour: the one entry a person can
// tell from the others on the screen.
void WriteLongManifest(const fs::path& to, int entries) {
  std::ofstream out(to);
  out << "{\"spec_version\": \"0.2\", \"run\": {\"generated_at\": \"2026-01-01T00:00:00Z\", \"seed\": \"s\", "
         "\"locale\": \"en-US\", \"catalog_version\": \"0.1\", \"rows_total\": "
      << entries << ", \"entities\": [{\"entity\": \"number\", \"rows_total\": " << entries
      << "}], \"rows_mutated\": " << entries - 1 << ", \"defects_requested\": " << entries
      << ", \"defects_applied\": " << entries - 1 << "}, \"defects\": [\n";
  for (int row = 1; row <= entries; ++row) {
    const bool last = row == entries;
    out << (row > 1 ? ",\n" : "") << "{\"id\": \"number-" << row
        << "-L3.checksum.off_by_one\", \"location\": {\"entity\": \"number\", \"row\": " << row
        << ", \"field\": \"imei\"}, \"mutator\": \"L3.checksum.off_by_one\", \"layer\": \"L3\", \"applied\": "
        << (last ? "false" : "true") << ", "
        << (last ? "\"failure_reason\": \"the last one\", \"failure_kind\": \"unimplemented\", "
                 : "\"value_before\": \"000509774993448\", \"value_after\": \"000509774993449\", ")
        << "\"expectation\": \"rejection\", \"confidence\": \"hard\", \"rationale\": \"One digit moved.\"}";
  }
  out << "]}\n";
}

// The vertical bar of the entries table: the brightest column of pixels at
// the table's right edge, and the run of rows it covers.
struct Thumb {
  int x = -1, top = -1, bottom = -1;
  bool Found() const { return x >= 0 && bottom > top; }
  int Middle() const { return (top + bottom) / 2; }
};
// The run of the bar's grey, the longest of the columns from x0 to x1,
// between two heights.
Thumb ThumbIn(const toolkit::Bitmap& b, int x0, int x1, int y0, int y1) {
  Thumb best;
  for (int x = x0; x < std::min(x1, b.width); ++x) {
    int top = -1, bottom = -1;
    for (int y = y0; y < std::min(y1, b.height); ++y) {
      const auto* p = b.At(x, y);
      if (p[0] > 110 && p[1] > 110 && p[2] > 110 && std::abs(p[0] - p[2]) < 30) {
        if (top < 0) top = y;
        bottom = y;
      }
    }
    if (top >= 0 && (!best.Found() || bottom - top > best.bottom - best.top)) best = {x, top, bottom};
  }
  return best;
}
Thumb ThumbOf(const toolkit::Bitmap& b) { return ThumbIn(b, 1060, 1100, kOutcome.y0 - 30, kOutcome.y1 + 10); }

// The table of a 110,000-entry manifest is travelled from the keyboard
// (Control+End reaches the last entry, Control+Home the first) and by its
// bar, which the pointer drags from end to end.
TEST_F(ResultsEndToEnd, TravelsALongTableByKeysAndByItsBar) {
  const fs::path manifest = home_ / "run" / "long-manifest.json";
  WriteLongManifest(manifest, 110000);
  ASSERT_NO_FATAL_FAILURE(OpenFromResults(manifest));
  toolkit::Bitmap shot;
  // Reading 110,000 entries is the longest wait of these tests: a busy
  // machine and a sanitizer build may take many minutes over it.
  ASSERT_TRUE(window_->Until([](const toolkit::Bitmap& b) { return RowsInked(b, "text.secondary") > 3; }, shot,
                             3 * kPatience))
      << "the long manifest's entries never showed: " << RowsInked(shot, "text.secondary")
      << " rows of entries after " << 3 * kPatience.count() << " minutes";
  shot = window_->Settled();
  EXPECT_EQ(Inked(shot, "state.warning", kOutcome), 0) << "the last entry shows among the first";
  const Thumb rest = ThumbOf(shot);
  ASSERT_TRUE(rest.Found()) << "no bar beside the table";
  EXPECT_GE(rest.bottom - rest.top + 1, 3);
  Driven::Keep(shot, "results-long-bar-rest");

  // Through the response's button and the Show chooser to the table.
  window_->Press("Tab", 4);
  window_->Key("ctrl+End");
  ASSERT_TRUE(window_->Until(
      [](const toolkit::Bitmap& b) {
        return Inked(b, "state.warning", kOutcome) > 5 && Inked(b, "state.warning", kDetail) > 5;
      },
      shot, kPatience))
      << "Control+End did not reach the last entry";
  shot = window_->Settled();
  const Thumb end = ThumbOf(shot);
  ASSERT_TRUE(end.Found());
  EXPECT_GT(end.top, rest.top + 50) << "the bar did not follow to the end";
  Driven::Keep(shot, "results-long-ctrl-end");
  window_->Key("ctrl+Home");
  ASSERT_TRUE(window_->Until([](const toolkit::Bitmap& b) { return Inked(b, "state.warning", kOutcome) == 0; }, shot, kPatience))
      << "Control+Home did not go back to the first entry";
  // Page Down moves a page: still far from the end.
  window_->Press("Next", 3);
  shot = window_->Settled();
  EXPECT_EQ(Inked(shot, "state.warning", kOutcome), 0);

  // The bar under the pointer widens; dragged to the bottom it shows the
  // last entry, and dragged back the first ones.
  window_->Key("ctrl+Home");
  shot = window_->Settled();
  const Thumb top = ThumbOf(shot);
  ASSERT_TRUE(top.Found());
  window_->MoveTo(top.x, top.Middle());
  shot = window_->Settled();
  const Thumb hovered = ThumbOf(shot);
  Driven::Keep(shot, "results-long-bar-hovered");
  window_->PressAt(top.x, top.Middle());
  window_->MoveTo(top.x, top.Middle() + 100);
  window_->MoveTo(top.x - 40, kOutcome.y1 + 200);  // beyond the track's end, and beside it
  shot = window_->Settled();
  Driven::Keep(shot, "results-long-bar-dragged");
  window_->Release(top.x - 40, kOutcome.y1 + 200);
  ASSERT_TRUE(window_->Until([](const toolkit::Bitmap& b) { return Inked(b, "state.warning", kOutcome) > 5; }, shot, kPatience))
      << "dragging the bar to the bottom did not show the last entry";
  const Thumb dragged = ThumbOf(shot);
  ASSERT_TRUE(dragged.Found());
  EXPECT_GT(dragged.top, top.top + 50);
  EXPECT_GE(dragged.bottom - dragged.top + 1, 20) << "the bar is too short to take";
  (void)hovered;
  window_->PressAt(dragged.x, dragged.Middle());
  window_->MoveTo(dragged.x, 0);
  window_->Release(dragged.x, 0);
  ASSERT_TRUE(window_->Until([](const toolkit::Bitmap& b) { return Inked(b, "state.warning", kOutcome) == 0; }, shot, kPatience))
      << "dragging the bar to the top did not go back";
}

}  // namespace
}  // namespace vesk::guitest

namespace vesk::guitest {
namespace {

// The sideways bar of the entries table: the row of the table's area that
// holds the longest run of the bar's grey; -1 when none is as long as 200.
int SidewaysBarRow(const toolkit::Bitmap& b, Area a) {
  int best = -1, longest = 199;
  for (int y = a.y0; y < std::min(a.y1, b.height); ++y) {
    int run = 0;
    for (int x = a.x0; x < std::min(a.x1, b.width); ++x) {
      const auto* p = b.At(x, y);
      run = p[0] > 90 && p[1] > 90 && p[2] > 90 && std::abs(p[0] - p[2]) < 30 ? run + 1 : 0;
      if (run > longest) {
        longest = run;
        best = y;
      }
    }
  }
  return best;
}

// Lines of the Damage column's text between two heights of the window.
int DamageLines(const toolkit::Bitmap& shot, int y0, int y1) {
  int lines = 0;
  bool inked = false;
  for (int y = y0; y < y1; ++y) {
    const bool now = Inked(shot, "text.primary", {258, y, 420, y + 1}) > 0;
    if (now && !inked) ++lines;
    inked = now;
  }
  return lines;
}

// The window brought to a size, and the size checked.
void SizeTo(const Driven& w, int width, int height) {
  const std::string want = std::to_string(width) + "x" + std::to_string(height);
  // At the screen's corner, so a large window stays on the screen whole.
  Shell("xdotool windowmove " + w.Id() + " 0 0 windowsize " + w.Id() + " " + std::to_string(width) + " " +
        std::to_string(height));
  for (int i = 0; i < 300 && GeometryOf(w.Id()).size != want; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(GeometryOf(w.Id()).size, want);
  // Drawn at that size.
  toolkit::Bitmap shot;
  ASSERT_TRUE(w.Until([&](const toolkit::Bitmap& b) { return b.width == width && b.height == height; }, shot));
}

// A 400-entry manifest at 1024 by 700 and at the least size, moved by the
// wheel and by the keyboard: the columns fit the table (no sideways bar,
// and End takes the highlight to the last column without moving the
// header), and the table shows at least four whole rows.
TEST_F(ResultsEndToEnd, TheTableFitsItsRoomAtTheSmallSizes) {
  const fs::path manifest = home_ / "run" / "m.json";
  WriteLongManifest(manifest, 400);
  ASSERT_NO_FATAL_FAILURE(OpenFromResults(manifest));
  toolkit::Bitmap opened;
  ASSERT_TRUE(window_->Until([](const toolkit::Bitmap& b) { return RowsInked(b, "text.secondary") > 3; }, opened))
      << "the manifest's entries never showed";
  struct Case {
    int w, h;
    const char* name;
  };
  for (const Case c : {Case{1024, 700, "results-long-1024"}, Case{1000, 660, "results-long-least"}}) {
    SCOPED_TRACE(c.name);
    toolkit::Bitmap resized;
    std::string seen;
    ASSERT_TRUE(window_->ResizeTo(c.w, c.h, resized, seen)) << seen;
    // At rest, after two notches of the wheel, with a row chosen by keys,
    // and with End after it; each changes the table, so the frame after it
    // is another.
    toolkit::Bitmap shot = resized, chosen;
    for (const char* how : {"rest", "wheel", "keys", "End"}) {
      const toolkit::Bitmap before = shot;
      if (std::string_view(how) == "wheel") {
        window_->MoveTo(500, 340);
        Shell("xdotool click --window " + window_->Id() + " 5 click --window " + window_->Id() + " 5");
      } else if (std::string_view(how) == "keys") {
        window_->Tap(400, 320);
        window_->Press("Down", 6);
      } else if (std::string_view(how) == "End") {
        window_->Key("End");
      }
      if (std::string_view(how) != "rest") {
        ASSERT_TRUE(window_->Until([&](const toolkit::Bitmap& s) { return Driven::PixelsApart(s, before) > 0; }, shot))
            << how << ": the table never moved";
        Idle(*window_);
      }
      shot = window_->Settled();
      const Area table{250, 270, c.w - 60, 470};
      EXPECT_EQ(SidewaysBarRow(shot, table), -1) << how << ": a sideways bar under columns that fit";
      EXPECT_GE(DamageLines(shot, 305, 420), 4) << how << ": fewer than four rows";
      if (std::string_view(how) == "keys") chosen = shot;
      if (std::string_view(how) == "End") {
        // The header row stands where it stood: "Damage" first, whole.
        const Area header{252, 284, c.w - 70, 304};
        EXPECT_EQ(Inked(shot, "text.secondary", header), Inked(chosen, "text.secondary", header)) << "the header moved";
        Driven::Keep(shot, std::string(c.name) + "-end");
      }
      if (std::string_view(how) == "rest") Driven::Keep(shot, c.name);
    }
    window_->Key("ctrl+Home");
    Idle(*window_);
  }
}

// The vertical bar of the entries table beside the rows, at a window's
// width: in the columns at the table's right.
Thumb ThumbBeside(const toolkit::Bitmap& b, int width, int y0, int y1) {
  return ThumbIn(b, width - 70, width - 20, y0, y1);
}

// A 110,000-entry table at 1024 by 700, at the least size and at 2560 by
// 1440, brought to its end by the bar dragged to the bottom, then by
// Control+End, End and the wheel: each time the same number of whole rows
// shows, the last entry's among them, and no empty slot lies under the last.
TEST_F(ResultsEndToEnd, EveryWayToTheEndOfALongTableShowsItsLastWholeRows) {
  const fs::path manifest = home_ / "run" / "long-manifest.json";
  WriteLongManifest(manifest, 110000);
  ASSERT_NO_FATAL_FAILURE(OpenFromResults(manifest));
  toolkit::Bitmap shot;
  ASSERT_TRUE(window_->Until([](const toolkit::Bitmap& b) { return RowsInked(b, "text.secondary") > 3; }, shot, 180s))
      << "the long manifest's entries never showed";
  constexpr int row = 25;  // a row's height, about
  struct Case {
    int w, h;
    const char* name;
  };
  for (const Case c : {Case{1024, 700, "results-end-1024"}, Case{1000, 660, "results-end-least"},
                       Case{2560, 1440, "results-end-2560"}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(SizeTo(*window_, c.w, c.h));
    shot = window_->Settled();
    const Thumb rest = ThumbBeside(shot, c.w, 300, c.h - 200);
    ASSERT_TRUE(rest.Found()) << "no bar beside the table";
    // The rows shown once the view stands at the end, the bar at its foot.
    const auto atTheEnd = [&](const std::string& way) {
      const toolkit::Bitmap s = window_->Settled();
      const Thumb bar = ThumbBeside(s, c.w, 300, c.h - 200);
      EXPECT_TRUE(bar.Found()) << way;
      const int lines = DamageLines(s, 305, bar.bottom + 1);
      int last = -1;
      for (int y = 305; y <= bar.bottom; ++y) {
        if (Inked(s, "text.primary", {258, y, 420, y + 1}) > 0) last = y;
      }
      EXPECT_GT(last, bar.bottom - row) << way << ": an empty slot under the last row";
      EXPECT_GT(Inked(s, "state.warning", {c.w / 2, bar.bottom - row, bar.x - 4, bar.bottom + 1}), 5)
          << way << ": the last entry is not the last row";
      return lines;
    };
    window_->PressAt(rest.x, rest.Middle());
    window_->MoveTo(rest.x, rest.Middle() + 100);
    window_->MoveTo(rest.x - 40, c.h + 100);
    window_->Release(rest.x - 40, c.h + 100);
    const int dragged = atTheEnd("the bar dragged to the bottom");
    Driven::Keep(window_->Settled(), std::string(c.name) + "-dragged");
    EXPECT_GE(dragged, 4);
    window_->Tap(400, 320);
    window_->Key("ctrl+End");
    EXPECT_EQ(atTheEnd("Control+End"), dragged);
    Driven::Keep(window_->Settled(), std::string(c.name) + "-ctrl-end");
    window_->Key("End");
    EXPECT_EQ(atTheEnd("End"), dragged);
    window_->MoveTo(500, 340);
    Shell("xdotool click --window " + window_->Id() + " 5 click --window " + window_->Id() + " 5");
    EXPECT_EQ(atTheEnd("the wheel"), dragged);
    window_->Key("ctrl+Home");
    window_->Settled();
  }
}

// Files the screen cannot take, at 1024 by 700 and at the least size: a
// response written to version "9.0", a truncated response, one with a row
// answered twice, then a truncated manifest. The step tells it on one line
// (the danger ink stays within one line's height in the band), the table
// keeps its four rows while a manifest is open, and the card tells it.
TEST_F(ResultsEndToEnd, AFileThatCannotBeReadIsToldOnOneLineAndInTheCard) {
  const fs::path manifest = home_ / "run" / "m.json";
  WriteLongManifest(manifest, 400);
  std::string rows;
  for (int r = 1; r <= 400; ++r) rows += std::string(r > 1 ? "," : "") + "{\"row\": " + std::to_string(r) + ", \"verdict\": \"rejected\"}";
  const std::string good = "{\"spec_version\": \"0.2\", \"rows\": [" + rows + "]}\n";
  std::ofstream(home_ / "run" / "v9.json") << "{\"spec_version\": \"9.0\", \"rows\": [" + rows + "]}\n";
  std::ofstream(home_ / "run" / "cut.json") << good.substr(0, good.size() / 2);
  std::ofstream(home_ / "run" / "twice.json")
      << "{\"spec_version\": \"0.2\", \"rows\": [{\"row\": 3, \"verdict\": \"rejected\"}, " + rows + "]}\n";
  const std::string m = ReadAll(manifest);
  std::ofstream(home_ / "run" / "cut-manifest.json") << m.substr(0, m.size() / 2);
  ASSERT_NO_FATAL_FAILURE(OpenFromResults(manifest));
  toolkit::Bitmap shot;
  ASSERT_TRUE(window_->Until([](const toolkit::Bitmap& b) { return RowsInked(b, "text.secondary") > 3; }, shot, 60s));
  struct Case {
    const char* file;
    bool response;
  };
  const Case cases[] = {{"v9.json", true}, {"cut.json", true}, {"twice.json", true}, {"cut-manifest.json", false}};
  for (const Case& f : cases) {
    // From "Open manifest...", the keyboard's place after a reading.
    if (f.response) window_->Key("Tab");
    window_->Key("space");
    TypeIntoDialog(home_ / "run" / f.file);
    ASSERT_TRUE(window_->Until([](const toolkit::Bitmap& b) { return Inked(b, "state.danger", {500, 100, 1000, 200}) > 20; },
                               shot, 30s))
        << f.file << ": the step never told the failure";
    for (const auto& [w, h] : {std::pair{1024, 700}, std::pair{1000, 660}}) {
      SCOPED_TRACE(std::string(f.file) + " at " + std::to_string(w));
      ASSERT_NO_FATAL_FAILURE(SizeTo(*window_, w, h));
      shot = window_->Settled();
      int top = -1, bottom = -1;
      for (int y = 100; y < 220; ++y) {
        if (Inked(shot, "state.danger", {500, y, w, y + 1}) > 0) {
          if (top < 0) top = y;
          bottom = y;
        }
      }
      EXPECT_GE(top, 0);
      EXPECT_LE(bottom - top, 20) << "the step's failure takes more than one line";
      if (f.response) EXPECT_GE(DamageLines(shot, 305, 420), 4) << "the table lost its rows";
      EXPECT_GT(Inked(shot, "state.danger", {252, 420, w - 30, h - 20}), 50) << "the card does not tell it";
      const std::string name = std::string("results-unread-") + (f.response ? f.file : "manifest");
      Driven::Keep(shot, name.substr(0, name.find(".json")) + (w == 1024 ? "-1024" : "-least"));
    }
    ASSERT_NO_FATAL_FAILURE(SizeTo(*window_, 1120, 780));
    if (!f.response) continue;
    window_->Key("shift+Tab");
  }
}

}  // namespace
}  // namespace vesk::guitest
