// The row drawer: every planned table drawn row by row and handed to the
// writer as it is made. Within a row, fields that agree with nothing come
// first in field order, then the bound fields in agreement order, each seeing
// the values already made. Every random decision is a seeded draw at a
// coordinate, so a row depends only on the seed, the names, its position,
// the earlier values of the row and the unique values and keys earlier rows
// claimed: never on the table's row count or on later rows.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "internal/app/generate/ports.h"
#include "internal/app/generate/unique.h"
#include "internal/domain/dataset/dataset.h"
#include "internal/domain/provider/provider.h"
#include "internal/domain/recipe/recipe.h"
#include "internal/domain/seed/seed.h"
#include "internal/fault/fault.h"

namespace vesk::generate {

// Draws every table of the plan, in plan order, into the writer, then
// finishes it. The seed is the recipe's. The halt is asked before each table
// and each row; its failure, and every other, is returned unchanged, and
// neither the table's End nor Finish is called after one.
fault::Status Run(const Plan& plan, const recipe::Recipe& rec, const Values& values, Writer& writer, Halt& stop);

// One value: its text, and whether it is present. An absent value's text is
// empty; a generator may also produce the empty text, which is present.
struct drawnValue {
  std::string text;
  bool present = false;
};

// The state of one table while it is drawn.
class tableRun {
 public:
  recipe::Entity entity;
  int64_t rows = 0;                         // planned; for messages only
  std::vector<recipe::Rule> rules;          // effective, in agreement order
  std::set<std::string, std::less<>> bound;  // the rules' fields
  const Values* values = nullptr;
  seed::Source source;
  uniqueSet taken;
  std::optional<keySet> key;
  std::map<std::string, askedDomain, std::less<>> domains;

  // The row's values in field order and its absent flags: empty when no
  // value is absent, else one flag per field. Parent is left to the caller.
  fault::Status row(int64_t r, dataset::Record& out);
  // Builds the row at an attempt into current(); forced values apply to
  // fields that are not bound.
  fault::Status build(int64_t r, int attempt, const forcedValues& forced);
  const built& current() const { return current_; }
  // The value of the field at position field of the entity.
  fault::Result<drawnValue> oneValue(size_t field, int64_t r, int attempt, const provider::Agreement& agrees);

  // Unique values (the request is the one oneValue made; its purpose is
  // changed for the retries and put back).
  fault::Result<std::string> uniqueValue(const recipe::Field& field, Request& request);
  fault::Result<std::string> walkUnique(const recipe::Field& field, const Request& request);
  askedDomain domainOf(const recipe::Field& field, const Request& request);

  // The slot of each field: that of the first field of its name.
  size_t slotOf(size_t field) const { return slots_[field]; }

 private:
  friend fault::Result<tableRun> newTableRun(const dataset::Table& planned, const recipe::Entity& entity,
                                             const Values& values, const seed::Source& source);

  // Per field, made once so a row copies no settings or lists.
  struct fieldPlan {
    Request request;                  // At holds entity and field
    std::optional<seed::Share> empty;  // the share of empty values, when one applies
    bool nothing = false;             // an expression, or nothing to draw from
    bool keyPart = false;
  };

  std::vector<size_t> slots_;
  std::vector<fieldPlan> fields_;
  std::vector<size_t> keySlots_;  // the slot of each key part
  built current_;
};

// One table, from Begin to End.
fault::Status writeTable(const dataset::Table& planned, const recipe::Entity& entity, const Values& values,
                         Writer& writer, const seed::Source& source, Halt& stop);

fault::Result<tableRun> newTableRun(const dataset::Table& planned, const recipe::Entity& entity,
                                    const Values& values, const seed::Source& source);

// The roles the rule's field agrees on in this row, from the partners' values
// so far; a later partner of the same role wins. A RUNTIME failure when a
// bound partner whose value the field reads is not drawn yet.
fault::Result<provider::Agreement> agreementFor(const recipe::Rule& rule, const recipe::Entity& entity,
                                                const built& row, const std::set<std::string, std::less<>>& bound,
                                                const Values& values);

// The field's share of empty values, seeded at (entity, 0, field,
// "empty:block"); nothing when the field gives none, a share of 0 or less,
// or is required.
std::optional<seed::Share> emptyShare(const recipe::Field& field, std::string_view entity, const seed::Source& source);
// Whether the share leaves the value at the coordinate empty: which rows it
// takes depends only on seed, entity, field and percentage.
bool leftEmpty(const recipe::Field& field, const seed::Coordinate& at, const seed::Source& source);

// The field's request with At = (entity, row, field, purpose).
Request requestFor(std::string_view entity, const recipe::Field& field, int64_t row, std::string_view purpose);

}  // namespace vesk::generate
