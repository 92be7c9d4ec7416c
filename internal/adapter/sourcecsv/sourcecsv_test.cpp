/*
 * Runs the CSV source against real files, each in a temporary folder of its own. A test writes
 * exact bytes, calls Open with a Halt that counts its questions, and then drains the second pass
 * through ReadAll, Next or the damage loop. Between the passes some tests rewrite the file, to see
 * the change refused. Messages are compared in full, so changing their wording in the source means
 * changing it here. Several tests compare the number of open descriptors before and after, to show
 * that a failure leaves no file open.
 */
#include "internal/adapter/sourcecsv/sourcecsv.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace vesk::sourcecsv {
namespace {

namespace fs = std::filesystem;

// A fresh directory for the life of the object. The destructor removes it also when an ASSERT
// leaves the test early.
class Folder {
 public:
  Folder() {
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and
    // not a literal.
    char pattern[] = "/tmp/vesk-sourcecsv-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~Folder() {
    std::error_code ec;
    // The form taking an error code is used so that a failed removal does not throw out of the
    // destructor.
    fs::remove_all(path_, ec);
  }
  // Joins with a plain slash, so an empty name gives the folder's path with a slash at its end.
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// Binary mode and an explicit length write line ends and zero bytes just as given. The stream
// closes on return, so the bytes are in the file before the next call opens it.
void Put(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Add(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Useful only as a difference between two calls.
size_t OpenFds() {
#ifdef _WIN32
  // The open handles of the process stand for its descriptors.
  DWORD handles = 0;
  GetProcessHandleCount(GetCurrentProcess(), &handles);
  return handles;
#endif
  // The iterator's own descriptor is counted as well. It is there in every call, so it cancels out
  // when two counts are compared.
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Lets the work go on for a number of questions, then stops it.
class Halt final : public corrupt::Halt {
 public:
  // A negative number never stops the work; 0 stops it at the first question.
  explicit Halt(int allowed = -1) : allowed_(allowed) {}
  fault::Status Stopped() override {
    ++asked;
    // The refused question is counted too, so Halt(2) has asked == 3 when it stops the work.
    if (allowed_ >= 0 && asked > allowed_) {
      return fault::Fail(fault::New(fault::Kind::Interrupted, "interrupted").DoInstead("wait"));
    }
    return {};
  }
  int asked = 0;

 private:
  int allowed_;
};

// Header(3) gives "c0,c1,c2" and a line feed, so the names all differ.
std::string Header(size_t columns) {
  std::string h;
  for (size_t i = 0; i < columns; ++i) h += (i ? ",c" : "c") + std::to_string(i);
  return h + "\n";
}

// Every record of a second pass, or the failure that ended it.
fault::Result<std::vector<std::vector<std::string>>> ReadAll(File& f) {
  std::vector<std::vector<std::string>> out;
  dataset::Record r;
  for (;;) {
    auto got = f.Next(r);
    if (!got) return fault::Fail(got.error());
    if (!*got) return out;
    EXPECT_TRUE(r.Absent.empty());
    EXPECT_EQ(r.Parent, dataset::NoParent);
    out.push_back(r.Values);
  }
}

struct Refused {
  std::string name;
  std::string content;  // written to the file "in.csv" in a fresh folder
  // The kind of fault that Open must return.
  fault::Kind kind;
  std::string tail;     // the message after the path
  std::string instead;  // the "try" sentence
};

// Each row holds one input and its complete message. The path is left out of the table because it
// differs for each folder, and is put in front when comparing.
TEST(Open, RefusesAtTheFirstFaultWithOneReason) {
  const std::string tooLongTail =
      " that is longer than 1 MiB. This mode reads at most 1 MiB as one record, so that a broken file cannot take "
      "all of the memory. A quote opened and never closed turns the rest of the file into one record, which makes "
      "that line the first place to look";
  const std::string tooLongTry = "close the quote on that line, or split the record into shorter ones";
  const std::string unparsable = " cannot be read as comma separated data: ";
  const std::string quoting = "check the quoting on that line, or say which delimiter this file uses";
  const std::string bare =
      " has a quotation mark inside a field that does not start with one. A field holding a quotation mark has to "
      "be wrapped in quotation marks, with the one inside written twice";
  const std::string unended =
      " has a quoted field that does not end where it should. A quotation mark is missing there, or there is one "
      "too many";
  const std::string empty =
      " is empty. This mode reads a header row and then the records under it, so give a file that has both";
  const std::string noRecords = " has a header and no records. There is nothing to damage, so nothing was written";
  const std::string oneRow = "give a file with at least one row of data";
  const std::string notText =
      " is not comma separated text. It holds a zero byte near its start, which text does not, so it is probably "
      "a picture, an archive, a program or a spreadsheet saved in its own format";
  // Builds the part of the message that names the encoding, the only part that varies between the
  // wide inputs.
  const auto wide = [](std::string_view name) { return " is saved as " + std::string(name) + " and this mode reads UTF-8"; };
  const std::string utf8 =
      "save the file again as UTF-8. In the Notepad save dialog that is the entry named UTF-8, not the ones named "
      "Unicode";
  // "a,b" LF "1,2" LF in each wide form.
  const std::string le16("\xFF\xFE" "a\0,\0b\0\n\0" "1\0,\0" "2\0\n\0", 18);
  // The length is given because the text holds zero bytes: a mark of 2 and eight characters of 2
  // make 18. The literal is split before the digits, as "\0" followed directly by "1" would be
  // read as a single octal escape.
  const std::string be16("\xFE\xFF" "\0a\0,\0b\0\n" "\0" "1\0,\0" "2\0\n", 18);
  // A mark of 4 bytes and four characters of 4 make 20. The header line is enough, since the mark
  // alone decides.
  const std::string le32("\xFF\xFE\0\0" "a\0\0\0,\0\0\0b\0\0\0\n\0\0\0", 20);
  const std::string be32("\0\0\xFE\xFF" "\0\0\0a\0\0\0,\0\0\0b\0\0\0\n", 20);
  // A record of exactly 1048577 bytes with its line end.
  const std::string over = std::string("1,") + std::string(1048577 - 3, 'x') + "\n";

  const std::vector<Refused> cases = {
      {"no bytes", "", fault::Kind::Data, empty, ""},
      {"line ends only", "\n\r\n\n", fault::Kind::Data, empty, ""},
      {"header with a line end", "a,b\n", fault::Kind::Data, noRecords, oneRow},
      {"header without one", "a,b", fault::Kind::Data, noRecords, oneRow},
      {"header and blank lines", "a,b\n\n\n", fault::Kind::Data, noRecords, oneRow},
      {"second name empty", "a, ,c\n1,2,3\n", fault::Kind::Data,
       " has a column with no name, at position 2. Every column needs a name, because the manifest says which "
       "column each defect landed in",
       "add a header name and run this again"},
      {"twin after trimming", "id, id\n1,2\n", fault::Kind::Data,
       " has two columns called id. Names have to differ, because a manifest naming that column would point at "
       "either of them",
       "rename one of them and run this again"},
      {"too wide", Header(16385) + std::string(16384, ',') + "\n", fault::Kind::Data,
       " has 16385 columns, and this mode reads at most 16384, the widest sheet a spreadsheet holds",
       "split the file into narrower ones, or leave out the columns nobody needs"},
      {"bare quote", "a,b\n1,2\n1,x\"y\n", fault::Kind::Data, unparsable + "line 3, column 4" + bare, quoting},
      {"quote followed by text", "a,b\n\"x\"y,1\n", fault::Kind::Data, unparsable + "line 2, column 3" + unended,
       quoting},
      {"quote never closed", "a,b\n1,\"abc\nmore\n", fault::Kind::Data,
       unparsable + "line 3, column 6" + unended, quoting},
      {"one field too many", "a,b\n1,2\n\"x\ny\",2,3\n", fault::Kind::Data,
       unparsable + "line 3 has a different number of fields from the header row", quoting},
      {"zero byte and a fault", std::string("a,b\n1,x\"\0\n", 10), fault::Kind::Data, notText,
       "choose a CSV file with a header row, or save the data as CSV from the program that made it"},
      {"UTF-16 little endian", le16, fault::Kind::Data, wide("UTF-16 little endian"), utf8},
      {"UTF-16 big endian", be16, fault::Kind::Data, wide("UTF-16 big endian"), utf8},
      {"UTF-32 little endian", le32, fault::Kind::Data, wide("UTF-32 little endian"), utf8},
      {"UTF-32 big endian", be32, fault::Kind::Data, wide("UTF-32 big endian"), utf8},
      {"UTF-16 behind a UTF-8 mark", "\xEF\xBB\xBF" + be16, fault::Kind::Data, wide("UTF-16 big endian"), utf8},
      {"a wide mark alone", "\xFF\xFE", fault::Kind::Data, wide("UTF-16 little endian"), utf8},
      {"record over the bound", "a,b\n1,2\n\"two\nlines\",3\n" + over, fault::Kind::Data,
       " has a record starting on line 5" + tooLongTail, tooLongTry},
      {"header over the bound", std::string(1048577, 'h') + "\n1\n", fault::Kind::Data,
       " has a record starting on line 1" + tooLongTail, tooLongTry},
      {"quote never closed in a large file", "a,b\n1,2\n3,\"" + std::string(1100000, 'q') + "\n",
       fault::Kind::Data, " has a record starting on line 3" + tooLongTail, tooLongTry},
  };
  for (const Refused& c : cases) {
    Folder dir;
    const std::string path = dir / "in.csv";
    Put(path, c.content);
    Halt halt;
    // Counted just before Open, so that a descriptor left open by any of the refusals shows up as
    // a difference.
    const size_t fds = OpenFds();
    auto f = Open(path, ',', halt);
    EXPECT_EQ(OpenFds(), fds) << c.name;
    ASSERT_FALSE(f) << c.name;
    EXPECT_EQ(f.error().kind(), c.kind) << c.name;
    EXPECT_EQ(f.error().Text(), path + c.tail) << c.name;
    // Empty for the faults that carry no advice, such as an empty file.
    EXPECT_EQ(fault::InsteadOf(f.error()), c.instead) << c.name;
  }
}

TEST(Open, RefusesWhatIsNotAReadableFile) {
  Folder dir;
  const std::string notFile =
      " rather than a file. This mode reads its source twice, once to count the records and once to damage them, "
      "so the source has to be a file that is still there the second time";
  Halt halt;

  // The empty name makes the path end in a slash, and the message must repeat it as given.
  auto d = Open(dir / "", ',', halt);
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error().kind(), fault::Kind::Data);
  EXPECT_EQ(d.error().Text(), dir / "" + " is a directory" + notFile);
  EXPECT_EQ(fault::InsteadOf(d.error()), "give the path of a comma separated file");

  // A character device, which exists and can be opened but is not a regular file.
  auto dev = Open("/dev/null", ',', halt);
  ASSERT_FALSE(dev);
  EXPECT_EQ(dev.error().Text(), "/dev/null is a device or a pipe" + notFile);

  // The first stat fails without a message of its own, so the reason here comes from the failed
  // open.
  auto missing = Open(dir / "none.csv", ',', halt);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), fault::Kind::IO);
  // The reason in words, with what to try, rather than the system call.
  EXPECT_EQ(missing.error().Text(), "cannot read " + dir / "none.csv" + ", because no file is there");
  EXPECT_EQ(fault::InsteadOf(missing.error()), "check that the file exists and that this account may read it");
}

// The accepted side of the limits: one name or one byte more is refused in the test of refusals
// above.
TEST(Open, ReadsTheBoundsExactly) {
  struct Case {
    std::string name;
    std::string content;
    size_t columns;
    int64_t rows;
  };
  // A record of exactly 1048576 bytes, its line end included.
  const std::string exact = std::string("1,") + std::string(1048576 - 3, 'x') + "\n";
  // The long record is 2 + 1048573 + 1 = 1048576 bytes. A short one follows it, to show that the
  // allowance moves on. The zero byte is accepted because it is looked for only after a parse
  // fault.
  const std::vector<Case> cases = {
      {"16384 names", Header(16384) + std::string(16383, ',') + "\n", 16384, 1},
      {"a record of exactly the bound", "a,b\n" + exact + "2,y\n", 2, 2},
      {"names differing in case", "ID,id\n1,2\n", 2, 1},
      {"a zero byte that parses", std::string("a,b\n1,\0\n", 8), 2, 1},
  };
  for (const Case& c : cases) {
    Folder dir;
    const std::string path = dir / "in.csv";
    Put(path, c.content);
    Halt halt;
    auto f = Open(path, ',', halt);
    ASSERT_TRUE(f) << c.name << ": " << f.error().Text();
    EXPECT_EQ(f->Table().Columns.size(), c.columns) << c.name;
    EXPECT_EQ(f->Table().Rows, c.rows) << c.name;
    // The second pass has the same bounds, so it is read to its end as well.
    auto all = ReadAll(*f);
    ASSERT_TRUE(all) << c.name << ": " << all.error().Text();
    EXPECT_EQ(static_cast<int64_t>(all->size()), c.rows) << c.name;
  }
}

TEST(Open, AByteOrderMarkAndCarriageReturns) {
  Folder dir;
  const std::string path = dir / "people.csv";
  // Puts a mark, carriage returns, a quoted line break and a blank line into one file. The blank
  // line is not a record, so two remain.
  Put(path, "\xEF\xBB\xBFid;name\r\n1;\"Ann\r\nLee\"\r\n\r\n2;Bob\r\n");
  Halt halt;
  auto f = Open(path, ';', halt);
  ASSERT_TRUE(f) << f.error().Text();
  EXPECT_TRUE(f->HadByteOrderMark());
  EXPECT_TRUE(f->WrittenOtherwise());
  const dataset::Table t = f->Table();
  EXPECT_EQ(t.Entity, "people");
  EXPECT_EQ(t.Columns, (std::vector<std::string>{"id", "name"}));
  EXPECT_EQ(t.Rows, 2);
  EXPECT_EQ(t.Parent, "");
  auto all = ReadAll(*f);
  ASSERT_TRUE(all) << all.error().Text();
  // The carriage return inside the quoted value is gone: the parser gives a line break in a field
  // as a single line feed.
  EXPECT_EQ(*all, (std::vector<std::vector<std::string>>{{"1", "Ann\nLee"}, {"2", "Bob"}}));
  // A second run of the loop reads the file again from its header.
  auto again = ReadAll(*f);
  ASSERT_TRUE(again) << again.error().Text();
  EXPECT_EQ(*again, *all);
  // ReadAll has already closed the pass at its end, so both calls find nothing to close and must
  // still succeed.
  EXPECT_TRUE(f->Close());
  EXPECT_TRUE(f->Close());
}

TEST(Open, SamplesWithinTheBudget) {
  Folder dir;
  const std::string path = dir / "s.csv";
  // The last name is padded on purpose: names are trimmed for judging only, and must come back
  // with their spaces.
  std::string content = "id,note, pad \n";
  // Odd records have a blank note and even ones a padded word, so that column has 600 of each.
  for (int i = 1; i <= 1200; ++i) {
    content += std::to_string(i) + ",";
    content += i % 2 ? "  \t" : " spaced ";
    content += ",x\n";
  }
  Put(path, content);
  Halt halt;
  auto f = Open(path, ',', halt);
  ASSERT_TRUE(f) << f.error().Text();
  EXPECT_EQ(f->Table().Columns, (std::vector<std::string>{"id", "note", " pad "}));
  const auto& s = f->Samples();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].Field, "id");
  // The cap ends the sampling here, not the budget: three columns get 5592405 bytes each, and 1000
  // values at no more than 4 + 24 = 28 bytes take at most 28000.
  EXPECT_EQ(s[0].Values.size(), SampleCap);
  EXPECT_EQ(s[0].NonEmpty, 1200);  // counting goes on past the cap
  EXPECT_EQ(s[0].Empty, 0);
  EXPECT_EQ(s[0].Values[999], "1000");
  EXPECT_EQ(s[0].Rows[999], 1000);
  // Blank values count as empty and are not sampled; others are kept as written.
  EXPECT_EQ(s[1].Empty, 600);
  EXPECT_EQ(s[1].NonEmpty, 600);
  EXPECT_EQ(s[1].Values.size(), 600u);
  EXPECT_EQ(s[1].Values[0], " spaced ");
  // Record numbers count the blank records too, so the first two sampled values come from records
  // 2 and 4.
  EXPECT_EQ(s[1].Rows[0], 2);
  EXPECT_EQ(s[1].Rows[1], 4);
  EXPECT_EQ(s[2].Field, " pad ");
}

