// The registry's font tables, read as Windows keeps them.
#pragma once

#ifdef _WIN32

#include <windows.h>

#include <string_view>

#include "internal/gui/toolkit/fontlink.h"

namespace vesk::toolkit {

// Appends what root\key\Fonts and root\key\FontLink\SystemLink hold to the
// table (key: the path of a "Windows NT\CurrentVersion" key). A key that is
// not there adds nothing.
void ReadFontTable(HKEY root, std::wstring_view key, FontTable& table);

// The system's table: the machine's installed fonts and links, then the
// fonts installed for this user alone, in %WINDIR%\Fonts.
FontTable SystemFontTable();

}  // namespace vesk::toolkit

#endif
