/*
 * Settles before generation whether an entity's fields can fill the rows asked for, and words the
 * notes for columns that will stay empty or disagree. checkGenerators looks at how each field gets
 * its value, while checkDomains compares how many different values there are with the row count
 * and ends by handing the key to checkKey. notesFor refuses nothing and only describes. The
 * functions keep no state between calls: refusals travel back as a status, and notes go into the
 * plan or the returned list.
 */
#include "internal/app/generate/checks.h"

#include <algorithm>
#include <unordered_map>

#include "internal/app/generate/rules.h"
#include "internal/text/text.h"

namespace vesk::generate {

std::string placeOf(std::string_view entity, std::string_view field) {
  std::string place = "entities.";
  place += entity;
  place += ".fields.";
  place += field;
  return place;
}

Request planningRequest(std::string_view entity, const recipe::Field& field) {
  Request r = FieldRequest(field);
  // Row 0 speaks for the whole column, so planning asks once per field and not once per row.
  r.At = seed::Coordinate{std::string(entity), 0, field.Name, "value"};
  return r;
}

// An expression decides alone, even beside a generator. Without one, a generator or a list is
// enough to count as filled, and the type is asked about only when both are absent.
bool leftBlank(const recipe::Field& field, const Values& values) {
  if (!field.Expression.empty()) return true;
  return field.Generator.empty() && !field.Values && !values.ProducesType(field.Type);
}

bool alwaysEmpty(const recipe::Field& field) {
  return field.HasEmptyShare && field.EmptyShare >= 100 && !field.Required;
}

std::set<std::string, std::less<>> boundFields(const recipe::Entity& entity, const Values& values) {
  // The effective rules' fields: the recipe's rules' and the added ones'.
  std::set<std::string, std::less<>> bound;
  for (const auto& r : entity.Consistency) bound.insert(r.Field);
  // A field bound by both kinds of rule is held once. Only the rule's own field is taken, not the
  // partners it names, so a partner's values are still counted.
  for (const auto& r : Added(entity, values)) bound.insert(r.Field);
  return bound;
}

// A field without a list and a field with an empty one both pass. The position in the message
// counts from 0, so a fault in the third entry reads values[2].
fault::Status checkListed(std::string_view entity, const recipe::Field& field, std::string_view place,
                          const Values& values) {
  if (!field.Values) return {};
  const Request request = planningRequest(entity, field);
  const auto& entries = *field.Values;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Judged j = values.Accepts(request, entries[i]);
    if (j.Yes) continue;
    return fault::Fail(fault::New(fault::Kind::Config,
                                  std::string(place) + ".values[" + std::to_string(i) + "]: " + j.Reason)
                           .DoInstead("change the entry, or the type or max_length it has to fit"));
  }
  return {};
}

fault::Status checkTyped(std::string_view entity, const recipe::Field& field, std::string_view place,
                         const Values& values, Plan& plan) {
  if (field.HasMaxLength || field.Bounded()) {
    if (auto fits = values.TypeFits(planningRequest(entity, field)); !fits) {
      // The suggestion has to be read before the error is moved into the wrapper below, and is
      // then set again on the wrapper.
      std::string instead = fault::InsteadOf(fits.error());
      fault::Error e = fault::Wrap(fault::Kind::Config, std::move(fits.error()), std::string(place));
      if (!instead.empty()) e.DoInstead(std::move(instead));
      return fault::Fail(std::move(e));
    }
  }
  // A type nobody fills is no failure: the column stays empty and the plan says so. This runs
  // after the bounds check, so impossible bounds are refused first.
  if (!values.ProducesType(field.Type)) {
    plan.Notes.push_back(Note{std::string(place), "this build produces no value for a field declared only as " +
                                                      text::Quote(field.Type) + ", so the column will be empty"});
  }
  return {};
}

