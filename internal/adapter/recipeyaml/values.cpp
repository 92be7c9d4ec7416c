// The value readers every section shares: each reads one value at its
// place, records what is wrong with it and gives what it read.
#include <cmath>
#include <unordered_set>

#include "internal/adapter/recipeyaml/reader.h"
#include "internal/text/text.h"

namespace vesk::recipeyaml {
namespace {

using yaml::Type;

// For values YAML has already turned into something else. The spelling in the recipe is lost by
// then: for 010 the message can only say that YAML read 8.
constexpr std::string_view kQuoteIt = "put the value in quotes, because YAML reads 010 as 8 and 1.0 as 1";
constexpr std::string_view kFillIn = "fill it in or remove it";

// Null gives an empty string, and so do collections, which plainText writes out itself.
std::string scalarText(const yaml::Value& v) {
  switch (v.type) {
    case Type::Text: return std::string(v.text);
    case Type::Bool: return v.boolean ? "true" : "false";
    case Type::Int: return std::to_string(v.integer);
    case Type::Uint: return std::to_string(v.unsigned_integer);
    case Type::Float: return text::FormatShortestG(v.real);
    default: return "";
  }
}

constexpr std::string_view kShareAllowed = "a share such as 15%";
constexpr std::string_view kBoundAllowed = "a number such as 1 or 99.99";
// The hint speaks of quotes because a quoted number arrives as text, which bound refuses.
constexpr std::string_view kBoundHint = "write it in plain digits without quotes, such as max_value: 100";

}  // namespace

// The comma depends on whether anything has been written yet, so the first word goes without one
// and no words give an empty string.
std::string joined(std::span<const std::string_view> words) {
  std::string out;
  for (std::string_view w : words) {
    if (!out.empty()) out += ", ";
    out += w;
  }
  return out;
}

std::string joined(std::span<const std::string> words) {
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty()) out += ", ";
    out += w;
  }
  return out;
}

// Over the flat pre-order tree with a stack of open collections: a value may
// nest as deep as the text allows, so no recursion.
std::string plainText(const reader& r, yaml::NodeId id) {
  const yaml::Value& top = r.value(id);
  if (top.type != Type::Sequence && top.type != Type::Mapping) return scalarText(top);
  // A collection whose closing bracket is still to be written. Its end is the id just past its
  // last descendant.
  struct Open {
    yaml::NodeId end;
    char closer;
  };
  std::vector<Open> open;
  std::string out;
  // In pre-order the nodes from id up to this end are exactly the value and all it holds, so one
  // pass over the ids covers them.
  const yaml::NodeId end = r.node(id).end;
  for (yaml::NodeId at = id; at < end; ++at) {
    // Closes what ended before this node, ahead of any separator. In {a: [1, 2], b: 3} the list
    // ends where key b begins, so its bracket is written before the comma. It is a loop because
    // several nested collections can end at the same node.
    while (!open.empty() && open.back().end <= at) {
      out += open.back().closer;
      open.pop_back();
    }
    const yaml::Node& n = r.node(at);
    // The starting node gets no separator: its role and index describe its place in its parent,
    // which is not being written.
    if (at != id) {
      if (n.role == yaml::Role::Value) {
        out += ": ";
      } else if (n.index > 0) {
        out += ", ";
      }
    }
    const yaml::Value& v = r.value(at);
    if (v.type == Type::Sequence) {
      out += '[';
      open.push_back(Open{n.end, ']'});
    } else if (v.type == Type::Mapping) {
      out += '{';
      open.push_back(Open{n.end, '}'});
    } else {
      out += scalarText(v);
    }
  }
  // Collections that reach to the very end meet no later node that would close them. The innermost
  // is on top of the stack and closes first.
  for (; !open.empty(); open.pop_back()) out += open.back().closer;
  return out;
}

