// Keeping the values of a unique field, and the primary keys of a table, from
// repeating within one table. A unique value is drawn up to uniqueTries times
// with changing purpose words, a row whose key is taken is drawn again as
// often; when the tries run out, a seeded walk over the countable values finds
// one still free or proves none is left. Everything is seeded: one seed gives
// the same retries and walks on every machine.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "internal/app/generate/ports.h"
#include "internal/domain/recipe/recipe.h"
#include "internal/domain/seed/seed.h"
#include "internal/fault/fault.h"

namespace vesk::generate {

// Draws of a unique value, and row attempts for a key, before a walk: the
// tries are numbered 0 to 19.
inline constexpr int uniqueTries = 20;

class tableRun;

// Field name to the value it was drawn to this row. Forced values come from
// a key walk; they count as present.
using forcedValues = std::map<std::string, std::string, std::less<>>;

// A row as the build has it so far, one slot per field name (the slot of the
// first field of that name), so a name stands for one value as in a map.
struct built {
  std::vector<std::string> values;
  // One byte a slot rather than bits: they are set and read per value.
  std::vector<char> reached;  // a value is stored under the name
  std::vector<char> absent;

  void reset(size_t slots);
};

// The texts a table has claimed in one field, or its keys. A table of slots
// holding each text's hash and the text is probed in line; a text of up to
// seven bytes sits in its slot, a longer one in one buffer, after its length.
// A claim looks at one slot, and at the buffer only for a long text whose
// hash matches; it allocates nothing of its own, and a table of millions of
// texts is given back in two frees.
class textSet {
 public:
  // The hash a text is looked up by; another thread may work it out.
  static uint64_t hashOf(std::string_view text);
  // Whether the text was not in the set; it is from now on.
  bool insert(std::string_view text) { return insert(text, hashOf(text)); }
  bool insert(std::string_view text, uint64_t hash);
  bool contains(std::string_view text) const;
  // Asks the processor to fetch where the text would be looked up, ahead of
  // a claim of it: the table of a large set is far bigger than its caches.
  void prefetch(std::string_view text) const { prefetchHash(hashOf(text)); }
  void prefetchHash(uint64_t hash) const;
  // The text is no longer in the set; nothing when it was not.
  void erase(std::string_view text);
  size_t size() const { return live_; }

 private:
  static constexpr uint64_t kEmpty = 0, kGone = 1;  // no hash of a text takes these
  // An inline text: its bytes in the low seven bytes of at, and 0x80 with
  // its length in the top one; a buffer offset never has the top bit.
  static constexpr size_t kInlineMost = 7;
  static constexpr uint64_t kInline = uint64_t{1} << 63;
  struct slot {
    uint64_t hash = kEmpty;
    uint64_t at = 0;  // the inline text, or where the text's length starts in texts_
  };
  // What a text's slot holds in at when the text is inline; 0 otherwise.
  static uint64_t inlined(std::string_view text);
  std::string_view textAt(uint64_t at) const;
  // The slot of the text, or of the first free one on its way, and whether
  // the text is there; the table is never full.
  std::pair<size_t, bool> find(std::string_view text, uint64_t hash) const;
  void grow();

  std::vector<slot> slots_;
  std::string texts_;
  size_t live_ = 0;
  size_t used_ = 0;  // live and gone slots
};

// A claim of the current row attempt.
struct claimed {
  std::string field;
  std::string value;
};

// A walk over the positions 0 to size - 1. jump: from this position, the next
// free position was last found there, so walks over a nearly full domain
// skip the runs of taken positions.
struct walker {
  int64_t size = 0;
  std::unordered_map<int64_t, int64_t> jump;

  // The first free position from start on, ascending with wrap-around and
  // shortened by jumps; nothing when every position is taken.
  std::optional<int64_t> next(int64_t start, const std::function<bool(int64_t)>& free);
};

walker newWalker(int64_t size);

// The values claimed per unique field, the claims of the current row attempt
// and the walkers of the unique fields that needed a walk.
struct uniqueSet {
  std::map<std::string, textSet, std::less<>> seen;
  std::vector<claimed> pending;
  // Under field name, NUL, the domain's key.
  std::map<std::string, walker, std::less<>> walkers;

  // Whether the value may be used; a field without a set is not tracked.
  bool claim(std::string_view field, std::string_view value);
  // The same in the field's own set, its hash already worked out.
  bool claimIn(textSet& set, std::string_view field, std::string_view value, uint64_t hash);
  // The field's set; null for a field that is not tracked. It stays where
  // it is for as long as the set of fields does.
  textSet* setOf(std::string_view field);
  // The current attempt's claims last.
  void keep();
  // The current attempt's claims are withdrawn and may be drawn again.
  void release();
  bool free(std::string_view field, std::string_view value) const;
  void prefetch(std::string_view field, std::string_view value) const;
  // The walker under the field and the domain's key, replaced by a new one
  // when the domain's size changed.
  walker& walkerFor(std::string_view field, const Domain& domain);
};

// The remembered answer of DomainOf for one field.
struct askedDomain {
  Domain domain;
  bool known = false;
};

// Each value's length in bytes in decimal, a colon and the value: "ab", "c"
// give 2:ab1:c, which no other split of the same bytes gives.
std::string keyOf(std::span<const std::string> values);
void appendKeyPart(std::string& key, std::string_view value);

// A start position below size, seeded at the coordinate with the purpose
// word put in; 0 when size is 0 or less.
int64_t drawnPlace(const seed::Source& source, seed::CoordinateRef at, std::string_view purpose, int64_t size);

// The primary key of a table: its parts and the key texts of earlier rows.
struct keySet {
  std::vector<recipe::Field> parts;
  std::set<std::string, std::less<>> names;
  textSet taken;
  bool counted = false;  // settled whether the keys can be counted
  std::vector<Domain> domains;  // one per part, when the keys can be counted
  int64_t size = 0;
  std::optional<generate::walker> walker;  // present once counted, when the keys can be counted

  bool holds(std::string_view name) const { return names.contains(name); }
  // Prefetches the key of the part values at slots of the row.
  void prefetch(std::span<const std::string_view> row, std::span<const size_t> slots);
  // Whether the key text of the built row's parts was free; a free one is
  // claimed. slots gives each part's slot in the row.
  bool claim(const built& row, std::span<const size_t> slots);
  // Values for the parts that make a free key, found by a seeded walk from
  // the row; a DATA failure when none is left or the keys cannot be counted.
  fault::Result<forcedValues> walk(const tableRun& run, int64_t row);
  // Settled once per table run.
  bool countable(const tableRun& run);
  // The part values at a position of the key domain, the last part varying fastest.
  std::vector<std::string> valuesAt(int64_t position) const;

 private:
  std::string scratch_;  // the key text under test, reused from row to row
};

keySet newKeySet(std::vector<recipe::Field> parts);

}  // namespace vesk::generate
