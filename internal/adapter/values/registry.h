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
#include "internal/domain/provider/draw.h"
#include "internal/domain/provider/provider.h"
#include "internal/fault/fault.h"

namespace vesk::values {

// One list as a list generator draws from it.
struct listing {
  corpus::Entries entries;  // shared and read-only, in the list's own order
  std::string_view list;    // the name messages show; must live as long as the process
  // Identity of the list (its value set and its fitted copies): key followed
  // by keyTail. Both view texts that live as long as the process, so making
  // a listing copies nothing.
  std::string_view key;
  std::string_view keyTail{};

  std::string Key() const { return std::string(key).append(keyTail); }
};

using producer = fault::Result<std::string> (*)(const Source&, const generate::Request&);
// What a settled field keeps from value to value so that writing one reuses
// the room of the last instead of making texts afresh.
struct room {
  provider::Request scheme;  // a scheme's request, refreshed by assignment
};
// The value a producer gives, written over out instead, whose room is
// reused. A writer fails before it writes to out, except on a value longer
// than the request's limit, which it may leave there.
using writer = fault::Status (*)(const Source&, const generate::Request&, room&, std::string& out);
using listed = fault::Result<listing> (*)(const Source&, const generate::Request&);

// The producer of a writer's value, written into a text of its own.
template <writer Write>
fault::Result<std::string> producedBy(const Source& src, const generate::Request& req) {
  room r;
  std::string out;
  if (auto s = Write(src, req, r, out); !s) return fault::Fail(std::move(s.error()));
  return out;
}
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
  writer write = nullptr;      // when set, produce's value written in place
  listed entries = nullptr;
  std::shared_ptr<const provider::Provider> behind{};  // the scheme it stands for, or null
  std::string_view list{};  // family of embedded lists, or empty
  usable needs = nullptr;   // null: usable everywhere
  reader reads = nullptr;   // null: reads no role
  bool byLocale = false;
  std::string_view topic{};
  std::vector<setting> settings{};
};

// Writes v over out, reusing out's room, in one short copy; v must not
// view out.
inline void writeOver(std::string& out, std::string_view v) {
  // The size asked for is returned, not the one handed to the writer: this
  // library hands over the grown room when it had to grow.
  out.resize_and_overwrite(v.size(), [v](char* p, size_t) {
    provider::CopyShort(p, v);
    return v.size();
  });
}

// IntN at the request's coordinate, its purpose followed by suffix; the
// purpose is put together on the stack, so the usual draw allocates nothing.
inline int64_t drawAt(const Source& src, const generate::Request& req, std::string_view suffix, int64_t bound) {
  const provider::Suffixed purpose(req.At.Purpose, suffix);
  return src.Seed().IntN(seed::CoordinateRef(req.At.Entity, req.At.Row, req.At.Field, purpose.View()), bound);
}

// The value of a setting a generator reads while it produces: the request's
// first pair of that name, else the fallback, checked either way. The view
// lives as long as the request.
fault::Result<std::string_view> valueIn(const setting& s, const generate::Request& req);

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

  // The distinct entries of a list within one limit, in order of first
  // appearance; on a miss, work() gives them and they are kept. Planning asks
  // this for every field drawn from a list, and the place lists hold tens of
  // thousands of entries.
  using Distinct = std::shared_ptr<const std::vector<std::string>>;
  template <class Work>
  Distinct distinct(std::string_view list, int64_t limit, std::string_view unit, Work&& work);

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
  std::map<fitKey, Distinct, order> distinct_;
};

template <class Work>
fittedLists::Distinct fittedLists::distinct(std::string_view list, int64_t limit, std::string_view unit,
                                            Work&& work) {
  {
    std::lock_guard<std::mutex> hold(mu_);
    if (auto it = distinct_.find(fitKeyView{list, limit, unit}); it != distinct_.end()) return it->second;
  }
  // Worked out outside the lock: work() fits the list through `of`.
  Distinct made = work();
  std::lock_guard<std::mutex> hold(mu_);
  return distinct_.try_emplace(fitKey{std::string(list), limit, std::string(unit)}, std::move(made)).first->second;
}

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

