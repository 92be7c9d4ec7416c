/*
 * Passes a table's records on to the next writer, damaging those the selector has orders for.
 * Begin must come before a table's Write calls, as it sets the row number and the lookups by
 * column and field name that they use. Each order goes through the engine, and its defect is
 * recorded whether or not it was applied. The counts run on across tables, and ByKind turns the
 * refusals into readable lines.
 */
#include "internal/adapter/corrupted/corrupted.h"

#include <string>
#include <utility>

namespace vesk::corrupted {
namespace {

std::string_view explanationOf(std::string_view kind) {
  if (kind == manifest::kUnimplemented) return "this build has no implementation of them yet";
  if (kind == manifest::kRunLacksCapability) return "this run lacks something they need, and the manifest says what for each one";
  if (kind == manifest::kFieldTypeNotCovered) return "the dataset has no column of the kind they apply to";
  if (kind == manifest::kSchemeNotCovered) return "no column follows a numbering scheme they apply to";
  if (kind == manifest::kDeclinedByMutator) return "the values in those rows did not suit them";
  if (kind == manifest::kUndescribed) return "nothing in the catalog describes them, which is a fault in this tool";
  // An unknown kind explains itself; the result then refers to the caller's text and lives no
  // longer than that.
  return kind;
}

}  // namespace

fault::Status Tee::Add(const manifest::Defect& defect) {
  for (const auto& sink : sinks_) {
    // Stops at the first failure; sinks earlier in the list have already taken the defect.
    if (auto ok = sink->Add(defect); !ok) return ok;
  }
  return {};
}

std::shared_ptr<Writer> New(std::shared_ptr<generate::Writer> next, corrupt::Engine engine,
                            std::shared_ptr<corrupt::Selector> selector, std::shared_ptr<Entries> entries,
                            std::shared_ptr<const recipe::SchemaView> view) {
  std::shared_ptr<Writer> w(new Writer());
  w->next = std::move(next);
  w->engine = std::move(engine);
  w->selector = std::move(selector);
  w->entries = std::move(entries);
  w->view = std::move(view);
  return w;
}

fault::Status Writer::Begin(const dataset::Table& t) {
  table = t;
  row = 0;
  columns.clear();
  // If a column name occurs twice, the later position wins.
  for (size_t i = 0; i < t.Columns.size(); ++i) columns.insert_or_assign(t.Columns[i], i);
  fields.clear();
  for (recipe::FieldInfo& f : view->FieldsOf(t.Entity)) {
    // Copied out because f itself is moved into the map.
    std::string name = f.Name;
    fields.insert_or_assign(std::move(name), std::move(f));
  }
  return next->Begin(t);
}

fault::Status Writer::End(const dataset::Table& t) { return next->End(t); }

fault::Status Writer::Finish() { return next->Finish(); }

fault::Status Writer::Write(const dataset::Record& record) {
  // Counts from 0 and includes rows without orders, so positions match the table's rows.
  const int64_t position = row++;
  const std::vector<corrupt::Order> orders = selector->Orders(table.Entity, position, table.Rows);
  if (orders.empty()) return next->Write(record);

  // All orders of a row work on this one copy, so a later order sees what an earlier one changed.
  dataset::Record damaged = record;
  bool marked = false;
  for (const corrupt::Order& order : orders) {
    // A column the record is too short for is treated as missing, so nothing
    // is read or written past its values.
    auto columnOf = [&](std::string_view name) -> const size_t* {
      const auto it = columns.find(std::string(name));
      if (it == columns.end() || it->second >= damaged.Values.size()) return nullptr;
      return &it->second;
    };
    const corrupt::CellLookup cell = [&](std::string_view name) -> std::pair<corrupt::Cell, bool> {
      corrupt::Cell c;
      if (const auto it = fields.find(std::string(name)); it != fields.end()) c.Field = it->second;
      const size_t* at = columnOf(name);
      if (at != nullptr) c.Value = damaged.Values[*at];
      c.At = seed::Coordinate{order.Entity, position, std::string(name), "corrupt"};
      // The flag tells whether the column is there; the field description is filled in even when
      // it is not.
      return {std::move(c), at != nullptr};
    };
    auto [defect, change, write] = engine.ApplyInRow(order, cell);
    if (write) {
      if (const size_t* at = columnOf(change.Field)) {
        damaged.Values[*at] = std::move(change.Value);
        // The cell now holds a value, so it no longer counts as absent. Absent may be shorter than
        // Values, hence the check.
        if (*at < damaged.Absent.size()) damaged.Absent[*at] = false;
      }
    }
    // Recorded before the row is written; a failure here returns with the row not passed on.
    if (auto ok = entries->Add(defect); !ok) return ok;
    // From here each order ends up in applied or in refusals, so requested equals the two
    // together.
    ++requested;
    if (defect.Applied) {
      ++applied;
      marked = true;
    } else {
      ++refusals[defect.FailureKind.Text()];
    }
  }
  // A row counts once, however many defects it took.
  if (marked) ++rowsMutated;
  return next->Write(damaged);
}

std::vector<std::string> Writer::ByKind() const {
  std::vector<std::string> lines;
  for (const auto& [kind, count] : refusals) lines.push_back("  " + std::to_string(count) + " because " + std::string(explanationOf(kind)));
  return lines;
}

}  // namespace vesk::corrupted
