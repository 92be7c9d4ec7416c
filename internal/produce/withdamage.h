// Damage in the generation run: the damage run started around the dataset
// writer when the recipe's policy lists layers, the capabilities the run
// declares, and the manifest closed with its envelope.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/adapter/store/store.h"
#include "internal/adapter/values/values.h"
#include "internal/app/generate/ports.h"
#include "internal/damage/damage.h"
#include "internal/domain/capability/capability.h"
#include "internal/domain/recipe/recipe.h"
#include "internal/fault/fault.h"
#include "internal/text/text.h"

namespace vesk::produce {

// The writer to hand to the row drawing and the damage run behind it; with
// no layers in the policy, the dataset writer unchanged and no run.
struct Damaging {
  std::shared_ptr<generate::Writer> Writer;
  std::optional<damage::Run> Run;
};

fault::Result<Damaging> withDamage(const recipe::Recipe& rec, const values::Source& source,
                                   std::shared_ptr<generate::Writer> dataset, store::Set& files,
                                   std::string_view form);

// The output form's capability, the schema's and the generators'.
capability::Set canDo(const recipe::Recipe& rec, const recipe::SchemaView& view, const values::Source& source);

// The envelope from the recipe, the plan and the time stamp, handed to the
// damage run's Finish.
fault::Status closeManifest(damage::Run& run, const recipe::Recipe& rec, const generate::Plan& plan,
                            text::TimePoint at);

// The envelope of the manifest a run of the plan writes, stamped at.
manifest::Run envelopeOf(const recipe::Recipe& rec, const generate::Plan& plan, text::TimePoint at,
                         int64_t rowsMutated);

// CONFIG when the envelope of a run of the plan would not be usable (a blank
// seed), which the run's own closing would refuse only after every row.
fault::Status envelopeRefused(const recipe::Recipe& rec, const generate::Plan& plan);

// The recipe seen through the generators: each field with the scheme and the
// name part of its generator.
std::shared_ptr<const recipe::SchemaView> schemaOf(const recipe::Recipe& rec, const values::Source& source);

// What the generators of the recipe's fields supply.
std::vector<capability::Name> capabilitiesOf(const recipe::Recipe& rec, const values::Source& source);

// The largest count an entity of the recipe gives, at least 1.
int64_t widestCount(const recipe::Recipe& rec);

}  // namespace vesk::produce
