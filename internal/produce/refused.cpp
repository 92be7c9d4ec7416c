// What a write refuses before its first row, found without a disk, so that
// the dry run and the recipe check refuse exactly what the run would.
#include <memory>

#include "internal/adapter/catalogyaml/catalogyaml.h"
#include "internal/adapter/format/format.h"
#include "internal/app/generate/draw.h"
#include "internal/produce/produce.h"
#include "internal/produce/runnote.h"
#include "internal/produce/withdamage.h"

namespace vesk::produce {

namespace {

// Reports each write as complete, so a writer that checks the count sees no short write although
// the bytes are dropped.
class nowhere final : public format::WriteCloser {
 public:
  fault::Status Close() override { return {}; }
  fault::Result<size_t> Write(std::string_view bytes) override { return bytes.size(); }
};

// Remembers the names the writer creates, in order, and keeps nothing.
class creations final : public format::Files {
 public:
  fault::Result<std::shared_ptr<format::WriteCloser>> Create(std::string_view name) override {
    names.emplace_back(name);
    return std::shared_ptr<format::WriteCloser>(std::make_shared<nowhere>());
  }
  std::vector<std::string> names;
};

class never final : public generate::Halt {
 public:
  fault::Status Stopped() override { return {}; }
};

}  // namespace

fault::Result<std::vector<std::string>> DataNames(const recipe::Recipe& rec, const generate::Plan& plan,
                                                  const values::Source& source) {
  // The caller's plan is const and stays whole; a copy loses its rows, and its ownership is cut
  // along with them so that the two agree.
  generate::Plan empty = plan;
  for (auto& table : empty.Entities) {
    table.Rows = 0;
    table.Ownership = table.Ownership.Cut(0);
  }
  creations files;
  never stop;
  // The writer and the run get their own copy of the source, leaving the caller's const one as it
  // was.
  values::Source values = source;
  auto writer = format::For(files, rec, values, stop);
  if (!writer) return fault::Fail(std::move(writer.error()));
  if (auto ran = generate::Run(empty, rec, values, **writer, stop); !ran) return fault::Fail(std::move(ran.error()));
  // The names are a member of a local object, so without the move the return would copy the
  // vector.
  return std::move(files.names);
}

fault::Status Refused(const recipe::Recipe& rec, const generate::Plan& plan, const values::Source& source,
                      std::string_view form) {
  // The dataset names are found first, so a failure to build the writer comes back before one from
  // the damage policy. They are taken only after the manifest's names, though, to follow the run's
  // order.
  auto data = DataNames(rec, plan, source);
  if (!data) return fault::Fail(std::move(data.error()));
  store::Names names;
  if (rec.Policy.Asks()) {
    auto described = catalogyaml::Load();
    if (!described) return fault::Fail(std::move(described.error()));
    if (auto s = damage::Orderable(rec.Policy, *described, schemaOf(rec, source), rec.Seed); !s) return s;
    for (const auto& name : damage::Files(form)) {
      if (auto s = names.Take(name); !s) return s;
    }
    if (auto s = envelopeRefused(rec, plan); !s) return s;
  }
  for (const auto& name : *data) {
    if (auto s = names.Take(name); !s) return s;
  }
  return names.Take(RunNoteName);
}

fault::Status Prepared::Refused(const Settings& settings) const {
  // The namespace is spelled out because a plain Refused would find this member, which takes one
  // argument, and hide the free function.
  return produce::Refused(rec_, plan_, source_, settings.Manifest);
}

}  // namespace vesk::produce
