// The corruption catalog built into the program, read from its YAML text into
// the shared catalog record. The text is part of the build, so a catalog that
// cannot be read is a defect of the build: it fails once, naming every
// problem found.
#pragma once

#include <string_view>

#include "internal/domain/catalog/catalog.h"
#include "internal/fault/fault.h"

namespace vesk::catalogyaml {

// The catalog's YAML text, compiled in from corruption-catalog.yaml.
extern const std::string_view embedded;

// parse of the embedded text. Nothing is cached: every call reads the text
// again and gives a fresh catalog.
fault::Result<catalog::Catalog> Load();

// Reads a catalog text. Any fault is one RUNTIME failure whose message lists
// the reader's own problems in entry order, then those of the record check,
// sorted; text that does not decode wraps the decoder's failure.
fault::Result<catalog::Catalog> parse(std::string_view data);

}  // namespace vesk::catalogyaml
