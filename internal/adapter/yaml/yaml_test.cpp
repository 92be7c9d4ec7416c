/*
 * Checks the node tree, the failures with their places, the search for repeated keys and the
 * limits on flow nesting, using GoogleTest. Many tests parse a short text through MustParse and
 * compare marks, roles or messages with values counted by hand from that text, so a change to a
 * text moves the numbers that go with it. The last group builds extreme nesting to show that the
 * tree is built and walked without recursion and that the flow bound stops the scan early.
 */
#include "internal/adapter/yaml/yaml.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk::yaml {
namespace {

using ::testing::ElementsAre;

// Records a non-fatal failure, as ASSERT needs a function returning void, and then goes on with an
// empty File. A test that indexes nodes therefore relies on its text being valid.
File MustParse(std::string_view text) {
  auto f = Parse(text);
  EXPECT_TRUE(f.has_value()) << text << ": " << (f ? "" : f.error().Message());
  return f ? std::move(*f) : File{};
}

// The scalar text of every node, in id order, keys included.
std::vector<std::string> Texts(const File& f) {
  std::vector<std::string> out;
  for (const Node& n : f.nodes) {
    // Collections and aliases show up as "{", "[" and "*name". Closings leave no mark, so the list
    // shows order but not nesting.
    switch (n.kind) {
      case Kind::Mapping: out.push_back("{"); break;
      case Kind::Sequence: out.push_back("["); break;
      case Kind::Alias: out.push_back("*" + n.anchor); break;
      case Kind::Scalar: out.push_back(n.value); break;
    }
  }
  return out;
}

// Finds the first pair whose key has this text, so of a repeated key only the first value is
// reachable. kNoNode means there is none and must not be used as an index.
NodeId ValueOf(const File& f, const Node& mapping, std::string_view key) {
  for (const Pair& p : f.Entries(mapping))
    if (f[p.key].value == key) return p.value;
  return kNoNode;
}

constexpr std::string_view kRecipe =
    "version: \"0.1\"\n"
    "entities:\n"
    "  customer:\n"
    "    count: 10\n"
    "    primary_key: [id, 'email']\n"
    "    fields:\n"
    "      id: {type: integer}\n"
    "      status:\n"
    "        values:\n"
    "          - a\n"
    "          - b\n"
    "note: |\n"
    "  kept\n"
    "  as is\n"
    "fold: >-\n"
    "  one\n"
    "  two\n";

TEST(Tree, NodesComeInWrittenOrderWithLinesAndColumns) {
  const File f = MustParse(kRecipe);
  ASSERT_EQ(f.documents.size(), 1u);
  // The literal block keeps its line breaks, the last one included; the folded block joins its
  // lines with a space, and the "-" after ">" drops the final break.
  EXPECT_THAT(Texts(f), ElementsAre("{", "version", "0.1", "entities", "{", "customer", "{", "count", "10", "primary_key",
                                    "[", "id", "email", "fields", "{", "id", "{", "type", "integer", "status", "{",
                                    "values", "[", "a", "b", "note", "kept\nas is\n", "fold", "one two"));
  const Node& root = f[f.documents[0].body];
  ASSERT_EQ(root.kind, Kind::Mapping);
  ASSERT_EQ(root.count, 4u);

  const Node& entities = f[ValueOf(f, root, "entities")];
  const Node& customer = f[ValueOf(f, entities, "customer")];
  const Node& count = f[ValueOf(f, customer, "count")];
  EXPECT_EQ(count.line, 4);
  EXPECT_EQ(count.column, 12);
  EXPECT_EQ(count.role, Role::Value);
  EXPECT_EQ(f[count.parent].kind, Kind::Mapping);

  const Node& key = f[f.Entries(customer)[1].key];
  EXPECT_EQ(key.value, "primary_key");
  EXPECT_EQ(key.role, Role::Key);
  // Key and value of a pair share the pair's position, so the second key has index 1 and not 2.
  EXPECT_EQ(key.index, 1u);
  EXPECT_EQ(key.line, 5);
  EXPECT_EQ(key.column, 5);

  const Node& pk = f[ValueOf(f, customer, "primary_key")];
  ASSERT_EQ(pk.kind, Kind::Sequence);
  const auto items = f.Items(pk);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(f[items[1]].value, "email");
  EXPECT_EQ(f[items[1]].style, Style::SingleQuoted);
  EXPECT_EQ(f[items[1]].role, Role::Item);
  EXPECT_EQ(f[items[1]].index, 1u);
  // Counted at the opening quote, not at the first letter: primary_key starts in column 5, the
  // bracket in 18 and the quote in 23.
  EXPECT_EQ(f[items[1]].column, 23);

  const Node& fields = f[ValueOf(f, customer, "fields")];
  const Node& values = f[ValueOf(f, f[ValueOf(f, fields, "status")], "values")];
  EXPECT_EQ(values.line, 10);  // a block list starts at its first dash
  EXPECT_EQ(f[f.Items(values)[1]].line, 11);

  EXPECT_EQ(f[ValueOf(f, root, "version")].style, Style::DoubleQuoted);
  EXPECT_EQ(f[ValueOf(f, root, "note")].style, Style::Literal);
  EXPECT_EQ(f[ValueOf(f, root, "fold")].style, Style::Folded);
  EXPECT_EQ(f[ValueOf(f, customer, "count")].style, Style::Plain);
  // A collection's subtree is the id range up to its end.
  const NodeId cid = ValueOf(f, entities, "customer");
  // ValueOf gives the id of note's value, and its key is the id before it. customer is the last
  // entry under entities, so the first id past its subtree is that key.
  EXPECT_EQ(f[cid].end, ValueOf(f, root, "note") - 1);
  EXPECT_EQ(f.Entries(count).size(), 0u);
  EXPECT_EQ(f.Items(customer).size(), 0u);
}

TEST(Tree, MarksCountCharactersAndKeepByteOffsets) {
  // The literals are split after \x0a and \x85 because c and d are hex digits and would be taken
  // into the escape.
  const File f = MustParse("zażółć: x\nb: ą\x0d\x0a" "c: y\xc2\x85" "d: z\n");
  const Node& root = f[0];
  const auto e = f.Entries(root);
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(f[e[0].value].column, 9);
  // Four of the six letters in the key take two bytes, so the 8 characters before x are 12 bytes.
  EXPECT_EQ(f[e[0].value].offset, 12u);
  EXPECT_EQ(f[e[2].key].line, 3);  // CR LF is one line end
  EXPECT_EQ(f[e[3].key].line, 4);  // so is U+0085
  // The first line takes 14 bytes, the second 7 with its two-byte letter and CR LF, the third 6
  // with the two bytes of U+0085: 14 + 7 + 6 = 27.
  EXPECT_EQ(f[e[3].key].offset, 27u);
}

TEST(Tree, TagsAndAnchorsAreKept) {
  const File f = MustParse("a: !!int 3\nb: !custom {x: 1}\nc: &top [1]\nd: ! text\n");
  const Node& root = f[0];
  EXPECT_EQ(f[ValueOf(f, root, "a")].tag, "tag:yaml.org,2002:int");
  EXPECT_EQ(f[ValueOf(f, root, "b")].tag, "!custom");
  EXPECT_EQ(f[ValueOf(f, root, "c")].anchor, "top");
  EXPECT_EQ(f[ValueOf(f, root, "d")].tag, "!");
  EXPECT_EQ(f[ValueOf(f, root, "a")].column, 4);  // a node starts at its tag
}

TEST(Documents, EmptyDocumentsHaveNoBody) {
  struct Case {
    std::string_view text;
    size_t documents;
    int bodies;
  };
  // Without "---" or content there is no document at all, and "---" alone gives one without a
  // body. Quotes, a tag or an anchor each make the empty scalar count as a body, and the word null
  // does as it has text.
  const Case cases[] = {
      {"", 0, 0},
      {"# only a comment\n", 0, 0},
      {"---", 1, 0},
      {"---\n...\n", 1, 0},
      {"---\n---\n", 2, 0},
      {"a: 1\n", 1, 1},
      {"a: 1\n---\n", 2, 1},
      {"a: 1\n---\nb: 2\n", 2, 2},
      {"--- ''\n", 1, 1},
      {"--- !!null\n", 1, 1},
      {"--- &a\n", 1, 1},
      {"null\n", 1, 1},
      {"- x\n---\n---\n- y\n---\n- z\n", 4, 3},
  };
  for (const auto& c : cases) {
    const File f = MustParse(c.text);
    EXPECT_EQ(f.documents.size(), c.documents) << c.text;
    EXPECT_EQ(f.Bodies(), c.bodies) << c.text;
  }
  const File two = MustParse("a: 1\n---\nb: [2]\n");
  EXPECT_EQ(two.documents[1].line, 2);
  EXPECT_EQ(two.documents[1].body, two.documents[1].begin);
  EXPECT_EQ(two.documents[1].end, two.nodes.size());
  EXPECT_EQ(two[two.documents[1].body].parent, kNoNode);
}

// What libyaml says for the conditions a recipe's syntax problems are told
// apart by: its words, where it stops and where the construct it was in
// began (the opening quote or bracket).
TEST(Failures, LibyamlProblemsWithPlaceAndContext) {
  struct Case {
    std::string_view name, text, problem, context;
    int line, column, context_line, context_column;
  };
  const Case cases[] = {
      {"double quote never closed", "a: \"abc\nb: 1\n", "found unexpected end of stream", "while scanning a quoted scalar",
       3, 1, 1, 4},
      {"apostrophe never closed", "a: 'abc\nb: 1\n", "found unexpected end of stream", "while scanning a quoted scalar",
       3, 1, 1, 4},
      {"tab indentation", "a:\n\tb: 1\n", "found character that cannot start any token",
       "while scanning for the next token", 2, 1, 2, 1},
      {"colon it cannot place", "a: b: c\n", "mapping values are not allowed in this context", "", 1, 5, 0, 0},
      {"keys under a key with a value", "a: 1\n  b: 2\n", "mapping values are not allowed in this context", "", 2, 4,
       0, 0},
      {"does not line up", "a:\n  b: 1\n c: 2\n", "did not find expected key", "while parsing a block mapping", 3, 2, 1,
       1},
      {"list item among keys", "a: 1\n- b\n", "did not find expected key", "while parsing a block mapping", 2, 1, 1, 1},
      {"key without colon", "a: 1\nb\nc: 2\n", "could not find expected ':'", "while scanning a simple key", 3, 1, 2,
       1},
      {"brace never closed", "a: {b: 1\n", "did not find expected ',' or '}'", "while parsing a flow mapping", 2, 1, 1,
       4},
      {"bracket never closed", "a: [b, c\n", "did not find expected ',' or ']'", "while parsing a flow sequence", 2, 1,
       1, 4},
      {"control character", "a: \x01\n", "control characters are not allowed", "", 1, 4, 0, 0},
      {"invalid UTF-8", "a: 1\nb: \xff\n", "invalid leading UTF-8 octet", "", 2, 4, 0, 0},
      {"a UTF-16 mark is read as UTF-8", "\xff\xfe" "a\0:\0", "invalid leading UTF-8 octet", "", 1, 1, 0, 0},
  };
  for (const auto& c : cases) {
    const auto f = Parse(c.text);
    ASSERT_FALSE(f.has_value()) << c.name;
    const Failure& e = f.error();
    EXPECT_EQ(e.problem, c.problem) << c.name;
    EXPECT_EQ(e.context, c.context) << c.name;
    EXPECT_EQ(e.mark.line, c.line) << c.name;
    EXPECT_EQ(e.mark.column, c.column) << c.name;
    EXPECT_EQ(e.context_mark.line, c.context_line) << c.name;
    EXPECT_EQ(e.context_mark.column, c.context_column) << c.name;
  }
}

TEST(Failures, OffsetsPointAtTheBytesThatTellConditionsApart) {
  // Which quotation mark was left open, and whether the stray character is a
  // tab, are read off the text at the failure's byte offsets.
  const std::string quote = "zażółć: 'x\n";
  const auto q = Parse(quote);
  ASSERT_FALSE(q.has_value());
  EXPECT_EQ(quote[q.error().context_mark.offset], '\'');
  EXPECT_EQ(q.error().context_mark.column, 9);

  const std::string tab = "ą:\n  b: 1\n\tc: 2\n";
  const auto t = Parse(tab);
  ASSERT_FALSE(t.has_value());
  // The two-byte letter puts the tab at byte 11 while it is character 10, counted from 0; byte 10
  // is the line break before it.
  EXPECT_EQ(tab[t.error().mark.offset], '\t');
}

TEST(Failures, MessageLeadsWithThePlace) {
  const auto f = Parse("a: [b, c\n");
  ASSERT_FALSE(f.has_value());
  EXPECT_EQ(f.error().Message(), "[2:1] did not find expected ',' or ']' while parsing a flow sequence begun at [1:4]");
  EXPECT_EQ(f.error().Error().Text(), f.error().Message());
  EXPECT_FALSE(f.error().Error().IsFault());

  Failure placeless;
  placeless.problem = "memory exhausted";
  EXPECT_EQ(placeless.Message(), "memory exhausted");
}

TEST(RepeatedKeys, FoundAtTheRepetitionWithTheFirstUse) {
  struct Case {
    std::string_view name, text;
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {"none", "a: 1\nb: 2\nc: [a, a]\n", std::nullopt},
      {"top level", "a: 1\nb: 2\na: 3\n", "[3:1] mapping key \"a\" already defined at [1:1]"},
      {"quoted and plain text are one key", "a: 1\n'a': 2\n", "[2:1] mapping key \"a\" already defined at [1:1]"},
      {"a number and its text are two keys", "1: x\n'1': y\n", std::nullopt},
      {"same number written two ways", "010: x\n8: y\n", "[2:1] mapping key \"8\" already defined at [1:1]"},
      {"same key in sibling mappings", "- a: 1\n- a: 2\n", std::nullopt},
      {"nested", "e:\n  c:\n    n: 1\n    n: 2\n", "[4:5] mapping key \"n\" already defined at [3:5]"},
      {"the earliest repetition in the text wins", "x:\n  k: 1\n  k: 2\ny: 1\nx: 2\n",
       "[3:3] mapping key \"k\" already defined at [2:3]"},
      {"flow mapping", "{a: 1, b: 2, a: 3}\n", "[1:14] mapping key \"a\" already defined at [1:2]"},
      {"escapes in the key", "\"a\\nb\": 1\n\"a\\nb\": 2\n", "[2:1] mapping key \"a\\nb\" already defined at [1:1]"},
      {"collection keys are not compared", "? [a]\n: 1\n? [a]\n: 2\n", std::nullopt},
  };
  for (const auto& c : cases) {
    const File f = MustParse(c.text);
    const auto r = RepeatedKey(f);
    ASSERT_EQ(r.has_value(), c.message.has_value()) << c.name;
    if (r) {
      EXPECT_EQ(r->Message(), *c.message) << c.name;
    }
  }
  // The tree keeps both pairs, in place.
  const File f = MustParse("a: 1\nb: 2\na: 3\n");
  const auto e = f.Entries(f[0]);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(f[e[2].key].value, "a");
  EXPECT_EQ(f[e[2].value].value, "3");
  EXPECT_EQ(RepeatedKey(f)->mark.offset, 10u);
}

TEST(Aliases, StayAliasesAtTheirLine) {
  const File f = MustParse("base: &b {x: 1}\nother:\n  more: *b\n");
  const Node& root = f[0];
  EXPECT_EQ(f[ValueOf(f, root, "base")].anchor, "b");
  const Node& alias = f[ValueOf(f, f[ValueOf(f, root, "other")], "more")];
  EXPECT_EQ(alias.kind, Kind::Alias);
  EXPECT_EQ(alias.anchor, "b");
  EXPECT_EQ(alias.line, 3);
  EXPECT_EQ(alias.column, 9);
  const auto r = Resolve(alias);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().Message(), "[3:9] found the alias *b, and aliases are not followed");
}

