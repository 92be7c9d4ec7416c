// Path text on the platform's rules (slash-separated, lexical only).
#pragma once

#include <string>
#include <string_view>

namespace vesk::store {

// The shortest lexical equivalent: repeated slashes, "." elements and
// ".." after a name are removed; the empty path is ".".
std::string Clean(std::string_view path);

// a and b with one slash between them, cleaned; empty parts are skipped and
// two empty parts give the empty path.
std::string Join(std::string_view a, std::string_view b);

// Everything but the last element, cleaned ("." when there is no slash).
std::string Dir(std::string_view path);

// The last element after trailing slashes are dropped ("." for the empty
// path, "/" for a path of slashes only).
std::string Base(std::string_view path);

}  // namespace vesk::store
