// The console command that does the same work as a screen of the window,
// written so that the shell takes each value as one word. The text is shown
// and copied, never run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vesk::commandline {

// One command being built: "vesk", the verb, then the parts in the order
// they were added, each value already quoted.
class Line {
 public:
  explicit Line(std::string verb) : verb_(std::move(verb)) {}

  // A flag with a value; an empty value adds nothing, not even the name.
  void Flag(std::string_view name, std::string_view value);
  // A flag without a value, added only when on.
  void Switch(std::string_view name, bool on);
  // A positional value; an empty value adds nothing.
  void Argument(std::string_view value);

  std::string String() const;

  const std::string& verb() const { return verb_; }
  const std::vector<std::string>& parts() const { return parts_; }

 private:
  std::string verb_;
  std::vector<std::string> parts_;
};

Line New(std::string verb);

// The flag of a generator setting: "--" + name.
std::string Setting(std::string_view name);

// Whether the value reads as one word without quotes: ASCII letters and
// digits, "_-./:=+%", and on Windows the backslash. A value that begins with
// "-" is never bare, so it cannot read as a flag (nor as PowerShell's "--%").
bool bare(std::string_view value, bool windows);

// The value as one shell word: PowerShell's single quotes on Windows (every
// single-quote character doubled), a POSIX shell's elsewhere.
std::string quoteFor(std::string_view value, bool windows);

// quoteFor in the form of the system the program runs on.
std::string quote(std::string_view value);

}  // namespace vesk::commandline
