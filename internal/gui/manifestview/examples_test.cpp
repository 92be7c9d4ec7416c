// The model of the manifests that real damaged runs of the example recipes
// write, with and without a response compared against them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "internal/adapter/manifestjson/reader.h"
#include "internal/adapter/recipeyaml/recipeyaml.h"
#include "internal/adapter/unicode/unicode.h"
#include "internal/adapter/values/values.h"
#include "internal/gui/manifestview/screen.h"
#include "internal/gui/manifestview/show.h"
#include "internal/gui/manifestview/view.h"
#include "internal/produce/produce.h"
#include "internal/text/text.h"

namespace vesk::manifestview {
namespace {

namespace fs = std::filesystem;
using ::testing::IsEmpty;

// A fresh directory that is deleted with everything in it when the test leaves its scope. Copying
// is ruled out because two owners would delete the same directory.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vesk-manifestview-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X characters in place, so the string holds the
    // real path only after this call.
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ec;
    // The overload with an error code is used so that a failed removal does not throw out of the
    // destructor.
    fs::remove_all(path_, ec);
  }
  std::string operator/(std::string_view name) const { return (path_ / name).string(); }
  std::string path() const { return path_.string(); }

 private:
  fs::path path_;
};

// Gives the same default status whenever it is asked, so preparing and writing a run are not
// interrupted.
class NeverHalt final : public generate::Halt {
 public:
  fault::Status Stopped() override { return {}; }
};

// Opened as binary so the bytes arrive unchanged. A file that cannot be opened gives an empty
// string without a failure here.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const i18n::Catalogue& English() {
  const auto& c = i18n::English();
  if (!c) ADD_FAILURE() << c.error().Text();
  // Static because a reference to it is returned. A catalogue that fails to load is reported as a
  // test failure, and the test goes on with this one.
  static const i18n::Catalogue none;
  return c ? *c : none;
}

// The examples with a damage policy of their own, and the layers given to
// those without one so that every example is damaged.
struct Example {
  std::string name;
  std::vector<std::string> layers;  // empty: the recipe's own
};

// GoogleTest finds this by its name and prints the example's name where it would otherwise print
// the raw value.
void PrintTo(const Example& e, std::ostream* os) { *os << e.name; }

// The names also become test names, so they have to stay distinct after the ending is cut off and
// hyphens are replaced. The first entry also serves the tests of unreadable files.
const std::vector<Example>& Examples() {
  static const std::vector<Example> all = {
      {"bad-check-digits.yaml", {}},
      {"form-validation.yaml", {}},
      {"names-and-unicode.yaml", {}},
      {"companies-pl.yaml", {"L2", "L3"}},
      {"orders.yaml", {"L1", "L2", "L5"}},
      {"people-pl.yaml", {"L2", "L3", "UNI"}},
      {"people-us.yaml", {"UNI", "REV", "L4"}},
      {"test-numbers.yaml", {"L3"}},
  };
  return all;
}

// The run of the example in the folder, and its manifest read back.
manifest::Manifest Damaged(const Example& ex, const TempDir& dir) {
  recipeyaml::Result read = recipeyaml::Decode(ReadFile(std::string(VESK_EXAMPLES_DIR) + "/" + ex.name));
  for (const auto& p : read.Problems) ADD_FAILURE() << p.Where << ": " << p.What;
  recipe::Recipe rec = read.Recipe;
  if (!ex.layers.empty()) {
    // An example listed with layers must not ask for damage already; if its recipe gains a policy,
    // this reports it instead of letting the lines below overwrite it unseen.
    EXPECT_FALSE(rec.Policy.Asks()) << ex.name;
    rec.Policy.Layers = ex.layers;
    rec.Policy.Rows = "30%";
  }
  NeverHalt never;
  auto ready = produce::Prepare(rec, values::New(rec.Locale, rec.Seed), never);
  // The message is built only on failure, so the error is not read from a good result. ASSERT
  // cannot be used in a function that returns a value, hence the plain return on the next line.
  EXPECT_TRUE(ready) << ready.error().Text();
  if (!ready) return {};
  // A fixed time, so the "Generated" field that the first test compares is known beforehand.
  const text::TimePoint at = std::chrono::sys_days{std::chrono::year{2025} / 3 / 1};
  auto w = ready->Write(produce::Settings{dir.path(), false, "", {}}, never, at);
  EXPECT_TRUE(w) << w.error().Text();
  if (!w) return {};
  // An undamaged run would leave the tests nothing to look at.
  EXPECT_TRUE(w->Damaged);
  auto m = manifestjson::Load(dir / "expectation-manifest.json");
  EXPECT_TRUE(m) << m.error().Text();
  return m ? *m : manifest::Manifest{};
}

