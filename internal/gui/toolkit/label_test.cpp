#include "internal/gui/toolkit/label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/gui/toolkit/headless.h"
#include "internal/gui/toolkit/layout.h"
#include "internal/gui/toolkit/scroll.h"

namespace vesk::toolkit {
namespace {

constexpr TextStyle Mono{false, false, true, false};

class LabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto h = NewHeadless("dev.halvex.vesk", {600, 400});
    ASSERT_TRUE(h) << h.error().Text();
    headless = std::move(*h);
    advance = MeasureText("M", CurrentTheme().SizeOf(SizeText), Mono).width;
    ASSERT_GT(advance, 0);
  }
  // A monospaced label with room for ten and a half characters.
  std::shared_ptr<Label> Placed(const std::string& words) {
    auto l = std::make_shared<Label>(words);
    l->SetStyle(Mono);
    headless.window->SetContent(NewWithoutLayout({l}));
    l->Resize({advance * 10.5f, 200});
    return l;
  }
  static std::vector<std::string> LinesOf(const RichText& r) {
    std::vector<std::string> out;
    for (const auto& line : r.Lines()) {
      std::string s;
      for (const auto& p : line.pieces) s += p.text;
      while (!s.empty() && s.back() == ' ') s.pop_back();
      out.push_back(s);
    }
    return out;
  }
  std::vector<RecordingSurface::Op> Texts() {
    RecordingSurface s;
    EXPECT_TRUE(headless.window->Draw(s));
    std::vector<RecordingSurface::Op> out;
    for (auto& op : s.ops) {
      if (op.kind == RecordingSurface::Kind::Text) out.push_back(op);
    }
    return out;
  }

  Headless headless;
  float advance = 0;
};

TEST_F(LabelTest, WrapsAtWordsOrAnywhere) {
  struct Case {
    const char* text;
    Wrapping wrapping;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"the quick brown fox jumps", Wrapping::Word, {"the quick", "brown fox", "jumps"}},
      // A word wider than the line is cut inside it.
      {"abcdefghijklmnop", Wrapping::Word, {"abcdefghij", "klmnop"}},
      {"abc defghijkl", Wrapping::Word, {"abc", "defghijkl"}},
      {"abc defghijkl", Wrapping::Break, {"abc defghi", "jkl"}},
      // Spaces hang past the edge rather than starting a line.
      {"ab          cd", Wrapping::Word, {"ab", "cd"}},
      {"one\ntwo three", Wrapping::Word, {"one", "two three"}},
      {"one\r\n\ntwo", Wrapping::Word, {"one", "", "two"}},
      {"ąęółżźćńąęółż x", Wrapping::Word, {"ąęółżźćńąę", "ółż x"}},
      {"", Wrapping::Word, {""}},
      {"the quick brown fox jumps", Wrapping::Off, {"the quick brown fox jumps"}},
  };
  for (const auto& c : cases) {
    auto l = Placed(c.text);
    l->SetWrapping(c.wrapping);
    EXPECT_EQ(LinesOf(*l->Rich()), c.lines) << c.text;
    const float line = l->Rich()->Lines().front().height;
    EXPECT_FLOAT_EQ(l->MinSize().height, line * static_cast<float>(c.lines.size())) << c.text;
  }
}

TEST_F(LabelTest, CutsOneLineWithAnEllipsis) {
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"the quick brown fox", "the quick…"},
      {"zażółć gęślą jaźń", "zażółć gę…"},
      {"exactly10!", "exactly10!"},  // fits: not cut
      {"short", "short"},
      {"", ""},
      // A character no face has is its notation, nine columns wide, and is
      // kept or cut whole.
      {"ab\U000E0080cd", "ab…"},
      {"\U000E0080x", "\U000E0080x"},
      {"\U000E0080xy", "\U000E0080…"},
  };
  for (const auto& c : cases) {
    auto l = Placed(c.text);
    l->SetTruncation(Truncation::Ellipsis);
    l->SetWrapping(Wrapping::Word);  // a cut label does not wrap
    ASSERT_EQ(l->Rich()->Lines().size(), 1u) << c.text;
    EXPECT_EQ(LinesOf(*l->Rich()).front(), c.shown) << c.text;
    EXPECT_LE(l->Rich()->Lines().front().width, advance * 10.5f) << c.text;
  }
}

