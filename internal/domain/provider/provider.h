// What an identifier scheme is: the required Provider interface, the optional
// interfaces a scheme implements only when it can answer them, the small value
// records that pass through them, and how a value is shown in a message.
//
// Schemes are built once at start and hold nothing that changes, so every
// operation may be called from any thread at once.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/domain/capability/capability.h"
#include "internal/domain/seed/seed.h"
#include "internal/fault/fault.h"

namespace vesk::provider {

// "female" or "male".
using Gender = std::string;
inline constexpr std::string_view kFemale = "female";
inline constexpr std::string_view kMale = "male";

// A calendar date.
struct Date {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  friend auto operator<=>(const Date&, const Date&) = default;
};

struct Place {
  std::string Name;
  std::string Region;  // for US places the two-letter state code
  friend bool operator==(const Place&, const Place&) = default;
};

// A scheme's judgement of a value. The legal forms are valid (true, false,
// empty reason), refused (false, false, a reason) and not checked (false,
// true, a reason); the makers below give only those.
struct Verdict {
  bool Valid = false;
  bool Unsupported = false;  // the form is recognised but not checked
  std::string Reason;
};
Verdict Accepted();
Verdict Refused(std::string reason);
Verdict NotChecked(std::string reason);

// Roles of an agreement: the parts partner fields of the same row play.
inline constexpr std::string_view kRoleBirthDate = "birth_date";  // YYYY-MM-DD
inline constexpr std::string_view kRoleGender = "gender";         // any spelling ParseGender takes
inline constexpr std::string_view kRoleCity = "city";
inline constexpr std::string_view kRoleRegion = "region";
inline constexpr std::string_view kRoleGivenName = "given_name";
inline constexpr std::string_view kRoleSurname = "surname";

// The values, from earlier fields of the same row, that a value being made
// must agree with. A handful of roles at most, so they sit in a small sorted
// list; the row drawer refills one agreement in place from row to row.
class Agreement {
 public:
  Agreement() = default;

  // The value of a role; a role present with an empty value is found.
  std::optional<std::string> Value(std::string_view role) const;
  // The same without a copy: null when the role is absent. Valid until the
  // agreement changes.
  const std::string* Find(std::string_view role) const;
  // The roles present, sorted by bytes.
  std::vector<std::string> Fields() const;
  bool Empty() const { return used_ == 0; }

  // No role; the room of the texts is kept for the next Set.
  void Clear() { used_ = 0; }
  // The role holds the value from now on, replacing an earlier one.
  void Set(std::string_view role, std::string_view value);

  bool operator==(const Agreement& other) const;

 private:
  struct entry {
    std::string role;
    std::string value;
  };
  std::vector<entry> entries_;  // the first used_ are present, sorted by role
  size_t used_ = 0;
};


Agreement NewAgreement(std::map<std::string, std::string> values);

// What Generate is given. A scheme draws each part of its value at At with a
// purpose suffix of its own appended.
struct Request {
  seed::Source Source;
  seed::Coordinate At;
  Agreement Agrees;
};

// The required interface of every scheme.
class Provider {
 public:
  virtual ~Provider() = default;

