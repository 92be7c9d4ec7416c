/*
 * Judges how an application reacted to a deliberately damaged dataset by putting its response rows
 * beside the defects a manifest says were applied. Two routes lead to the same report. The
 * whole-record route files rows by place in Placing, then judges the defects, adds shortfalls,
 * states limits and sorts the findings. The streamed route takes defects, Seal, rows and Done, in
 * that order, and replaces most of the stored rows with bits. Both share datasetOf, boundOf,
 * judge, addShort, limitsOf and inOrder, so a change of rule or wording belongs there, or the two
 * reports drift apart.
 */
#include "internal/app/verify/verify.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>
#include <set>

#include "internal/text/text.h"
#include "internal/version/version.h"

namespace vesk::verify {

namespace {

constexpr std::string_view kSpeaks = "0.2";  // both formats

std::string RowsSaid(int64_t n) { return n == 1 ? "1 row" : std::to_string(n) + " rows"; }

// names: the entities the defects name, which count only when the envelope
// lists none.
dataset datasetOf(const manifest::Run& run, const std::set<std::string>& names) {
  dataset d;
  d.total = run.RowsTotal;
  if (!run.Entities.empty()) {
    d.tables = run.Entities;
    d.counted = true;
  } else {
    // With no name or a single one, the rows can only belong to one table, so that table takes the
    // whole RowsTotal and counts as known. No names and 10 rows give one table "" of 10 rows.
    if (names.size() <= 1) {
      d.tables.push_back({names.empty() ? std::string() : *names.begin(), run.RowsTotal});
      d.counted = true;
      // A place with a row and no entity gives the empty name, which names
      // no entity either.
      d.unnamed = names.empty() || *names.begin() == "";
    } else {
      // Several names without listed counts leave counted false. The 0 is a filler, not a row
      // count, so code must check counted before it reads Rows; boundOf falls back to the total
      // for such tables.
      for (const auto& n : names) d.tables.push_back({n, 0});
    }
  }
  // Filled once the table list is final, because the index stored here is used to look up tables,
  // row bases and report order.
  for (size_t i = 0; i < d.tables.size(); ++i) d.order[d.tables[i].Name] = i;
  return d;
}

// The last row a response may answer in the table.
int64_t boundOf(const dataset& d, size_t table) { return d.counted && d.several() ? d.tables[table].Rows : d.total; }

std::vector<std::string> NamesOf(const dataset& d) {
  std::vector<std::string> names;
  names.reserve(d.tables.size());
  for (const auto& t : d.tables) names.push_back(t.Name);
  return names;
}

// Files every row that cannot be placed; gives the placed answers.
class Placing {
 public:
  explicit Placing(const dataset& d) : d_(d), names_(NamesOf(d)) {}

  // The first answer to a place wins. A second one is filed as a refusal and leaves the stored
  // index alone. The index must refer to the same rows vector on each call, since earlier rows are
  // read back through it.
  void Place(const std::vector<response::Row>& rows, size_t index) {
    const response::Row& row = rows[index];
    const auto at = locate(row);
    // The refusal has already been filed by locate, so there is nothing to add here.
    if (!at) return;
    // Recorded before the duplicate check, so two rows with the same number but different entities
    // still give Done two names to report.
    if (!row.Entity.empty()) named_.insert(row.Entity.str());
    const auto held = answers.find(*at);
    if (held == answers.end()) {
      answers.emplace(*at, index);
      return;
    }
    const response::Row& first = rows[held->second];
    // Only possible when the manifest names no entity; refused below.
    if (!first.Entity.empty() && !row.Entity.empty() && first.Entity != row.Entity) return;
    const std::string where = d_.several() ? at->Entity : "the dataset";
    // True when exactly one of the two answers names its entity. This arises with a sole table,
    // where both forms land on the same place; with several tables locate has already refused the
    // row without an entity.
    const std::string how =
        first.Entity.empty() != row.Entity.empty() ? ", once with the entity named and once without it" : "";
    refused_.Add({"is answered twice in " + where + how, "are answered twice in " + where + how}, at->Number);
  }

