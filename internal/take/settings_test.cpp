/*
 * Pins down what the settings, their checks and their helpers answer, mostly through tables that
 * pair an input with the exact answer wanted. The checks start from settings that pass and then
 * break one or two of them, so a refusal can be traced to its cause and the order of the checks
 * shows. The path tests work on real files and links: one helper makes a temporary folder and
 * another moves the process into it, so that relative and absolute paths can name the same file.
 * The embedded catalog is loaded once and shared by the tests that need layers.
 */
#include "internal/take/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/adapter/store/store.h"

namespace vesk::take {
namespace {

namespace fs = std::filesystem;

// Loaded on the first call and kept for the rest of the process. A failed load is reported against
// the test that asked first, and callers still get a valid reference, to an empty catalog.
const catalog::Catalog& Embedded() {
  static const catalog::Catalog c = [] {
    auto loaded = catalogyaml::Load();
    EXPECT_TRUE(loaded) << loaded.error().Text();
    return loaded ? *loaded : catalog::Catalog();
  }();
  return c;
}

// Byte order puts L0 to L5 before REV and UNI. LayersIn and the Allowed list of a refused layer
// are both compared with this element by element, so a layer added to the catalog has to be added
// here in its sorted place.
const std::vector<std::string> kLayers{"L0", "L1", "L2", "L3", "L4", "L5", "REV", "UNI"};

// The defaults name no layer and are refused for it; one known layer is what makes them pass
// Check. A test that changes one thing afterwards sees the effect of that change alone.
Settings Usable() {
  Settings s = Defaults();
  s.Layers = {"L3"};
  return s;
}

TEST(Defaults, AreTheDocumentedOnesAndHaveNoLayers) {
  const Settings d = Defaults();
  EXPECT_EQ(d.Out, ".");
  EXPECT_EQ(d.Seed, "0");
  EXPECT_EQ(d.Rows, "5%");
  EXPECT_EQ(d.Delimiter, ",");
  EXPECT_EQ(d.Locale, "en-US");
  EXPECT_TRUE(d.Layers.empty() && d.ExcludeFields.empty());
  EXPECT_TRUE(d.PerRow.empty() && d.Manifest.empty());
  EXPECT_FALSE(d.Overwrite);
  // The defaults cannot be run as they stand: a caller has to name a layer first, and the refusal
  // carries an empty value with the whole list to choose from.
  EXPECT_EQ(Check(d, Embedded()), (Refusal{RefusalKind::NoLayers, "", kLayers}));
}

TEST(Settings, PolicyCopiesTheDamageFields) {
  Settings s = Usable();
  // UNI before L3 is not sorted order, so the comparison below also shows that the policy keeps
  // the order given.
  s.Layers = {"UNI", "L3"};
  s.Rows = "20%";
  s.PerRow = "any";
  s.ExcludeFields = {"id"};
  const recipe::Policy p = s.Policy();
  EXPECT_EQ(p.Layers, s.Layers);
  EXPECT_EQ(p.Rows, "20%");
  EXPECT_EQ(p.PerRow, "any");
  EXPECT_EQ(p.ExcludeFields, s.ExcludeFields);
  EXPECT_TRUE(p.OnlyWhen.empty());
}

// Each case breaks one setting, or two to show which refusal comes first.
TEST(Check, RefusesInOrder) {
  // The change is a plain function pointer, which a lambda without captures converts to; a case
  // that captured something would not compile here.
  struct Case {
    const char* name;
    void (*change)(Settings&);
    Refusal want;
  };
  // Refusals are compared by their defaulted equality, which includes Allowed, so the order within
  // these lists counts as well as their contents.
  const std::vector<std::string> forms{"gherkin", "csv", "markdown"};
  const std::vector<std::string> perRow{"exactly_one", "any"};
  const std::vector<std::string> locales{"en-US", "pl-PL"};
  const Case cases[] = {
      {"usable", [](Settings&) {}, {}},
      {"layers in other case", [](Settings& s) { s.Layers = {"L2", "l3"}; }, {RefusalKind::UnknownLayer, "l3", kLayers}},
      {"first unknown layer", [](Settings& s) { s.Layers = {"L9", "X", "L3"}; }, {RefusalKind::UnknownLayer, "L9", kLayers}},
      {"layer before delimiter",
       [](Settings& s) {
         // Both settings are wrong, but one refusal is returned, and the layer comes before the
         // delimiter.
         s.Layers = {"L9"};
         s.Delimiter = "||";
       },
       {RefusalKind::UnknownLayer, "L9", kLayers}},
      {"no layers before everything",
       [](Settings& s) {
         s.Layers.clear();
         s.Delimiter = "||";
         s.Locale = "xx";
       },
       {RefusalKind::NoLayers, "", kLayers}},
      {"two-character delimiter", [](Settings& s) { s.Delimiter = "||"; }, {RefusalKind::UnreadableDelimiter, "||", {}}},
      {"empty delimiter", [](Settings& s) { s.Delimiter = ""; }, {RefusalKind::UnreadableDelimiter, "", {}}},
      {"quote delimiter", [](Settings& s) { s.Delimiter = "\""; }, {RefusalKind::UnreadableDelimiter, "\"", {}}},
      {"tab delimiter", [](Settings& s) { s.Delimiter = "\t"; }, {}},
      {"semicolon delimiter", [](Settings& s) { s.Delimiter = ";"; }, {}},
      {"two-byte delimiter", [](Settings& s) { s.Delimiter = "§"; }, {}},
      {"delimiter before form",
       [](Settings& s) {
         // A line end is a single character but still no usable separator. The unknown form beside
         // it is not reached.
         s.Delimiter = "\n";
         s.Manifest = "json";
       },
       {RefusalKind::UnreadableDelimiter, "\n", {}}},
      {"json form", [](Settings& s) { s.Manifest = "json"; }, {RefusalKind::UnknownManifestForm, "json", forms}},
      {"form in other case", [](Settings& s) { s.Manifest = "Markdown"; }, {RefusalKind::UnknownManifestForm, "Markdown", forms}},
      {"markdown form", [](Settings& s) { s.Manifest = "markdown"; }, {}},
      {"form before share",
       [](Settings& s) {
         // The word "none" does not ask for no export; leaving the form empty does, as in the
         // usable case.
         s.Manifest = "none";
         s.Rows = "abc%";
       },
       {RefusalKind::UnknownManifestForm, "none", forms}},
      {"share without percent", [](Settings& s) { s.Rows = "5"; }, {RefusalKind::UnreadableShare, "5", {}}},
      {"share above all", [](Settings& s) { s.Rows = "150%"; }, {RefusalKind::UnreadableShare, "150%", {}}},
      {"share not a number", [](Settings& s) { s.Rows = "abc%"; }, {RefusalKind::UnreadableShare, "abc%", {}}},
      {"no share", [](Settings& s) { s.Rows = "0%"; }, {}},
      {"every row", [](Settings& s) { s.Rows = "100%"; }, {}},
      {"empty share", [](Settings& s) { s.Rows = ""; }, {}},
      {"share before per-row",
       [](Settings& s) {
         // The share lacks its percent sign, and that is told first although the per-row word is
         // wrong too.
         s.Rows = "5";
         s.PerRow = "all";
       },
       {RefusalKind::UnreadableShare, "5", {}}},
      {"unknown per-row", [](Settings& s) { s.PerRow = "all"; }, {RefusalKind::UnknownPerRow, "all", perRow}},
      {"per-row any", [](Settings& s) { s.PerRow = "any"; }, {}},
      {"per-row before locale",
       [](Settings& s) {
         // The per-row words are matched by case, so "Any" is not "any".
         s.PerRow = "Any";
         s.Locale = "de-DE";
       },
       {RefusalKind::UnknownPerRow, "Any", perRow}},
      {"locale in other case", [](Settings& s) { s.Locale = "en-us"; }, {RefusalKind::UnknownLocale, "en-us", locales}},
      {"empty locale", [](Settings& s) { s.Locale = ""; }, {RefusalKind::UnknownLocale, "", locales}},
      {"polish locale", [](Settings& s) { s.Locale = "pl-PL"; }, {}},
      {"seed, exclusions, out and overwrite are not checked",
       [](Settings& s) {
         // An excluded column cannot be judged without the file, and Out is not looked up on disk
         // here. The empty seed is settled in take.cpp, which turns it into "0".
         s.Seed = "";
         s.ExcludeFields = {"no such column"};
         s.Out = "/no/such/folder";
         s.Overwrite = true;
       },
       {}},
  };
  for (const auto& c : cases) {
    // Each case starts from fresh settings, so no change carries over into the next one.
    Settings s = Usable();
    c.change(s);
    const Refusal got = Check(s, Embedded());
    EXPECT_EQ(got, c.want) << c.name << ": got " << Name(got.Kind) << " " << got.Value;
    EXPECT_EQ(got.Refused(), c.want.Kind != RefusalKind::NotRefused) << c.name;
  }
}

TEST(RefusalKind, Names) {
  // The values are plain ints so that 9 and -1, which no enumerator has, can be tried too. The
  // cast is defined because the enum's underlying type is fixed as int.
  const std::pair<int, std::string_view> names[] = {
      {0, "NotRefused"},         {1, "NoLayers"},      {2, "UnknownLayer"},
      {3, "UnreadableDelimiter"}, {4, "UnknownManifestForm"}, {5, "UnreadableShare"},
      {6, "UnknownPerRow"},      {7, "WouldOverwriteSource"}, {8, "UnknownLocale"},
      {9, "NotRefused"},         {-1, "NotRefused"},
  };
  for (const auto& [value, name] : names) EXPECT_EQ(Name(static_cast<RefusalKind>(value)), name) << value;
}

TEST(Lists, LocalesLayersAndPerRowChoices) {
  EXPECT_EQ(Locales(), (std::vector<std::string>{"en-US", "pl-PL"}));
  EXPECT_EQ(LayersIn(Embedded()), kLayers);
  EXPECT_TRUE(LayersIn(catalog::Catalog()).empty());
  EXPECT_EQ(PerRowChoices(), (std::vector<std::string>{"exactly_one", "any"}));
}

TEST(NamesIn, SplitsTrimsAndDropsEmptyPieces) {
  // The first text is cut into " L2", " ", "L3 " and an empty end; trimming leaves L2 and L3, and
  // the two empty pieces are dropped. The trimming takes a tab and a no-break space as well, but
  // the space inside "first name" stays. Order and duplicates are kept, as "b,a,b" shows.
  const std::pair<std::string_view, std::vector<std::string>> cases[] = {
      {" L2, ,L3 ,", {"L2", "L3"}},
      {"", {}},
      {",,,", {}},
      {"a", {"a"}},
      {"\tfirst name\u00a0,last", {"first name", "last"}},
      {"b,a,b", {"b", "a", "b"}},
  };
  for (const auto& [written, want] : cases) EXPECT_EQ(NamesIn(written), want) << written;
}

TEST(OutputName, CutsTheLastExtension) {
  // Only the last extension goes, so "a.b.csv" keeps its "a.b". A name that is nothing but a
  // leading dot and letters has no extension to cut. A backslash separates folders on every
  // platform, and a copy damaged again gets a second ".corrupted" instead of its own name.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"people.csv", "people.corrupted.csv"},
      {"data/people.csv", "people.corrupted.csv"},
      {"people", "people.corrupted.csv"},
      {".csv", ".csv.corrupted.csv"},
      {"a.b.csv", "a.b.corrupted.csv"},
      {"data/people.corrupted.csv", "people.corrupted.corrupted.csv"},
      {"C:\\data\\people.csv", "people.corrupted.csv"},
  };
  for (const auto& [source, want] : cases) EXPECT_EQ(OutputName(source), want) << source;
}

TEST(Beside, TakesOutFromTheSourcesFolder) {
  // A drive path or a leading backslash counts as rooted even where the platform would not say so.
  // The joined path is also cleaned: "../out" beside data/in/people.csv passes through
  // data/in/../out and becomes data/out. A bare file name has no folder, so an empty Out becomes
  // ".".
  const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
      {"out", "/data/people.csv", "/data/out"},
      {"/x", "/data/people.csv", "/x"},
      {"D:\\x", "/data/people.csv", "D:\\x"},
      {"\\x", "/data/people.csv", "\\x"},
      {"", "/data/people.csv", "/data"},
      {"../out", "data/in/people.csv", "data/out"},
      {"", "people.csv", "."},
      // The three of a Windows source, which hold on every platform.
      {"out", "C:\\data\\people.csv", "C:\\data\\out"},
      {"D:\\x", "C:\\data\\people.csv", "D:\\x"},
      {"", "C:\\data\\people.csv", "C:\\data"},
      {"out", "C:\\people.csv", "C:\\out"},
  };
  for (const auto& [out, source, want] : cases) {
    Settings s = Usable();
    s.Out = std::string(out);
    const Settings b = s.Beside(source);
    // Held as a string of its own because the Windows branch rewrites its slashes in place.
    std::string expected(want);
#ifdef _WIN32
    // Joined and cut by the Windows rules, so written with backslashes.
    if (!store::Rooted(out)) std::replace(expected.begin(), expected.end(), '/', '\\');
#endif
    EXPECT_EQ(b.Out, expected) << out << " beside " << source;
    // Beside returns a changed copy, so the settings that have nothing to do with paths must come
    // through as they were.
    EXPECT_EQ(b.Layers, s.Layers);
  }
}

