// US postal codes (ZIP codes), scheme "US.postal", over the postal register:
// every entry of the embedded list en-US/postal-places, a five-digit code with
// its place and state, indexed once while the program starts and only read
// afterwards, so every operation may be called from any thread.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/provider/corpus/corpus.h"
#include "internal/domain/provider/provider.h"
#include "internal/fault/fault.h"

namespace vesk::us {

inline constexpr size_t postalCodeLength = 5;       // 12345
inline constexpr size_t postalPlusFourLength = 10;  // 12345-6789
inline constexpr size_t postalFields = 3;           // code|place|state

struct postalEntry {
  std::string code;
  provider::Place place;  // name as listed, accents kept; Region the state
};

// Texts of the register's entries grouped under a key, each group in register
// order, held in three flat arrays (slots, groups, texts): building costs no
// allocation per key, and a look-up reads one slot and one group.
template <class Key, class Hash = std::hash<Key>>
class postalGroups {
 public:
  struct Group {
    Key key;
    std::span<const std::string_view> texts;
  };

  postalGroups() = default;
  // keyOf and textOf are each called once per entry; keys, a guess at how
  // many keys there are, spares the table its growing.
  template <class KeyOf, class TextOf>
  postalGroups(std::span<const postalEntry> entries, size_t keys, KeyOf keyOf, TextOf textOf)
      : slots_(std::bit_ceil(std::max<size_t>(keys * 2, 16)), 0) {
    std::vector<uint32_t> groupOf(entries.size());
    std::vector<uint32_t> counts;
    for (size_t i = 0; i < entries.size(); ++i) {
      const Key key = keyOf(entries[i]);
      uint32_t& slot = slots_[probe(key)];
      if (slot == 0) {
        groups_.push_back(Group{key, {}});
        counts.push_back(0);
        slot = static_cast<uint32_t>(groups_.size());
      }
      groupOf[i] = slot - 1;
      ++counts[slot - 1];
      if (groups_.size() * 2 > slots_.size()) grow();
    }
    texts_.resize(entries.size());
    std::vector<uint32_t> next(groups_.size());
    for (uint32_t g = 0, at = 0; g < groups_.size(); at += counts[g], ++g) {
      next[g] = at;
      groups_[g].texts = {texts_.data() + at, counts[g]};
    }
    for (size_t i = 0; i < entries.size(); ++i) texts_[next[groupOf[i]]++] = textOf(entries[i]);
  }
  postalGroups(postalGroups&&) noexcept = default;
  postalGroups& operator=(postalGroups&&) noexcept = default;

  // The group of a key, or null.
  const Group* find(const Key& key) const {
    if (slots_.empty()) return nullptr;
    const uint32_t slot = slots_[probe(key)];
    return slot == 0 ? nullptr : &groups_[slot - 1];
  }
  size_t size() const { return groups_.size(); }

 private:
  // The slot holding the key's group, or the empty slot where it would go.
  size_t probe(const Key& key) const {
    const size_t mask = slots_.size() - 1;
    size_t i = Hash{}(key) & mask;
    while (slots_[i] != 0 && !(groups_[slots_[i] - 1].key == key)) i = (i + 1) & mask;
    return i;
  }
  void grow() {
    slots_.assign(slots_.size() * 2, 0);
    for (uint32_t g = 0; g < groups_.size(); ++g) slots_[probe(groups_[g].key)] = g + 1;
  }

  std::vector<std::string_view> texts_;
  std::vector<Group> groups_;
  std::vector<uint32_t> slots_;  // power-of-two count, at most half full; 0 is empty
};

// The entries and their indexes. Every view points into postalRegistry, which
// is never changed once the register is built.
class PostalRegister {
 public:
  // Indexes the entries, which must be in ascending order of code with every
  // code once (the order of the list file).
  explicit PostalRegister(std::vector<postalEntry> entries);
  PostalRegister(const PostalRegister&) = delete;
  PostalRegister& operator=(const PostalRegister&) = delete;

  struct PlaceKey {
    std::string_view name;
    std::string_view region;
    friend bool operator==(const PlaceKey&, const PlaceKey&) = default;
  };
  struct PlaceHash {
    size_t operator()(const PlaceKey& k) const;
  };
  // Code -> its entry, searched in the entries' ascending order of code.
  struct ByCode {
    std::span<const postalEntry> entries;
    const postalEntry* find(std::string_view code) const;
    size_t size() const { return entries.size(); }
  };

  std::vector<postalEntry> postalRegistry;
  ByCode postalByCode;
  // One per entry, in register order: a place appears as often as it has codes.
  std::vector<std::string_view> postalPlaceNames;
  std::vector<std::string_view> postalRegions;
  // Place name -> the states of its entries, repeats kept.
  postalGroups<std::string_view> postalRegionsByPlace;
  std::vector<std::string_view> postalCodesOfRegistry;
  postalGroups<PlaceKey, PlaceHash> postalCodesByPlace;
  postalGroups<std::string_view> postalCodesByName;
  postalGroups<std::string_view> postalCodesByRegion;
};

// The entries of a list of "code|place|state" lines, in list order; fails with
// the messages that stop the program at start.
fault::Result<std::vector<postalEntry>> postalEntriesOf(const corpus::Listing& list);
// The entries of the embedded list en-US/postal-places.
fault::Result<std::vector<postalEntry>> loadPostalRegistry();

// Builds the register from the embedded list, once. Both programs call this
// while they start, before any task exists, and stop with its failure (a
// defect of the build). Later calls give the first answer.
fault::Status StartPostal();

// The register. Used without a successful StartPostal it is built on first
// use, and a register that cannot be built stops the process with its message.
const PostalRegister& Register();

// The states of every entry of a place name, in register order; empty for an
// unknown name.
std::span<const std::string_view> RegionsOf(std::string_view place);

// The five-digit head of a written code: five digits, or five digits, "-" and
// four digits.
std::optional<std::string_view> parsePostalCode(std::string_view value);

class Postal final : public provider::Provider, public provider::Shaped, public provider::PostalLinked {
 public:
  // Over the register built at start.
  Postal();
  // Over another register, which must outlive the scheme.
  explicit Postal(const PostalRegister& reg) : reg_(&reg) {}

  std::vector<capability::Name> Capabilities() const override;
  // A code of the agreed city in the agreed state, else of the agreed state,
  // else of the agreed city in any state, else of the whole register; drawn
  // at the request's coordinate with ":postal-code" after its purpose.
  fault::Result<std::string> Generate(const provider::Request& request) const override;
  std::string_view ID() const override { return "US.postal"; }
  // Valid for either written form, whether or not the register has the code.
  provider::Verdict Validate(std::string_view value) const override;

  std::vector<std::string> Masks() const override;

  // Every code whose entry has both the place's name and its state.
  std::vector<std::string> CodesFor(const provider::Place& place) const override;
  std::optional<provider::Place> PlaceFor(std::string_view code) const override;
  // The code of the next entry, in register order and wrapping round, whose
  // place differs from the code's own.
  fault::Result<std::string> WithDifferentPlace(std::string_view code) const override;

  // The candidates of Generate for an agreement.
  std::span<const std::string_view> codesOfPlace(const provider::Agreement& agrees) const;

 private:
  const PostalRegister* reg_;
};

}  // namespace vesk::us
