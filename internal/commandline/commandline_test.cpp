/*
 * Checks the quoting of single values for both shells, then whole command lines built with Line.
 * The quoting table passes the shell to quoteFor explicitly, so both forms are tested on whatever
 * system runs the tests; only the test of quote depends on the platform.
 */
#include "internal/commandline/commandline.h"

#include <gtest/gtest.h>

namespace vesk::commandline {
namespace {

TEST(Quoting, EachValueIsOneWordInBothShells) {
  // One value with the word expected from each shell's rule.
  struct Case {
    std::string value, powershell, posix;
  };
  // The backslash row differs between the shells: it is plain text to PowerShell but an escape
  // character to a POSIX shell, so only the second form needs quotes.
  const Case cases[] = {
      {R"(C:\data\out)", R"(C:\data\out)", R"('C:\data\out')"},
      {"customer list.csv", "'customer list.csv'", "'customer list.csv'"},
      {"it's", "'it''s'", R"('it'\''s')"},
      {"Łódź", "'Łódź'", "'Łódź'"},
      {"5%", "5%", "5%"},
      {"", "", ""},
      {R"(C:\my data)", R"('C:\my data')", R"('C:\my data')"},
      {"'", "''''", R"(''\''')"},
      // The typographic quotes end a PowerShell word too, so they are doubled
      // there; a POSIX shell ends single quotes only at the apostrophe.
      {"it\u2019s", "'it\u2019\u2019s'", "'it\u2019s'"},
      {"\u2018a\u201A\u201B", "'\u2018\u2018a\u201A\u201A\u201B\u201B'", "'\u2018a\u201A\u201B'"},
      {"pl-PL", "pl-PL", "pl-PL"},
      {"out/a_b.c:d=e+f", "out/a_b.c:d=e+f", "out/a_b.c:d=e+f"},
      {"a\tb", "'a\tb'", "'a\tb'"},
      {"$HOME", "'$HOME'", "'$HOME'"},
      {"a;b&c", "'a;b&c'", "'a;b&c'"},
      {"~/x", "'~/x'", "'~/x'"},
      {"#1", "'#1'", "'#1'"},
      {"*.csv", "'*.csv'", "'*.csv'"},
      {"\"q\"", "'\"q\"'", "'\"q\"'"},
      // A value never reads as a flag, nor as PowerShell's stop-parsing token.
      {"-rf", "'-rf'", "'-rf'"},
      {"--%", "'--%'", "'--%'"},
      {"--out", "'--out'", "'--out'"},
      {"-", "'-'", "'-'"},
      {"a-b", "a-b", "a-b"},
      // An invalid byte is no ASCII letter.
      {"a\xff", "'a\xff'", "'a\xff'"},
  };
  for (const auto& c : cases) {
    // The value is printed on failure, since the loop would otherwise not show which row broke.
    EXPECT_EQ(quoteFor(c.value, true), c.powershell) << c.value;
    EXPECT_EQ(quoteFor(c.value, false), c.posix) << c.value;
  }
}

TEST(Quoting, ProgramUsesTheFormOfItsSystem) {
#ifdef _WIN32
  EXPECT_EQ(quote("it's"), "'it''s'");
#else
  EXPECT_EQ(quote("it's"), R"('it'\''s')");
  // Run on a POSIX system, this shows that quote does not apply the Windows rule, under which the
  // same path would stay bare.
  EXPECT_EQ(quote(R"(C:\data)"), R"('C:\data')");
#endif
}

// Flags, switches and arguments keep the order of the calls. Values with a blank come out quoted,
// and the switch that is off leaves no trace.
TEST(Line, BuildsTheCommandInOrder) {
  Line quick = New("quick");
  quick.Flag("--count", "5");
  quick.Flag("--locale", "pl-PL");
  quick.Argument("ssn");
  EXPECT_EQ(quick.String(), "vesk quick --count 5 --locale pl-PL ssn");

  Line gen = New("generate");
  gen.Flag("--out", "my data");
  gen.Switch("--overwrite", true);
  gen.Switch("--json", false);
  gen.Flag(Setting("seed"), "7");
  gen.Argument("recipe one.yaml");
  EXPECT_EQ(gen.String(), "vesk generate --out 'my data' --overwrite --seed 7 'recipe one.yaml'");
}

TEST(Line, EmptyValuesAddNothing) {
  Line l = New("verify");
  l.Flag("--response", "");
  l.Argument("");
  l.Switch("--quiet", false);
  // Looking at the parts as well as the text catches an empty part, which String would show merely
  // as an extra blank.
  EXPECT_TRUE(l.parts().empty());
  EXPECT_EQ(l.String(), "vesk verify");
}

}  // namespace
}  // namespace vesk::commandline
