/*
 * Pins down what the response reader gives for good records and the exact words it refuses bad
 * ones with. The Decode tests hand raw JSON straight to detail::decode and need no file, those for
 * Load and Stream write real files into a temporary Folder, and the one for bytesOf reads from a
 * fake input. Refusals are compared as whole sentences, so rewording a failure in the reader means
 * changing the text here too. Stream is measured against decode: where it takes a record that
 * decode also accepts, both have to give the same rows, version and total.
 */
#include "internal/adapter/responsejson/reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace vesk::responsejson {
namespace {

namespace fs = std::filesystem;

// Goes into the wording of failures; the tests that use it pass the bytes or a fake input
// themselves, so no file has to exist there.
const std::string kPath = "out/response.json";

// Folds both outcomes into one text, so that a single column of a table can expect either "read"
// or the full words of a refusal.
std::string Says(std::string_view raw) {
  const auto r = detail::decode(kPath, raw);
  if (r) return "read";
  return fault::Says(r.error());
}

// Covers one full row, one row with nulls inside its object and list, and one whose member names
// come in other letter cases with null values.
TEST(Decode, ReadsTheRecordAndWhatIsPresent) {
  const std::string raw = R"({"spec_version": "0.2", "dataset": {"rows_total": 5}, "rows": [
    {"entity": "people", "row": 1, "verdict": "rejected", "code": "E1", "message": "bad", "stored": {}, "warnings": []},
    {"entity": "people", "row": 2, "verdict": "accepted", "stored": {"pesel": "123", "Pesel": "9", "nick": null},
     "warnings": ["odd", null]},
    {"Entity": "people", "ROW": 3, "Verdict": "accepted", "STORED": null, "warnings": null}
  ]}  )";
  const auto r = detail::decode(kPath, raw);
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(r->SpecVersion, "0.2");
  EXPECT_TRUE(r->HasRowsTotal);
  // The total is 5 though three rows follow: decode takes the number as given and does not refuse
  // a record whose rows fall short of it.
  EXPECT_EQ(r->RowsTotal, 5);
  EXPECT_TRUE(r->HasRows);
  ASSERT_EQ(r->Rows.size(), 3u);

  const auto& a = r->Rows[0];
  EXPECT_EQ(a.Entity, "people");
  EXPECT_EQ(a.Number, 1);
  EXPECT_EQ(a.Verdict, "rejected");
  EXPECT_EQ(a.Code, "E1");
  EXPECT_EQ(a.Message, "bad");
  // An empty object still counts as present, so HasStored is true while Stored is empty. The third
  // row shows the contrast: there the member is null and HasStored stays false.
  EXPECT_TRUE(a.HasStored);
  EXPECT_TRUE(a.Stored.empty());
  EXPECT_TRUE(a.HasWarnings);
  EXPECT_TRUE(a.Warnings.empty());

  // Stored members are field names, kept exactly; a null one says nothing.
  const auto& b = r->Rows[1];
  EXPECT_EQ(b.Stored, (std::map<std::string, std::string>{{"Pesel", "9"}, {"pesel", "123"}}));
  // A null warning keeps its place in the list as an empty text, unlike a null stored value, which
  // is dropped: "nick" is missing from the map above.
  EXPECT_EQ(b.Warnings, (std::vector<std::string>{"odd", ""}));

  const auto& c = r->Rows[2];
  EXPECT_EQ(c.Entity, "people");
  EXPECT_EQ(c.Number, 3);
  EXPECT_EQ(c.Verdict, "accepted");
  // A null object or list reads as if the member had been left out, so neither presence flag is
  // set.
  EXPECT_FALSE(c.HasStored);
  EXPECT_FALSE(c.HasWarnings);
}

