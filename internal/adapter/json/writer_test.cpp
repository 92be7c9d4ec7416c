/*
 * Compares the writer's output byte for byte with expected text, covering both escape styles, the
 * layouts, number limits, raw framing and delivery through a sink. One sample document, written by
 * a shared helper, serves both the layout table and the round trip through this library's own
 * reader. Another round trip hands a file to Python, so that escaping is also judged by an
 * independent decoder. Writers without a sink are emptied with Take, those with one by Flush.
 */
#include "internal/adapter/json/writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "internal/adapter/json/reader.h"
#include "internal/text/text.h"

namespace vesk::json {
namespace {

TEST(Escaping, EachClassOfCharacterInEachStyle) {
  struct Case {
    std::string in;
    std::string document;
    std::string dataset;
  };
  // Literals such as "a\xff" "b" are split because a hexadecimal escape takes every hex digit that
  // follows, and b is one. The rows with invalid UTF-8 fix the count of replacements: the two
  // bytes of a cut-off sequence give two, the three bytes of an encoded surrogate give three.
  const Case cases[] = {
      {"", R"("")", R"("")"},
      {"plain", R"("plain")", R"("plain")"},
      {"q\"b\\", R"("q\"b\\")", R"("q\"b\\")"},
      {"\t\n\r", R"("\t\n\r")", R"("\t\n\r")"},
      {"\b\f", R"("\b\f")", R"("\u0008\u000c")"},
      {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")", R"("\u0000\u0001\u001f")"},
      {"<a>&", R"("\u003ca\u003e\u0026")", R"("<a>&")"},
      {"/\x7f", "\"/\x7f\"", "\"/\x7f\""},
      {"\xe2\x80\xa8\xe2\x80\xa9", R"("\u2028\u2029")", "\"\xe2\x80\xa8\xe2\x80\xa9\""},
      {"\xc3\xa9\xf0\x9f\x99\x82", "\"\xc3\xa9\xf0\x9f\x99\x82\"", "\"\xc3\xa9\xf0\x9f\x99\x82\""},
      {"a\xff" "b", R"("a\ufffdb")", "\"a\xef\xbf\xbd" "b\""},
      {"\xe2\x82", R"("\ufffd\ufffd")", "\"\xef\xbf\xbd\xef\xbf\xbd\""},    // truncated: one per byte
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},  // surrogate
      {"\xef\xbf\xbd", "\"\xef\xbf\xbd\"", "\"\xef\xbf\xbd\""},  // a real U+FFFD stays as it is
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Quoted(c.in, Style::Document), c.document) << c.document;
    EXPECT_EQ(Quoted(c.in, Style::Dataset), c.dataset) << c.dataset;
  }
}

// Writes {"a": 1, "list": [], "obj": {}, "xs": [true, null, "<"], "e": [{"k": -5}]}.
void WriteSample(Writer& w) {
  w.BeginObject();
  w.Key("a");
  w.Int(1);
  // An empty list and an empty object check that closing an empty level adds no line break, even
  // in an indented layout.
  w.Key("list");
  w.BeginArray();
  w.EndArray();
  w.Key("obj");
  w.BeginObject();
  w.EndObject();
  w.Key("xs");
  w.BeginArray();
  w.Bool(true);
  w.Null();
  w.String("<");
  w.EndArray();
  // An object inside a list inside an object reaches the third level of indent, and the negative
  // number there covers a minus sign.
  w.Key("e");
  w.BeginArray();
  w.BeginObject();
  w.Key("k");
  w.Int(-5);
  w.EndObject();
  w.EndArray();
  w.EndObject();
}

