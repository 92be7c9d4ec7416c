#include "internal/app/generate/draw.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "internal/app/generate/checks.h"
#include "internal/app/generate/rules.h"

namespace vesk::generate {
namespace {

// The purpose of a key part at a row attempt above 0, written over the
// request's own text so its room is reused from row to row.
void keyPurpose(std::string& purpose, int attempt) {
  purpose = "value:key#";
  purpose += std::to_string(attempt);
}

}  // namespace

void built::reset(size_t slots) {
  values.resize(slots);
  reached.assign(slots, 0);
  absent.assign(slots, 0);
}

Request requestFor(std::string_view entity, const recipe::Field& field, int64_t row, std::string_view purpose) {
  Request r = FieldRequest(field);
  r.At = seed::Coordinate{std::string(entity), row, field.Name, std::string(purpose)};
  return r;
}

std::optional<seed::Share> emptyShare(const recipe::Field& field, std::string_view entity,
                                      const seed::Source& source) {
  if (!field.HasEmptyShare || !(field.EmptyShare > 0) || field.Required) return std::nullopt;
  return source.MakeShare(seed::Coordinate{std::string(entity), 0, field.Name, "empty:block"}, field.EmptyShare);
}

bool leftEmpty(const recipe::Field& field, const seed::Coordinate& at, const seed::Source& source) {
  const auto share = emptyShare(field, at.Entity, source);
  return share && share->Takes(at.Row);
}

fault::Result<provider::Agreement> agreementFor(const recipe::Rule& rule, const recipe::Entity& entity,
                                                const built& row, const std::set<std::string, std::less<>>& bound,
                                                const Values& values) {
  const recipe::Field* subject = entity.Field(rule.Field);
  const std::string_view generator = subject != nullptr ? std::string_view(subject->Generator) : std::string_view();
  std::map<std::string, std::string> agreed;
  for (const auto& partner : rule.With) {
    const recipe::Field* w = entity.Field(partner);
    if (w == nullptr) continue;
    const auto slot = static_cast<size_t>(w - entity.Fields.data());
    if (!row.reached[slot]) {
      if (bound.contains(partner) && readsValueOf(entity, generator, partner, values)) {
        return fault::Fail(fault::New(fault::Kind::Runtime, "entities." + entity.Name + ": " + rule.Field +
                                                                " was about to be drawn before " + partner +
                                                                ", whose value it reads, so the rules of this "
                                                                "table were not put in order"));
      }
      continue;
    }
    const std::string& text = row.values[slot];
    if (text.empty()) continue;
    if (auto role = values.RoleOf(w->Generator)) agreed[*role] = text;
  }
  return provider::NewAgreement(std::move(agreed));
}

fault::Result<tableRun> newTableRun(const dataset::Table& planned, const recipe::Entity& entity,
                                    const Values& values, const seed::Source& source) {
  tableRun run;
  run.entity = entity;
  run.rows = planned.Rows;
  run.values = &values;
  run.source = source;
  auto ordered = inAgreementOrder(run.entity, Rules(run.entity, values), values);
  if (!ordered) return fault::Fail(std::move(ordered.error()));
  run.rules = std::move(*ordered);
  for (const auto& r : run.rules) run.bound.insert(r.Field);
  for (const auto& f : run.entity.Fields) {
    if (f.Unique) run.taken.seen.try_emplace(f.Name);
  }
  if (auto parts = keyParts(run.entity, values)) run.key = newKeySet(std::move(*parts));

  const auto& fields = run.entity.Fields;
  // The slot of a name is that of its first field, as Entity::Field finds it,
  // looked up once per table rather than by walking the fields per field.
  std::unordered_map<std::string_view, size_t> slotOf;
  slotOf.reserve(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) slotOf.try_emplace(fields[i].Name, i);
  run.slots_.resize(fields.size());
  run.fields_.resize(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    const recipe::Field& f = fields[i];
    run.slots_[i] = slotOf.at(f.Name);
    if (run.slots_[i] != i) run.distinctNames_ = false;
    auto& plan = run.fields_[i];
    plan.request = requestFor(run.entity.Name, f, 0, "value");
    plan.empty = emptyShare(f, run.entity.Name, run.source);
    plan.nothing = !f.Expression.empty() || (f.Generator.empty() && !f.Values && !values.ProducesType(f.Type));
    plan.keyPart = run.key && run.key->holds(f.Name);
    plan.bound = run.bound.contains(f.Name);
    plan.draw = values.Settle(plan.request);
  }
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!run.fields_[i].bound && fields[i].Unique) run.uniques_.push_back(i);
  }
  for (const auto& rule : run.rules) {
    tableRun::rulePlan plan;
    const recipe::Field* subject = run.entity.Field(rule.Field);
    plan.found = subject != nullptr;
    if (plan.found) {
      plan.field = static_cast<size_t>(subject - fields.data());
      if (fields[plan.field].Unique) run.uniques_.push_back(plan.field);
    }
    const std::string_view generator = subject != nullptr ? std::string_view(subject->Generator) : std::string_view();
    for (const auto& partner : rule.With) {
      const recipe::Field* w = run.entity.Field(partner);
      if (w == nullptr) continue;
      tableRun::partnerPlan p;
      p.slot = slotOf.at(partner);
      p.role = values.RoleOf(w->Generator);
      p.guarded = run.bound.contains(partner) && readsValueOf(run.entity, generator, partner, values);
      p.name = partner;
      plan.partners.push_back(std::move(p));
    }
    run.rules_.push_back(std::move(plan));
  }
  if (run.key) {
    for (const auto& part : run.key->parts) run.keySlots_.push_back(slotOf.at(part.Name));
  }
  // A key of one unique field that always has a value is free whenever
  // the value's claim is, so it is not claimed again.
  if (run.key && run.key->parts.size() == 1 && run.distinctNames_) {
    const size_t k = run.keySlots_[0];
    run.keyIsUnique_ = fields[k].Unique && !run.fields_[k].empty && !run.fields_[k].nothing;
  }
  // A value a claim can change: a unique one, a key part's (drawn again at
  // each row attempt), and one that agrees with such a value.
  run.settled_.assign(fields.size(), 0);
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!run.fields_[i].bound) run.settled_[i] = !fields[i].Unique && !run.fields_[i].keyPart;
  }
  for (const auto& plan : run.rules_) {
    if (!plan.found) continue;
    bool settled = !fields[plan.field].Unique && !run.fields_[plan.field].keyPart;
    for (const auto& p : plan.partners) settled = settled && run.settled_[p.slot];
    run.settled_[plan.field] = settled;
  }
  run.current_.reset(fields.size());
  return run;
}

