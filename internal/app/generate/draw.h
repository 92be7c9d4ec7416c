// The row drawer: every planned table drawn row by row and handed to the
// writer as it is made. Within a row, fields that agree with nothing come
// first in field order, then the bound fields in agreement order, each seeing
// the values already made. Every random decision is a seeded draw at a
// coordinate, so a row depends only on the seed, the names, its position,
// the earlier values of the row and the unique values and keys earlier rows
// claimed: never on the table's row count or on later rows.
//
// That is what lets a table's rows be drawn on several threads: workers
// guess ranges of rows as their first attempt would make them, claiming
// nothing, and the caller's thread settles them in row order, claiming each
// row's unique values and key and drawing again, in order, only a row whose
// guess collided or failed. Memory stays flat: a fixed number of ranges is
// in flight.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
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
// The rows of a table are drawn on as many threads as the process may use
// (Cores); the writer still gets every call on the caller's thread, in row
// order, and the rows are the same as on one thread.
fault::Status Run(const Plan& plan, const recipe::Recipe& rec, const Values& values, Writer& writer, Halt& stop);
// The same on the given number of threads; 1 draws on the caller's thread alone.
fault::Status RunOn(const Plan& plan, const recipe::Recipe& rec, const Values& values, Writer& writer, Halt& stop,
                    int threads);

