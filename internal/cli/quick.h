// The quick command: values of one generator on standard output, one to a
// line, with no recipe and nothing written to disk.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "internal/adapter/flags/flags.h"
#include "internal/cli/commands.h"
#include "internal/cli/refusal.h"
#include "internal/quick/quick.h"

namespace vesk::cli {

struct quickFlags {
  std::string& locale;
  std::string& seed;
  std::string& gender;
  std::string& birthDate;
  std::string& count;
  // Setting name to its flag, one for every setting any generator declares.
  std::map<std::string, std::string*> settings;
};

quickFlags declareQuick(flags::Set& set);
int quickWith(streams& s, parsed<quickFlags>& p);

// The count, or the refusal of a text that is no whole number. Zero and
// negatives are read; the service refuses them.
std::variant<int64_t, problem> wholeCount(std::string_view text);

// Whether the flag stood on the command line, whatever its value.
bool isSet(const flags::Set& set, std::string_view name);
// The roles to agree with: only those whose flag stood on the command line.
std::map<std::string, std::string> boundBy(const flags::Set& set, const std::string& gender,
                                           const std::string& birthDate);
std::map<std::string, std::string> settingsBy(const flags::Set& set,
                                              const std::map<std::string, std::string*>& settings);

// The words of each refusal kind of the service, by kind.
extern const std::array<refusalWords, quick::kindsEnd> quickRefusalSays;
problem quickRefusalOf(const quick::Refusal& refusal);

// Checks, produces and writes the values; a request without a seed draws one.
int writeValues(streams& s, const quick::Request& request);

// The row of the command table.
verb quickVerb();

}  // namespace vesk::cli
