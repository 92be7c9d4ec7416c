// Completion for the window's recipe editor. The text is usually unfinished
// and often not YAML, so it is never parsed: the lines around the caret are
// read for their indentation, dashes, key colons, brackets and quotes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::recipeyaml {

// What the caller knows that the text does not say.
struct Vocabulary {
  std::vector<std::string> Generators;  // every generator name, sorted
  std::vector<std::string> Types;       // the types filled without a generator
  std::vector<std::string> Layers;      // the damage catalog's layers
};

enum class OfferKind : int {
  OfferKey = 0,    // a key of the recipe format
  OfferValue = 1,  // a fixed word of a key's value
  OfferName = 2,   // an entity or field named elsewhere in the text
};

struct Offer {
  std::string Word;   // shown, and matched against the typed word
  std::string Write;  // replaces the word around the caret
  OfferKind Kind = OfferKind::OfferKey;
  std::string Key;    // the key whose value this is; "consistency" inside rules; empty for keys
  bool Then = false;  // ask again at once after writing it
  bool operator==(const Offer&) const = default;
};

// A chosen offer's Write replaces the code points [From, To) of the text.
// Without a place everything is zero and empty.
struct Suggestion {
  size_t From = 0;
  size_t To = 0;
  std::vector<Offer> Offers;  // best first
};

// The offers at the caret (a count of code points, an invalid UTF-8 byte
// counting as one). Pure: the same arguments give the same answer.
Suggestion Suggest(std::string_view text, size_t caret, const Vocabulary& known);

}  // namespace vesk::recipeyaml
