// The system's one failure record and the prose pieces every module uses to
// word problems alike.
#pragma once

#include <cstdint>
#include <exception>
#include <expected>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::fault {

enum class Kind : int {
  Unknown = 0,
  Runtime = 1,
  Usage = 2,
  Config = 3,
  Expectation = 4,
  Data = 5,
  IO = 6,
  Interrupted = 7,
  Terminated = 8,
};

// "RUNTIME", "USAGE", ...; "UNKNOWN" for 0 and every value outside 1 to 8.
std::string_view String(Kind k);

// A sentinel a caller tests for. Marks are compared by identity: declare each
// one once as a namespace-scope object and pass it by reference.
struct Mark {
  std::string_view name;
};

// A failure. Two sorts share this record: a fault (made with New or Wrap, it
// has a kind and may have a "try" sentence and a mark) and a plain failure
// (made with Plain or PlainWrap, a text and perhaps a cause, no kind of its
// own), which is what the identifier schemes return. Copies share the cause.
class Error {
 public:
  // The failure's text: message and cause as "message: cause", or either
  // alone, or "unspecified KIND failure" when both are empty.
  std::string Text() const;

  // A fault's own kind; Unknown for a plain failure.
  Kind kind() const { return kind_; }
  bool IsFault() const { return fault_; }
  const std::string& message() const { return message_; }
  const std::string& instead() const { return instead_; }
  const Error* Unwrap() const { return wrapped_.get(); }

  // This record's own mark only; use fault::Is to look along the chain.
  bool Is(const Mark& target) const { return mark_ == &target; }

  Error& DoInstead(std::string instead) & {
    instead_ = std::move(instead);
    return *this;
  }
  Error&& DoInstead(std::string instead) && {
    instead_ = std::move(instead);
    return std::move(*this);
  }
  Error& Marked(const Mark& mark) & {
    mark_ = &mark;
    return *this;
  }
  Error&& Marked(const Mark& mark) && {
    mark_ = &mark;
    return std::move(*this);
  }

 private:
  friend Error New(Kind, std::string);
  friend Error Wrap(Kind, Error, std::string);
  friend Error Plain(std::string);
  friend Error PlainWrap(Error, std::string);

  Error() = default;

  Kind kind_ = Kind::Unknown;
  bool fault_ = false;
  std::string message_;
  std::shared_ptr<const Error> wrapped_;
  std::string instead_;
  const Mark* mark_ = nullptr;
};

Error New(Kind kind, std::string message);
Error Wrap(Kind kind, Error wrapped, std::string message);
Error Plain(std::string message);
Error PlainWrap(Error wrapped, std::string message);
// The system's failure of op with errno value err, in the form every reader
// words it: "open: no such file or directory" (first letter lowered).
Error System(std::string_view op, int err);
// A file someone chose that cannot be read: IO, message + the reason in words
// where the system's answer err has some (no such file, no permission, a
// folder), else with the system's failure of op as the cause; and what to try.
Error Unreadable(std::string message, std::string_view op, int err);

template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> Fail(Error e) { return std::unexpected<Error>(std::move(e)); }

// An IO failure met reading a file the run was given, as against writing
// one: what to try then asks for reading rights.
inline constexpr Mark ErrUnreadable{"a file the run reads could not be read"};

// Whether the failure or any cause of it carries the mark.
bool Is(const Error& err, const Mark& mark);
// The first fault along the chain, starting with err itself; null if none.
const Error* FirstFault(const Error& err);
// The kind of the first fault along the chain; Unknown when there is none.
Kind KindOf(const Error& err);

// Text, then ". " and the "try" sentence of the first fault along the chain
// with its first character raised.
std::string Says(const Error& err);
// The "try" sentence of the first fault along the chain, or empty.
std::string InsteadOf(const Error& err);

// A caught crash as a Runtime fault: "internal defect: the run stopped
// unexpectedly: " and the crash's text, shortened.
Error FromPanic(std::string_view what);
// The same for a caught exception of any type.
Error FromPanic(std::exception_ptr caught);

inline constexpr size_t kShortest = 200;
inline constexpr size_t kShownRows = 3;

// More than 200 code points: the first 200 and "... (shortened)".
std::string Shorten(std::string_view text);

// Joined with ". "; a later part whose first word is made of a to z only gets
// its first letter raised.
std::string Sentences(std::span<const std::string> parts);
std::string Sentences(std::initializer_list<std::string_view> parts);

// "a", "a and b", "a, b and c".
std::string Listed(std::span<const std::string> names);

struct Reason {
  std::string One;   // the words after a single row number
  std::string Many;  // the words after a list of row numbers
  auto operator<=>(const Reason& o) const { return One <=> o.One; }
  bool operator==(const Reason& o) const { return One == o.One && Many == o.Many; }
};

// A problem that repeats over rows, said once per reason.
class Grouped {
 public:
  void Add(const Reason& why, int64_t row);
  // One sentence per reason, ordered by One.
  std::vector<std::string> Said() const;
  bool empty() const { return rows_.empty(); }

 private:
  std::map<Reason, std::vector<int64_t>> rows_;
};

}  // namespace vesk::fault
