/*
 * Keeps unique fields and primary keys free of repeats. A textSet is a hash table of the texts
 * taken so far; a uniqueSet holds one for each field it tracks, and a keySet one for whole keys.
 * When uniqueTries draws for a field have all hit taken values, a walker goes through the field's
 * countable domain from a drawn position to the next free one, and keys have a walk of the same
 * kind. Claims on fields stay pending until keep makes them final or release takes them back.
 */
#include "internal/app/generate/unique.h"

#include <bit>
#include <cstring>
#include <limits>

#include "internal/app/generate/checks.h"
#include "internal/app/generate/draw.h"

namespace vesk::generate {
namespace {

std::string str(int64_t n) { return std::to_string(n); }

}  // namespace

// A hash at or below kGone is moved up by two, so that a text's hash is not read as the empty or
// gone mark of a slot. A hash passed to insert must come from here, since contains and erase look
// under it.
uint64_t textSet::hashOf(std::string_view text) {
  const uint64_t h = std::hash<std::string_view>{}(text);
  return h <= kGone ? h + 2 : h;
}

// The bytes copied in land in the low seven bytes, clear of the top one.
static_assert(std::endian::native == std::endian::little);

// Packs a short text into one number with its length in the top byte: "ab" becomes
// 0x8200000000006261. The 0x80 bit keeps the result from being 0 even for an empty text, so 0 can
// mean too long.
uint64_t textSet::inlined(std::string_view text) {
  if (text.size() > kInlineMost) return 0;
  uint64_t v = 0;
  if (!text.empty()) std::memcpy(&v, text.data(), text.size());
  return v | ((0x80 | uint64_t{text.size()}) << 56);
}

// Long texts lie in texts_ as eight bytes of length and then the text itself. The view holds only
// until texts_ is next appended to.
std::string_view textSet::textAt(uint64_t at) const {
  uint64_t n = 0;
  std::memcpy(&n, texts_.data() + at, sizeof n);
  return std::string_view(texts_).substr(at + sizeof n, n);
}

// Gives the slot of the text, or else the slot to put it in, preferring the first gone one passed.
// The probe ends only at a match or an empty slot, so the table must keep an empty slot, and its
// size must be a power of two for the mask to work.
std::pair<size_t, bool> textSet::find(std::string_view text, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  const uint64_t in = inlined(text);
  size_t firstGone = slots_.size();
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const slot& s = slots_[i];
    if (s.hash == kEmpty) return {firstGone < slots_.size() ? firstGone : i, false};
    if (s.hash == kGone) {
      if (firstGone == slots_.size()) firstGone = i;
    } else if (s.hash == hash && (in != 0 ? s.at == in : (s.at & kInline) == 0 && textAt(s.at) == text)) {
      return {i, true};
    }
  }
}

// Entries move without comparing texts, since those in the table already differ, and offsets into
// texts_ stay valid. With 11 live texts 16 slots are fewer than (11 + 1) * 2 = 24, so the table
// gets 32.
void textSet::grow() {
  std::vector<slot> old = std::move(slots_);
  // Gone slots are dropped here, so a set that claims and withdraws keeps
  // its table from filling up with them.
  size_t room = 16;
  while (room < (live_ + 1) * 2) room *= 2;
  slots_.assign(room, slot{});
  const size_t mask = room - 1;
  for (const slot& s : old) {
    if (s.hash == kEmpty || s.hash == kGone) continue;
    size_t i = s.hash & mask;
    while (slots_[i].hash != kEmpty) i = (i + 1) & mask;
    slots_[i] = s;
  }
  used_ = live_;
}

bool textSet::insert(std::string_view text, uint64_t h) {
  // At most seven tenths of the slots in use keeps the probes short.
  if ((used_ + 1) * 10 > slots_.size() * 7) grow();
  const auto [i, found] = find(text, h);
  if (found) return false;
  slot& s = slots_[i];
  // A reused gone slot is already counted in used_.
  if (s.hash == kEmpty) ++used_;
  s.hash = h;
  if (const uint64_t in = inlined(text); in != 0) {
    s.at = in;
  } else {
    s.at = texts_.size();
    const uint64_t n = text.size();
    texts_.append(reinterpret_cast<const char*>(&n), sizeof n);
    texts_.append(text);
  }
  ++live_;
  return true;
}

