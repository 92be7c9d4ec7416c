/*
 * Parses command-line arguments into storage that the caller declared beforehand. Switch and Text
 * register a name and hand back a reference; Parse then writes through the same storage, taking
 * one flag at a time until parseOne reports the end or a failure. An index moves over the copied
 * arguments, and what it has passed is dropped at the end, leaving the rest for Args.
 */
#include "internal/adapter/flags/flags.h"

#include "internal/text/text.h"

namespace vesk::flags {

const fault::Mark HelpAsked{"help asked"};

// Only these spellings count, so "tRUE" is refused; value is left untouched then.
bool ParseTruth(std::string_view w, bool& value) {
  if (w == "1" || w == "t" || w == "T" || w == "TRUE" || w == "true" || w == "True") {
    value = true;
    return true;
  }
  if (w == "0" || w == "f" || w == "F" || w == "FALSE" || w == "false" || w == "False") {
    value = false;
    return true;
  }
  return false;
}

Set::Set(std::string name) : name_(std::move(name)) {}

// A name first declared with Text stays a value flag; the reference returned here is then to a
// bool that parsing never sets.
bool& Set::Switch(std::string_view name) {
  auto it = flags_.find(name);
  if (it == flags_.end()) {
    auto f = std::make_unique<Flag>();
    f->isSwitch = true;
    it = flags_.emplace(std::string(name), std::move(f)).first;
  }
  return it->second->on;
}

// The default is used only by the first declaration of a name.
std::string& Set::Text(std::string_view name, std::string value) {
  auto it = flags_.find(name);
  if (it == flags_.end()) {
    auto f = std::make_unique<Flag>();
    f->text = std::move(value);
    it = flags_.emplace(std::string(name), std::move(f)).first;
  }
  return it->second->text;
}

const Set::Flag* Set::find(std::string_view name) const {
  auto it = flags_.find(name);
  return it == flags_.end() ? nullptr : it->second.get();
}

bool Set::Defined(std::string_view name) const { return find(name) != nullptr; }

bool Set::IsSwitch(std::string_view name) const {
  const Flag* f = find(name);
  return f != nullptr && f->isSwitch;
}

bool Set::Given(std::string_view name) const {
  const Flag* f = find(name);
  return f != nullptr && f->given;
}

std::vector<std::string> Set::Names() const {
  std::vector<std::string> out;
  for (const auto& [n, f] : flags_) out.push_back(n);
  return out;
}

namespace {

fault::Error Refusal(std::string text) { return fault::New(fault::Kind::Usage, std::move(text)); }

}  // namespace

fault::Result<bool> Set::parseOne(size_t& at) {
  if (at >= rest_.size()) return false;
  const std::string s = rest_[at];
  if (s.size() < 2 || s[0] != '-') return false;
  size_t dashes = 1;
  if (s[1] == '-') {
    dashes = 2;
    // A bare "--" is stepped over before the end is reported, so it does not show up in the
    // remaining arguments.
    if (s.size() == 2) {
      ++at;
      return false;
    }
  }
  std::string name = s.substr(dashes);
  if (name.empty() || name[0] == '-' || name[0] == '=') return fault::Fail(Refusal("bad flag syntax: " + s));
  ++at;

  bool hasValue = false;
  std::string value;
  // "=" cannot be the first character of the name; that was refused above.
  if (const size_t eq = name.find('=', 1); eq != std::string::npos) {
    // Only the first "=" splits: "-out=x=y" gives the name "out" and the value "x=y".
    value = name.substr(eq + 1);
    hasValue = true;
    name.resize(eq);
  }

  auto it = flags_.find(name);
  if (it == flags_.end()) {
    // This is reached only when the lookup failed, so a declared help flag wins. The name is
    // already cut at "=", so "-help=1" counts too.
    if (name == "help" || name == "h") return fault::Fail(Refusal("flag: help requested").Marked(HelpAsked));
    return fault::Fail(Refusal("flag provided but not defined: -" + name));
  }
  Flag& f = *it->second;
  if (f.isSwitch) {
    // A bare switch means true and leaves the next argument alone.
    bool on = true;
    if (hasValue && !ParseTruth(value, on)) {
      return fault::Fail(Refusal("invalid boolean value " + text::Quote(value) + " for -" + name + ": parse error"));
    }
    f.on = on;
  } else {
    // A value flag takes the next argument whatever it looks like.
    if (!hasValue && at < rest_.size()) {
      hasValue = true;
      value = rest_[at++];
    }
    if (!hasValue) return fault::Fail(Refusal("flag needs an argument: -" + name));
    f.text = std::move(value);
  }
  // Set only after the value was accepted, so a refused flag does not count as given.
  f.given = true;
  return true;
}

fault::Status Set::Parse(std::span<const std::string> arguments) {
  rest_.assign(arguments.begin(), arguments.end());
  size_t at = 0;
  for (;;) {
    auto more = parseOne(at);
    if (!more || !*more) {
      // This runs on failure as well: for "--json --nope --out" with only json defined, at is 2
      // and "--out" remains.
      rest_.erase(rest_.begin(), rest_.begin() + static_cast<std::ptrdiff_t>(at));
      if (!more) return fault::Fail(std::move(more.error()));
      return {};
    }
  }
}

}  // namespace vesk::flags
