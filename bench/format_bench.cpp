/*
 * Times the CSV and JSON writers on a million rows in two related tables. Make builds a recipe and
 * matching table descriptions; Run then sends all customers and after them all orders through a
 * writer, which gets its output streams from Sink. Those streams add to one byte total and keep
 * nothing. Each pass has a new sink and writer, so building and finishing them is part of the
 * time.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/adapter/format/format.h"

namespace {

using namespace vesk;

// Counts the bytes and throws them away, so the figures are the writers' own.
class Discard final : public format::WriteCloser {
 public:
  // The counter is borrowed from Sink, so a stream must not be written to after its Sink is gone.
  explicit Discard(int64_t* bytes) : bytes_(bytes) {}
  fault::Status Close() override { return {}; }
  fault::Result<size_t> Write(std::string_view b) override {
    *bytes_ += static_cast<int64_t>(b.size());
    return b.size();
  }

 private:
  int64_t* bytes_;
};

class Sink final : public format::Files {
 public:
  // Ignores the name and opens a new stream each time; all streams share one total, so the figure
  // is the same sum for one file or several.
  fault::Result<std::shared_ptr<format::WriteCloser>> Create(std::string_view) override {
    return std::shared_ptr<format::WriteCloser>(std::make_shared<Discard>(&bytes));
  }
  int64_t bytes = 0;
};

class Never final : public generate::Halt {
 public:
  fault::Status Stopped() override { return {}; }
};

recipe::Entity Entity(std::string name, std::vector<std::string> fields, std::vector<std::string> key,
                      std::string parent) {
  recipe::Entity e;
  e.Name = std::move(name);
  for (auto& f : fields) {
    recipe::Field field;
    field.Name = std::move(f);
    e.Fields.push_back(std::move(field));
  }
  e.PrimaryKey = std::move(key);
  // An empty parent name leaves the entity without a parent, as for customers.
  if (!parent.empty()) e.Parents.push_back({parent, 0, 5});
  return e;
}

// 1,000,000 rows: 250,000 customers with a key, each owning 3 orders.
constexpr int64_t kCustomers = 250000;
constexpr int64_t kPerCustomer = 3;

struct Data {
  recipe::Recipe rec;
  dataset::Table customers, orders;
};

Data Make(std::string format, bool perEntity) {
  Data d;
  d.rec.Entities = {Entity("customer", {"id", "name", "email", "city", "joined"}, {"id"}, ""),
                    Entity("order", {"number", "sku", "amount", "note"}, {}, "customer")};
  d.rec.Output.Format = std::move(format);
  d.rec.Output.FilePerEntity = perEntity;
  d.customers.Entity = "customer";
  // Columns come from the recipe's own fields, so the order of the field lists in this function is
  // also the order of the record values in Run: five for a customer, four for an order.
  d.customers.Columns = d.rec.Entities[0].FieldNames();
  d.customers.Rows = kCustomers;
  d.orders.Entity = "order";
  d.orders.Columns = d.rec.Entities[1].FieldNames();
  d.orders.Rows = kCustomers * kPerCustomer;
  d.orders.Parent = "customer";
  return d;
}

// Values of everyday length; one note in ten needs quoting or escapes.
void Run(benchmark::State& state, std::string format, bool perEntity) {
  const Data d = Make(std::move(format), perEntity);
  const char* cities[] = {"Kraków", "Springfield", "Łódź", "Portland"};
  int64_t bytes = 0, rows = 0;
  for (auto _ : state) {
    // Sink and halt are declared before the writer and so are destroyed after it, which keeps the
    // borrowed counter valid for as long as the writer has streams.
    Sink files;
    Never halt;
    std::unique_ptr<generate::Writer> w;
    // Any format other than "csv" goes to the JSON writer.
    if (d.rec.Output.Format == "csv") {
      w = std::move(*format::NewCSV(files, d.rec));
    } else {
      w = std::move(*format::NewJSON(files, d.rec, halt));
    }
    // The blank values are filled in for each row and the others stay, so both records are reused
    // for the whole pass.
    dataset::Record c{{"", "Anna Kowalska", "", "", "2024-03-17"}, {}, dataset::NoParent};
    dataset::Record o{{"", "SKU-000123", "129.90", ""}, {}, 0};
    (void)w->Begin(d.customers);
    for (int64_t i = 0; i < kCustomers; ++i) {
      // Ids run from 100000 to 349999, so they keep six digits and the rows an even length.
      c.Values[0] = std::to_string(100000 + i);
      c.Values[2] = "anna.kowalska" + c.Values[0] + "@example.com";
      c.Values[3] = cities[i % 4];
      if (auto s = w->Write(c); !s) state.SkipWithError(s.error().Text().c_str());
    }
    (void)w->End(d.customers);
    (void)w->Begin(d.orders);
    for (int64_t i = 0; i < kCustomers * kPerCustomer; ++i) {
      o.Values[0] = std::to_string(i);
      o.Values[3] = i % 10 == 0 ? "gift, \"wrapped\"\nplease" : "standard delivery";
      // Integer division keeps siblings together and parents ascending: orders 0 to 2 belong to
      // customer 0, orders 3 to 5 to customer 1, and order 749999 to customer 249999.
      o.Parent = i / kPerCustomer;
      if (auto s = w->Write(o); !s) state.SkipWithError(s.error().Text().c_str());
    }
    (void)w->End(d.orders);
    if (auto s = w->Finish(); !s) state.SkipWithError(s.error().Text().c_str());
    // Read after Finish, so that what the writer puts out last is counted.
    bytes += files.bytes;
    // 250,000 times 4 is one million rows for each pass.
    rows += kCustomers * (1 + kPerCustomer);
  }
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(rows);
  // The average for one pass, in megabytes of a million bytes.
  state.counters["file_MB"] = static_cast<double>(bytes) / static_cast<double>(state.iterations()) / 1e6;
}

void BM_CSV(benchmark::State& state) { Run(state, "csv", false); }
void BM_JSONFilePerEntity(benchmark::State& state) { Run(state, "json", true); }
void BM_JSONSingleFile(benchmark::State& state) { Run(state, "json", false); }

BENCHMARK(BM_CSV)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_JSONFilePerEntity)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_JSONSingleFile)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
