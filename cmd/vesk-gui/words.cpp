/*
 * Wraps a message catalogue as a key-to-text function.
 */
#include "cmd/vesk-gui/words.h"

namespace vesk::guientry {

Words wordsOf(const i18n::Catalogue& catalogue) {
  // Captured by value because englishWords passes a temporary that the returned function outlives.
  return [catalogue](std::string_view key) { return catalogue.T(key); };
}

Words englishWords() {
  const auto& english = i18n::English();
  return wordsOf(english ? *english : i18n::Catalogue());
}

}  // namespace vesk::guientry
