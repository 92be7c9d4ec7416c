// The offers at a place, and their order.
#include <unicode/ucasemap.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "internal/adapter/recipeyaml/reader.h"
#include "internal/adapter/recipeyaml/suggest/place.h"

namespace vesk::recipeyaml {
namespace {

using enum OfferKind;

// Told each offer in order; answers false to stop early.
using sink = std::function<bool(Offer)>;

// The order of these lists is the order of the offers. Sections without fixed keys give an empty
// list.
std::vector<std::string_view> keysOf(section s) {
  auto of = [](auto words) { return std::vector<std::string_view>(words.begin(), words.end()); };
  switch (s) {
    case section::atTop: {
      std::vector<std::string_view> out;
      for (const TopLevelKey& k : topLevelKeys()) out.push_back(k.name);
      return out;
    }
    case section::inEntity: return of(entityKeys);
    case section::inField: return of(fieldKeys);
    case section::inOutput: return of(outputKeys);
    case section::inPolicy: return of(policyKeys);
    default: return {};
  }
}

// False means the sink refused an offer and the rest of the list was not told.
template <class Words>
bool words(const Words& list, std::string_view key, const sink& tell) {
  for (std::string_view w : list)
    if (!tell(Offer{std::string(w), std::string(w), OfferValue, std::string(key), false})) return false;
  return true;
}

std::vector<std::string_view> without(std::vector<std::string_view> names, std::string_view left) {
  std::erase(names, left);
  return names;
}

// Word stays the bare name, which is what matching compares, while Write adds what must follow it:
// the name customer with ": " after it is shown as customer and written as "customer: ".
bool named(const std::vector<std::string_view>& names, std::string_view key, std::string_view after, bool then,
           const sink& tell) {
  for (std::string_view n : names) {
    std::string write(n);
    write += after;
    if (!tell(Offer{std::string(n), std::move(write), OfferName, std::string(key), then})) return false;
  }
  return true;
}

// The field's text before the space of a rule key, or the whole key.
std::string_view ruleField(std::string_view key) { return key.substr(0, key.find(' ')); }

// most bounds the names read from the text when only the first few count.
void valueOffers(const Path& mapping, std::string_view key, const recipeLines& lines, const Vocabulary& known,
                 const sink& tell, size_t most = SIZE_MAX) {
  // mapping is the path to the mapping that holds key. The section fixes its length, so
  // mapping[1], the entity's name, exists in both inEntity and inRules. A key with no branch here
  // has no offers for its value.
  switch (sectionOf(mapping)) {
    case section::atTop:
      if (key == "version") {
        // The quotes go into the text but not into the word, since YAML reads a bare 0.1 as a
        // number.
        tell(Offer{"0.1", "\"0.1\"", OfferValue, std::string(key), false});
      } else if (key == "locale") {
        words(knownLocales, key, tell);
      }
      return;
    case section::inEntity:
      if (key == "primary_key") named(lines.fieldNames(mapping[1]), key, "", false, tell);
      return;
    case section::inField:
      if (key == "type") {
        words(known.Types, key, tell);
      } else if (key == "generator") {
        words(known.Generators, key, tell);
      } else if (key == "unique" || key == "required") {
        words(trueFalse, key, tell);
      } else if (key == "counted_in") {
        words(lengthUnits, key, tell);
      }
      return;
    case section::inOutput:
      if (key == "format") {
        words(writableFormats, key, tell);
      } else if (key == "dialect") {
        words(writableDialects, key, tell);
      } else if (key == "encoding") {
        words(writableEncodings, key, tell);
      } else if (key == "create_tables" || key == "file_per_entity") {
        words(trueFalse, key, tell);
      }
      return;
    case section::inPolicy:
      if (key == "layers") {
        words(known.Layers, key, tell);
      } else if (key == "per_row") {
        words(perRowChoices, key, tell);
      } else if (key == "exclude_fields") {
        named(lines.allFieldNames(most), key, "", false, tell);
      }
      return;
    case section::inRules:
      // A rule's key carries its own field first, and that field is left out of the offers: for
      // `total matches` in an entity with id, customer_id and total, the offers are id and
      // customer_id.
      named(without(lines.fieldNames(mapping[1]), ruleField(key)), "consistency", "", false, tell);
      return;
    default:
      return;
  }
}

// Runs the real value offers with a sink that refuses the first one, so the answer cannot drift
// from what valueOffers tells. The bound of 1 also stops allFieldNames after one name instead of
// walking every entity.
bool hasValueOffers(const Path& mapping, std::string_view key, const recipeLines& lines, const Vocabulary& known) {
  bool any = false;
  valueOffers(
      mapping, key, lines, known,
      [&](Offer) {
        any = true;
        return false;
      },
      1);
  return any;
}

// A rule is written in steps: the field, then the rule word, then the other field. The first two
// are offered here with Then set, because another choice follows; the last comes from valueOffers,
// once the rule has its key.
void ruleOffers(const spot& at, const recipeLines& lines, const sink& tell) {
  if (!at.rule.empty()) {
    for (std::string_view w : ruleKinds)
      if (!tell(Offer{std::string(w), std::string(w) + ": ", OfferValue, "consistency", true})) return;
    return;
  }
  named(lines.fieldNames(at.mapping[1]), "consistency", " ", true, tell);
}

// Full lower-case mapping; ASCII without leaving the buffer.
class lowerCase {
 public:
  // The result is a view of out_, good until the next call. If the case map cannot be opened or
  // the mapping fails, the text comes back unchanged, so matching still works but tells case
  // apart.
  std::string_view of(std::string_view s) {
    out_.assign(s);
    if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      for (char& c : out_)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      return out_;
    }
    if (!map_) {
      // Opened only when a word needs more than ASCII.
      UErrorCode status = U_ZERO_ERROR;
      map_.reset(ucasemap_open("", 0, &status));
      if (U_FAILURE(status)) map_.reset();
    }
    if (!map_) return out_;
    for (int tries = 0; tries < 2; ++tries) {
      UErrorCode status = U_ZERO_ERROR;
      // Room for three times the input is tried first, or more if an earlier word needed it. If
      // that is still too little, ICU reports the length it needs, which room_ keeps for the
      // second try and for later words.
      out_.resize(room_ < s.size() * 3 + 4 ? s.size() * 3 + 4 : room_);
      const int32_t n = ucasemap_utf8ToLower(map_.get(), out_.data(), static_cast<int32_t>(out_.size()), s.data(),
                                             static_cast<int32_t>(s.size()), &status);
      if (status == U_BUFFER_OVERFLOW_ERROR) {
        room_ = static_cast<size_t>(n);
        continue;
      }
      if (U_FAILURE(status)) break;
      out_.resize(static_cast<size_t>(n));
      return out_;
    }
    out_.assign(s);
    return out_;
  }