// What the application under test is made to answer: every row of every
// table rejected when a damage there expects a rejection and accepted
// otherwise, except that every seventh row and the row of the last damage
// go unanswered and the first damaged row gets the wrong verdict.
bool Unasked(const manifest::Defect& last, const std::string& entity, int64_t row) {
  // With the last damage in row 12 of a table, rows 7, 12 and 14 of that table go unanswered. Rows
  // count from one, so a location without a row matches nothing by its number.
  return row % 7 == 0 || (entity == last.Location.Entity && row == last.Location.Row);
}

// Searches from the end for a damage that was applied and sits in a numbered row. The result
// refers into the caller's vector, or to a static empty defect when there is none, so the vector
// has to outlive it.
const manifest::Defect& LastApplied(const std::vector<manifest::Defect>& defects) {
  static const manifest::Defect none;
  for (auto it = defects.rbegin(); it != defects.rend(); ++it) {
    if (it->Applied && it->Location.Row > 0) return *it;
  }
  return none;
}

// First settles one verdict per damaged row, then walks the rows of each table in order and
// answers them. The count of unanswered rows is handed back through the second parameter, for
// comparison with what the screen reports.
response::Record Answers(const manifest::Manifest& m, int64_t& skipped) {
  std::map<std::pair<std::string, int64_t>, bool> reject;
  const std::vector<manifest::Defect> defects = m.Defects();
  const manifest::Defect& last = LastApplied(defects);
  for (const auto& d : defects) {
    if (!d.Applied || d.Location.Row <= 0) continue;
    const bool r = d.Expectation == "rejection";
    auto [it, fresh] = reject.try_emplace({d.Location.Entity, d.Location.Row}, r);
    // Several damages can share a row, which gets one verdict: a single expected rejection is
    // enough, whatever order the damages come in.
    if (!fresh) it->second = it->second || r;
  }
  // With a single table the rows carry no table name, and Written then leaves the member out, so
  // both ways of writing a record are covered.
  const bool several = m.Envelope().Entities.size() > 1;
  response::Record rec;
  rec.SpecVersion = "0.2";
  rec.HasRows = true;
  bool flipped = false;
  skipped = 0;
  for (const auto& e : m.Envelope().Entities) {
    for (int64_t row = 1; row <= e.Rows; ++row) {
      if (Unasked(last, e.Name, row)) {
        // Rows left out here do not use up the wrong verdict below, which goes to the first
        // damaged row that is really answered.
        ++skipped;
        continue;
      }
      response::Row r;
      r.Entity = several ? e.Name : "";
      r.Number = row;
      bool no = false;
      if (const auto it = reject.find({e.Name, row}); it != reject.end()) {
        no = it->second;
        // One verdict is turned round, so the comparison meets a wrong answer as well as missing
        // ones.
        if (!flipped) {
          no = !no;
          flipped = true;
        }
      }
      r.Verdict = no ? "rejected" : "accepted";
      rec.Rows.push_back(r);
    }
  }
  return rec;
}

