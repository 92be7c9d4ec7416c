// Verification: an application's response record put beside the expectation
// manifest of the run that made its dataset. A pure function of the two
// records; nothing here reads files or keeps state.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/domain/catalog/catalog.h"
#include "internal/domain/manifest/manifest.h"
#include "internal/domain/response/response.h"
#include "internal/fault/fault.h"

namespace vesk::verify {

// What went wrong, one of the four texts below.
using Kind = std::string;
inline constexpr std::string_view kAcceptedNotRejected = "accepted although it should have been rejected";
inline constexpr std::string_view kRejectedNotAccepted = "rejected although it should have been accepted";
inline constexpr std::string_view kSilence = "expected a mark, got silence";
inline constexpr std::string_view kIncomplete = "the dataset arrived incomplete";

// One disagreement between the manifest and the response.
struct Finding {
  verify::Kind Kind;
  std::string Entity;  // for a shortfall the entity, or empty for the whole dataset
  int64_t Row = 0;     // from 1; 0 for a shortfall
  std::string Field;
  catalog::ID Mutator;
  catalog::Confidence Confidence;  // "hard" for a shortfall
  std::string Detail;

  bool Hard() const { return Confidence == "hard"; }
};

// An applied defect whose outcome the response does not allow to judge.
struct Unsettled {
  std::string Entity;
  int64_t Row = 0;
  std::string Field;
  catalog::ID Mutator;
  std::string Reason;
};

// Rows From to To, counted from 1.
struct Span {
  int64_t From = 0;
  int64_t To = 0;

  int64_t Rows() const { return To - From + 1; }
  // "7" or "1-3".
  std::string String() const;
  friend bool operator==(const Span&, const Span&) = default;
};

// The rows of one entity the response never answered; Entity is empty when
// the dataset has one table.
struct Unanswered {
  std::string Entity;
  std::vector<Span> Spans;
};

// The words Said puts around spans; the window passes its own.
struct Words {
  std::string Row;
  std::string Rows;
  std::string And;
  std::string More;
};
inline const Words english{"row", "rows", "and", "more"};

// The most spans the report's own shortfall sentence names.
inline constexpr int64_t shownInSentence = 5;

// The dataset a manifest describes, as the comparison sees it.
struct dataset {
  std::vector<manifest::Entity> tables;
  bool counted = false;  // the row count of every table is known
  int64_t total = 0;
  bool unnamed = false;  // the manifest names no entity at all
  std::map<std::string, size_t, std::less<>> order;

  bool several() const { return tables.size() > 1; }
  // Where a row of the entity is filed: by its entity when there are several
  // tables, else under the sole table's name.
  response::Place key(const std::string& entity, int64_t row) const;
};

class Report;
class Streamed;
struct comparing;
// The report keeps the record's rows, so hand the record over (std::move)
// when it is not needed afterwards: its rows are then not copied.
fault::Result<Report> Compare(const manifest::Manifest& promised, response::Record actual);

class Report {
 public:
  std::vector<Finding> Findings;
  std::vector<verify::Unsettled> Unsettled;  // in manifest order
  int64_t Compared = 0;                      // applied defects
  int64_t NeverReacted = 0;
  std::vector<verify::Unanswered> Unanswered;  // only when every table's rows are known
  std::vector<std::string> Limits;
  std::vector<std::string> Entities;  // the dataset's tables in order

  // Whether any finding is hard.
  bool Failed() const;
  // The answer placed at the defect's row, if any.
  std::optional<response::Row> Answer(const manifest::Defect& defect) const;
  // The same for the row of an entity, read in place; null when none.
  const response::Row* Answered(std::string_view entity, int64_t row) const;

