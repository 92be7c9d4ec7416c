// The damaging writer: sits between whatever produces rows and the writer of
// the output format, carries out the orders that fall on each record, hands
// every defect to the manifest sinks and passes the record on.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/app/generate/ports.h"
#include "internal/app/corrupt/engine.h"
#include "internal/app/corrupt/orders.h"
#include "internal/domain/dataset/dataset.h"
#include "internal/domain/manifest/manifest.h"
#include "internal/domain/recipe/recipe.h"
#include "internal/fault/fault.h"

namespace vesk::corrupted {

// A sink of manifest defects.
class Entries {
 public:
  virtual ~Entries() = default;
  virtual fault::Status Add(const manifest::Defect& defect) = 0;
};

// Several sinks as one: each sees the defect in list order, and the first
// failure stops the rest from seeing it.
class Tee final : public Entries {
 public:
  Tee() = default;
  explicit Tee(std::vector<std::shared_ptr<Entries>> sinks) : sinks_(std::move(sinks)) {}
  fault::Status Add(const manifest::Defect& defect) override;

 private:
  std::vector<std::shared_ptr<Entries>> sinks_;
};

// One run's damaging writer, used by one thread. It adds no failure of its
// own: those of the sinks and of the next writer end the run unchanged.
class Writer final : public generate::Writer {
 public:
  fault::Status Begin(const dataset::Table& table) override;
  fault::Status End(const dataset::Table& table) override;
  fault::Status Finish() override;
  fault::Status Write(const dataset::Record& record) override;

  // One line per failure kind of the orders not applied, kinds in byte order.
  std::vector<std::string> ByKind() const;
  int64_t Requested() const { return requested; }
  int64_t Applied() const { return applied; }
  int64_t RowsMutated() const { return rowsMutated; }

 private:
  friend std::shared_ptr<Writer> New(std::shared_ptr<generate::Writer>, corrupt::Engine,
                                     std::shared_ptr<corrupt::Selector>, std::shared_ptr<Entries>,
                                     std::shared_ptr<const recipe::SchemaView>);
  Writer() = default;

  std::shared_ptr<generate::Writer> next;
  corrupt::Engine engine;
  std::shared_ptr<corrupt::Selector> selector;
  std::shared_ptr<Entries> entries;
  std::shared_ptr<const recipe::SchemaView> view;
  dataset::Table table;
  int64_t row = 0;
  std::unordered_map<std::string, size_t> columns;
  std::unordered_map<std::string, recipe::FieldInfo> fields;
  int64_t requested = 0;
  int64_t applied = 0;
  int64_t rowsMutated = 0;
  std::map<std::string, int64_t> refusals;
};

// A damaging writer with empty counters and no table. None of the pointers may
// be null; the selector is shared with the run that reads its count.
std::shared_ptr<Writer> New(std::shared_ptr<generate::Writer> next, corrupt::Engine engine,
                            std::shared_ptr<corrupt::Selector> selector, std::shared_ptr<Entries> entries,
                            std::shared_ptr<const recipe::SchemaView> view);

}  // namespace vesk::corrupted