// At the greatest width each column has its smallest budget, 16777216 / 16384 = 1024 bytes.
TEST(Open, SixteenThousandColumnsShareTheBudget) {
  Folder dir;
  const std::string path = dir / "wide.csv";
  std::string row;
  // A row takes 163840 bytes of values, 16383 commas and a line feed, 180224 in all, well within
  // the bound on one record.
  for (size_t i = 0; i < MaxColumns; ++i) row += (i ? ",0123456789" : "0123456789");
  row += "\n";
  std::string content = Header(MaxColumns);
  // Forty rows are more than the thirty values a column can afford, so the budget has to be what
  // ends the sampling.
  for (int r = 0; r < 40; ++r) content += row;
  Put(path, content);
  Halt halt;
  auto f = Open(path, ',', halt);
  ASSERT_TRUE(f) << f.error().Text();
  for (const dataset::Sample& s : f->Samples()) {
    // Thirty values cost 1020 and leave 4, too little for another. ASSERT stops at the first
    // column that is wrong, where EXPECT could repeat the failure 16384 times.
    ASSERT_EQ(s.Values.size(), 30u) << s.Field;  // 1024 bytes at 34 a value
    ASSERT_EQ(s.NonEmpty, 40) << s.Field;
  }
}

TEST(Open, AStopEndsTheSurvey) {
  Folder dir;
  const std::string path = dir / "in.csv";
  Put(path, "a\n1\n2\n3\n");
  // Stops before the first record but after the header was read, so a pass is open at that moment
  // and has to be closed on the way out.
  Halt before(0);
  const size_t fds = OpenFds();
  auto f = Open(path, ',', before);
  EXPECT_EQ(OpenFds(), fds);
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().kind(), fault::Kind::Interrupted);
  EXPECT_EQ(f.error().Text(), "interrupted");
  EXPECT_EQ(fault::InsteadOf(f.error()), "wait");

  // Two questions are allowed, so the survey reads two records and is stopped at the third
  // question.
  Halt later(2);
  EXPECT_FALSE(Open(path, ',', later));
  EXPECT_EQ(later.asked, 3);

  Halt never;
  EXPECT_TRUE(Open(path, ',', never));
  EXPECT_EQ(never.asked, 4);  // once per record and once before the end
}