// The view points into the parsed file and is good only as long as that is. A key that is not text
// has no usable name, so the problem is placed at the section around it; plainText is used because
// such a key may even be a list or a mapping.
std::optional<std::string_view> key(reader& r, std::string_view section, yaml::NodeId id) {
  const yaml::Value& v = r.value(id);
  if (v.type == Type::Text) return v.text;
  r.report(section, "the key " + plainText(r, id) + " is not text", "", kQuoteIt);
  return std::nullopt;
}

// Takes only what YAML itself typed as text and converts nothing. An empty result means the
// problem is already reported, so callers just stop. An empty string passes; a caller that minds
// has to check, as valueList does.
std::optional<std::string> text(reader& r, std::string_view place, yaml::NodeId id) {
  const yaml::Value& v = r.value(id);
  switch (v.type) {
    case Type::Text: return std::string(v.text);
    case Type::Null: r.report(place, "the value is missing", "", "write the value or remove the line"); break;
    case Type::Bool: r.report(place, "the value has to be text and YAML read it as true or false", "", kQuoteIt); break;
    case Type::Mapping:
    case Type::Sequence: r.report(place, "the value has to be a single piece of text", "", ""); break;
    // What is left are the number types, so scalarText has digits to show.
    default:
      r.report(place, "the value has to be text and YAML read " + scalarText(v) + " as a number", "", kQuoteIt);
  }
  return std::nullopt;
}

// The match is exact, upper and lower case included. An empty string comes back both for a value
// that is not text and for an unknown word, each already reported.
std::string oneOf(reader& r, std::string_view place, yaml::NodeId id, std::span<const std::string_view> words) {
  std::optional<std::string> got = text(r, place, id);
  if (!got) return "";
  for (std::string_view w : words)
    if (w == *got) return std::move(*got);
  r.report(place, "this build does not know " + *got, joined(words), "");
  return "";
}

// A key with nothing after it is null and is reported as empty. A mapping written as {} passes and
// gives a span without entries. The span refers to the parsed file and copies nothing.
std::optional<std::span<const yaml::Pair>> mapping(reader& r, std::string_view place, yaml::NodeId id) {
  const Type t = r.value(id).type;
  if (t == Type::Mapping) return r.file->Entries(r.node(id));
  if (t == Type::Null) {
    r.report(place, "the section is empty", "", kFillIn);
  } else {
    r.report(place, "this has to be a section with keys under it", "", "");
  }
  return std::nullopt;
}

// As with mapping, a list written as [] passes with no entries, and only a null is called empty
// here. valueList adds its own check for that.
std::optional<std::span<const yaml::NodeId>> sequence(reader& r, std::string_view place, yaml::NodeId id) {
  const Type t = r.value(id).type;
  if (t == Type::Sequence) return r.file->Items(r.node(id));
  if (t == Type::Null) {
    r.report(place, "the list is empty", "", kFillIn);
  } else {
    r.report(place, "this has to be a list", "", "write each entry on its own line starting with a dash");
  }
  return std::nullopt;
}

// Entries that are not text are reported and left out, so the result can be shorter than the list
// in the recipe. Positions in it need not match those in the recipe; the reports use the recipe's.
std::vector<std::string> list(reader& r, std::string_view place, yaml::NodeId id) {
  std::vector<std::string> out;
  const auto entries = sequence(r, place, id);
  if (!entries) return out;
  for (size_t i = 0; i < entries->size(); ++i) {
    if (auto t = text(r, entryOf(place, i), (*entries)[i])) out.push_back(std::move(*t));
  }
  return out;
}

// A single value counts as a list of one. A null goes to text and is reported as a missing value,
// not as an empty list.
std::vector<std::string> listOrOne(reader& r, std::string_view place, yaml::NodeId id) {
  if (r.value(id).type == Type::Sequence) return list(r, place, id);
  std::vector<std::string> out;
  if (auto t = text(r, place, id)) out.push_back(std::move(*t));
  return out;
}