  // What the scheme supplies; fixed for the scheme.
  virtual std::vector<capability::Name> Capabilities() const = 0;
  // One seeded value. A failure is plain and its text begins with the
  // scheme's short name and a colon ("pesel: ").
  virtual fault::Result<std::string> Generate(const Request& request) const = 0;
  // "PL.pesel", "US.ssn", "iban", ...
  virtual std::string_view ID() const = 0;
  // Never fails: a value that is not valid gets a reason.
  virtual Verdict Validate(std::string_view value) const = 0;
};

// The optional interfaces. A scheme implements one whole or not at all;
// ask with As before calling. Every rewriting operation fails the way
// Generate does.

class CheckDigited {
 public:
  virtual ~CheckDigited() = default;
  // Byte positions from 0 of the check digits in the value as written,
  // separators counted; nothing when the value cannot be parsed.
  virtual std::optional<std::vector<size_t>> CheckDigits(std::string_view value) const = 0;
  // The value with its check digits computed afresh, keeping its written form.
  virtual fault::Result<std::string> WithCheckDigits(std::string_view value) const = 0;
};

class DateEncoder {
 public:
  virtual ~DateEncoder() = default;
  // Nothing when the value cannot be parsed or its date does not exist.
  virtual std::optional<Date> EncodedDate(std::string_view value) const = 0;
  // The value made to encode another date, check digits made to agree.
  virtual fault::Result<std::string> WithDate(std::string_view value, Date date) const = 0;
};

class GenderEncoder {
 public:
  virtual ~GenderEncoder() = default;
  virtual std::optional<Gender> EncodedGender(std::string_view value) const = 0;
  // Unchanged when the value already encodes the gender; check digits made to agree.
  virtual fault::Result<std::string> WithGender(std::string_view value, std::string_view gender) const = 0;
};

class RangeAware {
 public:
  virtual ~RangeAware() = default;
  // Whether the value sits in a block from which nothing is ever issued.
  virtual bool InReservedRange(std::string_view value) const = 0;
  // The reserved blocks described in words.
  virtual std::vector<std::string> ReservedRanges() const = 0;
};

class UnassignedWritable {
 public:
  virtual ~UnassignedWritable() = default;
  // The blocks a value can be moved into so that nobody holds the result.
  virtual std::vector<std::string> UnassignedTargets() const = 0;
  virtual fault::Result<std::string> WithUnassigned(std::string_view value, std::string_view target) const = 0;
};

class PostalLinked {
 public:
  virtual ~PostalLinked() = default;
  virtual std::vector<std::string> CodesFor(const Place& place) const = 0;
  virtual std::optional<Place> PlaceFor(std::string_view code) const = 0;
  // A code that belongs to another place.
  virtual fault::Result<std::string> WithDifferentPlace(std::string_view code) const = 0;
};

// Mask characters: a digit, a letter, a letter or a digit; every other
// character of a mask stands for itself.
inline constexpr char MaskDigit = '0';
inline constexpr char MaskLetter = 'A';
inline constexpr char MaskAlnum = 'X';

class Shaped {
 public:
  virtual ~Shaped() = default;
  // The written shapes of the scheme's values, one mask each.
  virtual std::vector<std::string> Masks() const = 0;
};

class CountryScoped {
 public:
  virtual ~CountryScoped() = default;
  // The two-letter country codes the scheme generates for.
  virtual std::vector<std::string> Countries() const = 0;
};

class Narrower {
 public:
  virtual ~Narrower() = default;
  // The wider schemes every value of this scheme also belongs to.
  virtual std::vector<std::shared_ptr<const Provider>> Within() const = 0;
};

// A class cannot have a member of its own name, so the operation here is
// IsUnissued.
class Unissued {
 public:
  virtual ~Unissued() = default;
  // True when nobody issues values of the scheme.
  virtual bool IsUnissued() const = 0;
};

class TestForm {
 public:
  virtual ~TestForm() = default;
  // Whether the value is in the form set aside for testing.
  virtual bool InTestForm(std::string_view value) const = 0;
};

// The scheme's optional interface, or null when it does not implement it.
template <class Interface>
const Interface* As(const Provider& p) {
  return dynamic_cast<const Interface*>(&p);
}

// The capability names that promise an optional interface, where the scheme's
// list and what it implements disagree: a name listed without its interface
// or an interface implemented without its name. Empty for a sound scheme.
std::vector<capability::Name> Unpaired(const Provider& p);

// Trimmed of white space at both ends and lower-cased, then looked up among
// the spellings of GenderSpellings.
std::optional<Gender> ParseGender(std::string_view written);
// The twelve accepted spellings, sorted by bytes.
std::vector<std::string> GenderSpellings();

// A value as messages show it: shortened past 200 code points, then quoted
// with escapes.
std::string Show(std::string_view value);

}  // namespace vesk::provider
