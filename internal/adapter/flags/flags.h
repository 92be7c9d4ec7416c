// Flag sets for the programs' command lines: switches and text values, written
// with one or two dashes, "-flag=value" or "-flag value"; parsing stops at the
// first argument that is not a flag, and "--" ends the flags and is consumed.
// Nothing is ever printed: a failure comes back as a USAGE fault whose message
// is the parser's text.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/fault/fault.h"

namespace vesk::flags {

// Carried by the failure for "-h" or "-help" when the set defines neither, so
// that a program without help flags of its own can still answer them.
extern const fault::Mark HelpAsked;

// The truth words a switch takes after "=".
bool ParseTruth(std::string_view word, bool& value);

class Set {
 public:
  explicit Set(std::string name);

  Set(const Set&) = delete;
  Set& operator=(const Set&) = delete;
  Set(Set&&) = default;
  Set& operator=(Set&&) = default;

  // The storage stays put for the life of the set. Declaring a name twice
  // keeps the first declaration.
  bool& Switch(std::string_view name);
  std::string& Text(std::string_view name, std::string value = {});

  // Parses from the first argument; what is left is in Args().
  fault::Status Parse(std::span<const std::string> arguments);

  const std::vector<std::string>& Args() const { return rest_; }

  bool Defined(std::string_view name) const;
  // Defined and a switch.
  bool IsSwitch(std::string_view name) const;
  // Given on the command line at all, with or without a value.
  bool Given(std::string_view name) const;
  // Every declared name, sorted by bytes.
  std::vector<std::string> Names() const;

  const std::string& name() const { return name_; }

 private:
  struct Flag {
    bool isSwitch = false;
    bool given = false;
    bool on = false;
    std::string text;
  };

  const Flag* find(std::string_view name) const;
  // From rest_[at]: false when the flags have ended, a failure to stop with.
  fault::Result<bool> parseOne(size_t& at);

  std::string name_;
  std::map<std::string, std::unique_ptr<Flag>, std::less<>> flags_;
  std::vector<std::string> rest_;
};

}  // namespace vesk::flags
