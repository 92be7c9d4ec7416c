// The list machinery every list generator shares: fitting a list to a
// field's limit (kept per source) and the seeded pick of one entry.
#include <map>
#include <shared_mutex>
#include <string>
#include <tuple>
#include <vector>

#include "internal/adapter/values/registry.h"
#include "internal/text/text.h"

namespace vesk::values {
namespace {

// The embedded lists' own look-up builds a key text each time; its answers
// never change, so they are kept here as well, per locale and list, and
// found on the draw path without allocating.
class heldLists {
 public:
  enum class way : char { load, joined, derived };

  template <class Ask>
  corpus::Listing get(way w, std::string_view locale, std::string_view first, std::string_view second, Ask&& ask) {
    const view k{w, locale, first, second};
    {
      std::shared_lock lock(mu_);
      if (auto it = map_.find(k); it != map_.end()) return it->second;
    }
    const corpus::Listing got = ask();
    std::unique_lock lock(mu_);
    return map_.try_emplace(owned{w, std::string(locale), std::string(first), std::string(second)}, got)
        .first->second;
  }

 private:
  struct owned {
    way w;
    std::string locale, first, second;
  };
  struct view {
    way w;
    std::string_view locale, first, second;
  };
  struct order {
    using is_transparent = void;
    static auto tie(const owned& k) {
      return std::tuple<way, std::string_view, std::string_view, std::string_view>(k.w, k.locale, k.first, k.second);
    }
    static auto tie(const view& k) { return std::tuple(k.w, k.locale, k.first, k.second); }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const { return tie(a) < tie(b); }
  };

  std::shared_mutex mu_;
  std::map<owned, corpus::Listing, order> map_;
};

heldLists& held() {
  static heldLists* h = new heldLists;  // never destroyed: draws may run while statics go
  return *h;
}

corpus::Listing loaded(std::string_view locale, std::string_view name) {
  return held().get(heldLists::way::load, locale, name, {}, [&] { return corpus::Load(locale, name); });
}

fault::Error noList(std::string_view list, std::string_view locale) {
  return fault::New(fault::Kind::Config, "this build has no " + std::string(list) + " for " + std::string(locale));
}

// Kept in order: the entries that fit, or the whole list when all do.
fittedLists::fitted fit(const listing& l, const generate::Request& req) {
  fittedLists::fitted made;
  made.all = l.entries;
  for (std::string_view e : l.entries) {
    if (measure(e, req.Unit) <= req.MaxLength) made.kept.push_back(e);
  }
  made.whole = made.kept.size() == l.entries.size();
  if (made.whole) made.kept.clear();
  return made;
}

}  // namespace

int64_t measure(std::string_view value, std::string_view unit) {
  if (unit == "bytes") return static_cast<int64_t>(value.size());
  return static_cast<int64_t>(text::CountRunes(value));
}

bool fits(std::string_view value, const generate::Request& req) {
  return !req.HasMaxLength || measure(value, req.Unit) <= req.MaxLength;
}

corpus::Entries entriesWithin(const Source& src, const listing& l, const generate::Request& req,
                              std::vector<std::string_view>& scratch) {
  if (!req.HasMaxLength) return l.entries;
  if (fittedLists* cache = src.Fitted()) {
    auto work = [&] { return fit(l, req); };
    // Suffixed copies with memcpy, which must not see the null of an empty view.
    if (l.keyTail.empty()) return cache->of(l.key, req.MaxLength, req.Unit, work);
    const provider::Suffixed key(l.key, l.keyTail);
    return cache->of(key.View(), req.MaxLength, req.Unit, work);
  }
  fittedLists::fitted made = fit(l, req);
  if (made.whole) return l.entries;
  scratch = std::move(made.kept);
  return scratch;
}

fault::Result<std::string> pick(const Source& src, const listing& l, const generate::Request& req) {
  std::vector<std::string_view> scratch;
  const corpus::Entries within = entriesWithin(src, l, req, scratch);
  if (within.empty()) {
    return fault::Fail(fault::New(fault::Kind::Data, "no entry of " + std::string(l.list) + " for " + src.Locale() +
                                                         " is short enough for " + req.At.Field + ", which accepts " +
                                                         std::to_string(req.MaxLength) + " " + req.Unit));
  }
  const int64_t at = src.Seed().IntN(req.At, static_cast<int64_t>(within.size()));
  return std::string(within[static_cast<size_t>(at)]);
}

fault::Result<std::string> fromEntries(listed source, const Source& src, const generate::Request& req) {
  auto l = source(src, req);
  if (!l) return fault::Fail(std::move(l.error()));
  return pick(src, *l, req);
}

fault::Result<listing> entriesOf(const Source& src, std::string_view list) {
  const corpus::Listing got = loaded(src.Locale(), list);
  if (!got.ok) return fault::Fail(noList(list, src.Locale()));
  return listing{got.entries, list, list};
}

fault::Result<listing> entriesEither(const Source& src, std::string_view first, std::string_view second,
                                     std::string_view key) {
  const std::string& locale = src.Locale();
  const corpus::Listing got = held().get(heldLists::way::joined, locale, first, second,
                                         [&] { return corpus::Joined(locale, first, second); });
  if (!got.ok) return fault::Fail(noList(loaded(locale, first).ok ? second : first, locale));
  return listing{got.entries, first, key};
}

fault::Result<listing> entriesDerived(const Source& src, std::string_view list,
                                      corpus::Built (*build)(std::string_view)) {
  const std::string& locale = src.Locale();
  const corpus::Listing got = held().get(heldLists::way::derived, locale, list, {},
                                         [&] { return corpus::Derived(locale, list, build); });
  if (!got.ok) {
    if (generate::Judged sources = surnameLists(locale); !sources.Yes) {
      return fault::Fail(fault::New(fault::Kind::Config, std::move(sources.Reason)));
    }
    return fault::Fail(noList(list, locale));
  }
  return listing{got.entries, list, list};
}

std::pair<std::string_view, std::string_view> genderWords(std::string_view locale) {
  if (locale.substr(0, 2) == "pl") return {"kobieta", "mężczyzna"};
  return {"female", "male"};
}

}  // namespace vesk::values
