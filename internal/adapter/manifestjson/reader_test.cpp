/*
 * Checks how an expectation manifest is read back, by writing small JSON documents into a
 * temporary folder and comparing what Load gives with exact values or exact refusal texts. Sound
 * documents come from one builder with a fixed layout, and many cases swap a piece of that text,
 * so the lines and columns in the expected messages hang on the layout. The byte reading and the
 * response check are also called directly through detail, the former with an input whose claimed
 * size and delivered bytes can disagree. The last test runs LoadEach beside Load on the same files
 * and compares the defects. Paths under testdata are relative, so the tests need the folder that
 * holds it as working directory.
 */
#include "internal/adapter/manifestjson/reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <tuple>

namespace vesk::manifestjson {
namespace {

namespace fs = std::filesystem;

// A temporary folder removed with the test.
class Folder {
 public:
  Folder() {
    // mkdtemp needs the six X at the end and overwrites them in place with a unique suffix, so the
    // template has to be a writable string rather than a literal.
    std::string tmpl = (fs::temp_directory_path() / "vesk-manifestjson-XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
  }
  ~Folder() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor;
    // the code itself is dropped.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Put(const std::string& name, std::string_view bytes) const {
    const std::string path = (dir_ / name).string();
    // Binary mode keeps the bytes as given, which the size and column checks need. The stream is a
    // temporary, so it is closed at the end of this statement and the file is complete before the
    // path is returned. An existing file of that name is replaced, which lets a loop of cases
    // reuse one name.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  fs::path dir() const { return dir_; }

 private:
  fs::path dir_;
};

// One sound defect and an envelope that lists its entity; the tests below
// vary it.
constexpr std::string_view kDefect =
    R"({"id":"people-1-L3.checksum.off_by_one","location":{"entity":"people","row":1,"field":"pesel"},)"
    R"("mutator":"L3.checksum.off_by_one","layer":"L3","applied":true,"value_before":"1","value_after":"2",)"
    R"("expectation":"rejection","confidence":"hard","rationale":"no such number was issued"})";

std::string Manifest(std::string_view version, std::string_view defects, std::string_view entities,
                     std::string_view seed = "7", std::string_view locale = "en-US") {
  std::string s = "{\n  \"spec_version\": \"";
  s += version;
  s += "\",\n  \"defects\": [";
  s += defects;
  s += "],\n  \"run\": {\"generated_at\": \"2025-01-01T00:00:00Z\", \"seed\": \"";
  s += seed;
  s += "\", \"locale\": \"";
  s += locale;
  s += "\", \"catalog_version\": \"0.1\", \"rows_total\": 3";
  // An empty argument leaves the member out altogether, which is how the cases without an entity
  // list are made; an empty list would have to be passed as [].
  if (!entities.empty()) {
    s += ", \"entities\": ";
    s += entities;
  }
  s += ", \"rows_mutated\": 1, \"defects_requested\": 1, \"defects_applied\": 1}\n}\n";
  return s;
}

// Written without a space after the colons, unlike the envelope around it, so a search for
// "rows_total": 3 with the space finds the envelope's own count and not this one.
const std::string kEntities = R"([{"entity":"people","rows_total":3}])";

std::string Sound() { return Manifest("0.2", kDefect, kEntities); }

TEST(Load, ReadsAManifestInTheWrittenForm) {
  // An ASSERT here ends the test before the result is used, since a refused manifest has no value
  // to look into.
  const auto m = Load("testdata/written.json");
  ASSERT_TRUE(m) << m.error().Text();
  EXPECT_EQ(m->SpecVersion(), "0.2");

  const manifest::Run& run = m->Envelope();
  EXPECT_EQ(run.GeneratedAt, "2025-03-01T10:00:00Z");
  EXPECT_EQ(run.Seed, "42");
  EXPECT_EQ(run.Locale, "pl-PL");
  EXPECT_EQ(run.CatalogVersion, "0.1");
  EXPECT_EQ(run.Recipe, "shop");
  EXPECT_EQ(run.Tag, "nightly");
  EXPECT_EQ(run.Policy, "");
  EXPECT_EQ(run.Source, "");
  EXPECT_FALSE(run.Inference);
  EXPECT_EQ(run.RowsTotal, 9);
  EXPECT_EQ(run.RowsMutated, 3);
  ASSERT_EQ(run.Entities.size(), 2u);
  EXPECT_EQ(run.Entities[0].Name, "customers");
  EXPECT_EQ(run.Entities[0].Rows, 5);
  EXPECT_EQ(run.Entities[1].Name, "orders");
  EXPECT_EQ(run.Entities[1].Rows, 4);

  const auto d = m->Defects();
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[0].ID, "customers-3-L3.checksum.off_by_one");
  EXPECT_EQ(d[0].Location.Entity, "customers");
  EXPECT_EQ(d[0].Location.Row, 3);
  EXPECT_EQ(d[0].Location.Field, "pesel");
  // Presence has a flag of its own, because 0 is a real offset: the last defect below has offset 0
  // with the flag set, while this one has none at all.
  EXPECT_FALSE(d[0].Location.HasByteOffset);
  EXPECT_TRUE(d[0].Applied);
  EXPECT_TRUE(d[0].HasValueBefore);
  EXPECT_EQ(d[0].ValueBefore, "44051401359");
  EXPECT_EQ(d[0].ValueAfter, "44051401358");
  EXPECT_EQ(d[0].Expectation, "rejection");
  EXPECT_EQ(d[0].Confidence, "hard");
  EXPECT_EQ(d[0].Rationale, "a check digit one off is a number nobody was issued <pesel> & friends");

