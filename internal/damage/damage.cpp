/*
 * Sets up a damage run and closes it again. Start builds the selector, creates the manifest and
 * its optional export, and wraps the caller's next writer in a damaging one that reports defects
 * to both files. Rows then flow through that writer, and Finish closes the manifest with the
 * writer's totals before the export. The remaining functions need no run: they test a policy, name
 * the files, count a plan and look for oversized manifests.
 */
#include "internal/damage/damage.h"

#include <sys/stat.h>

#include <utility>

#include "internal/adapter/mutators/mutators.h"
#include "internal/app/corrupt/engine.h"
#include "internal/domain/seed/seed.h"

namespace vesk::damage {

// The manifest writer as the first defect sink.
class Run::canonical final : public corrupted::Entries {
 public:
  explicit canonical(manifestjson::Writer w) : writer(std::move(w)) {}
  fault::Status Add(const manifest::Defect& defect) override { return writer.Add(defect); }
  manifestjson::Writer writer;
};

// The export as the second.
class Run::exported final : public corrupted::Entries {
 public:
  explicit exported(std::unique_ptr<manifestexport::Export> e) : to(std::move(e)) {}
  fault::Status Add(const manifest::Defect& defect) override { return to->Add(defect); }
  std::unique_ptr<manifestexport::Export> to;
};

namespace {

// Puts the free function mutators::Lookup behind the interface the engine asks for its mutators.
struct mutatorRegistry final : corrupt::Mutators {
  const mutator::Mutator* Lookup(std::string_view id) const override { return mutators::Lookup(id); }
};

// Bytes into a file of the set; the documents buffer in front of it.
std::function<fault::Status(std::string_view)> into(std::shared_ptr<store::File> file) {
  // The closure shares ownership of the file, so the file stays alive as long as the document
  // writer that holds the closure.
  return [file = std::move(file)](std::string_view bytes) -> fault::Status {
    auto wrote = file->Write(bytes);
    if (!wrote) return fault::Fail(std::move(wrote.error()));
    // A write that takes fewer bytes than given is a failure here, because the rest would be
    // missing from the document.
    if (*wrote != bytes.size()) return fault::Fail(fault::Plain("write " + file->Name() + ": short write"));
    return {};
  };
}

// The text from the last full stop after the last slash or backslash.
std::string_view extension(std::string_view name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  // A dot before the last slash belongs to a folder: "a.b/c" has no extension, while "a.b/c.json"
  // gives ".json".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return name.substr(dot);
}

}  // namespace

fault::Result<Run> Start(Ask ask) {
  const seed::Source source(ask.Seed);
  // The selector comes before the first Create, so a policy it refuses leaves the file set
  // untouched.
  auto selector = corrupt::NewSelector(ask.Policy, ask.Described, ask.Schema, source);
  if (!selector) return fault::Fail(std::move(selector.error()));

  auto manifestFile = ask.Files->Create(ManifestName);
  if (!manifestFile) return fault::Fail(std::move(manifestFile.error()));
  Run run;
  run.entries = std::make_shared<Run::canonical>(manifestjson::New(into(*manifestFile), ManifestVersion));
  // The manifest stands first in the list and the export, if there is one, second.
  std::vector<std::shared_ptr<corrupted::Entries>> sinks{run.entries};

  if (const std::string name = manifestexport::FileFor(ask.Form); !name.empty()) {
    auto exportFile = ask.Files->Create(name);
    // The manifest has already been created in the set at this point, so after this failure the
    // caller still has to discard the set.
    if (!exportFile) return fault::Fail(std::move(exportFile.error()));
    run.export_ = std::make_shared<Run::exported>(
        manifestexport::New(ask.Form, into(*exportFile), ask.Described, ask.WidestRows));
    sinks.push_back(run.export_);
  }

  const auto brought = mutators::Brings();
  // The engine gets the caller's capabilities joined with those this build's mutators bring.
  const capability::Set can = ask.Can.With(std::span<const capability::Name>(brought));
  corrupt::Engine engine = corrupt::New(ask.Described, std::make_shared<mutatorRegistry>(), ask.Schemes, can, source);

  // The writer and the run share one selector, so Counts can ask it for the unpartnered orders
  // after the rows have gone through.
  run.selector = std::make_shared<corrupt::Selector>(std::move(*selector));
  run.writer = corrupted::New(std::move(ask.Next), std::move(engine), run.selector,
                              std::make_shared<corrupted::Tee>(std::move(sinks)), ask.Schema);
  return run;
}

fault::Status Orderable(const recipe::Policy& policy, const catalog::Catalog& described,
                        std::shared_ptr<const recipe::SchemaView> schema, std::string_view seed) {
  // The same construction as in Start, so both give the same verdict. The selector is thrown away
  // and only its error matters.
  auto selector = corrupt::NewSelector(policy, described, std::move(schema), seed::Source(std::string(seed)));
  if (!selector) return fault::Fail(std::move(selector.error()));
  return {};
}

fault::Status Run::Finish(const manifest::Run& envelope) {
  // Checked before either document is closed. Only the first problem is reported, even if there
  // are several.
  if (const auto problems = envelope.Problems(); !problems.empty()) {
    return fault::Fail(fault::New(fault::Kind::Runtime, "the manifest envelope is not usable: " + problems.front()));
  }
  // The totals are read from the writer at this moment, so all rows must have been written before.
  // If the manifest fails, the export is left unfinished.
  if (auto done = entries->writer.Finish(envelope, writer->Requested(), writer->Applied()); !done) return done;
  if (export_) return export_->to->Finish();
  return {};
}

Counts Run::Counts() const {
  return {.Requested = writer->Requested(),
          .Applied = writer->Applied(),
          .ByKind = writer->ByKind(),
          .Unpartnered = selector->Unpartnered()};
}

std::vector<std::string> Files(std::string_view form) {
  std::vector<std::string> names{std::string(ManifestName)};
  if (std::string name = manifestexport::FileFor(form); !name.empty()) names.push_back(std::move(name));
  return names;
}

Planned PlanOf(const std::vector<std::string>& layers, const catalog::Catalog& described) {
  const mutators::Coverage coverage{described};
  Planned out;
  for (const auto& layer : layers) {
    const auto ordered = static_cast<int64_t>(described.InLayer(layer).size());
    // Coverage counts the gaps, so the implemented kinds are the remainder: 7 ordered with 4
    // unimplemented gives 3.
    const int64_t implemented = ordered - coverage.Unimplemented(layer);
    out.ByLayer.push_back({layer, ordered, implemented});
    out.Ordered += ordered;
    out.Implemented += implemented;
  }
  return out;
}

std::vector<Oversize> Oversized(const std::string& folder, std::string_view form) {
  std::vector<Oversize> out;
  for (const auto& name : Files(form)) {
    // The export's file is passed over whatever its size, since the limit concerns the JSON
    // manifest.
    if (extension(name) != ".json") continue;
    struct stat st {};
    // With an empty folder the name is used alone, relative to the current directory; joining
    // would have pointed at the root.
    const std::string path = folder.empty() ? name : folder + "/" + name;
    if (::stat(path.c_str(), &st) != 0) continue;
    // A file of exactly ReadBackLimit bytes is not listed; one byte more is.
    if (static_cast<int64_t>(st.st_size) > ReadBackLimit) out.push_back({name, static_cast<int64_t>(st.st_size)});
  }
  return out;
}

}  // namespace vesk::damage
