// Birth dates from 1930 to 2007: the year, the month and the day drawn each
// uniformly, so a day of a short month is likelier than one of a long month.
#include <string>

#include "internal/adapter/values/registry.h"
#include "internal/text/text.h"

namespace vesk::values {
namespace {

constexpr int earliestBirth = 1930;
constexpr int latestBirth = 2007;

}  // namespace

fault::Status birthDateInto(const Source& src, const generate::Request& req, room&, std::string& out) {
  const int year = earliestBirth + static_cast<int>(drawAt(src, req, ":year", latestBirth - earliestBirth + 1));
  const int month = 1 + static_cast<int>(drawAt(src, req, ":month", 12));
  const int day = 1 + static_cast<int>(drawAt(src, req, ":day", text::DaysInMonth(year, month)));
  // "%04d-%02d-%02d"; every part is in range, so the digits are written directly.
  out.resize_and_overwrite(10, [&](char* p, size_t) {
    for (int i = 3, y = year; i >= 0; --i, y /= 10) p[i] = static_cast<char>('0' + y % 10);
    p[4] = '-';
    p[5] = static_cast<char>('0' + month / 10);
    p[6] = static_cast<char>('0' + month % 10);
    p[7] = '-';
    p[8] = static_cast<char>('0' + day / 10);
    p[9] = static_cast<char>('0' + day % 10);
    return size_t{10};
  });
  return {};
}

}  // namespace vesk::values
