// Producing one value of one field and the four questions asked about a
// field while a run is planned: whether its type can be filled, whether a
// listed value suits it, how many values it can take, and its column shape.
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <memory>
#include <string>
#include <vector>

#include "internal/adapter/values/registry.h"
#include "internal/adapter/values/span.h"
#include "internal/text/text.h"

namespace vesk::values {
namespace {

using generate::Domain;
using generate::Judged;
using generate::Request;
using generate::Shape;

std::string str(int64_t n) { return std::to_string(n); }

// A refusal of the span, under the field's name, keeping its "try" sentence.
fault::Error underField(const Request& req, fault::Error cause) {
  std::string instead = fault::InsteadOf(cause);
  return fault::Wrap(fault::Kind::Config, std::move(cause), req.At.Field).DoInstead(std::move(instead));
}

fault::Result<std::string> fromValues(const Source& src, const Request& req) {
  const int64_t at = src.Seed().IntN(req.At, static_cast<int64_t>(req.Values.size()));
  return req.Values[static_cast<size_t>(at)];
}

// 0 without a draw for no digits; otherwise below 10 to the digits (at most 18).
int64_t wholeNumber(const Source& src, const Request& req, int64_t digits) {
  if (digits <= 0) return 0;
  int64_t bound = 1;
  for (int64_t i = 0; i < digits && i < widestDrawn; ++i) bound *= 10;
  return drawAt(src, req, ":number", bound);
}

bool isFilled(std::string_view type) { return type == "uuid"; }

// The span is that of the request, worked out once per field where it is
// asked for many values. The value is written over out; it fails before it
// writes, but for a uuid longer than the limit.
fault::Status typedInto(const Source& src, const Request& req, const fault::Result<span>& s, room& r,
                        std::string& out) {
  if (isFilled(req.Type)) {
    if (!req.MinValue.empty() || !req.MaxValue.empty()) {
      if (!s) return fault::Fail(underField(req, s.error()));
    }
    static const generator* const uuid = Row("uuid");  // looked up once, not per value
    if (auto made = uuid->write(src, req, r, out); !made) return made;
    if (!fits(out, req)) {
      return fault::Fail(fault::New(fault::Kind::Config, "a field declared as " + req.Type + " takes values of " +
                                                             str(measure(out, req.Unit)) + " " + req.Unit + " and " +
                                                             req.At.Field + " accepts " + str(req.MaxLength))
                             .DoInstead("raise max_length, or leave it out"));
    }
    return {};
  }
  if (req.Type == "integer" || req.Type == "decimal") {
    if (!s) return fault::Fail(underField(req, s.error()));
    if (req.Type == "decimal" && !s->bounded) {
      const int64_t digits = req.HasMaxLength && req.MaxLength < defaultDigits ? req.MaxLength : defaultDigits;
      const int64_t whole = wholeNumber(src, req, digits - 3);
      const int64_t cents = drawAt(src, req, ":fraction", hundredths);
      textInto(*s, whole * hundredths + cents, out);
      return {};
    }
    textInto(*s, s->low + drawAt(src, req, ":number", size(*s)), out);
    return {};
  }
  return fault::Fail(fault::New(fault::Kind::Config, req.At.Field + " is declared as " + req.Type +
                                                         ", and this build produces values for integer and decimal only")
                         .DoInstead("give the field a generator, or change the type"));
}

fault::Result<std::string> fromTypeIn(const Source& src, const Request& req, const fault::Result<span>& s) {
  room r;
  std::string out;
  if (auto made = typedInto(src, req, s, r, out); !made) return fault::Fail(std::move(made.error()));
  return out;
}

// The span is only read for the two number types and for bounds on a
// filled type, so it is worked out only then.
bool readsSpan(const Request& req) {
  return req.Type == "integer" || req.Type == "decimal" ||
         (isFilled(req.Type) && (!req.MinValue.empty() || !req.MaxValue.empty()));
}

fault::Result<std::string> fromType(const Source& src, const Request& req) {
  if (!readsSpan(req)) return fromTypeIn(src, req, span{});
  return fromTypeIn(src, req, spanOf(req));
}

// The length check every value passes, naming its maker.
fault::Status fitsLimit(std::string_view maker, std::string_view v, const Request& req) {
  if (req.HasMaxLength) {
    if (const int64_t m = measure(v, req.Unit); m > req.MaxLength) {
      return fault::Fail(fault::New(fault::Kind::Data, std::string(maker) + " produced a value of " + str(m) + " " +
                                                           req.Unit + " for " + req.At.Field + ", which accepts " +
                                                           str(req.MaxLength) +
                                                           ". Raise the limit or change the generator"));
    }
  }
  return {};
}

fault::Result<std::string> checked(std::string_view maker, fault::Result<std::string> v, const Request& req) {
  if (!v) return v;
  if (auto s = fitsLimit(maker, *v, req); !s) return fault::Fail(std::move(s.error()));
  return v;
}

// After one leading "-", at least one character, ASCII digits only.
bool wholeDigits(std::string_view v) {
  if (!v.empty() && v.front() == '-') v.remove_prefix(1);
  return ::vesk::text::IsASCIIDigits(v);
}

bool decimalDigits(std::string_view v) {
  const size_t point = v.find('.');
  if (point == std::string_view::npos) return wholeDigits(v);
  // The part after the point: not empty, no sign, digits only.
  return wholeDigits(v.substr(0, point)) && ::vesk::text::IsASCIIDigits(v.substr(point + 1));
}

bool isoDate(std::string_view v) { return ::vesk::text::ParseISODate(v).has_value(); }

// The distinct entries in order of first appearance.
std::shared_ptr<const std::vector<std::string>> distinctOf(corpus::Entries entries) {
  auto distinct = std::make_shared<std::vector<std::string>>();
  // A hash set: the place lists hold tens of thousands of entries.
  std::unordered_set<std::string_view> seen;
  seen.reserve(entries.size());
  for (std::string_view e : entries) {
    if (!seen.insert(e).second) continue;
    distinct->emplace_back(e);
  }
  return distinct;
}

Domain domainOver(std::string key, std::shared_ptr<const std::vector<std::string>> distinct) {
  Domain d{std::move(key), static_cast<int64_t>(distinct->size()), nullptr};
  if (d.Size > 0) d.At = [distinct](int64_t i) { return (*distinct)[static_cast<size_t>(i)]; };
  return d;
}

Domain listDomain(std::string key, corpus::Entries entries) { return domainOver(std::move(key), distinctOf(entries)); }

Domain emptyDomain(std::string key) { return Domain{std::move(key), 0, nullptr}; }

std::optional<Domain> typeDomain(const Request& req) {
  const bool decimal = req.Type == "decimal";
  if (!decimal && req.Type != "integer") return std::nullopt;
  auto s = spanOf(req);
  if (!s) return emptyDomain(req.Type);
  const int64_t low = s->low;
  Domain d{req.Type, size(*s), nullptr};
  d.At = [decimal, low](int64_t i) { return text(span{.kind = decimal ? "decimal" : "integer"}, low + i); };
  return d;
}

constexpr text::Date kEarliestBirth{1930, 1, 1};
constexpr text::Date kLatestBirth{2007, 12, 31};

Domain birthDates(const Request& req) {
  const int64_t first = ::vesk::text::DaysFromCivil(kEarliestBirth);
  if (!fits(::vesk::text::FormatISODate(kEarliestBirth), req)) return emptyDomain("birth_date");
  Domain d{"birth_date", ::vesk::text::DaysFromCivil(kLatestBirth) - first + 1, nullptr};
  d.At = [first](int64_t i) { return ::vesk::text::FormatISODate(::vesk::text::CivilFromDays(first + i)); };
  return d;
}

// The text before the first "." once one leading "-" is dropped.
size_t wholePart(std::string_view v) {
  if (!v.empty() && v.front() == '-') v.remove_prefix(1);
  return std::min(v.find('.'), v.size());
}

Shape numberShape(const Request& req, std::string_view kind) {
  const bool decimal = kind == "decimal";
  const int places = decimal ? static_cast<int>(decimalPlaces) : 0;
  if (kind == req.Type && !req.Values.empty()) {
    Shape s{std::string(kind), 0, 0};
    for (const auto& v : req.Values) {
      const size_t whole = wholePart(v);
      s.Digits = std::max(s.Digits, static_cast<int>(whole));
      if (decimal) {
        const size_t point = v.find('.');
        if (point != std::string::npos) s.Places = std::max(s.Places, static_cast<int>(v.size() - point - 1));
      }
    }
    return s;
  }
  if (kind == req.Type) {
    if (auto sp = spanOf(req)) {
      const size_t digits = std::max(wholePart(text(*sp, sp->low)), wholePart(text(*sp, sp->high)));
      return Shape{std::string(kind), static_cast<int>(digits), places};
    }
  }
  return Shape{std::string(kind), static_cast<int>(widestDrawn) - places, places};
}

}  // namespace

fault::Result<std::string> Source::Produce(const Request& req) const {
  if (!req.Values.empty()) return checked("the list under values", fromValues(*this, req), req);
  if (!req.Generator.empty()) {
    const generator* g = Row(req.Generator);
    if (!g) return fault::Fail(fault::New(fault::Kind::Config, "no generator called " + req.Generator));
    return checked(g->name, g->entries ? fromEntries(g->entries, *this, req) : g->produce(*this, req), req);
  }
  return checked(req.Type, fromType(*this, req), req);
}

namespace {

// One field's values for a whole table: the maker chosen, the span read and
// the lists found once. A list generator's listing depends only on the
// locale and on the agreed values of the roles it reads, so the listings
// met are kept here, keyed by those values: a draw takes no lock.
class settledField final : public generate::FieldValues {
 public:
  settledField(const Source& src, const Request& field) : src_(src) {
    if (!field.Values.empty()) {
      way_ = way::listed;
      maker_ = "the list under values";
    } else if (!field.Generator.empty()) {
      row_ = Row(field.Generator);
      if (row_ == nullptr) {
        way_ = way::asked;
        return;
      }
      maker_ = row_->name;
      way_ = row_->entries ? way::entries : way::made;
      if (row_->reads) roles_ = row_->reads(src.Locale());
    } else {
      way_ = way::typed;
      maker_ = field.Type;
      span_ = readsSpan(field) ? spanOf(field) : fault::Result<span>(span{});
    }
  }