  // Call after the last Place. Refusals are gathered and reported together in one error, so the
  // reader of the message sees the problems of the whole record and not just the first.
  fault::Status Done() {
    // An unnamed dataset accepts whatever entity a row names, provided the rows agree. This can
    // only be decided once the rows have been seen, and it belongs to no single row, hence the
    // number 0.
    if (d_.unnamed && named_.size() >= 2) {
      const std::vector<std::string> names(named_.begin(), named_.end());
      refused_.Add({"the record names " + std::to_string(names.size()) + " entities, " + fault::Listed(names) +
                        ", and the dataset is one table",
                    ""},
                   0);
    }
    if (refused_.empty()) return {};
    return fault::Fail(
        fault::New(fault::Kind::Config,
                   "the response record cannot be put beside this manifest: " + fault::Sentences(refused_.Said()))
            .DoInstead("number the rows of each entity from one, the first record after the header being one, and "
                       "name the entity of every row when the dataset has more than one"));
  }

  // Values are positions in the record's rows. They stay right after the rows are moved into the
  // report, as long as nobody reorders or removes rows in between.
  std::map<response::Place, size_t> answers;

 private:
  // Gives the place of a row, or files a refusal and gives nothing. It must agree with
  // dataset::key: a sole table files rows under its own name, whether or not the row names an
  // entity, so that defects and answers meet at the same key.
  std::optional<response::Place> locate(const response::Row& row) {
    const int64_t n = row.Number;
    const auto unlisted = [&](const std::string& lists) {
      const std::string tail = "the entity " + text::Quote(row.Entity) + ", which the manifest does not list. It lists " + lists;
      refused_.Add({"names " + tail, "name " + tail}, n);
    };
    response::Place at;
    size_t table = 0;
    if (!d_.several()) {
      // A row without an entity is fine for a sole table. When the manifest names no entity there
      // is nothing to check against, and Done compares the rows' names with one another instead.
      if (!d_.unnamed && !row.Entity.empty() && row.Entity != d_.tables[0].Name) {
        unlisted(d_.tables[0].Name);
        return std::nullopt;
      }
      at = {d_.tables[0].Name, n};
    } else {
      if (row.Entity.empty()) {
        const std::string tail = "no entity, and the dataset has " + std::to_string(d_.tables.size()) + ", " +
                                 fault::Listed(names_);
        refused_.Add({"names " + tail, "name " + tail}, n);
        return std::nullopt;
      }
      const auto it = d_.order.find(row.Entity.view());
      if (it == d_.order.end()) {
        unlisted(fault::Listed(names_));
        return std::nullopt;
      }
      table = it->second;
      at = {row.Entity.str(), n};
    }

    // With counted tables a of 3 rows and b of 5, row 4 of a is refused. Without counts the bound
    // is the total, 8, so row 6 of a passes, because the manifest cannot show that it is wrong.
    const int64_t bound = boundOf(d_, table);
    std::string said;
    if (d_.counted && d_.several()) {
      said = d_.tables[table].Name + ", which has " + RowsSaid(bound);
    } else if (d_.counted) {
      said = "the dataset, which has " + RowsSaid(bound);
    } else {
      said = "the dataset, which has " + RowsSaid(bound) +
             " across its entities, and the manifest does not say how many each one had";
    }
    if (n > bound) {
      refused_.Add({"is past the end of " + said, "are past the end of " + said}, n);
      return std::nullopt;
    }
    return at;
  }

