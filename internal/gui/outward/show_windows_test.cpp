// Showing a folder through the Windows shell: the apartment it runs in, the
// path it is given and its answer as a failure.
#include <objbase.h>
#include <windows.h>

#include <gtest/gtest.h>

#include "internal/gui/outward/system.h"

namespace vesk::outward {
namespace {

TEST(Shell, IsGivenTheWidePathInAnApartmentOfItsOwnAndItsAnswerWorded) {
  const struct {
    intptr_t answer;
    std::string failure;  // empty for success
  } table[] = {
      {33, ""},
      {42, ""},
      {32, "the shell did not open the folder, ShellExecuteW answered 32"},
      {2, "the shell did not open the folder, ShellExecuteW answered 2"},
      {0, "the shell did not open the folder, ShellExecuteW answered 0"},
  };
  for (const auto& row : table) {
    std::wstring given;
    HRESULT inside = E_FAIL;
    const Show show = showThroughShell([&](const std::wstring& path) {
      given = path;
      // Already set up on this thread, and single-threaded.
      inside = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
      if (SUCCEEDED(inside)) ::CoUninitialize();
      return row.answer;
    });
    auto shown = show("C:\\dane\\zażółć 𝄞");
    EXPECT_EQ(given, L"C:\\dane\\za\u017c\u00f3\u0142\u0107 \U0001D11E") << row.answer;
    EXPECT_EQ(inside, S_FALSE) << row.answer;
    if (row.failure.empty()) {
      EXPECT_TRUE(shown) << row.answer;
    } else {
      ASSERT_FALSE(shown) << row.answer;
      EXPECT_EQ(shown.error().Text(), row.failure);
    }
    // The apartment was given up again: the thread starts afresh.
    const HRESULT after = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    EXPECT_EQ(after, S_OK) << row.answer;
    if (SUCCEEDED(after)) ::CoUninitialize();
  }
}

TEST(Shell, AnApartmentTheThreadHadIsLeftAsItWas) {
  ASSERT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  const Show show = showThroughShell([](const std::wstring&) { return intptr_t{42}; });
  EXPECT_TRUE(show("C:\\"));
  // Still the thread's own apartment, not given up by the shell's call.
  EXPECT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
  ::CoUninitialize();
  ::CoUninitialize();
}

TEST(Shell, TheRealShellRefusesAFolderThatIsNotThere) {
  auto shown = ShowInFileManager("C:\\vesk-no-such-folder\\ąę");
  ASSERT_FALSE(shown);
  EXPECT_TRUE(shown.error().Text().starts_with("the shell did not open the folder, ShellExecuteW answered "))
      << shown.error().Text();
}

}  // namespace
}  // namespace vesk::outward
