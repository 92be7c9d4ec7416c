/*
 * Finds the columns that repeat the gender or date encoded in an identifier column, and turns the
 * finds into "matches" rules. neighbourhoodOf indexes the columns once by what their first eight
 * records hold; relationsOf then decodes one identifier column, takes likely partners from that
 * index and walks the shared records of each pair. A relation is reported only if no shared record
 * contradicts it and the values could have been arranged in enough ways to make chance an unlikely
 * cause. The sample index must outlive the neighbourhood, which keeps pointers into it.
 */
#include "internal/adapter/infer/relations.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace vesk::infer {

namespace {

// A reading with this text counts as no reading at all, and one such record rules out a gender
// relation.
constexpr std::string_view unknownGender = "unknown";

std::string counted(int64_t n, std::string_view word) {
  if (n == 1) return "1 " + std::string(word);
  return std::to_string(n) + " " + std::string(word) + "s";
}

// The first eight record numbers of the sample are 1 to 8.
bool leadsWithEveryRecord(const dataset::Sample& s) {
  // Both lengths matter: patternOf and the index by first value read the leading values without a
  // bounds check of their own.
  if (s.Rows.size() < indexedRecords || s.Values.size() < indexedRecords) return false;
  for (size_t i = 0; i < indexedRecords; ++i) {
    if (s.Rows[i] != static_cast<int64_t>(i + 1)) return false;
  }
  return true;
}

// Entry i: the position of the first of the leading values equal to value i.
template <class T>
pattern patternOf(std::span<const T> values) {
  pattern p{};
  // Only the shape of the repeats is kept, not the texts: F M F F M M F M and 1 2 1 1 2 2 1 2 both
  // give 0 1 0 0 1 1 0 1. Two columns that correspond one to one therefore have equal patterns.
  // The inner search needs no bound, since it stops at i at the latest.
  for (size_t i = 0; i < indexedRecords; ++i) {
    size_t j = 0;
    while (values[j] != values[i]) ++j;
    p[i] = static_cast<uint8_t>(j);
  }
  return p;
}

// Pads but never cuts: pad(7, 2) is "07", while pad(12345, 4) stays "12345".
std::string pad(int64_t n, size_t width) {
  std::string s = std::to_string(n);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

// A gender read from a value, as the position of its text among the texts
// this column gave; the walk compares these once per shared record.
using genderCode = int16_t;
// Real codes are positions from 0 up, so -1 cannot collide with one.
constexpr genderCode unknownCode = -1;

// What the identifier column's sampled values encode, one entry per value.
struct encoded {
  // The three lists run parallel to the sample's Values; an entry of dates means something only
  // where dated is true at the same position.
  std::vector<genderCode> genders;
  std::vector<provider::Date> dates;
  std::vector<bool> dated;
};

// Decodes each value once, so that comparing with many columns costs no further decoding. A null
// encoder leaves its part empty: all codes unknown, or no entry dated.
encoded encodedIn(const dataset::Sample& s, const provider::GenderEncoder* g, const provider::DateEncoder* d) {
  encoded e;
  const size_t n = s.Values.size();
  e.genders.reserve(n);
  e.dates.resize(n);
  e.dated.resize(n, false);
  std::vector<provider::Gender> texts;
  for (size_t i = 0; i < n; ++i) {
    std::optional<provider::Gender> read;
    if (g != nullptr) read = g->EncodedGender(s.Values[i]);
    if (!read || *read == unknownGender) {
      e.genders.push_back(unknownCode);
    } else {
      auto at = std::find(texts.begin(), texts.end(), *read);
      // Codes are given in order of first appearance, so readings X, Y, X become 0, 1, 0. The
      // iterator is taken anew from insert because growing the vector invalidates the old one.
      if (at == texts.end()) at = texts.insert(texts.end(), *read);
      e.genders.push_back(static_cast<genderCode>(at - texts.begin()));
    }
    if (d != nullptr) {
      if (auto date = d->EncodedDate(s.Values[i])) {
        e.dates[i] = *date;
        e.dated[i] = true;
      }
    }
  }
  return e;
}

// Narrows the columns worth walking without losing a possible relation. It relies on both sides
// holding records 1 to 8: those records are then shared, so a partner must show the same gender
// pattern, or have the first date as its first value. Columns that do not lead with these records
// cannot be looked up this way and are always included.
std::vector<size_t> candidatesFor(const dataset::Sample& own, const encoded& e, bool readsGenders, bool readsDates,
                                  const neighbourhood& around) {
  // Without the leading records of its own the identifier column has nothing to look up, so each
  // column is tried.
  if (!leadsWithEveryRecord(own)) return around.everyone;
  std::vector<size_t> out = around.ragged;
  const auto add = [&out](const std::vector<size_t>& more) { out.insert(out.end(), more.begin(), more.end()); };
  // An unknown gender among the first eight would be met in the walk of any indexed column and end
  // the gender relation there, so the lookup can be skipped.
  if (readsGenders &&
      std::none_of(e.genders.begin(), e.genders.begin() + indexedRecords,
                   [](genderCode g) { return g == unknownCode; })) {
    const auto p = patternOf(std::span<const genderCode>(e.genders.data(), indexedRecords));
    if (auto it = around.byPattern.find(p); it != around.byPattern.end()) add(it->second);
  }
  if (readsDates && e.dated[0]) {
    for (size_t l = 0; l < layoutCount; ++l) {
      if (auto it = around.byFirst.find(asWritten(e.dates[0], static_cast<dateLayout>(l)));
          it != around.byFirst.end()) {
        add(it->second);
      }
    }
  }
  // A column can be found by both its pattern and its first date; it must be walked once only, and
  // sorted positions keep the relations in column order.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// One comparison of the identifier column with one other column. Reused
// from one candidate to the next, so a wide file does not allocate per pair.
struct pairing {
  bool gender = false;
  uint8_t layouts = 0;  // bit l: layout l is still possible
  std::vector<genderCode> genders;
  std::vector<std::string_view> stands;
  std::vector<int64_t> counts;
  std::vector<provider::Date> shared;  // the dates of the shared records, while a layout stands

  // Must run before each walk: both relations start as possible, with one bit set per layout, and
  // are only ever struck out.
  void reset(bool readsGenders, bool readsDates) {
    gender = readsGenders;
    layouts = readsDates ? static_cast<uint8_t>((1u << layoutCount) - 1) : 0;
    genders.clear();
    stands.clear();
    counts.clear();
    shared.clear();
  }

  // Walks the records both columns sampled; gives how many there were.
  int64_t over(const dataset::Sample& own, const encoded& e, const dataset::Sample& other) {
    int64_t met = 0;
    size_t i = 0;
    size_t j = 0;
    const size_t ni = std::min(own.Rows.size(), own.Values.size());
    const size_t nj = std::min(other.Rows.size(), other.Values.size());
    while (i < ni && j < nj && (gender || layouts != 0)) {
      if (own.Rows[i] < other.Rows[j]) {
        ++i;
        continue;
      }
      if (own.Rows[i] > other.Rows[j]) {
        ++j;
        continue;
      }
      const std::string_view value = other.Values[j];
      if (gender) meetGender(e.genders[i], value);
      if (layouts != 0) {
        if (!e.dated[i]) {
          // A shared record whose identifier gives no date rules out every layout at once.
          layouts = 0;
        } else {
          for (size_t l = 0; l < layoutCount; ++l) {
            if ((layouts >> l & 1) != 0 && !writes(value, e.dates[i], static_cast<dateLayout>(l))) {
              layouts = static_cast<uint8_t>(layouts & ~(1u << l));
            }
          }
          // If a layout survives the walk, this list holds one date for each record met, which is
          // what the count of arrangements needs.
          if (layouts != 0) shared.push_back(e.dates[i]);
        }
      }
      ++met;
      ++i;
      ++j;
    }
    return met;
  }

  // Each gender written with one value, each value standing for one gender.
  void meetGender(genderCode g, std::string_view value) {
    if (g == unknownCode) {
      gender = false;
      return;
    }
    for (size_t k = 0; k < genders.size(); ++k) {
      const bool sameGender = genders[k] == g;
      const bool sameValue = stands[k] == value;
      // Agreement on one side only is a contradiction: after code 0 was met with "K", code 1 with
      // "K" or code 0 with "M" ends the relation.
      if (sameGender != sameValue) {
        gender = false;
        return;
      }
      if (sameGender) {
        ++counts[k];
        return;
      }
    }
    genders.push_back(g);
    // A view into the other column's sample, not a copy; reset drops it before the next column.
    stands.push_back(value);
    counts.push_back(1);
  }
};

// Gives how often each different date occurs: two records of one date and one of another give 1
// and 2, in date order. Takes a copy because it sorts.
std::vector<int64_t> sizesOf(std::vector<provider::Date> dates) {
  std::sort(dates.begin(), dates.end());
  std::vector<int64_t> sizes;
  for (size_t i = 0; i < dates.size();) {
    size_t j = i;
    while (j < dates.size() && dates[j] == dates[i]) ++j;
    sizes.push_back(static_cast<int64_t>(j - i));
    i = j;
  }
  return sizes;
}

const char* separatorOf(dateLayout l) {
  switch (l) {
    case dateLayout::isoDash:
    case dateLayout::dayDash: return "-";
    case dateLayout::isoSlash:
    case dateLayout::daySlash: return "/";
    case dateLayout::dayDot: return ".";
    case dateLayout::compact: return "";
  }
  return "";
}

bool yearFirst(dateLayout l) {
  return l == dateLayout::isoDash || l == dateLayout::isoSlash || l == dateLayout::compact;
}

}  // namespace

// Has to agree with writes: the index is searched with this text and the walk compares with the
// other, so a difference would lose partners. The date 7 March 1985 gives "1985-03-07",
// "07.03.1985" or "19850307".
std::string asWritten(const provider::Date& d, dateLayout layout) {
  const std::string sep = separatorOf(layout);
  if (yearFirst(layout)) return pad(d.Year, 4) + sep + pad(d.Month, 2) + sep + pad(d.Day, 2);
  return pad(d.Day, 2) + sep + pad(d.Month, 2) + sep + pad(d.Year, 4);
}

bool writes(std::string_view value, const provider::Date& d, dateLayout layout) {
  // Numbers outside these ranges do not fit the fixed widths below, so they take the slower route
  // through strings, which can grow.
  if (d.Year < 0 || d.Year > 9999 || d.Month < 0 || d.Month > 99 || d.Day < 0 || d.Day > 99) {
    return value == asWritten(d, layout);
  }
  // Written into a buffer on the stack: this runs once per shared record and layout.
  char buf[10];
  size_t n = 0;
  const auto digits = [&](int v, int width) {
    // Fills its field from the right, which gives leading zeros without extra work: 7 in width 2
    // becomes "07".
    for (int k = width - 1; k >= 0; --k) {
      buf[n + static_cast<size_t>(k)] = static_cast<char>('0' + v % 10);
      v /= 10;
    }
    n += static_cast<size_t>(width);
  };
  const char* sep = separatorOf(layout);
  const auto separate = [&] {
    if (*sep != '\0') buf[n++] = *sep;
  };
  if (yearFirst(layout)) {
    digits(d.Year, 4);
    separate();
    digits(d.Month, 2);
    separate();
    digits(d.Day, 2);
  } else {
    digits(d.Day, 2);
    separate();
    digits(d.Month, 2);
    separate();
    digits(d.Year, 4);
  }
  // The match is exact, so a value with a missing zero or a stray space does not count as the
  // date.
  return value.size() == n && std::memcmp(value.data(), buf, n) == 0;
}

double arrangements(std::vector<int64_t> sizes) { return arrangementsOf(sizes); }

// Counts the distinct orders of a list whose values occur this often, as a product of binomials:
// sizes 2 and 3 give 5 * 4 / 2 = 10. A single size gives 1, so a column with one constant value
// never proves anything. Sorts the caller's sizes in place.
double arrangementsOf(std::span<int64_t> sizes) {
  std::sort(sizes.begin(), sizes.end());
  int64_t left = 0;
  for (const int64_t s : sizes) left += s;
  double ways = 1;
  for (const int64_t s : sizes) {
    // Choosing s or left - s gives the same binomial; with the smaller one no step lowers the
    // product, so it may stop as soon as the limit is reached, long before a double could
    // overflow.
    const int64_t upto = std::min(s, left - s);
    for (int64_t t = 1; t <= upto; ++t) {
      ways *= static_cast<double>(left - t + 1);
      ways /= static_cast<double>(t);
      if (ways >= enoughWays) return enoughWays;
    }
    left -= s;
  }
  return ways;
}

neighbourhood neighbourhoodOf(std::span<const std::string> names, const sampleIndex& samples) {
  neighbourhood n;
  n.columns.reserve(names.size());
  n.everyone.reserve(names.size());
  for (size_t pos = 0; pos < names.size(); ++pos) {
    neighbourhood::column c{names[pos], nullptr, false};
    if (auto it = samples.find(names[pos]); it != samples.end()) {
      c.sample = it->second;
      c.sampled = true;
    }
    // Columns without a sample are listed here too, because positions must match the columns list;
    // relationsOf skips them.
    n.everyone.push_back(pos);
    if (c.sampled) {
      if (leadsWithEveryRecord(*c.sample)) {
        n.byPattern[patternOf(std::span<const std::string>(c.sample->Values.data(), indexedRecords))].push_back(pos);
        n.byFirst[c.sample->Values[0]].push_back(pos);
      } else {
        n.ragged.push_back(pos);
      }
    }
    n.columns.push_back(std::move(c));
  }
  return n;
}

std::vector<Relation> relationsOf(std::string_view field, const provider::Provider& scheme,
                                  const neighbourhood& around, const sampleIndex& samples) {
  std::vector<Relation> out;
  const auto own = samples.find(field);
  if (own == samples.end()) return out;
  const dataset::Sample& sample = *own->second;
  const auto* g = provider::As<provider::GenderEncoder>(scheme);
  const auto* d = provider::As<provider::DateEncoder>(scheme);
  if (g == nullptr && d == nullptr) return out;
  const encoded e = encodedIn(sample, g, d);
  pairing p;

  for (const size_t pos : candidatesFor(sample, e, g != nullptr, d != nullptr, around)) {
    const neighbourhood::column& c = around.columns[pos];
    if (c.name == field || !c.sampled) continue;
    p.reset(g != nullptr, d != nullptr);
    const int64_t met = p.over(sample, e, *c.sample);
    // With no shared record nothing was tested, and both relations would still stand as reset left
    // them.
    if (met == 0) continue;
    // This also demands both genders, since one alone allows a single arrangement. An even split
    // of 30 records gives 155,117,520 ways, of 28 only 40,116,600. Sorting p.counts breaks its
    // pairing with genders and stands, which are not read again before the next reset.
    if (p.gender && arrangementsOf(p.counts) >= enoughWays) {
      out.push_back({std::string(field), c.name, "gender",
                     "every one of " + counted(met, "record") + " holding both columns has the gender encoded in " +
                         std::string(field) + " standing for the same value of " + c.name +
                         ", both genders appear, and the values could have been dealt out more than a hundred "
                         "million ways"});
    }
    // Judged apart from gender. Twelve different dates allow 479,001,600 orders, eleven only
    // 39,916,800; repeated dates lower the number.
    if (p.layouts != 0 && arrangements(sizesOf(p.shared)) >= enoughWays) {
      out.push_back({std::string(field), c.name, "date",
                     "every one of " + counted(met, "record") + " holding both columns has the date encoded in " +
                         std::string(field) + " written in " + c.name +
                         ", and the dates could have been dealt out more than a hundred million ways"});
    }
  }
  return out;
}

// Gathers the relations of one identifier column into one rule: id with sex and id with born
// become a single rule whose With is born, sex. Rules keep the order in which their columns first
// appear.
std::vector<recipe::Rule> rulesOf(std::span<const Relation> relations) {
  std::vector<recipe::Rule> rules;
  for (const Relation& r : relations) {
    auto it = std::find_if(rules.begin(), rules.end(), [&](const recipe::Rule& x) { return x.Field == r.Field; });
    if (it == rules.end()) {
      rules.push_back({r.Field, "matches", {}});
      // Found again after push_back, which may have moved the rules.
      it = rules.end() - 1;
    }
    it->With.push_back(r.With);
  }
  for (recipe::Rule& r : rules) std::sort(r.With.begin(), r.With.end());
  return rules;
}

}  // namespace vesk::infer