// One way of altering a surveyed file, and what Next must then do. Either detail or other is
// filled: detail for a failure marked ErrChanged, other for one that openAndReadHeader reports in
// its own words.
struct Change {
  std::string name;
  std::function<void(const std::string& path)> change;
  size_t handedOut;  // records given before the failure
  std::string detail;
  std::string other = "";  // the message after the path, for a failure other than the changed file
};

TEST(Next, RefusesAFileChangedBetweenThePasses) {
  // The header takes 8 bytes and each record 4, 20 in all. Cutting the file to 16 therefore
  // removes exactly the third record.
  const std::string original = "id,name\n1,a\n2,b\n3,c\n";
  const std::vector<Change> cases = {
      {"a record appended", [](const std::string& p) { Add(p, "4,d\n"); }, 3,
       "it held 3 records when it was surveyed and has more than that now"},
      {"a record removed", [](const std::string& p) { fs::resize_file(p, 16); }, 2,
       "it held 3 records when it was surveyed and 2 when it was read"},
      {"cut to nothing", [](const std::string& p) { fs::resize_file(p, 0); }, 0, "",
       " is empty. This mode reads a header row and then the records under it, so give a file that has both"},
      {"replaced by a folder",
       [](const std::string& p) {
         // The path still exists but names a directory, so the failure is about its type and does
         // not carry the changed mark.
         fs::remove(p);
         fs::create_directory(p);
       },
       0, "",
       " is a directory rather than a file. This mode reads its source twice, once to count the records and once "
       "to damage them, so the source has to be a file that is still there the second time"},
      {"a column renamed", [](const std::string& p) { Put(p, "id,label\n1,a\n2,b\n3,c\n"); }, 0,
       "its columns were id, name when it was surveyed and are id, label now"},
      {"replaced by another file",
       [](const std::string& p) {
         // The new file is also 20 bytes long, 14 for the header and 6 for the record, so its size
         // gives nothing away. It is made while the original still exists, so it is a different
         // node, and the rename puts it in the original's place.
         Put(p + ".new", "id,name,extra\n1,a,x\n");
         fs::rename(p + ".new", p);
       },
       0, "its columns were id, name when it was surveyed and are id, name, extra now"},
  };
  const std::string why =
      ". This mode reads the file twice, because the number of records and what the columns hold have to be known "
      "before the first record can be damaged, so a file that is still being written cannot be a source. Nothing "
      "was written";
  for (const Change& c : cases) {
    Folder dir;
    const std::string path = dir / "in.csv";
    Put(path, original);
    Halt halt;
    auto f = Open(path, ',', halt);
    ASSERT_TRUE(f) << c.name;
    // Checked before the change as well, so that the later true cannot come from a stamp that
    // never matches.
    EXPECT_FALSE(f->Changed()) << c.name;
    const size_t fds = OpenFds();
    c.change(path);
    EXPECT_TRUE(f->Changed()) << c.name;
    dataset::Record r;
    // Records handed out before the failure. An added or removed record is noticed only after good
    // ones were given, a changed header before the first.
    size_t handed = 0;
    fault::Result<bool> got;
    while ((got = f->Next(r)) && *got) ++handed;
    ASSERT_FALSE(got) << c.name;
    EXPECT_EQ(handed, c.handedOut) << c.name;
    // The failed call must have dropped its pass, although the File itself is still alive.
    EXPECT_EQ(OpenFds(), fds) << c.name;
    if (!c.other.empty()) {
      EXPECT_EQ(got.error().Text(), path + c.other) << c.name;
      continue;
    }
    EXPECT_EQ(got.error().kind(), fault::Kind::Data) << c.name;
    EXPECT_TRUE(fault::Is(got.error(), ErrChanged)) << c.name;
    EXPECT_EQ(got.error().Text(), path + " changed while it was being read: " + c.detail + why) << c.name;
    EXPECT_EQ(fault::InsteadOf(got.error()), "run this again once whatever produces that file has finished")
        << c.name;
    // The file keeps what the survey found and has no pass open.
    EXPECT_EQ(f->Table().Rows, 3) << c.name;
    EXPECT_TRUE(f->Close()) << c.name;
  }
}

