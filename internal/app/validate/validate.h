// The recipe check behind the console's validate command and the window's
// background check: the recipe read through the caller's decoder, then the
// checks that need the value generators and the damage catalog. It keeps no
// state and writes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/adapter/recipeyaml/recipeyaml.h"
#include "internal/domain/recipe/recipe.h"
#include "internal/fault/fault.h"

namespace vesk::validate {

// The recipe to check: how the failure names it, and its bytes as read.
struct Source {
  std::string Name;
  std::string Data;
};

// One recipe as the reader gives it: recipe, sorted problems, notes, lines.
using Decoded = recipeyaml::Result;

// Recipe bytes to their reading. Both front ends pass the recipe reader
// followed by the settling of generator settings.
using Decoder = std::function<Decoded(std::string_view data)>;

struct Report {
  std::string Name;
  std::vector<recipe::Problem> Problems;     // the reader's, then this check's
  std::vector<recipe::Unchecked> Unchecked;  // the reader's, then this check's
  int64_t Entities = 0;
  int64_t Fields = 0;  // over all entities

  // Notes never make a report unusable.
  bool Usable() const { return Problems.empty(); }
};

// Whether a generator can work in a locale, and why not.
struct Judged {
  bool Yes = false;
  std::string Reason;
};

// What the check asks of the value generators. Asked from the thread the
// check runs on, which need not be the drawing thread.
class Generators {
 public:
  virtual ~Generators() = default;
  virtual Judged CanProduce(std::string_view generator, std::string_view locale) const = 0;
  virtual bool Known(std::string_view generator) const = 0;
  virtual std::vector<std::string> Names() const = 0;
};

// What the check asks of the damage engine's coverage of the catalog.
class Catalog {
 public:
  virtual ~Catalog() = default;
  // The layers the catalog describes.
  virtual std::vector<std::string> Layers() const = 0;
  // How many entries of the layer this build has no mutator for.
  virtual int Unimplemented(std::string_view layer) const = 0;
};

// The whole check. Either answerer may be null, and the checks that need it
// are skipped. The report is complete also when the CONFIG failure
// "N problems in NAME" comes with it; nothing else fails.
std::pair<Report, fault::Status> Run(const Decoder& decode, const Source& source, const Generators* generators,
                                     const Catalog* described);

// The parts of Run, in the order it calls them.
std::vector<recipe::Problem> unknownGenerators(const recipe::Recipe& rec, const Generators* generators);
std::vector<recipe::Problem> collidingParentColumns(const recipe::Recipe& rec);
std::vector<recipe::Problem> unusableLayers(const recipe::Recipe& rec, const Catalog* described);
std::vector<recipe::Unchecked> whatThePolicyWillNotDo(const recipe::Recipe& rec, const Catalog* described);

// "1 problem", "2 problems", "0 problems".
std::string plural(int64_t count, std::string_view word);

}  // namespace vesk::validate