// A total of zero is a statement and a missing one is not, which is why the record carries
// HasRowsTotal beside RowsTotal.
TEST(Decode, PresenceOfTheListAndTheTotal) {
  struct Case {
    const char* raw;
    bool hasTotal;
    bool hasRows;
  };
  // The first four ways of giving no total (no dataset, an empty one, a null one, a null
  // rows_total) must all read alike; the last gives 0 and has to set the flag.
  const Case cases[] = {
      {R"({"spec_version": "0.2", "rows": []})", false, true},
      {R"({"spec_version": "0.2", "dataset": {}, "rows": []})", false, true},
      {R"({"spec_version": "0.2", "dataset": null, "rows": []})", false, true},
      {R"({"spec_version": "0.2", "dataset": {"rows_total": null}, "rows": []})", false, true},
      {R"({"spec_version": "0.2", "dataset": {"rows_total": 0}, "rows": []})", true, true},
  };
  for (const auto& c : cases) {
    const auto r = detail::decode(kPath, c.raw);
    ASSERT_TRUE(r) << c.raw << ": " << r.error().Text();
    EXPECT_EQ(r->HasRowsTotal, c.hasTotal) << c.raw;
    EXPECT_EQ(r->HasRows, c.hasRows) << c.raw;
    EXPECT_TRUE(r->Rows.empty());
  }
}