// The processors this process may run on, at least 1.
int Cores();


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
  // fields that are not bound. A guess draws each unique field once and
  // claims nothing, so it may run apart from the table's claims.
  fault::Status build(int64_t r, int attempt, const forcedValues& forced, bool guess = false);
  const built& current() const { return current_; }
  // The value of the field at position field of the entity, into its slot of
  // current(); a bound field's agreement is already in its request.
  fault::Status oneValue(size_t field, int64_t r, int attempt, bool guess = false);

  // Row r as its first attempt gives it when every unique value and the key
  // it draws turn out free: the row's values without a claim. False when
  // the attempt failed; the caller then draws the row in order.
  bool guessRow(int64_t r, dataset::Record& out);
  // Claims the unique values and the key of a guessed row, given as one
  // view a field and, when some are absent, one flag a field, in the order
  // the row's own draw would claim them; false, with nothing claimed, when
  // one of them is taken (the row is then drawn again in order). hashes,
  // when given, holds claimHashes of the row.
  bool claimGuess(std::span<const std::string_view> values, const char* absent, const uint64_t* hashes = nullptr);
  // The hashes of what a guessed row claims, worked out with the guess:
  // per unique field in claim order, then per spare; hashCount of them.
  size_t hashCount() const { return uniques_.size() + spareCount(); }
  void claimHashes(const dataset::Record& guessed, std::span<const std::string_view> spares, uint64_t* out) const;
  // Binds each unique field to its set of claims, for the claims and
  // prefetches made with hashes; the binding holds while the run stays where
  // it is.
  void bindSets();
  // Row r as row() draws it, from a guess of it whose claims failed, given
  // in out: the values no claim can change (neither unique nor a key part,
  // nor agreeing with a field that is) are the guess's, the rest is drawn.
  fault::Status rowAfterGuess(int64_t r, dataset::Record& out);
  // Prefetches what claimGuess of a guessed row, given as one view a field,
  // will look at.
  void prefetchClaims(std::span<const std::string_view> guessed, std::span<const std::string_view> spares = {},
                      const uint64_t* hashes = nullptr);
  // Whether the rows may be guessed apart from the claims of earlier rows.
  bool guessable() const { return distinctNames_; }
  // Whether claimGuess reads the guessed values: the table has unique
  // fields or a key.
  bool claims() const { return !uniques_.empty() || key.has_value(); }

  // Spares: the next tries of a unique field, drawn by a worker with its
  // guess, so the writing thread neither draws them nor waits for memory
  // when the first try was taken. Worth it only where the field's values
  // run short, so that first tries fail often: the number of spare tries a
  // guess should draw for this table, 0 for none.
  int spareTriesWorthDrawing();
  void drawSpares(int tries);
  // The spares of row r, whose guess is guessed, appended to bytes with
  // where each ends: per spare field in order, the value of each spare try
  // (empty for a field the row leaves empty); false when one failed to draw.
  bool guessSpares(int64_t r, const dataset::Record& guessed, std::string& bytes, std::vector<uint32_t>& ends);
  size_t spareCount() const { return spareFields_.size() * static_cast<size_t>(spareTries_); }
  // The spares rowAfterGuess and prefetchClaims take; empty for none.
  void useSpares(std::span<const std::string_view> spares) { spares_ = spares; }

  // Unique values (the request is the one oneValue made; its purpose is
  // changed for the retries and put back). first, when given, is what the
  // first try draws, already drawn, and next what the tries after it draw.
  fault::Result<std::string> uniqueValue(size_t field, Request& request, const std::string* first = nullptr,
                                         std::span<const std::string_view> next = {});
  fault::Result<std::string> walkUnique(const recipe::Field& field, const Request& request);
  askedDomain domainOf(const recipe::Field& field, const Request& request);

  // The slot of each field: that of the first field of its name.
  size_t slotOf(size_t field) const { return slots_[field]; }

 private:
  friend fault::Result<tableRun> newTableRun(const dataset::Table& planned, const recipe::Entity& entity,
                                             const Values& values, const seed::Source& source);

  // Per field, made once so a row copies no settings or lists and looks
  // nothing up by name.
  struct fieldPlan {
    Request request;                  // At holds entity and field; Agrees that of its rule
    std::optional<seed::Share> empty;  // the share of empty values, when one applies
    seed::Share::Memo emptyMemo;
    bool nothing = false;             // an expression, or nothing to draw from
    bool keyPart = false;
    bool bound = false;
    bool purposeMoved = false;  // the purpose is a key attempt's, not "value"
    std::unique_ptr<FieldValues> draw;
  };
  // A rule with its partners settled: where each partner's value sits in
  // the row and the role it plays.
  struct partnerPlan {
    size_t slot = 0;
    std::optional<std::string> role;
    bool guarded = false;  // bound, and read by the rule's field
    std::string name;
  };
  struct rulePlan {
    size_t field = 0;
    bool found = false;  // the entity has the rule's field
    std::vector<partnerPlan> partners;
  };

  fault::Status agreeFor(const recipe::Rule& rule, const rulePlan& plan);
  void take(dataset::Record& out);

  std::vector<size_t> slots_;
  std::vector<fieldPlan> fields_;
  std::vector<rulePlan> rules_;     // one per rule, in the order of rules
  std::vector<size_t> keySlots_;  // the slot of each key part
  std::vector<size_t> uniques_;   // the unique fields in the order a row draws them
  bool distinctNames_ = true;     // no two fields share a name
  bool keyIsUnique_ = false;      // the key is one unique field that always has a value
  std::string keyText_;           // the key under test, reused from row to row
  built current_;
  // Per field: its value in a guess is its value in order, whatever the claims.
  std::vector<char> settled_;
  // While rowAfterGuess draws: the guessed values and absent flags.
  bool reusing_ = false;
  std::vector<std::string> guessed_;
  std::vector<char> guessedAbsent_;
  // Spares: the fields that draw them (unique, bound by no rule), each
  // field's place among them (or npos), and the spares of the row settled.
  std::vector<size_t> spareFields_;
  std::vector<size_t> spareAt_;
  int spareTries_ = 0;
  std::span<const std::string_view> spares_;
  std::string spareText_;  // a spare under draw, reused
  std::vector<textSet*> setOf_;  // per field, its set of claims once bound; null when not unique
  // Puts the guessed value of the field into its slot; false when the field's
  // value must be drawn.
  bool reused(size_t field);
};

// One table, from Begin to End.
fault::Status writeTable(const dataset::Table& planned, const recipe::Entity& entity, const Values& values,
                         Writer& writer, const seed::Source& source, Halt& stop, int threads);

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