TEST(Layout, CompactIndentedAndPrefixed) {
  struct Case {
    Layout layout;
    std::string want;
  };
  // An empty indent selects the compact form. In the last case the prefix starts every line but
  // the first, so "a" stands after four spaces, two of prefix and two of indent, while the final
  // brace has only the prefix.
  const Case cases[] = {
      {{}, R"({"a":1,"list":[],"obj":{},"xs":[true,null,"\u003c"],"e":[{"k":-5}]})"},
      {{"", "  "},
       "{\n"
       "  \"a\": 1,\n"
       "  \"list\": [],\n"
       "  \"obj\": {},\n"
       "  \"xs\": [\n"
       "    true,\n"
       "    null,\n"
       "    \"\\u003c\"\n"
       "  ],\n"
       "  \"e\": [\n"
       "    {\n"
       "      \"k\": -5\n"
       "    }\n"
       "  ]\n"
       "}"},
      // The form of an envelope set under a key two spaces in: members after
      // four spaces, the closing brace after two.
      {{"  ", "  "},
       "{\n"
       "    \"a\": 1,\n"
       "    \"list\": [],\n"
       "    \"obj\": {},\n"
       "    \"xs\": [\n"
       "      true,\n"
       "      null,\n"
       "      \"\\u003c\"\n"
       "    ],\n"
       "    \"e\": [\n"
       "      {\n"
       "        \"k\": -5\n"
       "      }\n"
       "    ]\n"
       "  }"},
  };
  for (const auto& c : cases) {
    Writer w(Style::Document, c.layout);
    WriteSample(w);
    EXPECT_EQ(w.Take(), c.want);
  }
}

TEST(Layout, NumbersAtTheirLimits) {
  Writer w(Style::Document);
  w.BeginArray();
  // The smallest int64_t has no positive counterpart in its type, so it would expose a conversion
  // that negates first. The largest uint64_t would come out as -1 if it were passed through a
  // signed type.
  w.Int(std::numeric_limits<int64_t>::min());
  w.Int(0);
  w.Uint(std::numeric_limits<uint64_t>::max());
  w.Bool(false);
  w.EndArray();
  EXPECT_EQ(w.Take(), "[-9223372036854775808,0,18446744073709551615,false]");
}

TEST(Layout, RawFramesHandLaidDocuments) {
  Writer w(Style::Document);
  w.Raw("{\n  \"defects\": [");
  for (int i = 0; i < 2; ++i) {
    // To the writer each object is a separate value at the top level, so it adds no comma or line
    // break itself; the raw bytes have to supply both.
    w.Raw(i == 0 ? "\n    " : ",\n    ");
    w.BeginObject();
    w.Key("id");
    w.Int(i);
    w.EndObject();
  }
  w.Raw("\n  ]\n}\n");
  EXPECT_EQ(w.Take(), "{\n  \"defects\": [\n    {\"id\":0},\n    {\"id\":1}\n  ]\n}\n");
}

TEST(Sink, WritesThroughTheBufferAndKeepsTheFirstFailure) {
  std::string got;
  int calls = 0;
  Writer w([&](std::string_view b) -> fault::Status {
    ++calls;
    got += b;
    return {};
  }, Style::Dataset, {}, 16);
  w.BeginArray();
  for (int i = 0; i < 10; ++i) w.String("abcdef");
  w.EndArray();
  EXPECT_GT(calls, 1);  // spilled before the end
  // The closing bracket is still held at this point, and only Flush delivers it.
  ASSERT_TRUE(w.Flush());
  std::string want = "[";
  for (int i = 0; i < 10; ++i) want += std::string(i ? "," : "") + "\"abcdef\"";
  EXPECT_EQ(got, want + "]");

  int tries = 0;
  Writer failing([&](std::string_view) -> fault::Status {
    ++tries;
    return fault::Fail(fault::Plain("disk full"));
  }, Style::Document, {}, 4);
  // The quoted text is 22 bytes against a buffer of 4, so the sink is called and fails inside
  // String, which returns nothing. The failure is seen only through Flush or status().
  failing.String("long enough to spill");
  failing.String("more");
  const auto st = failing.Flush();
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().Text(), "disk full");
  // The second text is also long enough to spill, but after the first failure its bytes are
  // dropped without calling the sink again.
  EXPECT_EQ(tries, 1);
  EXPECT_FALSE(failing.status());
}

