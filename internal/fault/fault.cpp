/*
 * Builds failure records and turns them into text for people. A failure is a chain: each Wrap or
 * PlainWrap puts a new outer record in front of its cause, and Text, Is and FirstFault walk from
 * the outermost record inwards. Kind and advice are read from the first fault met, so plain
 * records in front of it add words without hiding either. The helpers at the end join sentences,
 * name lists and row numbers into the same style of prose.
 */
#include "internal/fault/fault.h"

#include <cerrno>

#include <cstring>
#include <stdexcept>
#include <typeinfo>

#include "internal/text/text.h"

namespace vesk::fault {

std::string_view String(Kind k) {
  switch (k) {
    case Kind::Runtime: return "RUNTIME";
    case Kind::Usage: return "USAGE";
    case Kind::Config: return "CONFIG";
    case Kind::Expectation: return "EXPECTATION";
    case Kind::Data: return "DATA";
    case Kind::IO: return "IO";
    case Kind::Interrupted: return "INTERRUPTED";
    case Kind::Terminated: return "TERMINATED";
    default: return "UNKNOWN";
  }
}

// Recurses down the chain, so messages "a" over "b" over "c" read "a: b: c". A record with an
// empty message adds nothing, not even a colon, which lets a wrapper set only a kind or a mark.
std::string Error::Text() const {
  if (wrapped_) {
    std::string cause = wrapped_->Text();
    if (message_.empty()) return cause;
    return message_ + ": " + cause;
  }
  if (!message_.empty()) return message_;
  return "unspecified " + std::string(String(kind_)) + " failure";
}

Error New(Kind kind, std::string message) {
  Error e;
  e.kind_ = kind;
  e.fault_ = true;
  e.message_ = std::move(message);
  return e;
}

Error Wrap(Kind kind, Error wrapped, std::string message) {
  Error e = New(kind, std::move(message));
  // The constructor is private, so make_shared could not create an empty Error itself; it moves in
  // a finished one.
  e.wrapped_ = std::make_shared<const Error>(std::move(wrapped));
  return e;
}

Error System(std::string_view op, int err) {
  std::string why = std::strerror(err);
  // The text follows a colon, so a leading ASCII capital is lowered: "No such file or directory"
  // becomes "no such file or directory".
  if (!why.empty() && why[0] >= 'A' && why[0] <= 'Z') why[0] = static_cast<char>(why[0] - 'A' + 'a');
  return Plain(std::string(op) + ": " + why);
}

Error Plain(std::string message) {
  Error e;
  e.message_ = std::move(message);
  return e;
}

Error PlainWrap(Error wrapped, std::string message) {
  Error e = Plain(std::move(message));
  e.wrapped_ = std::make_shared<const Error>(std::move(wrapped));
  return e;
}

bool Is(const Error& err, const Mark& mark) {
  for (const Error* e = &err; e != nullptr; e = e->Unwrap())
    if (e->Is(mark)) return true;
  return false;
}

// The pointer leads into err or its chain, so it must not outlive them.
const Error* FirstFault(const Error& err) {
  for (const Error* e = &err; e != nullptr; e = e->Unwrap())
    if (e->IsFault()) return e;
  return nullptr;
}

Kind KindOf(const Error& err) {
  const Error* f = FirstFault(err);
  return f ? f->kind() : Kind::Unknown;
}

Error Unreadable(std::string message, std::string_view op, int err) {
  std::string why;
  std::string instead = "check that the file exists and that this account may read it";
  switch (err) {
    case ENOENT: why = "no file is there"; break;
    case EACCES:
    case EPERM: why = "this account may not read it"; break;
    case EISDIR:
      why = "it is a folder rather than a file";
      instead = "choose a file inside it";
      break;
    case ENOTDIR: why = "a part of its path is a file rather than a folder"; break;
    default:
      // Without words of its own for err, the system's failure becomes the cause and Text appends
      // it after a colon.
      return Wrap(Kind::IO, System(op, err), std::move(message)).DoInstead(std::move(instead)).Marked(ErrUnreadable);
  }
  return New(Kind::IO, std::move(message) + ", because " + why).DoInstead(std::move(instead)).Marked(ErrUnreadable);
}

// Only the first fault counts: if it has no advice, the result is empty even when a deeper fault
// has some.
std::string InsteadOf(const Error& err) {
  const Error* f = FirstFault(err);
  return f ? f->instead() : std::string();
}

std::string Says(const Error& err) {
  std::string out = err.Text();
  const std::string instead = InsteadOf(err);
  if (instead.empty()) return out;
  out += ". ";
  out += text::UpperFirst(instead);
  return out;
}

Error FromPanic(std::string_view what) {
  return New(Kind::Runtime, "internal defect: the run stopped unexpectedly: " + Shorten(what));
}

Error FromPanic(std::exception_ptr caught) {
  try {
    // Rethrowing lets the handlers below sort the exception by type; a null pointer skips this and
    // counts as an unknown crash.
    if (caught) std::rethrow_exception(caught);
    return FromPanic(std::string_view("unknown crash"));
  } catch (const std::exception& ex) {
    return FromPanic(std::string_view(ex.what()));
  } catch (const std::string& s) {
    return FromPanic(std::string_view(s));
  } catch (const char* s) {
    return FromPanic(std::string_view(s ? s : ""));
  } catch (...) {
    return FromPanic(std::string_view("unknown crash"));
  }
}

std::string Shorten(std::string_view t) {
  const size_t keep = text::PrefixBytes(t, kShortest);
  if (keep == t.size()) return std::string(t);
  std::string out(t.substr(0, keep));
  out += "... (shortened)";
  return out;
}

namespace {

// A first word such as "row" passes; "CSV", "x1" or an empty word does not, so names and codes
// keep their spelling.
bool Qualifies(std::string_view part) {
  const size_t sp = part.find(' ');
  const std::string_view word = sp == std::string_view::npos ? part : part.substr(0, sp);
  if (word.empty()) return false;
  for (char c : word)
    if (c < 'a' || c > 'z') return false;
  return true;
}

template <class Range>
std::string JoinSentences(const Range& parts) {
  std::string out;
  bool first = true;
  for (const auto& p : parts) {
    std::string_view part(p);
    if (!first) {
      out += ". ";
      if (Qualifies(part)) {
        // Qualifies guarantees a first letter from a to z, so part[0] exists and the subtraction
        // gives its capital.
        out.push_back(static_cast<char>(part[0] - 'a' + 'A'));
        part.remove_prefix(1);
      }
    }
    out.append(part);
    first = false;
  }
  return out;
}

}  // namespace

std::string Sentences(std::span<const std::string> parts) { return JoinSentences(parts); }
std::string Sentences(std::initializer_list<std::string_view> parts) { return JoinSentences(parts); }

std::string Listed(std::span<const std::string> names) {
  if (names.empty()) return {};
  if (names.size() == 1) return names[0];
  std::string out;
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += names[i];
  }
  out += " and ";
  out += names.back();
  return out;
}