fault::Status tableRun::oneValue(size_t field, int64_t r, int attempt, bool guess) {
  const recipe::Field& f = entity.Fields[field];
  fieldPlan& plan = fields_[field];
  Request& request = plan.request;
  request.At.Row = r;
  if (attempt > 0 && plan.keyPart) {
    keyPurpose(request.At.Purpose, attempt);
    plan.purposeMoved = true;
  } else if (plan.purposeMoved) {
    request.At.Purpose = "value";
    plan.purposeMoved = false;
  }
  // The value goes straight into its slot of the row.
  const size_t slot = slots_[field];
  current_.reached[slot] = true;
  if ((plan.empty && plan.empty->Takes(r, plan.emptyMemo)) || plan.nothing) {
    current_.values[slot].clear();
    current_.absent[slot] = true;
    return {};
  }
  if (f.Unique && !guess) {
    // A guess drew this field's first try at the same coordinate, and a
    // field no rule binds draws from nothing else of the row.
    const bool fromGuess = reusing_ && attempt == 0 && !plan.bound;
    const std::string* first = fromGuess ? &guessed_[field] : nullptr;
    std::span<const std::string_view> next;
    if (fromGuess && !spares_.empty() && spareAt_[field] != std::string::npos) {
      next = spares_.subspan(spareAt_[field] * static_cast<size_t>(spareTries_), static_cast<size_t>(spareTries_));
    }
    auto v = uniqueValue(field, request, first, next);
    if (!v) return fault::Fail(std::move(v.error()));
    current_.values[slot] = std::move(*v);
  } else if (auto s = plan.draw->ProduceInto(request, current_.values[slot]); !s) {
    return s;
  }
  current_.absent[slot] = false;
  return {};
}