// Reads the texts back with Python's json module and compares the bytes.
TEST(RoundTrip, PythonReadsWhatBothStylesWrite) {
  // The shell looks for python3 first, so a machine without it skips the test instead of failing
  // it.
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not present";
  const std::vector<std::string> values = {
      "", "plain", "q\"b\\", "\t\n\r\b\f", std::string("\0\x01\x1f", 3), "<a>&/\x7f",
      "\xe2\x80\xa8\xe2\x80\xa9", "\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 \xf0\x9f\x99\x82", "a\xff" "b\xe2\x82",
  };
  const auto dir = std::filesystem::temp_directory_path() /
                   ("vesk-json-roundtrip-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(dir);
  for (const Style style : {Style::Document, Style::Dataset}) {
    const auto file = dir / "values.json";
    {
      // Opening the file truncates it, so the second style starts from an empty one. The inner
      // block closes the stream before Python reads the file; otherwise bytes could still sit in
      // the stream's buffer.
      std::ofstream out(file, std::ios::binary);
      Writer w([&](std::string_view b) -> fault::Status {
        out.write(b.data(), static_cast<std::streamsize>(b.size()));
        return {};
      }, style, {"", "  "});
      w.BeginObject();
      w.Key("values");
      w.BeginArray();
      for (const auto& v : values) w.String(v);
      w.EndArray();
      w.EndObject();
      // The writer has no destructor that flushes, so without this call whatever is still buffered
      // would never reach the file.
      ASSERT_TRUE(w.Flush());
    }
    // Python prints each decoded value as hexadecimal on a line of its own, so line breaks, NULs
    // and other controls inside the values cannot disturb the comparison.
    const std::string cmd = "python3 -c 'import json,sys\n"
                            "d=json.load(open(sys.argv[1],encoding=\"utf-8\"))\n"
                            "for v in d[\"values\"]: print(v.encode(\"utf-8\").hex())' " +
                            file.string();
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string said;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) said.append(buf, n);
    // A non-zero status means Python could not read the file, which is reported before any bytes
    // are compared.
    ASSERT_EQ(pclose(p), 0) << said;
    std::string want;
    for (const auto& v : values) {
      // Builds the expected bytes with the same decoder the writer uses, stepping by the length it
      // reports. For the value ending in e2 82 each of those two bytes becomes ef bf bd.
      std::string fixed;  // each invalid byte reads back as U+FFFD
      for (size_t i = 0; i < v.size();) {
        const auto r = text::DecodeRune(v, i);
        if (r.valid) fixed.append(v, i, static_cast<size_t>(r.len));
        else fixed += "\xef\xbf\xbd";
        i += static_cast<size_t>(r.len);
      }
      static const char hex[] = "0123456789abcdef";
      // Taking each byte as unsigned keeps c >> 4 between 0 and 15; a negative char would index
      // outside hex.
      for (unsigned char c : fixed) {
        want += hex[c >> 4];
        want += hex[c & 15];
      }
      want += '\n';
    }
    EXPECT_EQ(said, want);
  }
  std::filesystem::remove_all(dir);
}

// What the writer writes, the reader reads back with the same values.
TEST(RoundTrip, OwnReaderReadsTheWriter) {
  Writer w(Style::Document, {"", "  "});
  WriteSample(w);
  // The string from Take lives only until the end of this statement, so the later checks rely on
  // the document keeping its own copy of texts and numbers.
  const auto doc = Parse(w.Take());
  ASSERT_TRUE(doc) << doc.error().Text();
  const Node root = doc->Root();
  EXPECT_EQ(*root.Find("a")->AsInt(), 1);
  EXPECT_EQ(root.Find("list")->size(), 0u);
  EXPECT_EQ(*root.Find("xs")->at(2).AsString(), "<");
  EXPECT_EQ(*root.Find("e")->at(0).Find("k")->AsInt(), -5);
}

}  // namespace
}  // namespace vesk::json
