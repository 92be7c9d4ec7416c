// Verification: an application's response record put beside the expectation
// manifest of the run that made its dataset. A pure function of the two
// records; nothing here reads files or keeps state.
#pragma once

#include <cstdint>
#include <map>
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

 private:
  friend fault::Result<Report> Compare(const manifest::Manifest&, response::Record);
  std::vector<response::Row> rows;                 // the record's
  std::map<response::Place, size_t> answers;  // the row placed at each place, by position in rows
  dataset tables;
};

// The spans to name, at most `most` of them, and the rows of those left out.
std::pair<std::vector<Span>, int64_t> Shown(const std::vector<Span>& spans, int64_t most);
// "row 7", "rows 1-3, 7 and 12 more", or the empty text for no span.
std::string Said(const std::vector<Span>& spans, int64_t most, const Words& words);

}  // namespace vesk::verify
