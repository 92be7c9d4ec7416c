/*
 * Checks that a recipe field becomes a Request with its bounds, settings and value list carried
 * over and a missing length unit filled in as characters, that settings are found by exact name,
 * and that a Plan adds up its row counts.
 */
#include "internal/app/generate/ports.h"

#include <gtest/gtest.h>

namespace vesk::generate {
namespace {

TEST(Request, SettingGivesTheFirstOfTwoWithOneName) {
  Request r;
  r.Settings = {{"format", "short"}, {"Format", "upper"}, {"format", "long"}};
  // The name format stands first and third in the list, and the first of the two wins; Format is
  // another name, since case counts.
  EXPECT_EQ(r.Setting("format"), "short");
  EXPECT_EQ(r.Setting("Format"), "upper");
  EXPECT_EQ(r.Setting("form"), std::nullopt);
}

TEST(FieldRequest, CopiesTheFieldAndFillsTheUnit) {
  struct Case {
    const char* name;
    recipe::Field field;
    std::string unit;
    bool has_max;
    int64_t max;
    std::vector<std::string> values;
  };
  recipe::Field bare;
  bare.Name = "code";
  recipe::Field bounded = bare;
  bounded.MaxLength = 12;
  bounded.HasMaxLength = true;
  bounded.LengthUnit = "bytes";
  bounded.Values = std::vector<std::string>{"a", "b"};
  const Case cases[] = {
      {"no unit, no maximum", bare, "characters", false, 0, {}},
      {"bytes and a list", bounded, "bytes", true, 12, {"a", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Request r = FieldRequest(c.field);
    EXPECT_EQ(r.Unit, c.unit);
    EXPECT_EQ(r.HasMaxLength, c.has_max);
    EXPECT_EQ(r.MaxLength, c.max);
    EXPECT_EQ(r.Values, c.values);
    EXPECT_EQ(r.At.Field, "code");
    // Beyond the field name the coordinate stays blank, with row 0.
    EXPECT_EQ(r.At.Entity, "");
    EXPECT_EQ(r.At.Row, 0);
    EXPECT_EQ(r.At.Purpose, "");
    EXPECT_TRUE(r.Agrees.Fields().empty());
  }
}

TEST(FieldRequest, KeepsBoundsAndSettingsAsWritten) {
  recipe::Field f;
  f.Name = "price";
  f.Type = "decimal";
  f.Generator = "amount";
  // Bounds are carried as text: turned into a number and back, 0.50 could lose its last zero.
  f.MinValue = "0.50";
  f.MaxValue = "99.90";
  f.Parameters = {{"currency", "PLN"}};
  const Request r = FieldRequest(f);
  EXPECT_EQ(r.Generator, "amount");
  EXPECT_EQ(r.Type, "decimal");
  EXPECT_EQ(r.MinValue, "0.50");
  EXPECT_EQ(r.MaxValue, "99.90");
  EXPECT_EQ(r.Setting("currency"), "PLN");
}

TEST(Plan, TotalRowsAddsEveryTable) {
  Plan empty;
  EXPECT_EQ(empty.TotalRows(), 0);
  Plan p;
  p.Entities.resize(3);
  // The middle table has no rows and adds nothing: 5 + 0 + 12 = 17.
  p.Entities[0].Rows = 5;
  p.Entities[1].Rows = 0;
  p.Entities[2].Rows = 12;
  EXPECT_EQ(p.TotalRows(), 17);
}

}  // namespace
}  // namespace vesk::generate
