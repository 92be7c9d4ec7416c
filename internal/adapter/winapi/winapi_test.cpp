/*
 * Checks the text conversion in both directions and the portable meaning of Windows error codes.
 */
#include "internal/adapter/winapi/winapi.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace vesk::winapi {
namespace {

TEST(WinapiTest, TextRoundTrips) {
  // The last row needs a surrogate pair: four UTF-8 bytes become the two units D83D and DE00.
  const struct {
    std::string utf8;
    std::wstring utf16;
  } cases[] = {
      {"", L""},
      {"plain", L"plain"},
      {"za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", L"za\u017C\u00F3\u0142\u0107"},
      {"\xF0\x9F\x98\x80", L"\xD83D\xDE00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Wide(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(Narrow(c.utf16), c.utf8) << c.utf8;
  }
  // The literal is split because b is a hex digit and would otherwise join the escape. The byte FF
  // cannot occur in valid UTF-8.
  EXPECT_EQ(Wide("a\xFF" "b"), L"a\uFFFDb");
}

TEST(WinapiTest, ErrorsMeetThePortableCodes) {
  // Two different Windows codes share one portable meaning, so callers need a single test for an
  // existing file.
  EXPECT_EQ(Code(ERROR_FILE_EXISTS), std::errc::file_exists);
  EXPECT_EQ(Code(ERROR_ALREADY_EXISTS), std::errc::file_exists);
  EXPECT_EQ(Code(ERROR_ACCESS_DENIED), std::errc::permission_denied);
  EXPECT_EQ(Code(ERROR_PATH_NOT_FOUND), std::errc::no_such_file_or_directory);
  EXPECT_EQ(Code(ERROR_DISK_FULL), std::errc::no_space_on_device);
  // A pipe whose reader went away, however the system words it.
  for (const DWORD gone : {ERROR_BROKEN_PIPE, ERROR_NO_DATA, ERROR_PIPE_NOT_CONNECTED}) {
    EXPECT_EQ(Code(gone), std::errc::broken_pipe) << gone;
  }
  // Without a portable meaning the system's own code is kept.
  EXPECT_EQ(Code(ERROR_NOT_READY).category(), std::system_category());
}

}  // namespace
}  // namespace vesk::winapi