  // An emptied value is present and empty.
  EXPECT_TRUE(d[1].HasValueAfter);
  EXPECT_EQ(d[1].ValueAfter, "");
  EXPECT_EQ(d[1].Rationale, "an emptied name\nmay be taken with a mark");

  EXPECT_FALSE(d[2].Applied);
  // A defect that was not applied has neither value, and carries a failure reason and kind
  // instead.
  EXPECT_FALSE(d[2].HasValueBefore);
  EXPECT_FALSE(d[2].HasValueAfter);
  EXPECT_EQ(d[2].FailureReason, "no mutator of this build carries out L4.date.future");
  EXPECT_EQ(d[2].FailureKind.Text(), "unimplemented");

  ASSERT_EQ(d[3].Location.Related.size(), 1u);
  EXPECT_EQ(d[3].Location.Related[0].Entity, "orders");
  EXPECT_EQ(d[3].Location.Related[0].Row, 1);

  EXPECT_EQ(d[4].Location.Path, "customers.csv");
  EXPECT_TRUE(d[4].Location.HasByteOffset);
  EXPECT_EQ(d[4].Location.ByteOffset, 0);
  // The three bytes of a UTF-8 byte order mark are kept when they stand inside a value; the mark
  // that may be skipped is one at the very start of the file.
  EXPECT_EQ(d[4].ValueAfter, "\xef\xbb\xbf");
  EXPECT_FALSE(d[4].Profile);
}

TEST(Load, ReadsTheEnvelopeOfAFileHandedIn) {
  // The envelope is written out by hand because the builder has no place for a source or a schema
  // inference. It also leaves out defects_requested and defects_applied, and the manifest must
  // still load.
  const std::string run =
      R"({"generated_at":"t","seed":"s","locale":"en-US","catalog_version":"0.1","source":"in/people.csv",)"
      R"("schema_inference":{"method":"values-validated","columns":[{"field":"pesel","type":"string",)"
      R"("numbering_scheme":"PL.pesel","basis":"every value validates"}],"relations":[{"field":"pesel",)"
      R"("with":"born","kind":"birth_date","basis":"all agree"}],"not_inferred":["keys"],"columns_total":4},)"
      R"("rows_total":3,"entities":[{"entity":"people","rows_total":3}],"rows_mutated":1})";
  Folder f;
  const auto m = Load(f.Put("m.json", "{\"spec_version\":\"0.2\",\"defects\":[" + std::string(kDefect) + "],\"run\":" + run + "}"));
  ASSERT_TRUE(m) << m.error().Text();
  const auto& inf = m->Envelope().Inference;
  // Inference is optional and absent from an ordinary run, so the test stops here rather than read
  // through an empty one.
  ASSERT_TRUE(inf);
  EXPECT_EQ(m->Envelope().Source, "in/people.csv");
  EXPECT_EQ(inf->Method, "values-validated");
  ASSERT_EQ(inf->Columns.size(), 1u);
  EXPECT_EQ(inf->Columns[0].Scheme, "PL.pesel");
  EXPECT_EQ(inf->Columns[0].Basis, "every value validates");
  ASSERT_EQ(inf->Relations.size(), 1u);
  EXPECT_EQ(inf->Relations[0].With, "born");
  EXPECT_EQ(inf->Relations[0].Kind, "birth_date");
  EXPECT_EQ(inf->NotInferred, std::vector<std::string>{"keys"});
  EXPECT_EQ(inf->ColumnsTotal, 4);
}

TEST(Load, DecodesLeniently) {
  struct Case {
    const char* name;
    std::string doc;
  };
  // Changes the letter case of member names at three depths: the top level, a defect and its
  // location. Values stay as they are, since the loop below still looks for the same rationale.
  const std::string upper = [] {
    std::string s = Sound();
    for (auto [from, to] : {std::pair<std::string, std::string>{"\"spec_version\"", "\"SPEC_VERSION\""},
                            {"\"defects\"", "\"Defects\""},
                            {"\"rationale\"", "\"Rationale\""},
                            {"\"entity\":\"people\",\"row\"", "\"ENTITY\":\"people\",\"Row\""}}) {
      // Replaces the first match alone. The closing quotes in the patterns matter: "defects" does
      // not hit defects_requested, and the pattern ending in "row" hits the defect's location but
      // not the entity list, where rows_total follows the name.
      s.replace(s.find(from), from.size(), to);
    }
    return s;
  }();
  std::string nulls = Sound();
  nulls.replace(nulls.find("\"rows_total\": 3"), 15, "\"rows_total\": 3, \"recipe\": null, \"tag\": null");
  std::string extra = Sound();
  // Puts the unknown member in front of the defect's id, so the reader has to step over a nested
  // list and object, null included, before it reaches members it knows.
  extra.replace(extra.find("\"id\""), 4, "\"notes\":[1,{\"x\":null}],\"id\"");
  std::string profile = Sound();
  profile.replace(profile.find("\"id\""), 4, "\"profile\":{\"code\":\"E1\",\"http_status\":422,\"field\":\"pesel\"},\"id\"");
  std::string counts = Sound();
  // Asks for 90 defects where one entry is listed and one is counted as applied; a request that
  // was not met in full is no reason to refuse a manifest.
  counts.replace(counts.find("\"defects_requested\": 1"), 22, "\"defects_requested\": 90");
  const Case cases[] = {
      {"names in another letter case", upper},
      {"null members", nulls},
      {"members the format does not define", extra},
      {"a profile", profile},
      {"counts that disagree with the entries", counts},
      {"white space after the document", Sound() + " \n\t\r\n"},
      {"a later minor version", Manifest("0.3", kDefect, kEntities)},
      {"an earlier minor version without entities", Manifest("0.1", kDefect, "")},
      {"a UTF-8 byte order mark first", "\xef\xbb\xbf" + Sound()},
  };
  Folder f;
  for (const auto& c : cases) {
    const auto m = Load(f.Put("m.json", c.doc));
    ASSERT_TRUE(m) << c.name << ": " << m.error().Text();
    ASSERT_EQ(m->Defects().size(), 1u) << c.name;
    EXPECT_EQ(m->Defects()[0].Rationale, "no such number was issued") << c.name;
    // This holds for the case with a profile too: the member is accepted in the document, yet the
    // defect that comes out carries none.
    EXPECT_FALSE(m->Defects()[0].Profile) << c.name;
  }
}

// Builds a record with two rows, the second with a blank verdict, so that one verdict that is not
// blank has to be enough. The argument goes in as raw JSON text: a backslash and a t become a tab
// only once decoded.
std::string Response(std::string_view verdict) {
  return std::string(R"({"spec_version": "0.2", "rows": [{"row": 1, "verdict": ")") + std::string(verdict) +
         R"("}, {"row": 2, "verdict": " "}]})";
}

