# The platforms the judge's programs are built for besides the native one: one a
# toolchain file of cmake/toolchains/, the one list of them. cmake/platforms.cmake
# builds them, scripts/lib.sh and debian/rules list the same folder, and qh3dat's
# table of kit platforms is held to it when it is compiled.
file(GLOB qh3_toolchain_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/toolchains/*.cmake)
set(QH3_KNOWN_PLATFORMS "")
foreach(file IN LISTS qh3_toolchain_files)
    get_filename_component(name ${file} NAME_WLE)
    list(APPEND QH3_KNOWN_PLATFORMS ${name})
endforeach()
list(SORT QH3_KNOWN_PLATFORMS)
