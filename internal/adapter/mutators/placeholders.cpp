// Stand-in bodies until each mutator is written: every one declines with the
// same sentence, so a run records the order as not applied and says why.
// Writing a mutator means deleting its line here and defining its Damage with
// its family.
#include <string>

#include "internal/adapter/mutators/kinds.h"

namespace vesk::mutators {
namespace {

mutator::Outcome NotYetAvailable(std::string_view id) {
  return mutator::Skipped("the damage " + std::string(id) + " is not yet available in this build");
}

}  // namespace

mutator::Outcome stringInNumeric::Damage(const mutator::Target&) const { return NotYetAvailable(kID); }
mutator::Outcome exceedsMaxLength::Damage(const mutator::Target&) const { return NotYetAvailable(kID); }
mutator::Outcome stringEmpty::Damage(const mutator::Target&) const { return NotYetAvailable(kID); }
mutator::Outcome checksumOffByOne::Damage(const mutator::Target&) const { return NotYetAvailable(kID); }
mutator::Outcome checksumTransposedDigits::Damage(const mutator::Target&) const { return NotYetAvailable(kID); }
mutator::Outcome rangeUnassigned::Damage(const mutator::Target&) const { return NotYetAvailable(kID); }
mutator::Outcome nationalIDVsBirthdate::Damage(const mutator::Target&) const { return NotYetAvailable(kID); }
mutator::Outcome nationalIDVsGender::Damage(const mutator::Target&) const { return NotYetAvailable(kID); }
mutator::Outcome emojiBasic::Damage(const mutator::Target&) const { return NotYetAvailable(kID); }
mutator::Outcome emojiZWJSequence::Damage(const mutator::Target&) const { return NotYetAvailable(kID); }
mutator::Outcome zeroWidthSpace::Damage(const mutator::Target&) const { return NotYetAvailable(kID); }
mutator::Outcome nfcVsNFD::Damage(const mutator::Target&) const { return NotYetAvailable(kID); }
mutator::Outcome nonIdempotent::Damage(const mutator::Target&) const { return NotYetAvailable(kID); }
mutator::Outcome turkishDotlessI::Damage(const mutator::Target&) const { return NotYetAvailable(kID); }
mutator::Outcome nameApostrophe::Damage(const mutator::Target&) const { return NotYetAvailable(kID); }
mutator::Outcome nameDiacritics::Damage(const mutator::Target&) const { return NotYetAvailable(kID); }
mutator::Outcome nameNullSurname::Damage(const mutator::Target&) const { return NotYetAvailable(kID); }
mutator::Outcome nameCJK::Damage(const mutator::Target&) const { return NotYetAvailable(kID); }

}  // namespace vesk::mutators