// Each input has one expected text, which also fixes the order of the checks. A record of another
// major version without rows is refused for its missing rows, while one with rows and an unknown
// member is refused for its version and not for the member.
TEST(Decode, RefusesWithOneReason) {
  // The opening shared by the refusals about shape; each case adds the place and the reason after
  // it.
  const std::string notRecord =
      kPath + " is not a response record this build can read. See vesk help verify for the shape, and "
              "check the member names: ";
  // Used when something follows the first document, whether that is a second document or junk that
  // cannot start a value.
  const std::string twice = kPath + " carries more than one document, and a run is one record: ";
  // Begins in the middle of a sentence because each case puts the path and the version, shortened
  // or whole, before it.
  const std::string major = " of the response format, and this build speaks 0.2. A different major version is one "
                            "where what a field means has changed, so a comparison against it would be a verdict on "
                            "your application drawn from a document this build cannot read. Write the record to a "
                            "version this build speaks, or use a build that speaks the one it is written to";
  const std::string noList =
      "the record carries no list of rows, and the format asks for one. A run where the application reacted to "
      "nothing is written as an empty list, so that leaving the list out is never read as every row going missing";
  // Starts with a small letter because it can follow a colon. Where it comes second, after the
  // missing list, the case for "null" swaps the first letter for a capital: ". T" and then
  // noVersion.substr(1).
  const std::string noVersion =
      "the record does not say which version of the format it is written to, so nothing can tell it from a later one";
  // Expected when an unknown member and a missing or blank version come together: the version is
  // what the user is told about, not the member.
  const std::string missingVersion =
      kPath + " does not say which version of the response format it is written to: its member \"spec_version\" is "
              "missing or blank. Write \"spec_version\": \"0.2\" into the record's top object";
  struct Case {
    const char* name;
    std::string raw;
    // The whole text of the refusal, or "read" where the record is accepted.
    std::string says;
  };
  // Unknown members are forgiven only in a later version of the same major: "0.3" and "0.2.1"
  // read, while "0.1" and "0.2" name the member. Columns count from one and point at the opening
  // quote of a name or at the start of a value: {"spec_version": "0.2", takes columns 1 to 23, a
  // space follows, and so "notes" stands at 25. A leading byte order mark is not counted, so a
  // second one is reported at column 1. Two faults in one record are joined into one message, as
  // the last case shows.
  const Case cases[] = {
      {"no rows", R"({"spec_version": "0.2"})", kPath + " cannot be compared: " + noList},
      {"rows null", R"({"spec_version": "0.2", "rows": null})", kPath + " cannot be compared: " + noList},
      {"null", "null", kPath + " cannot be compared: " + noList + ". T" + noVersion.substr(1)},
      {"a row without a number", R"({"spec_version": "0.2", "rows": [{"verdict": "accepted"}]})",
       kPath + " cannot be compared: a row is numbered 0, and rows count from one because the header is not a record"},
      {"an extra member", R"({"spec_version": "0.2", "notes": "x", "rows": []})",
       notRecord + "line 1, column 25: the member \"notes\" is not one the format names"},
      {"an extra member in a row", R"({"spec_version": "0.2", "rows": [{"row": 1, "verdict": "accepted", "why": 1}]})",
       notRecord + "line 1, column 68: the member \"why\" is not one the format names"},
      {"an extra member in the dataset", R"({"spec_version": "0.2", "dataset": {"rows": 3}, "rows": []})",
       notRecord + "line 1, column 37: the member \"rows\" is not one the format names"},
      {"an extra member later", R"({"spec_version": "0.3", "notes": "x", "rows": []})", "read"},
      {"an extra member in a patch", R"({"spec_version": "0.2.1", "notes": "x", "rows": []})", "read"},
      {"an extra member in another major", R"({"spec_version": "1.0", "notes": "x", "rows": []})",
       kPath + " is written to version 1.0" + major},
      {"an extra member and no version", R"({"notes": "x", "rows": []})", missingVersion},
      {"an extra member and a blank version", R"({"spec_version": " ", "notes": "x", "rows": []})", missingVersion},
      {"another document without a version", R"({"name": "x", "items": [1, 2]})", missingVersion},
      {"another major", R"({"spec_version": "1.0", "rows": []})", kPath + " is written to version 1.0" + major},
      {"another major refused for its content first", R"({"spec_version": "1.0"})",
       kPath + " cannot be compared: " + noList},
      {"a long version", R"({"spec_version": ")" + std::string(250, '9') + R"(", "rows": []})",
       kPath + " is written to version " + std::string(200, '9') + "... (shortened)" + major},
      {"an earlier minor with an extra member", R"({"spec_version": "0.1", "notes": "x", "rows": []})",
       notRecord + "line 1, column 25: the member \"notes\" is not one the format names"},
      {"two documents", R"({"spec_version": "0.2", "rows": []} {})",
       twice + "there is more than one document in the file"},
      // The strict reading fails on the member before it reaches the end, and
      // its failure stands when the lenient reading fails too.
      {"two documents later", R"({"spec_version": "0.3", "x": 1, "rows": []}[])",
       notRecord + "line 1, column 25: the member \"x\" is not one the format names"},
      {"junk after the document", R"({"spec_version": "0.2", "rows": []} x)",
       twice + "line 1, column 37: this cannot start a value"},
      {"white space after the document", "{\"spec_version\": \"0.2\", \"rows\": []}\n\t \r\n", "read"},
      {"names in another letter case", R"({"Spec_Version": "0.2", "ROWS": [{"Row": 1, "VERDICT": "accepted"}]})",
       "read"},
      {"a UTF-8 byte order mark first", "\xef\xbb\xbf{\"spec_version\": \"0.2\", \"rows\": []}", "read"},
      {"two byte order marks", "\xef\xbb\xbf\xef\xbb\xbf{\"spec_version\": \"0.2\", \"rows\": []}",
       notRecord + "line 1, column 1: this cannot start a value"},
      {"an empty file", "", notRecord + "the file is empty"},
      {"white space alone", " \n", notRecord + "line 2, column 1: the text ends before the value does"},
      {"a list at the top", "[]", notRecord + "line 1, column 1: a list where an object belongs"},
      {"a row as text", R"({"spec_version": "0.2", "rows": [{"row": "1", "verdict": "accepted"}]})",
       notRecord + "line 1, column 42: a text where a whole number belongs"},
      {"a row with a fraction", R"({"spec_version": "0.3", "rows": [{"row": 1.0, "verdict": "accepted"}]})",
       notRecord + "line 1, column 42: the number 1.0 is not a whole number"},
      {"a total out of range", R"({"spec_version": "0.2", "dataset": {"rows_total": 9223372036854775808}, "rows": []})",
       notRecord + "line 1, column 51: the number 9223372036854775808 does not fit in a 64-bit whole number"},
      {"a verdict as a number", R"({"spec_version": "0.2", "rows": [{"row": 1, "verdict": 1}]})",
       notRecord + "line 1, column 56: a number where a text belongs"},
      {"rows as an object", R"({"spec_version": "0.2", "rows": {}})",
       notRecord + "line 1, column 33: an object where a list belongs"},
      {"a stored number", R"({"spec_version": "0.2", "rows": [{"row": 1, "verdict": "accepted", "stored": {"a": 1}}]})",
       notRecord + "line 1, column 84: a number where a text belongs"},
      {"rows answered twice", R"({"spec_version": "0.2", "rows": [{"row": 4, "verdict": "accepted"},
         {"row": 4, "verdict": "Accepted"}]})",
       kPath + " cannot be compared: row 4 has the verdict \"Accepted\", and the two a row can have are \"accepted\" "
               "and \"rejected\". Row 4 is answered twice, and the two answers cannot both be what happened. Rows of "
               "different entities each name their entity"},
  };
  // EXPECT rather than ASSERT, so one wrong text does not hide the results of the cases after it.
  for (const auto& c : cases) EXPECT_EQ(Says(c.raw), c.says) << c.name;
}