// Stricter than list: there must be at least one entry, and empty or repeated ones are reported
// and left out. For a, b, a the result is a, b in that order, with a problem at the third entry.
std::vector<std::string> valueList(reader& r, std::string_view place, yaml::NodeId id) {
  std::vector<std::string> out;
  const auto entries = sequence(r, place, id);
  if (!entries) return out;
  if (entries->empty()) {
    r.report(place, "the list of values is empty", "at least one value",
             "write the values the field draws from, or remove values");
    return out;
  }
  // Holds views, not copies, so what they point at has to stay put until the loop is done.
  std::unordered_set<std::string_view> met;
  for (size_t i = 0; i < entries->size(); ++i) {
    const std::string where = entryOf(place, i);
    const yaml::NodeId entry = (*entries)[i];
    // Called for its check and its report; the copy it returns is dropped, because a view into it
    // would not outlast this line.
    if (!text(r, where, entry)) continue;
    // The entry's text lives in the parsed file, which outlives this call.
    const std::string_view t = r.value(entry).text;
    if (t.empty()) {
      r.report(where, "the entry is empty", "a value of at least one character",
               "remove it, and give the field a share under empty if some rows should be blank");
    } else if (!met.insert(t).second) {
      r.report(where, "the list names " + text::Quote(t) + " twice", "each value once", "remove the second one");
    } else {
      out.emplace_back(t);
    }
  }
  return out;
}

// False also comes back after a report, so the result alone does not tell a written false from a
// bad value. A quoted true is text and is refused.
bool flag(reader& r, std::string_view place, yaml::NodeId id) {
  const yaml::Value& v = r.value(id);
  if (v.type == Type::Bool) return v.boolean;
  r.report(place, "this has to be true or false", "true, false", "write it without quotes");
  return false;
}

// The result is in percent, not a fraction: 15% gives 15. A bare 15 is a number to YAML and is
// already refused by text.
std::optional<double> share(reader& r, std::string_view place, yaml::NodeId id) {
  const std::optional<std::string> t = text(r, place, id);
  if (!t) return std::nullopt;
  // Also makes sure there is a last character to cut off below, so the length minus one cannot
  // wrap around on an empty string.
  if (!t->ends_with('%')) {
    r.report(place, "the share has to end with a percent sign", kShareAllowed, "");
    return std::nullopt;
  }
  const auto n = text::ParseFloat(std::string_view(*t).substr(0, t->size() - 1));
  // A number too large for a double is written as a number, and counts as
  // the infinity it reads as.
  if (!n && n.error() == text::NumError::Syntax) {
    r.report(place, "the share is not a number", kShareAllowed, "");
    return std::nullopt;
  }
  // Has to come before the range check: a NaN is neither below 0 nor above 100 and would pass it.
  if (!n || !std::isfinite(*n)) {
    r.report(place, "the share is not a number that can be counted with", kShareAllowed,
             "write a plain number between 0 and 100 followed by a percent sign");
    return std::nullopt;
  }
  // Both ends are allowed, so 0% and 100% are valid shares.
  if (*n < 0 || *n > 100) {
    r.report(place, "the share is outside nought to a hundred percent", kShareAllowed, "");
    return std::nullopt;
  }
  return *n;
}

// Reports nothing itself, so that count and maxLength can each use their own wording. A float with
// no fraction is taken: 30.0 gives 30, while 30.5 is not whole. On a fault the number is 0 and
// means nothing.
wholeRead wholeNumber(const yaml::Value& v) {
  using enum numberFault;
  switch (v.type) {
    case Type::Int: return {v.integer, numberOK};
    case Type::Uint: return {0, numberOutOfRange};  // typed Uint only above the largest int64
    case Type::Float:
      // Infinity equals its own truncation, so without the finite check it would count as whole
      // and be called too large instead.
      if (!std::isfinite(v.real) || std::trunc(v.real) != v.real) return {0, numberNotWhole};
      // The limit has to be tested before the cast below, because converting a double that int64_t
      // cannot hold is undefined behaviour.
      if (std::fabs(v.real) > exactWhole) return {0, numberOutOfRange};
      return {static_cast<int64_t>(v.real), numberOK};
    // Text lands here too, so a quoted 100 is not a whole number; the callers' hints mention the
    // quotes for that reason.
    default: return {0, numberNotWhole};
  }
}