fault::Status tableRun::agreeFor(const recipe::Rule& rule, const rulePlan& plan) {
  provider::Agreement& agreed = fields_[plan.field].request.Agrees;
  agreed.Clear();
  for (const auto& p : plan.partners) {
    if (!current_.reached[p.slot]) {
      if (p.guarded) {
        return fault::Fail(fault::New(fault::Kind::Runtime, "entities." + entity.Name + ": " + rule.Field +
                                                                " was about to be drawn before " + p.name +
                                                                ", whose value it reads, so the rules of this "
                                                                "table were not put in order"));
      }
      continue;
    }
    const std::string& text = current_.values[p.slot];
    if (text.empty() || !p.role) continue;
    agreed.Set(*p.role, text);
  }
  return {};
}

bool tableRun::reused(size_t field) {
  if (!reusing_ || !settled_[field]) return false;
  // Rows are reused only where every field is a slot of its own.
  current_.values[field] = guessed_[field];
  current_.reached[field] = 1;
  current_.absent[field] = guessedAbsent_[field];
  return true;
}

fault::Status tableRun::build(int64_t r, int attempt, const forcedValues& forced, bool guess) {
  // A row draws at the coordinates of the row before it, moved by one row,
  // so those draws are made together first; a row that reuses a guess draws
  // only a few of them.
  if (!reusing_) seed::Foresee(r);
  current_.reset(entity.Fields.size());
  for (size_t i = 0; i < entity.Fields.size(); ++i) {
    if (fields_[i].bound) continue;
    if (!forced.empty()) {
      if (auto it = forced.find(entity.Fields[i].Name); it != forced.end()) {
        const size_t slot = slots_[i];
        current_.values[slot] = it->second;
        current_.reached[slot] = true;
        current_.absent[slot] = false;
        continue;
      }
    }
    if (reused(i)) continue;
    if (auto s = oneValue(i, r, attempt, guess); !s) return s;
  }
  for (size_t k = 0; k < rules.size(); ++k) {
    const rulePlan& plan = rules_[k];
    if (!plan.found) continue;
    if (reused(plan.field)) continue;
    if (auto s = agreeFor(rules[k], plan); !s) return s;
    if (auto s = oneValue(plan.field, r, attempt, guess); !s) return s;
  }
  return {};
}

void tableRun::take(dataset::Record& out) {
  const size_t n = entity.Fields.size();
  out.Absent.clear();
  if (distinctNames_) {
    // Each field is its own slot and the next build writes every slot it
    // reaches afresh, so the row's texts trade places with the record's
    // whole; a slot left unreached holds an old text and is emptied.
    out.Values.swap(current_.values);
    for (size_t i = 0; i < n; ++i) {
      if (!current_.reached[i]) out.Values[i].clear();
      if (current_.reached[i] && current_.absent[i] && out.Absent.empty()) out.Absent.assign(n, false);
    }
  } else {
    out.Values.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const size_t slot = slots_[i];
      if (!current_.reached[slot]) {
        out.Values[i].clear();
      } else {
        out.Values[i] = current_.values[slot];
      }
      if (current_.reached[slot] && current_.absent[slot] && out.Absent.empty()) out.Absent.assign(n, false);
    }
  }
  if (!out.Absent.empty()) {
    for (size_t i = 0; i < n; ++i) out.Absent[i] = current_.reached[slots_[i]] && current_.absent[slots_[i]];
  }
}

fault::Status tableRun::row(int64_t r, dataset::Record& out) {
  static const forcedValues unforced;
  bool accepted = false;
  for (int attempt = 0; attempt < uniqueTries && !accepted; ++attempt) {
    if (auto s = build(r, attempt, unforced); !s) return s;
    if (!key || keyIsUnique_ || key->claim(current_, keySlots_)) {
      accepted = true;
    } else {
      taken.release();
    }
  }
  if (!accepted) {
    auto forced = key->walk(*this, r);
    if (!forced) return fault::Fail(std::move(forced.error()));
    if (auto s = build(r, 0, *forced); !s) return s;
    // The walk gives only a free key, so the answer tells nothing new.
    key->claim(current_, keySlots_);
  }
  taken.keep();
  take(out);
  return {};
}