TEST(Load, RefusesWithOneReason) {
  Folder f;
  // The path is fixed before any file exists because every expected text contains it; each case
  // then writes to the same name.
  const std::string p = (f.dir() / "m.json").string();
  // Opens the refusals of text that does not decode; the decoder's own reason follows, with the
  // member's path in front where a member has the wrong type.
  const std::string notManifest =
      p + " is not a manifest this build can read. It has to be the JSON manifest a run wrote, rather than one of the "
          "forms exported beside it: ";
  // Opens the refusals of text that decodes but breaks the manifest's rules. All problems follow
  // in one message, the first starting with a small letter and the others with a capital.
  const std::string wouldNot = p + " is a manifest this build would not have written: ";
  // Kept with a capital for its place after other problems. Where it is the only one, the case
  // puts a small t in front of the rest of the text.
  const std::string noEntity =
      "The envelope lists no entity, and from version 0.2 a manifest lists every entity of its dataset with the rows "
      "each one had";
  std::string badRow = Sound();
  badRow.replace(badRow.find("\"row\":1"), 7, "\"row\":1.5");
  std::string textRow = Sound();
  textRow.replace(textRow.find("\"row\":1"), 7, "\"row\":\"1\"");
  std::string listObject = Manifest("0.2", kDefect, R"({"entity":"people","rows_total":3})");
  std::string applied = Sound();
  // Here the value is character 154 of the defect, which gives column 168.
  applied.replace(applied.find("\"applied\":true"), 14, "\"applied\":\"yes\"");
  std::string related = Sound();
  // The bad row sits in a location inside a location, so the reported path must carry both list
  // indexes, defects[0] and related[0].
  related.replace(related.find("\"field\":\"pesel\""), 15, "\"field\":\"pesel\",\"related\":[{\"row\":[]}]");
  struct Case {
    const char* name;
    std::string doc;
    fault::Kind kind;
    std::string says;
  };
  const Case cases[] = {
      {"an empty file", "", fault::Kind::Config, notManifest + "the file is empty"},
      {"white space alone", "\n\n", fault::Kind::Config,
       notManifest + "line 3, column 1: the text ends before the value does"},
      {"two byte order marks", "\xef\xbb\xbf\xef\xbb\xbf" + Sound(), fault::Kind::Config,
       notManifest + "line 1, column 1: this cannot start a value"},
      {"a response record after a byte order mark", "\xef\xbb\xbf" + Response("rejected"), fault::Kind::Config,
       p + " is an application response record rather than a manifest. It says what an application did with the rows "
           "it was given, so open it with the response button beside a manifest that is already open, or pass it to "
           "verify as the response"},
      {"a second document", Sound() + "{}", fault::Kind::Config,
       notManifest + "line 6, column 1: something other than white space follows the value"},
      {"the CSV export", "id,entity,row\npeople-1-L3.checksum.off_by_one,people,1\n", fault::Kind::Config,
       notManifest + "line 1, column 1: this cannot start a value"},
      {"a list at the top", "[]", fault::Kind::Config, notManifest + "line 1, column 1: a list where an object belongs"},
      {"a row with a fraction", badRow, fault::Kind::Config,
       notManifest + "defects[0].location.row: line 3, column 91: the number 1.5 is not a whole number"},
      {"a row as text", textRow, fault::Kind::Config,
       notManifest + "defects[0].location.row: line 3, column 91: a text where a whole number belongs"},
      {"an object for a list", listObject, fault::Kind::Config,
       notManifest + "run.entities: line 4, column 138: an object where a list belongs"},
      {"a text for a truth value", applied, fault::Kind::Config,
       notManifest + "defects[0].applied: line 3, column 168: a text where a true or false belongs"},
      {"a list for a related row", related, fault::Kind::Config,
       notManifest + "defects[0].location.related[0].row: line 3, column 127: a list where a whole number belongs"},
      {"an empty object", "{}", fault::Kind::Config,
       p + " carries neither a spec version nor a single entry, so it is not a manifest"},
      {"null", "null", fault::Kind::Config,
       p + " carries neither a spec version nor a single entry, so it is not a manifest"},
      {"a response record", Response("rejected"), fault::Kind::Config,
       p + " is an application response record rather than a manifest. It says what an application did with the rows "
           "it was given, so open it with the response button beside a manifest that is already open, or pass it to "
           "verify as the response"},
      {"a response record with blank verdicts", Response("\\t"), fault::Kind::Config,
       wouldNot +
           "the envelope has no catalog_version, so nothing says which catalog these identifiers came from. The "
           "envelope has no generated_at, so nothing says when this ran. The envelope has no locale, so nothing "
           "explains which mutators were even available. The envelope has no seed, so the run cannot be reproduced. " +
           noEntity},
      {"no entities at 0.2", Manifest("0.2", kDefect, ""), fault::Kind::Config, wouldNot + "t" + noEntity.substr(1)},
      {"a blank seed and locale", Manifest("0.2", kDefect, kEntities, " ", ""), fault::Kind::Config,
       wouldNot +
           "the envelope has no locale, so nothing explains which mutators were even available. The envelope has no "
           "seed, so the run cannot be reproduced"},
      {"unlisted entity and no entities later", Manifest("0.2", kDefect, R"([{"entity":"orders","rows_total":3}])"),
       fault::Kind::Config, wouldNot + "an entry stands in the entity \"people\", which the envelope does not list"},
      {"another major version", Manifest("1.0", kDefect, kEntities), fault::Kind::Config,
       p + " is written to version 1.0 of the manifest format, and this build speaks 0.2. A different major version "
           "is one where what a field means has changed, so reading it here would be guesswork. Use a build that "
           "speaks that version, or produce the manifest again with this one"},
      {"a version that is no number", Manifest("v2", kDefect, kEntities), fault::Kind::Config,
       p + " is written to version v2 of the manifest format, and this build speaks 0.2. A different major version "
           "is one where what a field means has changed, so reading it here would be guesswork. Use a build that "
           "speaks that version, or produce the manifest again with this one"},
  };
  for (const auto& c : cases) {
    f.Put("m.json", c.doc);
    const auto m = Load(p);
    ASSERT_FALSE(m) << c.name;
    EXPECT_EQ(fault::KindOf(m.error()), c.kind) << c.name;
    // Compares the whole text, so any change of wording in the reader or the decoder has to be
    // made here as well.
    EXPECT_EQ(fault::Says(m.error()), c.says) << c.name;
  }
}