TEST(Aliases, ExponentialExpansionCostsNothing) {
  // Ten levels of ten aliases each would expand to 10^10 leaves.
  std::string text = "l0: &l0 [x, x, x, x, x, x, x, x, x, x]\n";
  for (int i = 1; i < 10; ++i) {
    const std::string prev = "*l" + std::to_string(i - 1);
    text += "l" + std::to_string(i) + ": &l" + std::to_string(i) + " [" + prev;
    for (int k = 1; k < 10; ++k) text += ", " + prev;
    text += "]\n";
  }
  const File f = MustParse(text);
  // One root mapping, ten pairs of a key and a sequence, and ten entries in each sequence: 1 + 20
  // + 100 = 121 nodes.
  EXPECT_EQ(f.nodes.size(), 1u + 10 * 2 + 10 * 10);
  int aliases = 0;
  for (const Node& n : f.nodes) aliases += n.kind == Kind::Alias;
  EXPECT_EQ(aliases, 90);
}

TEST(Flow, DeepestFlowCountsTokensNotBytes) {
  struct Case {
    std::string_view text;
    int depth;
  };
  // Brackets inside quotes or comments are not tokens and do not count. The result is the deepest
  // point, not a sum: separate lists of depth 1, 2 and 1 give 2.
  const Case cases[] = {
      {"", 0},
      {"a: 1\n", 0},
      {"a: [b, {c: [d]}]\n", 3},
      {"a: '[[[[{{'\n", 0},
      {"# [[[[\na: 1\n", 0},
      {"a: [1]\nb: [[2]]\nc: [3]\n", 2},
      {"a: \"]]]\" \nb: [[[x]]]\n", 3},
  };
  for (const auto& c : cases) {
    const auto d = DeepestFlow(c.text, 64);
    ASSERT_TRUE(d.has_value()) << c.text;
    EXPECT_EQ(*d, c.depth) << c.text;
  }
  const auto bad = DeepestFlow("a: [x\nb: 'y\n", 64);
  // The scanner does not match brackets, so the open one is no error to it; the quote that never
  // closes is.
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().problem, "found unexpected end of stream");
}

