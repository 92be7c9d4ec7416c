// The About screen's logic without a window: the counts and rows of its
// lists, the two save buttons and what they hand over, the saver that asks
// where, and Forget.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "internal/adapter/store/store.h"
#include "internal/gui/about/about.h"
#include "internal/gui/screentest/screentest.h"

namespace vesk::about {
namespace {

namespace fs = std::filesystem;

// Loaded once, on first use, and shared by the whole run. Tests that spell out English sentences
// depend on this catalogue's wording.
const i18n::Catalogue& English() {
  static const i18n::Catalogue text = *i18n::English();
  return text;
}

// Read in binary, so line ends arrive unchanged and byte-for-byte comparisons hold. A file that
// cannot be opened gives an empty string, so the trouble shows as a difference in content, not as
// an error here.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class FakeKept final : public Kept {
 public:
  std::string Folder() const override { return "C:\\Users\\ada\\AppData\\Roaming\\dev.halvex.vesk"; }
  void Forget() override { ++forgot; }
  // A count and not a flag, so that a second call reaching the store would be noticed.
  int forgot = 0;
};

// Every saving handed over, in order.
struct Saved {
  std::vector<Saving> all;
  Saver saver() {
    // The saver points back at this object, so a Saved has to outlive every Presenter that was
    // given its saver; the tests declare it first for that reason.
    return [this](const Saving& s) { all.push_back(s); };
  }
};

using FakePicker = screentest::FakePickerOf<pick::Picker, pick::Ask, pick::Answer>;

// The address is derived from the project, so rows of one project share it, as well as licence and
// date, and differ only in corpus and version.
license::DataSource Row(std::string corpus, std::string project, std::string version) {
  std::string source = "https://" + project + ".example";
  return {std::move(corpus), std::move(project), std::move(version), "MIT", std::move(source), "2026-01-01"};
}

// A small report whose texts need the document escapes, with no code scope.
license::Report Fixture() {
  license::Report r;
  r.Tool = "0.3.0";
  r.Author = "Brinmoor <dev@brinmoor.example>";
  r.Code = {"Apache-2.0", ""};
  r.Spec = {"CC-BY-4.0", "the design notes & their examples"};
  r.Components = {{"GLFW", "3.3.8", "Zlib", "https://www.glfw.org", "2026-12-26"}};
  r.Data = {Row("en-US/first_names", "names", "1"), Row("pl-PL/cities", "places", "2")};
  r.Embedded = {{"IBM Plex Sans", "@ibm/plex-sans", "1.1.0", "OFL-1.1", "https://github.com/IBM/plex",
                 "LICENSE-plex.txt", "2026-09-08"}};
  r.Notices = {"Data generated with this tool belongs to you.", "Every value is synthetic.",
               "Examples are illustrative."};
  // The path is relative, so the tests have to be started in this package's folder; elsewhere the
  // notices would be empty and the second save button disabled.
  r.ThirdPartyNotices = Slurp("testdata/notices.md");
  return r;
}

Presenter Made(license::Report report, Saver save = nullptr, std::shared_ptr<Kept> kept = nullptr,
               bool software = false) {
  return Presenter(English(), std::move(report), version::Current(), software, std::move(save), std::move(kept));
}

TEST(Counts, AtTheSectionHeadings) {
  struct Case {
    std::string name;
    std::vector<license::DataSource> data;
    std::string want;
    size_t rows;
  };
  // A source is one project in one version, and there is one row for each source, not for each
  // list: ten lists fall into two rows in this build, while one project in two versions makes two.
  // No data gives an empty count, not "0 lists".
  const Case cases[] = {
      {"this build", {license::Data().begin(), license::Data().end()}, "10 lists  \u00b7  2 sources", 2},
      {"one list of one project", {Row("en-US/x", "p", "1")}, "1 list  \u00b7  1 source", 1},
      {"one project in two versions", {Row("a/x", "p", "1"), Row("a/y", "p", "2")}, "2 lists  \u00b7  2 sources", 2},
      {"none", {}, "", 0},
  };
  for (const auto& c : cases) {
    license::Report r;
    r.Data = c.data;
    const auto s = Made(r).Data();
    EXPECT_EQ(s.count, c.want) << c.name;
    EXPECT_EQ(s.body.entries.size(), c.rows) << c.name;
  }

  const auto full = Made(Report());
  EXPECT_EQ(full.Embedded().count, "2 assets");
  // The number of modules is taken from the build itself, so linking another one does not break
  // this check. The assets above and the ten lists are written out and have to be changed along
  // with the build.
  EXPECT_EQ(full.Components().count, std::to_string(license::ThirdParty().size()) + " modules");
  // Only the two lists under test are filled, with one entry each, to reach the singular words.
  license::Report one;
  one.Embedded = Fixture().Embedded;
  one.Components = Fixture().Components;
  EXPECT_EQ(Made(one).Embedded().count, "1 asset");
  EXPECT_EQ(Made(one).Components().count, "1 module");
  EXPECT_EQ(Made(license::Report{}).Embedded().count, "");
  EXPECT_EQ(Made(license::Report{}).Components().count, "");
}

TEST(Lists, ThisBuildsReferenceDataIsTwoRowsTheSecondNamingItsNineLists) {
  const auto rows = dataList(Report());
  ASSERT_EQ(rows.size(), 2u);
  std::string nine;
  const auto data = license::Data();
  // Starts at 1 because the first list forms a row of its own. The other nine must share one
  // project and are joined in the order of license::Data(), so reordering that table can fail this
  // test.
  for (size_t i = 1; i < data.size(); ++i) {
    EXPECT_EQ(data[i].Project, rows[1].name);
    nine += (nine.empty() ? "" : "  \u00b7  ") + data[i].Corpus;
  }
  EXPECT_EQ(rows[1].lists, nine);
  EXPECT_EQ(rows[0].lists, data[0].Corpus);
  EXPECT_EQ(rows[1].address, data[1].Source);
}

TEST(Lists, RowsCarryWhatEachListShows) {
  const auto r = Fixture();
  // The last two fields are the joined lists and the address. GLFW has a source in the fixture,
  // yet its row leaves the address empty; the typeface's row keeps its address but shows neither
  // its package name nor its notice file.
  EXPECT_EQ(componentList(r), (std::vector<entry>{{"GLFW", "3.3.8", "Zlib", "2026-12-26", "", ""}}))
      << "a component's source is not shown";
  EXPECT_EQ(embeddedList(r), (std::vector<entry>{{"IBM Plex Sans", "1.1.0", "OFL-1.1", "2026-09-08", "",
                                                  "https://github.com/IBM/plex"}}));
  const auto p = Made(r);
  const std::array<std::string, 3> heads{"Version", "License", "License read on"};
  EXPECT_EQ(p.Data().body.heads, heads);
  EXPECT_EQ(p.Data().body.name, "Source");
  EXPECT_EQ(p.Embedded().body.name, "Asset");
  EXPECT_EQ(p.Components().body.name, "Module");
  EXPECT_EQ(Made(license::Report{}).Data().body.empty, "This build carries no reference data.");
  EXPECT_EQ(Made(license::Report{}).Embedded().body.empty, "This build embeds no typeface or icon set.");
  EXPECT_EQ(Made(license::Report{}).Components().body.empty, "This build links no third party module.");
}

TEST(Lists, ATrailingColumnIsNeverNarrowerThanItsHead) {
  list l{"Module", {"Version", "License", "License read on"}, "", {{"m", "1", "MIT", "2026-01-01", "", ""}}};
  // Heads measured wider per character than cells, as bold labels would be.
  const Measure measure = [](std::string_view words, std::string_view rung) {
    return static_cast<float>(words.size()) * (rung == "type.label" ? 10.f : 7.f);
  };
  // With one short row the heads decide: 7 letters at 10 make 70, twice, and the 15 characters of
  // "License read on" make 150, against cells of 7, 21 and 70.
  EXPECT_EQ(columnWidths(l, measure), (std::array<float, 3>{70, 70, 150}));
  l.entries.push_back({"n", "1.2.3-beta.4", "Apache-2.0 OR MIT", "2026", "", ""});
  // Now two cells are wider than their heads: 12 characters at 7 make 84 and 17 make 119. The date
  // column stays at 150, because its widest cell is still 70.
  EXPECT_EQ(columnWidths(l, measure), (std::array<float, 3>{84, 119, 150}));
}

TEST(Lists, TheLicenceColumnNarrowsOnlyWhenTheLineHasNoRoomForIt) {
  const std::array<float, 3> widths{100, 400, 120};  // the cells' measured widths
  struct Case {
    float line;
    float want;
  };
  // 96 of gaps, a name floor of 150 and a widest licence word of 90.
  const Case cases[] = {
      {1200, 400},  // room to spare
      {866, 400},   // exactly enough
      {700, 234},   // what is left
      {500, 90},    // never below its widest word
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(licenseWidth(c.line, 150, widths, 90, 32), c.want) << c.line;
}

TEST(BuildCard, RendererSentenceAndScopes) {
  const auto plain = Made(Fixture());
  EXPECT_EQ(plain.Renderer(), "");
  EXPECT_EQ(Made(Fixture(), nullptr, nullptr, true).Renderer(), English().T("window.software.drawing"));
  // Asked for and not loaded: what the start-up said of it stands there.
  const std::string notThere = "The software renderer was not tried, because C:\\v\\opengl\\opengl32.dll is not there.";
  // The software flag is false here, which shows that the start-up's sentence does not depend on
  // it.
  EXPECT_EQ(Presenter(English(), Fixture(), version::Current(), false, nullptr, nullptr, notThere).Renderer(), notThere);
  const auto v = version::Current();
  EXPECT_EQ(plain.Versions(), (std::vector<pair>{{"Tool", v.Tool},
                                                 {"Corruption catalog", v.Catalog},
                                                 {"Manifest format", v.Manifest},
                                                 {"Recipe schema", v.Recipe}}));
  EXPECT_EQ(plain.Licenses(), (std::vector<pair>{{"Author", "Brinmoor <dev@brinmoor.example>"},
                                                 {"Code", "Apache-2.0"},
                                                 {"Specification", "CC-BY-4.0"}}));
  EXPECT_EQ(plain.SpecScope(), "the design notes & their examples");
  // Fills the code's scope and empties the specification's, so a fallback from one to the other
  // would show up as "the code".
  auto scoped = Fixture();
  scoped.Code.Scope = "the code";
  scoped.Spec.Scope = "";
  EXPECT_EQ(Made(scoped).SpecScope(), "") << "the code's scope is never shown";
  EXPECT_EQ(plain.NoticeLines(), (std::vector<marked>{{"check", "Data generated with this tool belongs to you."},
                                                      {"shield-check", "Every value is synthetic."}}));
}

// The report as saved: compact, members in order, document escapes, the
// code's empty scope left out; compared with a golden file and read back by
// Python's json module.
TEST(SaveReport, GivesTheGoldenJSONThatPythonReadsBack) {
  Saved saved;
  const auto p = Made(Fixture(), saved.saver());
  p.SaveReport();
  ASSERT_EQ(saved.all.size(), 1u);
  const std::string& bytes = saved.all[0].Bytes;
  // Setting the variable to a path writes the current bytes there. The temporary stream closes at
  // the end of the statement, so if the path is the golden file itself, the comparison below reads
  // the new content and passes.
  if (const char* to = std::getenv("VESK_ABOUT_GOLDEN_WRITE")) std::ofstream(to, std::ios::binary) << bytes;
  EXPECT_EQ(bytes, Slurp("testdata/report.json"));
  // The author and the scope supply <, > and &. The two separators and the replacement character
  // can only come from testdata/notices.md, so editing that file must keep whatever produces them.
  for (const char* escaped : {"\\u003c", "\\u003e", "\\u0026", "\\u2028", "\\u2029", "\\ufffd"}) {
    EXPECT_NE(bytes.find(escaped), std::string::npos) << escaped;
  }
  // No raw line feed may appear either: the report is one line, and the line ends of the notices
  // are escaped inside their string.
  for (const char* raw : {"<", ">", "&", "\u2028", "\n"}) EXPECT_EQ(bytes.find(raw), std::string::npos) << raw;

  // The process id keeps test runs that go on side by side out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("vesk-about-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "report.json", std::ios::binary) << bytes;
  // Python's dict keeps the order of the file, so comparing list(r) checks the order of the
  // members as well as their names. The notices are read with newline='' to keep their line ends,
  // and with errors='replace' so that undecodable bytes become the same U+FFFD that the report
  // holds.
  std::ofstream(dir / "check.py") << "import json,sys\n"
                                     "r=json.load(open(sys.argv[1],encoding='utf-8'))\n"
                                     "n=open(sys.argv[2],encoding='utf-8',errors='replace',newline='').read()\n"
                                     "assert list(r)==['tool_version','author','code','spec','components','data',"
                                     "'embedded','notices','third_party_notices'],list(r)\n"
                                     "assert r['code']=={'license':'Apache-2.0'},r['code']\n"
                                     "assert list(r['spec'])==['license','scope']\n"
                                     "assert r['spec']['scope']=='the design notes & their examples'\n"
                                     "assert r['author']=='Brinmoor <dev@brinmoor.example>'\n"
                                     "assert list(r['data'][0])==['corpus','project','version','license','source',"
                                     "'license_checked']\n"
                                     "assert list(r['embedded'][0])==['asset','project','version','license','source',"
                                     "'notice_file','license_checked']\n"
                                     "assert list(r['notices'])==['generated_data','synthetic_data','example_data']\n"
                                     "assert r['third_party_notices']==n,(r['third_party_notices'],n)\n";
  const std::string cmd = "python3 " + (dir / "check.py").string() + " " + (dir / "report.json").string() +
                          " testdata/notices.md";
  // A failed assert makes python3 exit with a status other than 0. A machine without python3 fails
  // here too, so it is needed to run this test.
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  fs::remove_all(dir);
}

TEST(SaveReport, TheNoticesMemberIsLeftOutWhenEmpty) {
  Saved saved;
  auto r = Fixture();
  r.ThirdPartyNotices.clear();
  Made(r, saved.saver()).SaveReport();
  ASSERT_EQ(saved.all.size(), 1u);
  EXPECT_EQ(saved.all[0].Bytes.find("third_party_notices"), std::string::npos);
  // The two braces close the notices and then the report itself, which proves that nothing
  // follows, not even an empty member.
  EXPECT_TRUE(saved.all[0].Bytes.ends_with(R"("example_data":"Examples are illustrative."}})"));
}

TEST(SaveButtons, EachAsksWithItsOwnTitleFileTypeAndName) {
  Saved saved;
  const auto p = Made(Fixture(), saved.saver());
  p.SaveReport();
  p.SaveNotices();
  ASSERT_EQ(saved.all.size(), 2u);
  const auto& report = saved.all[0];
  EXPECT_EQ(report.Title, "Save the license report");
  EXPECT_EQ(report.Sort, (pick::Sort{"JSON files", {"*.json"}}));
  EXPECT_EQ(report.Name, "vesk-license-report.json");
  const auto& notices = saved.all[1];
  EXPECT_EQ(notices.Title, "Save the third-party licenses");
  EXPECT_EQ(notices.Sort, (pick::Sort{"Markdown files", {"*.md"}}));
  EXPECT_EQ(notices.Name, "vesk-third-party-notices.md");
  // Unlike the report, the notices pass through no escaping on their way to the saver.
  EXPECT_EQ(notices.Bytes, Fixture().ThirdPartyNotices) << "the Markdown itself, byte for byte";
}

TEST(SaveButtons, TheWindowsNoticesAreSavedByteForByte) {
  Saved saved;
  const auto r = Report();
  EXPECT_EQ(r.ThirdPartyNotices, license::WindowNotices());
  EXPECT_TRUE(r.ThirdPartyNotices.starts_with("# ")) << "a Markdown text";
  Made(r, saved.saver()).SaveNotices();
  ASSERT_EQ(saved.all.size(), 1u);
  EXPECT_EQ(saved.all[0].Bytes, license::WindowNotices());
}

TEST(SaveButtons, DisabledWithoutASaverOrWithoutNotices) {
  struct Case {
    std::string name;
    bool saver;
    bool notices;
    bool report_on, notices_on;
  };
  const Case cases[] = {
      {"saver and notices", true, true, true, true},
      {"no notices", true, false, true, false},
      {"no saver", false, true, false, false},
  };
  for (const auto& c : cases) {
    Saved saved;
    auto r = Fixture();
    if (!c.notices) r.ThirdPartyNotices.clear();
    const auto p = Made(r, c.saver ? saved.saver() : nullptr);
    EXPECT_EQ(p.CanSaveReport(), c.report_on) << c.name;
    EXPECT_EQ(p.CanSaveNotices(), c.notices_on) << c.name;
    // Called even where the button is disabled: it must then hand over nothing and must not call
    // the empty saver. Saved is new in each round, so the count belongs to this case alone.
    p.SaveNotices();
    EXPECT_EQ(saved.all.size(), c.notices_on ? 1u : 0u) << c.name;
  }
}

// The window's saver over the picker: what it asks, and what each answer does.
TEST(SaveThrough, AsksForANewFileAndWritesOnlyAChosenPath) {
  auto picker = std::make_shared<FakePicker>();
  std::vector<std::pair<std::string, std::string>> written;
  std::vector<std::string> failures;
  // Empty while writes should succeed; the test fills it further down. The write callback holds it
  // by reference and so sees the change without a new saver.
  std::optional<fault::Error> refuse;
  // No read is given, so the write happens inside the picker's answer and its outcome can be
  // checked right after Choose.
  auto save = SaveThrough(
      picker,
      [&](const std::string& path, std::string_view bytes) -> fault::Status {
        if (refuse) return fault::Fail(*refuse);
        written.emplace_back(path, std::string(bytes));
        return {};
      },
      [&](const fault::Error& e) { failures.push_back(e.Text()); });
  const auto p = Made(Fixture(), save);

  p.SaveNotices();
  ASSERT_EQ(picker->Asks().size(), 1u);
  const auto& ask = picker->Asks()[0];
  EXPECT_EQ(ask.Kind, pick::Kind::NewFile);
  EXPECT_EQ(ask.Title, "Save the third-party licenses");
  EXPECT_EQ(ask.Sorts, (std::vector<pick::Sort>{{"Markdown files", {"*.md"}}}));
  EXPECT_EQ(ask.In, "");
  EXPECT_EQ(ask.Name, "vesk-third-party-notices.md");
  // The choice for the notices is still open, so the picker refuses this one. The answer that
  // follows must therefore write the notices and not the report.
  p.SaveReport();
  EXPECT_EQ(picker->Asks().size(), 1u) << "a second ask while one is open is dropped";
  ASSERT_TRUE(picker->Choose("/tmp/n.md"));
  EXPECT_EQ(written, (decltype(written){{"/tmp/n.md", Fixture().ThirdPartyNotices}}));

  p.SaveReport();
  ASSERT_EQ(picker->Asks().size(), 2u);
  EXPECT_EQ(picker->Asks()[1].Title, "Save the license report");
  EXPECT_EQ(picker->Asks()[1].Sorts, (std::vector<pick::Sort>{{"JSON files", {"*.json"}}}));
  EXPECT_EQ(picker->Asks()[1].Name, "vesk-license-report.json");
  ASSERT_TRUE(picker->Cancel());
  EXPECT_EQ(written.size(), 1u) << "a choice given up writes nothing";
  EXPECT_TRUE(failures.empty());

  p.SaveReport();
  // A failure of the choice itself reaches the same callback as a failed write; the order of the
  // two messages below shows that each was told once.
  ASSERT_TRUE(picker->Fail(fault::New(fault::Kind::IO, "the chooser broke")));
  p.SaveReport();
  refuse = fault::New(fault::Kind::IO, "the disk is read-only");
  ASSERT_TRUE(picker->Choose("/ro/r.json"));
  EXPECT_EQ(failures, (std::vector<std::string>{"the chooser broke", "the disk is read-only"}));
  EXPECT_EQ(written.size(), 1u);

  picker->Refusing = true;
  p.SaveReport();
  // Four asks in all: the notices, the report given up, the one that failed and the one whose
  // write was refused. The press made while a choice was open and this last one were turned away
  // and left no trace.
  EXPECT_EQ(picker->Asks().size(), 4u) << "without a window nothing is asked";
}

TEST(SaveThrough, TheWindowsSaverWithoutAWindowDoesNothing) {
  const auto p = Made(Fixture(), WindowSaver(English(), nullptr, nullptr));
  // The saver is callable though it has no window, so the button stays enabled; the two calls
  // below pass by simply returning.
  EXPECT_TRUE(p.CanSaveReport());
  p.SaveReport();
  p.SaveNotices();
}

// Through the atomic replace, off the drawing thread.
TEST(SaveThrough, WritesTheFileInPlaceOnATaskOfItsOwn) {
  const fs::path dir = fs::temp_directory_path() / ("vesk-about-save-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto picker = std::make_shared<FakePicker>();
  // Keeps the tasks given to its Read until RunAll, so the test decides when the write happens.
  screentest::FakeWork work;
  std::vector<std::string> failures;
  const auto p = Made(Fixture(), SaveThrough(
                                     picker,
                                     [](const std::string& path, std::string_view bytes) {
                                       return store::Replace(path, bytes);
                                     },
                                     [&](const fault::Error& e) { failures.push_back(e.Text()); }, work.Read()));
  // Old content makes two things visible: that nothing is written before the task runs, and that
  // an existing file is replaced.
  std::ofstream(dir / "r.json") << "old";
  p.SaveReport();
  ASSERT_TRUE(picker->Choose((dir / "r.json").string()));
  EXPECT_EQ(Slurp(dir / "r.json"), "old") << "nothing is written on the drawing thread";
  EXPECT_EQ(work.RunAll(), 1);
  EXPECT_EQ(Slurp(dir / "r.json"), Slurp("testdata/report.json"));
  p.SaveNotices();
  // The parent folder does not exist. The write has to fail and be told once, and it must not
  // create the folder to succeed.
  ASSERT_TRUE(picker->Choose((dir / "gone" / "n.md").string()));
  work.RunAll();
  ASSERT_EQ(failures.size(), 1u) << "a folder that is not there fails the write";
  EXPECT_FALSE(fs::exists(dir / "gone"));
  fs::remove_all(dir);
}

// A failed write is said in the error dialog over the window, with the
// write's words, and the file is left as it was; its button closes it.
TEST(SaveThrough, AFailedWriteIsShownInTheErrorDialogOverTheWindow) {
  auto made = screentest::Headless({900, 600});
  ASSERT_TRUE(made) << made.error().Text();
  const fs::path dir = fs::temp_directory_path() / ("vesk-about-failed-" + std::to_string(::getpid()));
  // A folder left behind by an earlier run with the same process id would change what the writes
  // below meet.
  fs::remove_all(dir);
  // A folder stands where the file should go, which makes the replace fail for every account;
  // taking away write permission would not stop an administrator.
  fs::create_directories(dir / "taken");
  auto picker = std::make_shared<FakePicker>();
  // Without a read the write and its dialog are done by the time Choose returns, so the canvas can
  // be looked at straight away.
  const auto p = Made(Fixture(), SaveThrough(
                                     picker,
                                     [](const std::string& path, std::string_view bytes) {
                                       return store::Replace(path, bytes);
                                     },
                                     ErrorDialogOver(made->window)));
  auto& canvas = made->window->GetCanvas();
  p.SaveReport();
  ASSERT_TRUE(picker->Choose((dir / "r.json").string()));
  EXPECT_EQ(Slurp(dir / "r.json"), Slurp("testdata/report.json"));
  // Checked first, so that the dialog found after the second save can only come from the failed
  // write.
  EXPECT_EQ(canvas.TopOverlay(), nullptr) << "a good write said something";

  p.SaveReport();
  ASSERT_TRUE(picker->Choose((dir / "taken").string()));
  EXPECT_TRUE(fs::is_directory(dir / "taken"));
  ASSERT_NE(canvas.TopOverlay(), nullptr) << "the failure was not said";
  toolkit::RecordingSurface drawn;
  ASSERT_TRUE(made->window->Draw(drawn));
  std::string said;
  for (const auto& op : drawn.ops) {
    // The pieces of text are joined with a space, so a message drawn over several lines can still
    // be found as one sentence when it is broken between words.
    if (op.kind == toolkit::RecordingSurface::Kind::Text) said += op.text + " ";
  }
  EXPECT_NE(said.find("Error"), std::string::npos) << said;
  EXPECT_NE(said.find((dir / "taken").string() + " is a folder"), std::string::npos) << said;
  // The Return key presses the dialog's button, which must take the overlay away again.
  canvas.KeyPress(std::string(toolkit::KeyReturn), toolkit::ModNone);
  EXPECT_EQ(canvas.TopOverlay(), nullptr);
  fs::remove_all(dir);
}

TEST(Forget, RunsOnceAndChangesTheSentence) {
  auto kept = std::make_shared<FakeKept>();
  auto p = Made(Fixture(), nullptr, kept);
  ASSERT_TRUE(p.Keeps());
  EXPECT_EQ(p.KeptWhere(), (std::vector<pair>{{"Kept in", kept->Folder()}}));
  EXPECT_EQ(p.ForgetSentence(), English().T("about.forget.what"));
  EXPECT_TRUE(p.CanForget());
  p.Forget();
  EXPECT_EQ(kept->forgot, 1);
  EXPECT_EQ(p.ForgetSentence(), "Forgotten. Closing the window will not remember its size this time.");
  EXPECT_FALSE(p.CanForget());
  // The second call must stop at the guard: the count stays at 1 although the store is still
  // there.
  p.Forget();
  EXPECT_EQ(kept->forgot, 1);

  // A screen without a store shows no kept section, and its Forget is off from the start, not
  // merely after use.
  const auto none = Made(Fixture());
  EXPECT_FALSE(none.Keeps());
  EXPECT_FALSE(none.CanForget());
}

// Over the window's real store: the five kept settings go, nothing else does,
// and the size is no longer remembered this run.
TEST(Forget, ClearsExactlyTheKeptKeys) {
  const fs::path dir = fs::temp_directory_path() / ("vesk-about-kept-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  auto prefs = toolkit::Preferences::Open(dir / "preferences");
  ASSERT_TRUE(prefs) << prefs.error().Text();
  // The first star unwraps the result and the second follows the pointer inside it. prefs owns the
  // settings, so it has to outlive the kept store and the Presenter built on them.
  auto& store = **prefs;
  ASSERT_TRUE(store.SetFloat("windowWidth", 1300));
  ASSERT_TRUE(store.SetFloat("windowHeight", 900));
  ASSERT_TRUE(store.SetString("lastFolder", "/home/ada/data"));
  ASSERT_TRUE(store.SetString("fileDialogLastFolder", "/home/ada"));
  ASSERT_TRUE(store.SetString("fileDialogViewLayout", "list"));
  // The one key that is not the window's own; it must survive, which a Forget that emptied the
  // whole file would fail.
  ASSERT_TRUE(store.SetString("somethingElse", "stays"));
  // The folder is only a text to show, passed on unchanged to KeptWhere; the settings themselves
  // are in the temporary folder.
  kept::Store keptStore(&store, "\\home\\ada\\.config\\dev.halvex.vesk");

  auto p = Made(Fixture(), nullptr, KeptBy(keptStore));
  EXPECT_EQ(p.KeptWhere()[0].value, "\\home\\ada\\.config\\dev.halvex.vesk");
  p.Forget();
  EXPECT_TRUE(keptStore.Forgot());
  // After Forget a new size is accepted with success but not stored: the file read below holds no
  // width or height.
  EXPECT_TRUE(keptStore.RememberSize({1500, 1000}));
  auto reread = toolkit::Preferences::Open(dir / "preferences");
  ASSERT_TRUE(reread);
  // The raw file is compared, so any leftover key would show. Each setting is one line of type,
  // key and value with tabs between them, and s marks a string.
  EXPECT_EQ(Slurp(dir / "preferences"), "s\tsomethingElse\tstays\n");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vesk::about
