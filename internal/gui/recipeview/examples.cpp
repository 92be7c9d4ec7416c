/*
 * Supplies the recipe screen's aids: example recipes to start from and a list of what the
 * generators can make. Recipes serves the embedded texts as a FileSet, and examplesIn turns such a
 * set into named examples with a summary taken from their leading comments. View::buildHints makes
 * a button for each example and a disclosure from generatorHints. Pressing a button leads to
 * startFrom, which puts the recipe in the editor.
 */
#include "internal/gui/recipeview/examples.h"

#include <algorithm>
#include <array>
#include <utility>

#include "internal/gui/paint/box.h"
#include "internal/gui/paint/text.h"
#include "internal/gui/parts/button.h"
#include "internal/gui/parts/disclosure.h"
#include "internal/gui/toolkit/label.h"

namespace vesk::recipeview::embedded {
// The extern is needed because a const at namespace scope is otherwise private to its own source
// file and would not link from here.
extern const std::string_view example_bad_check_digits;
extern const std::string_view example_companies_pl;
extern const std::string_view example_form_validation;
extern const std::string_view example_names_and_unicode;
extern const std::string_view example_orders;
extern const std::string_view example_people_pl;
extern const std::string_view example_people_us;
extern const std::string_view example_test_numbers;
}  // namespace vesk::recipeview::embedded

namespace vesk::recipeview {

namespace {
// Holds the address of the text's view, which is known before the program starts. A copy taken
// here could be made before the view in the other file is initialised.
struct file {
  std::string_view name;
  const std::string_view* bytes;
};
// The size must match the list: a larger one would compile and leave an entry with an empty name
// and a null pointer.
const std::array<file, 8> builtIn{{
    {"bad-check-digits.yaml", &embedded::example_bad_check_digits},
    {"companies-pl.yaml", &embedded::example_companies_pl},
    {"form-validation.yaml", &embedded::example_form_validation},
    {"names-and-unicode.yaml", &embedded::example_names_and_unicode},
    {"orders.yaml", &embedded::example_orders},
    {"people-pl.yaml", &embedded::example_people_pl},
    {"people-us.yaml", &embedded::example_people_us},
    {"test-numbers.yaml", &embedded::example_test_numbers},
}};

// The result points into the text passed in, so it lives no longer than that. Text of blanks alone
// gives an empty view.
std::string_view trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}
}  // namespace

FileSet Recipes() {
  FileSet set;
  set.List = []() -> fault::Result<std::vector<std::string>> {
    std::vector<std::string> names;
    for (const auto& f : builtIn) names.emplace_back(f.name);
    return names;
  };
  set.Read = [](const std::string& name) -> fault::Result<std::string> {
    for (const auto& f : builtIn) {
      if (f.name == name) return std::string(*f.bytes);
    }
    return fault::Fail(fault::New(fault::Kind::IO, "no example named " + name));
  };
  return set;
}

// A set without both functions, or one that cannot be listed, gives no examples, and a file that
// cannot be read is left out without a word. The ending is matched by case, so "A.YAML" is passed
// over.
std::vector<Example> examplesIn(const FileSet& files) {
  std::vector<Example> out;
  if (!files.List || !files.Read) return out;
  auto listed = files.List();
  if (!listed) return out;
  std::vector<std::string> names;
  for (auto& n : *listed) {
    if (n.size() >= 5 && n.ends_with(".yaml")) names.push_back(std::move(n));
  }
  std::sort(names.begin(), names.end());
  for (const auto& n : names) {
    auto read = files.Read(n);
    if (!read) continue;
    const auto slash = n.find_last_of('/');
    Example e;
    // Only the part after the last slash is shown: "demo/orders.yaml" becomes "orders.yaml".
    // Sorting and reading use the full name.
    e.Name = slash == std::string::npos ? n : n.substr(slash + 1);
    // The summary has to be taken before the next line moves the text away.
    e.Summary = summaryOf(*read);
    e.Recipe = std::move(*read);
    out.push_back(std::move(e));
  }
  return out;
}

// Joins the comment lines at the top with single spaces and stops at the first line that is not a
// comment or is a bare #. "# Orders\n# in euros\n#\n# more" gives "Orders in euros".
std::string summaryOf(std::string_view recipe) {
  std::string out;
  while (!recipe.empty()) {
    const auto end = recipe.find('\n');
    std::string_view line = recipe.substr(0, end);
    // After a last line without a newline nothing is left, which ends the loop.
    recipe = end == std::string_view::npos ? std::string_view() : recipe.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.starts_with('#')) break;
    const auto words = trimmed(line.substr(1));
    if (words.empty()) break;
    if (!out.empty()) out += ' ';
    out += words;
  }
  return out;
}

std::string generatorsTitle(const i18n::Catalogue& text, size_t generators) {
  return text.T("recipe.can-generate") + ", " +
         text.Counted(static_cast<int64_t>(generators), "recipe.generator", "recipe.generators");
}

std::string producedBy(const values::Source& source, std::string_view generator) {
  std::string out = source.TypeOf(generator).value_or("");
  if (const auto scheme = source.ProviderOf(generator)) out += " (" + *scheme + ")";
  return out;
}

Hints generatorHints(const i18n::Catalogue& text, const values::Source& source) {
  Hints h;
  auto locales = values::Locales();
  std::sort(locales.begin(), locales.end());
  for (const auto& name : source.Names()) {
    h.Made.push_back(name + " - " + producedBy(source, name));
    // A generator gets one line for each locale that refuses it, so two refusals make two lines.
    // The locales are sorted to keep that order fixed.
    for (const auto& locale : locales) {
      const auto judged = source.CanProduce(name, locale);
      if (!judged.Yes) h.Refused.push_back(name + " " + text.T("recipe.not-in") + " " + locale + ": " + judged.Reason);
    }
  }
  return h;
}

namespace {
std::shared_ptr<toolkit::Label> line(std::string words) {
  auto l = std::make_shared<toolkit::Label>(std::move(words));
  l->SetWrapping(toolkit::Wrapping::Word);
  return l;
}
}  // namespace

void View::buildHints(std::vector<Example> given) {
  examples_ = given.empty() ? examplesIn(Recipes()) : std::move(given);
  // The view must already be owned by a shared_ptr, or this pointer is empty and the buttons do
  // nothing. The view keeps the buttons, so a strong pointer in their handlers would keep the view
  // alive for good.
  std::weak_ptr<View> weak = weak_from_this();
  for (const auto& e : examples_) {
    auto b = parts::NewButton(e.Name, [weak, recipe = e.Recipe] {
      if (auto s = weak.lock()) s->startFrom(recipe);
    });
    b->Icon = "file-cog";
    exampleButtons_.push_back(b);
  }
  const auto source = values::New("en-US", "");
  const Hints hints = generatorHints(text_, source);
  std::vector<toolkit::Object> lines;
  for (const auto& m : hints.Made) lines.push_back(line(m));
  if (!hints.Refused.empty()) {
    lines.push_back(paint::Caption(text_.T("recipe.nothing-to-draw-from")));
    for (const auto& r : hints.Refused) lines.push_back(line(r));
  }
  // The title counts generators, not lines, so refusals do not raise the number.
  generators_ = parts::NewDisclosure(generatorsTitle(text_, source.Names().size()),
                                     paint::Column("hairline", std::move(lines)));
}

void View::startFrom(const std::string& recipe) {
  editor_->SetText(recipe);
  focusEditor();
}

}  // namespace vesk::recipeview
