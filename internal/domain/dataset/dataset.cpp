/*
 * Finds the parent of a child row by searching running totals, wraps a sink so that successful
 * writes reach a counter, and decides which encodings and separators are usable. OwnershipOf
 * builds the totals once; ParentOf and Cut only read them, so copies and cuts share one list. The
 * counting wrapper passes each call on and counts only after the inner sink has succeeded.
 */
#include "internal/domain/dataset/dataset.h"

#include <algorithm>

#include "internal/text/text.h"

namespace vesk::dataset {

Ownership OwnershipOf(std::span<const int64_t> shares) {
  auto ends = std::make_shared<std::vector<int64_t>>();
  ends->reserve(shares.size());
  int64_t total = 0;
  for (int64_t n : shares) {
    // Shares 2, -3, 1 give the totals 2, 2, 3, which stay in the ascending order the binary search
    // needs.
    total += std::max<int64_t>(n, 0);
    ends->push_back(total);
  }
  Ownership o;
  o.ends_ = std::move(ends);
  o.rows_ = total;
  return o;
}

// Shares 2, 0, 3 have the totals 2, 2, 5. Row 1 finds the first 2, parent 0; row 2 passes both
// twos and finds 5, parent 2.
int64_t Ownership::ParentOf(int64_t row) const {
  if (row < 0 || row >= rows_ || !ends_) return NoParent;
  // The first parent whose running total passes the row; parents without
  // children share the total before them and are passed over.
  auto it = std::upper_bound(ends_->begin(), ends_->end(), row);
  if (it == ends_->end()) return NoParent;
  return static_cast<int64_t>(it - ends_->begin());
}

Ownership Ownership::Cut(int64_t rows) const {
  Ownership o = *this;
  // Only the row limit shrinks, and ParentOf tests it before searching. The upper bound is the
  // current limit, so a second cut can't win rows back.
  o.rows_ = std::clamp<int64_t>(rows, 0, rows_);
  return o;
}

namespace {

// The optional calls are forwarded too. With the base class defaults, a wrapped sink that makes
// texts would look like one that doesn't, and its Keep would not be reached.
class CountedSink final : public Sink {
 public:
  CountedSink(std::shared_ptr<Sink> sink, Counter& counter) : sink_(std::move(sink)), counter_(counter) {}

  fault::Status Begin(const Table& table) override { return sink_->Begin(table); }
  fault::Status End(const Table& table) override { return sink_->End(table); }
  fault::Status Finish() override { return sink_->Finish(); }
  fault::Status Write(const Record& record) override {
    fault::Status s = sink_->Write(record);
    if (s) counter_.Wrote();
    return s;
  }
  std::unique_ptr<RecordText> Texts() override { return sink_->Texts(); }
  bool Keeps() override { return sink_->Keeps(); }
  void Keep(const Record& record) override { sink_->Keep(record); }
  fault::Status WriteTexts(std::string_view texts, int64_t count) override {
    fault::Status s = sink_->WriteTexts(texts, count);
    if (s) {
      // A batch is counted record by record: a successful batch of 3 calls Wrote three times, a
      // failed one not at all.
      for (int64_t i = 0; i < count; ++i) counter_.Wrote();
    }
    return s;
  }

 private:
  std::shared_ptr<Sink> sink_;
  Counter& counter_;
};

}  // namespace

void Sink::Keep(const Record&) {}

// Reached only by a sink that was given texts without overriding this. Failing keeps those records
// from being dropped in silence.
fault::Status Sink::WriteTexts(std::string_view, int64_t) {
  return fault::Fail(fault::New(fault::Kind::Runtime, "this writer was handed record texts it makes no maker for"));
}

std::shared_ptr<Sink> Counted(std::shared_ptr<Sink> sink, Counter& counter) {
  return std::make_shared<CountedSink>(std::move(sink), counter);
}

std::vector<std::string> Forms() { return {"csv", "json", "sql"}; }

std::vector<std::string> Dialects() { return {"postgresql", "mysql", "sqlserver", "sqlite"}; }

bool UsableEncoding(std::string_view name) {
  const std::string lower = text::ToLower(name);
  return lower.empty() || lower == "utf-8" || lower == "utf8";
}

std::optional<char32_t> UsableSeparator(std::string_view given) {
  if (given.empty()) return std::nullopt;
  const text::Rune r = text::DecodeRune(given, 0);
  // The first code point has to fill the whole text: ",," decodes to length 1 of 2 bytes and is
  // refused.
  if (static_cast<size_t>(r.len) != given.size()) return std::nullopt;
  switch (r.cp) {
    case U'\0':
    case U'\n':
    case U'\r':
    case U'"':
    case text::kReplacement:
      return std::nullopt;
    default:
      return r.cp;
  }
}

}  // namespace vesk::dataset
