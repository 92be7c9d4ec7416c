/*
 * Builds one page of the catalogue: a section for each control, and in it every variant in every
 * state of the control's set. Calls run from page to section, then to asTable for the variants
 * that share one table or to sideways for one on its own, and both get their controls from
 * controlIn. There a fresh control is built and put into its state; a refusal is passed back up
 * and ends the page. The owners gathered along the way sit in one list, which the finished area
 * takes over.
 */
#include <algorithm>

#include "internal/gui/catalogue/catalogue.h"
#include "internal/gui/paint/box.h"
#include "internal/gui/paint/stack.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/theme/theme.h"
#include "internal/gui/toolkit/layout.h"

namespace vesk::catalogue {
namespace {

// Valid only while page() runs, as it holds references alone; owners can be added to kept even
// though the drawing is const.
struct drawing {
  const i18n::Catalogue& text;
  const Samples& samples;
  std::vector<std::shared_ptr<void>>& kept;
};

Object variantName(const drawing& d, const variant& v) { return paint::Text(d.text.T(v.name), "type.body", "text.primary"); }
Object stateName(const drawing& d, int s) { return paint::Caption(d.text.T(std::string(stateNames[s]))); }

// At its natural size at the top left of whatever room it is given.
Object cell(Object o) {
  // The spacers take the spare width and height, so the control is not stretched to the size of
  // its grid cell.
  return paint::Pad("hairline", "hairline", "hairline", "tight",
                    paint::Column("hairline", {paint::Row("hairline", {std::move(o), paint::Spacer()}), paint::Spacer()}));
}

// A names column at least `width` wide at the left, the rest beside it.
Object named(Object name, Object rest, float width) {
  // Without a name an empty space of the same width stands in, so that the caption row starts
  // where the named rows' cells do.
  Object column = name ? Object(toolkit::NewStack({paint::Space(width, 0), paint::Middle(std::move(name))}))
                       : paint::Space(width, 0);
  return paint::Lead(std::move(column), std::move(rest));
}

fault::Result<Object> controlIn(const drawing& d, const variant& v, int s) {
  built b = v.build(d.text, d.samples);
  if (!catalogue::apply(s, b.control)) {
    return fault::Fail(fault::New(fault::Kind::Runtime,
                                  "the catalogue of controls lists a state its control cannot take: " + d.text.T(v.name) +
                                      ", " + d.text.T(std::string(stateNames[s]))));
  }
  // A control that is not itself a canvas object depends on its owner, which therefore has to
  // outlast this call.
  if (b.owner) d.kept.push_back(std::move(b.owner));
  return b.placed;
}

float widest(const std::vector<Object>& objects, bool height) {
  // Starts from 1, so an empty list still gives a size above zero.
  float most = 1;
  for (const auto& o : objects) {
    const auto m = o->MinSize();
    most = std::max(most, height ? m.height : m.width);
  }
  return most;
}

fault::Result<Object> asTable(const drawing& d, const stateSet& states, const std::vector<const variant*>& shared,
                              float names) {
  std::vector<Object> captions;
  for (int s : states) captions.push_back(cell(stateName(d, s)));
  std::vector<std::vector<Object>> cells;
  std::vector<Object> all = captions;
  for (const variant* v : shared) {
    auto& row = cells.emplace_back();
    for (int s : states) {
      auto drawn = controlIn(d, *v, s);
      if (!drawn) return fault::Fail(drawn.error());
      row.push_back(cell(std::move(*drawn)));
      all.push_back(row.back());
    }
  }
  // Measured over captions and cells together, so one width serves all columns: captions of 90
  // with a widest cell of 140 give 140 to each.
  const float width = widest(all, false);
  const float captionHeight = widest(captions, true);
  float rowHeight = 1;
  for (const auto& row : cells) rowHeight = std::max(rowHeight, widest(row, true));
  std::vector<Object> rows{named(nullptr, paint::Grid({width, captionHeight}, std::move(captions)), names)};
  for (size_t i = 0; i < shared.size(); ++i) {
    rows.push_back(named(variantName(d, *shared[i]), paint::Grid({width, rowHeight}, std::move(cells[i])), names));
  }
  return paint::Column("tight", std::move(rows));
}

fault::Result<Object> sideways(const drawing& d, const stateSet& states, const variant& v, float names) {
  std::vector<Object> rows{paint::Row("tight", {variantName(d, v), paint::Spacer()})};
  for (int s : states) {
    auto drawn = controlIn(d, v, s);
    if (!drawn) return fault::Fail(drawn.error());
    // A variant that fills gets the whole width of the row; wrapped in a cell it would stay at its
    // natural size.
    rows.push_back(named(stateName(d, s), v.fills ? std::move(*drawn) : cell(std::move(*drawn)), names));
  }
  return paint::Column("tight", std::move(rows));
}

fault::Result<Object> section(const drawing& d, const control& c) {
  float names = 0;
  for (const auto& v : c.variants) names = std::max(names, variantName(d, v)->MinSize().width);
  for (int s : *c.states) names = std::max(names, stateName(d, s)->MinSize().width);
  // One names column serves the table and the blocks, as wide as the widest variant or state name
  // plus a gap, which keeps them all aligned.
  names += theme::StepOf("group");

  std::vector<Object> parts{paint::SectionHeading(d.text.T(c.name), nullptr)};
  std::vector<const variant*> shared;
  for (const auto& v : c.variants) {
    if (!v.alone) shared.push_back(&v);
  }
  if (!shared.empty()) {
    auto table = asTable(d, *c.states, shared, names);
    if (!table) return fault::Fail(table.error());
    parts.push_back(std::move(*table));
  }
  for (const auto& v : c.variants) {
    if (!v.alone) continue;
    auto block = sideways(d, *c.states, v, names);
    if (!block) return fault::Fail(block.error());
    parts.push_back(std::move(*block));
  }
  return paint::Column("group", std::move(parts));
}

}  // namespace

fault::Result<std::shared_ptr<pageArea>> page(const i18n::Catalogue& text, const Samples& samples,
                                              const std::vector<control>& controls) {
  std::vector<std::shared_ptr<void>> kept;
  const drawing d{text, samples, kept};
  std::vector<Object> sections;
  for (const auto& c : controls) {
    auto s = section(d, c);
    if (!s) return fault::Fail(s.error());
    sections.push_back(std::move(*s));
  }
  auto area = std::make_shared<pageArea>(
      paint::Pad("section", "section", "major", "major", paint::Column("section", std::move(sections))));
  area->kept = std::move(kept);
  return area;
}

}  // namespace vesk::catalogue
