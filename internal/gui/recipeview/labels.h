// What the recipe screen's card shows, as a description of blocks: the
// words, their look and their arrangement, built fresh from the screen's
// state on every draw. A painter turns a description into toolkit objects;
// tests read the description (or its dump) directly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/adapter/i18n/i18n.h"
#include "internal/gui/damageparts/damageparts.h"
#include "internal/produce/preview.h"

namespace vesk::recipeview {

struct Block {
  enum class Kind : uint8_t {
    Paragraph,   // word-wrapped body text, high importance
    Sentence,    // word-wrapped body text, medium importance
    Told,        // icon in ink beside bold body words
    Caption,     // the words in capitals
    Strong,      // bold body words, "text.primary"
    Secondary,   // body words in "text.secondary"
    Mono,        // word-wrapped monospace text
    Column,      // inner stacked, step apart
    Row,         // inner side by side, step apart
    Marked,      // icon in ink beside inner[0]
    Tap,         // inner[0] as a row that goes to line when tapped
    Hairline,    // a rule in ink
    Table,       // the preview table of the sample's table at index table
    Plan,        // damage plan rows
    Counts,      // what a run's damage did
    Progress,    // the running job's records-written line
    Examples,    // the example rows
    Generators,  // the list of generators
    Opener,      // the open-folder button
  };
  Kind kind = Kind::Paragraph;
  std::string words;
  std::string icon;
  std::string ink;
  std::string step;
  std::vector<Block> inner;
  int64_t line = 0;
  int table = -1;
  std::vector<float> widths;
  float strut = 0;
  damageparts::PlanRowsPiece plan;
  std::vector<damageparts::Line> lines;
};
using Blocks = std::vector<Block>;

// The small pieces the card is made of.
Block paragraph(std::string words);
Block sentence(std::string words);
Block told(std::string_view icon, std::string_view ink, std::string words);
Block caption(std::string words);
Block column(std::string_view step, Blocks inner);
Block row(std::string_view step, Blocks inner);
Block marked(std::string_view icon, std::string_view ink, Block words);
Block hairline(std::string_view ink);
Block of(Block::Kind kind);
// The caption of the key's text over a paragraph of the value, "hairline" apart.
Block fact(const i18n::Catalogue& text, i18n::Key name, std::string value);

// One block per line, indented by depth, for tests and for looking at.
std::string Dump(const Blocks& blocks);

// How wide a text stands in a table cell, and how high one line of a label is.
using Measure = std::function<float(std::string_view)>;

// The preview of a sample: a head and a table per table, then the files of a
// sample without tables as text. Without a measure the tables carry no
// widths: they are measured when a table is made.
struct Previewing {
  const i18n::Catalogue& text;
  const produce::Sample& sample;
  Measure measure;
  float cellHeight = 0;
  float tight = 0;
  // The room between two rows of the table: the window's table puts none.
  float rowGap = 0;
  // The room under the last row that the sideways bar takes when the
  // columns are wider than the card.
  float barRoom = 0;
  // The table's clearance from its focus ring, above and below together.
  float ringRoom = 0;
};
Blocks preview(const Previewing& p);
Blocks writtenText(const Previewing& p);
std::string rowsShown(const i18n::Catalogue& text, const produce::Table& table);
std::string cellText(const i18n::Catalogue& text, const produce::Table& table, size_t row, size_t column);
float widthOf(const Previewing& p, const produce::Table& table, size_t column);

// The narrowest and widest a preview column stands.
inline constexpr float ColumnNarrowest = 96;
inline constexpr float ColumnWidest = 320;

}  // namespace vesk::recipeview
