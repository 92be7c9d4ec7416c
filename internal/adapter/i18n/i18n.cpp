/*
 * Turns the raw text of a YAML file into an immutable catalogue of texts and checks the built-in
 * one against the declared keys. Parse lets the YAML reader do the syntax, then walks the one
 * document with a body and copies its pairs into a fresh map, which the catalogue afterwards holds
 * as const. Builtin runs Parse and then compares the names found with Keys in both directions;
 * English keeps that result for the whole process. A failure carries a position in the file where
 * a node caused it, and Builtin wraps whatever went wrong as a runtime defect.
 */
#include "internal/adapter/i18n/i18n.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "internal/adapter/yaml/yaml.h"

namespace vesk::i18n {
namespace {

// The word a problem uses for a node found where a text or the mapping of
// texts was needed.
std::string_view KindWord(yaml::Kind k) {
  // The switch has no default: Scalar breaks out to the "text" below, which also serves as the
  // return for a value outside the enum.
  switch (k) {
    case yaml::Kind::Mapping: return "a map";
    case yaml::Kind::Sequence: return "a list";
    case yaml::Kind::Alias: return "an alias";
    case yaml::Kind::Scalar: break;
  }
  return "text";
}

// Gives a problem found here the same shape as one from the YAML reader, so that both pass through
// NotReadable and print their position alike, as in "[3:3] the text of window is a map".
yaml::Failure At(const yaml::Node& n, std::string problem) {
  return yaml::Failure{std::move(problem), yaml::Mark{n.line, n.column, n.offset}, {}, {}};
}

// A scalar's text as written; null (empty, ~, null) reads as the empty text.
std::expected<std::string, yaml::Failure> TextOf(const yaml::File& f, yaml::NodeId id, std::string_view what) {
  const yaml::Node& n = f[id];
  if (n.kind != yaml::Kind::Scalar) {
    return std::unexpected(At(n, std::string(what) + " is " + std::string(KindWord(n.kind)) + " where text is needed"));
  }
  // Resolving serves only to recognise null and to catch a scalar the reader refuses. The resolved
  // value is otherwise dropped and the written text returned, so 10 stays "10" and Yes stays "Yes"
  // instead of becoming a number or a boolean. A quoted "~" is not null and stays "~".
  auto v = yaml::Resolve(n);
  if (!v) return std::unexpected(v.error());
  if (v->type == yaml::Type::Null) return std::string();
  return n.value;
}

fault::Error NotReadable(std::string_view language, const yaml::Failure& why) {
  return fault::PlainWrap(why.Error(), "the " + std::string(language) + " catalogue is not readable");
}

// "a, b and 3 more" of the first few names.
std::string Some(const std::vector<std::string>& names) {
  // With 650 names the result shows three and ends in "647 more"; with exactly three there is no
  // such tail.
  constexpr size_t kShown = 3;
  std::vector<std::string> shown(names.begin(), names.begin() + std::min(names.size(), kShown));
  if (names.size() > kShown) shown.push_back(std::to_string(names.size() - kShown) + " more");
  return fault::Listed(shown);
}

}  // namespace

Catalogue::Catalogue() : Catalogue(std::string()) {}

// Starts from an empty map rather than a null pointer, because T and Names dereference text_
// without a check.
Catalogue::Catalogue(std::string language) : Catalogue(std::move(language), std::make_shared<const Texts>()) {}

Catalogue::Catalogue(std::string language, std::shared_ptr<const Texts> text)
    : language_(std::move(language)), text_(std::move(text)) {}

std::string Catalogue::T(Key key) const {
  // The map's hash and equality are transparent, so the view is looked up without building a
  // string first.
  const auto it = text_->find(key);
  return it == text_->end() ? std::string(key) : it->second;
}

std::string Catalogue::Counted(int64_t n, Key one, Key rest) const {
  if (n == 1) return "1 " + T(one);
  return std::to_string(n) + " " + T(rest);
}

std::vector<std::string> Catalogue::Names() const {
  std::vector<std::string> names;
  names.reserve(text_->size());
  for (const auto& [key, text] : *text_) names.push_back(key);
  std::sort(names.begin(), names.end());
  return names;
}

fault::Result<Catalogue> Parse(std::string_view language, std::string_view raw) {
  auto file = yaml::Parse(raw);
  if (!file) return fault::Fail(NotReadable(language, file.error()));
  // This has to come before the map is filled: insert_or_assign below would silently keep the last
  // of two equal keys.
  if (const auto repeated = yaml::RepeatedKey(*file)) return fault::Fail(NotReadable(language, *repeated));

  const yaml::Document* body = nullptr;
  for (const yaml::Document& d : file->documents) {
    // Documents without a body are passed over, so a file of nothing but comments leaves body null
    // and ends as an empty catalogue instead of an error.
    if (!d.HasBody()) continue;
    if (body != nullptr) {
      return fault::Fail(NotReadable(language, At((*file)[d.body], "a second document, where a catalogue is one")));
    }
    body = &d;
  }
  auto text = std::make_shared<Catalogue::Texts>();
  if (body != nullptr) {
    const yaml::Node& root = (*file)[body->body];
    if (root.kind == yaml::Kind::Scalar) {
      // An empty document, or one that is only null, holds no texts.
      auto v = yaml::Resolve(root);
      if (!v) return fault::Fail(NotReadable(language, v.error()));
      if (v->type != yaml::Type::Null) {
        return fault::Fail(NotReadable(language, At(root, "the catalogue is text where a mapping of texts is needed")));
      }
    } else if (root.kind != yaml::Kind::Mapping) {
      return fault::Fail(NotReadable(language, At(root, "the catalogue is " + std::string(KindWord(root.kind)) +
                                                            " where a mapping of texts is needed")));
    } else {
      const auto entries = file->Entries(root);
      text->reserve(entries.size());
      for (const yaml::Pair& p : entries) {
        auto key = TextOf(*file, p.key, "a key");
        if (!key) return fault::Fail(NotReadable(language, key.error()));
        // The key is read first because its text names the entry in a failure about the value;
        // both strings are moved into the map only after that.
        auto value = TextOf(*file, p.value, "the text of " + *key);
        if (!value) return fault::Fail(NotReadable(language, value.error()));
        text->insert_or_assign(std::move(*key), std::move(*value));
      }
    }
  }
  // The map becomes const here. Copies of the catalogue share it, so nothing may keep a writable
  // pointer to it past this return.
  return Catalogue(std::string(language), std::move(text));
}

fault::Result<Catalogue> Builtin(std::string_view language, std::string_view raw) {
  const auto defect = [&](fault::Error why) {
    return fault::Fail(fault::Wrap(fault::Kind::Runtime, std::move(why),
                                   "internal defect: the " + std::string(language) +
                                       " texts built into the window could not be used")
                           .DoInstead("report this together with the version printed by vesk --version"));
  };
  auto cat = Parse(language, raw);
  if (!cat) return defect(std::move(cat.error()));

  const std::vector<std::string> names = cat->Names();
  std::vector<std::string> lacking;
  // Keys are taken in declared order, so the missing ones are listed in that order, while the
  // unknown ones below come out in byte order.
  for (const Key k : Keys()) {
    if (!std::binary_search(names.begin(), names.end(), k)) lacking.emplace_back(k);
  }
  // set_difference needs both ranges sorted by the same order. Names already returns byte order;
  // the declared keys have to be copied and sorted.
  std::vector<std::string> declared(Keys().begin(), Keys().end());
  std::sort(declared.begin(), declared.end());
  std::vector<std::string> unknown;
  std::set_difference(names.begin(), names.end(), declared.begin(), declared.end(), std::back_inserter(unknown));

  std::vector<std::string> problems;
  if (!lacking.empty()) problems.push_back("it has no text for " + Some(lacking));
  if (!unknown.empty()) problems.push_back("it has texts for keys the window never asks for: " + Some(unknown));
  // Both lists are gathered before failing, so a renamed key shows up in one message as one
  // missing and one unknown.
  if (!problems.empty()) {
    return defect(fault::Plain("the " + std::string(language) + " catalogue does not match the window's keys: " +
                               fault::Listed(problems)));
  }
  return cat;
}

const fault::Result<Catalogue>& English() {
  // A local static is initialised once even when several threads call at the same time, and a
  // failure is kept just like a success, so the file is not parsed again.
  static const fault::Result<Catalogue> english = Builtin("en", embedded);
  return english;
}

}  // namespace vesk::i18n
