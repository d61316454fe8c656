# The judge's programs for 64-bit ARM Linux, with Debian's cross GCC, linked
# statically so that they run on any arm64 Linux whatever its C library.
#   cmake -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/linux-arm64.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QH3_PLATFORM linux-arm64)

set(triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Where Debian's packages of that architecture (libutf8proc-dev:arm64) put their
# libraries.
set(QH3_MULTIARCH ${triple})
# So that a test or a custom command can run what was built here.
find_program(QH3_QEMU qemu-aarch64-static)
if(QH3_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QH3_QEMU})
endif()