bool textSet::contains(std::string_view text) const {
  if (slots_.empty()) return false;
  return find(text, hashOf(text)).second;
}

void textSet::prefetchHash(uint64_t hash) const {
  if (slots_.empty()) return;
  const size_t i = hash & (slots_.size() - 1);
  __builtin_prefetch(&slots_[i]);
  // A probe often runs on past the slot's line of four.
  if (i + 4 < slots_.size()) __builtin_prefetch(&slots_[i + 4]);
}

// The slot is marked gone, not empty, because a probe for another text may have to pass over it
// and would stop too soon at an empty one.
void textSet::erase(std::string_view text) {
  if (slots_.empty()) return;
  const auto [i, found] = find(text, hashOf(text));
  if (!found) return;
  // A long text's bytes stay in the buffer: a withdrawn claim is rare.
  slots_[i].hash = kGone;
  --live_;
}

walker newWalker(int64_t size) { return walker{size, {}}; }

// Walks the circle of positions from start, which must lie in 0 to size - 1, and records where
// taken positions led. With size 5 and start 3, where 3 and 4 are taken and 0 is free, both get a
// jump to 0; the next walk from 3 gets there in one step that counts as (0 - 3 + 5) % 5 = 2. A
// position with a jump is not asked about again, and a full circle gives nullopt.
std::optional<int64_t> walker::next(int64_t start, const std::function<bool(int64_t)>& free) {
  if (size <= 0) return std::nullopt;
  int64_t travelled = 0;
  std::vector<int64_t> passed;
  int64_t at = start;
  while (travelled < size) {
    if (auto j = jump.find(at); j != jump.end()) {
      passed.push_back(at);
      // A jump never points at its own position, so every step moves on.
      travelled += (j->second - at + size) % size;
      at = j->second;
      continue;
    }
    if (free(at)) {
      for (int64_t p : passed) jump[p] = at;
      return at;
    }
    passed.push_back(at);
    at = (at + 1) % size;
    ++travelled;
  }
  return std::nullopt;
}

// A field without a set is not tracked, so its claim succeeds and nothing is recorded.
bool uniqueSet::claim(std::string_view field, std::string_view value) {
  auto set = seen.find(field);
  if (set == seen.end()) return true;
  return claimIn(set->second, field, value, textSet::hashOf(value));
}

bool uniqueSet::claimIn(textSet& set, std::string_view field, std::string_view value, uint64_t hash) {
  if (!set.insert(value, hash)) return false;
  // Only a newly inserted value becomes pending; otherwise release could erase one that an earlier
  // row holds.
  pending.push_back(claimed{std::string(field), std::string(value)});
  return true;
}

textSet* uniqueSet::setOf(std::string_view field) {
  auto set = seen.find(field);
  return set == seen.end() ? nullptr : &set->second;
}

void uniqueSet::keep() { pending.clear(); }

void uniqueSet::release() {
  for (const auto& c : pending) {
    if (auto set = seen.find(c.field); set != seen.end()) set->second.erase(c.value);
  }
  pending.clear();
}

bool uniqueSet::free(std::string_view field, std::string_view value) const {
  auto set = seen.find(field);
  return set == seen.end() || !set->second.contains(value);
}

void uniqueSet::prefetch(std::string_view field, std::string_view value) const {
  if (auto set = seen.find(field); set != seen.end()) set->second.prefetch(value);
}

// The zero byte keeps field and domain key apart, so "ab" with "c" and "a" with "bc" get different
// walkers. A changed size starts afresh, because the old jumps belong to another circle.
walker& uniqueSet::walkerFor(std::string_view field, const Domain& domain) {
  std::string name(field);
  name += '\0';
  name += domain.Key;
  auto it = walkers.find(name);
  if (it == walkers.end()) return walkers.emplace(std::move(name), newWalker(domain.Size)).first->second;
  if (it->second.size != domain.Size) it->second = newWalker(domain.Size);
  return it->second;
}

