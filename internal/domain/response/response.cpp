/*
 * Holds the parts of a response row that need care, and the check that says why a record cannot be
 * used. A Text keeps its bytes in place or in a heap block it owns, told apart by its last byte.
 * Set and Find share one ordering over a flat list and work only while that list stays sorted with
 * each name once. Problems checks the record, then its rows, and sorts the sentences at the end.
 */
#include "internal/domain/response/response.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <stdexcept>

#include "internal/fault/fault.h"
#include "internal/text/text.h"

namespace vesk::response {

namespace {

// Compares bytes as std::map does for strings, so a list built from a map is already in the order
// both searches need.
bool before(const std::pair<std::string, std::string>& item, std::string_view field) { return item.first < field; }

}  // namespace

// Must start from a text that owns nothing: clear only zeroes the bytes, so a heap block held
// before would leak.
void Text::assign(std::string_view s) {
  clear();
  if (s.size() < kLast) {
    std::memcpy(bytes_.data(), s.data(), s.size());
    // A length in place stays far below 0x80, so it cannot be taken for the heap mark.
    bytes_[kLast] = static_cast<char>(s.size());
    return;
  }
  if (s.size() > UINT32_MAX) throw std::length_error("a response text past 4 GiB");
  // No closing zero is stored, so data() has to be read together with size().
  char* p = new char[s.size()];
  std::memcpy(p, s.data(), s.size());
  const auto n = static_cast<uint32_t>(s.size());
  std::memcpy(bytes_.data(), &p, sizeof p);
  // The size sits after the pointer's eight bytes, where heapSize reads it.
  std::memcpy(bytes_.data() + 8, &n, sizeof n);
  bytes_[kLast] = kHeap;
}

std::ostream& operator<<(std::ostream& out, const Text& t) { return out << t.view(); }

void StoredValues::Set(std::string field, std::string value) {
  list& items = grown();
  auto it = std::lower_bound(items.begin(), items.end(), std::string_view(field), before);
  if (it != items.end() && it->first == field) {
    it->second = std::move(value);
    return;
  }
  // Inserting at the found position keeps the order: with "a" and "c" held, "b" goes in before
  // "c".
  items.emplace(it, std::move(field), std::move(value));
}

const std::string* StoredValues::Find(std::string_view field) const {
  const list& items = all();
  auto it = std::lower_bound(items.begin(), items.end(), field, before);
  if (it == items.end() || it->first != field) return nullptr;
  // Points into the list, so a later Set may invalidate it.
  return &it->second;
}

std::pair<bool, bool> Row::Changed(std::string_view field, std::string_view sent) const {
  if (!HasStored) return {false, false};
  const std::string* held = Stored.Find(field);
  // When the first value is false the second says nothing; it does not mean unchanged.
  if (held == nullptr) return {false, false};
  return {true, *held != sent};
}

std::vector<std::string> Record::Problems() const {
  std::vector<std::string> out;
  if (text::TrimSpace(SpecVersion).empty()) {
    out.push_back(
        "the record does not say which version of the format it is written to, so nothing can tell it from a later "
        "one");
  }
  // Rows present without the flag still count as a list.
  if (!HasRows && Rows.empty()) {
    out.push_back(
        "the record carries no list of rows, and the format asks for one. A run where the application reacted to "
        "nothing is written as an empty list, so that leaving the list out is never read as every row going missing");
  }

  // Which rows repeat the place of an earlier row: the rows' positions sorted
  // by place once, rather than every place copied into a tree.
  std::vector<bool> repeats(Rows.size(), false);
  {
    std::vector<size_t> order;
    order.reserve(Rows.size());
    for (size_t i = 0; i < Rows.size(); ++i) {
      // Numbers below one are reported separately, not as repeats.
      if (Rows[i].Number > 0) order.push_back(i);
    }
    // Compared as views: a text orders against a view, not against a text.
    const auto place = [&](size_t i) { return std::pair(Rows[i].Entity.view(), Rows[i].Number); };
    // Stability keeps equal places in row order, so the earliest goes unmarked and each later one
    // is a repeat.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return place(a) < place(b); });
    for (size_t k = 1; k < order.size(); ++k) {
      if (place(order[k]) == place(order[k - 1])) repeats[order[k]] = true;
    }
  }

  fault::Grouped grouped;
  std::map<int64_t, int64_t> belowOne;  // number -> rows carrying it
  for (size_t i = 0; i < Rows.size(); ++i) {
    const Row& row = Rows[i];
    const std::string lead = row.Entity.empty() ? "" : "of " + row.Entity + " ";
    if (row.Number > 0) {
      if (repeats[i]) {
        fault::Reason twice{lead + "is answered twice, and the two answers cannot both be what happened",
                            lead + "are each answered twice, and two answers about one row cannot both be what happened"};
        if (row.Entity.empty()) {
          twice.One += ". Rows of different entities each name their entity";
          twice.Many += ". Rows of different entities each name their entity";
        }
        grouped.Add(twice, row.Number);
      }
    } else {
      // Counted per number, so three rows numbered 0 give one sentence.
      ++belowOne[row.Number];
    }
    if (row.Verdict != kAccepted && row.Verdict != kRejected) {
      const std::string tail = text::Quote(row.Verdict) + ", and the two a row can have are " +
                               text::Quote(kAccepted) + " and " + text::Quote(kRejected);
      fault::Reason verdict{lead + "has the verdict " + tail, lead + "have the verdict " + tail};
      // Such a row names its number in the sentence itself, and is also counted among the numbers
      // below one.
      if (row.Number <= 0) {
        verdict.One = "a row numbered " + std::to_string(row.Number) + " " + verdict.One;
        verdict.Many = verdict.One;
      }
      grouped.Add(verdict, row.Number);
    }
  }

  auto said = grouped.Said();
  out.insert(out.end(), std::make_move_iterator(said.begin()), std::make_move_iterator(said.end()));
  for (const auto& [number, count] : belowOne) {
    const std::string start = count == 1 ? "a row is numbered " + std::to_string(number)
                                         : std::to_string(count) + " rows are numbered " + std::to_string(number);
    out.push_back(start + ", and rows count from one because the header is not a record");
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace vesk::response
