#include "internal/adapter/provider/corpus/corpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "internal/adapter/provider/corpus/files.h"

namespace vesk::corpus {
namespace {

using Views = std::vector<std::string_view>;

Views Of(Entries e) { return {e.begin(), e.end()}; }

// The comment lines at the head of a file, without their "# ".
std::vector<std::string> Header(std::string_view content) {
  std::vector<std::string> out;
  while (content.starts_with("# ")) {
    const size_t end = content.find('\n');
    out.emplace_back(content.substr(2, end - 2));
    content.remove_prefix(end + 1);
  }
  return out;
}

struct ListCase {
  const char* locale;
  const char* name;
  size_t entries;
  const char* title;
  const char* address;
};

// Counts follow the reference data; postal-places holds 28785 entries.
const ListCase kLists[] = {
    {"en-US", "first-names-female", 381, "female first names, en-US", "https://github.com/joke2k/faker"},
    {"en-US", "first-names-male", 322, "male first names, en-US", "https://github.com/joke2k/faker"},
    {"en-US", "last-names", 1000, "surnames, en-US", "https://github.com/joke2k/faker"},
    {"en-US", "postal-places", 28785, "postal code to place, en-US",
     "https://www2.census.gov/geo/docs/maps-data/data/rel2020/zcta520/"},
    {"pl-PL", "cities", 200, "cities, pl-PL", "https://github.com/joke2k/faker"},
    {"pl-PL", "first-names-female", 53, "female first names, pl-PL", "https://github.com/joke2k/faker"},
    {"pl-PL", "first-names-male", 100, "male first names, pl-PL", "https://github.com/joke2k/faker"},
    {"pl-PL", "last-names-male", 200, "masculine surnames, the feminine form is derived by rule, pl-PL",
     "https://github.com/joke2k/faker"},
    {"pl-PL", "last-names-unisex", 3690, "surnames that do not change with gender, pl-PL",
     "https://github.com/joke2k/faker"},
    {"pl-PL", "regions", 16, "voivodeships, pl-PL", "https://github.com/joke2k/faker"},
};

TEST(CorpusTree, HoldsExactlyTheListsInLocaleFolders) {
  std::vector<std::string> paths;
  for (const auto& f : files::All()) paths.emplace_back(f.path);
  std::vector<std::string> want;
  for (const auto& c : kLists) want.push_back(std::string(c.locale) + "/" + c.name + ".txt");
  EXPECT_EQ(paths, want);  // sorted, and nothing at the root
  EXPECT_EQ(Locales(), (std::vector<std::string>{"en-US", "pl-PL"}));
}

TEST(CorpusLists, CountsHeadersAndOrder) {
  for (const auto& c : kLists) {
    SCOPED_TRACE(std::string(c.locale) + "/" + c.name);
    const auto raw = files::Read(std::string(c.locale) + "/" + c.name + ".txt");
    ASSERT_TRUE(raw.has_value());
    ASSERT_TRUE(raw->ends_with('\n'));
    EXPECT_EQ(raw->find('\r'), std::string_view::npos);

    const auto head = Header(*raw);
    ASSERT_GE(head.size(), 5u);
    EXPECT_EQ(head[0], c.title);
    EXPECT_FALSE(head[1].empty());
    EXPECT_EQ(head[2], c.address);
    EXPECT_EQ(head[3], "Extracted with an internal tool. Do not edit by hand.");
    EXPECT_EQ(head.back(), std::to_string(c.entries) + " entries, sorted by code point.");

    const Listing got = Load(c.locale, c.name);
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.entries.size(), c.entries);
    // For valid UTF-8, byte order is code-point order.
    for (size_t i = 1; i < got.entries.size(); ++i)
      ASSERT_LT(got.entries[i - 1], got.entries[i]) << "at entry " << i;
    for (const auto e : got.entries) ASSERT_FALSE(e.starts_with('#')) << e;
  }
}

TEST(CorpusLists, ExtraHeaderLines) {
  const auto postal = Header(*files::Read("en-US/postal-places.txt"));
  EXPECT_EQ(postal[4], "Fields: code|place|state.");
  const auto regions = Header(*files::Read("pl-PL/regions.txt"));
  ASSERT_EQ(regions.size(), 6u);
  EXPECT_NE(regions[4].find("Kujawsko-pomorskie"), std::string::npos);
  EXPECT_NE(regions[4].find("Warmińsko-mazurskie"), std::string::npos);
}

TEST(CorpusLists, KnownEntries) {
  const Views last = Of(Load("en-US", "last-names").entries);
  EXPECT_EQ(last.front(), "Abbott");
  const Views postal = Of(Load("en-US", "postal-places").entries);
  EXPECT_EQ(postal.front(), "00601|Adjuntas|PR");
  EXPECT_EQ(postal.back(), "99929|Wrangell|AK");
  EXPECT_TRUE(std::ranges::any_of(postal, [](std::string_view e) { return e.find("|Boquerón|") != e.npos; }));
  const Views female = Of(Load("pl-PL", "first-names-female").entries);
  EXPECT_NE(std::ranges::find(female, "Anna Maria"), female.end());
}

TEST(CorpusLoad, ServesTheSameListAgain) {
  const Listing a = Load("en-US", "last-names");
  const size_t reads = files::Reads();
  const Listing b = Load("en-US", "last-names");
  EXPECT_EQ(files::Reads(), reads);
  EXPECT_EQ(a.entries.data(), b.entries.data());
}

TEST(CorpusLoad, MissingListsAreEmptyAndRemembered) {
  struct Case {
    const char* locale;
    const char* name;
  };
  const Case cases[] = {
      {"pl-PL", "postal-places"},   // a list of the other locale only
      {"de-DE", "cities"},          // no such locale folder
      {"en-US", ""},                // no name
      {"", "en-US"},                // a folder is not a list
      {"en-US", "../../pl-PL/cities"},  // climbs out of the tree
      {"en-US", "LAST-NAMES"},      // names are matched exactly
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + "/" + c.name);
    const Listing first = Load(c.locale, c.name);
    EXPECT_FALSE(first.ok);
    EXPECT_TRUE(first.entries.empty());
    const size_t reads = files::Reads();
    const Listing again = Load(c.locale, c.name);
    EXPECT_FALSE(again.ok);
    EXPECT_TRUE(again.entries.empty());
    EXPECT_EQ(files::Reads(), reads) << "the failure was not cached";
  }
}

