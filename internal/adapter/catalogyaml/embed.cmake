# cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -P embed.cmake
# Writes a C++ source defining `const std::string_view vesk::catalogyaml::embedded`
# over the bytes of INPUT, as string literals of \x escapes, 64 bytes a line.
foreach(arg INPUT OUTPUT)
  if(NOT DEFINED ${arg})
    message(FATAL_ERROR "embed.cmake: ${arg} is not set")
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
"// Generated from ${INPUT} by embed.cmake; do not edit.
#include \"internal/adapter/catalogyaml/catalogyaml.h\"

namespace vesk::catalogyaml {
const std::string_view embedded(
    \"${body}\",
    ${size});
}  // namespace vesk::catalogyaml
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
