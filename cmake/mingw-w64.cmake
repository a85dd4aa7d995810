# Cross-building the Windows program (x86-64) on Debian with MinGW-w64:
#   cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# Needs the Debian packages g++-mingw-w64-x86-64-posix (compilers with posix threads, binutils
# and windres), libz-mingw-w64-dev (zlib for the target) and libboost-dev (Boost's headers, which
# serve every target because the parts used are header-only).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LEXORA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LEXORA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LEXORA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${LEXORA_MINGW_TRIPLE}-windres)

# Libraries and headers of the target come from the MinGW tree only; programs run on the host.
set(CMAKE_FIND_ROOT_PATH /usr/${LEXORA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The program is linked fully static, so take zlib's archive, not its import library.
set(ZLIB_USE_STATIC_LIBS ON)

# Boost is header-only here and its headers live with the host's (/usr/include/boost). Putting
# the host's whole include folder on the target's search path would let glibc's headers shadow
# MinGW's, so only the "boost" folder is exposed, through a link in a folder of the build tree,
# and FindBoost is pointed at that folder.
set(LEXORA_HOST_BOOST_HEADERS /usr/include/boost
    CACHE PATH "The host's Boost header folder (the one holding version.hpp)")
set(LEXORA_MINGW_BOOST_ROOT ${CMAKE_BINARY_DIR}/mingw-boost-include)
if(NOT EXISTS ${LEXORA_MINGW_BOOST_ROOT}/boost/version.hpp)
  if(NOT EXISTS ${LEXORA_HOST_BOOST_HEADERS}/version.hpp)
    message(FATAL_ERROR "Boost headers not found in ${LEXORA_HOST_BOOST_HEADERS}: "
                        "install libboost-dev or set LEXORA_HOST_BOOST_HEADERS")
  endif()
  file(MAKE_DIRECTORY ${LEXORA_MINGW_BOOST_ROOT})
  file(CREATE_LINK ${LEXORA_HOST_BOOST_HEADERS} ${LEXORA_MINGW_BOOST_ROOT}/boost SYMBOLIC)
endif()
set(Boost_INCLUDE_DIR ${LEXORA_MINGW_BOOST_ROOT} CACHE PATH "Boost headers for the target")
set(Boost_NO_BOOST_CMAKE ON)
set(Boost_NO_SYSTEM_PATHS ON)
