#include "internal/app/generate/rules.h"

#include <algorithm>
#include <set>

namespace vesk::generate {
namespace {

bool contains(const std::vector<std::string>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// The role a field plays: its generator's, and none without a generator.
std::optional<std::string> roleOfField(const recipe::Field& field, const Values& values) {
  if (field.Generator.empty()) return std::nullopt;
  return values.RoleOf(field.Generator);
}

}  // namespace

std::map<std::string, std::vector<std::string>> playersOf(const recipe::Entity& entity, const Values& values) {
  std::map<std::string, std::vector<std::string>> players;
  for (const auto& f : entity.Fields) {
    if (auto role = roleOfField(f, values)) players[*role].push_back(f.Name);
  }
  return players;
}

std::vector<std::string> rolesOf(const recipe::Entity& entity, const std::vector<std::string>& names,
                                 const Values& values) {
  std::vector<std::string> roles;
  for (const auto& name : names) {
    const recipe::Field* f = entity.Field(name);
    if (f == nullptr) continue;
    if (auto role = roleOfField(*f, values); role && !contains(roles, *role)) roles.push_back(*role);
  }
  return roles;
}

bool readsValueOf(const recipe::Entity& entity, std::string_view generator, std::string_view column,
                  const Values& values) {
  const recipe::Field* w = entity.Field(column);
  if (w == nullptr) return false;
  const auto role = roleOfField(*w, values);
  return role && contains(values.RolesRead(generator), *role);
}

std::vector<std::string> missing(const recipe::Entity& entity, std::string_view field,
                                 const std::vector<std::string>& named, const Values& values) {
  std::vector<std::string> out;
  const recipe::Field* f = entity.Field(field);
  if (f == nullptr || f->Generator.empty()) return out;
  const auto covered = rolesOf(entity, named, values);
  const auto players = playersOf(entity, values);
  for (const auto& role : values.RolesRead(f->Generator)) {
    if (contains(covered, role)) continue;
    auto it = players.find(role);
    // No player: nothing to add; two or more: unsure says so.
    if (it == players.end() || it->second.size() != 1) continue;
    if (it->second.front() == f->Name) continue;
    out.push_back(it->second.front());
  }
  return out;
}

Kept keep(const recipe::Entity& entity, const Values& values) {
  Kept kept;
  std::set<std::string, std::less<>> bound;
  for (const auto& r : entity.Consistency) bound.insert(r.Field);
  for (const auto& r : entity.Consistency) {
    recipe::Rule effective = r;
    if (r.Kind == "matches") {
      auto more = missing(entity, r.Field, r.With, values);
      if (!more.empty()) {
        effective.With.insert(effective.With.end(), more.begin(), more.end());
        kept.Added.push_back(recipe::Rule{r.Field, "matches", std::move(more)});
      }
    }
    kept.Effective.push_back(std::move(effective));
  }
  for (const auto& f : entity.Fields) {
    if (f.Generator.empty() || bound.contains(f.Name)) continue;
    auto more = missing(entity, f.Name, {}, values);
    if (more.empty()) continue;
    recipe::Rule added{f.Name, "matches", std::move(more)};
    kept.Effective.push_back(added);
    kept.Added.push_back(std::move(added));
  }
  return kept;
}

std::vector<recipe::Rule> Rules(const recipe::Entity& entity, const Values& values) {
  return keep(entity, values).Effective;
}

std::vector<Note> unsure(const recipe::Entity& entity, const Values& values) {
  std::vector<Note> notes;
  const auto players = playersOf(entity, values);
  for (const auto& f : entity.Fields) {
    if (f.Generator.empty()) continue;
    std::vector<std::string> given;
    for (const auto& r : entity.Consistency) {
      if (r.Field == f.Name) given.insert(given.end(), r.With.begin(), r.With.end());
    }
    const auto covered = rolesOf(entity, given, values);
    for (const auto& role : values.RolesRead(f.Generator)) {
      if (contains(covered, role)) continue;
      auto it = players.find(role);
      if (it == players.end() || it->second.size() < 2) continue;
      std::string who;
      for (const auto& p : it->second) {
        if (!who.empty()) who += " or ";
        who += p;
      }
      notes.push_back(Note{"entities." + entity.Name + ".fields." + f.Name,
                           f.Name + " could follow " + who +
                               ", so it follows neither. Write which one under consistency, for example " + f.Name +
                               " matches: [" + it->second.front() + "]"});
    }
  }
  return notes;
}

std::vector<size_t> waitsFor(const recipe::Entity& entity, const std::vector<recipe::Rule>& rules, size_t i,
                             const Values& values) {
  std::vector<size_t> waits;
  const recipe::Rule& rule = rules[i];
  for (size_t j = 0; j < i; ++j) {
    if (rules[j].Field == rule.Field) waits.push_back(j);
  }
  const recipe::Field* f = entity.Field(rule.Field);
  if (f == nullptr || f->Generator.empty()) return waits;
  for (const auto& w : rule.With) {
    if (!readsValueOf(entity, f->Generator, w, values)) continue;
    for (size_t j = 0; j < rules.size(); ++j) {
      if (j != i && rules[j].Field == w) waits.push_back(j);
    }
  }
  return waits;
}

fault::Error inACircle(const recipe::Entity& entity, const std::vector<recipe::Rule>& rules,
                       const std::vector<bool>& placed) {
  std::vector<std::string> fields;
  for (size_t i = 0; i < rules.size(); ++i) {
    if (!placed[i] && !contains(fields, rules[i].Field)) fields.push_back(rules[i].Field);
  }
  std::string named;
  for (const auto& f : fields) {
    if (!named.empty()) named += ", ";
    named += f;
  }
  return fault::New(fault::Kind::Config, "entities." + entity.Name + ".consistency: the rules of " + named +
                                             " wait on each other in a circle, so no row can draw them in any order")
      .DoInstead("remove one of the rules that closes the circle");
}

fault::Result<std::vector<recipe::Rule>> inAgreementOrder(const recipe::Entity& entity,
                                                          const std::vector<recipe::Rule>& rules,
                                                          const Values& values) {
  std::vector<std::vector<size_t>> waits(rules.size());
  for (size_t i = 0; i < rules.size(); ++i) waits[i] = waitsFor(entity, rules, i, values);
  std::vector<bool> placed(rules.size(), false);
  std::vector<recipe::Rule> ordered;
  ordered.reserve(rules.size());
  while (ordered.size() < rules.size()) {
    bool any = false;
    for (size_t i = 0; i < rules.size(); ++i) {
      if (placed[i]) continue;
      const bool ready = std::all_of(waits[i].begin(), waits[i].end(), [&](size_t j) { return placed[j]; });
      if (!ready) continue;
      placed[i] = true;
      ordered.push_back(rules[i]);
      any = true;
    }
    if (!any) return fault::Fail(inACircle(entity, rules, placed));
  }
  return ordered;
}

fault::Status refuseCircles(const recipe::Entity& entity, const Values& values) {
  auto ordered = inAgreementOrder(entity, Rules(entity, values), values);
  if (!ordered) return fault::Fail(std::move(ordered.error()));
  return {};
}

}  // namespace vesk::generate