TEST(Load, RefusesAFileItCannotRead) {
  Folder f;
  const std::string missing = (f.dir() / "none.json").string();
  auto m = Load(missing);
  ASSERT_FALSE(m);
  EXPECT_EQ(fault::KindOf(m.error()), fault::Kind::IO);
  EXPECT_EQ(fault::Says(m.error()), "cannot read the manifest " + missing + ": open: no such file or directory");

  // A folder can be opened but not read as a file, so the failure names the read step, where the
  // missing file above fails at the open step.
  const std::string dir = f.dir().string();
  m = Load(dir);
  ASSERT_FALSE(m);
  EXPECT_EQ(fault::KindOf(m.error()), fault::Kind::IO);
  EXPECT_EQ(fault::Says(m.error()), "cannot read the manifest " + dir + ": read: is a directory");
}

TEST(Load, ReadsUpToTheBoundAndRefusesOneByteMore) {
  Folder f;
  std::string doc = Sound();
  // Pads the sound document with spaces to exactly 50331648 bytes. White space after the value is
  // allowed, so the size is the only thing under test, and the bound itself still counts as
  // readable.
  doc.resize(static_cast<size_t>(MaxSize), ' ');
  const std::string p = f.Put("m.json", doc);
  const auto m = Load(p);
  ASSERT_TRUE(m) << m.error().Text();
  EXPECT_EQ(m->Defects().size(), 1u);

  // Appends a single byte; the temporary stream closes with the statement, so the size check on
  // the next line sees it.
  std::ofstream(p, std::ios::binary | std::ios::app) << ' ';
  ASSERT_EQ(fs::file_size(p), static_cast<uintmax_t>(MaxSize) + 1);
  const auto big = Load(p);
  ASSERT_FALSE(big);
  EXPECT_EQ(fault::KindOf(big.error()), fault::Kind::Data);
  EXPECT_EQ(fault::Says(big.error()),
            p + " is larger than 48 MB, which is as much of a manifest as this build reads back at once. Compare "
                "against a manifest from a run over fewer columns, because a manifest describes every column of the "
                "dataset it came from");
}