fault::Status tableRun::rowAfterGuess(int64_t r, dataset::Record& out) {
  if (!distinctNames_) return row(r, out);
  const size_t n = entity.Fields.size();
  guessed_.resize(n);
  guessedAbsent_.assign(n, 0);
  for (size_t i = 0; i < n && i < out.Values.size(); ++i) {
    guessed_[i].swap(out.Values[i]);
    guessedAbsent_[i] = out.AbsentAt(static_cast<int64_t>(i)) ? 1 : 0;
  }
  reusing_ = true;
  auto s = row(r, out);
  reusing_ = false;
  return s;
}

bool tableRun::guessRow(int64_t r, dataset::Record& out) {
  static const forcedValues unforced;
  try {
    if (!build(r, 0, unforced, true)) return false;
  } catch (...) {
    // The row is drawn again in order, where the same fault surfaces.
    return false;
  }
  take(out);
  return true;
}

void tableRun::prefetchClaims(std::span<const std::string_view> guessed, std::span<const std::string_view> spares,
                              const uint64_t* hashes) {
  if (key && !keyIsUnique_) key->prefetch(guessed, keySlots_);
  if (hashes == nullptr) {
    for (size_t u : uniques_) taken.prefetch(entity.Fields[u].Name, guessed[u]);
    return;
  }
  for (size_t j = 0; j < uniques_.size(); ++j) setOf_[uniques_[j]]->prefetchHash(hashes[j]);
  if (spares.empty()) return;
  const uint64_t* spareHashes = hashes + uniques_.size();
  for (size_t k = 0; k < spareCount(); ++k) {
    setOf_[spareFields_[k / static_cast<size_t>(spareTries_)]]->prefetchHash(spareHashes[k]);
  }
}

void tableRun::claimHashes(const dataset::Record& guessed, std::span<const std::string_view> spares,
                           uint64_t* out) const {
  for (size_t j = 0; j < uniques_.size(); ++j) out[j] = textSet::hashOf(guessed.Values[uniques_[j]]);
  for (size_t k = 0; k < spares.size(); ++k) out[uniques_.size() + k] = textSet::hashOf(spares[k]);
}

void tableRun::bindSets() {
  setOf_.assign(entity.Fields.size(), nullptr);
  for (size_t u : uniques_) setOf_[u] = taken.setOf(entity.Fields[u].Name);
}

int tableRun::spareTriesWorthDrawing() {
  // The tries after the first fail about as often as the first, so two
  // cover most rows whose first try was taken.
  constexpr int kTries = 2;
  for (size_t u : uniques_) {
    if (fields_[u].bound) continue;
    // Values run short when the table takes a quarter of them or more.
    const askedDomain asked = domainOf(entity.Fields[u], fields_[u].request);
    if (asked.known && asked.domain.Size / 4 <= rows) return kTries;
  }
  return 0;
}

void tableRun::drawSpares(int tries) {
  spareTries_ = tries;
  spareFields_.clear();
  spareAt_.assign(entity.Fields.size(), std::string::npos);
  if (tries <= 0) return;
  for (size_t u : uniques_) {
    if (fields_[u].bound) continue;
    spareAt_[u] = spareFields_.size();
    spareFields_.push_back(u);
  }
}

bool tableRun::guessSpares(int64_t r, const dataset::Record& guessed, std::string& bytes, std::vector<uint32_t>& ends) {
  for (size_t u : spareFields_) {
    const bool absent = guessed.AbsentAt(static_cast<int64_t>(u));
    Request& request = fields_[u].request;
    // As uniqueValue's tries at the row's first attempt: the purpose is "value".
    request.At.Row = r;
    const std::string purpose = request.At.Purpose;
    for (int t = 1; t <= spareTries_; ++t) {
      if (!absent) {
        request.At.Purpose = purpose;
        request.At.Purpose += ":unique#";
        request.At.Purpose += std::to_string(t);
        if (auto s = fields_[u].draw->ProduceInto(request, spareText_); !s) {
          request.At.Purpose = purpose;
          return false;
        }
        bytes += spareText_;
      }
      ends.push_back(static_cast<uint32_t>(bytes.size()));
    }
    request.At.Purpose = purpose;
  }
  return true;
}

