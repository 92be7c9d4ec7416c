// The list machinery every list generator shares: fitting a list to a
// field's limit (kept per source) and the seeded pick of one entry.
#include <string>
#include <vector>

#include "internal/adapter/values/registry.h"
#include "internal/text/text.h"

namespace vesk::values {
namespace {

// Kept in order: the entries that fit, or the whole list when all do.
fittedLists::fitted fit(const listing& l, const generate::Request& req) {
  // Both forms are filled in: all refers to the full list and kept collects the entries that fit.
  // An entry exactly at the limit is kept.
  fittedLists::fitted made;
  made.all = l.entries;
  for (std::string_view e : l.entries) {
    if (measure(e, req.Unit) <= req.MaxLength) made.kept.push_back(e);
  }
  made.whole = made.kept.size() == l.entries.size();
  // Once whole is set, kept holds nothing and all is the list to read. An empty list also counts
  // as whole, since 0 equals 0.
  if (made.whole) made.kept.clear();
  return made;
}

}  // namespace

// Only "bytes" counts bytes; any other unit counts runes. "Michał" measures 7 in bytes and 6
// otherwise.
int64_t measure(std::string_view value, std::string_view unit) {
  if (unit == "bytes") return static_cast<int64_t>(value.size());
  return static_cast<int64_t>(text::CountRunes(value));
}

bool fits(std::string_view value, const generate::Request& req) {
  return !req.HasMaxLength || measure(value, req.Unit) <= req.MaxLength;
}

// scratch is written only when the source has no cache and the limit drops at least one entry. The
// result can be built from it, so pick keeps scratch in scope for as long as it uses the result.
corpus::Entries entriesWithin(const Source& src, const listing& l, const generate::Request& req,
                              std::vector<std::string_view>& scratch) {
  if (!req.HasMaxLength) return l.entries;
  if (fittedLists* cache = src.Fitted()) {
    return cache->of(l.key, req.MaxLength, req.Unit, [&] { return fit(l, req); });
  }
  fittedLists::fitted made = fit(l, req);
  if (made.whole) return l.entries;
  scratch = std::move(made.kept);
  return scratch;
}

fault::Result<std::string> pick(const Source& src, const listing& l, const generate::Request& req) {
  std::vector<std::string_view> scratch;
  const corpus::Entries within = entriesWithin(src, l, req, scratch);
  // This has to come before the draw, which needs at least one entry to choose from.
  if (within.empty()) {
    return fault::Fail(fault::New(fault::Kind::Data, "no entry of " + std::string(l.list) + " for " + src.Locale() +
                                                         " is short enough for " + req.At.Field + ", which accepts " +
                                                         std::to_string(req.MaxLength) + " " + req.Unit));
  }
  const int64_t at = src.Seed().IntN(req.At, static_cast<int64_t>(within.size()));
  return std::string(within[static_cast<size_t>(at)]);
}

// A failure to find the list is returned before the limit is looked at, so a missing list is never
// reported as entries that are too long.
fault::Result<std::string> fromEntries(listed source, const Source& src, const generate::Request& req) {
  auto l = source(src, req);
  if (!l) return fault::Fail(std::move(l.error()));
  return pick(src, *l, req);
}

std::pair<std::string_view, std::string_view> genderWords(std::string_view locale) {
  if (locale.substr(0, 2) == "pl") return {"kobieta", "mężczyzna"};
  return {"female", "male"};
}

}  // namespace vesk::values
