/*
 * Turns damage results, plans and progress into descriptions of words and looks, which others
 * draw. Codes are looked up in two small tables, texts come from the catalogue passed in, and
 * fill() puts figures into them. Only Progress keeps state: its line holds the text last shown,
 * and Show() changes it and calls the redraw function when the text differs.
 */
#include "internal/gui/damageparts/damageparts.h"

#include <algorithm>
#include <array>
#include <utility>

#include "internal/adapter/manifestexport/manifestexport.h"
#include "internal/fault/fault.h"

namespace vesk::damageparts {

namespace {

constexpr std::array<Named, 8> layers = {{
    {"L0", "take.layer.bytes"},
    {"L1", "take.layer.structure"},
    {"L2", "take.layer.format"},
    {"L3", "take.layer.meaning"},
    {"L4", "take.layer.between"},
    {"L5", "take.layer.across"},
    {"UNI", "take.layer.unicode"},
    {"REV", "take.layer.unusual"},
}};

constexpr std::array<Named, 2> perRow = {{
    {"exactly_one", "take.per-row.exactly-one"},
    {"any", "take.per-row.any"},
}};

// The result points into a table that lasts as long as the program, so callers may keep it;
// nullptr means the word has no row.
const Named* find(std::span<const Named> table, std::string_view word) {
  for (const auto& n : table) {
    if (n.Word == word) return &n;
  }
  return nullptr;
}

std::string decimal(int64_t n) { return std::to_string(n); }

}  // namespace

std::span<const Named> nameOfLayer() { return layers; }
std::span<const Named> nameOfPerRow() { return perRow; }

// "%d of %d" with "3" and "9" gives "3 of 9". Inserted arguments are not scanned again, so a "%"
// inside one stays as it is.
std::string fill(std::string_view format, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(format.size());
  auto next = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    // The test for the last character keeps format[i + 1] below in range, and a "%" at the very
    // end is copied.
    if (c != '%' || i + 1 == format.size()) {
      out += c;
      continue;
    }
    const char verb = format[i + 1];
    if (verb == '%') {
      out += '%';
      ++i;
    } else if ((verb == 's' || verb == 'd') && next != args.end()) {
      out += *next++;
      ++i;
    } else {
      // Copies just the "%"; the next round copies the character after it, so an unknown or
      // unfilled placeholder comes out whole.
      out += c;
    }
  }
  return out;
}

// The name fills the first placeholder and the code the second, so a translation has to keep that
// order.
std::string LayerLabel(const Catalogue& text, std::string_view code) {
  const Named* n = find(layers, code);
  if (n == nullptr) return std::string(code);
  return fill(text.T("take.layer.code"), {text.T(n->Key), code});
}

std::string LayerName(const Catalogue& text, std::string_view code) {
  const Named* n = find(layers, code);
  return n == nullptr ? std::string(code) : text.T(n->Key);
}

std::string PerRowLabel(const Catalogue& text, std::string_view value) {
  const Named* n = find(perRow, value);
  return n == nullptr ? std::string(value) : text.T(n->Key);
}

std::vector<std::string> FormChoices(const Catalogue& text) {
  std::vector<std::string> choices{text.T("take.setting.none")};
  for (auto& form : manifestexport::Forms()) choices.push_back(std::move(form));
  return choices;
}

std::string FormNamed(const Catalogue& text, std::string_view picked) {
  // Compares with the translated word, so the catalogue has to be in the same language as the one
  // FormChoices was given.
  if (picked == text.T("take.setting.none")) return {};
  return std::string(picked);
}

PairLine Pair(const Catalogue& text, i18n::Key label, std::string value) {
  return PairLine{Words{text.T(label), Face::Strong, "type.body", "text.primary"},
                  Words{std::move(value), Face::Plain, "type.body", "text.secondary"}};
}

WarningLine Warning(const Catalogue& text, const std::vector<i18n::Key>& keys) {
  WarningLine w;
  for (const auto key : keys) {
    if (!w.Text.empty()) w.Text += ' ';
    w.Text += text.T(key);
  }
  return w;
}

std::vector<Line> Unpartnered(const Catalogue& text, int64_t count) {
  return {Pair(text, "take.result.unpartnered", decimal(count)),
          ParagraphLine{text.T("take.result.unpartnered.why")}};
}

