/*
 * Sends values to the data channel unchanged and messages to the log channel with control
 * characters replaced, one write per line. Values go out at once through emit or are gathered by
 * emitBatched, and emit does not look at the batch, so call flushBatch before switching to emit
 * and at the end of a run. The first data failure stays in dataErr, while log failures are
 * dropped.
 */
#include "internal/cli/channels.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "internal/text/text.h"

namespace vesk::cli {

#ifndef _WIN32
fault::Status FileWriter::Write(std::string_view bytes) {
  // The system may accept fewer bytes than offered, so each round drops the accepted part and
  // offers the rest. Empty input makes no call.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fault::Fail(fault::Plain(std::strerror(errno)));
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}
#endif

namespace {

// Tab, line feed and escape count too, so a cleaned message stays on one line.
bool isControl(char32_t cp) { return cp < 32 || (cp >= 127 && cp <= 159); }

constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kYellow = "\x1b[33m";
constexpr std::string_view kReset = "\x1b[0m";
// Seven spaces, the width of "error: ", so follow-up lines start under its text.
constexpr std::string_view kIndent = "       ";

}  // namespace

std::string plain(std::string_view text) {
  bool any = false;
  for (size_t i = 0; i < text.size();) {
    // Printable ASCII, nearly every byte of a message, needs no decoding.
    if (const auto b = static_cast<unsigned char>(text[i]); b >= 0x20 && b < 0x7F) {
      ++i;
      continue;
    }
    const text::Rune r = text::DecodeRune(text, i);
    if (r.valid && isControl(r.cp)) {
      any = true;
      break;
    }
    i += static_cast<size_t>(r.len);
  }
  if (!any) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  // Starts again from the first byte, because invalid bytes ahead of the first control character
  // must be replaced too.
  for (size_t i = 0; i < text.size();) {
    const text::Rune r = text::DecodeRune(text, i);
    if (!r.valid || isControl(r.cp)) {
      text::AppendRune(out, replacement);
    } else {
      out.append(text.substr(i, static_cast<size_t>(r.len)));
    }
    i += static_cast<size_t>(r.len);
  }
  return out;
}

void streams::writeData(std::string_view bytes) {
  if (data == nullptr) return;
  auto st = data->Write(bytes);
  if (!st && !dataErr) dataErr = std::move(st.error());
}

void streams::writeLog(std::string_view line) {
  if (log == nullptr) return;
  // A log that cannot be written has nobody to tell.
  (void)log->Write(line);
}

void streams::emit(std::string_view text) {
  std::string line(text);
  line += '\n';
  writeData(line);
}

void streams::emitBatched(std::string_view text) {
  // The 1 is the line break. With 500 bytes held, a value of 20 gives 521, so the 500 go out
  // first. A value over the limit is still held whole.
  if (text.size() + batch.size() + 1 > batchBytes) flushBatch();
  batch.append(text);
  batch += '\n';
}

void streams::flushBatch() {
  if (batch.empty()) return;
  // After a failure the held values are discarded, yet the batch is still emptied.
  if (!dataErr) writeData(batch);
  batch.clear();
}

void streams::report(const problem& p) {
  std::string first;
  if (color) {
    first = std::string(kRed) + "error: " + std::string(kReset);
  } else {
    first = "error: ";
  }
  first += plain(p.what);
  first += '\n';
  writeLog(first);
  if (!p.why.empty()) writeLog(std::string(kIndent) + plain(p.why) + "\n");
  if (!p.allowed.empty()) writeLog(std::string(kIndent) + "allowed: " + plain(p.allowed) + "\n");
  if (!p.instead.empty()) writeLog(std::string(kIndent) + "try: " + plain(p.instead) + "\n");
}

void streams::warn(std::string_view text) {
  std::string line = color ? std::string(kYellow) + "warning: " + std::string(kReset) : std::string("warning: ");
  line += plain(text);
  line += '\n';
  writeLog(line);
}

void streams::note(std::string_view text) {
  if (level == verbosity::levelQuiet) return;
  writeLog(plain(text) + "\n");
}

void streams::detail(std::string_view text) {
  if (level == verbosity::levelQuiet) return;
  writeLog(std::string(kIndent) + plain(text) + "\n");
}

}  // namespace vesk::cli