// Every mark lies inside the line, on character boundaries, in increasing
// order, and covers something.
void ExpectSoundMarks(const Line& l) {
  // Starting at zero also rules out a negative start. A mark may begin exactly where the one
  // before it ended.
  int last = 0;
  for (const Mark& m : l.Marked) {
    EXPECT_LT(m.From, m.To) << l.Text;
    EXPECT_GE(m.From, last) << l.Text;
    EXPECT_LE(m.To, static_cast<int>(l.Text.size())) << l.Text;
    last = m.To;
    for (const int at : {m.From, m.To}) {
      if (at < static_cast<int>(l.Text.size())) {
        // A byte of the form 10xxxxxx continues a UTF-8 character. For "é", written C3 A9, a mark
        // at the second byte gives A9 & C0 = 80 and fails. An offset at the end of the text has no
        // byte to test.
        EXPECT_NE(static_cast<unsigned char>(l.Text[static_cast<size_t>(at)]) & 0xC0, 0x80) << l.Text << " at " << at;
      }
    }
  }
}

// Runs each of its tests once per example; a test makes its own damaged run in its own directory,
// so none depends on another.
class EachExample : public ::testing::TestWithParam<Example> {};

TEST_P(EachExample, ModelOfTheManifestAlone) {
  TempDir dir;
  const manifest::Manifest m = Damaged(GetParam(), dir);
  ASSERT_GT(m.Requested(), 0);
  // The null comparison stands for a manifest with no response beside it, which is why answers
  // stay blank and nothing can disagree further down.
  const Screen s = Build(English(), m, nullptr);
  const std::vector<manifest::Defect> defects = m.Defects();
  // Has to stop the test on failure, because the loop uses one index for both lists.
  ASSERT_EQ(s.Rows.size(), defects.size());
  // The first three counts are requested, applied and the difference: ten requested and eight
  // applied show "10", "8" and "2".
  EXPECT_EQ(s.Counts[0].Value, std::to_string(m.Requested()));
  EXPECT_EQ(s.Counts[1].Value, std::to_string(m.Applied()));
  EXPECT_EQ(s.Counts[2].Value, std::to_string(m.Requested() - m.Applied()));
  EXPECT_EQ(s.Run[0], (Field{"Generated", "2025-03-01T00:00:00Z"}));
  EXPECT_EQ(s.Run.back().Label, "Rows changed");

  int marked = 0;
  for (size_t i = 0; i < defects.size(); ++i) {
    const Row& r = s.Rows[i];
    const manifest::Defect& d = defects[i];
    EXPECT_EQ(r.Mutator, d.Mutator);
    EXPECT_FALSE(r.Status.Text.empty());
    EXPECT_FALSE(r.Expect.Text.empty());
    EXPECT_THAT(r.Certainty.Text, ::testing::StartsWith(r.Expect.Text + ", "));
    EXPECT_EQ(r.Answer, Line{});
    EXPECT_EQ(r.Trouble, d.Applied ? NoTrouble : NotApplied);
    // A reason is there exactly when the damage was not applied.
    EXPECT_EQ(r.Reason.Text.empty(), d.Applied) << r.Reason.Text;
    if (d.Location.Row > 0) {
      EXPECT_THAT(r.Place, ::testing::HasSubstr("row " + std::to_string(d.Location.Row)));
    }
    ExpectSoundMarks(r.Values);
    // Two values that differ have to show where. Counting these pairs lets the check after the
    // loop fail if an example never had one.
    if (d.HasValueBefore && d.HasValueAfter && d.ValueBefore != d.ValueAfter) {
      EXPECT_FALSE(r.Values.Marked.empty()) << r.Values.Text;
      ++marked;
    }
    // Values that are not valid UTF-8 skip just the two searches below; the checks above have
    // already been made for them.
    if (!text::ValidUTF8(d.ValueBefore) || !text::ValidUTF8(d.ValueAfter)) continue;
    // The values as shown draw something for every character of theirs.
    EXPECT_EQ(r.Values.Text.find("\u200b"), std::string::npos) << r.Values.Text;
    EXPECT_EQ(r.Values.Text.find("\u00a0"), std::string::npos) << r.Values.Text;
  }
  EXPECT_GT(marked, 0);
  EXPECT_EQ(s.Order(ShowNotApplied).size(), static_cast<size_t>(m.Requested() - m.Applied()));
  EXPECT_THAT(s.Order(ShowDisagree), IsEmpty());
}