TEST(Next, AFaultOfTheSecondPassNamesItsPlace) {
  Folder dir;
  const std::string path = dir / "in.csv";
  Put(path, "id,name\n1,a\n2,b\n");
  Halt halt;
  auto f = Open(path, ',', halt);
  ASSERT_TRUE(f);
  Put(path, "id,name\n1,\"a\nb\"\n2,b\"\n");
  dataset::Record r;
  ASSERT_TRUE(f->Next(r).value_or(false));
  EXPECT_EQ(r.Values, (std::vector<std::string>{"1", "a\nb"}));
  auto got = f->Next(r);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().Text(),
            path + " cannot be read as comma separated data: line 4, column 4 has a quotation mark inside a field "
                   "that does not start with one. A field holding a quotation mark has to be wrapped in quotation "
                   "marks, with the one inside written twice");
  // Reading again starts from the header.
  Put(path, "id,name\n1,a\n2,b\n");
  // The failure dropped the pass, so this reads the restored file from its header. Its two records
  // match the survey again.
  auto all = ReadAll(*f);
  ASSERT_TRUE(all) << all.error().Text();
  EXPECT_EQ(all->size(), 2u);
}

// Keeps what the loop hands it.
class Kept final : public corrupt::Writer {
 public:
  fault::Status Begin(const dataset::Table& t) override {
    said.push_back("begin " + t.Entity + " " + std::to_string(t.Rows));
    return {};
  }
  fault::Status End(const dataset::Table& t) override {
    said.push_back("end " + t.Entity);
    return {};
  }
  fault::Status Finish() override {
    said.push_back("finish");
    return {};
  }
  fault::Status Write(const dataset::Record& r) override {
    // Expects records of at least two fields, as the test using it has.
    said.push_back(r.Values[0] + "|" + r.Values[1]);
    return {};
  }
  std::vector<std::string> said;
};

