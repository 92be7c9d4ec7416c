#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/adapter/recipeyaml/recipeyaml.h"
#include "internal/adapter/values/values.h"
#include "internal/app/validate/readby.h"

namespace vesk::validate {
namespace {

// Spelled out instead of built from the list in the code, so a key added, dropped or reordered
// there fails here.
const std::string kTail =
    ". A misspelling of type, generator, expression, unique, required, max_length, counted_in, empty, values, "
    "min_value, max_value also lands here";

// One entity "t" with the fields given, each line of `fields` indented under it.
std::string Recipe(const std::string& fields) {
  // The fields text is appended as it stands, so it must bring its own six-space indent and its
  // final newline.
  return "version: \"0.1\"\n"
         "entities:\n"
         "  t:\n"
         "    count: 3\n"
         "    fields:\n" +
         fields;
}

// The pointer leads into r.Unchecked, so the reading must outlive it. Null means there is no note
// at that place.
const recipe::Unchecked* NoteAt(const recipeyaml::Result& r, std::string_view where) {
  for (const auto& n : r.Unchecked) {
    if (n.Where == where) return &n;
  }
  return nullptr;
}

// The reasons a setting's note gets, and the notes dropped.
TEST(ReadBy, SettlesEachSettingNote) {
  // The misspelt key uniqe is read as a setting, so its reason speaks of what email takes. The
  // unknown generator nope gets the same wording as one that takes nothing, because its list of
  // settings is empty; that the name itself is unknown is reported by unknownGenerators, not here.
  const struct {
    const char* name;
    std::string fields;
    std::string place;
    std::string reason;  // empty: the note is dropped
  } cases[] = {
      {"sku takes pattern", "      c:\n        generator: sku\n        pattern: \"AB-###\"\n", "entities.t.fields.c.pattern",
       ""},
      {"pattern misspelt", "      c:\n        generator: sku\n        patern: \"AB-###\"\n", "entities.t.fields.c.patern",
       "sku takes only pattern" + kTail},
      {"email takes none", "      e:\n        generator: email\n        pattern: x\n", "entities.t.fields.e.pattern",
       "email takes no settings" + kTail},
      {"a misspelt field key", "      e:\n        generator: email\n        uniqe: true\n", "entities.t.fields.e.uniqe",
       "email takes no settings" + kTail},
      {"a list takes none", "      v:\n        values: [a, b]\n        pattern: x\n", "entities.t.fields.v.pattern",
       "a field without a generator takes no settings" + kTail},
      {"an unknown generator", "      u:\n        generator: nope\n        pattern: x\n", "entities.t.fields.u.pattern",
       "nope takes no settings" + kTail},
  };
  const values::Source src = values::New("en-US", "0");
  for (const auto& c : cases) {
    const auto read = recipeyaml::Decode(Recipe(c.fields));
    // The reader must have left a note first, or the row that expects a dropped note would pass
    // with nothing settled.
    ASSERT_NE(NoteAt(read, c.place), nullptr) << c.name;
    const auto settled = ReadBy(read, src);
    EXPECT_EQ(settled.Problems, read.Problems) << c.name;
    const auto* note = NoteAt(settled, c.place);
    if (c.reason.empty()) {
      EXPECT_EQ(note, nullptr) << c.name;
      EXPECT_TRUE(settled.Unchecked.empty()) << c.name;
    } else {
      ASSERT_NE(note, nullptr) << c.name;
      // Settling replaces the reason and leaves the note's subject alone.
      EXPECT_EQ(note->What, NoteAt(read, c.place)->What) << c.name;
      EXPECT_EQ(note->Reason, c.reason) << c.name;
    }
    // The notes are held twice, in the reading and in its recipe, and ReadBy has to update both.
    EXPECT_EQ(settled.Recipe.Unchecked, settled.Unchecked) << c.name;
  }
}

TEST(ReadBy, ARefusedPatternIsAProblemInTheGeneratorsWords) {
  const std::string text = Recipe(
      "      a: {type: integer}\n"
      "      c:\n"
      "        generator: sku\n"
      "        pattern: \"\"\n");
  const auto settled = ReadBy(recipeyaml::Decode(text), values::New("en-US", "0"));
  ASSERT_EQ(settled.Problems.size(), 1u);
  const auto& p = settled.Problems[0];
  EXPECT_EQ(p.Where, "entities.t.fields.c.pattern");
  EXPECT_EQ(p.What, "the pattern is empty");
  EXPECT_EQ(p.Allowed, "");
  EXPECT_EQ(p.Hint,
            "write a pattern such as \"\?\?\?-#####\", in quotes. Unquoted in a recipe, a # after a space starts a "
            "comment, so pattern: ### is read as nothing");
  EXPECT_EQ(p.Line, 9);
  EXPECT_TRUE(settled.Unchecked.empty());
}

// A Settings whose answers the test sets.
class Fixed final : public Settings {
 public:
  std::vector<std::string> taken;
  // A default status is a success, so a Fixed left as it is refuses no value.
  fault::Status answer;
  // Mutable because SettingsOf is const in the interface. Repeats are kept, so a second question
  // about the same field would show.
  mutable std::vector<std::string> askedOf;

