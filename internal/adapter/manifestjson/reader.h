// Reads an expectation manifest that a user hands in: under a size bound,
// refusing at once what is not a manifest at all, then every problem of a
// decoded manifest in one message, then a manifest of another major version.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/adapter/boundedfile/boundedfile.h"
#include "internal/adapter/manifestjson/document.h"
#include "internal/domain/manifest/manifest.h"
#include "internal/fault/fault.h"

namespace vesk::manifestjson {

// The most a manifest is read with: 48 MiB. The damage run warns with the
// same number when a manifest it wrote could not be read back.
inline constexpr int64_t MaxSize = 48 * 1048576;

// The deepest related locations may nest below a defect's own location; a
// written manifest nests them one level.
inline constexpr int kMaxRelatedDepth = 100;

// The manifest format version this build speaks.
inline constexpr std::string_view kSpeaks = "0.2";

// The manifest in the file at path, or the one failure that refuses it; every
// refusal names the file by path as given.
fault::Result<manifest::Manifest> Load(const std::string& path);

// What LoadEach gives beside the defects.
struct Outline {
  std::string SpecVersion;
  manifest::Run Run;
};

// Reads the manifest at path as Load does, handing each defect to `each` in
// the manifest's order rather than keeping them, so that a reader of a large
// manifest keeps only what it needs of each. Gives nothing where Load would
// refuse the file, or might: the caller then asks Load, which says why. The
// defects already handed over are then to be dropped.
std::optional<Outline> LoadEach(const std::string& path, const std::function<void(manifest::Defect)>& each);

// The steps of Load, open for tests.
namespace detail {

// The file's bytes under MaxSize, failures worded for path.
fault::Result<std::string> bytesOf(const std::string& path, boundedfile::Input& file);
// The bytes as a manifest document; the failure is the decoder's own.
fault::Result<manifestDocument> decode(std::string_view raw);
// The records of the document checked by the manifest's own rules, with the
// entity-list rule of this format after them.
std::pair<manifest::Manifest, std::vector<std::string>> asManifest(manifestDocument document);
manifest::Location locationFrom(locationDocument location);
manifest::Defect defectFrom(defectDocument d);
manifest::Run runFrom(runDocument r);
// The format's own rule: from version 0.2 on the envelope lists its entities.
bool listsTooFew(const manifest::Run& run, std::string_view specVersion);
// Whether the bytes decode as an object whose list "rows" holds an object
// with a verdict that is not blank, as a response record does.
bool looksLikeResponse(std::string_view raw);

}  // namespace detail

}  // namespace vesk::manifestjson
