# The judge's programs for the other platforms, each built by a toolchain file of
# cmake/toolchains in a build of its own under platforms/, with this build's
# qh3_make_settings, qh3dat and qh3_make_unicode_tables and its contest:
#   cmake -B build -DQH3_PLATFORMS="linux-arm64;windows-x86-64"
# The tests run them there, under qemu and wine. Each puts its kit's templates in
# this build's kit/templates/<platform>/, and the judge-kit target makes each
# platform's kit from them, beside this build's own.
include(ExternalProject)
string(REPLACE ";" ", " known "${QH3_KNOWN_PLATFORMS}")
set(QH3_PLATFORMS "" CACHE STRING "Other platforms to build the judge's programs for: ${known}")
foreach(platform IN LISTS QH3_PLATFORMS)
    if(NOT platform IN_LIST QH3_KNOWN_PLATFORMS)
        message(FATAL_ERROR "QH3_PLATFORMS: no toolchain for '${platform}'; "
                            "the platforms are: ${QH3_KNOWN_PLATFORMS}")
    endif()
    set(dir ${PROJECT_BINARY_DIR}/platforms/${platform})
    # A list inside a list: the options' own separator is passed as |.
    string(REPLACE ";" "|" options "${QH3_CONTEST_OPTIONS}")
    # The compiler flags of the environment (a packager's, such as dpkg-buildflags')
    # are for this machine's compiler and linker: another platform's build starts
    # without them.
    ExternalProject_Add(
        qh3_platform_${platform}
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${dir}
        LIST_SEPARATOR |
        CONFIGURE_COMMAND
            ${CMAKE_COMMAND} -E env --unset=CFLAGS --unset=CXXFLAGS --unset=CPPFLAGS
            --unset=LDFLAGS ${CMAKE_COMMAND} -G ${CMAKE_GENERATOR} -S ${PROJECT_SOURCE_DIR}
            -B ${dir} -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchains/${platform}.cmake
            -DCMAKE_BUILD_TYPE=Release
            -DQH3_WERROR=${QH3_WERROR}
            -DQH3_CONTEST=${QH3_CONTEST_FILE}
            -DQH3_CONTEST_OPTIONS=${options}
            -DQH3_CONTEST_OPTIONS_DIR=${QH3_CONTEST_DIR}
            -DQH3_MAIL=OFF
            -DQH3_HOST_MAKE_SETTINGS=$<TARGET_FILE:qh3_make_settings>
            -DQH3_HOST_QH3DAT=$<TARGET_FILE:qh3dat>
            -DQH3_HOST_MAKE_UNICODE_TABLES=$<TARGET_FILE:qh3_make_unicode_tables>
            -DQH3_KIT_TEMPLATE_OUTPUT=${QH3_KIT_TEMPLATE_OUTPUT}
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        # The configure step alone: a test builds one target of the platform's build.
        STEP_TARGETS configure
        DEPENDS qh3_make_settings qh3dat qh3_make_unicode_tables)
    set(QH3_PLATFORM_DIR_${platform} ${dir})
    # What runs the platform's programs here, for the tests: QH3_EMULATOR_<platform>.
    if(platform STREQUAL "linux-arm64")
        find_program(QH3_EMULATOR_${platform} qemu-aarch64-static REQUIRED)
    endif()

    if(TARGET judge-kit)
        add_dependencies(judge-kit qh3_platform_${platform})
    endif()
endforeach()
