// The toolkit's own words per locale.
#include <cstdlib>
#include <map>
#include <mutex>

#include "internal/gui/toolkit/app.h"
#include "internal/text/text.h"
#ifdef _WIN32
#include <windows.h>
#endif

namespace vesk::toolkit {
namespace {

// Held for every use of Words() below, by both the adding and the looking up. Words() does not
// lock by itself.
std::mutex words_mu;
// Maps a locale to its words, and each word to its translation. As a static inside a function, the
// map is built at the first call.
std::map<std::string, std::map<std::string, std::string>>& Words() {
  static std::map<std::string, std::map<std::string, std::string>> words;
  return words;
}

// A JSON object whose every member is a string: all the words documents are.
class Reader {
 public:
  // Keeps a view and no copy, so the text must outlive the reader.
  explicit Reader(std::string_view s) : s_(s) {}

  // Reads one flat object from start to end. A repeated key keeps its last value. After a comma
  // another key must follow, so {"a":"b",} is refused.
  fault::Result<std::map<std::string, std::string>> Object() {
    std::map<std::string, std::string> out;
    Blank();
    if (!Take('{')) return Bad("an object");
    Blank();
    if (Take('}')) return End(std::move(out));
    for (;;) {
      Blank();
      auto key = String();
      if (!key) return fault::Fail(key.error());
      Blank();
      if (!Take(':')) return Bad("':'");
      Blank();
      auto value = String();
      if (!value) return fault::Fail(value.error());
      out[*key] = *value;
      Blank();
      if (Take('}')) return End(std::move(out));
      if (!Take(',')) return Bad("',' or '}'");
    }
  }

 private:
  // Only blanks may follow the closing brace; anything else makes the whole document fail.
  fault::Result<std::map<std::string, std::string>> End(std::map<std::string, std::string> out) {
    Blank();
    if (i_ != s_.size()) return Bad("the end of the document");
    return out;
  }
  // The byte is counted from 1. Take does not move when it fails, so for {x the error names byte
  // 2, where the x stands.
  std::unexpected<fault::Error> Bad(const std::string& wanted) const {
    return fault::Fail(fault::New(fault::Kind::Data,
                                  "the words are not a JSON object of texts: " + wanted + " expected at byte " +
                                      std::to_string(i_ + 1)));
  }
  void Blank() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
  }
  bool Take(char c) {
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  fault::Result<unsigned> Hex4() {
    // Checked once for all four digits, so the loop can read without a further test.
    if (i_ + 4 > s_.size()) return Bad("four hex digits");
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = s_[i_++];
      // Each digit moves the earlier ones up by four bits: 00e9 ends as 0xE9, which is 233.
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
      else return Bad("a hex digit");
    }
    return v;
  }
  // Bytes outside escapes are copied as they are, so UTF-8 text passes through unchanged. Running
  // out of input, also right after a backslash, ends at the error for the closing quote.
  fault::Result<std::string> String() {
    if (!Take('"')) return Bad("a string");
    std::string out;
    while (i_ < s_.size()) {
      const char c = s_[i_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) return Bad("no control character");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= s_.size()) break;
      const char e = s_[i_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          auto hi = Hex4();
          if (!hi) return fault::Fail(hi.error());
          char32_t cp = *hi;
          if (cp >= 0xD800 && cp < 0xDC00 && i_ + 1 < s_.size() && s_[i_] == '\\' && s_[i_ + 1] == 'u') {
            i_ += 2;
            auto lo = Hex4();
            if (!lo) return fault::Fail(lo.error());
            if (*lo >= 0xDC00 && *lo < 0xE000) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (*lo - 0xDC00);
            } else {
              // The second escape was no low surrogate: the first becomes the replacement
              // character, and the second is kept to be added as a character of its own.
              text::AppendRune(out, 0xFFFD);
              cp = *lo;
            }
          }
          // A surrogate left without its partner is no character and has no valid UTF-8 form.
          if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;
          text::AppendRune(out, cp);
          break;
        }
        default: return Bad("a known escape");
      }
    }
    return Bad("the closing quote");
  }

  std::string_view s_;
  size_t i_ = 0;
};

// "pl-PL" gives "pl"; without a hyphen find returns npos and the whole locale comes back.
std::string LanguageOf(const std::string& locale) { return locale.substr(0, locale.find('-')); }

}  // namespace

fault::Status AddTranslationsForLocale(const std::string& locale, std::string_view json) {
  if (locale.empty()) return fault::Fail(fault::New(fault::Kind::Usage, "a locale is needed for the words"));
  // The document is read completely before the lock is taken and the map touched, so a faulty one
  // changes nothing. Good words are merged: the same key is replaced, other words of the locale
  // stay.
  auto words = Reader(json).Object();
  if (!words) return fault::Fail(words.error());
  std::lock_guard lock(words_mu);
  auto& into = Words()[locale];
  for (auto& [k, v] : *words) into[k] = std::move(v);
  return {};
}

std::string SystemLocale() {
#ifdef _WIN32
  // The person's own setting, already in the form "pl-PL".
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const int n = ::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
  // The count includes the closing null: 0 is a failure and 1 an empty name. The loop below stops
  // one short to leave the null out.
  if (n <= 1) return "en";
  std::string out;
  for (int i = 0; i + 1 < n; ++i) {
    // Locale names are ASCII.
    if (name[i] > 0x7f) return "en";
    out += static_cast<char>(name[i]);
  }
  return out;
#else
  // The order is POSIX's own precedence, and the first variable that is set and not empty decides
  // alone.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') continue;
    std::string s(v);
    // Drops the encoding and the modifier: "pl_PL.UTF-8" becomes "pl_PL", and the loop below makes
    // it "pl-PL". "C.UTF-8" becomes "C" and so counts as English.
    s = s.substr(0, s.find_first_of(".@"));
    if (s == "C" || s == "POSIX" || s.empty()) return "en";
    for (auto& c : s) {
      if (c == '_') c = '-';
    }
    return s;
  }
  return "en";
#endif
}

std::string LocalizeFor(const std::string& locale, const std::string& word) {
  std::lock_guard lock(words_mu);
  // Tries the full locale, then its language, for each word separately: a word missing under
  // "pl-PL" may still come from "pl". If neither has it, the word itself is returned.
  for (const std::string& l : {locale, LanguageOf(locale)}) {
    const auto it = Words().find(l);
    if (it == Words().end()) continue;
    const auto w = it->second.find(word);
    if (w != it->second.end()) return w->second;
  }
  return word;
}

// The locale is asked for at every call and not remembered.
std::string Localize(const std::string& word) { return LocalizeFor(SystemLocale(), word); }

}  // namespace vesk::toolkit
