// The results screen drawn in the real window under Xvfb, in its main
// states, compared with the pictures kept beside this test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "internal/adapter/manifestjson/reader.h"
#include "internal/gui/manifestview/face.h"
#include "internal/gui/manifestview/fixtures_test.h"
#include "internal/gui/screentest/screentest.h"
#include "internal/gui/screentest/shot.h"
#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/gui/toolkit/text.h"

namespace vesk::manifestview {
namespace {

using fixtures::English;

struct Shots : ::testing::Test {
  fixtures::Files files;
  screentest::FakeClipboard clipboard;
  std::shared_ptr<screentest::FakePickerOf<pick::Picker, pick::Ask, pick::Answer>> picker =
      std::make_shared<screentest::FakePickerOf<pick::Picker, pick::Ask, pick::Answer>>();
  // One window for every picture: the display is opened once.
  static inline std::unique_ptr<screentest::Shooter> shooter;
  std::shared_ptr<Face> face;

  static void TearDownTestSuite() { shooter.reset(); }

  void SetUp() override {
    files.manifests["/home/ala/shop/expectation-manifest.json"] = fixtures::ShopManifest();
    files.responses["/home/ala/shop/app-response.json"] =
        fixtures::Replies({{2, "rejected"}, {3, "accepted"}, {5, "accepted"}, {7, "rejected"}, {9, "rejected"},
                           {11, "accepted"}, {1, "accepted"}, {4, "accepted"}});
    if (!shooter) {
      auto opened = screentest::Shooter::Open({1180, 860});
      ASSERT_TRUE(opened) << opened.error().Text();
      shooter = std::move(*opened);
    }
    if (shooter->Scale() != 1) GTEST_SKIP() << "the references are drawn at scale 1";
    face = NewWith(English(), picker, files.Read(), background::ReadHere, &clipboard);
    shooter->Show(face->Content());
  }

  void TearDown() override {
    if (shooter) shooter->Show(toolkit::NewStack({}));
  }