TEST_F(LabelTest, LeastSizeFollowsHowTheTextBreaks) {
  auto l = Placed("a longer word");
  EXPECT_FLOAT_EQ(l->MinSize().width, advance * 13);
  l->SetWrapping(Wrapping::Word);
  EXPECT_FLOAT_EQ(l->MinSize().width, advance * 6);  // "longer"
  l->SetWrapping(Wrapping::Break);
  EXPECT_FLOAT_EQ(l->MinSize().width, advance);
  l->SetWrapping(Wrapping::Off);
  l->SetTruncation(Truncation::Ellipsis);
  EXPECT_FLOAT_EQ(l->MinSize().width, MeasureText("…", CurrentTheme().SizeOf(SizeText), Mono).width);
}

TEST_F(LabelTest, AlignmentStyleAndImportanceColours) {
  const struct {
    Importance importance;
    std::string_view color;
  } colours[] = {
      {Importance::Low, ColorDisabled},     {Importance::Medium, ColorForeground}, {Importance::High, ColorPrimary},
      {Importance::Success, ColorSuccess},  {Importance::Warning, ColorWarning},   {Importance::Danger, ColorError},
  };
  auto l = Placed("abc");
  for (const auto& c : colours) {
    l->SetImportance(c.importance);
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].color, CurrentTheme().ColorOf(c.color, Variant::Dark)) << c.color;
  }
  const struct {
    Alignment alignment;
    float x;
  } places[] = {{Alignment::Leading, 0}, {Alignment::Center, advance * 3.75f}, {Alignment::Trailing, advance * 7.5f}};
  for (const auto& p : places) {
    l->SetAlignment(p.alignment);
    EXPECT_NEAR(Texts().at(0).rect.x, p.x, 0.01) << static_cast<int>(p.alignment);
  }
  l->SetStyle({true, false, false, false});
  EXPECT_EQ(Texts().at(0).font, CurrentTheme().Font({true, false, false, false}).name);
}

TEST_F(LabelTest, RichTextSegmentsKeepTheirOwnLookAndAreReplaceable) {
  SegmentStyle bold, code, link;
  bold.text_style.bold = true;
  code.text_style.monospace = true;
  link.underline = true;
  link.color_name = std::string(ColorPrimary);
  auto r = std::make_shared<RichText>(std::vector<TextSegment>{
      {"plain ", {}}, {"bo", bold}, {"ld", code}, {" link", link}});
  headless.window->SetContent(NewWithoutLayout({r}));
  r->Resize({400, 100});
  RecordingSurface s;
  ASSERT_TRUE(headless.window->Draw(s));
  std::vector<std::string> fonts, words;
  int underlines = 0;
  for (const auto& op : s.ops) {
    if (op.kind == RecordingSurface::Kind::Text) {
      fonts.push_back(op.font);
      words.push_back(op.text);
    }
    if (op.kind == RecordingSurface::Kind::Rect && op.rect.height == 1 &&
        op.color == CurrentTheme().ColorOf(ColorPrimary, Variant::Dark)) {
      ++underlines;
    }
  }
  EXPECT_EQ(words, (std::vector<std::string>{"plain ", "bo", "ld", " link"}));
  EXPECT_EQ(fonts, (std::vector<std::string>{CurrentTheme().Font({}).name, CurrentTheme().Font(bold.text_style).name,
                                             CurrentTheme().Font(code.text_style).name, CurrentTheme().Font({}).name}));
  EXPECT_EQ(underlines, 1);

  // A word that runs over two segments wraps as one.
  const float plain = MeasureText("plain ", CurrentTheme().SizeOf(SizeText), {}).width;
  r->SetWrapping(Wrapping::Word);
  r->Resize({plain + 4, 100});
  EXPECT_EQ(LinesOf(*r), (std::vector<std::string>{"plain", "bold", "link"}));

  r->SetSegments({{"new", {}}});
  EXPECT_EQ(r->String(), "new");
  EXPECT_EQ(LinesOf(*r), (std::vector<std::string>{"new"}));
}