TEST_P(EachExample, ModelWithTheResponseCompared) {
  TempDir dir;
  const manifest::Manifest m = Damaged(GetParam(), dir);
  ASSERT_GT(m.Applied(), 0);
  int64_t skipped = 0;
  Comparison c;
  c.Record = Answers(m, skipped);
  auto report = verify::Compare(m, c.Record);
  ASSERT_TRUE(report) << report.error().Text();
  c.Report = std::move(*report);
  // The model without a response is the yardstick: whatever comes from the manifest has to be the
  // same in both.
  const Screen alone = Build(English(), m, nullptr);
  const Screen s = Build(English(), m, &c);

  ASSERT_EQ(s.Rows.size(), alone.Rows.size());
  EXPECT_EQ(s.Run, alone.Run);
  EXPECT_EQ(s.Counts, alone.Counts);
  EXPECT_EQ(s.NeverAnswered, skipped);
  EXPECT_FALSE(s.Agreed);
  // Unanswered rows are compared too, so the number is that of the applied damages, not of the
  // answers given.
  EXPECT_EQ(s.Compared, m.Applied());
  EXPECT_EQ(s.Disagreed, s.Counted(Disagrees));
  // The row of the last damage goes unanswered, and a damaged row without an answer counts as a
  // disagreement.
  EXPECT_GE(s.Disagreed, 1);
  ASSERT_FALSE(s.Unanswered.empty());
  for (const Line& l : s.Unanswered) EXPECT_EQ(l.Color, "state.danger");
  EXPECT_EQ(s.Unsettled.size(), c.Report.Unsettled.size());
  EXPECT_EQ(s.Limits.size(), c.Report.Limits.size());

  const std::vector<manifest::Defect> defects = m.Defects();
  const manifest::Defect& last = LastApplied(defects);
  for (size_t i = 0; i < s.Rows.size(); ++i) {
    const Row& r = s.Rows[i];
    const Row& before = alone.Rows[i];
    // A response adds an answer and a finding to a row but leaves what the manifest says about it
    // alone.
    EXPECT_EQ(r.Values, before.Values);
    EXPECT_EQ(r.Status, before.Status);
    EXPECT_EQ(r.Place, before.Place);
    // Damage that was not applied has nothing to be answered, so it keeps its own trouble and a
    // blank answer even beside a response.
    if (!r.Applied) {
      EXPECT_EQ(r.Trouble, NotApplied);
      EXPECT_EQ(r.Answer, Line{});
      continue;
    }
    EXPECT_FALSE(r.Answer.Text.empty());
    EXPECT_FALSE(r.Finding.Text.empty());
    EXPECT_EQ(r.Outcome(), r.Answer);
    const manifest::Location& at = defects[i].Location;
    // A damage without a row number takes the other branch: no single row was left out for it, so
    // its answer must not be "no answer".
    if (at.Row > 0 && Unasked(last, at.Entity, at.Row)) {
      EXPECT_EQ(r.Answer, (Line{"no answer", "state.danger", {}}));
      EXPECT_EQ(r.Trouble, Disagrees);
    } else {
      EXPECT_NE(r.Answer.Text, "no answer");
    }
  }

  // Problems first lists every row once, the disagreements at the top.
  std::vector<int> order = s.Order(ShowProblemsFirst);
  // Stops the test before the order is used as indexes; the sorting below then shows that it holds
  // each row once.
  ASSERT_EQ(order.size(), s.Rows.size());
  for (size_t at = 0; at < static_cast<size_t>(s.Disagreed); ++at) {
    EXPECT_EQ(s.Rows[static_cast<size_t>(order[at])].Trouble, Disagrees);
  }
  std::sort(order.begin(), order.end());
  // Once sorted, the order has to equal the one for showing everything, so a lost or repeated row
  // would be noticed.
  EXPECT_EQ(order, s.Order(ShowAll));
}

