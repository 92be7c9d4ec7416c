// Shared by the mutators' tests: a target made in one line and an outcome
// compared with what a table row expects.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "internal/domain/mutator/mutator.h"

namespace vesk::mutators::testing {

// Skipped and Unfit are both outcomes that were not applied; they differ in ValueUnfit, which is
// true just for Unfit.
enum class Kind { Done, Skipped, Unfit };

// For Done the damaged value, otherwise the reason.
struct Want {
  Kind kind;
  std::string text;
};

inline Want Applied(std::string value) { return {Kind::Done, std::move(value)}; }
inline Want Refused(std::string reason) { return {Kind::Skipped, std::move(reason)}; }
inline Want Unsuited(std::string reason) { return {Kind::Unfit, std::move(reason)}; }

// Without further arguments this is row 0 of "people" with seed "42", no scheme and no parameters.
// Tests that depend on a draw rely on these fixed coordinates, so changing one may change the
// values they expect.
inline mutator::Target TargetOf(std::string value, mutator::Parameters params = {},
                                std::shared_ptr<const provider::Provider> scheme = nullptr) {
  mutator::Target t;
  t.Value = std::move(value);
  t.Field.Name = "column";
  t.At = {"people", 0, "column", "corrupt"};
  t.Source = seed::Source("42");
  t.Provider = std::move(scheme);
  t.Params = std::move(params);
  return t;
}

// Checks the side that should be empty as well: an applied outcome must carry no reason. When an
// outcome goes the wrong way, its reason or value is printed with the label.
inline void ExpectOutcome(const mutator::Outcome& got, const Want& want, const std::string& label) {
  switch (want.kind) {
    case Kind::Done:
      EXPECT_TRUE(got.Applied()) << label << ": " << got.Reason();
      EXPECT_FALSE(got.ValueUnfit()) << label;
      EXPECT_EQ(got.Value(), want.text) << label;
      EXPECT_EQ(got.Reason(), "") << label;
      break;
    case Kind::Skipped:
    case Kind::Unfit:
      EXPECT_FALSE(got.Applied()) << label << ": " << got.Value();
      EXPECT_EQ(got.ValueUnfit(), want.kind == Kind::Unfit) << label;
      EXPECT_EQ(got.Reason(), want.text) << label;
      break;
  }
}

struct Row {
  std::string label;
  mutator::Target target;
  Want want;
};

// The checks do not stop at a failure, so one run reports each row that is wrong.
inline void ExpectRows(const mutator::Mutator& m, const std::vector<Row>& rows) {
  for (const Row& r : rows) ExpectOutcome(m.Damage(r.target), r.want, r.label);
}

}  // namespace vesk::mutators::testing