// Broken syntax, missing rows and a foreign major version are all faults of kind Config. The Load
// and BytesOf tests expect other kinds: Data for a file over the bound, IO for one that cannot be
// read.
TEST(Decode, KindsOfRefusal) {
  const std::pair<const char*, fault::Kind> cases[] = {
      {"{", fault::Kind::Config},
      {R"({"spec_version": "2"})", fault::Kind::Config},
      {R"({"spec_version": "2", "rows": []})", fault::Kind::Config},
  };
  for (const auto& [raw, kind] : cases) {
    const auto r = detail::decode(kPath, raw);
    // Stops the test on an unexpected success, since the next line asks for the error of a failed
    // result.
    ASSERT_FALSE(r) << raw;
    EXPECT_EQ(fault::KindOf(r.error()), kind) << raw;
  }
}

// A fresh directory under the system's temporary one, removed with everything in it when the
// object goes out of scope, also when an ASSERT leaves the test early.
class Folder {
 public:
  Folder() {
    // mkdtemp writes the unique name over the six trailing X characters, so the template has to
    // end in them and be a string that can be changed.
    std::string tmpl = (fs::temp_directory_path() / "vesk-responsejson-XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
  }
  ~Folder() {
    // With an error code remove_all reports a failed removal through ec instead of throwing, which
    // a destructor must not do.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir() const { return dir_; }

 private:
  fs::path dir_;
};

// The bound is inclusive: a file of exactly MaxSize bytes, 48 * 1048576 = 50331648, is read, and
// one of 50331649 is refused.
TEST(Load, ReadsUpToTheBoundAndRefusesOneByteMore) {
  Folder f;
  const std::string p = (f.dir() / "r.json").string();
  std::string doc = R"({"spec_version": "0.2", "rows": [{"row": 1, "verdict": "accepted"}]})";
  // Pads the document with spaces, which are allowed after it, so the size reaches the bound while
  // the record stays valid.
  doc.resize(static_cast<size_t>(MaxSize), ' ');
  // The stream is a temporary that closes at the end of this statement, so all bytes are in the
  // file before Load opens it.
  std::ofstream(p, std::ios::binary) << doc;
  const auto r = Load(p);
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(r->Rows.size(), 1u);

  // Appends a single space. The JSON is as valid as before, so the refusal below can come from the
  // size alone.
  std::ofstream(p, std::ios::binary | std::ios::app) << ' ';
  const auto big = Load(p);
  ASSERT_FALSE(big);
  EXPECT_EQ(fault::KindOf(big.error()), fault::Kind::Data);
  EXPECT_EQ(fault::Says(big.error()),
            p + " is larger than 48 MB, which is as much of a response record as this build reads at once. Split the "
                "run into smaller datasets, or report the rows that matter rather than every row");
}

// The message names the step that failed: a missing file fails at "open", while a directory can be
// opened and fails at "read".
TEST(Load, RefusesAFileItCannotRead) {
  Folder f;
  const std::string missing = (f.dir() / "none.json").string();
  auto r = Load(missing);
  ASSERT_FALSE(r);
  EXPECT_EQ(fault::KindOf(r.error()), fault::Kind::IO);
  EXPECT_EQ(fault::Says(r.error()), "cannot read the response record " + missing + ": open: no such file or directory");

  r = Load(f.dir().string());
  ASSERT_FALSE(r);
  EXPECT_EQ(fault::KindOf(r.error()), fault::Kind::IO);
  EXPECT_EQ(fault::Says(r.error()), "cannot read the response record " + f.dir().string() + ": read: is a directory");
}

// A regular file that claims `size` bytes and delivers `delivers`.
class Growing : public boundedfile::Input {
 public:
  // The two numbers are independent, so a file can state a small size and still hand out more than
  // the bound.
  Growing(int64_t size, int64_t delivers) : size_(size), left_(delivers) {}
  // Repeats the size given at the start whatever has been read since, as if it had been asked
  // before the file grew.
  fault::Result<boundedfile::Facts> Stat() override { return boundedfile::Facts{true, size_}; }
  // Hands out spaces until the promised bytes are used up and then gives 0, which stands for the
  // end of the file.
  fault::Result<size_t> ReadSome(std::span<char> into) override {
    // The smaller of the buffer and what is left, so the fill below stays inside the caller's span
    // and left_ does not drop below zero.
    const size_t n = std::min<size_t>(into.size(), static_cast<size_t>(left_));
    std::memset(into.data(), ' ', n);
    left_ -= static_cast<int64_t>(n);
    return n;
  }

 private:
  int64_t size_;
  int64_t left_;
};

// The stated size of 10 passes any check made beforehand, so the refusal has to come from counting
// the bytes as they arrive. Its wording differs from that for a file known to be too large,
// because the advice differs: wait until the writer has finished.
TEST(BytesOf, TellsAFileThatGrew) {
  Growing grew(10, MaxSize + 1);
  const auto raw = detail::bytesOf(kPath, grew);
  ASSERT_FALSE(raw);
  EXPECT_EQ(fault::KindOf(raw.error()), fault::Kind::Data);
  EXPECT_EQ(fault::Says(raw.error()),
            kPath + " grew past 48 MB while it was being read, so something else is writing it. Compare against a "
                    "record the application has finished writing");
}

// Checks the lines letter by letter and then reads them back, so the help text cannot drift away
// from what decode accepts.
TEST(Example, FormsAValidRecord) {
  EXPECT_EQ(Example(""), (std::vector<std::string>{
                             R"({"spec_version": "0.2", "rows": [)",
                             R"(  {"row": 1, "verdict": "rejected", "code": "ERR_CHECKSUM"},)",
                             R"(  {"row": 2, "verdict": "accepted"}]})",
                         }));
  // With an entity the first line stays as it is, and both rows gain the member in front of the
  // row number.
  const auto named = Example("customers");
  ASSERT_EQ(named.size(), 3u);
  EXPECT_EQ(named[1], R"(  {"entity": "customers", "row": 1, "verdict": "rejected", "code": "ERR_CHECKSUM"},)");
  EXPECT_EQ(named[2], R"(  {"entity": "customers", "row": 2, "verdict": "accepted"}]})");

  // The last entity holds quotes and angle brackets. Its quotes have to be escaped in the example,
  // or the joined lines would not parse and give the same name back.
  for (const std::string entity : {"", "customers", "a \"b\" <c>"}) {
    std::string joined;
    // Joined by line breaks as a user would paste them; between the parts of a record these count
    // as white space.
    for (const auto& line : Example(entity)) joined += line + "\n";
    const auto r = detail::decode(kPath, joined);
    ASSERT_TRUE(r) << joined << r.error().Text();
    ASSERT_EQ(r->Rows.size(), 2u);
    // For the empty entity the example leaves the member out, and a row without it reads as having
    // an empty one.
    EXPECT_EQ(r->Rows[0].Entity, entity);
    EXPECT_EQ(r->Rows[1].Verdict, "accepted");
  }
}

}  // namespace
}  // namespace vesk::responsejson