  fault::Result<std::string> Produce(const Request& req) override {
    switch (way_) {
      case way::listed:
        return checked(maker_, fromValues(src_, req), req);
      case way::made:
        return checked(maker_, row_->produce(src_, req), req);
      case way::typed:
        return checked(maker_, fromTypeIn(src_, req, span_), req);
      case way::entries:
        return checked(maker_, fromList(req), req);
      case way::asked:
        break;
    }
    return src_.Produce(req);
  }

  // A listed value or an entry is copied into the room out already has
  // rather than into a text of its own; a made or typed value is written
  // over out itself. A writer fails before it writes, so only a value that
  // may be refused for its length goes to a spare text first, which then
  // changes places with out: out stays as it was when the value fails.
  fault::Status ProduceInto(const Request& req, std::string& out) override {
    std::string_view v;
    if (way_ == way::made && row_->write != nullptr) {
      if (!req.HasMaxLength) return row_->write(src_, req, room_, out);
      if (auto s = row_->write(src_, req, room_, spare_); !s) return s;
      return keep(req, out);
    }
    if (way_ == way::typed) {
      if (!req.HasMaxLength) return typedInto(src_, req, span_, room_, out);
      if (auto s = typedInto(src_, req, span_, room_, spare_); !s) return s;
      return keep(req, out);
    }
    if (way_ == way::listed) {
      v = req.Values[static_cast<size_t>(src_.Seed().IntN(req.At, static_cast<int64_t>(req.Values.size())))];
    } else if (way_ == way::entries) {
      auto picked = entryOf(req);
      if (!picked) return fault::Fail(std::move(picked.error()));
      if (!picked->has_value()) return FieldValues::ProduceInto(req, out);  // the refusal, worded once
      v = **picked;
    } else {
      return FieldValues::ProduceInto(req, out);
    }
    if (auto s = fitsLimit(maker_, v, req); !s) return s;
    writeOver(out, v);
    return {};
  }

