// A small shop's manifest and responses to it, for the screen's tests.
#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "internal/adapter/i18n/i18n.h"
#include "internal/domain/manifest/manifest.h"
#include "internal/domain/response/response.h"
#include "internal/gui/manifestview/view.h"

namespace vesk::manifestview::fixtures {

inline const i18n::Catalogue& English() {
  const auto& c = i18n::English();
  if (!c) ADD_FAILURE() << c.error().Text();
  static const i18n::Catalogue none;
  return c ? *c : none;
}

// The ID joins row, field and mutator, so two defects that share all three also share an ID.
// Damage(2, "pesel", "L3.checksum.off_by_one", ...) gets "customer-2-pesel-L3.checksum.off_by_one"
// and the layer "L3".
inline manifest::Defect Damage(int64_t row, std::string field, std::string mutator, std::string before,
                               std::string after, std::string expectation = "rejection",
                               std::string confidence = "hard") {
  manifest::Defect d;
  // Built before field and mutator are moved from below, since the ID needs both texts.
  d.ID = "customer-" + std::to_string(row) + "-" + field + "-" + mutator;
  d.Location.Entity = "customer";
  d.Location.Row = row;
  d.Location.Field = std::move(field);
  d.Mutator = std::move(mutator);
  // Reads d.Mutator because the parameter has already been moved from. A name without a dot
  // becomes the layer whole, as find then gives npos.
  d.Layer = d.Mutator.substr(0, d.Mutator.find('.'));
  d.Applied = true;
  d.ValueBefore = std::move(before);
  // The flags tell an empty value from no value: "Kowalska" changed to "" still has a value after.
  d.HasValueBefore = true;
  d.ValueAfter = std::move(after);
  d.HasValueAfter = true;
  d.Expectation = std::move(expectation);
  d.Confidence = std::move(confidence);
  d.Rationale = "a reason";
  return d;
}

// Starts from an applied defect and undoes what applying it would have recorded, so expectation,
// confidence and rationale keep Damage's defaults. The "-not" suffix keeps its ID apart from an
// applied defect with the same row, field and mutator.
inline manifest::Defect NotDone(int64_t row, std::string field, std::string mutator) {
  manifest::Defect d = Damage(row, std::move(field), std::move(mutator), "", "");
  d.ID += "-not";
  d.Applied = false;
  d.ValueBefore.clear();
  d.ValueAfter.clear();
  d.HasValueBefore = d.HasValueAfter = false;
  d.FailureKind = manifest::FailureKind("unimplemented");
  d.FailureReason = "the catalog has no such damage yet";
  return d;
}

inline manifest::Manifest Shop(int64_t rows, std::vector<manifest::Defect> defects) {
  manifest::Run run;
  run.GeneratedAt = "2025-03-14T09:26:53Z";
  run.Seed = "20250314";
  run.Locale = "pl-PL";
  run.CatalogVersion = "0.1";
  run.Recipe = "shop.yaml";
  run.RowsTotal = rows;
  run.Entities = {{"customer", rows}};
  // A set, so a row with several applied defects counts once, and a row with only unapplied ones
  // doesn't count. This must run before defects is moved into New.
  std::set<int64_t> changed;
  for (const auto& d : defects) {
    if (d.Applied) changed.insert(d.Location.Row);
  }
  run.RowsMutated = static_cast<int64_t>(changed.size());
  auto [m, problems] = manifest::New("0.2", std::move(run), std::move(defects));
  // The message is evaluated only when the expectation fails, so front() is never called on an
  // empty list. A failure is recorded without stopping, and the manifest is returned all the same.
  EXPECT_TRUE(problems.empty()) << problems.front();
  return m;
}

// Six defects on six different rows are applied and the one on row 8 is not, so RowsMutated is 6
// of 12. The city on row 5 is the only one expected to be accepted, with soft confidence.
inline manifest::Manifest ShopManifest() {
  return Shop(12, {
                      Damage(2, "pesel", "L3.checksum.off_by_one", "44051401359", "44051401358"),
                      Damage(3, "last_name", "L2.string.empty", "Kowalska", ""),
                      Damage(5, "city", "L2.string.trailing_space", "Łódź", "Łódź ", "acceptance", "soft"),
                      Damage(7, "birth_date", "L2.date.impossible", "1987-02-11", "1987-02-30"),
                      NotDone(8, "gender", "L2.coercion.text_to_number"),
                      Damage(9, "quantity", "L2.type.string_in_numeric", "3", "three"),
                      Damage(11, "pesel", "L3.sentinel.placeholder_value", "90010112345", "00000000000"),
                  });
}

// A response answering those rows, of the entity when one is named.
inline response::Record Replies(std::vector<std::pair<int64_t, std::string>> rows, std::string entity = "") {
  response::Record r;
  r.SpecVersion = "0.2";
  // Set even when rows is empty, which gives a record that has a row list with nothing in it.
  // Order and repeated row numbers are kept as passed.
  r.HasRows = true;
  for (auto& [n, verdict] : rows) {
    response::Row row;
    row.Entity = entity;
    row.Number = n;
    row.Verdict = verdict;
    r.Rows.push_back(row);
  }
  return r;
}

// Readers over files the test declares; a path of neither map fails (with
// its own failure when failing names one), and one in crashing throws
// inside the job.
struct Files {
  std::map<std::string, manifest::Manifest> manifests;
  std::map<std::string, response::Record> responses;
  std::map<std::string, fault::Error> failing;
  std::set<std::string> crashing;

  // Both readers hold this pointer, so the Files object must outlive them and stay in place. The
  // maps are searched at each call, so entries added after Read() are still found.
  Readers Read() {
    return Readers{[this](const std::string& path) -> fault::Result<manifest::Manifest> {
                     // Checked first, so a path listed in both crashing and failing throws instead
                     // of returning its error. Likewise, failing wins over a manifest or response
                     // stored under the same path.
                     if (crashing.count(path)) throw std::runtime_error("the reader broke");
                     if (auto f = failing.find(path); f != failing.end()) return fault::Fail(f->second);
                     auto it = manifests.find(path);
                     if (it == manifests.end()) {
                       return fault::Fail(fault::New(fault::Kind::Config, path + " is not a manifest")
                                              .DoInstead("choose the manifest a run wrote"));
                     }
                     return it->second;
                   },
                   [this](const std::string& path) -> fault::Result<response::Record> {
                     if (crashing.count(path)) throw std::runtime_error("the reader broke");
                     if (auto f = failing.find(path); f != failing.end()) return fault::Fail(f->second);
                     auto it = responses.find(path);
                     if (it == responses.end()) return fault::Fail(fault::New(fault::Kind::Config, "not a response"));
                     return it->second;
                   }};
  }
};

}  // namespace vesk::manifestview::fixtures
