// The quick command: from the flags to a request, each refusal worded, and
// the values streamed in gathered writes.
#include "internal/cli/quick.h"

#include <vector>

#include "internal/cli/help.h"

namespace vesk::cli {

namespace {

using quick::RefusalKind;

// The role names use an underscore where the flag has a hyphen: --birth-date binds birth_date, and
// refusals print the role name.
constexpr std::string_view roleGender = "gender";
constexpr std::string_view roleBirthDate = "birth_date";
constexpr std::string_view countTry = "vesk quick pesel --count 10";
// Shared by the CountNotWhole row and wholeCount, so both give the same reason.
constexpr std::string_view notWholeWhy =
    "how many values to produce is written as a whole number, in ordinary digits and with nothing around them";

// A sign at most, then decimal digits and nothing else.
bool wholeNumberText(std::string_view text) {
  // One sign is dropped at most: "+-5" leaves "-5", and the second sign then fails the digit
  // check.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  // Reached by an empty text and by a lone sign such as "+".
  if (text.empty()) return false;
  for (const char c : text) {
    // The comparison is by byte, so digits of other scripts, which are several bytes in UTF-8, are
    // turned down.
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string joinedList(const std::vector<std::string>& items) {
  return helpdetail::joined(items, ", ");
}

// The kind is the row number and is not checked against the size, so the rows must stand in the
// order of RefusalKind.
const refusalWords& wordsOf(RefusalKind kind) { return quickRefusalSays[static_cast<size_t>(kind)]; }

}  // namespace

// Row 0 is blank because it belongs to no refusal. Most rows open the message and end in a space,
// since the value follows; the two setting rows begin with a space, since "--" and the flag name
// go in front. A row left out at the end would still compile and be blank, which EveryKindHasWords
// catches.
const std::array<refusalWords, quick::kindsEnd> quickRefusalSays = {{
    {},
    // UnknownGenerator
    {"no generator called ", "the value asked for is not one this build can produce", "",
     "vesk help generators lists every one with what it produces"},
    // RoleNotRead
    {"no account is taken of that value by ",
     "one value is asked for here, so a value bound to something this generator ignores has no other column to be "
     "for. It is refused rather than accepted and forgotten",
     "", "leave the flag out, or ask for a value that does take account of it"},
    // UnreadableGender
    {"not a gender this command takes: ",
     "a gender may be written several ways, including the digits a database export gives, and this is not one of "
     "them",
     "", "vesk quick pesel --gender female"},
    // UnreadableDate
    {"not a date this command takes: ",
     "a date of birth is read as a calendar date, and the scheme carrying it accepts one way of writing one",
     "a calendar date written as YYYY-MM-DD", "vesk quick pesel --birth-date 1980-05-05"},
    // CountNotPositive
    {"not a number of values this command takes: ",
     "this command answers a request for a value, and a run producing none cannot be told apart from one that "
     "failed without printing anything",
     "one or more", countTry},
    // CountNotWhole
    {"not a number of values: ", notWholeWhy, "", countTry},
    // Unavailable
    {"this build cannot produce ",
     "values of this kind are drawn from data this build carries for some locales, and it carries none for that one",
     "",
     "choose a locale it is produced in with --locale. vesk help generators lists the locales of every generator"},
    // SettingNotRead
    {" is not a setting of ",
     "one value is asked for here, so a setting this generator does not take would change nothing. It is refused "
     "rather than accepted and forgotten",
     "", "leave the flag out, or ask for a value that takes it"},
    // SettingRefused
    {" cannot be used: ", "a generator checks what it is told before it draws anything, so no value was written", "",
     "change the value, or leave the flag out for the default"},
}};

// Turns a refusal of the service into printable words: why, allowed and instead come from the row
// of its kind, while what is put together from the row and the refusal's own fields.
problem quickRefusalOf(const quick::Refusal& r) {
  const refusalWords& w = wordsOf(r.Kind);
  problem p;
  p.why = w.why;
  p.instead = w.instead;
  // Fixed words win over the refusal's list. With both empty the result is empty, as it is for a
  // refused setting without a list.
  p.allowed = w.allowed.empty() ? joinedList(r.Allowed) : std::string(w.allowed);
  // Only the locale asked for is named: an empty one stands for the default.
  const std::string inLocale = r.Locale.empty() ? "" : " in " + r.Locale;
  switch (r.Kind) {
    // Gives, for example, "no account is taken of that value by iban, which was given a gender in
    // pl-PL".
    case RefusalKind::RoleNotRead:
      p.what = std::string(w.what) + r.Value + ", which was given a " + r.Role + inLocale;
      break;
    case RefusalKind::Unavailable:
      p.what = std::string(w.what) + r.Value + inLocale;
      break;
    // The flag leads here and Value is the generator: "--pattern is not a setting of pesel".
    case RefusalKind::SettingNotRead:
      p.what = "--" + r.Setting + std::string(w.what) + r.Value;
      break;
    case RefusalKind::SettingRefused: {
      // The generator's reason follows the colon; without one, the refused value does.
      p.what = "--" + r.Setting + std::string(w.what) + (r.Reason ? r.Reason->Text() : r.Value);
      if (r.Reason) {
        // Advice carried by the reason is closer to the mark than the row's general one, so it
        // replaces it; empty advice leaves the row's in place.
        if (std::string own = fault::InsteadOf(*r.Reason); !own.empty()) p.instead = std::move(own);
      }
      break;
    }
    default:
      p.what = std::string(w.what) + r.Value;
      break;
  }
  return p;
}

// The service reads the number first, and the text is looked at again only to choose the words of
// a refusal.
std::variant<int64_t, problem> wholeCount(std::string_view text) {
  auto [count, refused] = quick::CountFrom(text);
  if (!refused.Refused()) return count;
  // Well-formed digits that were still refused can only be out of range: "9223372036854775808"
  // ends here, while "5.0" falls through to the last return.
  if (wholeNumberText(text)) {
    return problem{"more values than this build can count to: " + std::string(text),
                   "the number given is larger than a whole number this machine holds, so it was never a number of "
                   "values that could be produced",
                   "", "ask for a number of values a machine could actually write"};
  }
  return problem{"not a number of values: " + std::string(text), std::string(notWholeWhy), "", std::string(countTry)};
}

bool isSet(const flags::Set& set, std::string_view name) { return set.Given(name); }

// A flag that was not given leaves no entry at all, which differs from one given empty: --gender=
// binds gender to "", and the service then judges that as a spelling.
std::map<std::string, std::string> boundBy(const flags::Set& set, const std::string& gender,
                                           const std::string& birthDate) {
  std::map<std::string, std::string> out;
  if (isSet(set, "gender")) out.emplace(roleGender, gender);
  if (isSet(set, "birth-date")) out.emplace(roleBirthDate, birthDate);
  return out;
}

// Reads through the pointers declareQuick stored, so it must run after parsing, and the flag set
// must still be alive.
std::map<std::string, std::string> settingsBy(const flags::Set& set,
                                              const std::map<std::string, std::string*>& settings) {
  std::map<std::string, std::string> out;
  for (const auto& [name, value] : settings) {
    if (isSet(set, name)) out.emplace(name, *value);
  }
  return out;
}

// The members refer to text held for the set, not to copies, so parsing fills them in later. The
// count stays text, "1" by default, so that wholeCount can word its own refusals.
quickFlags declareQuick(flags::Set& set) {
  quickFlags own{set.Text("locale"), set.Text("seed"), set.Text("gender"), set.Text("birth-date"),
                 set.Text("count", "1"), {}};
  // Settings of every generator are declared, whichever one is asked for, so a misplaced one gets
  // the SettingNotRead refusal, which names the generators that take it.
  for (const auto& name : quick::SettingNames()) own.settings.emplace(name, &set.Text(name));
  return own;
}

int writeValues(streams& s, const quick::Request& request) {
  quick::Request req = request;
  // Noted before the seed is filled in, because afterwards a drawn seed looks like a given one.
  const bool drawn = req.Seed.empty();
  if (drawn) {
    auto fresh = quick::NewSeed();
    if (!fresh) return fail(s, fresh.error());
    req.Seed = std::move(*fresh);
  }
  // Checked before the first value is drawn, so a refused request leaves standard output empty.
  if (const quick::Refusal r = quick::Check(req); r.Refused()) return usage(s, quickRefusalOf(r));

  bool wrote = false;
  auto done = quick::Each(req, [&](std::string_view value) -> fault::Status {
    wrote = true;
    s.emitBatched(value);
    // A failed write is only recorded in the streams; handing it back here is what stops Each,
    // which could otherwise run on through a huge count.
    if (s.dataErr) return fault::Fail(*s.dataErr);
    return {};
  });
  // Sends the last, partly filled batch. It also runs after production failed, so the values
  // gathered until then are still handed on.
  s.flushBatch();
  // Without this note a drawn run could not be repeated. A given seed is already known to the
  // caller, and a run without values has nothing to repeat.
  if (drawn && wrote) s.note("drawn from seed " + req.Seed);
  if (!done) return finishFailed(s, done.error());
  return finish(s, codeOK);
}

// Refusals come in a fixed order: number of arguments, seed, count, then whatever the service's
// check finds. An unknown generator with --count ten is therefore refused for its count.
int quickWith(streams& s, parsed<quickFlags>& p) {
  if (p.rest.size() != 1) {
    return usage(s, {"quick takes one generator",
                     "it produces values of the kind named, without a recipe and without writing anything",
                     "one generator name, such as pesel", "vesk quick pesel"});
  }
  if (auto refused = seedRefused(p.own.seed)) return usage(s, *refused);
  auto counted = wholeCount(p.own.count);
  if (const problem* refused = std::get_if<problem>(&counted)) return usage(s, *refused);

  quick::Request req;
  req.Generator = p.rest.front();
  req.Locale = p.own.locale;
  req.Seed = p.own.seed;
  req.Agrees = boundBy(p.set, p.own.gender, p.own.birthDate);
  // The get cannot throw, since a problem in the variant has already returned above.
  req.Count = std::get<int64_t>(counted);
  req.Settings = settingsBy(p.set, p.own.settings);
  return writeValues(s, req);
}

verb quickVerb() {
  const commandDoc* doc = nullptr;
  for (const auto& d : commandDocs()) {
    if (d.name == "quick") doc = &d;
  }
  // Without a documentation entry the command still works, only with an empty list of flag
  // descriptions.
  return verbOf<quickFlags>("quick", doc != nullptr ? doc->flags : std::vector<flagDoc>{}, declareQuick, quickWith,
                            [](streams& s) { return printCommandHelp(s, "quick"); });
}

}  // namespace vesk::cli
