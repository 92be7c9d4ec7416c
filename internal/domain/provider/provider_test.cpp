/*
 * Tests the provider helpers, the pairing of capability names with optional interfaces, and the
 * draws made under a suffixed purpose. Most tests walk a table of inputs and wanted results. The
 * contract tests build small fake schemes from one common base plus a mix of interface fakes, then
 * ask Unpaired and As what they see. The draw tests compare the joined purpose with ordinary
 * string concatenation, first through the seed source and then byte for byte over many lengths.
 */
#include "internal/domain/provider/provider.h"

#include <gtest/gtest.h>

#include "internal/domain/provider/draw.h"
#include "internal/text/text.h"

namespace vesk::provider {
namespace {

TEST(Gender, Parse) {
  struct Case {
    std::string written;
    std::optional<Gender> want;
  };
  const Case cases[] = {
      {" Kobieta", "female"},
      {"Kobieta ", "female"},
      {"M", "male"},
      {"MĘŻCZYZNA", "male"},
      {"Mężczyzna", "male"},
      {"MEZCZYZNA", "male"},
      {"2", "female"},
      {"1", "male"},
      {"\tWoman\r\n", "female"},
      {"\u00A0man\u3000", "male"},  // Unicode white space, not just ASCII
      {"FEMALE", "female"},
      {"k", "female"},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"x", std::nullopt},
      {"females", std::nullopt},
      {"0", std::nullopt},
      {"m a n", std::nullopt},
      {"unknown", std::nullopt},
      {"\u200Bmale", std::nullopt},  // a format character is not white space
      {"ma\xFFle", std::nullopt},
  };
  // The input is printed through Show because some rows hold control, invisible or malformed bytes
  // that would not be readable in a failure message.
  for (const auto& c : cases) EXPECT_EQ(ParseGender(c.written), c.want) << Show(c.written);
}

TEST(Gender, Spellings) {
  const std::vector<std::string> want = {"1", "2", "f", "female", "k", "kobieta", "m",
                                         "male", "man", "mezczyzna", "mężczyzna", "woman"};
  // The wanted list is written out by hand and not taken from the table, so an added, dropped or
  // moved spelling fails here.
  const std::vector<std::string> got = GenderSpellings();
  EXPECT_EQ(got, want);
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));

  int female = 0, male = 0;
  for (const std::string& s : got) {
    const auto g = ParseGender(s);
    ASSERT_TRUE(g.has_value()) << s;
    // Upper-casing leaves "1" and "2" as they are, while "mężczyzna" also needs its non-ASCII
    // letters folded back for the lookup to succeed.
    EXPECT_EQ(ParseGender(text::ToUpper(s)), g) << s;
    (*g == kFemale ? female : male) += 1;
  }
  EXPECT_EQ(female, 6);
  EXPECT_EQ(male, 6);
}

TEST(Agreement, FieldsAndValues) {
  // The roles are given out of order and one has an empty value, so the checks below cover both
  // the sorting by role and the difference between an empty value and an absent role.
  const Agreement a = NewAgreement({{"gender", "k"}, {"birth_date", "1990-02-03"}, {"city", ""}});
  EXPECT_EQ(a.Fields(), (std::vector<std::string>{"birth_date", "city", "gender"}));
  EXPECT_EQ(a.Value("birth_date"), "1990-02-03");
  EXPECT_EQ(a.Value("city"), "") << "a role present with an empty value is found";
  EXPECT_EQ(a.Value("surname"), std::nullopt);
  EXPECT_EQ(a.Value("Gender"), std::nullopt);

  const Agreement copy = a;
  EXPECT_EQ(copy.Value("gender"), "k");

  const Agreement none;
  EXPECT_TRUE(none.Fields().empty());
  EXPECT_EQ(none.Value("gender"), std::nullopt);
}

