#include "internal/produce/withdamage.h"

#include <algorithm>
#include <set>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/adapter/values/registry.h"

namespace vesk::produce {
namespace {

// A recipe's schema with what only the generators know filled in: the type
// a field without one gets from its generator, the scheme and the name part.
class generatorSchema final : public recipe::SchemaView {
 public:
  generatorSchema(recipe::Recipe rec, values::Source source) : rec_(std::move(rec)), source_(std::move(source)) {}

  std::vector<std::string> EntityNames() const override { return rec_.EntityNames(); }
  std::vector<recipe::FieldInfo> FieldsOf(std::string_view entity) const override {
    std::vector<recipe::FieldInfo> fields = rec_.FieldsOf(entity);
    const recipe::Entity* e = rec_.Entity(entity);
    if (e == nullptr) return fields;
    for (size_t i = 0; i < fields.size() && i < e->Fields.size(); ++i) {
      const std::string& generator = e->Fields[i].Generator;
      if (generator.empty()) continue;
      if (fields[i].Type.empty()) {
        if (auto type = source_.TypeOf(generator)) fields[i].Type = *type;
      }
      if (auto scheme = source_.ProviderOf(generator)) fields[i].Scheme = *scheme;
      if (auto part = source_.NamePartOf(generator)) fields[i].NamePart = *part;
    }
    return fields;
  }
  std::vector<recipe::ParentInfo> ParentsOf(std::string_view entity) const override { return rec_.ParentsOf(entity); }
  std::vector<std::string> PrimaryKeyOf(std::string_view entity) const override { return rec_.PrimaryKeyOf(entity); }
  std::vector<recipe::Rule> RulesOf(std::string_view entity) const override { return rec_.RulesOf(entity); }

 private:
  recipe::Recipe rec_;
  values::Source source_;
};

std::vector<capability::Name> capabilitiesOfGenerator(std::string_view name) {
  const values::generator* row = name.empty() ? nullptr : values::Row(name);
  if (row == nullptr) return {};
  if (row->behind) return row->behind->Capabilities();
  if (!row->list.empty()) return {capability::Name(capability::kCorpusNamesInternational)};
  return {};
}

}  // namespace

std::shared_ptr<const recipe::SchemaView> schemaOf(const recipe::Recipe& rec, const values::Source& source) {
  return std::make_shared<generatorSchema>(rec, source);
}

std::vector<capability::Name> capabilitiesOf(const recipe::Recipe& rec, const values::Source&) {
  std::set<capability::Name> names;
  for (const auto& e : rec.Entities) {
    for (const auto& f : e.Fields) {
      for (auto& n : capabilitiesOfGenerator(f.Generator)) names.insert(std::move(n));
    }
  }
  return {names.begin(), names.end()};
}

capability::Set canDo(const recipe::Recipe& rec, const recipe::SchemaView& view, const values::Source& source) {
  std::vector<capability::Name> names;
  if (rec.Output.Format == "json") {
    names.emplace_back(capability::kFormatJSON);
  } else if (rec.Output.Format != "sql") {
    names.emplace_back(capability::kFormatCSV);
  }
  for (auto& n : recipe::CapabilitiesOf(view)) names.push_back(std::move(n));
  for (auto& n : capabilitiesOf(rec, source)) names.push_back(std::move(n));
  return capability::Set().With(std::span<const capability::Name>(names));
}

int64_t widestCount(const recipe::Recipe& rec) {
  int64_t widest = 1;
  for (const auto& e : rec.Entities) widest = std::max(widest, e.Count);
  return widest;
}

fault::Result<Damaging> withDamage(const recipe::Recipe& rec, const values::Source& source,
                                   std::shared_ptr<generate::Writer> dataset, store::Set& files,
                                   std::string_view form) {
  if (!rec.Policy.Asks()) return Damaging{std::move(dataset), std::nullopt};
  auto described = catalogyaml::Load();
  if (!described) return fault::Fail(std::move(described.error()));
  auto view = schemaOf(rec, source);

  damage::Ask ask;
  ask.Files = &files;
  ask.Next = std::move(dataset);
  ask.Described = std::move(*described);
  ask.Schema = view;
  ask.Policy = rec.Policy;
  ask.Seed = rec.Seed;
  ask.Can = canDo(rec, *view, source);
  ask.Schemes = std::make_shared<values::Source>(source);
  ask.Form = std::string(form);
  ask.WidestRows = widestCount(rec);
  auto run = damage::Start(std::move(ask));
  if (!run) return fault::Fail(std::move(run.error()));
  auto writer = run->Writer();
  return Damaging{std::move(writer), std::move(*run)};
}

fault::Status closeManifest(damage::Run& run, const recipe::Recipe& rec, const generate::Plan& plan,
                            text::TimePoint at) {
  manifest::Run envelope;
  envelope.GeneratedAt = text::FormatRFC3339(at);
  envelope.Seed = rec.Seed;
  envelope.Locale = rec.Locale;
  envelope.CatalogVersion = "0.1";
  envelope.Recipe = rec.Name;
  envelope.Tag = rec.Tag;
  envelope.RowsTotal = plan.TotalRows();
  envelope.RowsMutated = run.RowsMutated();
  for (const auto& t : plan.Entities) envelope.Entities.push_back({t.Entity, t.Rows});
  return run.Finish(envelope);
}

}  // namespace vesk::produce
