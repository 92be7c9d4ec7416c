#include <algorithm>
#include <unordered_set>

#include "internal/adapter/recipeyaml/reader.h"
#include "internal/fault/fault.h"

namespace vesk::recipeyaml {

std::string placeOf(std::string_view place, std::string_view key) {
  std::string out;
  out.reserve(place.size() + 1 + key.size());
  out += place;
  if (!place.empty()) out += '.';
  out += key;
  return out;
}

std::string entryOf(std::string_view place, size_t index) {
  std::string out(place);
  out += '[';
  out += std::to_string(index);
  out += ']';
  return out;
}

int64_t reader::lineOf(std::string_view where) const {
  if (!lines || where.size() > kLongestLinedPlace) return 0;
  const auto it = lines->find(where);
  return it == lines->end() ? 0 : it->second;
}

void reader::report(std::string_view where, std::string_view what, std::string_view allowed, std::string_view hint) {
  reportOn(where, lineOf(where), what, allowed, hint);
}

void reader::reportOn(std::string_view where, int64_t line, std::string_view what, std::string_view allowed,
                      std::string_view hint) {
  problems.push_back(recipe::Problem{fault::Shorten(where), fault::Shorten(what), fault::Shorten(allowed),
                                     fault::Shorten(hint), line});
}

void reader::note(std::string_view where, std::string_view what, std::string_view reason) {
  unchecked.push_back(recipe::Unchecked{fault::Shorten(where), fault::Shorten(what), fault::Shorten(reason)});
}

Result reader::result(recipe::Recipe built) {
  recipe::SortProblems(problems);
  std::stable_sort(unchecked.begin(), unchecked.end(), [](const recipe::Unchecked& a, const recipe::Unchecked& b) {
    if (int c = a.Where.compare(b.Where); c != 0) return c < 0;
    return a.What.compare(b.What) < 0;
  });
  if (built.Seed.empty()) built.Seed = "0";
  if (built.Locale.empty()) built.Locale = "en-US";
  built.Unchecked = unchecked;
  Result out;
  out.Recipe = std::move(built);
  out.Problems = std::move(problems);
  out.Unchecked = std::move(unchecked);
  if (lines) out.Lines = std::move(*lines);
  return out;
}

namespace {

// libyaml gives a missing key or list entry as an empty plain scalar; such a
// node stands on no token of its own.
bool hasToken(const yaml::Node& n) {
  return !(n.kind == yaml::Kind::Scalar && n.style == yaml::Style::Plain && n.value.empty() && n.tag.empty() &&
           n.anchor.empty());
}

// Keys under an anchored or tagged value are not entered.
bool entered(const yaml::Node& n) {
  return (n.kind == yaml::Kind::Mapping || n.kind == yaml::Kind::Sequence) && n.tag.empty() && n.anchor.empty();
}

}  // namespace

// Pre-order over the flat tree with an explicit stack of open collections,
// one path buffer cut back to the parent's length at each step: no
// recursion, and no copy of a path except the ones stored.
Lines linesIn(const yaml::File& file) {
  Lines found;
  std::unordered_set<std::string> twice;
  std::string path;
  struct Frame {
    yaml::NodeId end;
    size_t length;
  };
  std::vector<Frame> open;
  auto record = [&](int line) {
    if (path.size() > kLongestLinedPlace) return;
    auto [it, fresh] = found.try_emplace(path, line);
    if (!fresh) {
      twice.insert(path);
      it->second = line;
    }
  };
  for (const yaml::Document& doc : file.documents) {
    if (!doc.HasBody() || !entered(file[doc.body])) continue;
    open.assign(1, Frame{file[doc.body].end, 0});
    for (yaml::NodeId id = doc.body + 1; id < open.front().end;) {
      while (open.back().end <= id) open.pop_back();
      path.resize(open.back().length);
      const yaml::Node& n = file[id];
      if (n.role == yaml::Role::Key) {
        const yaml::Pair& pair = file.Entries(file[n.parent])[n.index];
        const yaml::Node& value = file[pair.value];
        if (n.kind != yaml::Kind::Scalar || !hasToken(n)) {
          id = value.end;
          continue;
        }
        if (!path.empty()) path += '.';
        path += n.value;
        record(n.line);
        if (entered(value)) {
          open.push_back(Frame{value.end, path.size()});
          id = pair.value + 1;
        } else {
          id = value.end;
        }
        continue;
      }
      // An entry of a sequence: values are reached through their keys.
      path += '[';
      path += std::to_string(n.index);
      path += ']';
      if (hasToken(n)) record(n.line);
      if (entered(n)) {
        open.push_back(Frame{n.end, path.size()});
        ++id;
      } else {
        id = n.end;
      }
    }
  }
  for (const std::string& p : twice) found.erase(p);
  return found;
}

}  // namespace vesk::recipeyaml
