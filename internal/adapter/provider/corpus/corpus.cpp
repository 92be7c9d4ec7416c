#include "internal/adapter/provider/corpus/corpus.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <utility>

#include "internal/adapter/provider/corpus/files.h"

namespace vesk::corpus {
namespace {

// One cached list. Derived lists own their texts; the others view the
// embedded bytes, which live as long as the program.
struct Body {
  std::vector<std::string> owned;
  std::vector<std::string_view> entries;
};

// A map from key to list that many threads read at once. The lock guards only
// the look-up and the store: lists are read and built outside it, so two
// threads that miss the same key may both build; the first list stored is
// kept and handed to both, so a list once handed out is never freed.
class Cache {
 public:
  const Body* Find(std::string_view key) const {
    std::shared_lock lock(mu_);
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : it->second.get();
  }

  const Body* Keep(std::string key, std::unique_ptr<Body> body) {
    std::unique_lock lock(mu_);
    auto [it, added] = map_.try_emplace(std::move(key), std::move(body));
    return it->second.get();
  }

 private:
  mutable std::shared_mutex mu_;
  std::map<std::string, std::unique_ptr<Body>, std::less<>> map_;
};

// Never destroyed: lists handed out must outlive every static that holds them.
Cache& held() {
  static Cache* c = new Cache;
  return *c;
}
Cache& joined() {
  static Cache* c = new Cache;
  return *c;
}
Cache& derived() {
  static Cache* c = new Cache;
  return *c;
}

Listing Of(const Body* b) { return Listing{Entries(b->entries), !b->entries.empty()}; }

std::string Key(std::string_view locale, std::string_view name) {
  std::string key;
  key.reserve(locale.size() + 1 + name.size());
  key.append(locale).append("/").append(name);
  return key;
}

}  // namespace

std::vector<std::string_view> parse(std::string_view content) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start <= content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = content.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() != '#') out.push_back(line);
    start = end + 1;
  }
  return out;
}

std::vector<std::string> Locales() {
  std::set<std::string_view> folders;
  for (const auto& f : files::All()) {
    const size_t slash = f.path.find('/');
    if (slash != std::string_view::npos) folders.insert(f.path.substr(0, slash));
  }
  return {folders.begin(), folders.end()};
}

Listing Load(std::string_view locale, std::string_view name) {
  std::string key = Key(locale, name);
  if (const Body* b = held().Find(key)) return Of(b);
  auto body = std::make_unique<Body>();
  if (auto content = files::Read(key + ".txt")) body->entries = parse(*content);
  return Of(held().Keep(std::move(key), std::move(body)));
}

Listing Joined(std::string_view locale, std::string_view first, std::string_view second) {
  std::string key = Key(locale, first);
  key.append("+").append(second);
  if (const Body* b = joined().Find(key)) return Of(b);
  auto body = std::make_unique<Body>();
  const Listing a = Load(locale, first);
  const Listing b = Load(locale, second);
  if (a.ok && b.ok) {
    body->entries.reserve(a.entries.size() + b.entries.size());
    body->entries.insert(body->entries.end(), a.entries.begin(), a.entries.end());
    body->entries.insert(body->entries.end(), b.entries.begin(), b.entries.end());
  }
  return Of(joined().Keep(std::move(key), std::move(body)));
}

Listing Derived(std::string_view locale, std::string_view name, const Builder& build) {
  std::string key = Key(locale, name);
  if (const Body* b = derived().Find(key)) return Of(b);
  auto body = std::make_unique<Body>();
  if (build) {
    Built made = build(locale);
    if (made.ok) {
      body->owned = std::move(made.entries);
      body->entries.assign(body->owned.begin(), body->owned.end());
    }
  }
  return Of(derived().Keep(std::move(key), std::move(body)));
}

}  // namespace vesk::corpus