namespace vesk::responsejson {
namespace {

// Stream hands over the rows Load reads, and gives nothing for every record
// Load refuses, reads in its lenient way, or might word something about.
TEST(Stream, HandsOverWhatLoadReadsAndNothingElse) {
  Folder f;
  const std::string path = (f.dir() / "r.json").string();
  // `streams` says whether an outline is expected at all. What it holds is not listed, since it is
  // compared with decode's reading.
  struct Case {
    const char* name;
    std::string raw;
    bool streams;
  };
  // Names repeated inside "stored" do not stop the streaming, as those are field names of the
  // user's; "pesel" twice must come out as decode settles it. A member of the format given twice,
  // even in another letter case, does stop it. A later version streams as long as it brings no
  // unknown member, since an unknown one calls for the lenient reading.
  const Case cases[] = {
      {"rows of every kind",
       R"({"spec_version": "0.2", "dataset": {"rows_total": 5}, "rows": [
         {"entity": "people", "row": 1, "verdict": "rejected", "code": "E1", "message": "a message longer than a text keeps in place", "stored": {}, "warnings": []},
         {"entity": "people", "row": 2, "verdict": "accepted", "stored": {"pesel": "123", "Pesel": "9", "nick": null, "pesel": "4"},
          "warnings": ["odd", null]},
         {"Entity": "people", "ROW": 3, "Verdict": "accepted", "STORED": null, "warnings": null, "code": null}]}  )",
       true},
      {"no dataset and no rows", R"({"spec_version": "0.2", "rows": []})", true},
      {"a null dataset", R"({"spec_version": "0.2", "dataset": null, "rows": [{"row": 1, "verdict": "accepted"}]})", true},
      {"a later version", R"({"spec_version": "0.3", "rows": [{"row": 1, "verdict": "accepted"}]})", true},
      {"a byte order mark", "\xef\xbb\xbf{\"spec_version\": \"0.2\", \"rows\": []}\n", true},
      {"invalid bytes in texts", "{\"spec_version\": \"0.2\", \"rows\": [{\"entity\": \"a\xff\", \"row\": 1, "
                                 "\"verdict\": \"accepted\", \"stored\": {\"f\xfe\": \"\xc3\"}}]}",
       true},
      {"rows answered twice, which are the caller's to notice",
       R"({"spec_version": "0.2", "rows": [{"row": 4, "verdict": "accepted"}, {"row": 4, "verdict": "accepted"}]})",
       true},
      {"a member the format does not name", R"({"spec_version": "0.2", "notes": "x", "rows": []})", false},
      {"a later version with a member it does not name", R"({"spec_version": "0.3", "notes": "x", "rows": []})", false},
      {"a member given twice", R"({"spec_version": "0.2", "rows": [], "ROWS": []})", false},
      {"a member of a row given twice", R"({"spec_version": "0.2", "rows": [{"row": 1, "row": 2, "verdict": "accepted"}]})",
       false},
      {"another major version", R"({"spec_version": "1.0", "rows": []})", false},
      {"no version", R"({"rows": []})", false},
      {"no list of rows", R"({"spec_version": "0.2"})", false},
      {"a null row", R"({"spec_version": "0.2", "rows": [null]})", false},
      {"a row numbered 0", R"({"spec_version": "0.2", "rows": [{"row": 0, "verdict": "accepted"}]})", false},
      {"a verdict of another spelling", R"({"spec_version": "0.2", "rows": [{"row": 1, "verdict": "Accepted"}]})", false},
      {"a row as text", R"({"spec_version": "0.2", "rows": [{"row": "1", "verdict": "accepted"}]})", false},
      {"a row with a fraction", R"({"spec_version": "0.2", "rows": [{"row": 1.0, "verdict": "accepted"}]})", false},
      {"a stored number", R"({"spec_version": "0.2", "rows": [{"row": 1, "verdict": "accepted", "stored": {"a": 1}}]})",
       false},
      {"two documents", R"({"spec_version": "0.2", "rows": []} {})", false},
      {"the text ends early", R"({"spec_version": "0.2", "rows": [{"row": 1)", false},
      {"null", "null", false},
      {"an empty file", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case reuses one path, so the old content is cut off first; otherwise the end of a
    // longer record would trail a shorter one.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.raw;
    std::vector<response::Row> rows;
    // Copies each row, because the reference handed over points at one row object that Stream
    // fills anew for the next row.
    const auto outline = Stream(path, [&](const response::Row& r) {
      rows.push_back(r);
      return true;
    });
    ASSERT_EQ(outline.has_value(), c.streams);
    // Rows may have been collected before the reading failed; without an outline they are
    // worthless and are dropped unchecked.
    if (!outline) continue;
    // Decodes the same bytes from memory as the yardstick for what came through the file.
    const auto whole = detail::decode(path, c.raw);
    if (!whole) {
      // Only rows answered twice stream where Load refuses.
      EXPECT_NE(whole.error().Text().find("answered twice"), std::string::npos) << whole.error().Text();
      continue;
    }
    EXPECT_EQ(outline->SpecVersion, whole->SpecVersion);
    EXPECT_EQ(outline->HasRowsTotal, whole->HasRowsTotal);
    EXPECT_EQ(outline->RowsTotal, whole->RowsTotal);
    // Must hold before the loop below, which uses one index for both lists.
    ASSERT_EQ(rows.size(), whole->Rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      const response::Row& a = rows[i];
      const response::Row& b = whole->Rows[i];
      EXPECT_EQ(a.Entity.view(), b.Entity.view());
      EXPECT_EQ(a.Number, b.Number);
      EXPECT_EQ(a.Verdict.view(), b.Verdict.view());
      EXPECT_EQ(a.Code.view(), b.Code.view());
      EXPECT_EQ(a.Message.view(), b.Message.view());
      EXPECT_EQ(a.Stored, b.Stored);
      EXPECT_EQ(a.HasStored, b.HasStored);
      EXPECT_EQ(a.Warnings, b.Warnings);
      EXPECT_EQ(a.HasWarnings, b.HasWarnings);
    }
  }

  // A row refused by the caller ends the reading with nothing.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << R"({"spec_version": "0.2", "rows": [{"row": 1, "verdict": "accepted"}]})";
  // The record itself is good and would stream, so the empty result here comes from the callback's
  // answer alone.
  EXPECT_FALSE(Stream(path, [](const response::Row&) { return false; }));
  // Past the bound: nothing, and Load says why.
  std::string big = R"({"spec_version": "0.2", "rows": []})";
  // One byte over the bound, made of trailing spaces, so nothing but the size speaks against this
  // file.
  big.resize(static_cast<size_t>(MaxSize) + 1, ' ');
  std::ofstream(path, std::ios::binary | std::ios::trunc) << big;
  EXPECT_FALSE(Stream(path, [](const response::Row&) { return true; }));
}

}  // namespace
}  // namespace vesk::responsejson
