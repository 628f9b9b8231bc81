# Cross-building the core, wurlo-cli and their tests for 64-bit Windows with
# Debian's MinGW-w64 compilers (g++-mingw-w64-x86-64-posix: the POSIX thread
# model, which std::thread and std::mutex need). The programs are linked
# statically, so they run without any DLL beside them (under Wine too).
#
# WURLO_WINDOWS_PREFIX names the folder that scripts/windows-deps filled with
# GoogleTest, SQLite, libxlsxwriter and the xxHash header built for Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

set(WURLO_WINDOWS_PREFIX "$ENV{WURLO_WINDOWS_PREFIX}" CACHE PATH
    "Folder with the Windows builds of GoogleTest, SQLite, libxlsxwriter and xxHash")
set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${WURLO_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Debian's MinGW zlib comes as a static library and as a DLL's import
# library, which CMake prefers and which would need zlib1.dll beside the
# program: the static one, also where the workbook library's pkg-config
# file asks for "-lz" (src/table).
set(ZLIB_LIBRARY /usr/${triple}/lib/libz.a CACHE FILEPATH "zlib for Windows")
set(ZLIB_INCLUDE_DIR /usr/${triple}/include CACHE PATH "zlib headers for Windows")
set(pkgcfg_lib_XLSXWRITER_z /usr/${triple}/lib/libz.a CACHE FILEPATH "zlib for the workbook library")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# The Windows libraries' pkg-config files, never the build machine's.
if(WURLO_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} "${WURLO_WINDOWS_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
# Test programs (and GoogleTest's discovery of their tests) run under Wine;
# scripts/wine-run gives them a prefix of their own in the build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run;${CMAKE_BINARY_DIR}/wine")