bool tableRun::claimGuess(std::span<const std::string_view> values, const char* absent, const uint64_t* hashes) {
  for (size_t j = 0; j < uniques_.size(); ++j) {
    const size_t u = uniques_[j];
    if (absent != nullptr && absent[u] != 0) continue;
    const std::string& name = entity.Fields[u].Name;
    if (hashes != nullptr ? !taken.claimIn(*setOf_[u], name, values[u], hashes[j]) : !taken.claim(name, values[u])) {
      taken.release();
      return false;
    }
  }
  if (key && !keyIsUnique_) {
    keyText_.clear();
    for (size_t slot : keySlots_) appendKeyPart(keyText_, values[slot]);
    if (!key->taken.insert(keyText_)) {
      taken.release();
      return false;
    }
  }
  taken.keep();
  return true;
}

}  // namespace vesk::generate

namespace vesk::generate {
namespace {

// Rows a worker guesses at a time, and chunks in flight per worker: memory
// stays flat whatever the row count.
constexpr int64_t kChunkRows = 512;
constexpr int kChunksPerWorker = 4;

// A range of rows guessed by one worker, handed to the writing thread whole.
// The values sit one after another in one text rather than in records of
// their own: the writing thread then reads the rows another core made as
// one stream instead of chasing a heap text per value, and no text made on
// one thread is freed on another.
struct chunk {
  int64_t first = 0;
  int64_t count = 0;
  size_t fields = 0;
  std::string bytes;           // every value of the rows, in row and field order
  std::vector<uint32_t> ends;  // per row and field: where its value ends in bytes
  std::vector<char> absent;    // per row and field: the value is absent
  std::vector<char> flagged;   // per row: the record carries absent flags
  std::vector<char> guessed;   // per row: the guess succeeded
  std::string texts;           // with a record maker: the written text of the guessed rows
  std::vector<size_t> textEnds;  // per row: where its text ends in texts
  size_t spareCount = 0;           // spares a row has, when the table draws them
  std::string spares;              // every row's spares, one after another
  std::vector<uint32_t> spareEnds;  // per row and spare: where it ends in spares
  std::vector<char> spared;         // per row: its spares were drawn
  size_t hashCount = 0;             // hashes a row has, when the table claims
  std::vector<uint64_t> hashes;     // per row: the hashes of its claims and spares
  bool ready = false;          // under the pipeline's lock

  void keep(size_t i, const dataset::Record& r) {
    for (size_t f = 0; f < fields; ++f) {
      bytes += r.Values[f];
      ends[i * fields + f] = static_cast<uint32_t>(bytes.size());
      absent[i * fields + f] = r.AbsentAt(static_cast<int64_t>(f)) ? 1 : 0;
    }
    flagged[i] = r.Absent.empty() ? 0 : 1;
  }

  // Row i's n texts of a buffer, each ending where ends says, as views.
  static void viewRow(std::string_view buffer, const std::vector<uint32_t>& ends, size_t i, size_t n,
                      std::vector<std::string_view>& out) {
    out.resize(n);
    size_t at = i == 0 ? 0 : ends[i * n - 1];
    for (size_t k = 0; k < n; ++k) {
      const size_t end = ends[i * n + k];
      out[k] = buffer.substr(at, end - at);
      at = end;
    }
  }

  // The values of row i as views into bytes.
  void view(size_t i, std::vector<std::string_view>& out) const { viewRow(bytes, ends, i, fields, out); }

  // Row i's absent flags, one a field; null when none of its values is absent.
  const char* absentOf(size_t i) const { return flagged[i] ? absent.data() + i * fields : nullptr; }

  // The hashes of row i's claims; null when the table has none.
  const uint64_t* hashOf(size_t i) const { return hashCount == 0 ? nullptr : hashes.data() + i * hashCount; }

  // The spares of row i as views into spares.
  void viewSpares(size_t i, std::vector<std::string_view>& out) const {
    viewRow(spares, spareEnds, i, spareCount, out);
  }

