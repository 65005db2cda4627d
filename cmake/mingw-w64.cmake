# Cross-build for 64-bit Windows with Debian's MinGW-w64 (the posix thread model, for std::thread).
#   cmake -S . -B build-mingw -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# Builds the core, kelmora-cli, kelmora-drive, vdxres, the desktop program on the Win32 backend of
# the window layer, and the unit, e2e and window tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KELMORA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KELMORA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELMORA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KELMORA_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KELMORA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs run where no MinGW runtime is installed (and under wine without DLL hunting).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# A Qt 6 kit for MinGW given as -DCMAKE_PREFIX_PATH=<kit> (with -DQT_HOST_PATH=<a Qt 6 of the same
# version for this machine>, for moc and uic) is searched as a root of its own.
if(CMAKE_PREFIX_PATH)
    list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
endif()

# Tests are started by wine from ctest or the test script.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# Debian has no Qt for MinGW: the desktop program is built on the Win32 API unless a Qt 6 kit is
# given (then -DKELMORA_GUI_BACKEND=qt picks it). Benchmarks and fuzzers need what Debian has only
# for Linux.
set(KELMORA_GUI ON CACHE BOOL "Build the desktop program and its window tests")
set(KELMORA_BENCH OFF CACHE BOOL "" FORCE)
set(KELMORA_FUZZ OFF CACHE BOOL "" FORCE)
