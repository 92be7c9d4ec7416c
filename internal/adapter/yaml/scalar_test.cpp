/*
 * Checks how a YAML value gets its type from its spelling, quoting and tag, and how integers not
 * written plainly are spotted and rewritten. Read parses a one-line document and passes its value
 * node through Parse and Resolve, so the parser takes part in the typing tests. PlainDecimal and
 * Suggestion are called directly on text, and the last test joins both halves by feeding them the
 * text that Resolve returned.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "internal/adapter/yaml/yaml.h"

namespace vesk::yaml {
namespace {

// The value node of "v: " + written.
std::expected<Value, Failure> Read(const std::string& written, File& keep) {
  auto f = Parse("v: " + written + "\n");
  EXPECT_TRUE(f.has_value()) << written;
  // The parsed file moves to the caller, so it outlives the Value returned here. The node must
  // then be taken from keep, since f has been moved from.
  keep = std::move(*f);
  // Node 0 is the mapping at the top, and its first entry is the key v.
  return Resolve(keep[keep.Entries(keep[0])[0].value]);
}

// Types are compared by name so that a mismatch prints words. The question mark is reached only by
// a value outside the listed types.
const char* Name(Type t) {
  switch (t) {
    case Type::Null: return "null";
    case Type::Bool: return "bool";
    case Type::Int: return "int";
    case Type::Uint: return "uint";
    case Type::Float: return "float";
    case Type::Text: return "text";
    case Type::Mapping: return "mapping";
    case Type::Sequence: return "sequence";
  }
  return "?";
}

TEST(Resolve, PlainScalarsByTheirWrittenForm) {
  // Just the field that belongs to the expected type is compared; the others keep their defaults.
  struct Case {
    std::string written;
    Type type;
    int64_t integer = 0;
    double real = 0;
    bool boolean = false;
  };
  constexpr double inf = std::numeric_limits<double>::infinity();
  // The rows sit at the edges between types. +0042 is octal, 4 * 8 + 2 = 34, and 0b102 is text
  // because 2 is no binary digit. -9223372036854775808 is still an integer, while one less becomes
  // a float. Underscores are accepted in 1_000 but not in 1_000.5, and an upper-case 0X is not
  // taken as a prefix.
  const Case cases[] = {
      {"", Type::Null},
      {"~", Type::Null},
      {"null", Type::Null},
      {"NULL", Type::Null},
      {"nULL", Type::Text},
      {"true", Type::Bool, 0, 0, true},
      {"False", Type::Bool},
      {"yes", Type::Bool, 0, 0, true},
      {"Yes", Type::Bool, 0, 0, true},
      {"OFF", Type::Bool},
      {"y", Type::Text},
      {"tRUE", Type::Text},
      {"0", Type::Int, 0},
      {"-0", Type::Int, 0},
      {"+7", Type::Int, 7},
      {"100", Type::Int, 100},
      {"-9223372036854775808", Type::Int, std::numeric_limits<int64_t>::min()},
      {"9223372036854775807", Type::Int, std::numeric_limits<int64_t>::max()},
      {"010", Type::Int, 8},
      {"+0042", Type::Int, 34},
      {"000", Type::Int, 0},
      {"0_", Type::Int, 0},
      {"1_000", Type::Int, 1000},
      {"0x1F", Type::Int, 31},
      {"-0x1f", Type::Int, -31},
      {"0o17", Type::Int, 15},
      {"0b101", Type::Int, 5},
      {"0x", Type::Text},
      {"0x_", Type::Text},
      {"0X1F", Type::Text},
      {"09", Type::Text},
      {"0b102", Type::Text},
      {"_1", Type::Text},
      {"1.5", Type::Float, 0, 1.5},
      {"100.0", Type::Float, 0, 100},
      {".5", Type::Float, 0, 0.5},
      {"5.", Type::Float, 0, 5},
      {"1e3", Type::Float, 0, 1000},
      {"-2.5E-3", Type::Float, 0, -0.0025},
      {"1e400", Type::Float, 0, inf},
      {"-1e400", Type::Float, 0, -inf},
      {"99999999999999999999", Type::Float, 0, 1e20},
      {"-9223372036854775809", Type::Float, 0, -9223372036854775809.0},
      {".inf", Type::Float, 0, inf},
      {"-.Inf", Type::Float, 0, -inf},
      {"1_000.5", Type::Text},
      {"1.2.3", Type::Text},
      {"1e", Type::Text},
      {".", Type::Text},
      {"inf", Type::Text},
      {"0.1.0", Type::Text},
      {"2024-01-02", Type::Text},
      {"en-US", Type::Text},
  };
  for (const auto& c : cases) {
    File f;
    const auto v = Read(c.written, f);
    ASSERT_TRUE(v.has_value()) << c.written;
    EXPECT_EQ(Name(v->type), std::string(Name(c.type))) << c.written;
    // The text stays as written whatever the type, which lets a reader judge the spelling after
    // the value has been typed.
    EXPECT_EQ(v->text, c.written) << c.written;
    if (c.type == Type::Int) {
      EXPECT_EQ(v->integer, c.integer) << c.written;
    }
    if (c.type == Type::Float) {
      EXPECT_EQ(v->real, c.real) << c.written;
    }
    if (c.type == Type::Bool) {
      EXPECT_EQ(v->boolean, c.boolean) << c.written;
    }
  }
  File f;
  // This is 2^64 - 1, above the int64_t range, so it arrives in the unsigned field, which the
  // table has no column for.
  const auto big = Read("18446744073709551615", f);
  ASSERT_EQ(big->type, Type::Uint);
  EXPECT_EQ(big->unsigned_integer, std::numeric_limits<uint64_t>::max());
  const auto nan = Read(".NaN", f);
  ASSERT_EQ(nan->type, Type::Float);
  // NaN is unequal to itself, so a comparison as in the table would fail.
  EXPECT_TRUE(std::isnan(nan->real));
}

// Quotes, block styles and the tag ! turn typing by form off; a core tag such as !!int turns it on
// again, even for quoted text.
TEST(Resolve, QuotesBlocksAndTags) {
  struct Case {
    std::string written;
    Type type;
    // One number serves three types: it is compared with the integer or the real value, and for a
    // boolean anything but 0 means true.
    double number = 0;
  };
  const Case cases[] = {
      {"'010'", Type::Text},
      {"\"true\"", Type::Text},
      {"''", Type::Text},
      {"|\n  12\n", Type::Text},
      {">\n  1.5\n", Type::Text},
      {"! 12", Type::Text},
      {"!!str 010", Type::Text},
      {"!!int \"12\"", Type::Int, 12},
      {"!!int 0x10", Type::Int, 16},
      {"!!float 1", Type::Float, 1},
      {"!!float '2.5'", Type::Float, 2.5},
      {"!!bool \"yes\"", Type::Bool, 1},
      {"!!null ''", Type::Null},
      {"!!seq [1]", Type::Sequence},
      {"!!map {a: 1}", Type::Mapping},
      {"! {a: 1}", Type::Mapping},
      {"[1]", Type::Sequence},
  };
  for (const auto& c : cases) {
    File f;
    const auto v = Read(c.written, f);
    ASSERT_TRUE(v.has_value()) << c.written << ": " << v.error().Message();
    EXPECT_EQ(Name(v->type), std::string(Name(c.type))) << c.written;
    if (c.type == Type::Int) {
      EXPECT_EQ(v->integer, c.number) << c.written;
    }
    if (c.type == Type::Float) {
      EXPECT_EQ(v->real, c.number) << c.written;
    }
    if (c.type == Type::Bool) {
      EXPECT_EQ(v->boolean, c.number != 0) << c.written;
    }
  }
}

TEST(Resolve, UnusableTagsFailAtTheNode) {
  struct Case {
    std::string written, message;
  };
  // The position is [1:4] throughout because "v: " fills three columns and the node starts at its
  // tag. !!int 1.5 is refused and not cut to 1, since the text types as a float. !!seq is a usable
  // tag, but not on a scalar.
  const Case cases[] = {
      {"!!int abc", "[1:4] cannot read \"abc\" as !!int"},
      {"!!int 1.5", "[1:4] cannot read \"1.5\" as !!int"},
      {"!!bool 1", "[1:4] cannot read \"1\" as !!bool"},
      {"!!null x", "[1:4] cannot read \"x\" as !!null"},
      {"!!float abc", "[1:4] cannot read \"abc\" as !!float"},
      {"!!binary aGk=", "[1:4] cannot read a value tagged !!binary"},
      {"!custom x", "[1:4] cannot read a value tagged !custom"},
      {"!!seq x", "[1:4] cannot read a value tagged !!seq"},
      {"!!str [1]", "[1:4] cannot read a sequence tagged !!str"},
      {"!custom {a: 1}", "[1:4] cannot read a mapping tagged !custom"},
  };
  for (const auto& c : cases) {
    File f;
    const auto v = Read(c.written, f);
    ASSERT_FALSE(v.has_value()) << c.written;
    EXPECT_EQ(v.error().Message(), c.message);
  }
}

TEST(Integers, PlainDecimalAndTheSuggestedRewriting) {
  struct Case {
    std::string written;
    bool plain;
    std::string suggestion;
  };
  // The suggestion for a plain number only drops a plus sign, outer spaces or the sign of zero.
  // For 010 it is 10, the digits as they look, and not the 8 it reads as. The empty text is not
  // plain, yet its suggestion is 0.
  const Case cases[] = {
      {"0", true, "0"},
      {"-0", true, "0"},
      {"+7", true, "7"},
      {"-12", true, "-12"},
      {" 42 ", true, "42"},
      {"010", false, "10"},
      {"+0042", false, "42"},
      {"1_000", false, "1000"},
      {"000", false, "0"},
      {"0x1F", false, "the same value in ordinary digits"},
      {"+0x1F", false, "the same value in ordinary digits"},
      {"0X1F", false, "the same value in ordinary digits"},
      {"0o17", false, "the same value in ordinary digits"},
      {"0b101", false, "the same value in ordinary digits"},
      {"0_10", false, "10"},
      {"-007", false, "-7"},
      {"-00", false, "0"},
      {"", false, "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlainDecimal(c.written), c.plain) << c.written;
    EXPECT_EQ(Suggestion(c.written), c.suggestion) << c.written;
  }
}

// The chain a reader follows for a count: typed as an integer, not plain,
// what it reads as, and the rewriting to offer.
TEST(Integers, CleverSpellingsReadAsIntegersThatAreNotPlain) {
  struct Case {
    std::string written;
    // What Resolve makes of the spelling. For 010 it is 8 while the suggestion says 10, so taking
    // the suggestion can change the number.
    int64_t read;
    std::string suggestion;
  };
  const Case cases[] = {
      {"010", 8, "10"},
      {"+0042", 34, "42"},
      {"1_000", 1000, "1000"},
      {"0x1F", 31, "the same value in ordinary digits"},
  };
  for (const auto& c : cases) {
    File f;
    const auto v = Read(c.written, f);
    ASSERT_TRUE(v.has_value());
    ASSERT_EQ(v->type, Type::Int) << c.written;
    EXPECT_EQ(v->integer, c.read) << c.written;
    // The check runs on the text kept in the Value; the integer alone no longer shows how it was
    // spelled.
    EXPECT_FALSE(PlainDecimal(v->text)) << c.written;
    EXPECT_EQ(Suggestion(v->text), c.suggestion) << c.written;
  }
}

}  // namespace
}  // namespace vesk::yaml