// A regular file that claims `size` bytes and delivers `delivers`.
class Growing : public boundedfile::Input {
 public:
  Growing(int64_t size, int64_t delivers) : size_(size), left_(delivers) {}
  // Reports the claimed size whatever will be delivered, which is what lets a test make the two
  // differ.
  fault::Result<boundedfile::Facts> Stat() override { return boundedfile::Facts{true, size_}; }
  fault::Result<size_t> ReadSome(std::span<char> into) override {
    ++reads;
    // Gives no more than the buffer takes or than is left. Once nothing is left it returns 0,
    // which stands for the end of the file.
    const size_t n = std::min<size_t>(into.size(), static_cast<size_t>(left_));
    std::memset(into.data(), ' ', n);
    left_ -= static_cast<int64_t>(n);
    return n;
  }
  // Counts the calls, so a test can tell a refusal made from the size alone from one made after
  // reading.
  int reads = 0;

 private:
  int64_t size_;
  int64_t left_;
};

TEST(BytesOf, TellsAFileThatGrewFromOneTooLarge) {
  // Claims 1024 bytes, which passes the size check, and then delivers ten more than the bound. The
  // excess can only be noticed while reading, and the message must say so. The path is used for
  // wording alone; no such file is needed.
  Growing grew(1024, MaxSize + 10);
  auto raw = detail::bytesOf("out/m.json", grew);
  ASSERT_FALSE(raw);
  EXPECT_EQ(fault::KindOf(raw.error()), fault::Kind::Data);
  EXPECT_EQ(fault::Says(raw.error()),
            "out/m.json grew past 48 MB while it was being read, so something else is writing it. Compare against a "
            "manifest that a run has finished writing");

  Growing large(MaxSize + 1, MaxSize + 1);
  raw = detail::bytesOf("out/m.json", large);
  ASSERT_FALSE(raw);
  EXPECT_EQ(large.reads, 0) << "a file over the bound is refused from its size alone";
  EXPECT_EQ(fault::KindOf(raw.error()), fault::Kind::Data);
}

