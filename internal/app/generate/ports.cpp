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
  if (field.Values) r.Values = *field.Values;
  r.MinValue = field.MinValue;
  r.MaxValue = field.MaxValue;
  r.Settings = field.Parameters;
  return r;
}

int64_t Plan::TotalRows() const {
  int64_t total = 0;
  for (const auto& t : Entities) total += t.Rows;
  return total;
}

}  // namespace vesk::generate