// Zero is a valid number of rows and also what comes back after a report, so a caller cannot tell
// the two apart by the result.
int64_t count(reader& r, std::string_view place, yaml::NodeId id) {
  const wholeRead w = wholeNumber(r.value(id));
  switch (w.fault) {
    case numberFault::numberNotWhole:
      r.report(place, "the number of rows has to be a whole number", "", "write it without quotes, such as count: 100");
      return 0;
    case numberFault::numberOutOfRange:
      r.report(place, "the number of rows is larger than this build can hold", "a whole number this build can count to",
               "write a number of rows that a machine could produce");
      return 0;
    case numberFault::numberOK: break;
  }
  if (w.number < 0) {
    r.report(place, "the number of rows is below zero", "zero or more", "");
    return 0;
  }
  return w.number;
}

// Unlike count, a failure gives no value at all. What does come back lies between 1 and
// MaxDeclarableLength, both included.
std::optional<int64_t> maxLength(reader& r, std::string_view place, yaml::NodeId id) {
  const wholeRead w = wholeNumber(r.value(id));
  switch (w.fault) {
    case numberFault::numberNotWhole:
      r.report(place, "the maximum length has to be a whole number", "",
               "write it without quotes, such as max_length: 30");
      return std::nullopt;
    case numberFault::numberOutOfRange:
      r.report(place, "the maximum length is larger than this build can hold", "a whole number this build can count to",
               "write a limit a value could actually reach");
      return std::nullopt;
    case numberFault::numberOK: break;
  }
  if (w.number <= 0) {
    r.report(place, "the maximum length is not above zero", "one or more",
             "remove the limit instead, because no value can be shorter than nothing");
    return std::nullopt;
  }
  if (w.number > MaxDeclarableLength) {
    r.report(place, "the maximum length is larger than this build will build a value to reach",
             "a whole number up to " + std::to_string(MaxDeclarableLength),
             "a column this wide is more than a test dataset can carry, so write the limit the system under test "
             "actually declares");
    return std::nullopt;
  }
  return w.number;
}

// Gives the bound as text, so that whole numbers keep all their digits: 18446744073709551615 comes
// out unchanged, where a double would round it.
std::optional<std::string> bound(reader& r, std::string_view place, yaml::NodeId id) {
  const yaml::Value& v = r.value(id);
  switch (v.type) {
    case Type::Int: return std::to_string(v.integer);
    case Type::Uint: return std::to_string(v.unsigned_integer);
    case Type::Float:
      // Tested before the size, since infinity would otherwise be called too large and a NaN,
      // which compares false with everything, would be formatted as a bound.
      if (!std::isfinite(v.real)) {
        r.report(place, "the bound has to be a number and YAML read " + scalarText(v), kBoundAllowed, kBoundHint);
        return std::nullopt;
      }
      // From 1e13 up a double keeps fewer than two exact decimal places, so
      // a bound written with a point may not be the number read.
      if (std::fabs(v.real) >= 1e13) {
        // The way it is written decides: 10000000000000 is an integer to YAML and returns above,
        // while 10000000000000.0 is a float and ends here.
        r.report(place, "a number this large is read exactly only when it is written without a decimal point",
                 "a whole number, or a number with a point below 10000000000000",
                 "write it as a whole number, or write a smaller bound");
        return std::nullopt;
      }
      return text::FormatPlain(v.real);
    case Type::Null:
      r.report(place, "the value is missing", kBoundAllowed, "write the number or remove the line");
      return std::nullopt;
    // A number in quotes ends here as well; it is not parsed, and the hint asks for plain digits.
    case Type::Text:
      r.report(place, "the bound has to be a number and the recipe gives the text " + text::Quote(v.text), kBoundAllowed,
               kBoundHint);
      return std::nullopt;
    // Takes true and false as well as lists and mappings.
    default:
      r.report(place, "the bound has to be a single number", kBoundAllowed, kBoundHint);
      return std::nullopt;
  }
}

}  // namespace vesk::recipeyaml
