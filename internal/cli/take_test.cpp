/*
 * Drives the corrupt command through the command table and checks its exit code, its exact
 * messages and the files it leaves on disk. Most tests build a small file with csvOf in a Folder,
 * hand its path to RunWith, and compare the captured error text line by line with linesOf,
 * countStarting and holdsLine. Dry runs are paired with real runs over the same kind of source, so
 * that what is promised and what is written can be held against each other. A few tests skip the
 * command line and call the flag declaration, the counting message or the refusal table directly.
 * The message texts here are a contract: rewording one in the command means changing it here too.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "internal/cli/clitest.h"
#include "internal/cli/take.h"
#include "internal/quick/quick.h"

namespace vesk::cli {
namespace {

namespace fs = std::filesystem;
using clitest::Ran;
using clitest::RunWith;
using Args = std::vector<std::string>;

// A temporary directory that belongs to one test and goes away with it. Paths handed out by at and
// write are plain strings, so they are of use only while the Folder lives.
class Folder {
 public:
  Folder() {
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/vesk-corrupt-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~Folder() {
    // The overload taking an error code reports failure without throwing, which matters in a
    // destructor: a throw here would end the whole test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string at(const std::string& name) const { return (path_ / name).string(); }
  // The stream is a temporary, closed and flushed at the end of its statement, so the bytes are on
  // disk before the path is returned. It does not create directories: a name such as "out/x.csv"
  // needs "out" to exist first.
  std::string write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
    return at(name);
  }
  // A file that is missing or cannot be opened reads as an empty string, the same as an empty
  // file. Use has where the difference matters.
  std::string read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool has(const std::string& name) const { return fs::exists(path_ / name); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::vector<std::string> pesels(int count, const std::string& gender) {
  quick::Request req;
  req.Generator = "pesel";
  // The seed is fixed per gender, so the same call gives the same numbers each time. Tests that
  // call csvOf twice and compare the results rest on this.
  req.Seed = "take-" + gender;
  req.Count = count;
  req.Agrees["gender"] = gender;
  auto values = quick::Run(req);
  // A failed request becomes an empty list, so the reason for the failure is not passed on.
  return values ? *values : std::vector<std::string>{};
}

// A column of PESEL numbers, a gender column agreeing with them (both genders
// and enough rows for the agreement to be more than chance), then plain
// text columns up to the width asked for.
std::string csvOf(int columns, int rows) {
  std::string out = "pesel,gender";
  // The width includes the two fixed columns: 60 gives 58 notes, note_2 to note_59, and a width of
  // 2 or less still gives pesel and gender.
  for (int c = 2; c < columns; ++c) out += ",note_" + std::to_string(c);
  out += "\n";
  // Both lists are made as long as the table although only alternate entries are used, so that the
  // row number indexes either one directly.
  const auto women = pesels(rows, "female");
  const auto men = pesels(rows, "male");
  for (int r = 0; r < rows; ++r) {
    const size_t at = static_cast<size_t>(r);
    // Even rows are women and odd rows men, so a table of one row holds only a female record.
    out += r % 2 == 0 ? women[at] + ",female" : men[at] + ",male";
    // Row and column number are both in the text, as in "text 3 2", so no two note cells are
    // equal.
    for (int c = 2; c < columns; ++c) out += ",text " + std::to_string(r) + " " + std::to_string(c);
    out += "\n";
  }
  return out;
}

// Line ends are dropped and a final one adds no empty entry: "a\nb\n" gives two lines, not three.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  for (std::string line; std::getline(ss, line);) out.push_back(line);
  return out;
}

// Matches from the first character, so the indent of a detail line is part of the prefix to look
// for.
size_t countStarting(const std::vector<std::string>& lines, const std::string& start) {
  size_t n = 0;
  for (const auto& l : lines) n += l.starts_with(start) ? 1 : 0;
  return n;
}

// Compares whole lines, so words added after the expected text make it fail, where a substring
// search would still pass.
bool holdsLine(const std::string& text, const std::string& line) {
  for (const auto& l : linesOf(text)) {
    if (l == line) return true;
  }
  return false;
}

// The brackets keep an empty argument or one made of spaces visible in a failure message: an empty
// delimiter shows as [--delimiter][].
std::string shown(const Args& args) {
  std::string out;
  for (const auto& a : args) out += "[" + a + "]";
  return out;
}

// The path given in the option cases does not exist. Opening it would end in codeIO, as the test
// of opening failures shows, so codeUsage proves the options were judged first.
TEST(Corrupt, RefusalsComeBeforeTheFileIsOpened) {
  Folder dir;
  const std::string missing = dir.at("missing.csv");
  const std::string layersWhy =
      "       the layers decide what kind of damage this does, and there is no default because damaging the bytes of "
      "a file and damaging a value in it are different requests\n";
  const std::string layers = "       allowed: L0, L1, L2, L3, L4, L5, REV, UNI\n";
  const std::string delimiter =
      "       it is the character that separates the fields of one line, both when this reads the file and when it "
      "writes it back, and a quote or a line end already means something there\n"
      "       allowed: one character other than a quote or a line end, such as a comma, a semicolon or a tab\n"
      "       try: vesk corrupt --delimiter ';' --layers 'L2,L3' records.csv\n";
  const std::string oneFile =
      "error: corrupt takes one file\n"
      "       it reads a file of records and writes those records back with damage in them\n"
      "       allowed: one path to a comma separated file\n"
      "       try: vesk corrupt --layers 'L2,L3' records.csv\n";
  struct Case {
    Args args;
    std::string err;
  };
  // A layer list of only commas and spaces gets the same refusal as no --layers at all, and in
  // "L2, L9" the one unknown name is enough to refuse and is the one named. A line end given as
  // delimiter is echoed as the Unicode replacement character, which keeps the message on one line.
  const Case cases[] = {
      {{"corrupt"}, oneFile},
      {{"corrupt", "--layers", "L2", "a.csv", "b.csv"}, oneFile},
      {{"corrupt", missing},
       "error: corrupt was not told which layers to damage\n" + layersWhy + layers +
           "       try: vesk corrupt --layers 'L2,L3' records.csv\n"},
      {{"corrupt", "--layers", " , ,", missing},
       "error: corrupt was not told which layers to damage\n" + layersWhy + layers +
           "       try: vesk corrupt --layers 'L2,L3' records.csv\n"},
      {{"corrupt", "--layers", "L2, L9", missing},
       "error: this build describes no damage in the layer L9\n"
       "       a layer with nothing described in it would order a run that produced nothing while looking as though "
       "it had\n" +
           layers + "       try: vesk corrupt --layers 'L2,L3' records.csv\n"},
      {{"corrupt", "--layers", "L2", "--delimiter", "", missing},
       "error: the delimiter has to be one character other than a quote or a line end, and this run was given \n" +
           delimiter},
      {{"corrupt", "--layers", "L2", "--delimiter", ";;", missing},
       "error: the delimiter has to be one character other than a quote or a line end, and this run was given ;;\n" +
           delimiter},
      {{"corrupt", "--layers", "L2", "--delimiter", "\"", missing},
       "error: the delimiter has to be one character other than a quote or a line end, and this run was given \"\n" +
           delimiter},
      {{"corrupt", "--layers", "L2", "--delimiter", "\n", missing},
       "error: the delimiter has to be one character other than a quote or a line end, and this run was given "
       "\xef\xbf\xbd\n" +
           delimiter},
      {{"corrupt", "--layers", "L2", "--manifest", "pdf", missing},
       "error: this build does not write a manifest in the form pdf\n"
       "       the manifest is always written as JSON, and this flag asks for an extra form of it beside that one\n"
       "       allowed: gherkin, csv, markdown\n"
       "       try: vesk corrupt --manifest gherkin --layers 'L2,L3' records.csv\n"},
      {{"corrupt", "--layers", "L2", "--rows", "lots", missing},
       "error: the share of rows to damage cannot be read from lots\n"
       "       it decides how much of the file is damaged, and a value nobody can read would leave that to a default "
       "the run never mentioned\n"
       "       allowed: a percentage, such as 5% or 100%\n"
       "       try: vesk corrupt --rows 5% --layers 'L2,L3' records.csv\n"},
      {{"corrupt", "--layers", "L2", "--per-row", "two", missing},
       "error: no such setting for how many defects one row carries, two\n"
       "       anything else would be read as one defect per row, so a misspelling would quietly reduce the damage "
       "and the run would still succeed\n"
       "       allowed: exactly_one, any\n"
       "       try: vesk corrupt --per-row any --layers 'L2,L3' records.csv\n"},
      {{"corrupt", "--layers", "L2", "--locale", "de-DE", missing},
       "error: this build has no data for the locale de-DE\n"
       "       the locale is written into the manifest as the locale of the data, and a locale this build knows "
       "nothing about would be recorded as though it did\n"
       "       allowed: en-US, pl-PL\n"
       "       try: vesk corrupt --locale pl-PL --layers 'L2,L3' records.csv\n"},
  };
  for (const auto& c : cases) {
    const Ran r = RunWith(verbs(), c.args);
    EXPECT_EQ(r.code, codeUsage) << shown(c.args);
    // Refusals go to standard error alone, so a pipe reading standard output receives nothing.
    EXPECT_EQ(r.out, "") << shown(c.args);
    EXPECT_EQ(r.err, c.err) << shown(c.args);
  }
}

TEST(Corrupt, ASourceNamedLikeAnOutputIsNotWrittenOver) {
  Folder dir;
  // The source carries the manifest's own file name and --out points at its folder, so the two
  // paths meet. Either one alone would not cause the refusal.
  const std::string source = dir.write("expectation-manifest.json", csvOf(3, 10));
  const Ran r = RunWith(verbs(), {"corrupt", "--layers", "L2", "--out", dir.path().string(), source});
  EXPECT_EQ(r.code, codeUsage);
  EXPECT_EQ(r.err,
            "error: this run would write over the file it is reading, " + source +
                "\n"
                "       a file this run writes, the damaged records or the manifest, would replace the file they were "
                "made from, and nothing could bring it back\n"
                "       allowed: an output directory that is not where the source file is\n"
                "       try: vesk corrupt --out ./damaged --layers 'L2,L3' records.csv\n");
  // csvOf repeats its bytes from fixed seeds, so a second call serves as the untouched original.
  EXPECT_EQ(dir.read("expectation-manifest.json"), csvOf(3, 10));
}

TEST(Corrupt, OpeningFailuresEndWithTheirKind) {
  Folder dir;
  fs::create_directory(dir.path() / "folder");
  // A header with no record under it: the file can be read but has nothing to damage, so it ends
  // as a data error and not as an input/output error.
  dir.write("empty.csv", "a,b\n");
  struct Case {
    std::string path;
    int code;
    std::string errStart;
  };
  const Case cases[] = {
      {dir.at("missing.csv"), codeIO, "error: cannot read "},
      {dir.at("folder"), codeData, "error: "},
      {dir.at("empty.csv"), codeData, "error: "},
  };
  for (const auto& c : cases) {
    const Ran r = RunWith(verbs(), {"corrupt", "--layers", "L2", "--out", dir.at("out"), c.path});
    EXPECT_EQ(r.code, c.code) << c.path << "\n" << r.err;
    EXPECT_TRUE(r.err.starts_with(c.errStart)) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // The cases share one output path, so a single check at the end shows that none of them created
  // it.
  EXPECT_FALSE(dir.has("out"));
}

TEST(Corrupt, SixtyColumnsNameFiftyThenCountTheRest) {
  Folder dir;
  const std::string source = dir.write("wide.csv", csvOf(60, 40));
  // The stray spaces and the empty entry in the layer list are deliberate: they show below that
  // the text is echoed as typed while each layer is counted once.
  const Args dry = {"corrupt", "--layers", " L2 ,, L3", "--dry-run", "--out", dir.at("out"), source};
  const Ran r = RunWith(verbs(), dry);
  ASSERT_EQ(r.code, codeOK) << r.err;
  EXPECT_EQ(r.out, "");
  const auto lines = linesOf(r.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "wide: 40 rows, 60 columns, nothing declared what any of them holds");
  // Only the first 49 characters are compared, the length of the expected text, so whatever
  // follows "value" on the line is left open.
  EXPECT_EQ(lines[1].substr(0, 49), "       pesel taken for a column of PL.pesel value");
  EXPECT_EQ(countStarting(lines, "       note_"), 48u);
  EXPECT_EQ(lines[51],
            "       10 more columns worked out the same way and not named here. Run this without --dry-run and the "
            "manifest names every one.");
  EXPECT_TRUE(lines[52].starts_with("       pesel taken to agree with gender on gender, because ")) << lines[52];
  // Neither --seed nor --rows was given, so this line also pins their defaults, 0 and 5%.
  EXPECT_EQ(countStarting(lines, "with seed 0, a share of 5% chooses "), 1u) << r.err;
  // The layers as typed, each layer read once.
  EXPECT_EQ(countStarting(lines, "the policy draws on 16 kinds of damage in  L2 ,, L3, and this build implements "),
            1u);
  // The 9 kinds here and the 7 of L3 make up the 16 in the policy line, so a change to either
  // layer's catalogue touches two expectations.
  EXPECT_EQ(countStarting(lines, "in L2: 9 kinds, of which this build implements "), 1u);
  EXPECT_EQ(countStarting(lines, "in L3: 7 kinds, of which this build implements "), 1u);
  EXPECT_TRUE(holdsLine(r.err, "a real run would write wide.corrupted.csv and expectation-manifest.json in " +
                                   dir.at("out")));
  // A dry run does not even create the output folder. This has to be checked before the real run
  // further down, which uses the same path.
  EXPECT_FALSE(dir.has("out"));

  Args quiet = dry;
  quiet.push_back("--quiet");
  const Ran hushed = RunWith(verbs(), quiet);
  EXPECT_EQ(hushed.code, codeOK);
  // The dry run's whole report goes through the log, so --quiet leaves nothing of it and only the
  // exit code remains.
  EXPECT_EQ(hushed.err, "");

  const Ran real = RunWith(verbs(), {"corrupt", "--layers", "L2,L3", "--out", dir.at("out"), source});
  ASSERT_EQ(real.code, codeOK) << real.err;
  // The advice to drop --dry-run would make no sense in a real run, so the same count ends in
  // different words here.
  EXPECT_TRUE(holdsLine(real.err,
                        "       10 more columns worked out the same way and not named here. The manifest names every "
                        "one."));
  EXPECT_TRUE(holdsLine(real.err, "wide.corrupted.csv and expectation-manifest.json written to " + dir.at("out")))
      << real.err;
  // The 2 is pinned for the default seed, the default share and these 40 rows. Changing the rows
  // or the way they are picked can change it.
  EXPECT_EQ(countStarting(linesOf(real.err), "2 defects ordered, "), 1u) << real.err;
  EXPECT_TRUE(fs::exists(dir.path() / "out" / "wide.corrupted.csv"));
  EXPECT_TRUE(fs::exists(dir.path() / "out" / "expectation-manifest.json"));
}

// The count passed in is the total, not the excess over the 50 that are named: 50 says nothing, 51
// says "1 more relation" in the singular, and 53 says "3 more relations".
TEST(Corrupt, HowManyMore) {
  struct Case {
    int64_t count;
    std::string word;
    bool dry;
    std::string err;
  };
  const Case cases[] = {
      {50, "relation", true, ""},
      {51, "relation", true,
       "       1 more relation worked out the same way and not named here. Run this without --dry-run and the "
       "manifest names every one.\n"},
      {53, "relation", false,
       "       3 more relations worked out the same way and not named here. The manifest names every one.\n"},
  };
  for (const auto& c : cases) {
    clitest::MemoryWriter log;
    streams s;
    s.log = &log;
    sayHowManyMore(s, c.count, c.word, c.dry);
    EXPECT_EQ(log.all(), c.err) << c.count;
  }
}

// A share of 0% is a valid request: both runs succeed with a warning, and the real one still
// writes its copy.
TEST(Corrupt, AShareThatPicksNothing) {
  Folder dir;
  const std::string source = dir.write("people.csv", csvOf(3, 10));
  const Ran dry = RunWith(verbs(), {"corrupt", "--layers", "L2", "--rows", "0%", "--dry-run", source});
  ASSERT_EQ(dry.code, codeOK) << dry.err;
  EXPECT_TRUE(holdsLine(dry.err, "with seed 0, a share of 0% chooses 0 of 10 rows for damage, and a real run would "
                                 "order 0 defects"))
      << dry.err;
  EXPECT_TRUE(holdsLine(dry.err, "warning: at this share the random pick takes none of these rows, so the damaged "
                                 "copy would be the same as the file. Raise --rows, up to 100% for every row, or try "
                                 "another --seed"));

  const Ran real =
      RunWith(verbs(), {"corrupt", "--layers", "L2", "--rows", "0%", "--seed", "x", "--out", dir.at("out"), source});
  ASSERT_EQ(real.code, codeOK) << real.err;
  EXPECT_TRUE(holdsLine(real.err, "warning: the random pick took none of the rows, so nothing was damaged. Raise "
                                  "--rows, up to 100% for every row, or try another seed"))
      << real.err;
  // With no row picked the copy equals the source byte for byte, so reading and writing back add
  // no change of their own to this file.
  EXPECT_EQ(dir.read("out/people.corrupted.csv"), csvOf(3, 10));
}

// A column name given to keep a column whole that names none is a warning
// naming it, and the run goes on; a name in another Unicode normal form than
// the header is the same column, and keeps it whole.
TEST(Corrupt, ExcludedNamesThatMatchNoColumn) {
  const std::string nfc = "caf\xC3\xA9";   // "café", the e with its accent as one character
  const std::string nfd = "cafe\xCC\x81";  // the same, the accent combining
  struct Case {
    const char* what;
    std::string header;
    std::string excluded;
    std::vector<std::string> warned;
    // Whether the second column must come through undamaged. The first column is never excluded,
    // so it always stays open to damage.
    bool kept;
  };
  const Case cases[] = {
      {"a misspelling", "id,word", "wrod", {"wrod"}, false},
      {"the name as written", "id,word", "word", {}, true},
      {"an NFD name for an NFC header", "id," + nfc, nfd, {}, true},
      {"an NFC name for an NFD header", "id," + nfd, nfc, {}, true},
      {"one of two matching nothing", "id,word", "word,nosuch", {"nosuch"}, true},
  };
  for (const auto& c : cases) {
    // A new folder for each case: the copy left by an earlier one would stop the next run, which
    // does not pass --overwrite.
    Folder dir;
    std::string csv = c.header + "\n";
    for (int i = 0; i < 40; ++i) csv += std::to_string(i) + ",plain" + std::to_string(i) + "\n";
    const std::string source = dir.write("people.csv", csv);
    // A share of 100% picks every row, which gives the second column ample chance to be damaged
    // unless it is excluded. With a small share it could be missed by luck and look protected.
    const Ran r = RunWith(verbs(), {"corrupt", "--layers", "UNI", "--rows", "100%", "--exclude-fields", c.excluded,
                                    "--out", dir.at("out"), source});
    ASSERT_EQ(r.code, codeOK) << c.what << ": " << r.err;
    // The number of warnings is checked apart from their text, so a warning about a name that did
    // match is caught too.
    EXPECT_EQ(countStarting(linesOf(r.err), "warning: --exclude-fields"), c.warned.size()) << c.what << ": " << r.err;
    for (const auto& name : c.warned) {
      EXPECT_TRUE(holdsLine(r.err, "warning: --exclude-fields names \"" + name + "\", which is no column of " + source +
                                       ", so it keeps nothing from damage. Check the spelling against the file's "
                                       "first line"))
          << c.what << ": " << r.err;
    }
    // Kept whole when every defect the manifest orders is in the first column.
    const std::string manifest = dir.read("out/expectation-manifest.json");
    // Counts occurrences in the raw manifest text without parsing it, so the searches below depend
    // on the JSON having no space after the colon.
    auto count = [&](const std::string& what) {
      size_t n = 0;
      for (size_t at = manifest.find(what); at != std::string::npos; at = manifest.find(what, at + 1)) ++n;
      return n;
    };
    // Without this guard a manifest with no defects would compare 0 with 0 below and pass as a
    // column kept whole.
    ASSERT_GT(count("\"field\":\"id\""), 0u) << c.what;
    // The shorter search finds each field entry whatever its column, the longer one only those for
    // id. With 40 and 40 nothing fell on the second column; with 40 and 25, fifteen entries did.
    const bool whole = count("\"field\":\"") == count("\"field\":\"id\"");
    EXPECT_EQ(whole, c.kept) << c.what;
  }
}

TEST(Corrupt, OneRowCannotCarryDamageToTheSet) {
  Folder dir;
  const std::string source = dir.write("one.csv", csvOf(2, 1));
  // The full list of layers lets damage that spans records into the run, and 100% makes sure the
  // only row is picked.
  const Ran r = RunWith(verbs(), {"corrupt", "--layers", "L0,L1,L2,L3,L4,L5,REV,UNI", "--rows", "100%", "--dry-run", source});
  ASSERT_EQ(r.code, codeOK) << r.err;
  // Counting warnings of any wording first shows that the one about the set is the only one.
  EXPECT_EQ(countStarting(linesOf(r.err), "warning: "), 1u) << r.err;
  EXPECT_EQ(countStarting(linesOf(r.err), "warning: 1 defect about the integrity of the set would not be ordered, "
                                          "because a table of one row has no second record for such a defect to "
                                          "span"),
            1u)
      << r.err;
}

TEST(Corrupt, AnExistingCopyStopsTheRunUnlessReplacing) {
  Folder dir;
  const std::string source = dir.write("people.csv", csvOf(3, 10));
  // The folder has to be there before the next line, because write opens a file and creates no
  // directories.
  fs::create_directory(dir.path() / "out");
  // A marker that a damaged copy of this source would not consist of, so later reads tell at once
  // whether the file was replaced.
  dir.write("out/people.corrupted.csv", "mine\n");
  const Args args = {"corrupt", "--layers", "L2", "--rows", "100%", "--out", dir.at("out"), source};

  const Ran refused = RunWith(verbs(), args);
  EXPECT_EQ(refused.code, codeIO);
  EXPECT_TRUE(refused.err.find("       try: delete it, choose another directory with --out, or add --overwrite to "
                               "replace it\n") != std::string::npos)
      << refused.err;
  EXPECT_EQ(dir.read("out/people.corrupted.csv"), "mine\n");
  // The refusal leaves no manifest either. One lying beside somebody else's file would describe
  // damage that file does not have.
  EXPECT_FALSE(dir.has("out/expectation-manifest.json"));

  // The arguments are the same except for the added flag, so the different outcome can only come
  // from it.
  Args replacing = args;
  replacing.push_back("--overwrite");
  const Ran replaced = RunWith(verbs(), replacing);
  EXPECT_EQ(replaced.code, codeOK) << replaced.err;
  EXPECT_NE(dir.read("out/people.corrupted.csv"), "mine\n");
  EXPECT_TRUE(dir.has("out/expectation-manifest.json"));

  // The dry run says what is in the way and writes nothing.
  const Ran dry = RunWith(verbs(), {"corrupt", "--layers", "L2", "--dry-run", "--out", dir.at("out"), source});
  // What is in the way is a warning here and not a failure: the dry run keeps exit code 0 where
  // the real run would end in codeIO.
  EXPECT_EQ(dry.code, codeOK);
  EXPECT_TRUE(dry.err.find("warning: a real run would find ") != std::string::npos) << dry.err;
}

TEST(Corrupt, AByteOrderMarkIsToldAsNotDamage) {
  Folder dir;
  // The three bytes are the UTF-8 byte order mark. They sit directly before the header, so they
  // must not become part of the first column's name.
  const std::string source = dir.write("marked.csv", "\xef\xbb\xbf" + csvOf(3, 10));
  const Ran r = RunWith(verbs(), {"corrupt", "--layers", "L2", "--dry-run", source});
  ASSERT_EQ(r.code, codeOK) << r.err;
  EXPECT_TRUE(holdsLine(r.err, "warning: the source begins with a byte order mark and the output does not. That is a "
                               "consequence of writing rather than damage that was ordered, so it is not in the "
                               "manifest"));
  // The same records without the mark, as a control: the warning has to come from the mark and not
  // be printed on each run.
  const Ran plain = RunWith(verbs(), {"corrupt", "--layers", "L2", "--dry-run", dir.write("bare.csv", csvOf(3, 10))});
  EXPECT_EQ(plain.err.find("byte order mark"), std::string::npos);
}

TEST(Corrupt, FlagsBecomeTheEngineSettings) {
  flags::Set set("corrupt");
  // takeFlags holds references, so values stored by the later Parse are seen through own without
  // declaring again. For the same reason settings must be read after parsing, not before.
  const takeFlags own = declareCorrupt(set);
  const Args given = {"--layers", " L2 ,, L3 ", "--exclude-fields", "a, b,", "--rows", "7%", "--per-row", "any",
                      "--manifest", "csv", "--overwrite"};
  ASSERT_TRUE(set.Parse(given));
  const take::Settings st = own.settings();
  // Flags that were not given have to end up equal to the engine's own defaults, so a default
  // changed on one side only fails here.
  const take::Settings d = take::Defaults();
  EXPECT_EQ(st.Out, d.Out);
  EXPECT_EQ(st.Seed, d.Seed);
  EXPECT_EQ(st.Delimiter, d.Delimiter);
  EXPECT_EQ(st.Locale, d.Locale);
  // Lists are split at commas, trimmed, and emptied of blank entries: " L2 ,, L3 " becomes L2 and
  // L3, and the comma at the end of "a, b," adds no third name.
  EXPECT_EQ(st.Layers, (std::vector<std::string>{"L2", "L3"}));
  EXPECT_EQ(st.ExcludeFields, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(st.Rows, "7%");
  EXPECT_EQ(st.PerRow, "any");
  EXPECT_EQ(st.Manifest, "csv");
  EXPECT_TRUE(st.Overwrite);
  // Only the declaration of --dry-run is checked: it is a choice of the command and has no
  // counterpart among the settings compared above.
  EXPECT_TRUE(set.Defined("dry-run"));
}

TEST(Corrupt, EveryKindHasWords) {
  // Starts at 1, so entry 0 is not required to have words. The entries checked are 1 to 8 of the
  // nine.
  for (size_t k = 1; k < refusalSays.size(); ++k) {
    EXPECT_FALSE(refusalSays[k].what.empty()) << k;
    EXPECT_FALSE(refusalSays[k].why.empty()) << k;
    EXPECT_FALSE(refusalSays[k].instead.empty()) << k;
  }
  // Ties the table to the numbering of the kinds: the last index, 8, must be UnknownLocale. A kind
  // inserted before it would shift that number and fail here, where the words would otherwise slip
  // by one unnoticed.
  EXPECT_EQ(take::Name(static_cast<take::RefusalKind>(refusalSays.size() - 1)), "UnknownLocale");
}

}  // namespace
}  // namespace vesk::cli
