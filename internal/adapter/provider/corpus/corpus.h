// The name and place lists compiled into the programs, one folder per locale.
// A list is parsed the first time anybody asks for it and kept, with every
// failed look-up, for the life of the process; every operation may be called
// from any thread.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::corpus {

// A list as handed out: shared by every caller and never changed or freed, so
// the span and the texts it views stay valid until the process ends.
using Entries = std::span<const std::string_view>;

struct Listing {
  Entries entries;
  bool ok = false;  // the list exists and has at least one entry
};

// What the builder of a derived list makes: its entries, and whether it could.
struct Built {
  std::vector<std::string> entries;
  bool ok = false;
};
using Builder = std::function<Built(std::string_view locale)>;

// The locale folders of the embedded tree, sorted by bytes ("en-US", "pl-PL").
std::vector<std::string> Locales();

// The list <locale>/<name>.txt; empty and not ok when it is missing or holds
// no entry.
Listing Load(std::string_view locale, std::string_view name);

// The entries of first followed by those of second, both of locale, repeats
// kept; empty and not ok unless both load.
Listing Joined(std::string_view locale, std::string_view first, std::string_view second);

// The list build makes for locale, built at most once per locale and name
// (a failure is remembered too) and kept apart from the stored lists, so a
// derived list may share a stored list's name.
Listing Derived(std::string_view locale, std::string_view name, const Builder& build);

// The line format of a list file: split at LF, one trailing CR dropped from each
// line, empty lines and lines that begin with "#" skipped, everything else kept
// exactly as written. The entries view content.
std::vector<std::string_view> parse(std::string_view content);

}  // namespace vesk::corpus
