# cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DSYMBOL=<name> -DNAMESPACE=<ns> -P EmbedFile.cmake
# Writes a C++ source defining `const std::string_view <NAMESPACE>::<SYMBOL>`
# over the bytes of INPUT. The bytes go into string literals of \x escapes,
# 64 bytes a line: far quicker to compile than an initializer of separate
# integers.
foreach(arg INPUT OUTPUT SYMBOL NAMESPACE)
  if(NOT DEFINED ${arg})
    message(FATAL_ERROR "EmbedFile.cmake: ${arg} is not set")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")

string(REPEAT "[0-9a-f]" 128 line)
string(REGEX REPLACE "(${line})" "\\1\n" hex "${hex}")
# Each escape is followed by another backslash, a quote or the line end, so no
# escape can swallow the next character.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" body "${hex}")
string(REGEX REPLACE "\n$" "" body "${body}")
string(REPLACE "\n" "\"\n    \"" body "${body}")

file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT} by EmbedFile.cmake; do not edit.
#include <string_view>

namespace ${NAMESPACE} {
extern const std::string_view ${SYMBOL};
const std::string_view ${SYMBOL}(
    \"${body}\",
    ${size});
}  // namespace ${NAMESPACE}
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
