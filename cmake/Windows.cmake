# The Windows build: every library linked in statically, so vesk.exe is one
# file, and the static forms of the dependencies' headers.
add_link_options(-static -static-libgcc -static-libstdc++)
add_compile_definitions(U_STATIC_IMPLEMENTATION UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)

# Made here, at the top, so that every module's find_package sees these
# targets; the static ICU libraries need their data linked after them.
find_package(ICU REQUIRED COMPONENTS uc i18n data)
set_property(TARGET ICU::uc APPEND PROPERTY INTERFACE_LINK_LIBRARIES ICU::data)
set_property(TARGET ICU::i18n APPEND PROPERTY INTERFACE_LINK_LIBRARIES ICU::uc)