// The order of the branches is an order of precedence: a list hides an expression and a generator,
// and an expression hides a generator. What is hidden is not checked, so an unknown generator
// beside a list passes. Notes of earlier fields stay in the plan when a later field is refused.
fault::Status checkGenerators(const recipe::Entity& entity, const Values& values, std::string_view locale,
                              Plan& plan) {
  for (const auto& f : entity.Fields) {
    const std::string place = placeOf(entity.Name, f.Name);
    if (f.Values) {
      if (auto s = checkListed(entity.Name, f, place, values); !s) return s;
    } else if (!f.Expression.empty()) {
      plan.Notes.push_back(Note{place, "expressions are not evaluated by this build, so the column will be empty"});
    } else if (!f.Generator.empty()) {
      if (!values.Known(f.Generator)) {
        std::string names;
        for (const auto& n : values.Names()) {
          if (!names.empty()) names += ", ";
          names += n;
        }
        if (names.empty()) names = "none";
        return fault::Fail(fault::New(fault::Kind::Config, place + ": this build has no generator called " +
                                                               text::Quote(f.Generator) + ". It has " + names));
      }
      if (const Judged can = values.CanProduce(f.Generator, locale); !can.Yes) {
        return fault::Fail(fault::New(fault::Kind::Config, place + ": " + can.Reason));
      }
    } else if (auto s = checkTyped(entity.Name, f, place, values, plan); !s) {
      return s;
    }
  }
  return {};
}

std::optional<std::vector<recipe::Field>> keyParts(const recipe::Entity& entity, const Values& values) {
  std::vector<recipe::Field> parts;
  if (entity.PrimaryKey.empty()) return std::nullopt;
  std::unordered_map<std::string_view, const recipe::Field*> fields;
  // The map borrows names and addresses from the entity, which outlives it here. Of two fields
  // with one name the first is kept.
  for (const auto& f : entity.Fields) fields.try_emplace(f.Name, &f);
  for (const auto& name : entity.PrimaryKey) {
    const auto it = fields.find(name);
    const recipe::Field* f = it == fields.end() ? nullptr : it->second;
    if (f == nullptr || leftBlank(*f, values)) continue;
    // One unique part makes the whole key unique, so there is nothing to count. Blank parts are
    // skipped before this, since an empty column tells no rows apart whatever its unique flag
    // says.
    if (f->Unique) return std::nullopt;
    parts.push_back(*f);
  }
  if (parts.empty()) return std::nullopt;
  return parts;
}

fault::Status checkKey(const recipe::Entity& entity, int64_t rows, const std::set<std::string, std::less<>>& bound,
                       const Values& values) {
  const auto parts = keyParts(entity, values);
  if (!parts) return {};
  // keys never passes rows: it only grows while rows / size leaves room for it.
  int64_t keys = 1;
  for (const auto& part : *parts) {
    // A bound part follows its partners, so multiplying its set by the others would say nothing
    // reliable. The check passes rather than guess, as it does for a set that cannot be counted.
    if (bound.contains(part.Name)) return {};
    const auto domain = values.DomainOf(planningRequest(entity.Name, part));
    if (!domain) return {};
    const int64_t size = domain->Size;
    // An empty set would divide by zero, so 1 stands in for it. The product below still uses the
    // real size and becomes 0.
    const int64_t divisor = size > 0 ? size : 1;
    // Dividing instead of multiplying avoids overflow. With 51 rows and sizes 10 and 5, 51 / 10 =
    // 5 is not below 1, so keys becomes 10; 51 / 5 = 10 is not below 10, so keys becomes 50, and
    // 50 < 51 is refused. With 9 rows, 9 / 10 = 0 is below 1 and the first part already suffices.
    if (rows / divisor < keys) return {};
    keys *= size;
  }
  if (keys < rows) {
    return fault::Fail(fault::New(fault::Kind::Data, "entities." + entity.Name +
                                                         ".primary_key: the fields of the key can make " +
                                                         std::to_string(keys) + " different keys, and the table has " +
                                                         std::to_string(rows) + " rows")
                           .DoInstead("lower the count, add a field to the key, or widen what its fields draw from"));
  }
  return {};
}

namespace {

// What a field asks of its generator, without the place it asks from.
std::string askedAlike(const Request& r) {
  std::string key;
  // Each part carries its length, so no two requests share a key.
  const auto add = [&key](std::string_view part) {
    // "ab" then "c" gives 2:ab1:c, while "a" then "bc" gives 1:a2:bc. Plain joining would make
    // both abc.
    key += std::to_string(part.size());
    key += ':';
    key += part;
  };
  add(r.Generator);
  add(r.Type);
  // No maximum gives an empty part, 0:, which differs from a maximum of 0, written 1:0.
  add(r.HasMaxLength ? std::to_string(r.MaxLength) : std::string());
  add(r.Unit);
  add(r.MinValue);
  add(r.MaxValue);
  for (const auto& p : r.Settings) {
    add(p.Name);
    add(p.Value);
  }
  return key;
}

}  // namespace

