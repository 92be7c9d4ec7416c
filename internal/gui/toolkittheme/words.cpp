// The toolkit's own words (dialog buttons, the file dialog, the text-field
// menu) handed to it in the window's language.
#include <algorithm>

#include "internal/adapter/json/writer.h"
#include "internal/gui/toolkit/app.h"
#include "internal/gui/toolkittheme/toolkittheme.h"

namespace vesk::toolkittheme {

// The left column is what the toolkit looks up and has to match it exactly, including names such
// as "file.parent" that are not words to show. A new row also needs its key in the English
// catalogue.
const std::vector<Word>& ToolkitWords() {
  static const std::vector<Word> rows = {
      {"Open", "toolkit.open"},
      {"Save", "toolkit.save"},
      {"Cancel", "toolkit.cancel"},
      {"File", "toolkit.file"},
      {"Folder", "toolkit.folder"},
      {"New Folder", "toolkit.new-folder"},
      {"Create Folder", "toolkit.create-folder"},
      {"file.name", "toolkit.name"},
      {"file.parent", "toolkit.parent"},
      {"Show Hidden Files", "toolkit.show-hidden-files"},
      {"Enter filename", "toolkit.enter-filename"},
      {"OK", "toolkit.ok"},
      {"Error", "toolkit.error"},
      {"Yes", "toolkit.yes"},
      {"No", "toolkit.no"},
      {"Cut", "toolkit.cut"},
      {"Copy", "toolkit.copy"},
      {"Paste", "toolkit.paste"},
      {"Select all", "toolkit.select-all"},
      {"Undo", "toolkit.undo"},
      {"Redo", "toolkit.redo"},
      {"Quit", "toolkit.quit"},
      {"(Select one)", "toolkit.select-one"},
      {"file.location", "toolkit.location"},
      {"file.missing", "toolkit.missing-file"},
      {"file.missing-folder", "toolkit.missing-folder"},
      {"file.not-folder", "toolkit.not-a-folder"},
  };
  return rows;
}

std::vector<std::string> LocalesOf(const std::string& desktop) {
  // Without a hyphen find gives npos and substr takes the whole string, so "de" is listed twice at
  // first.
  std::vector<std::string> out{desktop, desktop.substr(0, desktop.find('-'))};
  std::sort(out.begin(), out.end());
  // unique drops only neighbours that are equal, so the sort has to come first.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

fault::Result<std::string> WordsDocument(const i18n::Catalogue& catalogue) {
  std::string doc;
  // The writer appends straight to doc, which is declared before it and so outlives it.
  json::Writer w([&](std::string_view bytes) -> fault::Status {
    doc.append(bytes);
    return {};
  }, json::Style::Document);
  w.BeginObject();
  for (const auto& row : ToolkitWords()) {
    w.Key(row.word);
    w.String(catalogue.T(row.key));
  }
  w.EndObject();
  // The one status read here. The flush comes before doc is returned, so that nothing the writer
  // still holds is left out.
  if (auto ok = w.Flush(); !ok) {
    return fault::Fail(fault::Wrap(fault::Kind::Runtime, ok.error(), "the words handed to the toolkit could not be written"));
  }
  return doc;
}

// The document is made once, before the first registration, so a failure to write it registers
// nothing. A refusal does not undo the locales already added.
fault::Status Speak(const i18n::Catalogue& catalogue, const std::string& desktop, const Register& add) {
  auto doc = WordsDocument(catalogue);
  if (!doc) return fault::Fail(doc.error());
  for (const auto& locale : LocalesOf(desktop)) {
    // The text is passed as a view of doc, which ends with this call; add must copy what it wants
    // to keep.
    if (auto ok = add(locale, *doc); !ok) {
      return fault::Fail(fault::Wrap(fault::Kind::Runtime, ok.error(), "the toolkit refused the words for " + locale));
    }
  }
  return {};
}

fault::Status Speak(const i18n::Catalogue& catalogue) {
  return Speak(catalogue, toolkit::SystemLocale(), toolkit::AddTranslationsForLocale);
}

}  // namespace vesk::toolkittheme