// A line of several segments is one paragraph in the bidirectional order:
// a right-to-left sentence keeps its bold or linked word where it is read,
// each stretch drawn in its own segment's look, from the left.
TEST_F(LabelTest, ALineOfSegmentsIsOrderedAsOneParagraph) {
  SegmentStyle bold, link;
  bold.text_style.bold = true;
  link.underline = true;
  const std::string regular = CurrentTheme().Font({}).name, heavy = CurrentTheme().Font(bold.text_style).name;
  struct Drawn {
    std::string text;
    std::string font;
  };
  struct Case {
    const char* what;
    std::vector<TextSegment> segments;
    std::vector<Drawn> drawn;  // from the left
  };
  const std::string shalom = "\u05e9\u05dc\u05d5\u05dd", olam = "\u05e2\u05d5\u05dc\u05dd", yafe = "\u05d9\u05e4\u05d4",
                    room = "\u05d7\u05d3\u05e8";
  const Case cases[] = {
      {"a bold word inside a Hebrew sentence",
       {{shalom + " ", {}}, {olam, bold}, {" " + yafe, {}}},
       {{" " + yafe, regular}, {olam, heavy}, {shalom + " ", regular}}},
      {"a Latin link inside a Hebrew sentence",
       {{shalom + " ", {}}, {"abc", link}, {" " + olam, {}}},
       {{" " + olam, regular}, {"abc", regular}, {shalom + " ", regular}}},
      {"a bold Hebrew word inside a Latin sentence",
       {{"room ", {}}, {room, bold}, {" ok", {}}},
       {{"room ", regular}, {room, heavy}, {" ok", regular}}},
      // Digits after a right-to-left word go with it, the space between too.
      {"digits after a bold Hebrew word in a Latin sentence",
       {{"room ", {}}, {room, bold}, {" 12", {}}},
       {{"room ", regular}, {"12", regular}, {" ", regular}, {room, heavy}}},
      {"digits of their own segment after a Hebrew word",
       {{room + " ", {}}, {"12", bold}},
       {{"12", heavy}, {room + " ", regular}}},
      {"a dash between two Hebrew words",
       {{shalom, {}}, {" -- ", bold}, {olam, {}}},
       {{olam, regular}, {" ", heavy}, {"-", heavy}, {"-", heavy}, {" ", heavy}, {shalom, regular}}},
      {"two Hebrew segments in a Latin sentence",
       {{"see ", {}}, {shalom + " ", bold}, {olam, {}}, {" now", {}}},
       {{"see ", regular}, {olam, regular}, {shalom + " ", heavy}, {" now", regular}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = std::make_shared<RichText>(c.segments);
    headless.window->SetContent(NewWithoutLayout({r}));
    r->Resize({500, 100});
    const auto ops = Texts();
    ASSERT_EQ(ops.size(), c.drawn.size());
    for (std::size_t k = 0; k < ops.size(); ++k) {
      EXPECT_EQ(ops[k].text, c.drawn[k].text) << k;
      EXPECT_EQ(ops[k].font, c.drawn[k].font) << k;
      if (k > 0) EXPECT_GT(ops[k].rect.x, ops[k - 1].rect.x) << k;
    }
    // Drawn side by side: the last ends where the line does.
    const auto& last = ops.back();
    const TextStyle style = last.font == heavy ? bold.text_style : TextStyle{};
    EXPECT_NEAR(last.rect.x + MeasureText(last.text, last.size, style).width, r->Lines().front().width, 0.5);
  }
}

TEST_F(LabelTest, SeparatorIsOnePixelInTheSeparatorColour) {
  auto sep = std::make_shared<Separator>();
  EXPECT_EQ(sep->MinSize(), (Size{1, 1}));
  headless.window->SetContent(NewVBox({sep, NewSpacer()}));
  RecordingSurface s;
  ASSERT_TRUE(headless.window->Draw(s));
  ASSERT_GE(s.ops.size(), 2u);
  EXPECT_EQ(s.ops[1].rect, (Rect{0, 0, 600, 1}));
  EXPECT_EQ(s.ops[1].color, CurrentTheme().ColorOf(ColorSeparator, Variant::Dark));
}

}  // namespace
}  // namespace vesk::toolkit

