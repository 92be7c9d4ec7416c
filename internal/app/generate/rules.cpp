#include "internal/app/generate/rules.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace vesk::generate {
namespace {

bool contains(const std::vector<std::string>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// One look at an entity: every field by name and the role it plays, the
// players of each role, and what each generator reads, each asked of the
// values once. The questions below are then answered without walking the
// fields again, so that wide entities and long rule lists stay linear.
class cast {
 public:
  cast(const recipe::Entity& entity, const Values& values) : values_(&values) {
    seats_.reserve(entity.Fields.size());
    for (const auto& f : entity.Fields) {
      // The first field of a name is the one Entity::Field finds.
      const auto [at, entered] = seats_.try_emplace(f.Name, seat{&f, nullptr});
      if (!entered) continue;
      if (f.Generator.empty()) continue;
      at->second.role = roleOf(f.Generator);
      if (at->second.role != nullptr) players_[*at->second.role].push_back(f.Name);
    }
  }

  const recipe::Field* field(std::string_view name) const {
    const auto it = seats_.find(name);
    return it == seats_.end() ? nullptr : it->second.field;
  }
  // The role the field of that name plays; null for none or no such field.
  const std::string* role(std::string_view name) const {
    const auto it = seats_.find(name);
    return it == seats_.end() ? nullptr : it->second.role;
  }
  const std::vector<std::string>& reads(std::string_view generator) const {
    auto it = reads_.find(generator);
    if (it == reads_.end()) it = reads_.emplace(std::string(generator), values_->RolesRead(generator)).first;
    return it->second;
  }
  bool readsRole(std::string_view generator, const std::string& role) const { return contains(reads(generator), role); }
  const std::map<std::string, std::vector<std::string>>& players() const { return players_; }

 private:
  struct seat {
    const recipe::Field* field;
    const std::string* role;  // into roles_; null when it plays none
  };
  struct hashed {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using byName = std::unordered_map<std::string, std::vector<std::string>, hashed, std::equal_to<>>;

  const std::string* roleOf(const std::string& generator) {
    auto it = roles_.find(generator);
    if (it == roles_.end()) it = roles_.emplace(generator, values_->RoleOf(generator)).first;
    return it->second ? &*it->second : nullptr;
  }

  const Values* values_;
  std::unordered_map<std::string_view, seat> seats_;
  std::unordered_map<std::string, std::optional<std::string>> roles_;  // by generator; node-based, so stable
  std::map<std::string, std::vector<std::string>> players_;
  mutable byName reads_;
};

std::vector<std::string> rolesOf(const cast& c, const std::vector<std::string>& names) {
  std::vector<std::string> roles;
  for (const auto& name : names) {
    const std::string* role = c.role(name);
    if (role != nullptr && !contains(roles, *role)) roles.push_back(*role);
  }
  return roles;
}

std::vector<std::string> missing(const cast& c, std::string_view field, const std::vector<std::string>& named) {
  std::vector<std::string> out;
  const recipe::Field* f = c.field(field);
  if (f == nullptr || f->Generator.empty()) return out;
  const auto covered = rolesOf(c, named);
  for (const auto& role : c.reads(f->Generator)) {
    if (contains(covered, role)) continue;
    auto it = c.players().find(role);
    // No player: nothing to add; two or more: unsure says so.
    if (it == c.players().end() || it->second.size() != 1) continue;
    if (it->second.front() == f->Name) continue;
    out.push_back(it->second.front());
  }
  return out;
}

// With effective false only the added rules are made, for callers that need
// no copy of the recipe's rules.
Kept keep(const recipe::Entity& entity, const cast& c, bool effective = true) {
  Kept kept;
  std::unordered_set<std::string_view> bound;
  for (const auto& r : entity.Consistency) bound.insert(r.Field);
  for (const auto& r : entity.Consistency) {
    std::vector<std::string> more;
    if (r.Kind == "matches") more = missing(c, r.Field, r.With);
    if (effective) {
      recipe::Rule widened = r;
      widened.With.insert(widened.With.end(), more.begin(), more.end());
      kept.Effective.push_back(std::move(widened));
    }
    if (!more.empty()) kept.Added.push_back(recipe::Rule{r.Field, "matches", std::move(more)});
  }
  for (const auto& f : entity.Fields) {
    if (f.Generator.empty() || bound.contains(f.Name)) continue;
    auto more = missing(c, f.Name, {});
    if (more.empty()) continue;
    recipe::Rule added{f.Name, "matches", std::move(more)};
    if (effective) kept.Effective.push_back(added);
    kept.Added.push_back(std::move(added));
  }
  return kept;
}

}  // namespace

std::string playersSaid(const std::vector<std::string>& players) {
  std::string who;
  const size_t named = std::min(players.size(), kPlayersNamed);
  for (size_t i = 0; i < named; ++i) {
    if (i > 0) who += " or ";
    who += players[i];
  }
  if (players.size() > named) who += " and " + std::to_string(players.size() - named) + " more";
  return who;
}

std::map<std::string, std::vector<std::string>> playersOf(const recipe::Entity& entity, const Values& values) {
  return cast(entity, values).players();
}

std::vector<std::string> rolesOf(const recipe::Entity& entity, const std::vector<std::string>& names,
                                 const Values& values) {
  return rolesOf(cast(entity, values), names);
}

bool readsValueOf(const recipe::Entity& entity, std::string_view generator, std::string_view column,
                  const Values& values) {
  const recipe::Field* w = entity.Field(column);
  if (w == nullptr || w->Generator.empty()) return false;
  const auto role = values.RoleOf(w->Generator);
  return role && contains(values.RolesRead(generator), *role);
}

std::vector<std::string> missing(const recipe::Entity& entity, std::string_view field,
                                 const std::vector<std::string>& named, const Values& values) {
  return missing(cast(entity, values), field, named);
}

Kept keep(const recipe::Entity& entity, const Values& values) { return keep(entity, cast(entity, values)); }

std::vector<recipe::Rule> Rules(const recipe::Entity& entity, const Values& values) {
  return keep(entity, values).Effective;
}

std::vector<recipe::Rule> Added(const recipe::Entity& entity, const Values& values) {
  return keep(entity, cast(entity, values), false).Added;
}

std::vector<Note> unsure(const recipe::Entity& entity, const Values& values) {
  std::vector<Note> notes;
  const cast c(entity, values);
  // The names each field is given, over all its rules in rule order.
  std::unordered_map<std::string_view, std::vector<std::string>> given;
  for (const auto& r : entity.Consistency) {
    auto& names = given[r.Field];
    names.insert(names.end(), r.With.begin(), r.With.end());
  }
  static const std::vector<std::string> none;
  // The players of a role in words, made once a role: every field that reads
  // the role gets the same words.
  std::unordered_map<std::string_view, std::string> said;
  for (const auto& f : entity.Fields) {
    if (f.Generator.empty()) continue;
    const auto it = given.find(f.Name);
    const auto covered = rolesOf(c, it == given.end() ? none : it->second);
    for (const auto& role : c.reads(f.Generator)) {
      if (contains(covered, role)) continue;
      auto players = c.players().find(role);
      if (players == c.players().end() || players->second.size() < 2) continue;
      auto [words, fresh] = said.try_emplace(players->first);
      if (fresh) words->second = playersSaid(players->second);
      notes.push_back(Note{"entities." + entity.Name + ".fields." + f.Name,
                           f.Name + " could follow " + words->second +
                               ", so it follows neither. Write which one under consistency, for example " + f.Name +
                               " matches: [" + players->second.front() + "]"});
    }
  }
  return notes;
}

fault::Error inACircle(const recipe::Entity& entity, const std::vector<recipe::Rule>& rules,
                       const std::vector<bool>& placed) {
  std::unordered_set<std::string_view> named;
  std::string fields;
  for (size_t i = 0; i < rules.size(); ++i) {
    if (placed[i] || !named.insert(rules[i].Field).second) continue;
    if (!fields.empty()) fields += ", ";
    fields += rules[i].Field;
  }
  return fault::New(fault::Kind::Config, "entities." + entity.Name + ".consistency: the rules of " + fields +
                                             " wait on each other in a circle, so no row can draw them in any order")
      .DoInstead("remove one of the rules that closes the circle");
}

// A rule waits for every earlier rule on its own field, and for every other
// rule on a partner whose value its generator reads. Placing in passes puts
// a rule in the first pass in which all it waits for are placed: the pass of
// an earlier rule it waits for, or one after the pass of a later one. The
// rules on one field wait for each other in order, so of the rules on a field
// it is enough to wait for the last one before and the last one overall;
// the passes then come from one walk in dependency order, and the order is
// by pass, then by position, as the passes place them.
namespace {

// The positions of the rules in agreement order, or the circle failure.
fault::Result<std::vector<size_t>> agreementOrder(const recipe::Entity& entity, const std::vector<recipe::Rule>& rules,
                                                  const Values& values) {
  const cast c(entity, values);
  const size_t n = rules.size();
  std::unordered_map<std::string_view, std::vector<size_t>> onField;
  for (size_t i = 0; i < n; ++i) onField[rules[i].Field].push_back(i);

  struct wait {
    size_t rule;
    int later;  // 1 when the rule waited for comes after the waiting one
  };
  // waitedBy[j]: the rules that wait for rule j.
  std::vector<std::vector<wait>> waitedBy(n);
  std::vector<size_t> waiting(n, 0);
  const auto waitFor = [&](size_t i, size_t j) {
    waitedBy[j].push_back(wait{i, j > i ? 1 : 0});
    ++waiting[i];
  };
  std::unordered_set<std::string_view> seen;
  for (size_t i = 0; i < n; ++i) {
    const recipe::Rule& rule = rules[i];
    const auto& own = onField[rule.Field];
    const auto at = std::lower_bound(own.begin(), own.end(), i);
    if (at != own.begin()) waitFor(i, *(at - 1));
    const recipe::Field* f = c.field(rule.Field);
    if (f == nullptr || f->Generator.empty()) continue;
    seen.clear();
    for (const auto& w : rule.With) {
      if (!seen.insert(w).second) continue;
      const std::string* role = c.role(w);
      if (role == nullptr || !c.readsRole(f->Generator, *role)) continue;
      const auto those = onField.find(w);
      if (those == onField.end()) continue;
      const auto& list = those->second;
      const auto before = std::lower_bound(list.begin(), list.end(), i);
      if (before != list.begin()) waitFor(i, *(before - 1));
      if (list.back() > i) waitFor(i, list.back());
    }
  }

  std::vector<size_t> pass(n, 1);
  std::vector<bool> placed(n, false);
  std::vector<size_t> ready;
  for (size_t i = 0; i < n; ++i) {
    if (waiting[i] == 0) ready.push_back(i);
  }
  size_t reached = 0;
  while (!ready.empty()) {
    const size_t j = ready.back();
    ready.pop_back();
    placed[j] = true;
    ++reached;
    for (const wait& w : waitedBy[j]) {
      pass[w.rule] = std::max(pass[w.rule], pass[j] + static_cast<size_t>(w.later));
      if (--waiting[w.rule] == 0) ready.push_back(w.rule);
    }
  }
  if (reached < n) return fault::Fail(inACircle(entity, rules, placed));

  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return pass[a] < pass[b]; });
  return order;
}

}  // namespace

fault::Result<std::vector<recipe::Rule>> inAgreementOrder(const recipe::Entity& entity,
                                                          const std::vector<recipe::Rule>& rules,
                                                          const Values& values) {
  auto order = agreementOrder(entity, rules, values);
  if (!order) return fault::Fail(std::move(order.error()));
  std::vector<recipe::Rule> ordered;
  ordered.reserve(rules.size());
  for (size_t i : *order) ordered.push_back(rules[i]);
  return ordered;
}

fault::Status refuseCircles(const recipe::Entity& entity, const Values& values) {
  auto order = agreementOrder(entity, Rules(entity, values), values);
  if (!order) return fault::Fail(std::move(order.error()));
  return {};
}

}  // namespace vesk::generate
