/*
 * Builds the value trees that describe the recipe card, and writes them out as indented text. The
 * small builders each fill one kind of Block. Larger ones nest those blocks, down to preview,
 * which turns each sampled table into a head over either a table block or a paragraph saying why
 * there is none. Nothing here paints or keeps state: a result depends on its arguments alone, with
 * text sizes coming from the measure the caller passes in. Field names such as icon, ink and step
 * are carried as plain strings for a painter to look up.
 */
#include "internal/gui/recipeview/labels.h"

#include <algorithm>
#include <cstdio>

#include "internal/gui/toolkit/scroll.h"
#include "internal/gui/toolkit/text.h"

namespace vesk::recipeview {

namespace {

Block words(Block::Kind kind, std::string text) {
  Block b;
  b.kind = kind;
  b.words = std::move(text);
  return b;
}

std::string_view nameOf(Block::Kind k) {
  switch (k) {
    case Block::Kind::Paragraph: return "paragraph";
    case Block::Kind::Sentence: return "sentence";
    case Block::Kind::Told: return "told";
    case Block::Kind::Caption: return "caption";
    case Block::Kind::Strong: return "strong";
    case Block::Kind::Secondary: return "secondary";
    case Block::Kind::Mono: return "mono";
    case Block::Kind::Column: return "column";
    case Block::Kind::Row: return "row";
    case Block::Kind::Marked: return "marked";
    case Block::Kind::Tap: return "tap";
    case Block::Kind::Hairline: return "hairline";
    case Block::Kind::Table: return "table";
    case Block::Kind::Plan: return "plan";
    case Block::Kind::Counts: return "counts";
    case Block::Kind::Progress: return "progress";
    case Block::Kind::Examples: return "examples";
    case Block::Kind::Generators: return "generators";
    case Block::Kind::Opener: return "opener";
  }
  return "?";
}

// %g drops trailing zeros, so 96.0 prints as "96" and 12.5 as "12.5", which keeps dumps short
// enough to compare by eye. Six significant digits with sign and exponent fit well within the 32
// bytes.
std::string figure(float f) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
  return buf;
}

// Writes the block's own line first, then its plan rows and damage lines one level deeper, then
// recurses into inner. Empty strings are left out, so a plain column prints as "column" and a
// tight one as "column tight".
void dumpInto(std::string& out, const Block& b, int depth) {
  out.append(static_cast<size_t>(depth) * 2, ' ');
  out += nameOf(b.kind);
  if (!b.step.empty()) out += " " + b.step;
  if (!b.icon.empty()) out += " " + b.icon;
  if (!b.ink.empty()) out += " " + b.ink;
  if (b.kind == Block::Kind::Tap) out += " line " + std::to_string(b.line);
  if (b.kind == Block::Kind::Table) {
    out += " #" + std::to_string(b.table);
    // The word "widths" appears only when columns were measured, so a dump tells a measured table
    // from one whose widths are still to be found. The strut is printed in both cases.
    if (!b.widths.empty()) out += " widths";
    for (float w : b.widths) out += " " + figure(w);
    out += " strut " + figure(b.strut);
  }
  if (!b.words.empty()) out += " \"" + b.words + "\"";
  out += "\n";
  if (b.kind == Block::Kind::Plan) {
    out.append(static_cast<size_t>(depth + 1) * 2, ' ');
    out += "\"" + b.plan.Caption + "\"\n";
    for (const auto& r : b.plan.Rows) {
      out.append(static_cast<size_t>(depth + 1) * 2, ' ');
      out += r.Name.Text + " | " + r.Figures.Text + "\n";
    }
  }
  for (const auto& l : b.lines) {
    out.append(static_cast<size_t>(depth + 1) * 2, ' ');
    if (const auto* p = std::get_if<damageparts::PairLine>(&l)) {
      out += p->Label.Text + " | " + p->Value.Text + "\n";
    } else if (const auto* w = std::get_if<damageparts::WarningLine>(&l)) {
      out += "! " + w->Text + "\n";
    } else if (const auto* g = std::get_if<damageparts::ParagraphLine>(&l)) {
      out += g->Text + "\n";
    }
  }
  for (const auto& i : b.inner) dumpInto(out, i, depth + 1);
}

}  // namespace

Block paragraph(std::string text) { return words(Block::Kind::Paragraph, std::move(text)); }
Block sentence(std::string text) { return words(Block::Kind::Sentence, std::move(text)); }
Block caption(std::string text) { return words(Block::Kind::Caption, std::move(text)); }

Block told(std::string_view icon, std::string_view ink, std::string text) {
  Block b = words(Block::Kind::Told, std::move(text));
  b.icon = icon;
  b.ink = ink;
  return b;
}

Block column(std::string_view step, Blocks inner) {
  Block b;
  b.kind = Block::Kind::Column;
  b.step = step;
  b.inner = std::move(inner);
  return b;
}

Block row(std::string_view step, Blocks inner) {
  Block b = column(step, std::move(inner));
  b.kind = Block::Kind::Row;
  return b;
}