  // A reference, not a copy: the dataset must outlive this object and stay unchanged while rows
  // are placed.
  const dataset& d_;
  std::vector<std::string> names_;
  std::set<std::string> named_;
  fault::Grouped refused_;
};

std::string refusedWith(const response::Row& answer) {
  if (!answer.Code.empty()) return "the application answered " + answer.Code;
  if (!answer.Message.empty()) return "the application said: " + answer.Message;
  return "the response record does not say why";
}

// An applied defect as judging reads it.
struct judged {
  // The text members are views into the manifest's defect or into the streamed words and entries.
  // A judged is meant for the length of one callback; whatever must last is copied by FindingOf.
  std::string_view entity;
  int64_t row = 0;
  std::string_view field, mutator, confidence, expectation;
  bool hasValueAfter = false;
  std::string_view valueAfter;
};

judged judgedOf(const manifest::Defect& d) {
  return {d.Location.Entity, d.Location.Row, d.Location.Field, d.Mutator, d.Confidence, d.Expectation, d.HasValueAfter,
          d.ValueAfter};
}

// Words an accepted value that should have been refused. Without a value after the mutation there
// is nothing to compare with, so the text claims no more than that the value was taken; an unknown
// stored value is said to be unsettled and not guessed at.
std::string whatIsHeld(const judged& d, const response::Row& answer) {
  if (!d.hasValueAfter) return "the value was taken";
  const auto [known, changed] = answer.Changed(d.field, d.valueAfter);
  if (!known) {
    return "the value was taken. The response record does not say what is held now, so whether it survived as sent "
           "or was quietly changed is not settled here";
  }
  if (!changed) return "the value was taken and is held exactly as sent";
  return "the value was taken and what is held now is not what was sent, so it was not refused and not kept either";
}

Finding FindingOf(const judged& d, std::string_view kind, std::string detail) {
  return Finding{std::string(kind),        std::string(d.entity),     d.row, std::string(d.field),
                 std::string(d.mutator),   std::string(d.confidence), std::move(detail)};
}

// One defect adds at most one finding or one unsettled entry. An expectation other than the three
// handled here adds nothing, though the callers have already counted the defect as compared.
void judge(const judged& d, const response::Row& answer, Report& r) {
  if (d.expectation == "rejection") {
    if (answer.Verdict == response::kAccepted) r.Findings.push_back(FindingOf(d, kAcceptedNotRejected, whatIsHeld(d, answer)));
  } else if (d.expectation == "acceptance") {
    if (answer.Verdict == response::kRejected) r.Findings.push_back(FindingOf(d, kRejectedNotAccepted, refusedWith(answer)));
  } else if (d.expectation == "warning") {
    if (answer.Verdict == response::kRejected) {
      r.Findings.push_back(FindingOf(
          d, kRejectedNotAccepted,
          "the manifest expected this to be taken and marked, and it was refused. " + refusedWith(answer)));
      return;
    }
    // A response that does not say whether it marked the row proves neither a mark nor silence, so
    // the defect goes to Unsettled and cannot make the report fail.
    const auto [known, marked] = answer.Marked();
    if (!known) {
      r.Unsettled.push_back({std::string(d.entity), d.row, std::string(d.field), std::string(d.mutator),
                             "the manifest expected a mark and the response record does not say whether anything was "
                             "marked. Add warnings to the row, even as an empty list, to settle it"});
    } else if (!marked) {
      r.Findings.push_back(FindingOf(d, kSilence, "the value was taken and nothing was said about it"));
    }
  }
}

constexpr std::string_view kSaysNothing =
    "the response record says nothing about this row, so the application neither took it nor refused it";

// The spans of 1..total missing from the answered numbers.
std::vector<Span> gaps(int64_t total, std::vector<int64_t> answered) {
  // Walks the sorted numbers with next as the first row not yet accounted for. For total 10 and
  // answers 2, 3, 7: 2 gives span 1-1, 3 gives none, 7 gives 4-6, and the tail gives 8-10.
  std::sort(answered.begin(), answered.end());
  std::vector<Span> out;
  int64_t next = 1;
  for (const int64_t n : answered) {
    // Skips repeats and numbers outside 1 to total. Without the first test a repeated number would
    // move next backwards, or a number below 1 would do the same.
    if (n < next || n > total) continue;
    if (n > next) out.push_back({next, n - 1});
    next = n + 1;
  }
  if (next <= total) out.push_back({next, total});
  return out;
}

void addShort(Report& r, const std::string& entity, int64_t total, int64_t answered, const std::vector<Span>& spans) {
  // A full or empty table adds no finding, so callers may pass totals unchecked.
  if (total <= 0 || answered >= total) return;
  const int64_t missing = total - answered;
  // Adds up over the tables, since this runs once for each table that falls short. A total of 10
  // with 3 answers adds 7.
  r.NeverReacted += missing;
  std::string detail = "the dataset had " + std::to_string(total) + (total == 1 ? " record" : " records");
  if (!entity.empty()) detail += " of " + entity;
  detail += " and the response record answers for " + std::to_string(answered) + ", so " + std::to_string(missing) +
            (missing == 1 ? " was" : " were") + " never reacted to";
  if (const std::string said = Said(spans, shownInSentence, english); !said.empty()) detail += ": " + said;
  // Row 0 marks a shortfall and makes inOrder put it before the defects of its entity. The "hard"
  // confidence means that one missing record is enough for Failed to be true.
  r.Findings.push_back(Finding{std::string(kIncomplete), entity, 0, "", "", "hard", std::move(detail)});
}

void addShortfall(Report& r, const dataset& d, const std::map<response::Place, size_t>& answers) {
  // Without counts per entity the missing rows cannot be assigned to a table, so there is one
  // shortfall for the whole dataset, with no spans, and Unanswered stays empty.
  if (!d.counted) {
    addShort(r, "", d.total, static_cast<int64_t>(answers.size()), {});
    return;
  }
  for (const auto& t : d.tables) {
    if (t.Rows <= 0) continue;
    std::vector<int64_t> numbers;
    // Reads one entity's stretch of the map. This relies on places being ordered by entity first
    // and number second; another ordering would end the loop early or miss rows.
    for (auto it = answers.lower_bound(response::Place{t.Name, INT64_MIN});
         it != answers.end() && it->first.Entity == t.Name; ++it) {
      numbers.push_back(it->first.Number);
    }
    // Taken before numbers is moved into gaps, which leaves the vector without a dependable size.
    const auto answered = static_cast<int64_t>(numbers.size());
    if (answered >= t.Rows) continue;
    const std::string entity = d.several() ? t.Name : "";
    auto spans = gaps(t.Rows, std::move(numbers));
    r.Unanswered.push_back({entity, spans});
    addShort(r, entity, t.Rows, answered, spans);
  }
}

std::string newerThanThisBuild(std::string_view document, std::string_view version) {
  return "the " + std::string(document) + " is written to version " + fault::Shorten(version) +
         " of its format and this build speaks " + std::string(kSpeaks) +
         ", so it is read as far as this build understands it and anything the newer version added is not part of "
         "this comparison";
}

// What the limits rest on.
struct facts {
  // Both routes fill this struct by position. The flags are neighbouring bools, so reordering them
  // or adding one in the middle still compiles while the limits come out wrong; change both
  // callers together.
  std::string_view manifestVersion, responseVersion;
  bool rows = false;     // the response has a row
  bool stored = false;   // some row says what it stores
  bool warned = false;   // some row says what it marked
  bool rowsTotal = false;
};

std::vector<std::string> limitsOf(const facts& f, const dataset& d) {
  std::vector<std::string> out;
  // A later format version is not an error. The comparison goes ahead and the report carries a
  // sentence about what it may have left out.
  if (version::Compatibility(kSpeaks, f.manifestVersion) == version::Reading::Later) {
    out.push_back(newerThanThisBuild("manifest", f.manifestVersion));
  }
  if (version::Compatibility(kSpeaks, f.responseVersion) == version::Reading::Later) {
    out.push_back(newerThanThisBuild("response record", f.responseVersion));
  }
  if (!d.counted) {
    out.push_back(
        "the manifest does not say how many rows each entity had, which a manifest written to 0.1 never did, so a row "
        "past the end of its entity and the records that went missing are counted against the dataset as a whole");
  }
  // Skipped for a response without rows, where "no row says" would hold trivially and tell the
  // reader nothing about the application.
  if (f.rows) {
    if (!f.stored) {
      out.push_back(
          "no row says what the application holds now, so a value taken as sent and a value quietly changed on the way "
          "in look the same here");
    }
    if (!f.warned) {
      out.push_back("no row says whether anything was marked, so an entry expecting a mark cannot be settled");
    }
  }
  if (!f.rowsTotal) {
    out.push_back(
        "the response record does not say how many rows it was given, so the count of records that went missing rests "
        "on the manifest alone");
  }
  return out;
}

// Shortfall findings come before the defect findings of their entity.
void inOrder(Report& r, const dataset& d) {
  // An entity that is not among the tables sorts with the first one. This covers the shortfall of
  // the whole dataset, whose entity is empty: with row 0 it comes to the front of the report.
  const auto position = [&](const Finding& f) {
    const auto it = d.order.find(f.Entity);
    return it == d.order.end() ? size_t{0} : it->second;
  };
  // Has to be stable: several defects can share an entity and row, and they then keep the manifest
  // order in which they were judged.
  std::stable_sort(r.Findings.begin(), r.Findings.end(), [&](const Finding& a, const Finding& b) {
    const size_t pa = position(a), pb = position(b);
    if (pa != pb) return pa < pb;
    return a.Row < b.Row;
  });
}

}  // namespace

std::string Span::String() const {
  if (From == To) return std::to_string(From);
  return std::to_string(From) + "-" + std::to_string(To);
}

// A sole table ignores the entity passed in, matching how locate files answers. Defect ("a", 3) in
// an unnamed dataset becomes ("", 3), where a row 3 with or without an entity is found.
response::Place dataset::key(const std::string& entity, int64_t row) const {
  if (several() || tables.empty()) return {entity, row};
  return {tables[0].Name, row};
}

// Unsettled defects do not count here; a report with no findings has not failed.
bool Report::Failed() const {
  return std::any_of(Findings.begin(), Findings.end(), [](const Finding& f) { return f.Hard(); });
}

std::optional<response::Row> Report::Answer(const manifest::Defect& defect) const {
  const response::Row* at = Answered(defect.Location.Entity, defect.Location.Row);
  if (at == nullptr) return std::nullopt;
  return *at;
}

// The pointer leads into this report's rows, so it must not be used after the report is gone. A
// report made by Streamed::Done holds no answers and gives null; ask the Streamed object instead.
const response::Row* Report::Answered(std::string_view entity, int64_t row) const {
  const auto it = answers.find(tables.key(std::string(entity), row));
  if (it == answers.end()) return nullptr;
  return &rows[it->second];
}

// The comparison of a whole record with the applied defects that `each`
// hands over in the manifest's order (each(fn) calls fn with every one).
struct comparing {
  template <class Each>
  static fault::Result<Report> with(dataset tables, std::string_view manifestVersion, response::Record actual,
                                    const Each& each) {
    Report r;
    r.tables = std::move(tables);
    const dataset& d = r.tables;

    // Placing comes before judging, so a record with a misplaced or repeated row ends in an error
    // and yields no partial report.
    Placing placing(d);
    for (size_t i = 0; i < actual.Rows.size(); ++i) placing.Place(actual.Rows, i);
    if (auto ok = placing.Done(); !ok) return fault::Fail(ok.error());
    r.answers = std::move(placing.answers);

    r.Entities = NamesOf(d);
    std::set<response::Place> missing;
    each([&](const judged& j) {
      ++r.Compared;
      const response::Place at = d.key(std::string(j.entity), j.row);
      if (const auto it = r.answers.find(at); it != r.answers.end()) {
        judge(j, actual.Rows[it->second], r);
      } else if (missing.insert(at).second) {
        r.Findings.push_back(FindingOf(j, kIncomplete, std::string(kSaysNothing)));
      }
    });
    addShortfall(r, d, r.answers);
    const auto has = [&](auto flag) { return std::any_of(actual.Rows.begin(), actual.Rows.end(), flag); };
    r.Limits = limitsOf({manifestVersion, actual.SpecVersion, !actual.Rows.empty(),
                         has([](const response::Row& row) { return row.HasStored; }),
                         has([](const response::Row& row) { return row.HasWarnings; }), actual.HasRowsTotal},
                        d);
    // Moved only now, because judging and the limits above still read actual.Rows. The indexes in
    // answers stay valid, as a move keeps the order.
    r.rows = std::move(actual.Rows);
    inOrder(r, d);
    return r;
  }
};

fault::Result<Report> Compare(const manifest::Manifest& promised, response::Record actual) {
  const std::vector<manifest::Defect>& defects = promised.Entries();
  std::set<std::string> names;
  // Names come from the defects that were not applied as well, since they too show which entities
  // the dataset has. The Applied test further down limits only what is judged.
  if (promised.Envelope().Entities.empty()) {
    for (const auto& defect : defects) defect.NameEntities(names);
  }
  return comparing::with(datasetOf(promised.Envelope(), names), promised.SpecVersion(), std::move(actual),
                         [&](const auto& fn) {
                           for (const auto& defect : defects) {
                             if (defect.Applied) fn(judgedOf(defect));
                           }
                         });
}

// Stores each distinct text once and gives its index in words_. Entities, fields and mutators
// repeat over many defects, so an entry holds small numbers instead of strings. Ids stay valid
// because words_ only grows.
uint32_t Streamed::word(std::string_view w) {
  const auto it = wordIDs_.find(w);
  if (it != wordIDs_.end()) return it->second;
  const auto id = static_cast<uint32_t>(words_.size());
  words_.emplace_back(w);
  wordIDs_.emplace(std::string(w), id);
  return id;
}

void Streamed::Add(const manifest::Defect& d) {
  if (gaveUp_) return;
  // Comes before the Applied test so that Seal sees the same names as the whole-record Compare
  // does; otherwise the two could disagree on the number of tables.
  d.NameEntities(names_);
  if (!d.Applied) return;
  entries_.push_back({word(d.Location.Entity), word(d.Location.Field), word(d.Mutator), word(d.Confidence),
                      word(d.Expectation), d.Location.Row, d.HasValueAfter, d.HasValueAfter ? d.ValueAfter : ""});
}

// Bits for every row of every table; a dataset larger than this is left to
// the whole records.
constexpr uint64_t kMostRowBits = uint64_t{1} << 28;

// The memory comes from calloc in assign, so it must go back through free; the default deleter
// would use delete[], which is undefined for it.
void Streamed::rowBits::freeing::operator()(uint64_t* p) const { std::free(p); }

void Streamed::rowBits::assign(size_t words) {
  // calloc's fresh pages read as zero without being touched.
  words_.reset(static_cast<uint64_t*>(std::calloc(words, sizeof(uint64_t))));
  // calloc may return null for a size of zero, and that is not a failure.
  if (!words_ && words > 0) throw std::bad_alloc();
  size_ = words;
}

Streamed::rowBits::rowBits(const rowBits& o) { *this = o; }

Streamed::rowBits& Streamed::rowBits::operator=(const rowBits& o) {
  // Assigning to itself must stop here, since assign would release the words before they were
  // copied.
  if (this == &o) return *this;
  assign(o.size_);
  // Only the words with a bit set are written, so the copy stays untouched
  // where the original is.
  for (size_t i = 0; i < o.size_; ++i) {
    if (o.words_[i] != 0) words_[i] = o.words_[i];
  }
  return *this;
}

uint64_t Streamed::rowBits::next(uint64_t at, uint64_t end, bool set) const {
  if (at >= end) return end;
  // Looking for a clear bit is turned into looking for a set one by inverting each word, so one
  // loop serves both searches.
  const uint64_t flip = set ? 0 : ~uint64_t{0};
  size_t w = static_cast<size_t>(at >> 6);
  // The mask drops the bits before at. For at 70 this is word 1 with bits 0 to 5 cleared; a hit at
  // bit 9 gives place 64 + 9 = 73. The clamp to end below covers a hit later in the last word.
  uint64_t word = (words_[w] ^ flip) & (~uint64_t{0} << (at & 63));
  for (;;) {
    if (word != 0) return std::min<uint64_t>((static_cast<uint64_t>(w) << 6) + std::countr_zero(word), end);
    ++w;
    // Tested before the next word is read, which keeps the scan from reading past the word that
    // holds the last place.
    if ((static_cast<uint64_t>(w) << 6) >= end) return end;
    word = words_[w] ^ flip;
  }
}

// Lays the tables end to end in one run of bits. Each gets a spare bit for row 0, so a row number
// is its own offset. Tables of 3 and 5 rows have bases 0 and 4, use 10 bits, and put row 2 of the
// second at place 6.
bool Streamed::Seal(const manifest::Run& run, std::string specVersion) {
  if (gaveUp_) return false;
  tables_ = datasetOf(run, names_);
  specVersion_ = std::move(specVersion);
  uint64_t bits = 0;
  for (size_t t = 0; t < tables_.tables.size(); ++t) {
    base_.push_back(bits);
    const int64_t bound = std::max<int64_t>(boundOf(tables_, t), 0);
    // Compares with the room left instead of adding first, so a huge claimed count cannot
    // overflow. bits never exceeds the limit, so the subtraction cannot wrap. The dataset and
    // version are already stored, which is what lets Compare still work after giving up here.
    if (static_cast<uint64_t>(bound) >= kMostRowBits - bits) {
      gaveUp_ = true;
      return false;
    }
    bits += static_cast<uint64_t>(bound) + 1;
  }
  answered_.assign(bits / 64 + 1);
  watched_.assign(bits / 64 + 1);
  placed_.assign(tables_.tables.size(), 0);
  for (const entry& e : entries_) {
    const auto t = tableOf(words_[e.entity]);
    // A defect on a row that cannot be answered gets no bit. Without this check its place would
    // run into the next table: with bases 0 and 4, row 5 of the first would mark row 1 of the
    // second.
    if (!t || e.row < 1 || e.row > boundOf(tables_, *t)) continue;
    const uint64_t at = placeOf(*t, e.row);
    watched_.set(at);
  }
  return true;
}

std::optional<size_t> Streamed::tableOf(std::string_view entity) const {
  // A sole table takes whatever entity it is given, the same rule as dataset::key.
  if (!tables_.several()) return tables_.tables.empty() ? std::nullopt : std::optional<size_t>(0);
  const auto it = tables_.order.find(entity);
  if (it == tables_.order.end()) return std::nullopt;
  return it->second;
}

// Needs Seal first, which creates the tables and bits used here. Giving up is permanent, so later
// rows are turned away at once.
bool Streamed::Add(const response::Row& row) {
  if (gaveUp_) return false;
  // Every row that Placing would refuse, and every second answer to a place,
  // ends in a refusal: Compare words it.
  const std::string_view entity = row.Entity;
  std::optional<size_t> table;
  if (!tables_.several()) {
    if (!tables_.unnamed && !entity.empty() && entity != tables_.tables[0].Name) gaveUp_ = true;
    // The first entity named is remembered and a different one gives up, which mirrors the check
    // in Placing::Done for an unnamed dataset.
    if (tables_.unnamed && !entity.empty()) {
      if (named_.empty()) named_ = entity;
      if (named_ != entity) gaveUp_ = true;
    }
    table = 0;
  } else if (!entity.empty()) {
    table = tableOf(entity);
  }
  // A missing table here means that the row names no entity, or an unknown one, while there are
  // several tables. The range test must precede placeOf, which would otherwise point into another
  // table's bits.
  if (gaveUp_ || !table || row.Number < 1 || row.Number > boundOf(tables_, *table)) {
    gaveUp_ = true;
    return false;
  }
  const uint64_t at = placeOf(*table, row.Number);
  if (bit(answered_, at)) {
    gaveUp_ = true;
    return false;
  }
  answered_.set(at);
  ++placed_[*table];
  // A full row is copied only where an applied defect stands. Other rows shrink to a bit and a
  // count, which is enough for the shortfalls.
  if (bit(watched_, at)) kept_.push_back({at, row});
  ++rows_;
  stored_ = stored_ || row.HasStored;
  warned_ = warned_ || row.HasWarnings;
  return true;
}

std::optional<Report> Streamed::Done(std::string_view responseVersion, bool hasRowsTotal) {
  if (gaveUp_) return std::nullopt;
  Report r;
  const dataset& d = tables_;
  r.Entities = NamesOf(d);
  // Rows may arrive in any order, and the binary searches here and in Answered need them by place.
  // Places are unique, because a second answer gives up in Add.
  std::sort(kept_.begin(), kept_.end(), [](const kept& a, const kept& b) { return a.place < b.place; });
  std::set<response::Place> missing;
  for (const entry& e : entries_) {
    ++r.Compared;
    const judged j{words_[e.entity],     e.row, words_[e.field], words_[e.mutator], words_[e.confidence],
                   words_[e.expectation], e.hasAfter, e.after};
    const auto t = tableOf(j.entity);
    if (t && e.row >= 1 && e.row <= boundOf(d, *t) && bit(answered_, placeOf(*t, e.row))) {
      const uint64_t at = placeOf(*t, e.row);
      // The search always hits: the range test matches the one in Seal, so this place was watched
      // before any row came, and an answered watched place has its row in kept_.
      const auto it = std::lower_bound(kept_.begin(), kept_.end(), at,
                                       [](const kept& k, uint64_t place) { return k.place < place; });
      judge(j, it->row, r);
    } else if (missing.insert(d.key(std::string(j.entity), e.row)).second) {
      r.Findings.push_back(FindingOf(j, kIncomplete, std::string(kSaysNothing)));
    }
  }
  // The shortfalls, from the bits of each table.
  if (!d.counted) {
    int64_t answered = 0;
    for (const int64_t n : placed_) answered += n;
    addShort(r, "", d.total, answered, {});
  } else {
    for (size_t t = 0; t < d.tables.size(); ++t) {
      const int64_t rows = d.tables[t].Rows;
      if (rows <= 0 || placed_[t] >= rows) continue;
      // The rows never answered, found a word of bits at a time: the cost
      // follows the rows answered, not the rows the manifest claims. Rows
      // past the bound have no bits and are never answered.
      const int64_t last = std::min(rows, boundOf(d, t));
      std::vector<Span> spans;
      int64_t from = 0;  // the first unanswered row of the current span, 0 for none
      if (last >= 1) {
        const uint64_t end = placeOf(t, last) + 1;
        // Searches in turn for a clear bit, which opens a span, and a set bit, which closes it.
        // With 6 rows and 3 and 4 answered: clear at 1, set at 3 gives 1-2, clear at 5, no further
        // set bit, and the step after the loop adds 5-6.
        for (uint64_t at = placeOf(t, 1); at < end;) {
          const uint64_t next = answered_.next(at, end, from != 0);
          if (next == end) break;
          const auto row = static_cast<int64_t>(next - base_[t]);
          if (from == 0) {
            from = row;
          } else {
            spans.push_back({from, row - 1});
            from = 0;
          }
          at = next + 1;
        }
      }
      // Handles a table whose listed rows exceed the bound. With 10 rows listed, a total of 8 and
      // all 8 answered, no span is open, so one starts at 9 and becomes 9-10. A span still open at
      // the bound simply runs on to the last row.
      if (from == 0 && last < rows) from = std::max<int64_t>(last, 0) + 1;
      if (from != 0) spans.push_back({from, rows});
      const std::string entity = d.several() ? d.tables[t].Name : "";
      r.Unanswered.push_back({entity, spans});
      addShort(r, entity, rows, placed_[t], spans);
    }
  }
  r.Limits = limitsOf({specVersion_, responseVersion, rows_ > 0, stored_, warned_, hasRowsTotal}, d);
  inOrder(r, d);
  // Kept, so that Answered still finds the answers.
  r.tables = tables_;
  return r;
}

// Also null for an answered row where no applied defect stands, since such rows are not kept. The
// pointer leads into this object and lasts as long as its kept rows do.
const response::Row* Streamed::Answered(std::string_view entity, int64_t row) const {
  const auto t = tableOf(entity);
  if (!t || row < 1 || row > boundOf(tables_, *t)) return nullptr;
  const uint64_t at = placeOf(*t, row);
  if (!bit(answered_, at)) return nullptr;
  const auto it =
      std::lower_bound(kept_.begin(), kept_.end(), at, [](const kept& k, uint64_t place) { return k.place < place; });
  if (it == kept_.end() || it->place != at) return nullptr;
  return &it->row;
}

fault::Result<Report> Streamed::Compare(response::Record actual) const {
  // Works from a copy of the dataset and leaves the streamed state as it was. No Applied test is
  // needed, because Add stored nothing but applied defects.
  return comparing::with(tables_, specVersion_, std::move(actual), [&](const auto& fn) {
    for (const entry& e : entries_) {
      fn(judged{words_[e.entity], e.row, words_[e.field], words_[e.mutator], words_[e.confidence],
                words_[e.expectation], e.hasAfter, e.after});
    }
  });
}

std::pair<std::vector<Span>, int64_t> Shown(const std::vector<Span>& spans, int64_t most) {
  // Must come before the cast below, where a negative number would turn into a huge one and name
  // all the spans.
  most = std::max<int64_t>(most, 0);
  if (static_cast<size_t>(most) >= spans.size()) return {spans, 0};
  std::vector<Span> named(spans.begin(), spans.begin() + most);
  int64_t rest = 0;
  // Counts rows, not spans: 1-3, 7 and 9-12 with most 1 give the span 1-3 and a rest of 1 + 4 = 5.
  for (size_t i = static_cast<size_t>(most); i < spans.size(); ++i) rest += spans[i].Rows();
  return {std::move(named), rest};
}

std::string Said(const std::vector<Span>& spans, int64_t most, const Words& words) {
  const auto [named, rest] = Shown(spans, most);
  // With most at 0 the text is empty even when rows were left out, so a bare "more" is never said.
  if (named.empty()) return "";
  // The singular needs exactly one row in total. A span such as 1-3, or one named row with others
  // left out, takes the plural.
  if (named.size() == 1 && named[0].From == named[0].To && rest == 0) return words.Row + " " + named[0].String();
  std::vector<std::string> items;
  items.reserve(named.size() + 1);
  for (const auto& s : named) items.push_back(s.String());
  // The remainder joins the list as its last item, so the joining below treats it like a span:
  // 1-3, 7 and 9-20 with most 2 become "rows 1-3, 7 and 12 more".
  if (rest > 0) items.push_back(std::to_string(rest) + " " + words.More);
  std::string out = words.Rows + " ";
  for (size_t i = 0; i + 1 < items.size(); ++i) {
    if (i > 0) out += ", ";
    out += items[i];
  }
  if (items.size() > 1) out += " " + words.And + " ";
  out += items.back();
  return out;
}

}  // namespace vesk::verify
