// The records and interfaces through which the generation engine meets the
// rest of the system: what it asks the value generators (Request, Values) and
// what they answer (Domain, Shape), the caller's stop control (Halt), where
// drawn rows go (Writer), and what planning hands on (Plan, Note, Implied).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/domain/dataset/dataset.h"
#include "internal/domain/provider/provider.h"
#include "internal/domain/recipe/recipe.h"
#include "internal/domain/seed/seed.h"
#include "internal/fault/fault.h"

namespace vesk::generate {

// What a value generator is asked for one value of one field.
struct Request {
  std::string Generator;  // empty when the field names none
  std::string Type;
  seed::Coordinate At;
  provider::Agreement Agrees;
  int64_t MaxLength = 0;  // meaningful only with HasMaxLength
  bool HasMaxLength = false;
  std::string Unit;  // "characters", "bytes" or "graphemes"
  std::vector<std::string> Values;  // empty when the field has no list
  std::string MinValue;             // decimal text as written; empty when absent
  std::string MaxValue;
  std::vector<recipe::Parameter> Settings;

  // The value of the first setting of that name (bytes compared), or nothing.
  std::optional<std::string> Setting(std::string_view name) const;
};

// The request for a recipe field; At holds only the field's name until the
// engine completes it with entity, row and purpose.
Request FieldRequest(const recipe::Field& field);

// A countable set of values. Two answers with one Key for one field are the
// same set; At is pure and gives distinct values for distinct positions.
struct Domain {
  std::string Key;
  int64_t Size = 0;
  std::function<std::string(int64_t)> At;
};

// "text", "integer", "decimal", "date" or "uuid".
using ShapeKind = std::string;

// How a column's values look, for table definitions.
struct Shape {
  ShapeKind Kind;
  int Digits = 0;  // before the decimal point, for numbers
  int Places = 0;  // after it, for decimals
  bool operator==(const Shape&) const = default;
};

// A remark on the recipe that a run carries on.
struct Note {
  std::string Where;  // dotted recipe path
  std::string What;   // one sentence, no final full stop
  bool operator==(const Note&) const = default;
};

// A "matches" rule that planning added to an entity.
struct Implied {
  std::string Entity;
  recipe::Rule Rule;
  bool operator==(const Implied&) const = default;
};

// A planned run.
struct Plan {
  std::vector<dataset::Table> Entities;  // plan order: every table after the one it belongs to
  std::vector<Note> Notes;
  std::vector<generate::Implied> Implied;
  std::string Seed;
  std::string Locale;
  std::string Tag;

  // Planning refuses a run whose total would not fit, so the sum never overflows.
  int64_t TotalRows() const;
};

// A yes or no with the reason for a no: a sentence fragment the caller
// places after its own words.
struct Judged {
  bool Yes = false;
  std::string Reason;
};

// The values of one field for a whole table: what Produce gives for the
// field's requests, with what is the same for every row (its generator, its
// bounds, its list) worked out once. One thread uses it at a time.
class FieldValues {
 public:
  virtual ~FieldValues() = default;
  // The request is the field's own, completed with coordinate and agreement.
  virtual fault::Result<std::string> Produce(const Request& request) = 0;
  // The same value written over out, whose room is reused from row to row;
  // out is left as it was on a failure.
  virtual fault::Status ProduceInto(const Request& request, std::string& out) {
    auto v = Produce(request);
    if (!v) return fault::Fail(std::move(v.error()));
    out = std::move(*v);
    return {};
  }
};

// The value generators as the engine sees them. The implementation guards
// whatever it caches, so one instance may answer several runs.
class Values {
 public:
  virtual ~Values() = default;

  // Whether one entry of a field's list suits the field.
  virtual Judged Accepts(const Request& request, std::string_view value) const = 0;
  // An empty locale means "en-US"; a generator that is not known answers yes.
  virtual Judged CanProduce(std::string_view generator, std::string_view locale) const = 0;
  // Nothing when the field's values cannot be counted; may depend on the agreement.
  virtual std::optional<Domain> DomainOf(const Request& request) const = 0;
  virtual bool Known(std::string_view generator) const = 0;
  // Every generator name, sorted.
  virtual std::vector<std::string> Names() const = 0;
  // One value drawn at the request's coordinate, agreeing with its agreement.
  virtual fault::Result<std::string> Produce(const Request& request) const = 0;
  // Whether a field naming only this type is filled; when not, its column stays empty.
  virtual bool ProducesType(std::string_view type) const = 0;
  // The agreement role the generator's values fill; nothing for none or an empty name.
  virtual std::optional<std::string> RoleOf(std::string_view generator) const = 0;
  // The roles the generator reads from its partners, sorted; empty when none or unknown.
  virtual std::vector<std::string> RolesRead(std::string_view generator) const = 0;
  virtual Shape ShapeOf(const Request& request) const = 0;
  // At planning time: whether a field without generator can be filled within
  // its bounds and maximum length. A "try" sentence on the failure is kept.
  virtual fault::Status TypeFits(const Request& request) const = 0;
  virtual std::optional<std::string> TypeOf(std::string_view generator) const = 0;
  // The values of the field the request is made for (its FieldRequest), for
  // every row of one table; by default every value is asked of Produce.
  virtual std::unique_ptr<FieldValues> Settle(const Request& field) const;
};

// The caller's stop control: no failure while the run may go on, and the
// failure that ends it once it must stop. The engine passes it on unchanged.
class Halt {
 public:
  virtual ~Halt() = default;
  virtual fault::Status Stopped() = 0;
};

// Where drawn rows go: the dataset sink itself, so writers, the damaging
// writer and the counting wrapper stack freely.
using Writer = dataset::Sink;

}  // namespace vesk::generate
