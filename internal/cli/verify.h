// The verify command: an expectation manifest beside the response record of
// the application under test, its findings on the log and exit code 4 when
// one of them rests on the data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/app/verify/verify.h"
#include "internal/cli/commands.h"

namespace vesk::cli {

int verifyWith(streams& s, parsed<noFlags>& p);
int compareAt(streams& s, const std::string& manifestPath, const std::string& responsePath);
// The report on the log.
void say(streams& s, const verify::Report& report);
// "row 3, pesel: ", "row 3 of orders, pesel: ", or empty for row 0.
std::string placeOf(bool several, std::string_view entity, int64_t row, std::string_view field);
// The kind, then ". " and the detail with its first letter raised.
std::string followedBy(std::string_view kind, std::string_view detail);

}  // namespace vesk::cli
