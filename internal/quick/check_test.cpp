/*
 * Checks which refusal a quick request gets, what that refusal carries, and how a typed count is
 * read. Requests start from a small valid base and are bent one way or several before going to
 * Check, which judges them without producing values. The order under test is generator, count,
 * locale, roles, gender, birth date and settings, and the first failing rule decides the answer.
 * CountFrom is tested separately, since it turns text into the number that Check later judges.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/quick/quick.h"

namespace vesk::quick {
namespace {

using Strings = std::vector<std::string>;

// The base request leaves the locale unset and has no roles or settings, so a test adds just the
// part it wants judged.
Request asking(std::string generator, int64_t count = 1) {
  Request r;
  r.Generator = std::move(generator);
  r.Seed = "s";
  r.Count = count;
  return r;
}

// Each request breaks the rule of its kind and every rule checked after it,
// so the kind that comes back is the first in the order of checking.
TEST(Check, TheFirstFaultInOrderWins) {
  struct Case {
    const char* name;
    Request req;
    RefusalKind want;
  };
  // Takes the request by value, so changing it for one case leaves allWrong intact for the others.
  auto with = [](Request r, auto change) {
    change(r);
    return r;
  };
  // The faults are a zero count, an unknown locale, a role pesel does not read, an unreadable
  // gender, a 29 February in a non-leap year and a setting pesel does not take. The locale fault
  // stays dormant for pesel, whose values do not follow the locale, so the cases that need it
  // switch to first_name. Later cases mend the earlier faults one after another.
  const Request allWrong = with(asking("pesel", 0), [](Request& r) {
    r.Locale = "xx-XX";
    r.Agrees = {{"city", "Boston"}, {"gender", "x"}, {"birth_date", "2001-02-29"}};
    r.Settings = {{"pattern", "x"}};
  });
  const std::vector<Case> cases = {
      {"unknown generator first", with(allWrong, [](Request& r) { r.Generator = "nope"; }),
       RefusalKind::UnknownGenerator},
      {"count before locale", with(allWrong, [](Request& r) { r.Generator = "first_name"; }),
       RefusalKind::CountNotPositive},
      {"locale before roles", with(allWrong, [](Request& r) {
         r.Generator = "first_name";
         r.Count = 5;
       }),
       RefusalKind::Unavailable},
      {"locale as given before roles", with(asking("postal_code", 0), [](Request& r) {
         // This locale is embedded, unlike xx-XX above, but postal codes cannot be produced in it.
         // It reaches the same refusal by the other half of the condition.
         r.Count = 1;
         r.Locale = "pl-PL";
         r.Agrees = {{"birth_date", "no"}};
         r.Settings = {{"pattern", "x"}};
       }),
       RefusalKind::Unavailable},
      {"role before gender", with(allWrong, [](Request& r) { r.Count = 5; }), RefusalKind::RoleNotRead},
      {"gender before date", with(allWrong, [](Request& r) {
         // Both remaining roles are read by pesel and both have bad values, so the order of the
         // two value checks decides.
         r.Count = 5;
         r.Agrees.erase("city");
       }),
       RefusalKind::UnreadableGender},
      {"date before settings", with(allWrong, [](Request& r) {
         r.Count = 5;
         r.Agrees = {{"birth_date", "2001-02-29"}};
       }),
       RefusalKind::UnreadableDate},
      {"setting not read", with(allWrong, [](Request& r) {
         r.Count = 5;
         // The year 2000 is a leap year, being divisible by 400, so this date passes and the
         // leftover pattern setting is reached.
         r.Agrees = {{"birth_date", "2000-02-29"}, {"gender", "K"}};
       }),
       RefusalKind::SettingNotRead},
      {"setting refused", with(asking("sku"), [](Request& r) { r.Settings = {{"pattern", "=##"}}; }),
       RefusalKind::SettingRefused},
      {"all well", with(asking("pesel", 3), [](Request& r) {
         r.Agrees = {{"birth_date", "2000-02-29"}, {"gender", "K"}};
       }),
       RefusalKind::NotRefused},
  };
  for (const auto& c : cases) {
    const Refusal r = Check(c.req);
    EXPECT_EQ(r.Kind, c.want) << c.name << ": got " << static_cast<int>(r.Kind);
    EXPECT_EQ(r.Refused(), c.want != RefusalKind::NotRefused) << c.name;
  }
}

TEST(Check, EachKindFillsItsFields) {
  {
    const Refusal r = Check(asking("nope"));
    EXPECT_EQ(r.Value, "nope");
    // The size of the whole registry, so this number changes whenever a generator is added or
    // removed.
    EXPECT_EQ(r.Allowed.size(), 25u);
    EXPECT_TRUE(std::is_sorted(r.Allowed.begin(), r.Allowed.end()));
  }
  {
    Request req = asking("postal_code");
    req.Locale = "pl-PL";
    const Refusal r = Check(req);
    EXPECT_EQ(r.Kind, RefusalKind::Unavailable);
    EXPECT_EQ(r.Value, "postal_code");
    EXPECT_EQ(r.Locale, "pl-PL");
    EXPECT_EQ(r.Allowed, Strings{"en-US"});
  }
  {
    // Values that follow the locale have none to follow in one not embedded;
    // values that do not follow it are produced anyway.
    for (const char* generator : {"bic", "first_name", "city"}) {
      Request req = asking(generator);
      req.Locale = "plPL";
      const Refusal r = Check(req);
      EXPECT_EQ(r.Kind, RefusalKind::Unavailable) << generator;
      EXPECT_EQ(r.Locale, "plPL") << generator;
      EXPECT_FALSE(r.Allowed.empty()) << generator;
    }
    Request bic = asking("bic");
    bic.Locale = "plPL";
    // The alternatives offered are embedded locales, so the unknown one given in the request is
    // not among them.
    EXPECT_EQ(Check(bic).Allowed, (Strings{"en-US", "pl-PL"}));
    Request ssn = asking("ssn");
    ssn.Locale = "plPL";
    EXPECT_EQ(Check(ssn).Kind, RefusalKind::NotRefused);
  }
  {
    // Two roles not read: the first in byte order is named; the locale stays as given.
    Request req = asking("gender");
    req.Agrees = {{"city", "Boston"}, {"birth_date", "2000-01-01"}};
    const Refusal r = Check(req);
    EXPECT_EQ(r.Kind, RefusalKind::RoleNotRead);
    EXPECT_EQ(r.Value, "gender");
    EXPECT_EQ(r.Role, "birth_date");
    EXPECT_EQ(r.Locale, "");
    EXPECT_EQ(r.Allowed, Strings{"pesel"});
  }
  {
    // Who reads a role depends on the locale.
    Request req = asking("gender");
    req.Locale = "pl-PL";
    req.Agrees = {{"gender", "female"}};
    const Refusal r = Check(req);
    EXPECT_EQ(r.Kind, RefusalKind::RoleNotRead);
    EXPECT_EQ(r.Locale, "pl-PL");
    EXPECT_EQ(r.Allowed, (Strings{"first_name", "last_name", "pesel"}));
  }
  {
    // Value now holds the rejected text, where the role refusals above put the generator's name
    // there. Allowed likewise lists spellings instead of generators.
    Request req = asking("pesel");
    req.Agrees = {{"gender", "x"}};
    const Refusal r = Check(req);
    EXPECT_EQ(r.Kind, RefusalKind::UnreadableGender);
    EXPECT_EQ(r.Value, "x");
    EXPECT_EQ(r.Role, "gender");
    EXPECT_EQ(r.Allowed, AcceptedGenders());
  }
  {
    Request req = asking("pesel");
    req.Agrees = {{"birth_date", "2001-02-29"}};
    const Refusal r = Check(req);
    EXPECT_EQ(r.Kind, RefusalKind::UnreadableDate);
    EXPECT_EQ(r.Value, "2001-02-29");
    EXPECT_EQ(r.Role, "birth_date");
  }
  {
    // The generator is known, so the count is the first rule broken. It is returned as text, with
    // its sign.
    const Refusal r = Check(asking("uuid", -3));
    EXPECT_EQ(r.Kind, RefusalKind::CountNotPositive);
    EXPECT_EQ(r.Value, "-3");
  }
  {
    Request req = asking("password");
    req.Settings = {{"pattern", "###"}};
    const Refusal r = Check(req);
    EXPECT_EQ(r.Kind, RefusalKind::SettingNotRead);
    // For a setting that is not taken, Value is the generator, Setting the name asked for, and
    // Allowed the generators that would take it.
    EXPECT_EQ(r.Value, "password");
    EXPECT_EQ(r.Setting, "pattern");
    EXPECT_EQ(r.Allowed, Strings{"sku"});
  }
  {
    Request req = asking("sku");
    // An empty pattern is still a setting that sku takes, so it passes the name check and is
    // refused for its value. Reason then carries the explanation from the source.
    req.Settings = {{"pattern", ""}};
    const Refusal r = Check(req);
    EXPECT_EQ(r.Kind, RefusalKind::SettingRefused);
    EXPECT_EQ(r.Value, "");
    EXPECT_EQ(r.Setting, "pattern");
    ASSERT_TRUE(r.Reason.has_value());
    EXPECT_EQ(r.Reason->message(), "the pattern is empty");
  }
}

TEST(Check, RequestsThatPass) {
  struct Case {
    const char* generator;
    const char* locale;
    std::map<std::string, std::string> agrees;
  };
  // Gender may have spaces around it or be a Polish word. Check parses the values of gender and
  // birth_date alone; for other roles it asks whether the generator reads them, so the Cyrillic
  // given name and the empty surname pass.
  const std::vector<Case> cases = {
      {"ssn", "pl-PL", {}},  // a scheme generator has no locale condition
      {"pesel", "", {{"gender", " K "}, {"birth_date", "1999-12-31"}}},
      {"first_name", "en-US", {{"gender", "kobieta"}}},
      {"postal_code", "en-US", {{"city", "Boston"}, {"region", "MA"}}},
      {"email", "pl-PL", {{"given_name", "Анна"}, {"surname", ""}}},
  };
  for (const auto& c : cases) {
    Request req = asking(c.generator);
    req.Locale = c.locale;
    req.Agrees = c.agrees;
    const Refusal r = Check(req);
    EXPECT_FALSE(r.Refused()) << c.generator << ": kind " << static_cast<int>(r.Kind);
  }
}

TEST(CountFrom, ReadsOnlyWholeDecimals) {
  struct Case {
    const char* text;
    int64_t count;
    bool whole;
  };
  // Being whole is separate from being positive: 0 and -3 are read here and left for CheckCount to
  // refuse. Both ends of the 64-bit range are accepted, and one past the top is refused, not
  // clamped. Spaces are not trimmed, and a refused text gives a count of 0.
  const std::vector<Case> cases = {
      {"10", 10, true},
      {"+7", 7, true},
      {"-3", -3, true},
      {"0", 0, true},
      {"9223372036854775807", INT64_MAX, true},
      {"-9223372036854775808", INT64_MIN, true},
      {"9223372036854775808", 0, false},
      {" 10", 0, false},
      {"10 ", 0, false},
      {"ten", 0, false},
      {"1.5", 0, false},
      {"", 0, false},
      {"-", 0, false},
      {"0x10", 0, false},
  };
  for (const auto& c : cases) {
    const auto [count, refusal] = CountFrom(c.text);
    EXPECT_EQ(count, c.count) << c.text;
    if (c.whole) {
      EXPECT_FALSE(refusal.Refused()) << c.text;
    } else {
      EXPECT_EQ(refusal.Kind, RefusalKind::CountNotWhole) << c.text;
      EXPECT_EQ(refusal.Value, c.text);
    }
  }
}

}  // namespace
}  // namespace vesk::quick
