// The window's text catalogue: every word the window shows, asked for by key.
//
// One catalogue is one language read from a flat YAML file of texts. Only
// English is built, compiled in from en.yaml. A catalogue is a plain value;
// copies share one map, which nothing writes after it was read, so a
// catalogue may be read from any thread without a lock.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/fault/fault.h"

namespace vesk::i18n {

// A catalogue key: dotted lower-case words, inner parts joined by "-" or "_"
// ("window.software.not-beside", "kind.first_name"); a country code keeps its
// capitals ("country.PL").
using Key = std::string_view;

class Catalogue {
 public:
  // An empty catalogue of no language: every text is its key.
  Catalogue();
  // An empty catalogue of the language.
  explicit Catalogue(std::string language);

  // The text stored under the key, or the key itself when there is none.
  std::string T(Key key) const;
  // "1 " and the text of one when n is 1; otherwise n in decimal (with its
  // minus sign), a blank and the text of rest. Zero takes rest.
  std::string Counted(int64_t n, Key one, Key rest) const;
  // Every key the catalogue holds, in ascending byte order; a fresh list on
  // every call.
  std::vector<std::string> Names() const;
  // The language code ("en").
  const std::string& Language() const { return language_; }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Texts = std::unordered_map<std::string, std::string, Hash, std::equal_to<>>;

  Catalogue(std::string language, std::shared_ptr<const Texts> text);
  friend fault::Result<Catalogue> Parse(std::string_view language, std::string_view raw);

  std::string language_;
  std::shared_ptr<const Texts> text_;
};

// Reads a catalogue file: one YAML document that is one mapping of keys to
// texts. Any scalar reads as its text as written. Anything else (a nested
// mapping or list, an alias, a second document, a repeated key, text that is
// not YAML) fails with "the <language> catalogue is not readable: " and the
// reader's words. An empty document is an empty catalogue.
fault::Result<Catalogue> Parse(std::string_view language, std::string_view raw);

// Every key the window asks for: the keys of the window's own texts followed
// by those of the catalogue of controls (every one beginning "catalogue.").
std::span<const Key> Keys();

// A catalogue compiled into the program. Its file is part of the build, so one
// that cannot be read, or that does not hold exactly the keys of Keys, is a
// RUNTIME internal defect of the build, never a window of keys.
fault::Result<Catalogue> Builtin(std::string_view language, std::string_view raw);

// The English catalogue, read from the embedded file on the first call and
// kept for the life of the program; a failure is the one of Builtin, given to
// every caller alike.
const fault::Result<Catalogue>& English();

// The English file's bytes, compiled in from en.yaml.
extern const std::string_view embedded;

}  // namespace vesk::i18n
