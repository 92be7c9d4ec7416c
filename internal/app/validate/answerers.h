// The value source and the mutators' coverage of the catalog, as the recipe
// check asks them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/mutators/mutators.h"
#include "internal/adapter/values/values.h"
#include "internal/app/validate/validate.h"

namespace vesk::validate {

// Owns the source it answers from, so Run can borrow the object through a plain Generators pointer
// while the caller keeps it alive.
class ValueGenerators final : public Generators {
 public:
  explicit ValueGenerators(values::Source source) : source_(std::move(source)) {}
  Judged CanProduce(std::string_view generator, std::string_view locale) const override;
  bool Known(std::string_view generator) const override;
  std::vector<std::string> Names() const override;

 private:
  values::Source source_;
};

// Its layer list decides which policy layers unusableLayers refuses, while a count above zero
// becomes a note and leaves the report usable.
class CoverageCatalog final : public Catalog {
 public:
  explicit CoverageCatalog(mutators::Coverage coverage) : coverage_(std::move(coverage)) {}
  std::vector<std::string> Layers() const override;
  int Unimplemented(std::string_view layer) const override;

 private:
  mutators::Coverage coverage_;
};

}  // namespace vesk::validate
