// The take screen in the real window, driven from the keyboard: a CSV file
// opened through the file dialog by a typed path, kinds and settings chosen,
// the file damaged; what the window wrote is compared with what the console
// writes for the same file and settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "cmd/vesk-gui/drive_test.h"
#include "internal/gui/paint/icon.h"

namespace vesk::guitest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Twelve records: enough values for each column's numbering scheme to be
// recognised, so damage to values has something to work with.
constexpr std::string_view kNumbers =
    "card,aba,isbn\n"
    "4242424242424242,015363538,9786885595008\n"
    "371449635398431,053378899,9786844857055\n"
    "3530111333300000,066612487,9786851738057\n"
    "371449635398431,052111552,9786784818048\n"
    "371449635398431,136305307,9786760982060\n"
    "6011111111111117,098561467,9786798016881\n"
    "3530111333300000,034933318,9786912808460\n"
    "4242424242424242,086562766,9786910603142\n"
    "4111111111111111,111888920,9786734787721\n"
    "6011111111111117,044716279,9786957349034\n"
    "378282246310005,073152257,9786914019321\n"
    "378282246310005,080723844,9786940711282\n";

void Write(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string WithoutTimeStamp(const std::string& manifest) {
  static const std::regex stamp(R"("generated_at": "[^"]*")");
  return std::regex_replace(manifest, stamp, R"("generated_at": "")");
}

class TakeEndToEnd : public OneWindow {
 protected:
  TakeEndToEnd() : OneWindow("vesk-take-e2e") {}
  void SetUp() override {
    OneWindow::SetUp();
    fs::create_directories(home_ / "data");
  }

  // The window on the take screen, the keyboard on its sidebar row.
  void OpenTake() {
    window_ = Driven::Start(home_);
    ASSERT_TRUE(window_) << "no window appeared";
    // Tab to the second sidebar row, "Damage a file", and open it.
    window_->Press("Tab", 2);
    window_->Key("space");
    toolkit::Bitmap shot;
    ASSERT_TRUE(window_->Until([](const toolkit::Bitmap& b) { return b.width > 0; }, shot));
    window_->Settled();
    // The screen fits the window at its opening size: it does not widen it.
    EXPECT_EQ(GeometryOf(window_->Id()).size, "1120x780");
  }

  // From the sidebar row: Choose a file, then the path typed into the
  // dialog's location field.
  void ChooseFile(const fs::path& file) {
    window_->Press("Tab", 5);
    window_->Key("space");
    // The dialog opens with the keyboard in its location field.
    Idle(*window_);
    window_->AnswerDialog(file);
    window_->Settled();
  }

  // Once the chosen file is open, with no kind ticked: four Tabs from
  // "Choose a file" reach "Value meaning (L3)", and Space ticks it.
  void TickValueMeaning();
};

// Regions of the 1120 by 780 window on this screen, for the pixel checks.
struct Area {
  int x0, y0, x1, y1;
};
constexpr Area kCard{750, 150, 1110, 470};      // the plan or result card
constexpr Area kFacts{390, 160, 730, 190};      // the facts beside "Choose a file"
constexpr Area kAction{250, 660, 400, 705};     // the Damage button

// Pixels of the token's colour, give or take the blending of an edge.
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

void TakeEndToEnd::TickValueMeaning() {
  toolkit::Bitmap shot;
  ASSERT_TRUE(window_->Until([](const toolkit::Bitmap& b) { return Inked(b, "state.warning", kCard) > 5; }, shot, kPatience))
      << "the refusal never showed";
  Idle(*window_);
  window_->Press("Tab", 4);
  window_->Key("space");
  ASSERT_TRUE(window_->Until([](const toolkit::Bitmap& b) { return Inked(b, "fill.primary", kAction) > 2000; }, shot, kPatience))
      << "Damage never became usable";
}

// The file damaged from the window and by the console with the same
// settings: the damaged copy and the manifest agree byte for byte, the
// manifest's time stamp aside, and the window writes nothing else.
TEST_F(TakeEndToEnd, DamagesAChosenFileAsTheConsoleDoes) {
  const fs::path csv = home_ / "data" / "nums.csv";
  Write(csv, kNumbers);
  OpenTake();
  Driven::Keep(window_->Settled(), "take-empty");
  ChooseFile(csv);
  toolkit::Bitmap shot;
  // Open, no kind ticked: the card is the refusal, marked as a warning, and
  // Damage stays disabled.
  ASSERT_TRUE(window_->Until([](const toolkit::Bitmap& b) { return Inked(b, "state.warning", kCard) > 5; }, shot, kPatience))
      << "the refusal never showed";
  shot = window_->Settled();
  EXPECT_EQ(Inked(shot, "fill.primary", kAction), 0);
  Driven::Keep(shot, "take-opened-refused");

  // The keyboard came back to "Choose a file"; four Tabs reach the box of
  // "Value meaning (L3)", Space ticks it, and the plan replaces the refusal.
  window_->Press("Tab", 4);
  window_->Key("space");
  ASSERT_TRUE(window_->Until([](const toolkit::Bitmap& b) { return Inked(b, "fill.primary", kAction) > 2000; }, shot, kPatience))
      << "Damage never became usable";
  shot = window_->Settled();
  EXPECT_EQ(Inked(shot, "state.warning", kCard), 0);
  Driven::Keep(shot, "take-plan");

  // Nine Tabs on: the rest of the kinds, More options, the folder field,
  // Choose..., the replace box, and Damage.
  window_->Press("Tab", 9);
  window_->Key("space");
  const fs::path damaged = home_ / "data" / "nums.corrupted.csv";
  const fs::path manifest = home_ / "data" / "expectation-manifest.json";
  ASSERT_TRUE(window_->Until([&](const toolkit::Bitmap&) { return fs::exists(damaged) && fs::exists(manifest); }, shot,
                             kPatience))
      << "the run wrote nothing";
  // The account of the run replaces the plan once the run has ended.
  ASSERT_TRUE(window_->Until([](const toolkit::Bitmap& b) { return Inked(b, "fill.primary", kAction) > 2000; }, shot, kPatience));
  Driven::Keep(window_->Settled(), "take-done");
  EXPECT_EQ(NamesIn(home_ / "data"), (std::vector<std::string>{"expectation-manifest.json", "nums.corrupted.csv", "nums.csv"}));
  EXPECT_EQ(ReadAll(csv), kNumbers) << "the chosen file was changed";

  // The console, with the settings the screen showed: L3 ticked, the rest
  // at their start values.
  const fs::path cli = home_ / "cli";
  for (const Console& c : Consoles()) {
    SCOPED_TRACE(c.name);
    fs::remove_all(cli);
    fs::create_directories(cli);
    const Ran said = c.Run({"corrupt", "--layers", "L3", "--rows", "5%", "--per-row", "exactly_one", "--delimiter", ",",
                            "--locale", "en-US", "--seed", "0", "--out", c.Path(cli), c.Path(csv)});
    ASSERT_TRUE(fs::exists(cli / "nums.corrupted.csv")) << said.out << said.err;
    EXPECT_EQ(ReadAll(damaged), ReadAll(cli / "nums.corrupted.csv"));
    const std::string ours = AsTheConsoleNames(ReadAll(manifest), c, {csv});
    EXPECT_EQ(WithoutTimeStamp(ours), WithoutTimeStamp(ReadAll(cli / "expectation-manifest.json")));
    EXPECT_NE(WithoutTimeStamp(ours), ours) << "no time stamp found to set aside";
  }
  EXPECT_NE(ReadAll(damaged), kNumbers) << "nothing was damaged";
}

// Settings changed from the keyboard under More options: each change reads
// or plans again, and the keyboard stays where it was, so a fixed count of
// Tabs still reaches Damage. Every file written, the extra manifest form
// too, agrees with the console's for the same settings.
TEST_F(TakeEndToEnd, DamagesWithSettingsChosenByKeyboard) {
  const fs::path csv = home_ / "data" / "nums.csv";
  Write(csv, kNumbers);
  OpenTake();
  ChooseFile(csv);
  toolkit::Bitmap shot;
  // "Value meaning (L3)", then past the four kinds after it to More options.
  ASSERT_NO_FATAL_FAILURE(TickValueMeaning());
  Idle(*window_);
  window_->Press("Tab", 5);
  window_->Key("space");
  Idle(*window_);
  // The share, typed over its start value.
  window_->Key("Tab");
  ASSERT_EQ(window_->Enter("100%"), "100%");
  Idle(*window_);
  // Past the per-row chooser to the seed, typed over its start value.
  window_->Press("Tab", 2);
  ASSERT_EQ(window_->Enter("e2e"), "e2e");
  Idle(*window_);
  // Exclude, delimiter, locale, then the manifest form: "markdown" is the
  // fourth choice after "none".
  window_->Press("Tab", 4);
  window_->Key("Down");
  Idle(*window_);
  window_->Press("Down", 3);
  window_->Key("Return");
  Idle(*window_);
  // The folder field, Choose..., the replace box, and Damage.
  window_->Press("Tab", 4);
  window_->Key("space");
  const fs::path damaged = home_ / "data" / "nums.corrupted.csv";
  const fs::path manifest = home_ / "data" / "expectation-manifest.json";
  ASSERT_TRUE(window_->Until([&](const toolkit::Bitmap&) { return fs::exists(damaged) && fs::exists(manifest) &&
                                                                   NamesIn(home_ / "data").size() == 4; },
                             shot, kPatience))
      << "the run did not write the three files";
  Driven::Keep(Idle(*window_), "take-done-options");
  EXPECT_EQ(ReadAll(csv), kNumbers) << "the chosen file was changed";

  std::vector<std::string> ours = NamesIn(home_ / "data");
  ours.erase(std::find(ours.begin(), ours.end(), "nums.csv"));
  const fs::path cli = home_ / "cli";
  for (const Console& c : Consoles()) {
    SCOPED_TRACE(c.name);
    fs::remove_all(cli);
    fs::create_directories(cli);
    const Ran said = c.Run({"corrupt", "--layers", "L3", "--rows", "100%", "--per-row", "exactly_one", "--delimiter",
                            ",", "--locale", "en-US", "--seed", "e2e", "--manifest", "markdown", "--out", c.Path(cli),
                            c.Path(csv)});
    ASSERT_EQ(ours, NamesIn(cli)) << said.out << said.err;
    for (const auto& name : ours) {
      EXPECT_EQ(WithoutTimeStamp(AsTheConsoleNames(ReadAll(home_ / "data" / name), c, {csv})),
                WithoutTimeStamp(ReadAll(cli / name)))
          << name;
    }
  }
  EXPECT_NE(ReadAll(damaged), kNumbers) << "nothing was damaged";
}

// A file with a header and no records cannot be opened: the facts line names
// it in the danger colour, and nothing is written beside it.
TEST_F(TakeEndToEnd, RefusesAFileWithNoRecords) {
  const fs::path csv = home_ / "data" / "header-only.csv";
  Write(csv, "card,aba,isbn\n");
  OpenTake();
  ChooseFile(csv);
  toolkit::Bitmap shot;
  ASSERT_TRUE(window_->Until([](const toolkit::Bitmap& b) { return Inked(b, "state.danger", kFacts) > 5; }, shot, kPatience))
      << "the file was not said to be unreadable";
  shot = window_->Settled();
  EXPECT_EQ(Inked(shot, "fill.primary", kAction), 0);
  Driven::Keep(shot, "take-unreadable");
  EXPECT_EQ(NamesIn(home_ / "data"), (std::vector<std::string>{"header-only.csv"}));
}

// A file that grows after it was opened is read again when Damage is
// pressed: the facts line and the card count the records it holds now, and
// the copy holds them all, with no refusal on the way.
TEST_F(TakeEndToEnd, AFileThatGrewIsReadAgainWhenDamageIsPressed) {
  const fs::path csv = home_ / "data" / "nums.csv";
  std::string lines[16];
  size_t n = 0;
  {
    std::istringstream in{std::string(kNumbers)};
    while (n < 16 && std::getline(in, lines[n])) ++n;
  }
  const std::string three = lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3] + "\n";
  Write(csv, three);
  OpenTake();
  ChooseFile(csv);
  ASSERT_NO_FATAL_FAILURE(TickValueMeaning());
  Driven::Keep(window_->Settled(), "take-grew-before");
  // Two more records arrive, and Damage is pressed.
  std::ofstream(csv, std::ios::binary | std::ios::app) << lines[4] << "\n" << lines[5] << "\n";
  window_->Press("Tab", 9);
  window_->Key("space");
  const fs::path damaged = home_ / "data" / "nums.corrupted.csv";
  toolkit::Bitmap shot;
  ASSERT_TRUE(window_->Until([&](const toolkit::Bitmap&) { return fs::exists(damaged); }, shot, kPatience))
      << "the run wrote nothing";
  ASSERT_TRUE(window_->Until([](const toolkit::Bitmap& b) { return Inked(b, "fill.primary", kAction) > 2000; }, shot, kPatience));
  Driven::Keep(window_->Settled(), "take-grew-written");
  std::istringstream copy(ReadAll(damaged));
  std::string line;
  size_t records = 0;
  while (std::getline(copy, line)) ++records;
  EXPECT_EQ(records, 6u) << "the header and five records";
  EXPECT_EQ(NamesIn(home_ / "data"), (std::vector<std::string>{"expectation-manifest.json", "nums.corrupted.csv", "nums.csv"}));
}

}  // namespace
}  // namespace vesk::guitest
