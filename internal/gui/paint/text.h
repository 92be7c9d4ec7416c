// Texts in a type rung's size and a token's colour, by name (an unknown rung
// is "type.body", an unknown token "neutral.12").
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/gui/toolkit/label.h"
#include "internal/gui/toolkit/object.h"
#include "internal/gui/toolkit/richtext.h"

namespace vesk::paint {

// One line of the words in the style ("plain" is no flag set).
std::shared_ptr<toolkit::Text> Styled(std::string_view words, std::string_view rung, std::string_view token,
                                      toolkit::TextStyle style);
std::shared_ptr<toolkit::Text> Text(std::string_view words, std::string_view rung, std::string_view token);
std::shared_ptr<toolkit::Text> Strong(std::string_view words, std::string_view rung, std::string_view token);
std::shared_ptr<toolkit::Text> Mono(std::string_view words, std::string_view rung, std::string_view token);
// The same text, cut with "…" where it is given less than its width: for a
// name, path or value of any length that must stay on one line.
std::shared_ptr<toolkit::Text> Cuts(std::shared_ptr<toolkit::Text> text);
// The words in capitals, bold, "type.label", "text.caption".
std::shared_ptr<toolkit::Text> Caption(std::string_view words);
// A label of the words wrapped at word boundaries, in the toolkit's "disabled"
// colour (painted "text.secondary") at "type.body".
std::shared_ptr<toolkit::Label> Paragraph(std::string words);
// A one-line label of the words ended with "…" where it does not fit, in the
// "disabled" colour at "type.body".
std::shared_ptr<toolkit::Label> Cut(std::string words);
// The height of one line of body text (the text "Ag", plain, at "type.body").
float BodyLine();
// A table cell: one plain text segment in the "foreground" colour and "text"
// size, on one line, ended with "…" where it is cut.
std::shared_ptr<toolkit::RichText> TableCell();
// A cell made by TableCell gets the words as its one segment and is redrawn;
// any other object is left as it is.
void SetTableCell(const toolkit::Object& cell, std::string words);
// Each item led by the mark ("type.body", "text.secondary", padded "hairline"
// above, below and left and "tight" right, kept at the top), rows "hairline" apart.
toolkit::Object Points(std::string_view mark, std::vector<toolkit::Object> items);

}  // namespace vesk::paint
