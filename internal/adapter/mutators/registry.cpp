/*
 * Ties each damage identifier to the mutator that carries it out. One constant table of
 * constructors feeds a map that is built at first use, and the lookups, the list of identifiers
 * and the coverage counts all read that map. Coverage compares it with the catalog it was given,
 * by identifier alone.
 */
#include <map>
#include <memory>
#include <set>

#include "internal/adapter/mutators/kinds.h"
#include "internal/adapter/mutators/mutators.h"

namespace vesk::mutators {
namespace {

// Gives each type a plain function of one common signature, so that the table can hold them side
// by side.
template <class T>
std::unique_ptr<const mutator::Mutator> Make() {
  return std::make_unique<const T>();
}

constexpr Constructor kConstructors[] = {
    {stringInNumeric::kID, &Make<stringInNumeric>},
    {exceedsMaxLength::kID, &Make<exceedsMaxLength>},
    {stringEmpty::kID, &Make<stringEmpty>},
    {checksumOffByOne::kID, &Make<checksumOffByOne>},
    {checksumTransposedDigits::kID, &Make<checksumTransposedDigits>},
    {rangeUnassigned::kID, &Make<rangeUnassigned>},
    {nationalIDVsBirthdate::kID, &Make<nationalIDVsBirthdate>},
    {nationalIDVsGender::kID, &Make<nationalIDVsGender>},
    {emojiBasic::kID, &Make<emojiBasic>},
    {emojiZWJSequence::kID, &Make<emojiZWJSequence>},
    {zeroWidthSpace::kID, &Make<zeroWidthSpace>},
    {nfcVsNFD::kID, &Make<nfcVsNFD>},
    {nonIdempotent::kID, &Make<nonIdempotent>},
    {turkishDotlessI::kID, &Make<turkishDotlessI>},
    {nameApostrophe::kID, &Make<nameApostrophe>},
    {nameDiacritics::kID, &Make<nameDiacritics>},
    {nameNullSurname::kID, &Make<nameNullSurname>},
    {nameCJK::kID, &Make<nameCJK>},
};

using Registry = std::map<std::string, std::unique_ptr<const mutator::Mutator>, std::less<>>;

// Filled once, on first use, and only read afterwards.
const Registry& registry() {
  // Initialising a local static is thread-safe in C++, so concurrent first calls build one map.
  static const Registry r = [] {
    Registry out;
    // emplace keeps the first entry for an identifier, so a repeated one in the table would be
    // dropped without a sign.
    for (const Constructor& c : kConstructors) out.emplace(std::string(c.id), c.make());
    return out;
  }();
  return r;
}

}  // namespace

std::span<const Constructor> Constructors() { return kConstructors; }

// The registry keeps ownership: callers get a shared, constant mutator that they must not delete,
// or null for an unknown identifier.
const mutator::Mutator* Lookup(std::string_view id) {
  const Registry& r = registry();
  const auto it = r.find(id);
  return it == r.end() ? nullptr : it->second.get();
}

// Sorted by the bytes of the identifier, because the map is, and not in table order.
std::vector<std::string> Implemented() {
  std::vector<std::string> out;
  for (const auto& [id, m] : registry()) out.push_back(id);
  return out;
}

std::vector<capability::Name> Brings() {
  return {capability::kUnicodeNormalization, capability::kCorpusUnicode, capability::kCorpusNamesInternational};
}

std::vector<std::string> Coverage::Layers() const {
  std::set<std::string> layers;
  // The set drops repeats and sorts: entries in UNI, L2 and UNI give L2, UNI.
  for (const catalog::Entry& e : Described.Entries()) layers.insert(e.Layer);
  return {layers.begin(), layers.end()};
}

int Coverage::Unimplemented(std::string_view layer) const {
  const Registry& r = registry();
  int n = 0;
  // Adds 1 for each entry whose identifier is not registered. A layer without entries gives 0, the
  // same answer as a layer that is fully covered.
  for (const catalog::Entry& e : Described.InLayer(layer)) n += !r.contains(e.ID);
  return n;
}

}  // namespace vesk::mutators