// The worst nesting a text can hold: building, walking, copying and dropping
// the tree must not recurse, so these run within the normal stack under the
// sanitizers.
struct Deep {
  std::string name;
  std::string text;
  int depth;
};

std::vector<Deep> DeepCases() {
  std::vector<Deep> out;
  {
    constexpr int n = 2000;  // one more space for each level: about 2 MB
    std::string t;
    for (int i = 0; i < n; ++i) t += std::string(static_cast<size_t>(i), ' ') + "k:\n";
    t += std::string(n, ' ') + "x: 1\n";
    // The n keys open one mapping each, and "x: 1" opens the last, hence n + 1.
    out.push_back({"mappings by indentation", std::move(t), n + 1});
  }
  {
    constexpr int n = 100000;
    std::string t;
    for (int i = 0; i < n; ++i) t += "- ";
    t += "x\n";
    out.push_back({"dashes along one line", std::move(t), n});
  }
  {
    constexpr int n = 5000;
    out.push_back({"brackets", std::string(n, '[') + std::string(n, ']'), n});
  }
  {
    constexpr int n = 5000;
    std::string t;
    for (int i = 0; i < n; ++i) t += "{a: ";
    t += "1" + std::string(n, '}');
    out.push_back({"braces", std::move(t), n});
  }
  {
    constexpr int n = 3000;  // block nesting, then flow inside it
    std::string t;
    for (int i = 0; i < n; ++i) t += "- ";
    t += std::string(n, '[') + std::string(n, ']');
    out.push_back({"dashes then brackets", std::move(t), 2 * n});
  }
  return out;
}

