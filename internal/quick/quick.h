// Single values of one generator without a recipe: the engine behind the
// console's quick command and the window's quick-values screen.
//
// Front ends build a Request, judge it with Check and word the Refusal
// themselves; this module has no message text for refusals. Values come from
// the value source at entity "quick", row n, field = the generator's name,
// purpose "value", so the same request always gives the same values and a
// longer run only adds rows.
//
// Nothing is kept between calls: each call makes its own value source and
// cache, so calls may run on several threads at once.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/fault/fault.h"

namespace vesk::quick {

struct Request {
  std::string Generator;
  std::string Locale;  // empty means "en-US"
  std::string Seed;    // used verbatim; NewSeed draws one
  std::map<std::string, std::string> Agrees;  // role to the value to agree with
  int64_t Count = 0;
  std::map<std::string, std::string> Settings;  // setting name to its written value
};

enum class RefusalKind : int {
  NotRefused = 0,
  UnknownGenerator = 1,
  RoleNotRead = 2,
  UnreadableGender = 3,
  UnreadableDate = 4,
  CountNotPositive = 5,
  CountNotWhole = 6,
  Unavailable = 7,
  SettingNotRead = 8,
  SettingRefused = 9,
};
// One past the last kind.
inline constexpr int kindsEnd = 10;

// Why a request is refused. Each kind fills only some fields:
//   UnknownGenerator  Value (generator), Allowed (every generator)
//   RoleNotRead       Value (generator), Role, Locale (as given), Allowed (readers of the role)
//   UnreadableGender  Value (the gender), Role "gender", Allowed (AcceptedGenders)
//   UnreadableDate    Value (the date), Role "birth_date"
//   CountNotPositive  Value (the count in decimal)
//   CountNotWhole     Value (the text)
//   Unavailable       Value (generator), Locale (as given), Allowed (locales it can produce in)
//   SettingNotRead    Value (generator), Setting, Allowed (generators taking that setting)
//   SettingRefused    Value (the setting's value), Setting, Reason (the check's failure)
struct Refusal {
  RefusalKind Kind = RefusalKind::NotRefused;
  std::string Value;
  std::string Role;
  std::string Locale;
  std::vector<std::string> Allowed;
  std::string Setting;
  std::optional<fault::Error> Reason;

  bool Refused() const { return Kind != RefusalKind::NotRefused; }
};

// Where a generator is listed. Kind is "country", "international", "people",
// "places", "accounts", "commerce" or empty; Country is set for "country".
struct Group {
  std::string Kind;
  std::string Country;
  bool operator==(const Group&) const = default;
};

// What a generator produces.
struct Description {
  std::string Generator;
  std::string Produces;  // "string", "date", "postal_code", "identifier", "email"
  std::string Scheme;    // empty when no scheme stands behind the generator
  std::vector<std::string> Masks;
  bool CheckDigit = false;
  bool ReservedRange = false;
  bool Unissued = false;
  bool TestForm = false;
  bool ReadsGender = false;
  bool ReadsBirthDate = false;
  std::string Unavailable;  // why it cannot produce in the locale; empty when it can
  std::vector<std::string> Countries;
  quick::Group Group;
};

enum class Holds : int { HoldsDigit = 0, HoldsLetter = 1, HoldsEither = 2 };

// How many places of a mask hold one kind of character.
struct Count {
  quick::Holds Holds = Holds::HoldsDigit;
  int Places = 0;
  bool operator==(const Count&) const = default;
};

inline constexpr int64_t FirstRow = 0;
inline constexpr size_t drawnSeedBytes = 8;
// The form and width of a drawn seed.
extern const std::string DrawnSeedShape;
inline constexpr int64_t PatternLongest = 64;
inline constexpr int64_t FewestAtOnce = 1;
// The most values the window shows at once; Check and Each set no bound.
inline constexpr int64_t MostShownAtOnce = 100000;

// Judges a request before anything is produced: the first fault found, in
// a fixed order, or NotRefused.
Refusal Check(const Request& req);
// A decimal whole number with an optional sign and nothing else; zero and
// negatives are read without refusal (Check refuses them).
std::pair<int64_t, Refusal> CountFrom(std::string_view text);
Refusal CheckCount(int64_t count);

// Eight bytes of the system's secure random source as sixteen lower-case
// hexadecimal characters.
fault::Result<std::string> NewSeed();

// Called with each value in row order; a failure ends the run with it.
using Take = std::function<fault::Status(std::string_view value)>;
// Does not check the request: what Produce cannot handle fails with
// Produce's own failure.
fault::Status Each(const Request& req, const Take& take);
// The values of Each; on a failure only the failure.
fault::Result<std::vector<std::string>> Run(const Request& req);

Description Describe(std::string_view generator, std::string_view locale);
// One count per kind of place, in the order each kind first appears.
std::vector<Count> Places(std::string_view mask);

// Every generator name sorted by bytes; the locale is not consulted.
std::vector<std::string> Generators(std::string_view locale);
std::vector<std::string> Locales();
// An empty locale is "en-US".
bool Reads(std::string_view generator, std::string_view role, std::string_view locale);
bool DependsOnLocale(std::string_view generator);
std::vector<std::string> SettingsOf(std::string_view generator);
std::vector<std::string> SettingNames();
// Empty when the generator takes no such setting.
std::string SettingDefault(std::string_view generator, std::string_view name);
// The twelve gender spellings, sorted by bytes.
std::vector<std::string> AcceptedGenders();
// "female", "male": what a front end offers besides any.
std::vector<std::string> Genders();
// The part after the last "-", empty when there is none.
std::string CountryOf(std::string_view locale);
// Code points 32 to 126, the backslash excepted.
bool PatternTakes(char32_t character);

}  // namespace vesk::quick