// Reasons are ordered by One alone, so rows whose reasons share One land in one group, which keeps
// the Many of the first reason added.
void Grouped::Add(const Reason& why, int64_t row) { rows_[why].push_back(row); }

std::vector<std::string> Grouped::Said() const {
  std::vector<std::string> out;
  out.reserve(rows_.size());
  for (const auto& [why, rows] : rows_) {
    std::vector<std::string> shown;
    for (int64_t r : rows) {
      // Rows of zero or below are not named; if none can be named, One stands alone as the
      // sentence.
      if (r > 0 && shown.size() < kShownRows) shown.push_back(std::to_string(r));
    }
    if (shown.empty()) {
      out.push_back(why.One);
    } else if (rows.size() == 1) {
      out.push_back("row " + shown[0] + " " + why.One);
    } else if (rows.size() <= kShownRows) {
      out.push_back("rows " + Listed(shown) + " " + why.Many);
    } else {
      std::string s = "rows ";
      for (size_t i = 0; i < shown.size(); ++i) {
        if (i > 0) s += ", ";
        s += shown[i];
      }
      // Rows 4, 7, 9, 12 and 15 give "rows 4, 7, 9 and 2 more", then Many.
      s += " and " + std::to_string(rows.size() - kShownRows) + " more " + why.Many;
      out.push_back(std::move(s));
    }
  }
  return out;
}

}  // namespace vesk::fault
