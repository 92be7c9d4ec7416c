// Text between UTF-8 and the UTF-16 of the Windows API; nothing on other
// systems.
#pragma once

#ifdef _WIN32

#include <string>
#include <string_view>

namespace vesk::text {

// UTF-8 to UTF-16; an invalid byte becomes U+FFFD.
std::wstring Wide(std::string_view text);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view text);

}  // namespace vesk::text

#endif
