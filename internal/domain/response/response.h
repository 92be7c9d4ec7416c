// The application response: what the user's own test says the application
// under test did with each row it was given. A member left out and a member
// present but empty mean different things, so each optional member keeps a
// flag saying whether the document had it.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <compare>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vesk::response {

// A text of a row, sixteen bytes where std::string takes thirty-two: a row
// holds four of them and a response holds a row for every record, so the
// size of a row is most of what reading a response costs. Up to fifteen
// bytes sit in place; longer ones are kept on the heap at their length.
class Text {
 public:
  Text() noexcept { clear(); }
  Text(std::string_view s) { assign(s); }  // NOLINT: written as the text it holds
  Text(const std::string& s) : Text(std::string_view(s)) {}  // NOLINT
  Text(const char* s) : Text(std::string_view(s)) {}  // NOLINT
  Text(const Text& o) : Text(o.view()) {}
  Text(Text&& o) noexcept : bytes_(o.bytes_) { o.clear(); }
  Text& operator=(const Text& o) {
    if (this != &o) *this = Text(o);
    return *this;
  }
  Text& operator=(Text&& o) noexcept {
    if (this != &o) {
      release();
      bytes_ = o.bytes_;
      o.clear();
    }
    return *this;
  }
  ~Text() { release(); }

  std::string_view view() const noexcept {
    if (onHeap()) return {heapData(), heapSize()};
    return {bytes_.data(), static_cast<size_t>(bytes_[kLast])};
  }
  operator std::string_view() const noexcept { return view(); }  // NOLINT: read as a text everywhere
  std::string str() const { return std::string(view()); }
  bool empty() const noexcept { return view().empty(); }
  size_t size() const noexcept { return view().size(); }
  const char* data() const noexcept { return view().data(); }

  friend bool operator==(const Text& a, std::string_view b) noexcept { return a.view() == b; }
  friend std::strong_ordering operator<=>(const Text& a, std::string_view b) noexcept { return a.view() <=> b; }
  friend std::string operator+(std::string a, const Text& b) { return a.append(b.view()); }
  friend std::ostream& operator<<(std::ostream& out, const Text& t);

 private:
  static constexpr size_t kLast = 15;
  static constexpr char kHeap = static_cast<char>(0x80);
  bool onHeap() const noexcept { return bytes_[kLast] == kHeap; }
  const char* heapData() const noexcept {
    const char* p;
    std::memcpy(&p, bytes_.data(), sizeof p);
    return p;
  }
  uint32_t heapSize() const noexcept {
    uint32_t n;
    std::memcpy(&n, bytes_.data() + 8, sizeof n);
    return n;
  }
  void clear() noexcept { bytes_.fill(0); }
  void release() noexcept {
    if (onHeap()) delete[] heapData();
  }
  void assign(std::string_view s);

  std::array<char, 16> bytes_;
};

// "accepted" or "rejected".
using Verdict = Text;
inline constexpr std::string_view kAccepted = "accepted";
inline constexpr std::string_view kRejected = "rejected";

// The key of one answered row.
struct Place {
  std::string Entity;
  int64_t Number = 0;
  friend auto operator<=>(const Place&, const Place&) = default;
};

// A list most rows leave empty, so it costs them one pointer; a copy copies
// the whole list.
template <class T>
class sparseList {
 public:
  using list = std::vector<T>;
  sparseList() = default;
  explicit sparseList(list v) : items_(v.empty() ? nullptr : std::make_unique<list>(std::move(v))) {}
  sparseList(const sparseList& o) : items_(o.items_ ? std::make_unique<list>(*o.items_) : nullptr) {}
  sparseList(sparseList&&) noexcept = default;
  sparseList& operator=(const sparseList& o) {
    if (this != &o) *this = sparseList(o);
    return *this;
  }
  sparseList& operator=(sparseList&&) noexcept = default;

  bool empty() const { return all().empty(); }
  size_t size() const { return all().size(); }
  auto begin() const { return all().begin(); }
  auto end() const { return all().end(); }

 protected:
  const list& all() const {
    static const list none;
    return items_ ? *items_ : none;
  }
  list& grown() {
    if (!items_) items_ = std::make_unique<list>();
    return *items_;
  }

 private:
  std::unique_ptr<list> items_;
};

// What a row says the application holds, by field name: one name once, in
// byte order, kept in one flat list since a row names a field or two.
class StoredValues : public sparseList<std::pair<std::string, std::string>> {
 public:
  StoredValues() = default;
  StoredValues(const std::map<std::string, std::string>& m)  // NOLINT: written as a map where that reads best
      : sparseList(list(m.begin(), m.end())) {}

  // Sets the field's value, over one it had.
  void Set(std::string field, std::string value);
  // The field's value, or null.
  const std::string* Find(std::string_view field) const;

  friend bool operator==(const StoredValues& a, const StoredValues& b) { return a.all() == b.all(); }
  friend bool operator==(const StoredValues& a, const std::map<std::string, std::string>& m) {
    return a.size() == m.size() && std::equal(a.begin(), a.end(), m.begin(), [](const auto& x, const auto& y) {
             return x.first == y.first && x.second == y.second;
           });
  }
};

// The warnings a row raised, in order.
class Texts : public sparseList<std::string> {
 public:
  Texts() = default;
  Texts(list v) : sparseList(std::move(v)) {}  // NOLINT: written as a list
  Texts(std::initializer_list<std::string> l) : Texts(list(l)) {}

  void reserve(size_t n) {
    if (n > 0) grown().reserve(n);
  }
  std::string& emplace_back() { return grown().emplace_back(); }

  friend bool operator==(const Texts& a, const Texts& b) { return a.all() == b.all(); }
  friend bool operator==(const Texts& a, const list& b) { return a.all() == b; }
};

struct Row {
  Text Entity;
  int64_t Number = 0;  // from 1, the first record after a header being row 1
  response::Verdict Verdict;
  Text Code;
  Text Message;
  StoredValues Stored;
  Texts Warnings;
  bool HasStored = false;
  bool HasWarnings = false;

  response::Place Place() const { return {Entity.str(), Number}; }
  // (known, changed): known when the row says what it stores for the field.
  std::pair<bool, bool> Changed(std::string_view field, std::string_view sent) const;
  // (known, marked): known when the row says which warnings it raised.
  std::pair<bool, bool> Marked() const { return {HasWarnings, !Warnings.empty()}; }
};

struct Record {
  std::string SpecVersion;
  int64_t RowsTotal = 0;
  bool HasRowsTotal = false;
  std::vector<Row> Rows;
  bool HasRows = false;

  // Sorted in byte order; none means the record can be used.
  std::vector<std::string> Problems() const;
};

}  // namespace vesk::response