// The three ways a list source gets its list from the embedded lists, each
// failing with CONFIG "this build has no <list> for <locale>". A derived list
// is one of the Polish surname lists: when a source list is missing, the
// reason names it.
fault::Result<listing> entriesOf(const Source& src, std::string_view list);
fault::Result<listing> entriesEither(const Source& src, std::string_view first, std::string_view second,
                                     std::string_view key);
fault::Result<listing> entriesDerived(const Source& src, std::string_view list, corpus::Built (*build)(std::string_view));

// Whether the locale's surname lists are there: for "pl" locales
// "last-names-male" then "last-names-unisex", elsewhere "last-names".
generate::Judged surnameLists(std::string_view locale);
bool polish(std::string_view locale);

// The Polish surname forms: whether a surname changes with gender, and the
// two derived lists (unknown gender, female).
bool inflects(std::string_view name);
corpus::Built neutralOf(std::string_view locale);
corpus::Built feminineOf(std::string_view locale);

// The domains of e-mail addresses, each 11 characters, reserved for documentation.
std::span<const std::string_view> emailDomains();
// A name as an e-mail address writes it: lower-case ASCII letters and digits.
std::string asciiName(std::string_view name);
// The same appended to out.
void appendAsciiName(std::string& out, std::string_view name);

// The password's character classes in order, and the four joined.
std::span<const std::string_view> passwordClasses();
std::string_view passwordAlphabet();
inline constexpr int64_t passwordShortest = 12;
inline constexpr int64_t passwordLongest = 16;

// The pattern language of sku values.
inline constexpr int64_t PatternLongest = 64;
// A character a pattern may hold: a space up to "~", the backslash excepted.
bool PatternTakes(char32_t c);
// The alphabet of a place of a pattern; empty for a character that stands for itself.
std::string_view patternAlphabet(char c);
// Whether every value of the pattern fits the request's limit.
fault::Status patternFits(std::string_view text, const generate::Request& req);
// One value of the pattern drawn at the request's coordinate.
std::string drawPattern(const Source& src, const generate::Request& req, std::string_view text);
// The countable values of the pattern; nothing when there are more than an
// int64 counts.
std::optional<generate::Domain> patternDomain(std::string key, std::string_view text);

// --- Bodies ---------------------------------------------------------------
// Identifier schemes, the postal code, the BIC, the card and currency lists
// (schemes.cpp):
fault::Result<std::string> postalCode(const Source& src, const generate::Request& req);
fault::Result<std::string> bic(const Source& src, const generate::Request& req);
fault::Result<listing> cardNumbers(const Source& src, const generate::Request& req);
fault::Result<listing> currencies(const Source& src, const generate::Request& req);

// Names and e-mail (names.cpp, email.cpp), places (places.cpp), birth dates
// (birthdate.cpp), passwords (password.cpp) and patterns (pattern.cpp):
fault::Result<listing> firstNames(const Source& src, const generate::Request& req);
fault::Result<listing> lastNames(const Source& src, const generate::Request& req);
fault::Result<listing> cities(const Source& src, const generate::Request& req);
fault::Result<listing> regions(const Source& src, const generate::Request& req);
fault::Status genderInto(const Source& src, const generate::Request& req, room& r, std::string& out);
fault::Status birthDateInto(const Source& src, const generate::Request& req, room& r, std::string& out);
fault::Result<std::string> password(const Source& src, const generate::Request& req);
fault::Status emailInto(const Source& src, const generate::Request& req, room& r, std::string& out);
fault::Result<std::string> sku(const Source& src, const generate::Request& req);
// The check of the sku "pattern" setting.
fault::Status checkPattern(std::string_view text);
// The sku generator's one setting.
inline constexpr setting skuPattern{.name = "pattern", .fallback = "\?\?\?-#####", .check = checkPattern};
// The countable values of an sku field, for DomainOf.
std::optional<generate::Domain> skuDomain(const Source& src, const generate::Request& req);

}  // namespace vesk::values
