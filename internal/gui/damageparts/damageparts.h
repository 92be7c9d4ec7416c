// What the recipe screen and the take screen say about damage, worded alike:
// the names of kinds of damage and of defects per record, the manifest form
// choices, the rows of a damage plan, the lines of what a finished run did,
// and the line counting the records a running job has written.
//
// Each piece is described here as the words it shows and the look they take
// (type rung, colour token, bold, plain or monospace), built fresh from the
// text catalogue on every redraw; the window's painters turn a description
// into its on-screen object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "internal/adapter/i18n/i18n.h"
#include "internal/damage/damage.h"

namespace vesk::damageparts {

using i18n::Catalogue;

// One row of a lookup table: an engine word and the catalogue key of its name.
struct Named {
  std::string_view Word;
  i18n::Key Key;
};

// Layer code to the key of its name. "SEC" has no row: it is shown bare.
std::span<const Named> nameOfLayer();
// The engine's defects-per-record word to the key of its name.
std::span<const Named> nameOfPerRow();

// "File bytes (L0)" for a code with a name; any other code as it is.
std::string LayerLabel(const Catalogue& text, std::string_view code);
// "File bytes" for "L0"; any other code as it is.
std::string LayerName(const Catalogue& text, std::string_view code);
// "Exactly one" for "exactly_one"; any other word as it is.
std::string PerRowLabel(const Catalogue& text, std::string_view value);
// "none", then the manifest's export forms in their table order.
std::vector<std::string> FormChoices(const Catalogue& text);
// A choice of FormChoices back to a form name: empty for "none".
std::string FormNamed(const Catalogue& text, std::string_view picked);

// How a run of words is drawn.
enum class Face : uint8_t { Strong, Plain, Mono };

struct Words {
  std::string Text;
  Face Look = Face::Plain;
  std::string_view Rung = "type.body";
  std::string_view Colour = "text.primary";
  bool operator==(const Words&) const = default;
};

// A bold label and its value on one line, "tight" apart.
struct PairLine {
  Words Label;
  Words Value;
  std::string_view Step = "tight";
  bool operator==(const PairLine&) const = default;
};

// One word-wrapped paragraph marked at its left by the warning icon.
struct WarningLine {
  std::string Text;
  std::string_view Icon = "triangle-alert";
  std::string_view Colour = "state.warning";
  bool operator==(const WarningLine&) const = default;
};

// One word-wrapped paragraph without a mark, "type.body".
struct ParagraphLine {
  std::string Text;
  bool operator==(const ParagraphLine&) const = default;
};

using Line = std::variant<PairLine, WarningLine, ParagraphLine>;

// The label key's text in bold, then the value in "text.secondary".
PairLine Pair(const Catalogue& text, i18n::Key label, std::string value);
// The texts of the keys joined by single spaces.
WarningLine Warning(const Catalogue& text, const std::vector<i18n::Key>& keys);
// The pair "Never ordered at all" with the count, then why.
std::vector<Line> Unpartnered(const Catalogue& text, int64_t count);
// What a finished run did, in the order it is stacked: the oversized
// manifests, ordered, applied, what could not be applied, what was never
// ordered, and the keys of none as a warning when nothing was ordered at all.
std::vector<Line> Counts(const Catalogue& text, const damage::Counts& counts,
                         const std::vector<damage::Oversize>& oversized, const std::vector<i18n::Key>& none);

// A layer's label as the plan's name column shows it: bold, "type.body",
// "text.primary".
Words planName(const Catalogue& text, std::string_view code);

// The natural width of words as they would be drawn.
using Measure = std::function<float(const Words&)>;
// The widest plan name of the codes, so the figures of all rows line up;
// 0 for none.
float NameWidth(const Catalogue& text, std::span<const std::string> codes, const Measure& measure);

// One layer of a plan: its name over a floor of the name column's width,
// "related" apart from the figures "3 of 9" in monospace.
struct PlanRow {
  Words Name;
  float Floor = 0;
  Words Figures;
  std::string_view Between = "related";
  bool operator==(const PlanRow&) const = default;
};

// The caption, then one row per layer in the policy's order, "tight" apart.
struct PlanRowsPiece {
  std::string Caption;
  std::vector<PlanRow> Rows;
  std::string_view Step = "tight";
  bool operator==(const PlanRowsPiece&) const = default;
};

PlanRowsPiece PlanRows(const Catalogue& text, const damage::Planned& planned, float names);

// An operation with nothing in and out; an empty one means none.
using Action = std::function<void()>;
// The frame's beat: calls look on the drawing thread at a fixed pace until
// the stop it gives is called.
using Every = std::function<Action(Action look)>;

// The records-written line of one running job. Built, shown and followed on
// the drawing thread; the count it follows is read from the job's stopper.
class Progress : public std::enable_shared_from_this<Progress> {
 public:
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Puts says(written) into the line; nothing when the text is unchanged.
  void Show(int64_t written);
  // "%d of %d" filled with written, then the total.
  std::string says(int64_t written) const;
  // The line: "Records written so far" and the value last shown.
  const PairLine& OnScreen() const { return line_; }
  int64_t Total() const { return total_; }

  // What redraws the value's text object with its new text; the painters set
  // it once they hold the object.
  void Redraw(std::function<void(const std::string&)> rewrite) { rewrite_ = std::move(rewrite); }

  // On every beat of every, Show with the count written gives. The stop
  // that every gave comes back; without every nothing is asked and the stop
  // does nothing. A beat after the progress was dropped does nothing.
  Action Follow(const Every& every, std::function<int64_t()> written);
  // The same over the job's stopper (anything with Written()), which the
  // beat keeps alive.
  template <class Counting>
  Action Follow(const Every& every, std::shared_ptr<Counting> halt) {
    if (!halt) return Follow(every, std::function<int64_t()>());
    return Follow(every, [halt] { return static_cast<int64_t>(halt->Written()); });
  }

 private:
  friend std::shared_ptr<Progress> NewProgress(const Catalogue& text, int64_t total);
  Progress(const Catalogue& text, int64_t total);

  Catalogue text_;
  int64_t total_;
  PairLine line_;
  std::function<void(const std::string&)> rewrite_;
};

// A progress line at 0 of total.
std::shared_ptr<Progress> NewProgress(const Catalogue& text, int64_t total);

// The catalogue's format with each "%s" and "%d" replaced by the next of
// args, in order, and "%%" by "%"; a placeholder with no argument left stays.
std::string fill(std::string_view format, std::initializer_list<std::string_view> args);

}  // namespace vesk::damageparts
