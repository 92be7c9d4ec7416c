/*
 * Runs tables of fragments and failures through Standalone and Told and compares the whole text
 * that comes back. Sentence is reached only through Told, once for the message and once for the
 * advice.
 */
#include "internal/gui/prose/prose.h"

#include <gtest/gtest.h>

namespace vesk::prose {
namespace {

TEST(Standalone, RaisesTheFirstLetterAndEndsTheSentence) {
  struct Case {
    std::string in, want;
  };
  // The end rule looks at the last byte alone, so a closing quote still gets a full stop after it,
  // while "." on its own gains nothing.
  const Case cases[] = {
      {"", ""},
      {"no rows", "No rows."},
      {"done!", "Done!"},
      {"\xc3\xa9lan", "\xc3\x89lan."},                  // élan: a letter of any script is raised
      {"\xce\xb1\xcf\x81\xcf\x87\xce\xae", "\xce\x91\xcf\x81\xcf\x87\xce\xae."},  // αρχή
      {"3 rows", "3 rows."},
      {"Why?", "Why?"},
      {"x", "X."},
      {"\xc7\x85ungla", "\xc7\x85ungla."},  // a title-case letter is no lower-case one
      {".", "."},
      {"already.", "Already."},
      {"ends in a quote\"", "Ends in a quote\"."},
      {"\xff" "bad byte", "\xff" "bad byte."},  // an invalid byte is kept, not mangled
  };
  for (const auto& c : cases) EXPECT_EQ(Standalone(c.in), c.want) << c.in;
}

TEST(Told, EachSentenceOfAFailureStandsWhole) {
  struct Case {
    fault::Error failure;
    std::string want;
  };
  // "/x/a.csv" starts with a slash, so the scan for a to z ends at once and nothing is raised. A
  // full stop inside a message is left alone, and the letter after it too: only the start and end
  // of each part are changed.
  const Case cases[] = {
      {fault::New(fault::Kind::Config, "the field separator has to be one character"),
       "The field separator has to be one character."},
      {fault::New(fault::Kind::Data, "/x/a.csv changed. Nothing was written")
           .DoInstead("run this again once whatever produces that file has finished"),
       "/x/a.csv changed. Nothing was written. Run this again once whatever produces that file has finished."},
      {fault::New(fault::Kind::Config, "not UTF-8.").DoInstead("save it again. Windows says ANSI"),
       "Not UTF-8. Save it again. Windows says ANSI."},
      {fault::Wrap(fault::Kind::IO, fault::Plain("open: no such file or directory"), "cannot read /x/gone.csv"),
       "Cannot read /x/gone.csv: open: no such file or directory."},
      // A file's name keeps its case.
      {fault::New(fault::Kind::Config, "r.yaml cannot be opened").DoInstead("people.csv stays"),
       "r.yaml cannot be opened. people.csv stays."},
      {fault::New(fault::Kind::IO, "internal defect: it fell over"), "Internal defect: it fell over."},
  };
  for (const auto& c : cases) EXPECT_EQ(Told(c.failure), c.want) << c.failure.Text();
}

}  // namespace
}  // namespace vesk::prose