 private:
  friend fault::Result<Report> Compare(const manifest::Manifest&, response::Record);
  friend class Streamed;
  friend struct comparing;
  std::vector<response::Row> rows;                 // the record's
  std::map<response::Place, size_t> answers;  // the row placed at each place, by position in rows
  dataset tables;
};

// Compare fed a piece at a time, for records too large to hold whole: the
// manifest's defects, then the response's rows, each kept only as far as the
// comparison needs it (most rows: a bit). Its report is the one Compare gives
// for the same records, less the answers Answer reads. Wherever Compare would
// refuse the response or word something about its rows, it gives up instead,
// and the caller compares the whole records.
class Streamed {
 public:
  // Bits that start clear, one a row, in pages the system hands out untouched:
  // a manifest that claims many rows costs memory only where rows are
  // answered, and scanning it reads whole words.
  class rowBits {
   public:
    rowBits() = default;
    rowBits(const rowBits& o);
    rowBits& operator=(const rowBits& o);
    rowBits(rowBits&&) = default;
    rowBits& operator=(rowBits&&) = default;

    void assign(size_t words);
    bool test(uint64_t at) const { return (words_[at >> 6] >> (at & 63)) & 1u; }
    void set(uint64_t at) { words_[at >> 6] |= uint64_t{1} << (at & 63); }
    // The first place from at up to end whose bit is `set`; end when none.
    uint64_t next(uint64_t at, uint64_t end, bool set) const;

   private:
    struct freeing {
      void operator()(uint64_t* p) const;
    };
    std::unique_ptr<uint64_t[], freeing> words_;
    size_t size_ = 0;
  };

  // Each defect of the manifest in its order, before any row.
  void Add(const manifest::Defect& d);
  // After the last defect; false when it gave up.
  bool Seal(const manifest::Run& run, std::string specVersion);
  // Each row of the response in its order; false once it gave up.
  bool Add(const response::Row& row);
  // After the last row: the report, or nothing when it gave up.
  std::optional<Report> Done(std::string_view responseVersion, bool hasRowsTotal);
  // After Done gave a report: the answer placed at the row of an entity where
  // an applied defect stands, as that report's Answer would give it had it
  // kept the answers; null when none.
  const response::Row* Answered(std::string_view entity, int64_t row) const;
  // After Seal, whether it gave up there or not, and before any row: what
  // Compare gives for the manifest fed in and the whole record, answers
  // included. For a record the rows cannot be fed from.
  fault::Result<Report> Compare(response::Record actual) const;

 private:
  struct entry {
    uint32_t entity, field, mutator, confidence, expectation;
    int64_t row;
    bool hasAfter;
    std::string after;
  };
  struct kept {
    uint64_t place;
    response::Row row;
  };
  uint32_t word(std::string_view w);
  // The table of the place of an entity's row, or none.
  std::optional<size_t> tableOf(std::string_view entity) const;
  uint64_t placeOf(size_t table, int64_t row) const { return base_[table] + static_cast<uint64_t>(row); }
  bool bit(const rowBits& bits, uint64_t at) const { return bits.test(at); }

  bool gaveUp_ = false;
  std::vector<std::string> words_;
  std::map<std::string, uint32_t, std::less<>> wordIDs_;
  std::vector<entry> entries_;  // the applied defects
  std::set<std::string> names_;
  bool listed_ = false;  // the envelope lists its entities
  std::string specVersion_;
  dataset tables_;
  // A bit a row of each table: answered, and watched (an applied defect
  // stands there); a table's rows start at its base.
  std::vector<uint64_t> base_;
  rowBits answered_, watched_;
  std::vector<int64_t> placed_;  // answers a table
  std::vector<kept> kept_;       // the answers at watched rows, in order
  std::string named_;            // the one entity the rows name, where the manifest names none
  int64_t rows_ = 0;
  bool stored_ = false, warned_ = false;
};

// The spans to name, at most `most` of them, and the rows of those left out.
std::pair<std::vector<Span>, int64_t> Shown(const std::vector<Span>& spans, int64_t most);
// "row 7", "rows 1-3, 7 and 12 more", or the empty text for no span.
std::string Said(const std::vector<Span>& spans, int64_t most, const Words& words);

}  // namespace vesk::verify