TEST(File, FeedsTheDamageLoopOnceARun) {
  Folder dir;
  // The name has two points, so the table is called "take.me": only the last ending is cut.
  const std::string path = dir / "take.me.csv";
  Put(path, "k,v\n1,a\n2,\"b,c\"\n");
  Halt halt;
  auto f = Open(path, ',', halt);
  ASSERT_TRUE(f);
  // Used through the base class, as the loop does.
  corrupt::Source& source = *f;
  const std::vector<std::string> want = {"begin take.me 2", "1|a", "2|b,c", "end take.me", "finish"};
  // Two runs on one File must give the same result: the first reads to the end, which closes its
  // pass, and the second opens another.
  for (int run = 0; run < 2; ++run) {
    Kept out;
    Halt loop;
    ASSERT_TRUE(corrupt::Run(source, out, loop)) << run;
    EXPECT_EQ(out.said, want) << run;
  }
  // A run that fails part way leaves the next one to start afresh.
  Add(path, "3,d\n");
  Kept out;
  Halt loop;
  auto failed = corrupt::Run(source, out, loop);
  ASSERT_FALSE(failed);
  // The survey counted two records, so both are written before the third is refused. Neither "end"
  // nor "finish" follows.
  EXPECT_EQ(out.said, (std::vector<std::string>{"begin take.me 2", "1|a", "2|b,c"}));
  EXPECT_TRUE(f->Close());
}

// Covers a drive name with and without a slash, both separators, several points, no point at all,
// and a leading point, which is kept as part of the name.
TEST(EntityOf, NamesTheTable) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\data\\people.csv", "people"}, {"a.b.csv", "a.b"},      {".csv", ".csv"},
      {"dir/plain", "plain"},             {"C:people.csv", "people"}, {"x/y\\z.tsv", "z"},
      {"/tmp/.hidden.csv", ".hidden"},
  };
  for (const auto& [path, want] : cases) EXPECT_EQ(EntityOf(path), want) << path;
}

}  // namespace
}  // namespace vesk::sourcecsv