TEST(LooksLikeResponse, WantsAVerdictThatIsNotBlank) {
  // Member names match in any letter case and a null row is passed over. A row or verdict of the
  // wrong type makes the answer false even when a good verdict follows, as does text left over
  // after the object, because the whole document has to decode first.
  const std::pair<std::string, bool> cases[] = {
      {Response("rejected"), true},
      {Response(" "), false},
      {R"({"ROWS": [{"Verdict": "accepted"}]})", true},
      {R"({"rows": [null, {"verdict": "x"}]})", true},
      {R"({"rows": [{"verdict": 1}, {"verdict": "x"}]})", false},
      {R"({"rows": [3, {"verdict": "x"}]})", false},
      {R"({"rows": {"verdict": "x"}})", false},
      {R"([{"verdict": "x"}])", false},
      {R"({"rows": [{"verdict": "x"}]} x)", false},
  };
  for (const auto& [doc, want] : cases) EXPECT_EQ(detail::looksLikeResponse(doc), want) << doc;
}

// Gives a sound manifest whose defect has a chain of related locations, depth levels below its own
// location. With depth 1 the list holds one location whose own related list is empty.
std::string Related(int depth) {
  std::string loc;
  for (int i = 0; i < depth; ++i) loc += R"({"row":1,"related":[)";
  for (int i = 0; i < depth; ++i) loc += "]}";
  std::string doc = Sound();
  const std::string from = R"("location":{"entity":"people","row":1,"field":"pesel"})";
  // Rewrites the location whole, because the chain has to go inside its closing brace.
  doc.replace(doc.find(from), from.size(),
              R"("location":{"entity":"people","row":1,"field":"pesel","related":[)" + loc + "]}");
  return doc;
}

TEST(Load, BoundsTheNestingOfRelatedLocations) {
  Folder f;
  // Exactly 100 levels must still load, so the bound is inclusive; the loop below starts at 101.
  const auto m = Load(f.Put("m.json", Related(kMaxRelatedDepth)));
  ASSERT_TRUE(m) << m.error().Text();
  EXPECT_EQ(m->Defects()[0].Location.Related.size(), 1u);

  // Nesting the JSON reader itself allows must be refused, not exhaust the stack.
  for (int depth : {kMaxRelatedDepth + 1, 4000}) {
    const auto deep = Load(f.Put("m.json", Related(depth)));
    ASSERT_FALSE(deep) << depth;
    EXPECT_EQ(fault::KindOf(deep.error()), fault::Kind::Config);
    // Looks for this message in particular, so a refusal for some other reason, such as a depth
    // limit in the JSON reader, would not pass.
    EXPECT_NE(deep.error().Text().find("related locations nest more than 100 levels deep"), std::string::npos);
  }
}

}  // namespace
}  // namespace vesk::manifestjson