 private:
  enum class way { listed, made, typed, entries, asked };

  // The value written in spare_, checked against the limit, handed over.
  fault::Status keep(const Request& req, std::string& out) {
    if (auto s = fitsLimit(maker_, spare_, req); !s) return s;
    out.swap(spare_);
    return {};
  }

  struct held {
    std::string key;  // the agreed values of the roles read
    bool used = false;
    listing list;
    corpus::Entries within;
    std::vector<std::string_view> scratch;  // a cut made without the source's cache
  };
  static constexpr size_t kHeld = 8;

  fault::Result<std::string> fromList(const Request& req) {
    auto picked = entryOf(req);
    if (!picked) return fault::Fail(std::move(picked.error()));
    if (!picked->has_value()) return pick(src_, held_[chosen_].list, req);  // the refusal, worded once
    return std::string(**picked);
  }

  // The entry drawn for the request, a view into a kept listing; nothing
  // when no entry of the listing suits the field (held_[chosen_] holds it).
  fault::Result<std::optional<std::string_view>> entryOf(const Request& req) {
    // The agreed values are found once and matched against the kept keys as
    // they stand; a key is written only for a listing not met yet.
    found_.clear();
    for (const auto& role : roles_) found_.push_back(req.Agrees.Find(role));
    held* h = nullptr;
    for (auto& k : held_) {
      if (k.used && sameKey(k.key)) {
        h = &k;
        break;
      }
    }
    if (h == nullptr) {
      key_.clear();
      for (const std::string* v : found_) {
        // Absent, or present with its length ahead of it: no two agreements share a key.
        if (v != nullptr) {
          const size_t n = v->size();
          key_ += '\1';
          key_.append(reinterpret_cast<const char*>(&n), sizeof n);
          key_ += *v;
        } else {
          key_ += '\0';
        }
      }
      auto l = row_->entries(src_, req);
      if (!l) return fault::Fail(std::move(l.error()));
      h = &held_[next_];
      next_ = (next_ + 1) % kHeld;
      h->used = true;
      h->key = key_;
      h->list = *l;
      h->scratch.clear();
      h->within = entriesWithin(src_, h->list, req, h->scratch);
    }
    if (h->within.empty()) {
      chosen_ = static_cast<size_t>(h - held_.data());
      return std::optional<std::string_view>();
    }
    const int64_t at = src_.Seed().IntN(req.At, static_cast<int64_t>(h->within.size()));
    return std::optional<std::string_view>(h->within[static_cast<size_t>(at)]);
  }

