# Cross build for Windows x86-64 with mingw-w64 (POSIX thread model), against
# the libraries scripts/windows-deps (the console's) and scripts/windows-gui-deps
# (the window's) build; VESK_WINDOWS_DEPS lists their prefixes.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT VESK_WINDOWS_DEPS)
  set(VESK_WINDOWS_DEPS "$ENV{VESK_WINDOWS_DEPS}")
endif()
set(VESK_WINDOWS_DEPS "${VESK_WINDOWS_DEPS}" CACHE PATH "Libraries built by scripts/windows-deps")
set(CMAKE_FIND_ROOT_PATH "${VESK_WINDOWS_DEPS}")
set(CMAKE_PREFIX_PATH "${VESK_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(vesk_windows_pc "")
foreach(p IN LISTS VESK_WINDOWS_DEPS)
  list(APPEND vesk_windows_pc "${p}/lib/pkgconfig")
endforeach()
string(REPLACE ";" ":" vesk_windows_pc "${vesk_windows_pc}")
set(ENV{PKG_CONFIG_LIBDIR} "${vesk_windows_pc}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Tests and the programs they start run under wine.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run")
