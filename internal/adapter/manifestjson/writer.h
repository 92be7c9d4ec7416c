// Writes the expectation manifest as it happens: the opening at once, each
// defect as one compact line when it is added, and the indented envelope
// last. Only the set of entity names grows with the number of defects.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "internal/adapter/json/writer.h"
#include "internal/adapter/manifestjson/document.h"
#include "internal/domain/manifest/manifest.h"
#include "internal/fault/fault.h"

namespace vesk::manifestjson {

// Where the document's bytes go. The writer buffers 4096 bytes in front of it
// and never closes it: the run's file set does.
using Output = std::function<fault::Status(std::string_view)>;

// One per manifest file, used by one thread. The first failure is kept: every
// later operation returns it and writes nothing.
class Writer {
 public:
  static constexpr size_t kBuffer = 4096;

  // Checks the defect, appends it as one line and notes the entities it names.
  fault::Status Add(const manifest::Defect& defect);
  // Closes the list, writes the envelope with the two counts and flushes.
  // Called once, after the last Add.
  fault::Status Finish(const manifest::Run& run, int64_t requested, int64_t applied);
  int64_t Count() const { return written; }

  Writer(Writer&&) = default;
  Writer& operator=(Writer&&) = default;

 private:
  friend Writer New(Output to, std::string_view specVersion);
  explicit Writer(Output to);

  void write(std::string_view text);
  void flush();
  // A failure of the output, worded once for the manifest.
  void noteOutput();

  json::Writer to;
  int64_t written = 0;
  std::optional<fault::Error> err;
  std::set<std::string> named;
};

// Writes the opening up to the defects list's "[" into the buffer; nothing
// reaches the output yet.
Writer New(Output to, std::string_view specVersion);

// The key and value texts as JSON strings in the document style; an empty
// JSON string should encoding ever fail.
std::string mustEncode(std::string_view value);

// Record-to-document conversions and the two encodings, open for tests.
namespace detail {

defectDocument defectOf(const manifest::Defect& d);
locationDocument locationOf(const manifest::Location& l);
runDocument runOf(const manifest::Run& run, int64_t requested, int64_t applied);
std::optional<inferenceDocument> inferenceOf(const std::optional<manifest::Inference>& inference);

// The defect on one line, with no white space between tokens.
void encodeDefect(json::Writer& to, const defectDocument& d);
// The envelope in the indented form: two spaces of indent, each line after
// the first prefixed with two spaces.
std::string encodeRun(const runDocument& run);

}  // namespace detail

}  // namespace vesk::manifestjson
