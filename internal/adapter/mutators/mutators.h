// The mutators this build carries out, found by catalog identifier, and the
// coverage of a catalog by them: which layers the catalog describes and how
// many of a layer's entries no mutator carries out.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/domain/capability/capability.h"
#include "internal/domain/catalog/catalog.h"
#include "internal/domain/mutator/mutator.h"

namespace vesk::mutators {

// The registry's mutator for the identifier (exact text), or null. Mutators
// live as long as the program and may be used from any thread.
const mutator::Mutator* Lookup(std::string_view id);

// The identifiers the registry holds, in byte order.
std::vector<std::string> Implemented();

// What the mutators of this build bring to every damage run, in order.
std::vector<capability::Name> Brings();

// The answers about one catalog; a plain value.
struct Coverage {
  catalog::Catalog Described;

  // The layers of the catalog's entries, once each, in byte order.
  std::vector<std::string> Layers() const;
  // How many entries of exactly this layer no mutator carries out; 0 for a
  // layer the catalog does not carry.
  int Unimplemented(std::string_view layer) const;
};

}  // namespace vesk::mutators