// The record as an application's test writes it, its version and one more
// member of the top object given.
std::string Written(const response::Record& rec, std::string_view version, std::string_view more = "") {
  // The text is put together without escaping, so names and verdicts must hold no quotes or
  // backslashes. The extra member has to bring its own comma and space, as "notes" does below.
  std::string out = "{\"spec_version\": \"" + std::string(version) + "\", ";
  out += more;
  out += "\"rows\": [";
  for (size_t i = 0; i < rec.Rows.size(); ++i) {
    const response::Row& r = rec.Rows[i];
    out += i == 0 ? "\n" : ",\n";
    out += "{";
    if (!r.Entity.empty()) out += "\"entity\": \"" + r.Entity.str() + "\", ";
    out += "\"row\": " + std::to_string(r.Number) + ", \"verdict\": \"" + r.Verdict.str() + "\"}";
  }
  out += "]}\n";
  return out;
}

// The screen reads both files a piece at a time where it can, and falls back
// on the whole readers where it cannot: what it shows is what the whole
// readers show, for a record read as it stands, one of a later version with
// a member this build does not know, and one that cannot be put beside the
// manifest.
TEST_P(EachExample, TheFilesReadAPieceAtATimeShowWhatTheWholeReadersShow) {
  TempDir dir;
  const manifest::Manifest m = Damaged(GetParam(), dir);
  ASSERT_GT(m.Applied(), 0);
  int64_t skipped = 0;
  response::Record rec = Answers(m, skipped);
  // A copy with one more row, for a table the manifest does not list. The rest of the record stays
  // good, so that row alone makes the comparison fail.
  response::Record stray = rec;
  response::Row lost;
  lost.Entity = "no_such_table";
  lost.Number = 1;
  lost.Verdict = "accepted";
  stray.Rows.push_back(lost);
  struct Case {
    const char* name;
    std::string text;
    // Whether the response is expected to be taken; it also picks the closing checks of each case.
    bool compared;
  };
  const Case cases[] = {
      {"as it stands", Written(rec, "0.2"), true},
      {"a later version", Written(rec, "0.3", "\"notes\": \"from a newer build\", "), true},
      {"rows of a table not listed", Written(stray, "0.2"), false},
  };
  const std::string manifestPath = dir / "expectation-manifest.json";
  for (const Case& c : cases) {
    const std::string responsePath = dir / "response.json";
    // The stream is a temporary that closes at the end of this statement, so the text is in the
    // file before a reader opens it. The next case overwrites the same file.
    std::ofstream(responsePath, std::ios::binary) << c.text;
    const Readers files = FileReaders();
    auto piecewise = NewView(English(), nullptr, files, background::ReadHere, nullptr);
    // Leaving the last two readers empty makes this view use the whole readers, while the other
    // one is given all four.
    auto whole = NewView(English(), nullptr, Readers{files.Manifest, files.Response, {}, {}}, background::ReadHere,
                         nullptr);
    for (const auto& v : {piecewise, whole}) {
      // The manifest goes first because a response is put beside the one already read. ReadHere
      // lets the results be checked as soon as each call returns.
      v->ReadManifest(manifestPath);
      ASSERT_TRUE(v->HasPromise()) << c.name;
      v->ReadResponse(responsePath);
      EXPECT_EQ(v->HasResponse(), c.compared) << c.name;
    }
    const View &p = *piecewise, &w = *whole;
    EXPECT_EQ(p.ManifestFacts(), w.ManifestFacts()) << c.name;
    EXPECT_EQ(p.ResponseFacts(), w.ResponseFacts()) << c.name;
    EXPECT_EQ(p.TallyNow(), w.TallyNow()) << c.name;
    EXPECT_EQ(p.Blocks(), w.Blocks()) << c.name;
    EXPECT_EQ(p.Answered(), w.Answered()) << c.name;
    const Screen &got = p.Model(), &want = w.Model();
    EXPECT_EQ(got.Run, want.Run) << c.name;
    EXPECT_EQ(got.Counts, want.Counts) << c.name;
    EXPECT_EQ(got.NeverAnswered, want.NeverAnswered) << c.name;
    EXPECT_EQ(got.Agreed, want.Agreed) << c.name;
    EXPECT_EQ(got.Unanswered, want.Unanswered) << c.name;
    EXPECT_EQ(got.Compared, want.Compared) << c.name;
    EXPECT_EQ(got.Disagreed, want.Disagreed) << c.name;
    EXPECT_EQ(got.Unsettled, want.Unsettled) << c.name;
    EXPECT_EQ(got.Limits, want.Limits) << c.name;
    // The rows are compared by index below, so a different number of them ends the test here.
    ASSERT_EQ(got.Rows.size(), want.Rows.size()) << c.name;
    for (size_t i = 0; i < want.Rows.size(); ++i) {
      const Row g = got.Rows[i], x = want.Rows[i];
      EXPECT_EQ(g.Cells(), x.Cells()) << c.name << " " << i;
      EXPECT_EQ(g.Detail(), x.Detail()) << c.name << " " << i;
      EXPECT_EQ(g.Trouble, x.Trouble) << c.name << " " << i;
    }
    if (c.compared) {
      // The two views could agree and both be wrong, so the numbers are also held against the
      // manifest and the count of rows left out.
      EXPECT_EQ(got.Compared, m.Applied()) << c.name;
      EXPECT_EQ(got.NeverAnswered, skipped) << c.name;
    } else {
      EXPECT_THAT(p.ResponseFacts().Words, ::testing::HasSubstr("the response record cannot be put beside")) << c.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, EachExample, ::testing::ValuesIn(Examples()),
                         [](const ::testing::TestParamInfo<Example>& info) {
                           // Cuts the five characters of ".yaml" and replaces hyphens, which
                           // GoogleTest does not accept in test names: "people-pl.yaml" becomes
                           // "people_pl".
                           std::string name = info.param.name.substr(0, info.param.name.size() - 5);
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// Files the screen cannot take, read by the program's own readers: the
// step's one line names the file, then starts the reason with its own first
// words rather than the path again, and the card tells the whole sentence,
// the path in it, whichever reader, piece by piece or whole, gave it.
TEST(UnreadableFile, TheStepStartsWithTheReasonAndTheCardTellsItWhole) {
  TempDir dir;
  const manifest::Manifest m = Damaged(Examples().front(), dir);
  int64_t skipped = 0;
  const response::Record rec = Answers(m, skipped);
  // The third row is copied below to make a row answered twice, so there have to be three.
  ASSERT_GE(rec.Rows.size(), 3u);
  response::Record twice = rec;
  twice.Rows.push_back(rec.Rows[2]);
  const std::string good = Written(rec, "0.2");
  const std::string manifestText = ReadFile(dir / "expectation-manifest.json");
  struct Case {
    const char* name;
    const char* file;
    std::string text;
    document what;
    const char* starts;  // the step's words
    const char* card;    // the card's sentence begins
  };
  // The four texts fail at different points: a version too new, text cut in half for either kind
  // of file, and a record that reads well but answers one row twice.
  const Case cases[] = {
      {"a response of a later major version", "v9.json", Written(rec, "9.0"), theResponse,
       "could not be read: it is written to version 9.0 of the response format",
       "This file could not be used as the response of your application: "},
      {"a truncated response", "cut.json", good.substr(0, good.size() / 2), theResponse,
       "could not be read: it is not a response record this build can read",
       "This file could not be used as the response of your application: "},
      {"a response with a row answered twice", "twice.json", Written(twice, "0.2"), theResponse,
       "could not be read: it cannot be compared: row ", "This file could not be used as the response of your application: "},
      {"a truncated manifest", "cut-manifest.json", manifestText.substr(0, manifestText.size() / 2), theManifest,
       "could not be read: it is not a manifest this build can read", "This file could not be read as a manifest: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.file;
    std::ofstream(path, std::ios::binary) << c.text;
    const Readers files = FileReaders();
    // The same file goes through both sets of readers, because the words must not depend on which
    // of them met the trouble.
    for (const Readers& read : {files, Readers{files.Manifest, files.Response, {}, {}}}) {
      auto v = NewView(English(), nullptr, read, background::ReadHere, nullptr);
      if (c.what == theResponse) {
        // The good manifest has to be in place first, so that the failure under test is that of
        // the response.
        v->ReadManifest(dir / "expectation-manifest.json");
        ASSERT_TRUE(v->HasPromise());
        v->ReadResponse(path);
      } else {
        v->ReadManifest(path);
      }
      // The failure belongs to the step of the file that was tried, so the facts are taken from
      // that step.
      const Facts& f = c.what == theResponse ? v->ResponseFacts() : v->ManifestFacts();
      ASSERT_TRUE(v->Unread().has_value());
      EXPECT_EQ(f.Form, Facts::Failure);
      EXPECT_EQ(f.File, c.file);
      EXPECT_THAT(f.Words, ::testing::StartsWith(c.starts));
      // The step has one line and already names the file, so the directory and line breaks are
      // kept out of its words. The card checked below does give the path.
      EXPECT_EQ(f.Words.find(dir.path()), std::string::npos) << f.Words;
      EXPECT_EQ(f.Words.find('\n'), std::string::npos) << f.Words;
      // The first block is read next, so an empty card has to end the test here.
      ASSERT_FALSE(v->Blocks().empty());
      const std::string& said = v->Blocks()[0].Said.Text;
      EXPECT_THAT(said, ::testing::StartsWith(std::string(c.card) + path + " "));
      EXPECT_THAT(said, ::testing::HasSubstr(fault::Says(*v->Unread())));
    }
  }
}

// A look at the value pairs the Unicode layer writes: each shown value says
// in notation what would otherwise not be seen.
TEST(UnicodeExample, HiddenDifferencesAreWrittenOut) {
  // The Unicode layer over English names and over Polish ones, whose
  // letters have decomposed forms.
  int written = 0, forms = 0;
  // The second example is given the Unicode layer alone, unlike its entry in the list above, so
  // other damage does not mix with the changes looked at here.
  for (const Example& ex : {Example{"names-and-unicode.yaml", {}}, Example{"people-pl.yaml", {"UNI"}}}) {
    TempDir dir;
    const manifest::Manifest m = Damaged(ex, dir);
    const Screen s = Build(English(), m, nullptr);
    const std::vector<manifest::Defect> defects = m.Defects();
    for (size_t i = 0; i < defects.size(); ++i) {
      const manifest::Defect& d = defects[i];
      if (!d.HasValueBefore || !d.HasValueAfter || d.ValueBefore == d.ValueAfter) continue;
      // Equal decomposed forms mean the values differ in normal form alone: "ó" as U+00F3 and as
      // "o" with U+0301 look the same and hold different code points.
      const bool form =
          unicode::Normalize(unicode::Form::NFD, d.ValueBefore) == unicode::Normalize(unicode::Form::NFD, d.ValueAfter);
      // Of the remaining changes, those that put in a zero-width space are kept; the others can be
      // seen without notation.
      if (!form && d.ValueAfter.find("\u200b") == std::string::npos) continue;
      EXPECT_THAT(s.Rows[i].Values.Text, ::testing::HasSubstr("<U+")) << s.Rows[i].Values.Text;
      // A change of form replaces something on both sides and gives two marks. An inserted space
      // leaves an empty range in the value before, so the value after has the one mark.
      EXPECT_EQ(s.Rows[i].Values.Marked.size(), form ? 2u : 1u) << s.Rows[i].Values.Text;
      ++written;
      forms += form ? 1 : 0;
    }
  }
  // The loop skips much, so these two checks keep the test from passing without having looked at a
  // hidden change and at a change of form.
  EXPECT_GT(written, 0) << "the runs made no invisible change to look at";
  EXPECT_GT(forms, 0) << "the runs made no change of normal form to look at";
}

}  // namespace
}  // namespace vesk::manifestview