// A temporary folder of its own for each test, removed with everything in it when the test ends.
class Folder {
 public:
  Folder() {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer and not a
    // literal.
    std::string tmpl = (fs::temp_directory_path() / "vesk-take-XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
  }
  ~Folder() {
    // With an error code the removal reports a failure instead of throwing, which would end the
    // process from inside a destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string path(std::string_view name = "") const { return name.empty() ? dir_.string() : (dir_ / name).string(); }
  // The stream is a temporary, so it is flushed and closed by the end of the statement and the
  // next line can rely on the bytes. Folders within the name have to exist already.
  void Write(std::string_view name, std::string_view bytes) const { std::ofstream(dir_ / name) << bytes; }

 private:
  fs::path dir_;
};

// Changes the working folder for the length of a test.
class InFolder {
 public:
  // The old folder is remembered before the change. Declare this after the Folder it enters: it is
  // then destroyed first, and the process has left the folder by the time it is removed.
  explicit InFolder(const std::string& dir) : was_(fs::current_path()) { fs::current_path(dir); }
  ~InFolder() { fs::current_path(was_); }

 private:
  fs::path was_;
};

TEST(CheckOutput, RefusesEveryWayOfNamingTheSource) {
  Folder f;
  fs::create_directories(f.path("data"));
  fs::create_directories(f.path("other"));
  // The files exist so that device and inode can be compared; paths that lead through a link
  // cannot be matched by their text.
  f.Write("data/people.corrupted.csv", "a\n1\n");
  f.Write("data/expectation-manifest.json", "a\n1\n");
  f.Write("data/expectation-manifest.md", "a\n1\n");
  f.Write("data/people.csv", "a\n1\n");
  // Not every system makes symbolic links (wine does not); the case that
  // needs one is then left out.
  std::error_code linked;
  fs::create_directory_symlink(f.path("data"), f.path("alias"), linked);
  InFolder here(f.path());

  struct Case {
    const char* name;
    std::string source;
    std::string out;
    std::string form;
    bool refused;
  };
  // The source counts only when this run would write that very name. From people.corrupted.csv the
  // copy would be people.corrupted.corrupted.csv, so nothing is lost. The .md file is at risk when
  // the form is markdown, and not with gherkin or no export.
  const Case cases[] = {
      {"copy of the copy is a new file", "data/people.corrupted.csv", "data", "", false},
      {"manifest is the source", "data/expectation-manifest.json", "data", "", true},
      {"manifest by an absolute path", f.path("data/expectation-manifest.json"), "data", "", true},
      {"manifest through a roundabout path", "data/../data/./expectation-manifest.json", "other/../data", "", true},
      {"manifest through a linked folder", "data/expectation-manifest.json", "alias", "", true},
      {"export is the source", "data/expectation-manifest.md", "data", "markdown", true},
      {"export not asked for", "data/expectation-manifest.md", "data", "", false},
      {"export of another form", "data/expectation-manifest.md", "data", "gherkin", false},
      {"copy beside the source", "data/people.csv", "data", "csv", false},
      {"source elsewhere", "data/people.csv", "other", "markdown", false},
  };
  for (const auto& c : cases) {
    if (linked && c.out == "alias") continue;
    Settings s = Usable();
    s.Out = c.out;
    s.Manifest = c.form;
    const Refusal got = CheckOutput(c.source, s);
    if (c.refused) {
      // The refusal gives the source back as it was handed in, not in its absolute or cleaned
      // form.
      EXPECT_EQ(got, (Refusal{RefusalKind::WouldOverwriteSource, c.source, {}})) << c.name;
    } else {
      EXPECT_FALSE(got.Refused()) << c.name;
    }
  }
}

// The copy's name is written through a link or a second name of the source.
TEST(CheckOutput, RefusesACopyThatWouldLandOnTheSourceThroughALink) {
  Folder f;
  fs::create_directories(f.path("in"));
  fs::create_directories(f.path("out"));
  fs::create_directories(f.path("hard"));
  f.Write("in/people.csv", "a\n1\n");
  std::error_code linked;
  // The link bears the name the run would give its copy, so writing there would go through to the
  // source.
  fs::create_symlink(f.path("in/people.csv"), f.path("out/people.corrupted.csv"), linked);
  // A hard link is a second name for the same inode, with no link to follow; comparing resolved
  // paths would miss it.
  fs::create_hard_link(f.path("in/people.csv"), f.path("hard/people.corrupted.csv"));
  Settings s = Usable();
  for (const auto* out : {"out", "hard"}) {
    if (linked && std::string_view(out) == "out") continue;  // no symbolic links here
    s.Out = f.path(out);
    EXPECT_EQ(CheckOutput(f.path("in/people.csv"), s),
              (Refusal{RefusalKind::WouldOverwriteSource, f.path("in/people.csv"), {}}))
        << out;
  }
  // Beside the source itself no people.corrupted.csv exists, so the same source is accepted.
  s.Out = f.path("in");
  EXPECT_FALSE(CheckOutput(f.path("in/people.csv"), s).Refused());
}

TEST(SameFile, AnswersNoWhenEitherCannotBeLookedAt) {
  Folder f;
  f.Write("a.csv", "x\n");
  f.Write("b.csv", "x\n");
  InFolder here(f.path());
  // b.csv holds the same bytes as a.csv and is still another file, since contents do not count.
  // "missing/../missing.csv" is cleaned to missing.csv, which differs from a.csv and cannot be
  // looked at, so the answer is no.
  const std::tuple<std::string_view, std::string_view, bool> cases[] = {
      {"a.csv", "a.csv", true},
      {"./a.csv", "a.csv", true},
      {"missing.csv", "missing.csv", true},  // one text, whether or not it exists
      {"missing.csv", "a.csv", false},
      {"a.csv", "missing/../missing.csv", false},
      {"a.csv", "b.csv", false},
  };
  for (const auto& [written, source, want] : cases) {
    EXPECT_EQ(sameFile(written, source), want) << written << " and " << source;
  }
  EXPECT_TRUE(sameFile(f.path("a.csv"), "a.csv"));
}

}  // namespace
}  // namespace vesk::take
