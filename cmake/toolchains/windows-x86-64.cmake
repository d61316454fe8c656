# The judge's programs for 64-bit Windows, with Debian's MinGW-w64 (its POSIX
# threads flavour, which std::thread and friends need), linked statically so that
# the .exe runs on any Windows 10 or later with nothing installed beside it.
#   cmake -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/windows-x86-64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QH3_PLATFORM windows-x86-64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Without the link's time in the header (and so in its checksum), the same sources
# make the same program: its kits, byte for byte, from any build of them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
# MinGW's own printf family, which knows C99's formats (%zu, %lld) as the checks
# of -Wformat expect; Microsoft's older one does not.
set(CMAKE_C_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")
set(CMAKE_CXX_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")
# So that a test or a custom command can run what was built here.
find_program(QH3_WINE wine)
if(QH3_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QH3_WINE})
endif()
