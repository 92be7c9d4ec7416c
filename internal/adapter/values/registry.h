// The inside of the value source: one row per generator, the list machinery
// every list generator shares, and the bodies the rows point at.
//
// A generator's body plugs in through its row: a row with a routine of its
// own points at a producer, a list generator at a list source (listed) whose
// listing the shared pick draws from. Every function in a row is stateless.
// The bodies are declared at the end of this header; each is defined in the
// file of its own group.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "internal/adapter/provider/corpus/corpus.h"
#include "internal/adapter/values/values.h"
#include "internal/app/generate/ports.h"
#include "internal/domain/provider/provider.h"
#include "internal/fault/fault.h"

namespace vesk::values {

// One list as a list generator draws from it.
struct listing {
  corpus::Entries entries;  // shared and read-only, in the list's own order
  std::string_view list;    // the name messages show; must live as long as the process
  std::string key;          // identity of the list: its value set and its fitted copies
};

using producer = fault::Result<std::string> (*)(const Source&, const generate::Request&);
using listed = fault::Result<listing> (*)(const Source&, const generate::Request&);
// Whether a generator can work in a locale, and why not.
using usable = generate::Judged (*)(std::string_view locale);
// The roles of earlier fields a generator's value agrees with, in a locale.
using reader = std::vector<std::string> (*)(std::string_view locale);

// One declared setting of a generator.
struct setting {
  std::string_view name{};
  std::string_view fallback{};
  fault::Status (*check)(std::string_view value) = nullptr;
};

// One row of the registry. The tables of types, roles and name parts are
// columns here, since each is keyed by the generator's name.
struct generator {
  std::string_view name{};
  std::string_view type{};
  std::string_view fills{};     // the agreement role the value fills; empty for none
  std::string_view namePart{};  // "given", "surname", or empty
  producer produce = nullptr;  // exactly one of produce and entries is set
  listed entries = nullptr;
  std::shared_ptr<const provider::Provider> behind{};  // the scheme it stands for, or null
  std::string_view list{};  // family of embedded lists, or empty
  usable needs = nullptr;   // null: usable everywhere
  reader reads = nullptr;   // null: reads no role
  bool byLocale = false;
  std::string_view topic{};
  std::vector<setting> settings{};
};

// The row of a generator, or null.
const generator* Row(std::string_view name);
// Every row, in the order the registry is built.
std::span<const generator> Rows();

// The least length of an e-mail address: one letter, the at sign and the
// first domain.
inline constexpr int64_t emailShortest = 13;
// A password holds one character of each of its four classes.
inline constexpr int64_t passwordFloor = 4;

// The currency codes the currency generator draws from, ascending.
std::span<const std::string_view> currencyCodes();
// The published test card numbers the card generator draws from.
corpus::Entries cardEntries();

// How long a value is in a unit: bytes for exactly "bytes", code points
// for every other unit.
int64_t measure(std::string_view value, std::string_view unit);
// Whether a value fits the request's limit (always, without one).
bool fits(std::string_view value, const generate::Request& req);

// The cache of fitted lists of one source and its copies: list entries
// already cut to one length limit in one unit. Entries are never removed and
// a stored list is never written again, so what `of` hands out stays valid
// as long as the cache.
class fittedLists {
 public:
  // The kept list for the key; on a miss, work() (a `fitted`) is run and its
  // result stored, both under the lock, so a list is fitted once per key.
  template <class Work>
  corpus::Entries of(std::string_view list, int64_t limit, std::string_view unit, Work&& work);

  struct fitted {
    bool whole = false;                     // nothing was cut: hand out `all`
    corpus::Entries all;
    std::vector<std::string_view> kept;     // otherwise the entries that fit
  };

 private:
  struct fitKey {
    std::string list;
    int64_t limit = 0;
    std::string unit;
  };
  struct fitKeyView {
    std::string_view list;
    int64_t limit = 0;
    std::string_view unit;
  };
  struct order {
    using is_transparent = void;
    static auto tie(const fitKey& k) { return std::tuple<std::string_view, int64_t, std::string_view>(k.list, k.limit, k.unit); }
    static auto tie(const fitKeyView& k) { return std::tuple<std::string_view, int64_t, std::string_view>(k.list, k.limit, k.unit); }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const { return tie(a) < tie(b); }
  };
  struct stored {
    std::vector<std::string_view> kept;
    corpus::Entries view;
  };

  std::mutex mu_;
  std::map<fitKey, std::unique_ptr<stored>, order> lists_;
};

template <class Work>
corpus::Entries fittedLists::of(std::string_view list, int64_t limit, std::string_view unit, Work&& work) {
  std::lock_guard<std::mutex> hold(mu_);
  if (auto it = lists_.find(fitKeyView{list, limit, unit}); it != lists_.end()) return it->second->view;
  fitted made = work();
  auto keep = std::make_unique<stored>();
  if (made.whole) {
    keep->view = made.all;
  } else {
    keep->kept = std::move(made.kept);
    keep->view = keep->kept;
  }
  corpus::Entries view = keep->view;
  lists_.emplace(fitKey{std::string(list), limit, std::string(unit)}, std::move(keep));
  return view;
}

// The entries of the listing that fit the request's limit: the listing's own
// without a limit, otherwise the source's cached cut (or a fresh one when
// the source has no cache). The answer is valid while the source's cache is.
// `scratch` holds a fresh cut.
corpus::Entries entriesWithin(const Source& src, const listing& l, const generate::Request& req,
                              std::vector<std::string_view>& scratch);
// One entry among those that fit, drawn at the request's own coordinate.
fault::Result<std::string> pick(const Source& src, const listing& l, const generate::Request& req);
// A list generator's value: its listing asked with the whole request, then picked from.
fault::Result<std::string> fromEntries(listed source, const Source& src, const generate::Request& req);

// The words of the source's locale for the two genders, female first.
std::pair<std::string_view, std::string_view> genderWords(std::string_view locale);

// --- Bodies ---------------------------------------------------------------
// Identifier schemes, the postal code, the BIC, the card and currency lists
// (schemes.cpp):
fault::Result<std::string> postalCode(const Source& src, const generate::Request& req);
fault::Result<std::string> bic(const Source& src, const generate::Request& req);
fault::Result<listing> cardNumbers(const Source& src, const generate::Request& req);
fault::Result<listing> currencies(const Source& src, const generate::Request& req);

// Names, places, birth dates, passwords and patterns. Until their routines
// are written, pending.cpp defines each of these as a RUNTIME failure saying
// the generator is not available yet (and skuDomain as not countable).
fault::Result<listing> firstNames(const Source& src, const generate::Request& req);
fault::Result<listing> lastNames(const Source& src, const generate::Request& req);
fault::Result<listing> cities(const Source& src, const generate::Request& req);
fault::Result<listing> regions(const Source& src, const generate::Request& req);
fault::Result<std::string> gender(const Source& src, const generate::Request& req);
fault::Result<std::string> birthDate(const Source& src, const generate::Request& req);
fault::Result<std::string> password(const Source& src, const generate::Request& req);
fault::Result<std::string> email(const Source& src, const generate::Request& req);
fault::Result<std::string> sku(const Source& src, const generate::Request& req);
// The check of the sku "pattern" setting.
fault::Status checkPattern(std::string_view text);
// The countable values of an sku field, for DomainOf.
std::optional<generate::Domain> skuDomain(const Source& src, const generate::Request& req);

}  // namespace vesk::values