  void unpack(size_t i, dataset::Record& r) const {
    r.Values.resize(fields);
    size_t at = i == 0 ? 0 : ends[i * fields - 1];
    for (size_t f = 0; f < fields; ++f) {
      const size_t end = ends[i * fields + f];
      r.Values[f].assign(bytes, at, end - at);
      at = end;
    }
    r.Absent.clear();
    if (flagged[i]) {
      r.Absent.resize(fields);
      for (size_t f = 0; f < fields; ++f) r.Absent[f] = absent[i * fields + f] != 0;
    }
  }
};

// The rows of one table guessed on several threads and settled on the
// caller's: claims, the halt and the writer in row order, so the rows are
// those of one thread. A row whose guess failed or whose unique value or key
// an earlier row took is drawn again in order by the caller's own table run.
class pipeline {
 public:
  // With makers, the workers also make the text the writer gives each row,
  // so the writing thread only copies it out; values are then kept only
  // when the claims read them.
  pipeline(int64_t rows, size_t workers, size_t fields, bool texts, bool values, bool keeps,
           const dataset::Ownership* owner, size_t spares, size_t hashes)
      : owner_(owner),
        rows_(rows),
        chunks_((rows + kChunkRows - 1) / kChunkRows),
        ring_(workers * kChunksPerWorker),
        texts_(texts),
        keeps_(texts && keeps),
        values_(values || !texts || keeps_) {
    for (auto& c : ring_) {
      c.fields = fields;
      c.spareCount = values_ ? spares : 0;
      c.hashCount = values_ ? hashes : 0;
    }
  }

  // A worker: takes the next chunk while one is left and its slot is free.
  void work(tableRun& run, dataset::RecordText* maker) {
    dataset::Record record;  // the worker's own, reused from row to row
    for (;;) {
      int64_t c = 0;
      {
        std::unique_lock lock(mu_);
        freed_.wait(lock, [&] { return quit_ || next_ >= chunks_ || next_ < consumed_ + ringSize(); });
        if (quit_ || next_ >= chunks_) return;
        c = next_++;
      }
      guess(run, c, record, maker);
    }
  }

  // The caller's side: every row in order.
  fault::Status settle(tableRun& run, const dataset::Table& planned, Writer& writer, Halt& stop) {
    const bool child = !planned.Parent.empty();
    dataset::Record record;  // the caller's own, reused from row to row
    const bool prefetch = values_ && run.claims();
    constexpr int64_t kAhead = 8;
    std::vector<std::string_view> views, ahead, aheadSpares, spares;
    for (int64_t c = 0; c < chunks_; ++c) {
      chunk& slot = ring_[static_cast<size_t>(c) % ring_.size()];
      {
        // The caller's thread only waits here. Guessing a chunk itself
        // would stall the writing for a whole chunk while the ready ones
        // pile up behind it and the workers stop at a full ring: with many
        // cores it made more threads slower than fewer.
        std::unique_lock lock(mu_);
        filled_.wait(lock, [&] { return slot.ready; });
      }
      // Rows whose made text is kept go out together, as one run of text.
      size_t from = 0, to = 0;
      int64_t pending = 0;
      auto flush = [&]() -> fault::Status {
        if (pending == 0) return {};
        auto s = writer.WriteTexts(std::string_view(slot.texts).substr(from, to - from), pending);
        pending = 0;
        return s;
      };
      for (int64_t i = 0; i < slot.count; ++i) {
        const int64_t r = slot.first + i;
        const auto at = static_cast<size_t>(i);
        if (auto s = stop.Stopped(); !s) return s;
        // The sets of claims outgrow the caches: what a row a few ahead
        // will look up is fetched while this one is claimed.
        if (prefetch && i + kAhead < slot.count && slot.guessed[at + kAhead]) {
          slot.view(at + kAhead, ahead);
          aheadSpares.clear();
          if (slot.spareCount > 0 && slot.spared[at + kAhead]) slot.viewSpares(at + kAhead, aheadSpares);
          run.prefetchClaims(ahead, aheadSpares, slot.hashOf(at + kAhead));
        }
        bool kept = false;
        if (slot.guessed[at]) {
          if (values_) slot.view(at, views);
          kept = run.claimGuess(views, slot.absentOf(at), slot.hashOf(at));
        }
        // The row's values are copied out only where something reads them:
        // the writer, a parent's keys, or the row drawn again.
        if (slot.guessed[at] && values_ && (!kept || !texts_ || keeps_)) {
          slot.unpack(at, record);
        } else if (!values_) {
          record.Values.clear();
          record.Absent.clear();
        }
        if (kept && texts_) {
          if (keeps_) writer.Keep(record);
          const size_t start = at == 0 ? 0 : slot.textEnds[at - 1];
          if (pending == 0) from = start;
          to = slot.textEnds[at];
          ++pending;
          continue;
        }
        if (auto s = flush(); !s) return s;
        if (!kept) {
          // A guess whose claims failed still holds every value no claim
          // changes; a failed guess holds nothing.
          const bool afterGuess = slot.guessed[at] && values_;
          if (afterGuess && slot.spareCount > 0 && slot.spared[at]) {
            slot.viewSpares(at, spares);
            run.useSpares(spares);
          }
          auto s = afterGuess ? run.rowAfterGuess(r, record) : run.row(r, record);
          run.useSpares({});
          if (!s) return s;
        }
        record.Parent = child ? planned.Ownership.ParentOf(r) : dataset::NoParent;
        if (auto s = writer.Write(record); !s) return s;
      }
      if (auto s = flush(); !s) return s;
      {
        std::lock_guard lock(mu_);
        slot.ready = false;
        ++consumed_;
      }
      // One slot came free, so one worker can go on.
      freed_.notify_one();
    }
    return {};
  }