// The text goes in as inner[0], the one place a painter looks for it, so a marked block built
// through here has exactly one inner block.
Block marked(std::string_view icon, std::string_view ink, Block text) {
  Block b;
  b.kind = Block::Kind::Marked;
  b.icon = icon;
  b.ink = ink;
  b.inner.push_back(std::move(text));
  return b;
}

Block hairline(std::string_view ink) {
  Block b;
  b.kind = Block::Kind::Hairline;
  b.ink = ink;
  return b;
}

Block of(Block::Kind kind) {
  Block b;
  b.kind = kind;
  return b;
}

Block fact(const i18n::Catalogue& text, i18n::Key name, std::string value) {
  return column("hairline", {caption(text.T(name)), paragraph(std::move(value))});
}

std::string Dump(const Blocks& blocks) {
  std::string out;
  for (const auto& b : blocks) dumpInto(out, b, 0);
  return out;
}

// ---- The preview ----------------------------------------------------------------

std::string rowsShown(const i18n::Catalogue& text, const produce::Table& table) {
  const std::string total = text.Counted(table.Total, "recipe.row", "recipe.rows");
  if (!table.Cut()) return total;
  return text.T("recipe.showing") + " " + std::to_string(table.Rows.size()) + " " + text.T("recipe.of") + " " + total;
}

std::string cellText(const i18n::Catalogue& text, const produce::Table& table, size_t row, size_t column) {
  // Both bounds are checked, the second against this row's own length, so a row shorter than the
  // column list gives an empty cell instead of a read past its end.
  if (row >= table.Rows.size() || column >= table.Rows[row].size()) return "";
  // The sign is tested before the cast: a ParentColumn of -1 turned into size_t would be a huge
  // column number.
  if (table.ParentColumn >= 0 && column == static_cast<size_t>(table.ParentColumn) && table.ParentUnknown(row)) {
    return text.T("recipe.parent-outside");
  }
  return table.Rows[row][column];
}

// The widest of the header and every cell, plus p.tight, held between the two bounds. With 8 per
// character and a tight of 8, a 20-character header gives 168, while a two-character column comes
// to 24 and is raised to 96. p.measure must be set, as an empty std::function throws when called.
float widthOf(const Previewing& p, const produce::Table& table, size_t column) {
  float widest = column < table.Columns.size() ? p.measure(table.Columns[column]) : 0;
  for (size_t r = 0; r < table.Rows.size(); ++r) widest = std::max(widest, p.measure(cellText(p.text, table, r, column)));
  return std::clamp(widest + p.tight, ColumnNarrowest, ColumnWidest);
}

Blocks preview(const Previewing& p) {
  Blocks out;
  for (size_t t = 0; t < p.sample.Tables.size(); ++t) {
    const auto& table = p.sample.Tables[t];
    Block head = row("tight", {words(Block::Kind::Strong, table.Entity),
                               words(Block::Kind::Secondary, rowsShown(p.text, table))});
    Block body;
    // Missing columns are tested before missing rows, so a table with neither is explained by its
    // lack of fields.
    if (table.Columns.empty()) {
      body = paragraph(p.text.T("recipe.no-fields"));
    } else if (table.Rows.empty()) {
      body = paragraph(p.text.T("recipe.no-rows"));
    } else {
      body = of(Block::Kind::Table);
      // The block carries an index into the sample's tables, not the rows, so it can be read only
      // beside the sample it was built from.
      body.table = static_cast<int>(t);
      if (p.measure) {
        for (size_t c = 0; c < table.Columns.size(); ++c) body.widths.push_back(widthOf(p, table, c));
      }
      // At least 1 here, since empty tables were dealt with above, so n - 1 gaps cannot go
      // negative. Ten rows of 20 with no gap, 3 for the bar and 2 for the ring give 20 + 203 + 2 =
      // 225, provided 203 is not under the scroll area's least length.
      const float n = static_cast<float>(table.Rows.size());
      // The header over the rows and the sideways bar's room under them;
      // rows fewer than a scroll area's least length still stand at that length.
      // Round them the table stands clear of its focus ring.
      body.strut = p.cellHeight +
                   std::max(n * p.cellHeight + (n - 1) * p.rowGap + p.barRoom, toolkit::Scroll::MinLength) +
                   p.ringRoom;
    }
    out.push_back(column("tight", {std::move(head), std::move(body)}));
  }
  // writtenText gives nothing once the sample has a table, so the call needs no condition here.
  for (auto& b : writtenText(p)) out.push_back(std::move(b));
  return out;
}

Blocks writtenText(const Previewing& p) {
  if (!p.sample.Tables.empty() || p.sample.Files.empty()) return {};
  Blocks out{paragraph(p.text.T("recipe.as-text"))};
  for (const auto& f : p.sample.Files) {
    out.push_back(column("tight", {words(Block::Kind::Strong, f.Name), words(Block::Kind::Mono, f.Text)}));
  }
  return out;
}

}  // namespace vesk::recipeview