  fault::Status CheckSetting(std::string_view, std::string_view, std::string_view) const override { return answer; }
  std::vector<std::string> SettingsOf(std::string_view generator) const override {
    askedOf.emplace_back(generator);
    return taken;
  }
};

// The problem's text is the failure's whole text, while the hint comes from a fault in it, if
// there is one. In the third row the text is "outer: inner" and the hint "fix it" is found in the
// wrapped fault; the plain failure has none and the hint stays empty.
TEST(ReadBy, AHintOnlyFromTheSystemsFailureRecord) {
  const std::string text = Recipe("      c:\n        generator: g\n        mode: fast\n        size: big\n");
  const auto read = recipeyaml::Decode(text);
  const struct {
    const char* name;
    fault::Error error;
    const char* what;
    const char* hint;
  } cases[] = {
      {"a fault with a try sentence", fault::New(fault::Kind::Config, "too fast").DoInstead("go slower"), "too fast",
       "go slower"},
      {"a plain failure", fault::Plain("g: no such mode"), "g: no such mode", ""},
      {"a plain failure around a fault", fault::PlainWrap(fault::New(fault::Kind::Config, "inner").DoInstead("fix it"), "outer"),
       "outer: inner", "fix it"},
  };
  for (const auto& c : cases) {
    Fixed s;
    s.taken = {"mode", "size"};
    s.answer = fault::Fail(c.error);
    const auto settled = ReadBy(read, s);
    // Both settings are taken and both refused; the generator is asked for
    // its settings once for the field.
    EXPECT_EQ(s.askedOf, std::vector<std::string>{"g"}) << c.name;
    ASSERT_EQ(settled.Problems.size(), 2u) << c.name;
    EXPECT_EQ(settled.Problems[0].Where, "entities.t.fields.c.mode");
    EXPECT_EQ(settled.Problems[1].Where, "entities.t.fields.c.size");
    for (const auto& p : settled.Problems) {
      EXPECT_EQ(p.What, c.what) << c.name;
      EXPECT_EQ(p.Hint, c.hint) << c.name;
    }
    EXPECT_EQ(settled.Problems[0].Line, 8);
    EXPECT_EQ(settled.Problems[1].Line, 9);
    EXPECT_TRUE(settled.Unchecked.empty()) << c.name;
  }
}

// z is neither a nor b, so its note stays and the reason lists both names.
TEST(ReadBy, NamesEverySettingTheGeneratorTakes) {
  Fixed s;
  s.taken = {"a", "b"};
  const auto settled = ReadBy(recipeyaml::Decode(Recipe("      c:\n        generator: g\n        z: 1\n")), s);
  ASSERT_EQ(settled.Unchecked.size(), 1u);
  EXPECT_EQ(settled.Unchecked[0].Reason, "g takes only a, b" + kTail);
}

// Of the three fields g alone has a generator. It has no settings, yet it is asked about, because
// ReadBy fetches the list before it loops over the parameters; v has a setting and is still not
// asked about.
TEST(ReadBy, OnlyFieldsWithAGeneratorAreAsked) {
  Fixed s;
  ReadBy(recipeyaml::Decode(Recipe("      v:\n        values: [a]\n        pattern: x\n      n: {type: integer}\n"
                                   "      g: {generator: g}\n")),
         s);
  EXPECT_EQ(s.askedOf, std::vector<std::string>{"g"});
}

// The reader's note and the settled reason end alike; the two lists of field
// keys must not drift apart.
TEST(ReadBy, TheReasonEndsAsTheReadersNote) {
  const auto read = recipeyaml::Decode(Recipe("      e:\n        generator: email\n        pattern: x\n"));
  ASSERT_EQ(read.Unchecked.size(), 1u);
  EXPECT_TRUE(read.Unchecked[0].Reason.ends_with(kTail)) << read.Unchecked[0].Reason;
}

// One recipe takes the three ways a note can go. c.pattern is a taken setting, so its note is
// dropped and its refused value becomes a problem. d.shape is not taken and gets a new reason.
// label.expression is no setting, so its note passes through unchanged.
TEST(ReadBy, OtherNotesAndTheReadingGivenStayAsTheyWere) {
  const std::string text = Recipe(
      "      a: {type: integer}\n"
      "      label:\n"
      "        expression: \"${a}-${tax}\"\n"
      "      c:\n"
      "        generator: sku\n"
      "        pattern: \"=##\"\n"
      "      d:\n"
      "        generator: sku\n"
      "        shape: x\n"
      "      e: {type: integer, generator: pesel}\n");
  const auto read = recipeyaml::Decode(text);
  // ReadBy takes its reading by value and moves parts out of it. Passing read must therefore work
  // on a copy, which the comparisons with before confirm.
  const auto before = read;
  ASSERT_EQ(read.Problems.size(), 1u);  // e says twice where its value comes from
  ASSERT_EQ(read.Unchecked.size(), 3u);

  const auto settled = ReadBy(read, values::New("en-US", "0"));

  EXPECT_EQ(read.Problems, before.Problems);
  EXPECT_EQ(read.Unchecked, before.Unchecked);
  EXPECT_EQ(read.Recipe.Unchecked, before.Recipe.Unchecked);

  // The reader's problem stays and the refused pattern joins it, in order of place.
  ASSERT_EQ(settled.Problems.size(), 2u);
  EXPECT_EQ(settled.Problems[0].Where, "entities.t.fields.c.pattern");
  EXPECT_TRUE(settled.Problems[0].What.starts_with("the pattern \"=##\" begins with")) << settled.Problems[0].What;
  EXPECT_EQ(settled.Problems[1], read.Problems[0]);

  // The notes left keep the order the reader gave them, since ReadBy sorts the problems and not
  // the notes.
  const std::vector<recipe::Unchecked> want = {
      {"entities.t.fields.d.shape", "the setting shape", "sku takes only pattern" + kTail},
      *NoteAt(read, "entities.t.fields.label.expression"),
  };
  EXPECT_EQ(settled.Unchecked, want);
  EXPECT_EQ(settled.Recipe.Unchecked, want);
  EXPECT_EQ(settled.Lines, read.Lines);
  EXPECT_EQ(settled.Recipe.EntityNames(), read.Recipe.EntityNames());
}

TEST(ReadBy, LongPlacesMatchTheShortenedNotes) {
  // The place is 18 characters before the name, 230 for the name and 8 for ".pattern", 256 in all,
  // which is long enough to be shortened. A lookup by the full place would miss the note and leave
  // the reader's reason standing.
  const std::string field(230, 'f');
  const std::string text = Recipe("      " + field + ":\n        generator: email\n        pattern: x\n");
  const auto read = recipeyaml::Decode(text);
  ASSERT_EQ(read.Unchecked.size(), 1u);
  ASSERT_TRUE(read.Unchecked[0].Where.ends_with("... (shortened)"));
  const auto settled = ReadBy(read, values::New("en-US", "0"));
  ASSERT_EQ(settled.Unchecked.size(), 1u);
  EXPECT_EQ(settled.Unchecked[0].Reason, "email takes no settings" + kTail);
}

}  // namespace
}  // namespace vesk::validate