 private:
  struct closer {
    void operator()(UCaseMap* m) const { ucasemap_close(m); }
  };
  std::unique_ptr<UCaseMap, closer> map_;
  std::string out_;
  size_t room_ = 0;
};

}  // namespace

std::vector<Offer> offers(const spot& at, const recipeLines& lines, const Vocabulary& known) {
  std::vector<Offer> out;
  const sink keep = [&](Offer o) {
    out.push_back(std::move(o));
    return true;
  };
  // With a key set, the caret is at that key's value, and the section's own keys are not offered.
  if (!at.key.empty()) {
    valueOffers(at.mapping, at.key, lines, known, keep);
    return out;
  }
  switch (const section s = sectionOf(at.mapping)) {
    case section::inParents:
      named(without(lines.entityNames(), at.mapping[1]), "belongs_to", ": ", false, keep);
      break;
    case section::inRules:
      ruleOffers(at, lines, keep);
      break;
    default:
      for (std::string_view k : keysOf(s)) {
        if (std::find(unoffered.begin(), unoffered.end(), k) != unoffered.end()) continue;
        // A block key gets a bare colon, as its content goes on the lines below; other keys get a
        // space for the value to follow. Then is set where the value has offers of its own: with
        // no generators known, `generator` is offered with Then false.
        const bool block = std::find(blockKeys.begin(), blockKeys.end(), k) != blockKeys.end();
        out.push_back(Offer{std::string(k), std::string(k) + (block ? ":" : ": "), OfferKey, "",
                            hasValueOffers(at.mapping, k, lines, known)});
      }
      break;
  }
  return out;
}

std::vector<Offer> matching(std::vector<Offer> all, std::string_view typed, std::span<const std::string_view> taken) {
  lowerCase lower;
  // Copied, because the next call of lower.of overwrites the buffer its result points into.
  const std::string wanted(lower.of(typed));
  std::vector<Offer> starting, containing;
  for (Offer& o : all) {
    // Compared as spelled, before any lower-casing: Email already written does not take email
    // away.
    if (std::find(taken.begin(), taken.end(), o.Word) != taken.end()) continue;
    const std::string_view word = lower.of(o.Word);
    // Words that start with the typed text go before those that merely contain it, each group in
    // its given order: "e" puts entities ahead of version and seed. An empty typed text starts
    // every word, so the order stays as it was.
    if (word.starts_with(wanted)) {
      starting.push_back(std::move(o));
    } else if (word.find(wanted) != std::string_view::npos) {
      containing.push_back(std::move(o));
    }
  }
  starting.insert(starting.end(), std::make_move_iterator(containing.begin()),
                  std::make_move_iterator(containing.end()));
  return starting;
}

Suggestion Suggest(std::string_view text, size_t caret, const Vocabulary& known) {
  const recipeLines lines(text);
  const auto [index, column] = lines.locate(caret);
  const std::optional<spot> at = spotAt(lines, index, column);
  if (!at) return {};
  std::vector<Offer> all = offers(*at, lines, known);
  // The key under the caret already has its colon, so writing another would double it. Offers of
  // names and values are left as they are.
  if (at->keyed) {
    for (Offer& o : all) {
      if (o.Kind != OfferKey) continue;
      o.Write = o.Word;
      o.Then = false;
    }
  }
  return Suggestion{at->from, at->to, matching(std::move(all), at->typed, at->taken)};
}

}  // namespace vesk::recipeyaml
