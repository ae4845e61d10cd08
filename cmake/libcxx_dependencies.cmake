# The C++ dependencies that Debian ships built against libstdc++ only, built here against libc++. Their sources and
# build products stay under the build folder, so that a clean clone builds them again.

# Unpacks Debian's source package `package` once, with its patches applied, and sets `folder` to it. scripts/setup
# enables the source lists that `apt-get source` needs when it is given the libcxx preset.
function(quar_debian_source package folder)
  set(root "${CMAKE_BINARY_DIR}/_deps/${package}")
  if(NOT EXISTS "${root}/unpacked")
    file(REMOVE_RECURSE "${root}")
    file(MAKE_DIRECTORY "${root}")
    execute_process(COMMAND apt-get source --only-source -qq "${package}"
      WORKING_DIRECTORY "${root}" RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE errors
    )
    if(failed)
      message(FATAL_ERROR "apt-get source ${package} failed, and needs the source lists that "
        "scripts/setup --debian-sources enables.\n${errors}"
      )
    endif()
    file(TOUCH "${root}/unpacked")
  endif()
  file(GLOB unpacked LIST_DIRECTORIES true "${root}/${package}-*")
  set(${folder} "${unpacked}" PARENT_SCOPE)
endfunction()

# GoogleTest from the sources that its package installs, without the warnings that this tree turns into errors.
get_directory_property(tree_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
set(INSTALL_GTEST OFF)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/_deps/googletest" EXCLUDE_FROM_ALL SYSTEM)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${tree_options}")

# fmt needs no library of its own.
find_package(fmt REQUIRED)
add_library(dep::fmt ALIAS fmt::fmt-header-only)

# cpp-httplib: Debian's header declares what its libstdc++ library defines, so take the whole header from the source,
# with the features that Debian's build has.
quar_debian_source(cpp-httplib httplib_source)
find_package(PkgConfig REQUIRED)
pkg_check_modules(brotli REQUIRED IMPORTED_TARGET libbrotlienc libbrotlidec)
add_library(quar_httplib INTERFACE)
target_include_directories(quar_httplib SYSTEM INTERFACE "${httplib_source}")
target_compile_definitions(quar_httplib INTERFACE
  CPPHTTPLIB_OPENSSL_SUPPORT CPPHTTPLIB_ZLIB_SUPPORT CPPHTTPLIB_BROTLI_SUPPORT
)
target_link_libraries(quar_httplib INTERFACE OpenSSL::SSL OpenSSL::Crypto PkgConfig::brotli ZLIB::ZLIB)
add_library(dep::httplib ALIAS quar_httplib)

# Lua and pugixml are linked into the library, which then exports their symbols to the game's code modules; the
# headers of theirs that the library's headers include are installed with those. Their warnings are not ours.
# Lua's C++ build, whose errors unwind C++ frames, is Debian's: its C sources compiled as C++.
quar_debian_source(lua5.4 lua_source)
file(GLOB lua_sources "${lua_source}/src/l*.c")
list(REMOVE_ITEM lua_sources "${lua_source}/src/lua.c" "${lua_source}/src/luac.c")
set_source_files_properties(${lua_sources} PROPERTIES LANGUAGE CXX)
add_library(quar_lua OBJECT ${lua_sources})
target_compile_definitions(quar_lua PRIVATE LUA_COMPAT_5_3 LUA_USE_LINUX)
target_compile_options(quar_lua PRIVATE -w)

quar_debian_source(pugixml pugixml_source)
add_library(quar_pugixml OBJECT "${pugixml_source}/src/pugixml.cpp")
target_compile_options(quar_pugixml PRIVATE -w)

set(QUAR_BUNDLED_INCLUDES "${lua_source}/src" "${pugixml_source}/src")
set(QUAR_BUNDLED_HEADERS "${pugixml_source}/src/pugiconfig.hpp" "${pugixml_source}/src/pugixml.hpp")
foreach(header lauxlib.h lua.h lua.hpp luaconf.h lualib.h)
  list(APPEND QUAR_BUNDLED_HEADERS "${lua_source}/src/${header}")
endforeach()