fault::Status checkDomains(const recipe::Entity& entity, int64_t rows, const Values& values) {
  // No rows need no values, so the generators are not asked at all.
  if (rows == 0) return {};
  const auto bound = boundFields(entity, values);
  // Fields that ask alike draw from one set, which is counted once.
  std::unordered_map<std::string, std::optional<Domain>> counted;
  for (const auto& f : entity.Fields) {
    if (bound.contains(f.Name) || leftBlank(f, values) || alwaysEmpty(f)) continue;
    const Request request = planningRequest(entity.Name, f);
    std::optional<Domain> asked;
    const std::optional<Domain>* known = nullptr;
    // A listed field is counted by itself, because the shared key does not include the list's
    // entries.
    if (f.Values) {
      asked = values.DomainOf(request);
      known = &asked;
    } else {
      // The slot is filled only on first sight. An answer of "cannot be counted" is stored too, so
      // it is not asked for again.
      auto [at, fresh] = counted.try_emplace(askedAlike(request));
      if (fresh) at->second = values.DomainOf(request);
      known = &at->second;
    }
    const auto& domain = *known;
    if (!domain) continue;
    if (domain->Size == 0) {
      // The generator's own failure says best why nothing can be drawn.
      if (auto v = values.Produce(request); !v) return fault::Fail(std::move(v.error()));
    }
    if (f.Unique && domain->Size < rows) {
      return fault::Fail(fault::New(fault::Kind::Data, "entities." + entity.Name + ".fields." + f.Name +
                                                           " is unique and can take " + std::to_string(domain->Size) +
                                                           " different values, and the table has " +
                                                           std::to_string(rows) + " rows")
                             .DoInstead("lower the count, drop unique, or widen what the field draws from"));
    }
  }
  // The key comes last, so a single field that falls short is reported before the key it belongs
  // to.
  return checkKey(entity, rows, bound, values);
}

// Reads only the rules written in the recipe; those that Added contributes get no notes.
std::vector<Note> notesFor(const recipe::Entity& entity, const Values& values) {
  std::vector<Note> notes;
  // Asked once per field and generator rather than once per partner named.
  std::unordered_map<std::string_view, const recipe::Field*> fields;
  for (const auto& f : entity.Fields) fields.try_emplace(f.Name, &f);
  std::unordered_map<std::string_view, std::optional<std::string>> roles;
  // The keys are views of the generator names inside the entity, so a temporary string must not be
  // passed here. The returned reference stays good while the map grows, since its elements do not
  // move.
  const auto roleOf = [&](const std::string& generator) -> const std::optional<std::string>& {
    auto it = roles.find(generator);
    if (it == roles.end()) it = roles.emplace(generator, values.RoleOf(generator)).first;
    return it->second;
  };
  for (const auto& rule : entity.Consistency) {
    const std::string place = "entities." + entity.Name + ".consistency." + rule.Field;
    const auto subject = fields.find(rule.Field);
    const std::string generator = subject != fields.end() ? subject->second->Generator : std::string();
    const auto read = generator.empty() ? std::vector<std::string>() : values.RolesRead(generator);
    for (const auto& w : rule.With) {
      const auto partner = fields.find(w);
      if (partner == fields.end()) continue;
      // Both arms below must be lasting objects for role to refer to one without a copy.
      static const std::optional<std::string> none;
      const auto& role = partner->second->Generator.empty() ? none : roleOf(partner->second->Generator);
      if (!role) {
        notes.push_back(Note{place, rule.Field + " is asked to agree with " + w + ", and " + w +
                                        " plays no role an identifier can read, so the two are generated independently"});
        continue;
      }
      // Without a generator the rule's field has no roles to compare, so a partner that does have
      // a role gets no note.
      if (generator.empty()) continue;
      if (std::find(read.begin(), read.end(), *role) == read.end()) {
        notes.push_back(Note{place, rule.Field + " is asked to agree with " + w + ", and " + generator +
                                        " takes no account of " + *role + ", so the two are generated independently"});
      }
    }
  }
  return notes;
}

}  // namespace vesk::generate
