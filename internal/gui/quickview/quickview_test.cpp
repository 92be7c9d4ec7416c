/*
 * Drives the quick view's presenter the way a user would, through its typing, choosing and copying
 * methods, and checks what it then reports: values, note, command line, marks and rows. A test on
 * a Screen controls when draws end: a request leaves its draw waiting in s.work until Settle, so
 * the state between request and answer can be checked too. Fields are typed before the call that
 * asks, since a chooser or Apply reads what they hold at that moment. Expected values are mostly
 * not written out; Drawn runs the request the presenter says it has shown, and both lists must
 * match. The last tests hold the command line to the same measure, first as text and then by
 * running it in a shell.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdio>
#include <filesystem>
#include <regex>

#include "internal/gui/background/drawing_test.h"
#include "internal/gui/quickview/testing_test.h"
#include "internal/text/text.h"


// An apostrophe inside a quoted word of the shown command line: PowerShell
// doubles it on Windows, a POSIX shell closes the quote around an escaped one.
#ifdef _WIN32
#define QUOTED_APOSTROPHE "''"
#else
// Being a macro, it joins the string literals on either side of it: the word it's comes out as
// 'it'\''s' with this definition.
#define QUOTED_APOSTROPHE "'\\''"
#endif
namespace vesk::quickview {
namespace {

using testing::English;
using testing::Screen;


// Draws a request directly, without the presenter, to give the values a screen should show for it.
// A refused request records a failure and gives an empty list, so the caller's comparison still
// runs. EXPECT is needed here because ASSERT only works in functions that return nothing.
std::vector<std::string> Drawn(const quick::Request& r) {
  auto v = quick::Run(r);
  EXPECT_TRUE(v) << v.error().Text();
  return v ? *v : std::vector<std::string>{};
}

// The screen with a generator chosen and a seed typed, its draw ended.
void Choose(Screen& s, const std::string& generator, const std::string& seed = "sprint-2026-10") {
  // The seed goes in first because choosing the generator asks at once, with the seed then in the
  // field. A fixed seed also lets tests write out the whole command line.
  s.view->TypeSeed(seed);
  s.view->ChooseGenerator(generator);
  s.Settle();
}

// Checks the opening state twice, before and after Settle, so a presenter that drew at once on the
// calling thread would fail the first half.
TEST(Opening, TenSocialSecurityNumbersFromAFreshSeedOnceTheirDrawEnds) {
  Screen s;
  s.view->Open();
  // The draw runs off the drawing thread: nothing is shown before it ends.
  EXPECT_TRUE(s.view->Drawing());
  EXPECT_TRUE(s.view->Values().empty());
  EXPECT_EQ(s.work.Waiting(), 1u);
  s.Settle();
  EXPECT_FALSE(s.view->Drawing());

  EXPECT_EQ(s.view->Gender(), "any");
  EXPECT_EQ(s.view->Count(), "10");
  EXPECT_FALSE(s.view->CountInvalid());
  EXPECT_EQ(s.view->Locale(), "en-US");
  EXPECT_EQ(s.view->Generator(), "ssn");
  const std::string seed = s.view->Seed();
  // A fresh seed differs from run to run, so only its shape is checked: regex_match must cover the
  // whole string, meaning exactly 16 lowercase hex digits.
  EXPECT_TRUE(std::regex_match(seed, std::regex("[0-9a-f]{16}"))) << seed;
  ASSERT_EQ(s.view->Values().size(), 10u);
  // Drawing the shown request again must give the same list, which ties Shown to the values on
  // screen and not merely to the fields.
  EXPECT_EQ(s.view->Values(), Drawn(s.view->Shown()));
  EXPECT_EQ(s.view->Shown().Seed, seed);
  // The chooser holds en-US, yet the request for ssn carries no locale, which is why the command
  // line below has no --locale either.
  EXPECT_EQ(s.view->Shown().Locale, "");
  EXPECT_EQ(s.view->Told(), "Each value is drawn on its own, so some may repeat.");
  EXPECT_EQ(s.view->CommandText(), "vesk quick --count 10 --seed " + seed + " ssn");
  EXPECT_TRUE(s.view->CommandShown());
  EXPECT_TRUE(s.view->Showing().empty());
  ASSERT_TRUE(s.view->AsideNow());
  EXPECT_EQ(s.view->AsideNow()->Heading, "ssn");
  EXPECT_TRUE(s.Told(Presenter::SeedText));
}

// A count of 1 changes two texts: there is nothing to repeat, so the note is empty, and the line
// leaves --count out.
TEST(Draw, OneValueHasNoRepeatNoteAndNoCountInItsLine) {
  Screen s;
  s.Open();
  s.view->TypeCount("1");
  s.view->TypeSeed("sprint-2026-10");
  s.view->Apply();
  s.Settle();
  EXPECT_EQ(s.view->Values().size(), 1u);
  EXPECT_EQ(s.view->Told(), "");
  EXPECT_EQ(s.view->CommandText(), "vesk quick --seed sprint-2026-10 ssn");
}

TEST(Draw, AHundredThousandAreDrawnAndOneMoreGoesToTheCommandLineOnly) {
  // The two seeds are handed out in order. Open takes the first, which stays in the field for the
  // draw of 100000, so the second is still there for the refused request.
  Screen s(true, {"0123456789abcdef", "fedcba9876543210"});
  s.Open();
  s.view->TypeCount("100000");
  s.view->Apply();
  s.Settle();
  EXPECT_EQ(s.view->Values().size(), 100000u);
  EXPECT_FALSE(s.view->CountInvalid());
  const auto before = s.view->Values();

  // The limit is inclusive: 100000 was drawn above, and 100001 is marked as soon as it is typed,
  // before anything is asked.
  s.view->TypeCount("100001");
  EXPECT_TRUE(s.view->CountInvalid());
  // With the field emptied, the refused request has to get a seed of its own, without which its
  // command line could not give repeatable values.
  s.view->TypeSeed("");
  s.view->Apply();
  s.Settle();
  EXPECT_EQ(s.view->Told(),
            "100000 values is the most this screen shows at once. The command line below takes any number. "
            "These are the values from before.");
  EXPECT_EQ(s.view->Values(), before);
  // The line of the refused request, with the seed drawn for it; the field
  // does not show that seed.
  EXPECT_EQ(s.view->CommandText(), "vesk quick --count 100001 --seed fedcba9876543210 ssn");
  EXPECT_TRUE(s.view->CommandShown());
  EXPECT_EQ(s.view->Seed(), "");
  EXPECT_EQ(s.work.Waiting(), 0u);
}

// Values from before may stay under a refusal only while generator, locale and gender still match
// them. The test first breaks a field that is not one of the three, then one that is.
TEST(Refusals, TheValuesStayWhileTheThreeChoosersAgree) {
  Screen s;
  s.Open();
  s.view->TypeBorn("1990-05-01");
  s.view->ChooseGender("female");  // ssn reads no gender: nothing asked of it
  Choose(s, "pesel");
  const auto values = s.view->Values();
  ASSERT_EQ(values.size(), 10u);
  EXPECT_EQ(s.view->Shown().Agrees, (std::map<std::string, std::string>{{"birth_date", "1990-05-01"}, {"gender", "female"}}));
  const std::string line = s.view->CommandText();
  // Gender stands before the birth date here although the map, sorted by key, holds birth_date
  // first, so the order of the flags does not come from the map.
  EXPECT_EQ(line, "vesk quick --count 10 --gender female --birth-date 1990-05-01 --seed sprint-2026-10 pesel");

  // A date written otherwise: refused, the values kept with their line.
  s.view->TypeBorn("1990-5-1");
  s.view->Apply();
  s.Settle();
  EXPECT_EQ(s.view->Told(), "A date of birth is written as YYYY-MM-DD. These are the values from before.");
  EXPECT_EQ(s.view->Values(), values);
  EXPECT_EQ(s.view->CommandText(), line);
  EXPECT_TRUE(s.view->CommandShown());

  // A count of 0, and then a gender that no longer agrees: cleared.
  s.view->TypeCount("0");
  EXPECT_TRUE(s.view->CountInvalid());
  s.view->Apply();
  EXPECT_EQ(s.view->Told(), "This screen asks for at least one value. These are the values from before.");
  // The count is still 0, so this asks and is refused again. The values were drawn for female, so
  // they go, and the sentence about values from before goes with them.
  s.view->ChooseGender("male");
  EXPECT_EQ(s.view->Told(), "This screen asks for at least one value.");
  EXPECT_TRUE(s.view->Values().empty());
  // An empty generator name is how Shown tells that no request stands behind the screen any more.
  EXPECT_EQ(s.view->Shown().Generator, "");
  EXPECT_EQ(s.view->CommandText(), "");
  EXPECT_FALSE(s.view->CommandShown());
}

// These screens are never opened, so there are no earlier values: each note must stand alone,
// without the sentence about values from before, and no command line may show.
TEST(Refusals, EachSituationHasItsNote) {
  struct Case {
    const char* name;
    std::string generator, locale, count, born, pattern;
    std::string told;
  };
  // The two date cases differ in kind: 1990-5-1 has the wrong form, while 1990-13-45 has the right
  // form but names no day, and each gets its own note.
  const std::vector<Case> cases = {
      {"empty count", "ssn", "en-US", "", "", "", "How many is a whole number, such as 10."},
      {"count not whole", "ssn", "en-US", "1.5", "", "", "How many is a whole number, such as 10."},
      {"count 0", "ssn", "en-US", "0", "", "", "This screen asks for at least one value."},
      {"count negative", "ssn", "en-US", "-3", "", "", "This screen asks for at least one value."},
      {"date", "pesel", "en-US", "5", "1990-5-1", "", "A date of birth is written as YYYY-MM-DD."},
      {"no such date", "pesel", "en-US", "5", "1990-13-45", "", "The date 1990-13-45 does not exist."},
      {"unavailable", "postal_code", "pl-PL", "5", "", "",
       "This build cannot produce that value in the chosen locale. Pick another locale."},
      {"pattern", "sku", "en-US", "5", "", "=##",
       "A pattern needs at least one # (a digit), ? (a capital letter) or * (either) and cannot begin with = + - or "
       "@. It takes up to 64 English letters, digits and signs, without a backslash."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.view->ChooseLocale(c.locale);
    s.view->TypeCount(c.count);
    s.view->TypeBorn(c.born);
    s.view->TypeSetting("pattern", c.pattern);
    // The generator is chosen last so that its request reads all the fields set above.
    s.view->ChooseGenerator(c.generator);
    s.Settle();
    EXPECT_EQ(s.view->Told(), c.told);
    EXPECT_TRUE(s.view->Values().empty());
    EXPECT_FALSE(s.view->CommandShown());
    EXPECT_EQ(s.work.Waiting(), 0u);
  }
}

// The mark belongs to the last request, not to the text: +##A still begins with a forbidden sign,
// yet typing it takes the mark off until something is asked again.
TEST(Refusals, ARefusedPatternMarksItsFieldUntilTheNextKeystroke) {
  Screen s;
  s.Open();
  s.view->TypeSetting("pattern", "+##");
  Choose(s, "sku");
  EXPECT_TRUE(s.view->SettingInvalid("pattern"));
  EXPECT_EQ(s.view->Told(), SettingRefusedSays(English(), "pattern"));
  s.view->TypeSetting("pattern", "+##A");
  EXPECT_FALSE(s.view->SettingInvalid("pattern"));
}

TEST(Refusals, NoSeedCanBeDrawn) {
  // Open uses up the only seed, so the DrawAgain below finds none and the seed source's own error
  // becomes the note.
  Screen s(true, {"only-one"});
  s.Open();
  const auto values = s.view->Values();
  s.view->DrawAgain();
  s.Settle();
  EXPECT_EQ(s.view->Told(), "No seeds left in the test. These are the values from before.");
  EXPECT_EQ(s.view->Values(), values);
  // Another generator no longer agrees with them.
  s.view->ChooseGenerator("uuid");
  // DrawAgain emptied the seed field, so choosing uuid needs a new seed as well and fails the same
  // way; this time the old ssn values no longer fit and are cleared.
  EXPECT_EQ(s.view->Told(), "No seeds left in the test.");
  EXPECT_TRUE(s.view->Values().empty());
}

TEST(Refusals, ADateOfBirthRefusedIsSaidInWholeSentencesAndMarksItsField) {
  struct Case {
    std::string born;
    std::string told;
  };
  // Begins with a blank because it is appended to each case's own sentence.
  const std::string kept = " These are the values from before.";
  // 2023 is no leap year, so its 29 February does not exist. 1799-12-31 and 2300-01-01 are real
  // dates lying one day outside the years 1800 to 2299, which tests both ends of the range.
  const std::vector<Case> cases = {
      {"1990-02-30", "The date 1990-02-30 does not exist." + kept},
      {"2023-02-29", "The date 2023-02-29 does not exist." + kept},
      {"1990-5-1", "A date of birth is written as YYYY-MM-DD." + kept},
      // Refused by the scheme while drawing, not by the check.
      {"1799-12-31",
       "This value cannot hold the date of birth 1799-12-31: the scheme covers the years 1800 to 2299 only. "
       "Give a date of birth in those years." + kept},
      {"2300-01-01",
       "This value cannot hold the date of birth 2300-01-01: the scheme covers the years 1800 to 2299 only. "
       "Give a date of birth in those years." + kept},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.born);
    Screen s;
    s.Open();
    Choose(s, "pesel");
    const auto values = s.view->Values();
    ASSERT_EQ(values.size(), 10u);
    s.view->TypeBorn(c.born);
    s.view->Apply();
    s.Settle();
    EXPECT_EQ(s.view->Told(), c.told);
    EXPECT_TRUE(s.view->BornInvalid());
    // The mark must also be announced as a change, not just be readable from the presenter.
    EXPECT_TRUE(s.Told(Presenter::BornMark));
    EXPECT_EQ(s.view->Values(), values);
    // The next keystroke takes the mark off; a date that can be held draws.
    s.view->TypeBorn("1990-02-2");
    // The half-typed 1990-02-2 is no valid date either, but typing is not judged. Only asking sets
    // the mark, which the second refusal below confirms.
    EXPECT_FALSE(s.view->BornInvalid());
    s.view->TypeBorn(c.born);
    s.view->Apply();
    s.Settle();
    EXPECT_TRUE(s.view->BornInvalid());
    s.view->TypeBorn("1990-02-28");
    s.view->Apply();
    s.Settle();
    EXPECT_FALSE(s.view->BornInvalid());
    EXPECT_EQ(s.view->Told(), "Each value is drawn on its own, so some may repeat.");
  }
}

// 1990-02-30 and 0000-00-00 pass because whether the day exists is a separate question with its
// own note. The false cases each break one part of the form: a short month, an extra digit, other
// separators, a letter among the digits, no text.
TEST(Refusals, WrittenAsDateLooksAtTheFormOnly) {
  const std::pair<std::string, bool> cases[] = {
      {"1990-02-30", true}, {"0000-00-00", true}, {"1990-5-1", false}, {"1990-05-011", false},
      {"1990/05/01", false}, {"199a-05-01", false}, {"", false},
  };
  for (const auto& [typed, want] : cases) EXPECT_EQ(WrittenAsDate(typed), want) << typed;
}

TEST(Paste, ARefusedPasteTellsTheRuleAndChangesNothingElse) {
  struct Case {
    const char* name;
    // Each field has its own method for a refused paste, so the case holds the call itself and one
    // loop can check them all.
    std::function<void(Presenter&)> paste;
    std::string told;
  };
  const std::vector<Case> cases = {
      {"count too long", [](Presenter& p) { p.CountPasteRefused(PasteRefusal::PasteTooLong); },
       "Nothing was pasted. 100000 values is the most this screen shows at once. The command line below takes any "
       "number."},
      {"count not digits", [](Presenter& p) { p.CountPasteRefused(PasteRefusal::PasteForeign); },
       "Nothing was pasted. How many is a whole number, such as 10."},
      {"seed", [](Presenter& p) { p.SeedPasteRefused(); },
       "Nothing was pasted. 128 characters is the most a seed takes."},
      {"born", [](Presenter& p) { p.BornPasteRefused(); },
       "Nothing was pasted. A date of birth is written as YYYY-MM-DD."},
      {"pattern", [](Presenter& p) { p.SettingPasteRefused("pattern"); },
       "Nothing was pasted. A pattern needs at least one # (a digit), ? (a capital letter) or * (either) and cannot "
       "begin with = + - or @. It takes up to 64 English letters, digits and signs, without a backslash."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.Open();
    const auto values = s.view->Values();
    const auto line = s.view->CommandText();
    c.paste(*s.view);
    EXPECT_EQ(s.view->Told(), c.told);
    // A refused paste is no request: values, command line and its visibility stay as they were, no
    // draw is waiting, and the note does not mention values from before.
    EXPECT_EQ(s.view->Values(), values);
    EXPECT_EQ(s.view->CommandText(), line);
    EXPECT_TRUE(s.view->CommandShown());
    EXPECT_EQ(s.work.Waiting(), 0u);
  }
}

// Values that arrive normally put the note about repeats in place. Here the paste was refused
// after the draw was asked for, so its note is the newer one and must survive.
TEST(Paste, ANoteToldWhileValuesAreDrawnStandsWhenTheyArrive) {
  Screen s;
  s.Open();
  s.view->DrawAgain();
  s.view->SeedPasteRefused();
  s.Settle();
  EXPECT_EQ(s.view->Told(), "Nothing was pasted. 128 characters is the most a seed takes.");
}

// Apply compares the fields with the request already shown and starts no draw if they agree, since
// the same seed could only give the same values. DrawAgain gets past that by giving up the seed.
TEST(SameValues, GenerateWithNothingChangedDrawsNothingAndAgainDrawsAnew) {
  Screen s;
  s.Open();
  const auto values = s.view->Values();
  const auto seed = s.view->Seed();
  s.view->Apply();
  EXPECT_EQ(s.work.Waiting(), 0u);
  EXPECT_EQ(s.view->Told(), "The same seed gives the same values. Again draws new ones.");
  EXPECT_EQ(s.view->Values(), values);

  s.view->DrawAgain();
  // The field stays empty while the draw runs and receives the new seed only once the values for
  // it are there.
  EXPECT_EQ(s.view->Seed(), "");
  s.Settle();
  EXPECT_NE(s.view->Seed(), seed);
  EXPECT_EQ(s.view->Seed().size(), 16u);
  EXPECT_NE(s.view->Values(), values);
  EXPECT_EQ(s.view->Told(), "Each value is drawn on its own, so some may repeat.");

  // A seed typed with blanks around it is the same seed.
  s.view->TypeSeed("  " + s.view->Seed() + "\t");
  s.view->Apply();
  EXPECT_EQ(s.view->Told(), "The same seed gives the same values. Again draws new ones.");
}

TEST(SameValues, AChangeOfAChooserAlwaysDrawsAnewWithTheSeedInTheField) {
  Screen s;
  s.Open();
  const auto seed = s.view->Seed();
  s.view->ChooseGenerator("ssn");
  // Even choosing ssn again, the generator already shown, leaves one draw waiting, where Apply
  // would only have told that nothing changed.
  EXPECT_EQ(s.work.Waiting(), 1u);
  s.Settle();
  s.view->ChooseGenerator("uuid");
  s.Settle();
  EXPECT_EQ(s.view->Shown().Generator, "uuid");
  EXPECT_EQ(s.view->Shown().Seed, seed);
  EXPECT_EQ(s.view->Seed(), seed);
}

// Only the outer blanks go. The one inside "sprint 7" is part of the seed, so the command line has
// to quote it.
TEST(Seed, TypedWithBlanksItDrawsTrimmedAndTheFieldShowsItTrimmed) {
  Screen s;
  s.Open();
  s.view->TypeSeed("  sprint 7 \t");
  s.view->Apply();
  s.Settle();
  EXPECT_EQ(s.view->Shown().Seed, "sprint 7");
  EXPECT_EQ(s.view->Seed(), "sprint 7");
  EXPECT_EQ(s.view->CommandText(), "vesk quick --count 10 --seed 'sprint 7' ssn");
}

TEST(NewestWins, OnlyTheLastRequestsValuesAreShown) {
  Screen s;
  s.Open();
  // Three choices follow without a Settle between them, so the draws for pesel and uuid are
  // overtaken before their values can be shown.
  s.view->TypeSeed("one");
  s.view->ChooseGenerator("pesel");
  s.view->ChooseGenerator("uuid");
  s.view->ChooseGenerator("vin");
  s.Settle();
  EXPECT_EQ(s.view->Shown().Generator, "vin");
  // Checks the values as well as the name, since an overtaken draw could otherwise leave its
  // values under vin.
  EXPECT_EQ(s.view->Values(), Drawn(s.view->Shown()));

  // A refusal while values are drawn is the newest answer: they never arrive.
  const auto vins = s.view->Values();
  s.view->DrawAgain();
  s.view->TypeCount("x");
  s.view->Apply();
  // The draw from DrawAgain was asked for before the refusal, so settling it must not replace the
  // vins or the note.
  s.Settle();
  EXPECT_EQ(s.view->Values(), vins);
  EXPECT_EQ(s.view->Told(), "How many is a whole number, such as 10. These are the values from before.");
}

// The seed in the field and the seed of the shown values may differ: the draw keeps the seed it
// was started with, and the field keeps what was typed meanwhile.
TEST(NewestWins, ASeedTypedWhileValuesAreDrawnIsNotOverwritten) {
  Screen s;
  s.Open();
  s.view->DrawAgain();
  s.view->TypeSeed("mine");
  s.Settle();
  EXPECT_EQ(s.view->Seed(), "mine");
  EXPECT_NE(s.view->Shown().Seed, "mine");
}

TEST(NewestWins, OnRealThreadsTheLastRequestStillWins) {
  // Declared before the view because the Read function below holds a reference to it; locals are
  // destroyed in reverse order, so the view goes first.
  background::FakeDrawing drawing;
  Services s;
  s.Text = English();
  // Puts real background threads in place of the Screen's queue, with results handed back through
  // drawing. The order in which draws finish is then up to the system.
  s.Read = [&drawing](background::Reading read, background::Crashed crashed) {
    background::readInBackground(std::move(read), std::move(crashed), drawing.Hand());
  };
  auto view = NewPresenter(std::move(s));
  view->Open();
  // A large count makes it likely that earlier draws are still running when the next generator is
  // chosen.
  view->TypeCount("20000");
  view->TypeSeed("threads");
  for (const char* g : {"password", "uuid", "pesel", "vin", "email"}) view->ChooseGenerator(g);
  ASSERT_TRUE(drawing.RunUntil([&] { return !view->Drawing(); }));
  EXPECT_EQ(view->Shown().Generator, "email");
  EXPECT_EQ(view->Values().size(), 20000u);
  EXPECT_EQ(view->Values(), Drawn(view->Shown()));
  // Stopped draws end early and hand nothing back that is still waiting.
  drawing.RunFor(std::chrono::milliseconds(50));
  // Checked once more after a further 50 milliseconds of handing over, in case an overtaken draw
  // reports late.
  EXPECT_EQ(view->Shown().Generator, "email");
}

TEST(Clipboard, CopyAllPutsExactlyTheShownValues) {
  Screen s;
  s.Open();
  s.view->CopyAll();
  ASSERT_EQ(s.clipboard.Put().size(), 1u);
  std::string joined;
  // The line break goes before each value but the first, so ten values give nine breaks and none
  // at the end.
  for (const auto& v : s.view->Values()) joined += (joined.empty() ? "" : "\n") + v;
  EXPECT_EQ(s.clipboard.Last(), joined);
  EXPECT_NE(s.clipboard.Last().back(), '\n');
  EXPECT_EQ(std::count(joined.begin(), joined.end(), '\n'), 9);

  s.view->CopyCommand();
  EXPECT_EQ(s.clipboard.Last(), s.view->CommandText());
  // The confirmation of copy-all is settled before that of copy-command begins, and the latter is
  // still running when the test ends.
  EXPECT_EQ(*s.log, (std::vector<std::string>{"copy-all confirm", "copy-all settle", "copy-command confirm"}));
}

TEST(Clipboard, OneConfirmationAtATime) {
  Screen s;
  s.Open();
  // Both rows write to the one log, so it shows the order of events across them: row1 has to
  // settle before row2 confirms.
  auto first = std::make_shared<testing::Logged>("row1", s.log);
  auto second = std::make_shared<testing::Logged>("row2", s.log);
  s.view->CopyOne(first, s.view->Values()[0]);
  s.view->CopyOne(second, s.view->Values()[1]);
  EXPECT_EQ(s.clipboard.Last(), s.view->Values()[1]);
  // New values end the running confirmation.
  s.view->DrawAgain();
  s.Settle();
  EXPECT_EQ(*s.log, (std::vector<std::string>{"row1 confirm", "row1 settle", "row2 confirm", "row2 settle"}));
}

TEST(Clipboard, WithoutOneNothingIsCopiedOrConfirmed) {
  // The false builds a screen without a clipboard. The empty log shows that no confirmation ran
  // for a copy that could not happen.
  Screen s(false);
  s.Open();
  s.view->CopyAll();
  s.view->CopyCommand();
  s.view->CopyOne(std::make_shared<testing::Logged>("row", s.log), "x");
  EXPECT_TRUE(s.log->empty());
}

TEST(Rows, WhichOptionalRowsShowForAGenerator) {
  using Set = std::set<std::string>;
  struct Case {
    std::string generator, locale;
    Set rows;
  };
  // The two last_name cases differ in locale alone: the gender row appears for pl-PL and not for
  // en-US, so the rows depend on generator and locale together.
  const std::vector<Case> cases = {
      {"ssn", "en-US", {}},
      {"pesel", "en-US", {"gender", "birth_date"}},
      {"first_name", "en-US", {"locale", "gender"}},
      {"last_name", "en-US", {"locale"}},
      {"last_name", "pl-PL", {"locale", "gender"}},
      {"postal_code", "en-US", {"locale"}},
      {"sku", "en-US", {"pattern"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.generator + " " + c.locale);
    Screen s;
    s.Open();
    s.view->ChooseLocale(c.locale);
    s.view->ChooseGenerator(c.generator);
    s.Settle();
    EXPECT_EQ(s.view->Showing(), c.rows);
  }
  Screen s;
  s.Open();
  s.view->ChooseGenerator("sku");
  EXPECT_EQ(s.view->Placeholder("pattern"), "?\?\?-#####");
}

TEST(Rows, AHiddenRowKeepsItsFieldButIsNotAsked) {
  Screen s;
  s.Open();
  s.view->TypeBorn("1990-05-01");
  Choose(s, "pesel");
  EXPECT_EQ(s.view->Shown().Agrees.count("birth_date"), 1u);
  Choose(s, "ssn");
  // The date is still in its field, but ssn has no row for it, so neither the request nor the
  // command line may carry it.
  EXPECT_TRUE(s.view->Shown().Agrees.empty());
  EXPECT_EQ(s.view->CommandText(), "vesk quick --count 10 --seed sprint-2026-10 ssn");
  Choose(s, "pesel");
  EXPECT_EQ(s.view->Born(), "1990-05-01");
  EXPECT_EQ(s.view->Shown().Agrees.at("birth_date"), "1990-05-01");
}

TEST(Rows, TheSettingsRowAndTheAsideAreRebuiltOnlyWhenTheirInputsChange) {
  Screen s;
  s.Open();
  // Drops the changes announced by Open, so the checks below see only what the later calls
  // announce.
  s.changes.clear();
  s.view->TypeCount("12");
  s.view->TypeSeed("other");
  s.view->Apply();
  s.Settle();
  EXPECT_FALSE(s.Told(Presenter::Rows));
  EXPECT_FALSE(s.Told(Presenter::AsideChanged));
  // The locale rebuilds the aside, also for a generator that hides its row.
  s.view->ChooseLocale("pl-PL");
  EXPECT_TRUE(s.Told(Presenter::AsideChanged));
  EXPECT_TRUE(s.Told(Presenter::ChoiceList));
  EXPECT_FALSE(s.Told(Presenter::Rows));
  // The aside follows the chosen locale even though ssn requests leave it out.
  EXPECT_EQ(s.view->Described(), (std::pair<std::string, std::string>{"ssn", "pl-PL"}));
  EXPECT_EQ(s.view->Generator(), "ssn");
}

TEST(CommandLine, WordsInOrderEachQuotedForTheShell) {
  // Takes the arguments in the order handy for the cases and puts them in the order of the
  // Request's fields, with locale, agreeing values and settings left empty unless given.
  auto r = [](std::string g, int64_t count, std::string seed, std::string locale = "",
              std::map<std::string, std::string> agrees = {}, std::map<std::string, std::string> settings = {}) {
    return quick::Request{std::move(g), std::move(locale), std::move(seed), std::move(agrees), count,
                          std::move(settings)};
  };
  struct Case {
    quick::Request asked;
    std::string line;
  };
  // Flags come before the generator's name, with the seed last among them, and a count of 1 is
  // left out. Single quotes keep $HOME and the double quotes as plain text, and letters outside
  // ASCII are quoted too.
  const std::vector<Case> cases = {
      {r("ssn", 10, "sprint-2026-10"), "vesk quick --count 10 --seed sprint-2026-10 ssn"},
      {r("pesel", 1, "sprint-2026-10", "", {{"gender", "female"}, {"birth_date", "1990-05-01"}}),
       "vesk quick --gender female --birth-date 1990-05-01 --seed sprint-2026-10 pesel"},
      {r("first_name", 3, "7", "pl-PL", {{"gender", "male"}}),
       "vesk quick --count 3 --locale pl-PL --gender male --seed 7 first_name"},
      {r("sku", 2, "s", "", {}, {{"pattern", "PL-###"}}), "vesk quick --count 2 --pattern 'PL-###' --seed s sku"},
      // A seed that begins with "-" is quoted, so it is never read as a flag's name.
      {r("ssn", 1, "-x"), "vesk quick --seed '-x' ssn"},
      {r("ssn", 1, "--count"), "vesk quick --seed '--count' ssn"},
      {r("ssn", 1, "two words"), "vesk quick --seed 'two words' ssn"},
      {r("ssn", 1, "it's"), "vesk quick --seed 'it" QUOTED_APOSTROPHE "s' ssn"},
      {r("ssn", 1, "say \"hi\" $HOME"), "vesk quick --seed 'say \"hi\" $HOME' ssn"},
      {r("ssn", 1, "żółw"), "vesk quick --seed 'żółw' ssn"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommandFor(c.asked), c.line);
  }
}

// A POSIX shell: its quoting is the one shown on this system.
#ifndef _WIN32
// What a shell gives back when it runs the line with the console program.
std::vector<std::string> RunInShell(const std::string& line) {
  // The shown line starts with the bare name vesk, so the directory of the built program is put
  // first in PATH for the shell to find that one.
  const std::string dir = std::filesystem::path(VESK_BINARY).parent_path().string();
  // The assignments stand in front of the command and so apply to this run only. The leak check is
  // switched off for the program being run.
  const std::string command = "PATH='" + dir + "':\"$PATH\" ASAN_OPTIONS=detect_leaks=0 " + line;
  std::vector<std::string> out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  std::string all;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) all.append(buf, n);
  // Closing waits for the shell to end and gives its status; anything but 0 means that the line
  // failed, even if it printed something first.
  EXPECT_EQ(::pclose(p), 0) << line;
  size_t from = 0;
  while (from < all.size()) {
    const size_t nl = all.find('\n', from);
    // Without a final line break nl is npos and the length becomes huge, which substr cuts to what
    // is left. With one, the loop ends there and adds no empty entry: "a\nb\n" gives a and b.
    out.push_back(all.substr(from, nl - from));
    from = nl == std::string::npos ? all.size() : nl + 1;
  }
  return out;
}

TEST(CommandLine, TheLineShownDrawsTheScreensValuesInATerminal) {
  struct Case {
    std::string generator, locale, gender, born, seed, pattern, count;
  };
  // The seeds are chosen to go wrong if quoting fails: one looks like a flag, others hold a blank,
  // both kinds of quotes, or signs the shell would expand or run.
  const std::vector<Case> cases = {
      {"ssn", "en-US", "any", "", "-leading-dash", "", "10"},
      {"pesel", "en-US", "female", "1990-05-01", "two words", "", "5"},
      {"first_name", "pl-PL", "male", "", "it's \"quoted\"", "", "4"},
      {"sku", "en-US", "any", "", "$HOME;`x`", "PL-?\?-##", "3"},
      {"uuid", "en-US", "any", "", "one", "", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.generator + " " + c.seed);
    Screen s;
    s.Open();
    s.view->ChooseLocale(c.locale);
    s.view->ChooseGender(c.gender);
    s.view->TypeBorn(c.born);
    s.view->TypeSetting("pattern", c.pattern);
    s.view->TypeCount(c.count);
    Choose(s, c.generator, c.seed);
    // Without this stop a refused request could pass: an empty command line prints nothing in the
    // shell, which would equal the empty list of values.
    ASSERT_FALSE(s.view->Values().empty()) << s.view->Told();
    EXPECT_EQ(RunInShell(s.view->CommandText()), s.view->Values()) << s.view->CommandText();
  }
}
#endif

}  // namespace
}  // namespace vesk::quickview
