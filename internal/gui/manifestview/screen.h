// The results screen's model: an expectation manifest and, once a response
// has been compared with it, the comparison, turned into one plain record
// whose every text is already looked up in the window's text catalogue and
// carries the colour token it is drawn in. It draws nothing; the screen's
// parts read it. Everything here is pure and may run on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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

struct entryStore;
struct verdicts;
struct Screen;
struct Answering;
struct Judgment;

// The entries of the model, in the manifest's order. Those built of a
// manifest are kept compactly: each text an entry names (its mutator, its
// place's parts, its values) once, and every line the screen draws of an
// entry made when it is asked for, so a manifest at the readers' limit costs
// a fraction of its file. Rows given whole stand after them.
class Entries {
 public:
  class iterator {
   public:
    using value_type = manifestview::Row;
    using difference_type = std::ptrdiff_t;
    iterator(const Entries* of, size_t at) : of_(of), at_(at) {}
    manifestview::Row operator*() const { return (*of_)[at_]; }
    iterator& operator++() {
      ++at_;
      return *this;
    }
    friend bool operator==(const iterator&, const iterator&) = default;

   private:
    const Entries* of_;
    size_t at_;
  };
  using const_iterator = iterator;
  using value_type = manifestview::Row;

  size_t size() const;
  bool empty() const { return size() == 0; }
  // The row as drawn.
  manifestview::Row operator[](size_t at) const;
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, size()}; }
  manifestview::Trouble TroubleOf(size_t at) const;
  // The entries table's cell of column 0 to 3 (Row::Cell), without the rest
  // of the row.
  Line Cell(size_t at, int column) const;
  // A row given whole, after the others.
  void push_back(manifestview::Row row) { given_.push_back(std::move(row)); }

 private:
  friend class Making;
  friend Judgment Judge(const i18n::Catalogue&, const Screen&, const verify::Report&, const Answering&);
  friend bool Apply(Screen&, Judgment);
  size_t kept() const;

  std::shared_ptr<const entryStore> kept_;  // of the manifest, shared by every copy
  std::shared_ptr<const verdicts> said_;    // of the comparison shown, or none
  std::vector<manifestview::Row> given_;
};

struct Screen {
  std::vector<Field> Run;
  std::vector<Field> Counts;  // ordered, applied, not applied
  int64_t NeverAnswered = 0;
  bool Agreed = false;
  std::vector<Line> Unanswered;
  Entries Rows;  // in the manifest's order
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

// A hash of texts that finds a std::string by a view of it.
struct textHash {
  using is_transparent = void;
  size_t operator()(std::string_view t) const { return std::hash<std::string_view>{}(t); }
};

// The model made an entry at a time, as a manifest is read: nothing of an
// entry is kept but what the screen shows of it.
class Making {
 public:
  explicit Making(const i18n::Catalogue& text);
  void Add(const manifest::Defect& d);
  // After the last entry: the model without a comparison.
  Screen Done(std::string_view specVersion, const manifest::Run& run);

 private:
  const i18n::Catalogue& text_;
  std::shared_ptr<entryStore> store_;
  std::unordered_map<std::string, uint32_t, textHash, std::equal_to<>> ids_;
  int64_t applied_ = 0;
};

// The model of the manifest, with the comparison when one is given (none
// before a response has been compared).
Screen Build(const i18n::Catalogue& text, const manifest::Manifest& promised, const Comparison* comparison);
// The same model with a comparison, from the model already built of that
// manifest (with or without an earlier comparison): the entries' own words
// are kept, and only what the comparison says is worked out.
Screen WithComparison(const i18n::Catalogue& text, Screen base, const manifest::Manifest& promised,
                      const Comparison& comparison);

// The answer placed at the row of an entity, or null: the report's own, or
// those a streamed comparison kept.
struct Answering {
  std::function<const response::Row*(std::string_view entity, int64_t row)> At;
};

// What a comparison says of a model, worked out apart from it so that the
// drawing thread only takes it in.
struct Judgment {
  std::shared_ptr<const entryStore> Of;  // the entries it was worked out for
  std::shared_ptr<const verdicts> Said;
  int64_t NeverAnswered = 0;
  bool Agreed = false;
  std::vector<Line> Unanswered;
  int64_t Compared = 0;
  std::vector<Line> Unsettled;
  std::vector<Line> Limits;
};
Judgment Judge(const i18n::Catalogue& text, const Screen& model, const verify::Report& report, const Answering& answers);
// The judgment taken into the model it was worked out for; false, the model
// untouched, for any other model.
bool Apply(Screen& model, Judgment judged);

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
