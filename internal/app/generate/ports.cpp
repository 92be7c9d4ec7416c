/*
 * Supplies the plain parts behind the generation records: finding a setting, turning a recipe
 * field into a request, answering a settled field through Values, and adding up a plan's rows.
 */
#include "internal/app/generate/ports.h"

namespace vesk::generate {

std::optional<std::string> Request::Setting(std::string_view name) const {
  for (const auto& s : Settings) {
    if (s.Name == name) return s.Value;
  }
  return std::nullopt;
}

Request FieldRequest(const recipe::Field& field) {
  Request r;
  r.Generator = field.Generator;
  r.Type = field.Type;
  r.At.Field = field.Name;
  r.MaxLength = field.MaxLength;
  r.HasMaxLength = field.HasMaxLength;
  r.Unit = field.Unit().Name;
  // A field without a list leaves Values empty.
  if (field.Values) r.Values = *field.Values;
  r.MinValue = field.MinValue;
  r.MaxValue = field.MaxValue;
  r.Settings = field.Parameters;
  return r;
}

namespace {

// Works nothing out in advance and keeps a reference, so the Values that made it must outlive it.
class asked final : public FieldValues {
 public:
  explicit asked(const Values& values) : values_(values) {}
  fault::Result<std::string> Produce(const Request& request) override { return values_.Produce(request); }

 private:
  const Values& values_;
};

}  // namespace

std::unique_ptr<FieldValues> Values::Settle(const Request&) const { return std::make_unique<asked>(*this); }

int64_t Plan::TotalRows() const {
  int64_t total = 0;
  for (const auto& t : Entities) total += t.Rows;
  return total;
}

}  // namespace vesk::generate
