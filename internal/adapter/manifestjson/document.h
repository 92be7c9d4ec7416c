// The manifest document as its JSON form holds it, member for member; the
// reader decodes a whole file into one, and the writer converts records into
// these. Whole numbers are signed 64-bit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vesk::manifestjson {

// Related makes the type recursive; LocationOf bounds how deep a file can nest it.
struct locationDocument {
  std::string Entity;
  int64_t Row = 0;
  std::string Field;
  std::string Path;
  // Optional, so that an offset of 0 stays distinct from none.
  std::optional<int64_t> ByteOffset;
  std::vector<locationDocument> Related;
};

struct profileDocument {
  std::string Code;
  int64_t HTTPStatus = 0;
  std::string Field;
};

struct defectDocument {
  std::string ID;
  locationDocument Location;
  std::string Mutator;
  std::string Layer;
  bool Applied = false;
  // Empty when the member is missing or null, which differs from an empty string: that is a value,
  // and defectFrom sets HasValueBefore for it.
  std::optional<std::string> ValueBefore;
  std::optional<std::string> ValueAfter;
  std::string Expectation;
  std::string Confidence;
  std::string Rationale;
  std::string FailureReason;
  std::string FailureKind;
  // Decoded although defectFrom drops it, so a member of the wrong type in it still fails the
  // reading.
  std::optional<profileDocument> Profile;
};

struct inferredColumnDocument {
  std::string Field;
  std::string Type;
  // Read from the member "numbering_scheme".
  std::string Scheme;
  std::string Basis;
};

struct inferredRelationDocument {
  std::string Field;
  std::string With;
  std::string Kind;
  std::string Basis;
};

struct inferenceDocument {
  std::string Method;
  std::vector<inferredColumnDocument> Columns;
  std::vector<inferredRelationDocument> Relations;
  std::vector<std::string> NotInferred;
  int64_t ColumnsTotal = 0;
};

struct entityDocument {
  std::string Entity;
  int64_t RowsTotal = 0;
};

struct runDocument {
  std::string GeneratedAt;
  std::string Seed;
  std::string Locale;
  std::string CatalogVersion;
  std::string Recipe;
  std::string Policy;
  std::string Tag;
  std::string Source;
  // Read from the member "schema_inference".
  std::optional<inferenceDocument> Inference;
  int64_t RowsTotal = 0;
  std::vector<entityDocument> Entities;
  int64_t RowsMutated = 0;
  int64_t DefectsRequested = 0;
  int64_t DefectsApplied = 0;
};

// A missing member leaves its default, so an empty SpecVersion can also mean the file had none;
// Load relies on this.
struct manifestDocument {
  std::string SpecVersion;
  std::vector<defectDocument> Defects;
  runDocument Run;
};

}  // namespace vesk::manifestjson