TEST(CorpusLoad, PathIsCleanedInsideTheTree) {
  EXPECT_EQ(Load("en-US", "./last-names").entries.size(), 1000u);
  EXPECT_EQ(Load("pl-PL/", "../en-US/last-names").entries.size(), 1000u);
}

TEST(CorpusParse, LineFormat) {
  struct Case {
    const char* name;
    std::string_view content;
    Views want;
  };
  const Case cases[] = {
      {"lf", "b\na\n", {"b", "a"}},
      {"crlf", "b\r\na\r\n", {"b", "a"}},
      {"no final lf", "a\nb", {"a", "b"}},
      {"cr at the very end", "a\nb\r", {"a", "b"}},
      {"only one cr dropped", "a\r\r\n", {"a\r"}},
      {"spaces kept", " Anna \n   \n", {" Anna ", "   "}},
      {"empty lines skipped", "\n\na\n\r\n\n", {"a"}},
      {"comments", "# title\n#\n#x\na#b\n #c\n", {"a#b", " #c"}},
      {"comments only", "# one\r\n# two\n", {}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.content), c.want) << c.name;
}

TEST(CorpusParse, CRLFFileReadsAsLF) {
  const std::string_view lf = *files::Read("en-US/postal-places.txt");
  std::string crlf;
  for (char ch : lf) {
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  const Views a = parse(lf), b = parse(crlf);
  EXPECT_EQ(a.size(), 28785u);
  EXPECT_EQ(a, b);
}

TEST(CorpusJoined, FirstThenSecond) {
  const Listing female = Load("en-US", "first-names-female");
  const Listing male = Load("en-US", "first-names-male");
  const Listing both = Joined("en-US", "first-names-female", "first-names-male");
  ASSERT_TRUE(both.ok);
  ASSERT_EQ(both.entries.size(), 703u);
  EXPECT_TRUE(std::ranges::equal(both.entries.first(381), female.entries));
  EXPECT_TRUE(std::ranges::equal(both.entries.subspan(381), male.entries));
  EXPECT_EQ(Joined("en-US", "first-names-female", "first-names-male").entries.data(), both.entries.data());
}

TEST(CorpusJoined, RepeatsAreKept) {
  const Listing twice = Joined("pl-PL", "regions", "regions");
  ASSERT_TRUE(twice.ok);
  EXPECT_EQ(twice.entries.size(), 32u);
}

TEST(CorpusJoined, MissingHalfGivesNothingAndIsRemembered) {
  for (int i = 0; i < 2; ++i) {
    const size_t reads = files::Reads();
    const Listing a = Joined("en-US", "first-names-female", "no-such-list");
    EXPECT_FALSE(a.ok);
    EXPECT_TRUE(a.entries.empty());
    const Listing b = Joined("en-US", "no-such-list", "first-names-male");
    EXPECT_FALSE(b.ok);
    EXPECT_TRUE(b.entries.empty());
    if (i == 1) {
      EXPECT_EQ(files::Reads(), reads);
    }
  }
}

TEST(CorpusDerived, BuildsOncePerKey) {
  int calls = 0;
  auto feminine = [&](std::string_view locale) {
    ++calls;
    Built out;
    for (auto e : Load(locale, "last-names-male").entries)
      if (e.ends_with("ski")) out.entries.push_back(std::string(e.substr(0, e.size() - 1)) + "a");
    out.ok = !out.entries.empty();
    return out;
  };
  const Listing a = Derived("pl-PL", "last-names-feminine", feminine);
  ASSERT_TRUE(a.ok);
  EXPECT_NE(std::ranges::find(a.entries, "Adamska"), a.entries.end());
  const Listing b = Derived("pl-PL", "last-names-feminine", [](std::string_view) { return Built{{"other"}, true}; });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(b.entries.data(), a.entries.data());
  // Each locale is built apart.
  EXPECT_FALSE(Derived("de-DE", "last-names-feminine", feminine).ok);
  EXPECT_EQ(calls, 2);
}

TEST(CorpusDerived, FailuresAreRemembered) {
  int calls = 0;
  auto failing = [&](std::string_view) {
    ++calls;
    return Built{{"kept back"}, false};
  };
  auto empty = [&](std::string_view) {
    ++calls;
    return Built{{}, true};
  };
  EXPECT_FALSE(Derived("en-US", "failing", failing).ok);
  EXPECT_TRUE(Derived("en-US", "failing", failing).entries.empty());
  EXPECT_FALSE(Derived("en-US", "empty", empty).ok);
  EXPECT_FALSE(Derived("en-US", "empty", empty).ok);
  EXPECT_EQ(calls, 2);
}

TEST(CorpusDerived, NameMayShareAStoredListsName) {
  const Listing own = Derived("en-US", "last-names", [](std::string_view) { return Built{{"Only"}, true}; });
  EXPECT_EQ(Of(own.entries), Views{"Only"});
  EXPECT_EQ(Load("en-US", "last-names").entries.size(), 1000u);
  EXPECT_EQ(Of(Derived("en-US", "last-names", nullptr).entries), Views{"Only"});
}

// Many readers missing the same keys at once must all end up with one list per
// key, equal to what a lone reader gets.
TEST(CorpusConcurrency, ReadersShareOneListPerKey) {
  constexpr int kThreads = 8;
  struct Seen {
    const std::string_view* load = nullptr;
    const std::string_view* join = nullptr;
    const std::string_view* derive = nullptr;
    size_t sizes = 0;
  };
  std::vector<Seen> seen(kThreads);
  std::atomic<int> builds{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      Seen s;
      for (int round = 0; round < 50; ++round) {
        const Listing l = Load("en-US", "postal-places");
        const Listing j = Joined("pl-PL", "last-names-male", "last-names-unisex");
        const Listing d = Derived("pl-PL", "upper", [&](std::string_view locale) {
          builds.fetch_add(1);
          Built b;
          for (auto e : Load(locale, "regions").entries) b.entries.emplace_back(e);
          b.ok = true;
          return b;
        });
        const Listing miss = Load("pl-PL", "nothing");
        if (round == 0) s = Seen{l.entries.data(), j.entries.data(), d.entries.data(), 0};
        EXPECT_EQ(l.entries.data(), s.load);
        EXPECT_EQ(j.entries.data(), s.join);
        EXPECT_EQ(d.entries.data(), s.derive);
        EXPECT_FALSE(miss.ok);
        s.sizes += l.entries.size() + j.entries.size() + d.entries.size();
      }
      seen[t] = s;
    });
  }
  go = true;
  for (auto& th : threads) th.join();
  for (const auto& s : seen) {
    EXPECT_EQ(s.load, seen[0].load);
    EXPECT_EQ(s.join, seen[0].join);
    EXPECT_EQ(s.derive, seen[0].derive);
    EXPECT_EQ(s.sizes, 50u * (28785 + 3890 + 16));
  }
  EXPECT_GE(builds.load(), 1);
  EXPECT_LE(builds.load(), kThreads);
}

}  // namespace
}  // namespace vesk::corpus