namespace vesk::toolkit {
namespace {

// A monospaced one-line text of the words, cut or whole.
std::shared_ptr<Text> MonoText(const std::string& words, bool cut) {
  auto t = std::make_shared<Text>(words, Color{255, 255, 255, 255});
  t->style = Mono;
  t->cut = cut;
  return t;
}

// A name of any length in a row of texts: the row asks only for what it
// cannot do without, and given less than the whole the name is cut with "…"
// while the words after it stay whole and follow it.
TEST_F(LabelTest, ACutTextInARowGivesWayBeforeTheWordsBesideIt) {
  const std::string name(420, 'n');
  auto cut = MonoText(name, true);
  auto counts = MonoText("3 rows", false);
  auto row = NewHBox({cut, counts});
  headless.window->SetContent(NewWithoutLayout({row}));
  const float a = advance;
  EXPECT_LT(row->MinSize().width, 8 * a) << "the row asks for the name whole";
  EXPECT_NEAR(row->NaturalSize().width, 426 * a, 1);
  struct Case {
    float width;
    size_t kept;  // characters of the name before "…"; all when it fits
  };
  for (const Case& c : std::vector<Case>{{30.5f * a, 23}, {426 * a, 420}, {500 * a, 420}, {7.5f * a, 0}}) {
    row->Resize({c.width, 20});
    const std::string want = c.kept == name.size() ? name : name.substr(0, c.kept) + "\u2026";
    EXPECT_EQ(cut->Shown(), want) << c.width / a;
    EXPECT_NEAR(counts->GetSize().width, 6 * a, 0.5) << c.width / a;
    EXPECT_NEAR(counts->Position().x, cut->GetSize().width, 0.01) << c.width / a;
  }
  // What is drawn is what is shown.
  row->Resize({30.5f * a, 20});
  const auto texts = Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, name.substr(0, 23) + "\u2026");
  EXPECT_EQ(texts[1].text, "3 rows");
}

// A border's left edge that holds a cut name grows into the room the middle
// leaves, so a name leads its row at full length where it fits.
TEST_F(LabelTest, ACutTextAtABordersEdgeTakesWhatTheMiddleLeaves) {
  auto cut = MonoText(std::string(40, 'x'), true);
  auto rest = MonoText("rest", false);
  auto border = NewBorder(nullptr, nullptr, cut, nullptr, {rest});
  headless.window->SetContent(NewWithoutLayout({border}));
  border->Resize({100 * advance, 20});
  EXPECT_NEAR(cut->GetSize().width, 40 * advance, 0.5);
  border->Resize({20 * advance, 20});
  EXPECT_NEAR(cut->GetSize().width, 16 * advance, 0.5);
  EXPECT_EQ(cut->Shown(), std::string(15, 'x') + "\u2026");
}

// A paragraph that wraps learns its height from the width it is given: a
// column and a scroll area place what follows it below all its lines, the
// first time they are laid out.
TEST_F(LabelTest, AWrappedParagraphGetsTheHeightOfAllItsLinesAtOnce) {
  auto para = std::make_shared<Label>("one two three four five six seven eight nine ten");
  para->SetStyle(Mono);
  para->SetWrapping(Wrapping::Word);
  auto next = MonoText("next", false);
  auto column = NewVBox({para, next});
  auto scroll = std::make_shared<Scroll>(column, ScrollDirection::Vertical);
  headless.window->SetContent(NewWithoutLayout({scroll}));
  scroll->Resize({advance * 14.5f, 300});
  const float line = next->MinSize().height;
  ASSERT_GT(line, 0);
  EXPECT_GE(para->GetSize().height, 4 * line - 0.5f) << "the paragraph was given the height of fewer lines";
  EXPECT_GE(next->Position().y, para->GetSize().height - 0.01f);
  EXPECT_GE(column->GetSize().height, para->GetSize().height + line - 0.5f);
}

}  // namespace
}  // namespace vesk::toolkit