  // Whether key is the one the values in found_ would write.
  bool sameKey(std::string_view key) const {
    for (const std::string* v : found_) {
      if (key.empty()) return false;
      const char mark = key.front();
      key.remove_prefix(1);
      if (v == nullptr) {
        if (mark != '\0') return false;
        continue;
      }
      size_t n = 0;
      if (mark != '\1' || key.size() < sizeof n) return false;
      std::memcpy(&n, key.data(), sizeof n);
      key.remove_prefix(sizeof n);
      if (n != v->size() || key.substr(0, n) != *v) return false;
      key.remove_prefix(n);
    }
    return key.empty();
  }

  const Source src_;
  way way_ = way::asked;
  std::string maker_;
  const generator* row_ = nullptr;
  std::vector<std::string> roles_;
  fault::Result<span> span_ = span{};
  std::array<held, kHeld> held_;
  size_t next_ = 0;
  size_t chosen_ = 0;  // the held listing an empty pick came from
  std::string key_;
  std::vector<const std::string*> found_;  // the agreed value of each role read, or null
  room room_;
  std::string spare_;  // the room of the value before last
};

}  // namespace

std::unique_ptr<generate::FieldValues> Source::Settle(const Request& field) const {
  return std::make_unique<settledField>(*this, field);
}

fault::Status Source::TypeFits(const Request& req) const {
  if (isFilled(req.Type) && req.HasMaxLength) {
    auto v = fromType(*this, req);
    if (!v) return fault::Fail(std::move(v.error()));
    return {};
  }
  auto s = spanOf(req);
  if (!s) return fault::Fail(std::move(s.error()));
  return {};
}

Judged Source::Accepts(const Request& req, std::string_view value) const {
  if (req.Type == "integer" && !wholeDigits(value)) {
    return {false, ::vesk::text::Quote(value) + " is not a whole number written in digits, such as 42 or -7"};
  }
  if (req.Type == "decimal" && !decimalDigits(value)) {
    return {false, ::vesk::text::Quote(value) + " is not a decimal written in digits with a point, such as 4.25"};
  }
  if (req.Type == "date" && !isoDate(value)) {
    return {false, ::vesk::text::Quote(value) + " is not a date written as year-month-day, such as 1984-02-29"};
  }
  if (!fits(value, req)) {
    return {false, ::vesk::text::Quote(value) + " is " + str(measure(value, req.Unit)) + " " + req.Unit +
                       " long, and the field accepts " + str(req.MaxLength)};
  }
  return {true, {}};
}

std::optional<Domain> Source::DomainOf(const Request& req) const {
  if (!req.Values.empty()) {
    std::vector<std::string_view> entries;
    for (const auto& v : req.Values) {
      if (fits(v, req)) entries.emplace_back(v);
    }
    return listDomain("values", entries);
  }
  if (req.Generator.empty()) return typeDomain(req);
  const generator* g = Row(req.Generator);
  if (!g) return std::nullopt;
  if (g->entries) {
    auto l = g->entries(*this, req);
    if (!l) return std::nullopt;
    std::vector<std::string_view> scratch;
    std::string key = l->Key();
    fittedLists* cache = Fitted();
    if (cache == nullptr) return listDomain(std::move(key), entriesWithin(*this, *l, req, scratch));
    // Only the limit picks among the entries of one list; none is kept
    // under the lowest limit, which no recipe can declare.
    const int64_t limit = req.HasMaxLength ? req.MaxLength : std::numeric_limits<int64_t>::min();
    auto distinct = cache->distinct(key, limit, req.HasMaxLength ? std::string_view(req.Unit) : std::string_view(),
                                    [&] { return distinctOf(entriesWithin(*this, *l, req, scratch)); });
    return domainOver(std::move(key), std::move(distinct));
  }
  const std::string_view name = g->name;
  if (name == "gender") {
    const auto [female, male] = genderWords(locale_);
    std::vector<std::string_view> words;
    for (std::string_view w : {female, male}) {
      if (fits(w, req)) words.push_back(w);
    }
    return listDomain("gender", words);
  }
  if (name == "birth_date") return birthDates(req);
  if (name == "password") {
    if (req.HasMaxLength && req.MaxLength < passwordFloor) return emptyDomain("password");
    return std::nullopt;
  }
  if (name == "email") {
    if (req.HasMaxLength && req.MaxLength < emailShortest) return emptyDomain("email");
    return std::nullopt;
  }
  if (name == "sku") return skuDomain(*this, req);
  return std::nullopt;
}

Shape Source::ShapeOf(const Request& req) const {
  std::string kind;
  if (!req.Generator.empty()) {
    if (const generator* g = Row(req.Generator)) kind = g->type;
  } else {
    kind = req.Type;
  }
  // The uuid generator's type is "identifier", so it is named as well.
  if (req.Generator == "uuid" || kind == "uuid") return Shape{"uuid", 0, 0};
  if (kind == "date") return Shape{"date", 0, 0};
  if (kind == "integer" || kind == "decimal") return numberShape(req, kind);
  return Shape{"text", 0, 0};
}

}  // namespace vesk::values
