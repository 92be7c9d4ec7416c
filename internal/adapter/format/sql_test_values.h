// A stand-in for the value generators in SQL tests: each field's shape is
// set by name, and only the number and uuid types fill themselves.
#pragma once

#include <map>
#include <string>

#include "internal/app/generate/ports.h"

namespace vesk::format::sqltest {

class ShapedValues final : public generate::Values {
 public:
  std::map<std::string, generate::Shape> shapes;  // by field name; "text" when unnamed

  generate::Judged Accepts(const generate::Request&, std::string_view) const override { return {true, ""}; }
  generate::Judged CanProduce(std::string_view, std::string_view) const override { return {true, ""}; }
  std::optional<generate::Domain> DomainOf(const generate::Request&) const override { return std::nullopt; }
  bool Known(std::string_view) const override { return true; }
  std::vector<std::string> Names() const override { return {}; }
  fault::Result<std::string> Produce(const generate::Request&) const override { return std::string(); }
  bool ProducesType(std::string_view type) const override {
    return type == "integer" || type == "decimal" || type == "uuid";
  }
  std::optional<std::string> RoleOf(std::string_view) const override { return std::nullopt; }
  std::vector<std::string> RolesRead(std::string_view) const override { return {}; }
  generate::Shape ShapeOf(const generate::Request& r) const override {
    const auto it = shapes.find(r.At.Field);
    if (it != shapes.end()) return it->second;
    return {"text", 0, 0};
  }
  fault::Status TypeFits(const generate::Request&) const override { return {}; }
  std::optional<std::string> TypeOf(std::string_view) const override { return std::nullopt; }
};

}  // namespace vesk::format::sqltest