namespace vesk::manifestjson {
namespace {

// What a reader that keeps only parts of each defect sees: LoadEach hands
// over the defects Load keeps, with the same envelope, and gives nothing for
// every manifest Load refuses or would have to say something about.
TEST(LoadEach, HandsOverWhatLoadReadsAndNothingWhereLoadRefuses) {
  Folder folder;
  std::string twoDefects(kDefect);
  twoDefects += ",";
  std::string second(kDefect);
  // The second defect gets its own row and identifier, so that it is not refused for a repeated
  // identifier.
  second.replace(second.find("\"row\":1"), 7, "\"row\":2");
  second.replace(second.find("people-1-"), 9, "people-2-");
  twoDefects += second;
  std::string duplicate(kDefect);
  duplicate += ",";
  duplicate += kDefect;
  struct Case {
    const char* name;
    std::string doc;
    bool handed;
  };
  // The version cases pair up: without an entity list 0.1 is handed over and 0.2 is not, since the
  // list is required from 0.2 on. The text that ends early is cut after 60 characters, of which 41
  // come before the first defect, so it stops inside that defect's id.
  const Case cases[] = {
      {"a sound manifest", Sound(), true},
      {"two defects", Manifest("0.2", twoDefects, kEntities), false},  // two rows mutated, the envelope says one
      {"a byte order mark first", "\xef\xbb\xbf" + Sound(), true},
      {"a later minor version", Manifest("0.3", kDefect, kEntities), true},
      {"an earlier version without entities", Manifest("0.1", kDefect, ""), true},
      {"no entities listed", Manifest("0.2", kDefect, ""), false},
      {"another major version", Manifest("1.0", kDefect, kEntities), false},
      {"one identifier twice", Manifest("0.2", duplicate, kEntities), false},
      {"no defect", Manifest("0.2", "", kEntities), false},
      {"a null defect", Manifest("0.2", "null", kEntities), false},
      {"a blank seed", Manifest("0.2", kDefect, kEntities, " "), false},
      {"an entity the envelope does not list", Manifest("0.2", kDefect, R"([{"entity":"shops","rows_total":3}])"),
       false},
      {"the text ends early", Sound().substr(0, 60), false},
      {"a second document", Sound() + "{}", false},
      {"an empty file", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.Put("m.json", c.doc);
    // Made anew for each case, so defects handed over before LoadEach gave up are dropped with it
    // and cannot leak into the next comparison.
    std::vector<manifest::Defect> handed;
    const auto outline = LoadEach(path, [&](manifest::Defect d) { handed.push_back(std::move(d)); });
    const auto whole = Load(path);
    ASSERT_EQ(outline.has_value(), c.handed);
    // Nothing is compared with Load here, because LoadEach may also give nothing for a manifest
    // that Load would accept.
    if (!outline) continue;
    ASSERT_TRUE(whole) << whole.error().Text();
    EXPECT_EQ(outline->SpecVersion, whole->SpecVersion());
    EXPECT_EQ(outline->Run.RowsTotal, whole->Envelope().RowsTotal);
    EXPECT_EQ(outline->Run.Entities.size(), whole->Envelope().Entities.size());
    ASSERT_EQ(handed.size(), whole->Entries().size());
    // Compares by position, which also checks that the defects arrive in the manifest's order.
    for (size_t i = 0; i < handed.size(); ++i) {
      const manifest::Defect& a = handed[i];
      const manifest::Defect& b = whole->Entries()[i];
      // std::tie binds references, so the fields are compared in one step without copying. A field
      // missing from both lists is not compared, so a new one has to be added to both in the same
      // place.
      EXPECT_EQ(std::tie(a.ID, a.Location.Entity, a.Location.Row, a.Location.Field, a.Mutator, a.Applied, a.ValueAfter,
                         a.HasValueAfter, a.Expectation, a.Confidence),
                std::tie(b.ID, b.Location.Entity, b.Location.Row, b.Location.Field, b.Mutator, b.Applied, b.ValueAfter,
                         b.HasValueAfter, b.Expectation, b.Confidence));
    }
  }
  // A manifest as a run writes it.
  std::vector<manifest::Defect> handed;
  ASSERT_TRUE(LoadEach("testdata/written.json", [&](manifest::Defect d) { handed.push_back(std::move(d)); }));
  EXPECT_EQ(handed.size(), Load("testdata/written.json")->Entries().size());
}

}  // namespace
}  // namespace vesk::manifestjson