std::vector<Line> Counts(const Catalogue& text, const damage::Counts& counts,
                         const std::vector<damage::Oversize>& oversized, const std::vector<i18n::Key>& none) {
  std::vector<Line> lines;
  if (!oversized.empty()) {
    std::vector<std::string> names;
    names.reserve(oversized.size());
    for (const auto& o : oversized) names.push_back(o.Name);
    lines.emplace_back(Pair(text, "take.result.oversized", fault::Listed(names)));
    lines.emplace_back(Warning(text, {"take.result.oversized.why"}));
  }
  lines.emplace_back(Pair(text, "take.result.ordered", decimal(counts.Requested)));
  lines.emplace_back(Pair(text, "take.result.applied", decimal(counts.Applied)));
  // Nothing is said about missing defects when there are none.
  if (counts.Missing() > 0) {
    lines.emplace_back(Pair(text, "take.result.missing", decimal(counts.Missing())));
    lines.emplace_back(Warning(text, {"take.result.missing.why"}));
  }
  if (counts.Unpartnered > 0) {
    for (auto& l : Unpartnered(text, counts.Unpartnered)) lines.push_back(std::move(l));
  }
  // With 0 ordered but 5 unpartnered, the lines above already explain the result, so this warning
  // is left out.
  if (counts.Requested == 0 && counts.Unpartnered == 0 && !none.empty()) {
    lines.emplace_back(Warning(text, none));
  }
  return lines;
}

Words planName(const Catalogue& text, std::string_view code) {
  return Words{LayerLabel(text, code), Face::Strong, "type.body", "text.primary"};
}

// Measures the same Words that PlanRows draws, bold look included, so the width fits the rows.
// Without a measure the result is 0, which sets no floor.
float NameWidth(const Catalogue& text, std::span<const std::string> codes, const Measure& measure) {
  float widest = 0;
  if (!measure) return widest;
  for (const auto& code : codes) widest = std::max(widest, measure(planName(text, code)));
  return widest;
}

// Pass the result of NameWidth as names: each row takes it as its floor, which lines the figures
// up.
PlanRowsPiece PlanRows(const Catalogue& text, const damage::Planned& planned, float names) {
  PlanRowsPiece piece;
  piece.Caption = text.T("take.plan.carried");
  const std::string of = text.T("take.plan.of");
  for (const auto& layer : planned.ByLayer) {
    piece.Rows.push_back(PlanRow{planName(text, layer.Layer), names,
                                 Words{decimal(layer.Implemented) + " " + of + " " + decimal(layer.Ordered), Face::Mono,
                                       "type.body", "text.primary"}});
  }
  return piece;
}

// says(0) reads text_ and total_, so both must stay declared before line_ in the class, as members
// are initialised in that order.
Progress::Progress(const Catalogue& text, int64_t total)
    : text_(text), total_(total), line_(Pair(text, "run.written", says(0))) {}

std::shared_ptr<Progress> NewProgress(const Catalogue& text, int64_t total) {
  // make_shared cannot reach the private constructor. The object has to be owned by a shared_ptr,
  // or weak_from_this() in Follow would give an empty pointer and no beat would show anything.
  return std::shared_ptr<Progress>(new Progress(text, total));
}

std::string Progress::says(int64_t written) const {
  return fill(text_.T("run.written.count"), {decimal(written), decimal(total_)});
}

void Progress::Show(int64_t written) {
  std::string now = says(written);
  // Spares a redraw on beats where the count has not moved.
  if (now == line_.Value.Text) return;
  line_.Value.Text = std::move(now);
  if (rewrite_) rewrite_(line_.Value.Text);
}

Action Progress::Follow(const Every& every, std::function<int64_t()> written) {
  if (!every || !written) return [] {};
  // The beat holds only a weak pointer, so following a progress line does not keep it alive; once
  // it is gone, written is not called either.
  std::weak_ptr<Progress> self = weak_from_this();
  Action stop = every([self, written = std::move(written)] {
    if (auto p = self.lock()) p->Show(written());
  });
  // An empty stop is replaced by one that does nothing, so the caller can call the result without
  // a check.
  if (!stop) return [] {};
  return stop;
}

}  // namespace vesk::damageparts