// The length in front keeps lists apart when joined: "a", "bc" gives 1:a2:bc, while "ab", "c"
// gives 2:ab1:c.
void appendKeyPart(std::string& key, std::string_view value) {
  key += std::to_string(value.size());
  key += ':';
  key += value;
}

std::string keyOf(std::span<const std::string> values) {
  std::string key;
  for (const auto& v : values) appendKeyPart(key, v);
  return key;
}

int64_t drawnPlace(const seed::Source& source, seed::CoordinateRef at, std::string_view purpose, int64_t size) {
  if (size <= 0) return 0;
  at.Purpose = purpose;
  return source.IntN(at, size);
}

keySet newKeySet(std::vector<recipe::Field> parts) {
  keySet k;
  for (const auto& p : parts) k.names.insert(p.Name);
  k.parts = std::move(parts);
  return k;
}

// An unreached part counts as an empty text. The slots must come in the order of parts, since walk
// builds its keys in that order and looks them up in the same set.
bool keySet::claim(const built& row, std::span<const size_t> slots) {
  scratch_.clear();
  for (size_t slot : slots) appendKeyPart(scratch_, row.reached[slot] ? std::string_view(row.values[slot]) : "");
  return taken.insert(scratch_);
}

void keySet::prefetch(std::span<const std::string_view> row, std::span<const size_t> slots) {
  scratch_.clear();
  for (size_t slot : slots) appendKeyPart(scratch_, row[slot]);
  taken.prefetch(scratch_);
}

// Works the answer out once: an early return leaves walker empty, which later calls report as
// false. A bound part rules out counting, as its values cannot be combined freely with the others.
bool keySet::countable(const tableRun& run) {
  if (counted) return walker.has_value();
  counted = true;
  int64_t product = 1;
  std::vector<Domain> found;
  for (const auto& part : parts) {
    if (run.bound.contains(part.Name)) return false;
    auto d = run.values->DomainOf(requestFor(run.entity.Name, part, 0, "value"));
    if (!d || d->Size <= 0) return false;
    // Dividing first catches an overflow before the product is made.
    if (product > std::numeric_limits<int64_t>::max() / d->Size) return false;
    product *= d->Size;
    found.push_back(std::move(*d));
  }
  domains = std::move(found);
  size = product;
  walker = newWalker(size);
  return true;
}

// Reads the position as a number with one digit for each part, the last changing fastest. With
// sizes 2 and 3, position 4 gives 4 % 3 = 1 for the last part and 4 / 3 = 1 for the first.
std::vector<std::string> keySet::valuesAt(int64_t position) const {
  std::vector<std::string> values(domains.size());
  for (size_t i = domains.size(); i-- > 0;) {
    const int64_t n = domains[i].Size;
    values[i] = domains[i].At(position % n);
    position /= n;
  }
  return values;
}

fault::Result<forcedValues> keySet::walk(const tableRun& run, int64_t row) {
  const std::string place = "entities." + run.entity.Name + ".primary_key";
  const std::string instead = "lower the count, or add a field to the key";
  if (!countable(run)) {
    return fault::Fail(fault::New(fault::Kind::Data,
                                  place + ": " + str(uniqueTries) +
                                      " attempts in a row built a key an earlier row already has, at row " +
                                      str(row + 1) + " of " + str(run.rows) +
                                      ". This build does not count how many keys the fields can make, so it cannot "
                                      "tell whether any are left")
                           .DoInstead(instead));
  }
  const int64_t start =
      drawnPlace(run.source, seed::CoordinateRef(run.entity.Name, row, "", ""), "value:key#walk", size);
  std::string text;
  auto found = walker->next(start, [&](int64_t at) {
    text.clear();
    for (const auto& v : valuesAt(at)) appendKeyPart(text, v);
    return !taken.contains(text);
  });
  if (!found) {
    return fault::Fail(fault::New(fault::Kind::Data, place + ": every one of the " + str(size) +
                                                         " keys the fields can make is already used, at row " +
                                                         str(row + 1) + " of " + str(run.rows))
                           .DoInstead(instead));
  }
  // The key found is handed back as values to force, not claimed here.
  forcedValues forced;
  const auto values = valuesAt(*found);
  for (size_t i = 0; i < parts.size(); ++i) forced.insert_or_assign(parts[i].Name, values[i]);
  return forced;
}

