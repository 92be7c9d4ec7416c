#include "internal/app/generate/draw.h"

#include <map>
#include <unordered_map>

#include "internal/app/generate/checks.h"
#include "internal/app/generate/rules.h"

namespace vesk::generate {
namespace {

// The purpose of a key part at a row attempt above 0, written over the
// request's own text so its room is reused from row to row.
void keyPurpose(std::string& purpose, int attempt) {
  purpose = "value:key#";
  purpose += std::to_string(attempt);
}

}  // namespace

void built::reset(size_t slots) {
  values.resize(slots);
  reached.assign(slots, false);
  absent.assign(slots, false);
}

Request requestFor(std::string_view entity, const recipe::Field& field, int64_t row, std::string_view purpose) {
  Request r = FieldRequest(field);
  r.At = seed::Coordinate{std::string(entity), row, field.Name, std::string(purpose)};
  return r;
}

std::optional<seed::Share> emptyShare(const recipe::Field& field, std::string_view entity,
                                      const seed::Source& source) {
  if (!field.HasEmptyShare || !(field.EmptyShare > 0) || field.Required) return std::nullopt;
  return source.MakeShare(seed::Coordinate{std::string(entity), 0, field.Name, "empty:block"}, field.EmptyShare);
}

bool leftEmpty(const recipe::Field& field, const seed::Coordinate& at, const seed::Source& source) {
  const auto share = emptyShare(field, at.Entity, source);
  return share && share->Takes(at.Row);
}

fault::Result<provider::Agreement> agreementFor(const recipe::Rule& rule, const recipe::Entity& entity,
                                                const built& row, const std::set<std::string, std::less<>>& bound,
                                                const Values& values) {
  const recipe::Field* subject = entity.Field(rule.Field);
  const std::string_view generator = subject != nullptr ? std::string_view(subject->Generator) : std::string_view();
  std::map<std::string, std::string> agreed;
  for (const auto& partner : rule.With) {
    const recipe::Field* w = entity.Field(partner);
    if (w == nullptr) continue;
    const auto slot = static_cast<size_t>(w - entity.Fields.data());
    if (!row.reached[slot]) {
      if (bound.contains(partner) && readsValueOf(entity, generator, partner, values)) {
        return fault::Fail(fault::New(fault::Kind::Runtime, "entities." + entity.Name + ": " + rule.Field +
                                                                " was about to be drawn before " + partner +
                                                                ", whose value it reads, so the rules of this "
                                                                "table were not put in order"));
      }
      continue;
    }
    const std::string& text = row.values[slot];
    if (text.empty()) continue;
    if (auto role = values.RoleOf(w->Generator)) agreed[*role] = text;
  }
  return provider::NewAgreement(std::move(agreed));
}

fault::Result<tableRun> newTableRun(const dataset::Table& planned, const recipe::Entity& entity,
                                    const Values& values, const seed::Source& source) {
  tableRun run;
  run.entity = entity;
  run.rows = planned.Rows;
  run.values = &values;
  run.source = source;
  auto ordered = inAgreementOrder(run.entity, Rules(run.entity, values), values);
  if (!ordered) return fault::Fail(std::move(ordered.error()));
  run.rules = std::move(*ordered);
  for (const auto& r : run.rules) run.bound.insert(r.Field);
  for (const auto& f : run.entity.Fields) {
    if (f.Unique) run.taken.seen.try_emplace(f.Name);
  }
  if (auto parts = keyParts(run.entity, values)) run.key = newKeySet(std::move(*parts));

  const auto& fields = run.entity.Fields;
  // The slot of a name is that of its first field, as Entity::Field finds it,
  // looked up once per table rather than by walking the fields per field.
  std::unordered_map<std::string_view, size_t> slotOf;
  slotOf.reserve(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) slotOf.try_emplace(fields[i].Name, i);
  run.slots_.resize(fields.size());
  run.fields_.resize(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    const recipe::Field& f = fields[i];
    run.slots_[i] = slotOf.at(f.Name);
    auto& plan = run.fields_[i];
    plan.request = requestFor(run.entity.Name, f, 0, "value");
    plan.empty = emptyShare(f, run.entity.Name, run.source);
    plan.nothing = !f.Expression.empty() || (f.Generator.empty() && !f.Values && !values.ProducesType(f.Type));
    plan.keyPart = run.key && run.key->holds(f.Name);
  }
  if (run.key) {
    for (const auto& part : run.key->parts) {
      run.keySlots_.push_back(slotOf.at(part.Name));
    }
  }
  run.current_.reset(fields.size());
  return run;
}

fault::Result<drawnValue> tableRun::oneValue(size_t field, int64_t r, int attempt, const provider::Agreement& agrees) {
  const recipe::Field& f = entity.Fields[field];
  fieldPlan& plan = fields_[field];
  Request& request = plan.request;
  request.At.Row = r;
  if (attempt > 0 && plan.keyPart) {
    keyPurpose(request.At.Purpose, attempt);
  } else {
    request.At.Purpose = "value";
  }
  request.Agrees = agrees;

  if (plan.empty && plan.empty->Takes(r)) return drawnValue{};
  if (plan.nothing) return drawnValue{};
  if (f.Unique) {
    auto v = uniqueValue(f, request);
    if (!v) return fault::Fail(std::move(v.error()));
    return drawnValue{std::move(*v), true};
  }
  auto v = values->Produce(request);
  if (!v) return fault::Fail(std::move(v.error()));
  return drawnValue{std::move(*v), true};
}

fault::Status tableRun::build(int64_t r, int attempt, const forcedValues& forced) {
  current_.reset(entity.Fields.size());
  const provider::Agreement none;
  auto record = [&](size_t field, drawnValue v) {
    const size_t slot = slots_[field];
    current_.values[slot] = std::move(v.text);
    current_.reached[slot] = true;
    current_.absent[slot] = !v.present;
  };
  for (size_t i = 0; i < entity.Fields.size(); ++i) {
    const recipe::Field& f = entity.Fields[i];
    if (bound.contains(f.Name)) continue;
    if (!forced.empty()) {
      if (auto it = forced.find(f.Name); it != forced.end()) {
        record(i, drawnValue{it->second, true});
        continue;
      }
    }
    auto v = oneValue(i, r, attempt, none);
    if (!v) return fault::Fail(std::move(v.error()));
    record(i, std::move(*v));
  }
  for (const auto& rule : rules) {
    const recipe::Field* f = entity.Field(rule.Field);
    if (f == nullptr) continue;
    auto agrees = agreementFor(rule, entity, current_, bound, *values);
    if (!agrees) return fault::Fail(std::move(agrees.error()));
    const auto i = static_cast<size_t>(f - entity.Fields.data());
    auto v = oneValue(i, r, attempt, *agrees);
    if (!v) return fault::Fail(std::move(v.error()));
    record(i, std::move(*v));
  }
  return {};
}

fault::Status tableRun::row(int64_t r, dataset::Record& out) {
  static const forcedValues unforced;
  bool accepted = false;
  for (int attempt = 0; attempt < uniqueTries && !accepted; ++attempt) {
    if (auto s = build(r, attempt, unforced); !s) return s;
    if (!key || key->claim(current_, keySlots_)) {
      accepted = true;
    } else {
      taken.release();
    }
  }
  if (!accepted) {
    auto forced = key->walk(*this, r);
    if (!forced) return fault::Fail(std::move(forced.error()));
    if (auto s = build(r, 0, *forced); !s) return s;
    // The walk gives only a free key, so the answer tells nothing new.
    key->claim(current_, keySlots_);
  }
  taken.keep();

  const size_t n = entity.Fields.size();
  out.Values.resize(n);
  out.Absent.clear();
  for (size_t i = 0; i < n; ++i) {
    const size_t slot = slots_[i];
    if (current_.reached[slot]) {
      out.Values[i] = current_.values[slot];
    } else {
      out.Values[i].clear();
    }
    if (current_.reached[slot] && current_.absent[slot] && out.Absent.empty()) out.Absent.assign(n, false);
  }
  if (!out.Absent.empty()) {
    for (size_t i = 0; i < n; ++i) out.Absent[i] = current_.reached[slots_[i]] && current_.absent[slots_[i]];
  }
  return {};
}

fault::Status writeTable(const dataset::Table& planned, const recipe::Entity& entity, const Values& values,
                         Writer& writer, const seed::Source& source, Halt& stop) {
  if (auto s = writer.Begin(planned); !s) return s;
  auto run = newTableRun(planned, entity, values, source);
  if (!run) return fault::Fail(std::move(run.error()));
  const bool child = !planned.Parent.empty();
  dataset::Record record;
  for (int64_t r = 0; r < planned.Rows; ++r) {
    if (auto s = stop.Stopped(); !s) return s;
    if (auto s = run->row(r, record); !s) return s;
    record.Parent = child ? planned.Ownership.ParentOf(r) : dataset::NoParent;
    if (auto s = writer.Write(record); !s) return s;
  }
  return writer.End(planned);
}

fault::Status Run(const Plan& plan, const recipe::Recipe& rec, const Values& values, Writer& writer, Halt& stop) {
  const seed::Source source(rec.Seed);
  for (const auto& table : plan.Entities) {
    if (auto s = stop.Stopped(); !s) return s;
    const recipe::Entity* entity = rec.Entity(table.Entity);
    if (entity == nullptr) {
      return fault::Fail(
          fault::New(fault::Kind::Runtime, "the plan names an entity the recipe does not have: " + table.Entity));
    }
    if (auto s = writeTable(table, *entity, values, writer, source, stop); !s) return s;
  }
  return writer.Finish();
}

}  // namespace vesk::generate
