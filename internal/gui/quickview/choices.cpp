// The generator chooser's choices and panel words, and the length phrase.
#include <algorithm>
#include <string>

#include "internal/gui/quickview/quickview.h"

namespace vesk::quickview {

// Sorting puts lower ranks first. An empty home equals no named country, so such groups rank as
// other countries.
Rank RankOf(const quick::Group& group, std::string_view home) {
  const std::string& k = group.Kind;
  if (k == "country") return group.Country == home ? rankHome : rankOtherCountry;
  if (k == "international") return rankInternational;
  if (k == "people") return rankPeople;
  if (k == "places") return rankPlaces;
  if (k == "accounts") return rankAccounts;
  if (k == "commerce") return rankCommerce;
  return rankUnknown;
}

// A kind not listed here gives no name at all, whereas a country is looked up whatever its code
// is.
std::string GroupName(const i18n::Catalogue& text, const quick::Group& group) {
  const std::string& k = group.Kind;
  if (k == "country") return text.T("country." + group.Country);
  if (k == "international" || k == "people" || k == "places" || k == "accounts" || k == "commerce") {
    return text.T("quick.group." + k);
  }
  return "";
}

std::vector<Choice> Choices(const i18n::Catalogue& text, const std::vector<std::string>& generators,
                            std::string_view locale) {
  // Each generator is described once before sorting, so that the comparison, which runs many
  // times, need not do it again.
  std::vector<quick::Description> described;
  described.reserve(generators.size());
  for (const auto& g : generators) described.push_back(quick::Describe(g, locale));
  const std::string home = quick::CountryOf(locale);
  std::stable_sort(described.begin(), described.end(), [&](const quick::Description& a, const quick::Description& b) {
    const Rank ra = RankOf(a.Group, home), rb = RankOf(b.Group, home);
    if (ra != rb) return ra < rb;
    // Groups that are not countries share an empty code and so are ordered by generator here. Two
    // different countries are ordered by the name shown, which makes their order depend on the
    // language.
    if (a.Group.Country == b.Group.Country) return a.Generator < b.Generator;
    return GroupName(text, a.Group) < GroupName(text, b.Group);
  });
  std::vector<Choice> out;
  out.reserve(described.size());
  for (const auto& d : described) {
    out.push_back({d.Generator, text.T("kind." + d.Generator), Length(text, d.Masks), GroupName(text, d.Group)});
  }
  return out;
}

PanelWords Panel(const i18n::Catalogue& text) {
  return {text.T("quick.pick.prompt"), text.T("quick.pick.kinds"), text.T("quick.pick.matches"),
          text.T("quick.pick.enter"), text.T("quick.pick.nothing"), text.T("quick.pick.kind")};
}

namespace {

// Equal sizes and equal kinds at each index are what allow DifferingPlaces to read all forms by
// the first one's indexes.
bool SameKinds(const Form& a, const Form& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].Holds != b[i].Holds) return false;
  }
  return true;
}

// The places at which some form of the group, or the newcomer, differs
// from the group's first form.
size_t DifferingPlaces(const std::vector<Form>& group, const Form& next) {
  // The group must not be empty, and SameKinds must already hold between its first form and the
  // newcomer.
  const Form& first = group.front();
  size_t n = 0;
  for (size_t i = 0; i < first.size(); ++i) {
    bool differs = next[i].Places != first[i].Places;
    for (size_t g = 1; g < group.size() && !differs; ++g) differs = group[g][i].Places != first[i].Places;
    if (differs) ++n;
  }
  return n;
}

std::string_view WordKey(quick::Holds holds) {
  switch (holds) {
    case quick::Holds::HoldsDigit:
      return "quick.about.digits";
    case quick::Holds::HoldsLetter:
      return "quick.about.letters";
    case quick::Holds::HoldsEither:
      return "quick.about.letters-or-digits";
  }
  // Reached only for a value the switch does not name.
  return "quick.about.digits";
}

}  // namespace

// Each form joins the first group that can take it, so the grouping depends on the order of the
// forms.
std::vector<std::vector<Form>> Sayable(const std::vector<Form>& forms) {
  std::vector<std::vector<Form>> groups;
  for (const auto& f : forms) {
    bool joined = false;
    for (auto& g : groups) {
      // Only one place may vary, because the phrase lists the counts of each place separately.
      // "AA00" and "AAA000" joined would read "2 or 3 letters and 2 or 3 digits", which also
      // promises "AAA00"; kept apart, they say only what exists.
      if (SameKinds(g.front(), f) && DifferingPlaces(g, f) <= 1) {
        g.push_back(f);
        joined = true;
        break;
      }
    }
    if (!joined) groups.push_back({f});
  }
  return groups;
}

std::string Length(const i18n::Catalogue& text, const std::vector<std::string>& masks) {
  std::vector<Form> forms;
  for (const auto& m : masks) {
    Form f = quick::Places(m);
    // A mask such as "--" has no places to count and is dropped.
    if (!f.empty()) forms.push_back(std::move(f));
  }
  if (forms.empty()) return "";
  const std::string orWord = " " + text.T("quick.about.or") + " ";
  const std::string andWord = " " + text.T("quick.about.and") + " ";
  std::vector<std::string> phrases;
  for (const auto& group : Sayable(forms)) {
    std::string phrase;
    for (size_t p = 0; p < group.front().size(); ++p) {
      std::vector<int> counts;
      for (const auto& f : group) {
        // Counts stand in the order the masks bring them, each once, so "00" given twice reads "2
        // digits".
        if (std::find(counts.begin(), counts.end(), f[p].Places) == counts.end()) counts.push_back(f[p].Places);
      }
      std::string place;
      for (size_t i = 0; i < counts.size(); ++i) {
        if (i > 0) place += orWord;
        place += std::to_string(counts[i]);
      }
      // SameKinds held for the whole group, so its first form can name the kind for all of them.
      place += " " + text.T(WordKey(group.front()[p].Holds));
      if (p > 0) phrase += andWord;
      phrase += place;
    }
    if (std::find(phrases.begin(), phrases.end(), phrase) == phrases.end()) phrases.push_back(phrase);
  }
  std::string out;
  for (size_t i = 0; i < phrases.size(); ++i) {
    if (i > 0) out += orWord;
    out += phrases[i];
  }
  return out;
}

}  // namespace vesk::quickview
