// The mutator types, one empty record per catalog entry carried out, and the
// table of constructors the registry is filled from. A mutator is plugged in
// by its row in kConstructors (registry.cpp); its Damage lives with its
// family of mutators.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "internal/domain/mutator/mutator.h"

namespace vesk::mutators {

// One row of the registry: an identifier and how to make its mutator.
struct Constructor {
  std::string_view id;
  std::unique_ptr<const mutator::Mutator> (*make)();
};

// Every row, in the order of the catalog's layers.
std::span<const Constructor> Constructors();

#define VESK_MUTATOR_KIND(Type, Identifier)                                   \
  struct Type final : mutator::Mutator {                                      \
    static constexpr std::string_view kID = Identifier;                       \
    mutator::Outcome Damage(const mutator::Target& target) const override;    \
    std::string_view ID() const override { return kID; }                      \
  }

// Field type and format.
VESK_MUTATOR_KIND(stringInNumeric, "L2.type.string_in_numeric");
VESK_MUTATOR_KIND(exceedsMaxLength, "L2.string.exceeds_maxlength");
VESK_MUTATOR_KIND(stringEmpty, "L2.string.empty");
// Check digits, ranges and coherence.
VESK_MUTATOR_KIND(checksumOffByOne, "L3.checksum.off_by_one");
VESK_MUTATOR_KIND(checksumTransposedDigits, "L3.checksum.transposed_digits");
VESK_MUTATOR_KIND(rangeUnassigned, "L3.range.unassigned");
VESK_MUTATOR_KIND(nationalIDVsBirthdate, "L4.coherence.national_id_vs_birthdate");
VESK_MUTATOR_KIND(nationalIDVsGender, "L4.coherence.national_id_vs_gender");
// Unicode.
VESK_MUTATOR_KIND(emojiBasic, "UNI.emoji.basic");
VESK_MUTATOR_KIND(emojiZWJSequence, "UNI.emoji.zwj_sequence");
VESK_MUTATOR_KIND(zeroWidthSpace, "UNI.zero_width.space");
VESK_MUTATOR_KIND(nfcVsNFD, "UNI.normalization.nfc_vs_nfd");
VESK_MUTATOR_KIND(nonIdempotent, "UNI.normalization.non_idempotent");
VESK_MUTATOR_KIND(turkishDotlessI, "UNI.case.turkish_dotless_i");
// Names.
VESK_MUTATOR_KIND(nameApostrophe, "REV.name.apostrophe");
VESK_MUTATOR_KIND(nameDiacritics, "REV.name.diacritics");
VESK_MUTATOR_KIND(nameNullSurname, "REV.name.null_surname");
VESK_MUTATOR_KIND(nameCJK, "REV.name.cjk");

#undef VESK_MUTATOR_KIND

}  // namespace vesk::mutators