  void Expect(const std::string& name) {
    auto picture = shooter->Take();
    ASSERT_TRUE(picture) << picture.error().Text();
    EXPECT_EQ(screentest::LikeReference(*picture, "testdata/" + name + ".png", "VESK_RESULTS_SHOT_WRITE",
                                        "vesk-results-" + name + ".png"),
              "");
  }
};

TEST_F(Shots, NothingOpen) { Expect("empty"); }

TEST_F(Shots, AManifestOpenWithAnEntryChosen) {
  face->Presenter()->ReadManifest("/home/ala/shop/expectation-manifest.json");
  ASSERT_TRUE(face->Table());
  face->Table()->Select({2, 0});
  Expect("opened");
}

TEST_F(Shots, AResponseCompared) {
  face->Presenter()->ReadManifest("/home/ala/shop/expectation-manifest.json");
  face->Presenter()->ReadResponse("/home/ala/shop/app-response.json");
  ASSERT_TRUE(face->Table());
  face->Table()->Select({1, 3});
  Expect("compared");
}

TEST_F(Shots, AFailedReadAfterAGoodOne) {
  face->Presenter()->ReadManifest("/home/ala/shop/expectation-manifest.json");
  face->Presenter()->ReadManifest("/home/ala/shop/notes.json");
  Expect("unread");
}


// A response of a later major version and a truncated manifest, where the
// screen beside the sidebar is as large as at 1024 by 700 and at the least
// size: the step keeps one line, cut, the table its least rows, and the card
// the whole reason.
struct FailedShots : Shots {
  const std::string response = "/home/ala/shop/answers-written-by-a-much-newer-build.json";
  const std::string manifest = "/home/ala/shop/expectation-manifest-cut-short.json";
  void SetUp() override {
    Shots::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    files.failing.emplace(
        response,
        fault::New(fault::Kind::Config,
                   response + " is written to version 9.0 of the response format, and this build speaks 0.2. A "
                              "different major version is one where what a field means has changed, so a comparison "
                              "against it would be a verdict on your application drawn from a document this build "
                              "cannot read")
            .DoInstead("write the record to a version this build speaks, or use a build that speaks the one it is "
                       "written to"));
    files.failing.emplace(manifest, fault::New(fault::Kind::Config,
                                               manifest + " is not a manifest this build can read. It has to be the "
                                                          "JSON manifest a run wrote, rather than one of the forms "
                                                          "exported beside it: line 14, column 182: the text ends "
                                                          "before the value does"));
  }
  void TearDown() override {
    if (shooter) shooter->Resize({1180, 860});
    Shots::TearDown();
  }
  void ExpectAt(toolkit::Size size, bool failedResponse, const std::string& name) {
    shooter->Resize(size);
    face->Presenter()->ReadManifest("/home/ala/shop/expectation-manifest.json");
    if (failedResponse) {
      face->Presenter()->ReadResponse(response);
    } else {
      face->Presenter()->ReadManifest(manifest);
    }
    Expect(name);
  }
};

TEST_F(FailedShots, AResponseOfALaterVersionAt1024) { ExpectAt({804, 700}, true, "unread-response-1024"); }
TEST_F(FailedShots, AResponseOfALaterVersionAtTheLeastSize) { ExpectAt({780, 660}, true, "unread-response-least"); }
TEST_F(FailedShots, ATruncatedManifestAtTheLeastSize) { ExpectAt({780, 660}, false, "unread-manifest-least"); }

// An entry chosen where the screen beside the sidebar is as large as at the
// least size and at 1024 by 700: the card shows its every line under the
// table's least rows.
struct ChosenShots : Shots {
  void TearDown() override {
    if (shooter) shooter->Resize({1180, 860});
    Shots::TearDown();
  }
  void ExpectAt(toolkit::Size size, const std::string& name) {
    shooter->Resize(size);
    face->Presenter()->ReadManifest("/home/ala/shop/expectation-manifest.json");
    ASSERT_TRUE(face->Table());
    face->Table()->Select({3, 3});
    Expect(name);
  }
};

TEST_F(ChosenShots, AtTheLeastSize) { ExpectAt({780, 660}, "chosen-least"); }
TEST_F(ChosenShots, At1024) { ExpectAt({804, 700}, "chosen-1024"); }

TEST_F(Shots, TheRunCard) {
  face->Presenter()->ReadManifest("/home/ala/shop/expectation-manifest.json");
  face->Presenter()->Toggle(cardRun);
  Expect("run");
}

TEST_F(Shots, TheLimitsCard) {
  face->Presenter()->ReadManifest("/home/ala/shop/expectation-manifest.json");
  face->Presenter()->ReadResponse("/home/ala/shop/app-response.json");
  face->Presenter()->Toggle(cardLimits);
  Expect("limits");
}

TEST_F(Shots, TheUnansweredCard) {
  face->Presenter()->ReadManifest("/home/ala/shop/expectation-manifest.json");
  face->Presenter()->ReadResponse("/home/ala/shop/app-response.json");
  face->Presenter()->Toggle(cardUnanswered);
  Expect("unanswered");
}

TEST_F(Shots, TheFormatCard) {
  face->Presenter()->ReadManifest("/home/ala/shop/expectation-manifest.json");
  face->Presenter()->Toggle(cardFormat);
  Expect("format");
}

TEST_F(Shots, AChoiceThatListsNothing) {
  face->Presenter()->ReadManifest("/home/ala/shop/expectation-manifest.json");
  face->Presenter()->ReadResponse("/home/ala/shop/app-response.json");
  face->Presenter()->ShowOnly(ShowNotSettled);
  Expect("nothing-listed");
}

// The manifest the names-and-unicode example writes ("vesk generate
// examples/names-and-unicode.yaml"): its values in Japanese, modifier letters
// and emoji are drawn from the Noto faces the set-up installs, named here so
// that no other installed face changes the pictures; U+A7F2 and U+A7F3 are in
// none of them and show as their notation.
struct UnicodeShots : Shots {
  void SetUp() override {
    Shots::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string noto = "/usr/share/fonts/";
    shooter->App().GetDriver().Text().SetFallbacks(toolkit::FileFallbacks({
        {noto + "truetype/noto/NotoColorEmoji.ttf", 0},
        {noto + "opentype/noto/NotoSansCJK-Regular.ttc", 0},
        {noto + "opentype/noto/NotoSansCJK-Bold.ttc", 0},
        {noto + "truetype/noto/NotoSans-Regular.ttf", 0},
        {noto + "truetype/noto/NotoSansMono-Regular.ttf", 0},
    }));
    auto m = manifestjson::Load("testdata/names-and-unicode-manifest.json");
    ASSERT_TRUE(m) << m.error().Text();
    files.manifests["/home/ala/names/expectation-manifest.json"] = *m;
  }
  void TearDown() override {
    if (shooter) shooter->App().GetDriver().Text().SetFallbacks(toolkit::SystemFallbacks());
    Shots::TearDown();
  }
  // The detail card of the defect at that row of the data.
  void ExpectRow(int row) {
    face->Presenter()->ReadManifest("/home/ala/names/expectation-manifest.json");
    ASSERT_TRUE(face->Table());
    auto m = manifestjson::Load("testdata/names-and-unicode-manifest.json");
    const auto defects = m->Defects();
    int position = -1;
    for (std::size_t i = 0; i < defects.size(); ++i) {
      if (defects[i].Location.Row == row) position = static_cast<int>(i);
    }
    ASSERT_GE(position, 0) << row;
    face->Table()->Select({position, 0});
    Expect("names-row-" + std::to_string(row));
  }
};

TEST_F(UnicodeShots, Row1WrittenInJapanese) { ExpectRow(1); }
TEST_F(UnicodeShots, Row7InModifierLetters) { ExpectRow(7); }
TEST_F(UnicodeShots, Row36WithAnEmoji) { ExpectRow(36); }
TEST_F(UnicodeShots, Row54WithAJoinedEmojiFamily) { ExpectRow(54); }
TEST_F(UnicodeShots, Row72InModifierLetters) { ExpectRow(72); }

}  // namespace
}  // namespace vesk::manifestview
