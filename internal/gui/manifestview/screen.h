// The results screen's model: an expectation manifest and, once a response
// has been compared with it, the comparison, turned into one plain record
// whose every text is already looked up in the window's text catalogue and
// carries the colour token it is drawn in. It draws nothing; the screen's
// parts read it. Everything here is pure and may run on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/i18n/i18n.h"
#include "internal/app/verify/verify.h"
#include "internal/domain/manifest/manifest.h"
#include "internal/domain/response/response.h"
#include "internal/gui/manifestview/changed.h"

namespace vesk::manifestview {

// One text as drawn. An empty Color means the default ink ("text.primary");
// Marked are byte ranges of Text to emphasise, in increasing order. A line
// without text stands for nothing to say.
struct Line {
  std::string Text;
  std::string Color;
  std::vector<Mark> Marked;
  friend bool operator==(const Line&, const Line&) = default;
};

struct Field {
  std::string Label;
  std::string Value;
  friend bool operator==(const Field&, const Field&) = default;
};

enum Trouble : int {
  NoTrouble = 0,   // nothing to point out
  Disagrees = 1,   // the answer goes against the manifest, or there is none
  NotSettled = 2,  // the answer cannot be compared with the expectation
  NotApplied = 3,  // the run did not apply the damage
};

// The filters of the entries table.
enum Show : int {
  ShowAll = 0,
  ShowProblemsFirst = 1,
  ShowDisagree = 2,
  ShowNotSettled = 3,
  ShowNotApplied = 4,
};

// One ordered damage as shown.
struct Row {
  std::string Mutator;
  std::string Place;
  bool Applied = false;
  Line Status;
  Line Expect;
  Line Certainty;
  Line Reason;
  Line Values;
  Line Answer;
  Line Finding;
  manifestview::Trouble Trouble = NoTrouble;

  // The entries table's four cells: mutator, place, expectation, outcome.
  std::vector<Line> Cells() const;
  // The cell of column 0 to 3, an empty line for any other column.
  Line Cell(int column) const;
  // The answer of an applied row that has one, else the status.
  const Line& Outcome() const;
  // Certainty, Values, Reason and Finding, those with text, in that order.
  std::vector<Line> Detail() const;
};

struct Screen {
  std::vector<Field> Run;
  std::vector<Field> Counts;  // ordered, applied, not applied
  int64_t NeverAnswered = 0;
  bool Agreed = false;
  std::vector<Line> Unanswered;
  std::vector<manifestview::Row> Rows;  // in the manifest's order
  int64_t Compared = 0;
  int64_t Disagreed = 0;
  std::vector<Line> Unsettled;
  std::vector<Line> Limits;

  // The number of rows with the trouble.
  int64_t Counted(manifestview::Trouble trouble) const;
  // The indexes into Rows that the filter lists, in list order.
  std::vector<int> Order(manifestview::Show show) const;
};

// A response compared with the manifest. Build reads only the report.
struct Comparison {
  response::Record Record;
  verify::Report Report;
};

// The model of the manifest, with the comparison when one is given (none
// before a response has been compared).
Screen Build(const i18n::Catalogue& text, const manifest::Manifest& promised, const Comparison* comparison);
// The same model with a comparison, from the model already built of that
// manifest (with or without an earlier comparison): the entries' own words
// are kept, and only what the comparison says is worked out.
Screen WithComparison(const i18n::Catalogue& text, Screen base, const manifest::Manifest& promised,
                      const Comparison& comparison);

// The model shown before any manifest is open: the labels of the facts every
// manifest carries, with empty values.
Screen Waiting(const i18n::Catalogue& text);

// The most spans of rows an unanswered line names.
inline constexpr int64_t spansNamed = 100;

namespace detail {
// The lines of the report's unanswered rows, naming at most most spans each.
std::vector<Line> unansweredLines(const i18n::Catalogue& text, const verify::Report& report, int64_t most);
// The row of one entry as Build makes it without a comparison; the manifest's
// own checks keep some of what it handles (values no table knows, places a
// manifest refuses) out of any manifest.
Row entryRow(const i18n::Catalogue& text, const manifest::Defect& d);
// The first letter raised when it is a lower-case one, and a full stop added
// unless the words end in one, "!" or "?"; the empty text unchanged.
std::string standalone(std::string_view words);
}  // namespace detail

}  // namespace vesk::manifestview
