#include "internal/gui/prose/prose.h"

#include <gtest/gtest.h>

namespace vesk::prose {
namespace {

TEST(Standalone, RaisesTheFirstLetterAndEndsTheSentence) {
  struct Case {
    std::string in, want;
  };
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

}  // namespace
}  // namespace vesk::prose
