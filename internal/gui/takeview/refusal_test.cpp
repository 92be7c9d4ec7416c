/*
 * Checks the words of the refusal card, which refusal is told first, and the command line shown
 * for the current settings. The card test calls RefusalOf directly with the English catalogue,
 * while the others drive a Screen's presenter. There, Open only queues the reading of the file, so
 * work.RunAll() has to come before anything that depends on the file being open. Files are real
 * ones, put in a Folder made for the test.
 */
#include <gtest/gtest.h>

#include "internal/gui/takeview/takeview.h"
#include "internal/gui/takeview/testing_test.h"


// An apostrophe inside a quoted word of the shown command line: PowerShell
// doubles it on Windows, a POSIX shell closes the quote around an escaped one.
#ifdef _WIN32
#define QUOTED_APOSTROPHE "''"
#else
#define QUOTED_APOSTROPHE "'\\''"
#endif
namespace vesk::takeview {
namespace {

using testing::Folder;
using testing::Screen;
using K = take::RefusalKind;

// Compares headline, allowed values and advice word for word, so a change to the English catalogue
// has to be matched here.
TEST(TakeRefusal, EachKindHasItsCard) {
  const auto& en = testing::English();
  struct Case {
    take::Refusal refused;
    std::string headline;
    std::string allowed;
    std::string instead;
  };
  // Rows with an empty list expect the fixed sentence of their kind, the others their own values
  // joined by commas. The last two have no entry in the table of words: NotRefused shows no
  // allowed line, while 42, which is no named kind, still shows the list it carries.
  const Case cases[] = {
      {{K::NoLayers, "", {"L0", "SEC"}},
       "No kind of damage is chosen",
       "What can be chosen: File bytes (L0), SEC",
       "What to do: Tick at least one kind of damage above."},
      {{K::UnreadableDelimiter, "\"", {}},
       "The field separator has to be one character other than NUL, U+FFFD, a quote or a line end",
       "What can be chosen: One character other than NUL, U+FFFD, a quote or a line end, such as a comma, a semicolon or a tab",
       "What to do: Put a single character other than a quote in the field separator above."},
      {{K::UnreadableShare, "lots", {}},
       "The share of records cannot be read",
       "What can be chosen: A percentage, such as 5% or 100%",
       "What to do: Put a percentage in the share of records above."},
      {{K::UnknownLocale, "de-DE", {"en-US", "pl-PL"}},
       "This build has no data for this locale",
       "What can be chosen: en-US, pl-PL",
       "What to do: Choose a locale from the list above."},
      {{K::UnknownManifestForm, "pdf", {"gherkin", "csv", "markdown"}},
       "This build does not write a manifest in that form",
       "What can be chosen: gherkin, csv, markdown",
       "What to do: Choose a form from the list above."},
      {{K::UnknownPerRow, "two", {"exactly_one", "any"}},
       "No such setting for how many defects one record carries",
       "What can be chosen: exactly_one, any",
       "What to do: Choose a setting from the list above."},
      {{K::WouldOverwriteSource, "/x/a.csv", {}},
       "This run would write over the file it is reading",
       "What can be chosen: A directory that is not where the file itself sits",
       "What to do: Choose another directory to write to."},
      {{K::NotRefused, "", {}},
       "This build stopped the run for a reason it cannot put into words",
       "",
       "What to do: Report this, and say which settings were on screen."},
      {{static_cast<K>(42), "", {"ignored"}},
       "This build stopped the run for a reason it cannot put into words",
       "What can be chosen: ignored",
       "What to do: Report this, and say which settings were on screen."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(take::Name(c.refused.Kind));
    auto card = RefusalOf(en, c.refused);
    EXPECT_EQ(card.Headline, c.headline);
    EXPECT_EQ(card.Allowed, c.allowed);
    EXPECT_EQ(card.Instead, c.instead);
    EXPECT_FALSE(card.Why.empty());
    // A key showing through in place of its sentence would begin like this.
    EXPECT_EQ(card.Why.find("take.refusal"), std::string::npos);
  }
}

// Walks one presenter through its states: nothing to refuse before a file is open, then no layer
// chosen, then nothing refused, then a bad share. The order matters, since each step builds on the
// settings left by the one before.
TEST(TakeRefusal, TheFirstRefusalOfTheSettingsOnScreen) {
  Folder f;
  Screen s;
  EXPECT_FALSE(s.view->RefusalNow().has_value());
  s.view->Open(f.Put("a.csv", "id\n1\n"));
  s.work.RunAll();
  ASSERT_TRUE(s.view->RefusalNow().has_value());
  EXPECT_EQ(s.view->RefusalNow()->Kind, K::NoLayers);
  s.view->SetLayer("L2", true);
  EXPECT_FALSE(s.view->RefusalNow().has_value());
  // The setter takes any text; it is the check behind RefusalNow that turns "many" down.
  s.view->SetShare("many");
  EXPECT_EQ(s.view->RefusalNow()->Kind, K::UnreadableShare);
}

// Each case opens a file, changes settings and compares the whole line, so the order of the flags
// and the quoting are pinned too. Flags with nothing to say, such as --layers with no layer
// ticked, are expected to be absent.
TEST(TakeCommand, TheLineOfTheSettingsOnScreen) {
  struct Case {
    const char* name;
    std::string file;  // in the folder
    std::function<void(Presenter&)> change;
    std::string want;  // with D for the folder
  };
  const Case cases[] = {
      {"start values", "people.csv", [](Presenter& p) { p.SetLayer("L2", true); },
       "vesk corrupt --layers L2 --rows 5% --per-row exactly_one --delimiter ',' --locale en-US --seed 0 --out D D/people.csv"},
      // The path handed in is whole, so the dash never begins a word.
      {"a name beginning with a dash", "-rf.csv", [](Presenter&) {},
       "vesk corrupt --rows 5% --per-row exactly_one --delimiter ',' --locale en-US --seed 0 --out D D/-rf.csv"},
      {"spaces, quotes and letters beyond ASCII", "my l\u00f3d\u017a's file.csv",
       [](Presenter& p) {
         // Ticked in reverse on purpose: the line must still say L2,L3, because SetLayer puts the
         // codes back in the controls' order.
         p.SetLayer("L3", true);
         p.SetLayer("L2", true);
         p.SetOverwrite(true);
       },
       "vesk corrupt --layers 'L2,L3' --rows 5% --per-row exactly_one --delimiter ',' --locale en-US --seed 0 --out D "
       "--overwrite 'D/my l\u00f3d\u017a" QUOTED_APOSTROPHE "s file.csv'"},
      {"no seed and no separator", "a.csv",
       [](Presenter& p) {
         // Emptying the seed or the separator starts another reading of the file, which is why the
         // loop runs the queued work again after the change.
         p.SetSeed("");
         p.SetDelimiter("");
       },
       "vesk corrupt --rows 5% --per-row exactly_one --locale en-US --out D D/a.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    Screen s;
    // With no path there is no line at all, not one lacking its last argument.
    EXPECT_EQ(s.view->CommandText(), "");
    EXPECT_FALSE(s.view->CommandShown());
    auto path = f.Put(c.file, "id,name\n1,Anna\n");
    s.view->Open(path);
    s.work.RunAll();
    c.change(*s.view);
    s.work.RunAll();
    std::string want = c.want;
#ifdef _WIN32
    // The file's path is joined with the system's separator.
    for (size_t at; (at = want.find("D/")) != std::string::npos;) want.replace(at, 2, "D\\");
#endif
    // Puts the real folder in place of each D that follows a space or an opening quote, one per
    // pass. With the folder /tmp/x, "--out D D/a.csv" becomes "--out /tmp/x D/a.csv" and then
    // "--out /tmp/x /tmp/x/a.csv". Writing at at + 1 keeps the space or quote.
    for (size_t at; (at = want.find(" D")) != std::string::npos || (at = want.find("'D")) != std::string::npos;) {
      want.replace(at + 1, 1, f.dir.string());
    }
    EXPECT_TRUE(s.view->CommandShown());
    EXPECT_EQ(s.view->CommandText(), want);
  }
}

TEST(TakeCommand, CopyPutsTheLineOnTheClipboard) {
  Folder f;
  // Declared before the screen so that it is destroyed after it: the presenter is given its
  // address.
  screentest::FakeClipboard clipboard;
  Screen s;
  EXPECT_FALSE(s.view->CopyCommand());
  // A clipboard alone is not enough: no file is open yet, so the line is empty and nothing is
  // copied.
  s.Rebuild(nullptr, &clipboard);
  EXPECT_FALSE(s.view->CopyCommand());
  s.view->Open(f.Put("a.csv", "id\n1\n"));
  s.work.RunAll();
  EXPECT_TRUE(s.view->CopyCommand());
  EXPECT_EQ(clipboard.Last(), s.view->CommandText());
}

}  // namespace
}  // namespace vesk::takeview