TEST(Deep, WorstCaseNestingIsBuiltWalkedAndDroppedWithoutRecursion) {
  for (const Deep& c : DeepCases()) {
    // The bound is raised to the case's own depth, as the default of 256 would refuse the flow
    // cases.
    auto parsed = Parse(c.text, c.depth);
    ASSERT_TRUE(parsed.has_value()) << c.name << ": " << parsed.error().Message();
    const File& f = *parsed;
    // Depth through the parent links, one forward pass.
    std::vector<int> depth(f.nodes.size(), 0);
    int deepest = 0;
    for (NodeId id = 0; id < f.nodes.size(); ++id) {
      const Node& n = f[id];
      // A parent has a lower id than its children, so its depth is known by now. Keys stay at the
      // mapping's own depth, while values and items go one deeper.
      if (n.parent != kNoNode) depth[id] = depth[n.parent] + (n.role == Role::Key ? 0 : 1);
      if (n.kind == Kind::Mapping || n.kind == Kind::Sequence) deepest = std::max(deepest, depth[id] + 1);
    }
    EXPECT_EQ(deepest, c.depth) << c.name;
    EXPECT_EQ(f[0].end, f.nodes.size()) << c.name;
    EXPECT_FALSE(RepeatedKey(f).has_value()) << c.name;
    File copy = f;
    EXPECT_EQ(copy.nodes.size(), f.nodes.size());
  }
}

