/*
 * Checks how CSV records are quoted and written, down to the exact bytes. One test asks the
 * quoting decision directly for single fields; the others run whole records through a Writer whose
 * sink is a lambda, either collecting the text in a string or refusing it. The round trips then
 * feed that text to the Reader, and through a file to Python's csv module, and compare the fields
 * that come back. Because the Writer buffers, the collected text is complete only after Flush.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "internal/adapter/csv/csv.h"

namespace vesk::csv {
namespace {

// Gives the full text that a Writer with its default buffer hands to its sink. The sink appends to
// out by reference, so out may be returned only once Flush has pushed the last bytes.
std::string Written(const std::vector<std::vector<std::string>>& records, char32_t delimiter, Quoting q) {
  std::string out;
  Writer w([&](std::string_view b) -> fault::Status {
    out += b;
    return {};
  }, delimiter, q);
  for (const auto& r : records) EXPECT_TRUE(w.Write(r));
  EXPECT_TRUE(w.Flush());
  return out;
}

// Calls NeedsQuotes with no Writer around it, so the answers depend on the field alone. That is
// why the empty field needs no quotes under either rule here, while a record made of one empty
// field is still written quoted under Dataset in the Writer test below.
TEST(Quoting, EachRuleDecidesAlone) {
  struct Case {
    std::string field;
    std::string delimiter;
    bool dataset;
    bool common;
  };
  // The delimiter belongs to the decision: "a,b" needs quotes under a comma and none under a
  // semicolon. The common rule quotes \. only when it is the whole field, so \.x stays bare.
  const Case cases[] = {
      {"", ",", false, false},
      {"plain", ",", false, false},
      {"a,b", ",", true, true},
      {"a,b", ";", false, false},
      {"a;b", ";", true, true},
      {"say \"hi\"", ",", true, true},
      {"cr\rhere", ",", true, true},
      {"lf\nhere", ",", true, true},
      {"\t", ",", false, true},                // tab alone: only the common rule quotes a leading blank
      {" lead", ",", false, true},
      {"trail ", ",", false, false},
      {"\xc2\xa0nbsp", ",", false, true},      // U+00A0 is white space
      {"\xe3\x80\x80ideo", ",", false, true},  // U+3000 too
      {"\\.", ",", false, true},
      {"\\.x", ",", false, false},
      {"a\xc2\xa7" "b", "\xc2\xa7", true, true},  // a delimiter of two bytes
      {"\xff lead", ",", false, false},          // an invalid first byte is no white space
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NeedsQuotes(c.field, c.delimiter, Quoting::Dataset), c.dataset) << c.field;
    EXPECT_EQ(NeedsQuotes(c.field, c.delimiter, Quoting::Common), c.common) << c.field;
  }
}

// Plain fields are copied in pieces of eight, four and one: a delimiter,
// quote or line end at any place of a field of any length is still seen.
TEST(Writer, SeesASpecialByteAnywhereInAFieldOfAnyLength) {
  // Length 20 takes two pieces of eight and one of four, 13 takes one of each size, and 19 ends in
  // three single bytes. Over all lengths that makes 210 places, each tried with four special
  // bytes.
  for (size_t len = 1; len <= 20; ++len) {
    for (size_t at = 0; at < len; ++at) {
      for (char special : {',', '"', '\n', '\r'}) {
        std::string field(len, 'k');
        field[at] = special;
        // The expected form is built one byte at a time, independently of the piecewise copy under
        // test: k"k becomes "k""k".
        std::string quoted = "\"";
        for (char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        quoted += "\"";
        const std::string want = "a," + quoted + ",bb\n" + "a," + std::string(len, 'k') + ",bb\n";
        // The second record has a plain field of the same length and must come out bare, which
        // shows that quoting one field does not carry over to the next record.
        EXPECT_EQ(Written({{"a", field, "bb"}, {"a", std::string(len, 'k'), "bb"}}, ',', Quoting::Dataset), want)
            << len << " " << at << " " << static_cast<int>(special);
      }
    }
  }
}

TEST(Writer, RecordsAsEachRuleWritesThem) {
  struct Case {
    std::vector<std::vector<std::string>> records;
    char32_t delimiter;
    Quoting quoting;
    std::string want;
  };
  // Under Common a lone empty field gives just a line end, which the Reader takes for an empty
  // line and skips; Dataset writes "" so that the record survives. No records at all give no
  // bytes, not even a line end.
  const Case cases[] = {
      {{{"id", "name"}, {"1", "a,b"}, {"2", "say \"hi\""}}, ',', Quoting::Dataset,
       "id,name\n1,\"a,b\"\n2,\"say \"\"hi\"\"\"\n"},
      {{{"a,b", "\t"}}, ';', Quoting::Dataset, "a,b;\t\n"},
      {{{""}}, ',', Quoting::Dataset, "\"\"\n"},         // one empty field is no blank line
      {{{"", ""}}, ',', Quoting::Dataset, ",\n"},         // two empty fields: the delimiter alone
      {{{""}}, ',', Quoting::Common, "\n"},
      {{{"x\r\ny"}}, ',', Quoting::Dataset, "\"x\r\ny\"\n"},  // line ends inside quotes stay as they are
      {{{" a", "\\.", "=1"}}, ',', Quoting::Common, "\" a\",\"\\.\",=1\n"},
      {{{"a", "b\xc2\xa7" "c"}}, U'\u00a7', Quoting::Dataset, "a\xc2\xa7\"b\xc2\xa7" "c\"\n"},
      {{}, ',', Quoting::Dataset, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Written(c.records, c.delimiter, c.quoting), c.want) << c.want;
}

TEST(Writer, WritesThroughTheBufferAndKeepsTheFirstFailure) {
  int calls = 0;
  std::string out;
  Writer w([&](std::string_view b) -> fault::Status {
    ++calls;
    out += b;
    return {};
  }, ',', Quoting::Dataset, 8);
  // Written as abc,def and a line end, this is 3 + 1 + 3 + 1 = 8 bytes, exactly the size of the
  // first writer's buffer and twice that of the failing one below.
  const std::vector<std::string> r = {"abc", "def"};
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(w.Write(r));
  EXPECT_EQ(calls, 4);  // each 8-byte record fills the buffer
  ASSERT_TRUE(w.Flush());
  EXPECT_EQ(out, "abc,def\nabc,def\nabc,def\nabc,def\n");

  // With a buffer of 4 bytes the first Write already has to reach the sink. Its failure is kept:
  // the second Write and the Flush report it again without another try, so tries stays at 1.
  int tries = 0;
  Writer failing([&](std::string_view) -> fault::Status {
    ++tries;
    return fault::Fail(fault::Plain("disk full"));
  }, ',', Quoting::Common, 4);
  EXPECT_FALSE(failing.Write(r));
  const auto again = failing.Write(r);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().Text(), "disk full");
  EXPECT_FALSE(failing.Flush());
  EXPECT_EQ(tries, 1);
}

TEST(RoundTrip, OwnReaderReadsWhatTheWriterWrites) {
  const std::vector<std::vector<std::string>> records = {
      {"id", "text", "more"},
      {"1", "a,b", "say \"hi\""},
      {"2", "multi\nline\r\nend", ""},
      {"3", " lead", "\\."},
      {"4", "\xc2\xa7 and \xff", "\t"},
  };
  // U+00A7 takes two bytes in UTF-8 and also occurs inside a field of the last record, so that
  // field must be quoted for this delimiter.
  for (const char32_t d : {U',', U';', U'\t', U'\u00a7'}) {
    for (const Quoting q : {Quoting::Dataset, Quoting::Common}) {
      const std::string text = Written(records, d, q);
      size_t at = 0;
      Reader r([&](std::span<char> buf) -> fault::Result<size_t> {
        const size_t n = std::min(buf.size(), text.size() - at);
        text.copy(buf.data(), n, at);
        at += n;
        return n;
      }, {.delimiter = d});
      std::vector<std::string> got;
      for (const auto& want : records) {
        auto ok = r.Read(got);
        ASSERT_TRUE(ok && *ok) << (ok ? "end" : ok.error().Text());
        auto fixed = want;
        // Erasing one byte at the match removes the CR and keeps the LF: multi\nline\r\nend is
        // expected back as multi\nline\nend.
        for (auto& f : fixed) {  // CR LF reads as LF, also inside quotes
          for (size_t p; (p = f.find("\r\n")) != std::string::npos;) f.erase(p, 1);
        }
        EXPECT_EQ(got, fixed);
      }
      // One more Read must give a clean end, and the offset must equal the text's length, so no
      // byte is left over or counted twice.
      auto end = r.Read(got);
      ASSERT_TRUE(end);
      EXPECT_FALSE(*end);
      EXPECT_EQ(r.InputOffset(), static_cast<int64_t>(text.size()));
    }
  }
}

// Python's csv module reads what both rules write with the same values.
TEST(RoundTrip, PythonReadsWhatBothRulesWrite) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not present";
  // Line breaks inside fields are a bare LF and a bare CR, with no CR LF pair. The record of three
  // empty fields is written as its delimiters, so Python does not see a blank line.
  const std::vector<std::vector<std::string>> records = {
      {"id", "text", "more"},
      {"1", "a,b;c", "say \"hi\""},
      {"2", "multi\nline\rend", ""},
      {"3", " lead", "\\."},
      {"4", "\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87", "\t"},
      {"", "", ""},
      {"5", "bad \xff byte", "\xe2\x80\xa8"},
  };
  const auto dir = std::filesystem::temp_directory_path() /
                   ("vesk-csv-roundtrip-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(dir);
  for (const char32_t d : {U',', U';', U'\t'}) {
    for (const Quoting q : {Quoting::Dataset, Quoting::Common}) {
      const auto file = dir / "records.csv";
      {
        // The inner block closes the stream, and so flushes the file, before Python opens it.
        std::ofstream out(file, std::ios::binary);
        const std::string text = Written(records, d, q);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
      }
      // Python prints one line for each record, its fields in hex and an empty one as "-", so line
      // breaks and delimiters inside values cannot be confused with the output's own. newline=""
      // keeps Python from translating line ends, and surrogateescape carries the invalid byte \xff
      // through decoding and back. The cast to char holds because the three delimiters are ASCII.
      const std::string cmd = std::string("python3 -c 'import csv,sys\n") +
                              "f=open(sys.argv[1],newline=\"\",encoding=\"utf-8\",errors=\"surrogateescape\")\n"
                              "for r in csv.reader(f,delimiter=sys.argv[2]):\n"
                              " print(\" \".join(v.encode(\"utf-8\",\"surrogateescape\").hex() or \"-\" for v in r))' " +
                              file.string() + " '" + static_cast<char>(d) + "'";
      FILE* p = popen(cmd.c_str(), "r");
      ASSERT_NE(p, nullptr);
      std::string said;
      char buf[4096];
      while (size_t n = fread(buf, 1, sizeof buf, p)) said.append(buf, n);
      ASSERT_EQ(pclose(p), 0) << said;
      std::string want;
      static const char hex[] = "0123456789abcdef";
      // Builds the same hex form from the records: the fields 1 and a,b;c give "31 612c623b63".
      for (const auto& r : records) {
        for (size_t i = 0; i < r.size(); ++i) {
          if (i) want += ' ';
          if (r[i].empty()) want += '-';
          // The byte must be unsigned: with a signed char, \xff would be negative and index
          // outside hex.
          for (unsigned char c : r[i]) {
            want += hex[c >> 4];
            want += hex[c & 15];
          }
        }
        want += '\n';
      }
      EXPECT_EQ(said, want) << "delimiter " << static_cast<int>(d) << (q == Quoting::Dataset ? " dataset" : " common");
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vesk::csv
