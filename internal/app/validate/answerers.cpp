/*
 * Answers validation's questions about generators and coverage by passing each one to the source_
 * or coverage_ object held.
 */
#include "internal/app/validate/answerers.h"

namespace vesk::validate {

Judged ValueGenerators::CanProduce(std::string_view generator, std::string_view locale) const {
  // The two Judged types are distinct, so the answer is rebuilt field by field.
  generate::Judged j = source_.CanProduce(generator, locale);
  return {j.Yes, std::move(j.Reason)};
}

bool ValueGenerators::Known(std::string_view generator) const { return source_.Known(generator); }

std::vector<std::string> ValueGenerators::Names() const { return source_.Names(); }

std::vector<std::string> CoverageCatalog::Layers() const { return coverage_.Layers(); }

int CoverageCatalog::Unimplemented(std::string_view layer) const { return coverage_.Unimplemented(layer); }

}  // namespace vesk::validate