// Text that only the flow bound keeps from costing minutes in libyaml's
// scanner: 256 KiB of brackets, and brackets whose closers hide in quotes so
// that a count over the raw bytes stays at 1.
TEST(Deep, FlowNestingIsCutOffEarly) {
  const std::string brackets(262144, '[');
  // Each repeat opens a bracket that is never closed and holds a quoted ], so the token depth
  // grows by one every five bytes.
  std::string hidden;
  while (hidden.size() < 262144) hidden += "[']',";
  for (const std::string* t : std::vector<const std::string*>{&brackets, &hidden}) {
    EXPECT_EQ(DeepestFlow(*t, 64).value(), 65);
    const auto f = Parse(*t);
    ASSERT_FALSE(f.has_value());
    EXPECT_EQ(f.error().problem, "flow collections nested deeper than 256");
    EXPECT_EQ(f.error().mark.line, 1);
  }
  EXPECT_EQ(Parse(brackets).error().mark.column, 257);
  // 256 repeats of five characters come before the opening that goes too deep, which is the 257th.
  EXPECT_EQ(Parse(hidden).error().mark.column, 5 * 256 + 1);
  EXPECT_EQ(DeepestFlow(std::string(64, '[') + std::string(64, ']'), 64).value(), 64);
  // At the 256th opening 255 are already open, which is below the bound.
  EXPECT_TRUE(Parse(std::string(256, '[') + std::string(256, ']')).has_value());
}

}  // namespace
}  // namespace vesk::yaml