// An unknown domain is remembered too, so a field that does not follow others is asked about once
// even when it cannot be counted.
askedDomain tableRun::domainOf(const recipe::Field& field, const Request& request) {
  const bool follows = bound.contains(field.Name) && !field.Values;
  if (!follows) {
    if (auto it = domains.find(field.Name); it != domains.end()) return it->second;
  }
  askedDomain asked;
  if (auto d = values->DomainOf(request)) {
    asked.domain = std::move(*d);
    asked.known = true;
  }
  // A bound field's set follows the values it agrees with, so it is asked afresh.
  if (!follows) domains.emplace(field.Name, asked);
  return asked;
}

// Try 0 uses first when given, the following tries use next in turn, and the rest are drawn under
// a purpose ending in, say, :unique#3, so that each is a draw of its own. The purpose is put back
// on each way out, as walkUnique builds its own from it. A failed draw is returned at once.
fault::Result<std::string> tableRun::uniqueValue(size_t at, Request& request, const std::string* first,
                                                 std::span<const std::string_view> next) {
  const recipe::Field& field = entity.Fields[at];
  FieldValues& draw = *fields_[at].draw;
  const std::string purpose = request.At.Purpose;
  for (int t = 0; t < uniqueTries; ++t) {
    if (t > 0) {
      request.At.Purpose = purpose;
      request.At.Purpose += ":unique#";
      request.At.Purpose += std::to_string(t);
    }
    fault::Result<std::string> v;
    if (t == 0 && first != nullptr) {
      v = *first;
    } else if (t > 0 && static_cast<size_t>(t) <= next.size()) {
      v = std::string(next[static_cast<size_t>(t) - 1]);
    } else {
      v = draw.Produce(request);
    }
    if (!v) {
      request.At.Purpose = purpose;
      return v;
    }
    if (taken.claim(field.Name, *v)) {
      request.At.Purpose = purpose;
      return v;
    }
  }
  request.At.Purpose = purpose;
  return walkUnique(field, request);
}

fault::Result<std::string> tableRun::walkUnique(const recipe::Field& field, const Request& request) {
  const std::string place = placeOf(entity.Name, field.Name);
  const int64_t r = request.At.Row;
  const askedDomain asked = domainOf(field, request);
  if (!asked.known) {
    return fault::Fail(fault::New(fault::Kind::Data,
                                  place + " is unique and " + str(uniqueTries) +
                                      " draws in a row landed on a value already used, at row " + str(r + 1) +
                                      " of " + str(rows) +
                                      ". This build does not count how many values the field can take, so it "
                                      "cannot tell whether any are left")
                           .DoInstead("lower the count, drop unique, or draw the field from a list under values"));
  }
  const Domain& domain = asked.domain;
  walker& w = taken.walkerFor(field.Name, domain);
  const int64_t start = drawnPlace(source, request.At, request.At.Purpose + ":unique#walk", domain.Size);
  // Freedom is asked of the value, not the position, so a value standing at two positions is still
  // given once. An empty domain finds nothing and ends in the failure below.
  auto found = w.next(start, [&](int64_t at) { return taken.free(field.Name, domain.At(at)); });
  if (!found) {
    return fault::Fail(fault::New(fault::Kind::Data, place + " is unique and every one of the " + str(domain.Size) +
                                                         " values it can take in this row is already used, at row " +
                                                         str(r + 1) + " of " + str(rows))
                           .DoInstead("lower the count, drop unique, or widen what the field draws from"));
  }
  std::string value = domain.At(*found);
  taken.claim(field.Name, value);
  return value;
}

}  // namespace vesk::generate
