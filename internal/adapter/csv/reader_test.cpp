#include <gtest/gtest.h>

#include "internal/adapter/csv/csv.h"

namespace vesk::csv {
namespace {

using Records = std::vector<std::vector<std::string>>;

// Hands the text out in chunks of at most `chunk` bytes.
Source From(std::string text, size_t chunk = 1 << 20) {
  auto held = std::make_shared<const std::string>(std::move(text));
  auto at = std::make_shared<size_t>(0);
  return [held, at, chunk](std::span<char> buf) -> fault::Result<size_t> {
    const size_t n = std::min({buf.size(), chunk, held->size() - *at});
    held->copy(buf.data(), n, *at);
    *at += n;
    return n;
  };
}

struct Outcome {
  Records records;
  std::string fault;  // the fault's text that ends the reading, if any
};

Outcome ReadAll(const std::string& text, ReadOptions options = {}) {
  Outcome out;
  Reader r(From(text, 3), options);
  std::vector<std::string> fields;
  for (;;) {
    auto ok = r.Read(fields);
    if (!ok) {
      EXPECT_TRUE(fault::Is(ok.error(), ErrParse));
      EXPECT_TRUE(r.fault());
      out.fault = ok.error().Text();
      EXPECT_EQ(out.fault, r.fault()->Text());
      return out;
    }
    if (!*ok) return out;
    out.records.push_back(fields);
  }
}

TEST(Reader, RecordsAsTheRulesReadThem) {
  struct Case {
    std::string in;
    Records want;
  };
  const Case cases[] = {
      {"", {}},
      {"\n\r\n\n", {}},
      {"a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
      {"a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"\n\n a ,b\t\n\r\n", {{" a ", "b\t"}}},         // blanks stay; empty lines give nothing
      {"a,b\r", {{"a", "b"}}},                          // a CR just before the end is dropped
      {"a\rb,c\n", {{"a\rb", "c"}}},                    // a lone CR is part of the field
      {"\"x\"\"y\",\"a,b\",\"l1\r\nl2\"\n", {{"x\"y", "a,b", "l1\nl2"}}},
      {"\"\"\n", {{""}}},
      {",\n", {{"", ""}}},
      {"\"a\"", {{"a"}}},
      {"\xef\xbb\xbfid,name\n1,2\n", {{"\xef\xbb\xbfid", "name"}, {"1", "2"}}},  // a mark stays in the field
      {"x\n\"\n\"\n", {{"x"}, {"\n"}}},
  };
  for (const auto& c : cases) {
    const Outcome got = ReadAll(c.in);
    EXPECT_EQ(got.fault, "") << c.in;
    EXPECT_EQ(got.records, c.want) << c.in;
  }
}

TEST(Reader, FaultsNameLineAndByteColumn) {
  struct Case {
    std::string in;
    Fault fault;
    std::string said;
  };
  const Case cases[] = {
      {"a,b\"c\n", Fault::BareQuote,
       "line 1, column 4: a double quote stands inside a field that does not begin with one"},
      {"a\n\n\nb\"\n", Fault::BareQuote,
       "line 4, column 2: a double quote stands inside a field that does not begin with one"},
      {"\xc5\xbc,x\"\n", Fault::BareQuote,  // columns count bytes
       "line 1, column 5: a double quote stands inside a field that does not begin with one"},
      {"a,\"b\"c\n", Fault::Quote, "line 1, column 5: a quoted field does not end where it should"},
      {"\"a\" ,b\n", Fault::Quote, "line 1, column 3: a quoted field does not end where it should"},
      {"\"abc", Fault::Quote, "line 1, column 5: a quoted field does not end where it should"},
      {"id\n\"abc\ndef\n", Fault::Quote,
       "line 3, column 5, in the record that begins on line 2: a quoted field does not end where it should"},
      {"id\n\"a\nb\"x\n", Fault::Quote,
       "line 3, column 2, in the record that begins on line 2: a quoted field does not end where it should"},
      {"a,b\nc\n", Fault::FieldCount, "line 2: the record has a different number of fields from the first one"},
      {"a,b\n\"x\ny\",b,c\n", Fault::FieldCount,
       "line 2: the record has a different number of fields from the first one"},
  };
  for (const auto& c : cases) {
    Reader r(From(c.in));
    std::vector<std::string> fields;
    fault::Result<bool> ok = true;
    while (ok && *ok) ok = r.Read(fields);
    ASSERT_FALSE(ok) << c.in;
    EXPECT_TRUE(fault::Is(ok.error(), ErrParse));
    EXPECT_EQ(ok.error().Text(), c.said);
    ASSERT_TRUE(r.fault());
    EXPECT_EQ(r.fault()->fault, c.fault);
  }
}

TEST(Reader, FieldCountsMayDifferWhenAsked) {
  const Outcome got = ReadAll("a,b\nc\nd,e,f\n", {.same_field_count = false});
  EXPECT_EQ(got.fault, "");
  EXPECT_EQ(got.records, (Records{{"a", "b"}, {"c"}, {"d", "e", "f"}}));
}

TEST(Reader, ReadingGoesOnAfterAFault) {
  Reader r(From("a,b\"c\nd,e\n"));
  std::vector<std::string> fields;
  EXPECT_FALSE(r.Read(fields));
  auto ok = r.Read(fields);
  ASSERT_TRUE(ok && *ok);
  EXPECT_EQ(fields, (std::vector<std::string>{"d", "e"}));
  EXPECT_FALSE(r.fault());
}

TEST(Reader, OffsetsAndFieldPlaces) {
  const std::string in = "id,\"note\"\r\n\n1,\"two\nlines\",x\n\xc2\xa7" "a\xc2\xa7" "b\n";
  Reader r(From(in), {.same_field_count = false});
  std::vector<std::string> f;
  ASSERT_TRUE(*r.Read(f));
  EXPECT_EQ(r.InputOffset(), 11);
  EXPECT_EQ(r.FieldPlace(0), (Place{1, 1}));
  EXPECT_EQ(r.FieldPlace(1), (Place{1, 4}));
  ASSERT_TRUE(*r.Read(f));
  EXPECT_EQ(f, (std::vector<std::string>{"1", "two\nlines", "x"}));
  EXPECT_EQ(r.InputOffset(), 28);  // the empty line before the record counts
  EXPECT_EQ(r.FieldPlace(0), (Place{3, 1}));
  EXPECT_EQ(r.FieldPlace(1), (Place{3, 3}));
  EXPECT_EQ(r.FieldPlace(2), (Place{4, 8}));
  ASSERT_TRUE(*r.Read(f));
  EXPECT_EQ(r.InputOffset(), static_cast<int64_t>(in.size()));
  EXPECT_FALSE(*r.Read(f));

  Reader wide(From("\xc2\xa7" "a\xc2\xa7\"b\xc2\xa7\"\n"), {.delimiter = U'\u00a7'});
  ASSERT_TRUE(*wide.Read(f));
  EXPECT_EQ(f, (std::vector<std::string>{"", "a", "b\xc2\xa7"}));
  EXPECT_EQ(wide.FieldPlace(1), (Place{1, 3}));
  EXPECT_EQ(wide.FieldPlace(2), (Place{1, 6}));
}

const fault::Mark kTooLong{"too long"};

TEST(Reader, FailuresOfTheSourceComeBackUnchanged) {
  // The source gives 10 bytes and then refuses, like a bound on a record.
  const std::string text = "a,b\nlong record without end";
  size_t handed = 0;
  Reader r([&](std::span<char> buf) -> fault::Result<size_t> {
    if (handed >= 10) return fault::Fail(fault::Plain("over the bound").Marked(kTooLong));
    const size_t n = std::min(buf.size(), 10 - handed);
    text.copy(buf.data(), n, handed);
    handed += n;
    return n;
  });
  std::vector<std::string> f;
  ASSERT_TRUE(*r.Read(f));
  const auto second = r.Read(f);
  ASSERT_FALSE(second);
  EXPECT_TRUE(fault::Is(second.error(), kTooLong));
  EXPECT_FALSE(fault::Is(second.error(), ErrParse));
  EXPECT_FALSE(r.fault());
}

TEST(Reader, HoldsNoMoreThanItsBufferAheadOfWhatItConsumed) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "row" + std::to_string(i) + ",\"" + std::string(i % 97, 'x') + "\"\n";
  text += "\"" + std::string(10000, 'y') + "\"\n";  // one record longer than the buffer
  size_t handed = 0;
  Reader r([&](std::span<char> buf) -> fault::Result<size_t> {
    const size_t n = std::min(buf.size(), text.size() - handed);
    text.copy(buf.data(), n, handed);
    handed += n;
    return n;
  }, {.same_field_count = false, .buffer = 64});
  std::vector<std::string> f;
  int records = 0;
  for (;;) {
    auto ok = r.Read(f);
    ASSERT_TRUE(ok);
    EXPECT_LE(static_cast<int64_t>(handed) - r.InputOffset(), 64);
    if (!*ok) break;
    ++records;
  }
  EXPECT_EQ(records, 2001);
  EXPECT_EQ(f.size(), 0u);
  EXPECT_EQ(r.InputOffset(), static_cast<int64_t>(text.size()));
}

// Whether the records written back with the dataset quoting would differ from
// the text read: for a text ending in a line end, exactly when the bytes
// written back differ.
TEST(Reader, TellsWhetherTheTextIsWrittenBackOtherwise) {
  struct Case {
    std::string in;
    bool otherwise;
  };
  const Case cases[] = {
      {"a,b\nc,d\n", false},
      {"a,b\r\nc,d\r\n", true},
      {"a,b\nc,d\r\n", true},                // one CR LF is enough
      {"a,\"x\r\ny\"\n", true},             // a CR LF inside quotes is written as LF
      {"a,\"x\ry\"\n", false},               // a lone CR inside quotes stays quoted
      {"a\rb,c\n", true},                     // a lone CR left bare is quoted when written
      {"\"a\",b\n", true},                    // quotes nothing needed
      {"\"a,b\",\"say \"\"hi\"\"\",\"l1\nl2\"\n", false},
      {"\"\"\n", false},                      // one empty field is written quoted
      {"\"\",x\n", true},
      {"a,b\n\nc,d\n", true},                // an empty line does not come back
      {" a ,b\t\n", false},                   // blanks need no quotes
      {"a,b\nc,d\r", true},                   // a CR before the end is dropped
      {"a,b\nc,d", false},                     // the missing last line end is added, nothing more
  };
  for (const auto& c : cases) {
    Reader r(From(c.in, 3));
    std::vector<std::string> fields;
    std::string back;
    for (;;) {
      auto ok = r.Read(fields);
      ASSERT_TRUE(ok) << c.in;
      if (!*ok) break;
      AppendRecord(back, std::span<const std::string>(fields), ",", Quoting::Dataset);
    }
    EXPECT_EQ(r.WrittenOtherwise(), c.otherwise) << c.in;
    if (c.in.ends_with('\n')) {
      EXPECT_EQ(back != c.in, c.otherwise) << c.in;
    }
  }
}

}  // namespace
}  // namespace vesk::csv
