// The damage run: the order selector, the engine with this build's mutators
// and the run's schemes, the manifest and its optional export created in the
// run's file set, all wrapped around the next row writer as the damaging
// writer. Besides a run, what a policy's layers order (PlanOf) and which
// written manifests are too large to read back (Oversized).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/corrupted/corrupted.h"
#include "internal/adapter/manifestexport/manifestexport.h"
#include "internal/adapter/manifestjson/writer.h"
#include "internal/adapter/store/store.h"
#include "internal/app/corrupt/orders.h"
#include "internal/app/generate/ports.h"
#include "internal/damage/providers.h"
#include "internal/domain/capability/capability.h"
#include "internal/domain/catalog/catalog.h"
#include "internal/domain/manifest/manifest.h"
#include "internal/domain/recipe/recipe.h"
#include "internal/fault/fault.h"

namespace vesk::damage {

// The largest manifest the manifest reader reads: 48 MiB.
inline constexpr int64_t ReadBackLimit = 50331648;

inline constexpr std::string_view ManifestName = "expectation-manifest.json";
inline constexpr std::string_view ManifestVersion = "0.2";

// What a run needs.
struct Ask {
  store::Set* Files = nullptr;                   // owned by the caller
  std::shared_ptr<generate::Writer> Next;        // receives every record after damage
  catalog::Catalog Described;
  std::shared_ptr<const recipe::SchemaView> Schema;
  recipe::Policy Policy;
  std::string Seed;                              // the seed of every damage draw, unchanged
  capability::Set Can;                           // what the writer, schema and generators bring
  std::shared_ptr<const Providers> Schemes;      // must be given
  std::string Form;                              // export form; anything else means none
  int64_t WidestRows = 0;                        // sizes the export's row column
};

struct Counts {
  int64_t Requested = 0;
  int64_t Applied = 0;
  std::vector<std::string> ByKind;
  int64_t Unpartnered = 0;

  int64_t Missing() const { return Requested - Applied; }
  bool operator==(const Counts&) const = default;
};

struct LayerPlan {
  std::string Layer;
  int64_t Ordered = 0;
  int64_t Implemented = 0;
  bool operator==(const LayerPlan&) const = default;
};

// Counted in kinds of damage (catalog entries), not in orders.
struct Planned {
  int64_t Ordered = 0;
  int64_t Implemented = 0;
  std::vector<LayerPlan> ByLayer;
  bool operator==(const Planned&) const = default;
};

struct Oversize {
  std::string Name;
  int64_t Bytes = 0;
  bool operator==(const Oversize&) const = default;
};

// A run in progress, used by one thread. Write every table and row through
// Writer and finish it, put RowsMutated into the envelope, call Finish, then
// the caller commits or discards the file set.
class Run {
 public:
  std::shared_ptr<generate::Writer> Writer() const { return writer; }
  // Checks the envelope, then finishes the manifest and then the export.
  fault::Status Finish(const manifest::Run& envelope);
  damage::Counts Counts() const;
  int64_t RowsMutated() const { return writer->RowsMutated(); }

 private:
  friend fault::Result<Run> Start(Ask ask);
  class canonical;
  class exported;

  std::shared_ptr<corrupted::Writer> writer;
  std::shared_ptr<canonical> entries;
  std::shared_ptr<corrupt::Selector> selector;
  std::shared_ptr<damage::Run::exported> export_;  // null without an export
};

// A failure of the selector or of creating a file comes back unchanged; no
// file exists when the selector refuses.
fault::Result<Run> Start(Ask ask);

// Whether Start would refuse the policy over this schema (an unusable share
// of rows, nothing left to damage), asked without creating anything.
fault::Status Orderable(const recipe::Policy& policy, const catalog::Catalog& described,
                        std::shared_ptr<const recipe::SchemaView> schema, std::string_view seed);

// "expectation-manifest.json", then the export's file for the form if any.
std::vector<std::string> Files(std::string_view form);

// Per layer, in the order given (twice listed, twice counted).
Planned PlanOf(const std::vector<std::string>& layers, const catalog::Catalog& described);

// The written manifest files in folder larger than ReadBackLimit; a file that
// cannot be looked at is left out.
std::vector<Oversize> Oversized(const std::string& folder, std::string_view form);

}  // namespace vesk::damage