TEST(Show, QuotesAndShortens) {
  const std::string letters250(250, 'a');
  const std::string letters200(200, 'a');
  // The letter ż takes two bytes in UTF-8, so z200 is 400 bytes long and must still be shown
  // whole; a limit counted in bytes would cut it.
  std::string z250;
  for (int i = 0; i < 250; ++i) z250 += "ż";
  std::string z200;
  for (int i = 0; i < 200; ++i) z200 += "ż";

  struct Case {
    std::string value;
    std::string want;
  };
  // The rows cover plain text, escapes, malformed bytes, invisible characters and the cut. In the
  // last one 199 letters and a line break make exactly 200 code points, so the break is kept and
  // escaped, and only "bbb" is dropped.
  const Case cases[] = {
      {"", R"("")"},
      {"12345", R"("12345")"},
      {"a\nb", R"("a\nb")"},
      {"a\u200Bb", R"("a\u200bb")"},
      {"say \"hi\" \\ ok", R"("say \"hi\" \\ ok")"},
      {"\a\b\t\v\f\r", R"("\a\b\t\v\f\r")"},
      {std::string("\x00\x1b\x7f", 3), R"("\x00\x1b\x7f")"},
      {"ab\xFF", R"("ab\xff")"},
      {"\u00A0", R"("\u00a0")"},
      {"\U000E0001", R"("\U000e0001")"},
      {"Łódź 😀", "\"Łódź 😀\""},
      {letters200, "\"" + letters200 + "\""},
      {letters250, "\"" + letters200 + "... (shortened)\""},
      {z250, "\"" + z200 + "... (shortened)\""},
      // The cut comes first: what lies past 200 code points is never escaped.
      {letters200 + "\n", "\"" + letters200 + "... (shortened)\""},
      {std::string(199, 'a') + "\n" + "bbb", "\"" + std::string(199, 'a') + "\\n... (shortened)\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Show(c.value), c.want);
}

TEST(Verdict, MakersGiveOnlyTheLegalForms) {
  struct Case {
    Verdict v;
    bool valid;
    bool unsupported;
    std::string reason;
  };
  const Case cases[] = {
      {Accepted(), true, false, ""},
      {Refused("too short"), false, false, "too short"},
      {NotChecked("the old form is not checked"), false, true, "the old form is not checked"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.v.Valid, c.valid);
    EXPECT_EQ(c.v.Unsupported, c.unsupported);
    EXPECT_EQ(c.v.Reason, c.reason);
    EXPECT_FALSE(c.v.Valid && c.v.Unsupported);
    // An empty reason goes with a valid verdict and no other, so both refused and unchecked values
    // must explain themselves.
    EXPECT_EQ(c.v.Valid, c.v.Reason.empty());
  }
}

// Small stand-in schemes: each lists some capabilities and implements some
// optional interfaces, soundly or not.
class Base : public Provider {
 public:
  // Generate fails and Validate refuses whatever they are given, so a fake built on this base
  // differs from another only in its capability list and in the interfaces it adds.
  explicit Base(std::vector<capability::Name> caps) : caps_(std::move(caps)) {}
  std::vector<capability::Name> Capabilities() const override { return caps_; }
  fault::Result<std::string> Generate(const Request&) const override { return fault::Fail(fault::Plain("fake: none")); }
  std::string_view ID() const override { return "fake"; }
  Verdict Validate(std::string_view) const override { return Refused("fake"); }

 private:
  std::vector<capability::Name> caps_;
};

// The interface fakes from here on do not derive from Provider. They give fixed answers or hand
// the value back unchanged, which is enough because the pairing test asks whether an interface is
// present and not what it computes.
struct Digits : CheckDigited {
  std::optional<std::vector<size_t>> CheckDigits(std::string_view) const override { return std::vector<size_t>{0}; }
  fault::Result<std::string> WithCheckDigits(std::string_view v) const override { return std::string(v); }
};
struct Dated : DateEncoder {
  std::optional<Date> EncodedDate(std::string_view) const override { return std::nullopt; }
  fault::Result<std::string> WithDate(std::string_view v, Date) const override { return std::string(v); }
};
struct Gendered : GenderEncoder {
  std::optional<Gender> EncodedGender(std::string_view) const override { return std::nullopt; }
  fault::Result<std::string> WithGender(std::string_view v, std::string_view) const override { return std::string(v); }
};
struct Ranged : RangeAware {
  bool InReservedRange(std::string_view) const override { return false; }
  std::vector<std::string> ReservedRanges() const override { return {}; }
};
struct Unassigned : UnassignedWritable {
  std::vector<std::string> UnassignedTargets() const override { return {}; }
  fault::Result<std::string> WithUnassigned(std::string_view v, std::string_view) const override { return std::string(v); }
};
struct Postal : PostalLinked {
  std::vector<std::string> CodesFor(const Place&) const override { return {}; }
  std::optional<Place> PlaceFor(std::string_view) const override { return std::nullopt; }
  fault::Result<std::string> WithDifferentPlace(std::string_view v) const override { return std::string(v); }
};
struct Shapes : Shaped {
  std::vector<std::string> Masks() const override { return {"000-00-0000"}; }
};
struct NoIssuer : Unissued {
  bool IsUnissued() const override { return true; }
};

// Base and the interface fakes are unrelated siblings, so As has to cross from one to the other
// with dynamic_cast. That works only through public bases, which a struct gives by default.
struct PeselLike : Base, Shapes, Digits, Dated, Gendered {
  PeselLike()
      : Base({"identifier.check-digit", "identifier.encodes-date", "identifier.encodes-gender"}) {}
};
struct SsnLike : Base, Shapes, Ranged, Unassigned {
  SsnLike() : Base({"identifier.reserved-range", "identifier.unassigned-target"}) {}
};
struct PostalLike : Base, Shapes, Postal {
  PostalLike() : Base({"reference.postal-to-place"}) {}
};
// Lists no capability although it has two optional interfaces: neither Shaped nor Unissued has a
// row in Unpaired, so the scheme still counts as sound.
struct UuidLike : Base, Shapes, NoIssuer {
  UuidLike() : Base({}) {}
};
// Lists a gender it cannot encode and a range it does not admit to.
struct Boastful : Base, Digits, Ranged {
  // The check digit is both listed and implemented, so it is not reported. "provider.email" has no
  // interface paired with it, so listing it changes nothing.
  Boastful() : Base({"identifier.check-digit", "identifier.encodes-gender", "provider.email"}) {}
};
// Lists nothing, yet carries a check digit and a postal link.
struct Modest : Base, Digits, Postal {
  Modest() : Base({}) {}
};

// Declared with class, so both bases need the word public; with private inheritance the cast to
// Narrower would give null.
class Narrowed : public Base, public Narrower {
 public:
  // Claims a check digit without implementing CheckDigited, so Unpaired has one name to report
  // while the Narrower interface goes unmentioned.
  explicit Narrowed(std::shared_ptr<const Provider> wider)
      : Base({"identifier.check-digit"}), wider_(std::move(wider)) {}
  std::vector<std::shared_ptr<const Provider>> Within() const override { return {wider_}; }

 private:
  // Shared ownership keeps the wider scheme alive for as long as this one, even when the caller
  // passes a temporary pointer, as the pairing test does.
  std::shared_ptr<const Provider> wider_;
};

TEST(Contract, CapabilityPairing) {
  struct Case {
    const char* what;
    std::shared_ptr<const Provider> scheme;
    std::vector<capability::Name> unpaired;
  };
  const Case cases[] = {
      {"date and gender encoder", std::make_shared<PeselLike>(), {}},
      {"range and unassigned", std::make_shared<SsnLike>(), {}},
      {"postal", std::make_shared<PostalLike>(), {}},
      {"no capabilities", std::make_shared<UuidLike>(), {}},
      {"listed without the interface and the other way round",
       std::make_shared<Boastful>(),
       {"identifier.encodes-gender", "identifier.reserved-range"}},
      {"interfaces without their names",
       std::make_shared<Modest>(),
       {"identifier.check-digit", "reference.postal-to-place"}},
      // Narrower has no capability name of its own.
      {"narrower", std::make_shared<Narrowed>(std::make_shared<UuidLike>()), {"identifier.check-digit"}},
  };
  // Whole vectors are compared, so the wanted names must stand in the order of Unpaired's own
  // table.
  for (const auto& c : cases) EXPECT_EQ(Unpaired(*c.scheme), c.unpaired) << c.what;
}

TEST(Contract, AskingForAnOptionalInterface) {
  const PeselLike pesel;
  // The queries go through a reference to Provider, the type As accepts, so what they find comes
  // from the object's dynamic type.
  const Provider& p = pesel;
  ASSERT_NE(As<CheckDigited>(p), nullptr);
  // The fake answers position 0 for any text, so getting {0} back shows that the cast pointer
  // reaches the Digits part of the object.
  EXPECT_EQ(As<CheckDigited>(p)->CheckDigits("x"), (std::vector<size_t>{0}));
  ASSERT_NE(As<Shaped>(p), nullptr);
  EXPECT_EQ(As<Shaped>(p)->Masks(), (std::vector<std::string>{"000-00-0000"}));
  EXPECT_NE(As<DateEncoder>(p), nullptr);
  EXPECT_NE(As<GenderEncoder>(p), nullptr);
  EXPECT_EQ(As<RangeAware>(p), nullptr);
  EXPECT_EQ(As<Unissued>(p), nullptr);
  EXPECT_EQ(As<Narrower>(p), nullptr);

  const auto wider = std::make_shared<const UuidLike>();
  const Narrowed narrow(wider);
  const Narrower* n = As<Narrower>(narrow);
  ASSERT_NE(n, nullptr);
  ASSERT_EQ(n->Within().size(), 1u);
  // The addresses are compared to show that Within hands out the very scheme it was given and not
  // an equal one.
  EXPECT_EQ(n->Within()[0].get(), wider.get());
  // Within returns a fresh vector on each call, but the pointer taken from its element stays good
  // because wider still owns the scheme.
  ASSERT_NE(As<Unissued>(*n->Within()[0]), nullptr);
  EXPECT_TRUE(As<Unissued>(*n->Within()[0])->IsUnissued());
}

// A suffixed draw is the plain draw at the joined purpose, whether the joined
// text fits the stack room, spills past it, or either part is empty.
TEST(DrawAt, EqualsTheDrawAtTheJoinedPurpose) {
  struct Case {
    std::string purpose, suffix;
  };
  // The first four rows fit the 128 bytes of stack room, including the one with both parts empty.
  // The last joins 200 and 5 characters, 205 in all, and takes the spill path.
  const Case cases[] = {
      {"value", ":pesel-year"}, {"", ":uuid"}, {"value", ""}, {"", ""}, {std::string(200, 'p'), ":long"},
  };
  for (const Case& c : cases) {
    Request r;
    r.Source = seed::Source("abc");
    r.At = seed::Coordinate{"e", 4, "f", c.purpose};
    const std::string joined = c.purpose + c.suffix;
    const seed::CoordinateRef plain("e", 4, "f", joined);
    EXPECT_EQ(DrawAt(r, c.suffix, 1000), r.Source.IntN(plain, 1000)) << joined;
    // BytesAt is checked beside IntN because it builds its coordinate separately, and a number
    // below 1000 could agree by chance where a whole digest would not.
    EXPECT_EQ(BytesAt(r, c.suffix), r.Source.Bytes(plain)) << joined;
  }
}

// The joined text is copied in short moves whose sizes depend on each
// part's length: every length up to past the longest short move, each part
// of distinct bytes, and the room's edge.
TEST(Suffixed, JoinsEveryLengthOfEitherPart) {
  // The first byte changes from case to case, so what an earlier case left
  // on the stack never passes for a byte not copied.
  auto distinct = [](size_t n, char first) {
    std::string t;
    // The bytes repeat only after 40 places, so within the lengths of the double loop below a byte
    // copied to the wrong place differs from the one expected there.
    for (size_t i = 0; i < n; ++i) t.push_back(static_cast<char>(first + i % 40));
    return t;
  };
  // Lengths 0 to 40 pass through each branch of CopyShort: nothing, 1 to 3, 4 to 7, 8 to 16, and
  // the plain copy from 17 on.
  for (size_t a = 0; a <= 40; ++a) {
    for (size_t b = 0; b <= 40; ++b) {
      // Moves the purpose's first byte with both lengths: a = 2 and b = 3 give 14 + 9 = 23, and
      // the next b gives 26. The remainder keeps the shift below 40.
      const auto shift = static_cast<char>((a * 7 + b * 3) % 40);
      const std::string purpose = distinct(a, static_cast<char>('0' + shift)), suffix = distinct(b, 'a');
      const Suffixed joined(purpose, suffix);
      ASSERT_EQ(joined.View(), purpose + suffix) << a << " + " << b;
    }
  }
  // The suffix is sized to make 129 bytes in all, one more than the stack room, so the first check
  // spills; dropping its first byte gives exactly 128, which still fits. For a = 112 the suffix
  // shrinks from 17 to 16 bytes, and for a = 128 from 1 to none.
  for (size_t a : {size_t{100}, size_t{112}, size_t{113}, size_t{127}, size_t{128}}) {
    const std::string purpose = distinct(a, 'A'), suffix = distinct(128 - a + 1, 'a');
    EXPECT_EQ(Suffixed(purpose, suffix).View(), purpose + suffix) << a;
    EXPECT_EQ(Suffixed(purpose, std::string_view(suffix).substr(1)).View(), purpose + suffix.substr(1)) << a;
  }
}

}  // namespace
}  // namespace vesk::provider