  // Guesses the rows of chunk c into its slot, which is free.
  void guess(tableRun& run, int64_t c, dataset::Record& record, dataset::RecordText* maker) {
    chunk& slot = ring_[static_cast<size_t>(c) % ring_.size()];
    slot.first = c * kChunkRows;
    slot.count = std::min(kChunkRows, rows_ - slot.first);
    const auto n = static_cast<size_t>(slot.count);
    slot.bytes.clear();
    slot.ends.assign(n * slot.fields, 0);
    slot.absent.assign(n * slot.fields, 0);
    slot.flagged.assign(n, 0);
    slot.guessed.assign(n, 0);
    slot.texts.clear();
    slot.textEnds.assign(n, 0);
    slot.spares.clear();
    slot.spareEnds.clear();
    slot.spared.assign(n, 0);
    slot.hashes.assign(n * slot.hashCount, 0);
    std::vector<std::string_view> spares;
    for (size_t i = 0; i < n; ++i) {
      if (quit_.load(std::memory_order_relaxed)) break;
      const bool ok = run.guessRow(slot.first + static_cast<int64_t>(i), record);
      if (slot.spareCount > 0) {
        bool spared = false;
        if (ok) {
          try {
            spared = run.guessSpares(slot.first + static_cast<int64_t>(i), record, slot.spares, slot.spareEnds);
          } catch (...) {
            // The writing thread draws the tries itself, and meets the fault there.
          }
        }
        // Every row keeps its count of spares, so the offsets stay in order.
        slot.spareEnds.resize((i + 1) * slot.spareCount, static_cast<uint32_t>(slot.spares.size()));
        slot.spared[i] = spared ? 1 : 0;
      }
      if (ok && slot.hashCount > 0) {
        spares.clear();
        if (slot.spared[i]) slot.viewSpares(i, spares);
        run.claimHashes(record, spares, slot.hashes.data() + i * slot.hashCount);
      }
      // A failed guess keeps an empty row, so the offsets stay in order.
      if (ok && values_) {
        slot.keep(i, record);
      } else if (values_) {
        for (size_t f = 0; f < slot.fields; ++f) slot.ends[i * slot.fields + f] = static_cast<uint32_t>(slot.bytes.size());
      }
      if (ok && maker != nullptr) {
        // A child's text holds its parent's key.
        record.Parent = owner_ != nullptr ? owner_->ParentOf(slot.first + static_cast<int64_t>(i)) : dataset::NoParent;
        maker->Append(slot.texts, record);
      }
      slot.textEnds[i] = slot.texts.size();
      slot.guessed[i] = ok ? 1 : 0;
    }
    {
      std::lock_guard lock(mu_);
      slot.ready = true;
    }
    filled_.notify_one();  // only the writing thread waits for a chunk
  }

  void stop() {
    {
      std::lock_guard lock(mu_);
      quit_ = true;
    }
    freed_.notify_all();
  }

 private:
  int64_t ringSize() const { return static_cast<int64_t>(ring_.size()); }

