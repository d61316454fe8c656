# A build for another platform (a toolchain file of cmake/toolchains): the judge's
# programs alone. The tools that make the forms' settings, the data file and the
# Unicode tables run at build time, so they are this machine's own: given as
# QH3_HOST_MAKE_SETTINGS, QH3_HOST_QH3DAT and QH3_HOST_MAKE_UNICODE_TABLES by a
# build that made them (see cmake/platforms.cmake), or built here first in a
# native build of their own.
include(ExternalProject)

set(QH3_HOST_MAKE_SETTINGS "" CACHE FILEPATH "This machine's qh3_make_settings, to run at build time")
set(QH3_HOST_QH3DAT "" CACHE FILEPATH "This machine's qh3dat, to run at build time")
set(QH3_HOST_MAKE_UNICODE_TABLES "" CACHE FILEPATH
    "This machine's qh3_make_unicode_tables, to run at build time")
add_custom_target(qh3_host_tools)
if(NOT QH3_HOST_MAKE_SETTINGS OR NOT QH3_HOST_QH3DAT OR NOT QH3_HOST_MAKE_UNICODE_TABLES)
    set(host ${PROJECT_BINARY_DIR}/host-tools)
    # make's own, so that the host build shares the jobs of the one it runs in.
    if(CMAKE_GENERATOR MATCHES "Makefiles")
        set(build_host $(MAKE) -C ${host} qh3_make_settings qh3dat qh3_make_unicode_tables)
    else()
        set(build_host ${CMAKE_COMMAND} --build ${host} --target qh3_make_settings qh3dat
                       qh3_make_unicode_tables)
    endif()
    ExternalProject_Add(
        qh3_host_tools_build
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${host}
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DQH3_TESTS=OFF
        BUILD_COMMAND ${build_host}
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS ${host}/description/qh3_make_settings ${host}/tools/qh3dat/qh3dat
                         ${host}/unicode/qh3_make_unicode_tables)
    add_dependencies(qh3_host_tools qh3_host_tools_build)
    set(QH3_HOST_MAKE_SETTINGS ${host}/description/qh3_make_settings)
    set(QH3_HOST_QH3DAT ${host}/tools/qh3dat/qh3dat)
    set(QH3_HOST_MAKE_UNICODE_TABLES ${host}/unicode/qh3_make_unicode_tables)
endif()
# Under the names the build rules use, so that they read the same in every build.
add_executable(qh3_make_settings IMPORTED GLOBAL)
set_target_properties(qh3_make_settings PROPERTIES IMPORTED_LOCATION ${QH3_HOST_MAKE_SETTINGS})
add_executable(qh3dat IMPORTED GLOBAL)
set_target_properties(qh3dat PROPERTIES IMPORTED_LOCATION ${QH3_HOST_QH3DAT})
add_executable(qh3_make_unicode_tables IMPORTED GLOBAL)
set_target_properties(qh3_make_unicode_tables PROPERTIES IMPORTED_LOCATION
                      ${QH3_HOST_MAKE_UNICODE_TABLES})

# CLI11 is headers alone, but Debian's copy sits among this machine's own headers,
# which must not be on another platform's include path: its headers are copied
# apart and found through a package file of our own.
find_path(QH3_CLI11_HEADERS CLI/CLI.hpp PATHS /usr/include /usr/local/include
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(cli11 ${PROJECT_BINARY_DIR}/cli11)
file(COPY ${QH3_CLI11_HEADERS}/CLI DESTINATION ${cli11}/include)
file(WRITE ${cli11}/CLI11Config.cmake
     "if(NOT TARGET CLI11::CLI11)\n"
     "    add_library(CLI11::CLI11 INTERFACE IMPORTED)\n"
     "    set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES\n"
     "                          ${cli11}/include)\n"
     "endif()\n")
set(CLI11_DIR ${cli11} CACHE PATH "CLI11's package file, for another platform" FORCE)

# Every target whose rules run the host tools waits for them to be built.
function(qh3_wait_for_host_tools)
    foreach(target qh3_form_text qh3_unicode)
        if(TARGET ${target})
            add_dependencies(${target} qh3_host_tools)
        endif()
    endforeach()
endfunction()