  const dataset::Ownership* owner_;  // a child table's; null for a table with no parent
  const int64_t rows_;
  const int64_t chunks_;
  std::vector<chunk> ring_;
  std::mutex mu_;
  std::condition_variable filled_, freed_;
  int64_t next_ = 0;      // the next chunk to guess
  int64_t consumed_ = 0;  // chunks written
  std::atomic<bool> quit_{false};
  const bool texts_;   // the workers make each row's text
  const bool keeps_;   // the writer keeps something of each record it is given as text
  const bool values_;  // the chunks keep each row's values
};

fault::Status drawnInOrder(tableRun& run, const dataset::Table& planned, Writer& writer, Halt& stop) {
  const bool child = !planned.Parent.empty();
  dataset::Record record;
  for (int64_t r = 0; r < planned.Rows; ++r) {
    if (auto s = stop.Stopped(); !s) return s;
    if (auto s = run.row(r, record); !s) return s;
    record.Parent = child ? planned.Ownership.ParentOf(r) : dataset::NoParent;
    if (auto s = writer.Write(record); !s) return s;
  }
  return {};
}

fault::Status drawnOnThreads(tableRun& run, const dataset::Table& planned, const recipe::Entity& entity,
                             const Values& values, const seed::Source& source, Writer& writer, Halt& stop,
                             int threads) {
  // Each worker guesses with a table run of its own: its field values and
  // caches are its own, and it never touches the claims. The caller's thread
  // settles and writes, which takes a small part of a core, so there is a
  // worker for every core.
  std::vector<tableRun> guessers;
  for (int t = 0; t < threads; ++t) {
    auto g = newTableRun(planned, entity, values, source);
    if (!g) return fault::Fail(std::move(g.error()));
    guessers.push_back(std::move(*g));
  }
  // A maker per worker, when the writer can take rows as made text.
  std::vector<std::unique_ptr<dataset::RecordText>> makers;
  for (size_t t = 0; t < guessers.size(); ++t) {
    auto m = writer.Texts();
    if (!m) {
      makers.clear();
      break;
    }
    makers.push_back(std::move(m));
  }
  const bool texts = !makers.empty();
  const int spareTries = run.spareTriesWorthDrawing();
  run.drawSpares(spareTries);
  for (auto& g : guessers) g.drawSpares(spareTries);
  run.bindSets();
  pipeline line(planned.Rows, guessers.size(), entity.Fields.size(), texts, run.claims(), texts && writer.Keeps(),
                planned.Parent.empty() ? nullptr : &planned.Ownership, run.spareCount(), run.hashCount());
  std::vector<std::thread> workers;
  workers.reserve(guessers.size());
  for (size_t t = 0; t < guessers.size(); ++t) {
    dataset::RecordText* maker = texts ? makers[t].get() : nullptr;
    workers.emplace_back([&line, &g = guessers[t], maker] { line.work(g, maker); });
  }
  fault::Status got = line.settle(run, planned, writer, stop);
  line.stop();
  for (auto& w : workers) w.join();
  return got;
}

}  // namespace

fault::Status writeTable(const dataset::Table& planned, const recipe::Entity& entity, const Values& values,
                         Writer& writer, const seed::Source& source, Halt& stop, int threads) {
  if (auto s = writer.Begin(planned); !s) return s;
  auto run = newTableRun(planned, entity, values, source);
  if (!run) return fault::Fail(std::move(run.error()));
  fault::Status drawn;
  if (threads > 1 && planned.Rows > kChunkRows && run->guessable()) {
    drawn = drawnOnThreads(*run, planned, entity, values, source, writer, stop, threads);
  } else {
    drawn = drawnInOrder(*run, planned, writer, stop);
  }
  if (!drawn) return drawn;
  return writer.End(planned);
}

fault::Status RunOn(const Plan& plan, const recipe::Recipe& rec, const Values& values, Writer& writer, Halt& stop,
                    int threads) {
  const seed::Source source(rec.Seed);
  for (const auto& table : plan.Entities) {
    if (auto s = stop.Stopped(); !s) return s;
    const recipe::Entity* entity = rec.Entity(table.Entity);
    if (entity == nullptr) {
      return fault::Fail(
          fault::New(fault::Kind::Runtime, "the plan names an entity the recipe does not have: " + table.Entity));
    }
    if (auto s = writeTable(table, *entity, values, writer, source, stop, threads); !s) return s;
  }
  return writer.Finish();
}

fault::Status Run(const Plan& plan, const recipe::Recipe& rec, const Values& values, Writer& writer, Halt& stop) {
  return RunOn(plan, rec, values, writer, stop, Cores());
}

}  // namespace vesk::generate
