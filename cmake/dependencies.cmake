# scripts/setup installs all of these. fmt and cpp-httplib are used as dep::fmt and dep::httplib, since the libcxx
# preset takes them from elsewhere.
if(QUAR_LIBCXX)
  include(cmake/libcxx_dependencies.cmake)
else()
  find_package(fmt REQUIRED)
  find_package(GTest REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(httplib REQUIRED IMPORTED_TARGET cpp-httplib)
  add_library(dep::fmt ALIAS fmt::fmt)
  add_library(dep::httplib ALIAS PkgConfig::httplib)
endif()
find_package(CLI11 REQUIRED)
find_package(CURL REQUIRED)
find_package(glm REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(pugixml REQUIRED)
find_package(Threads REQUIRED)
find_package(utf8cpp REQUIRED)
find_package(ZLIB REQUIRED)

find_package(PkgConfig REQUIRED)
pkg_check_modules(icu REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(lua REQUIRED IMPORTED_TARGET lua5.4-c++) # The C++ build: Lua errors unwind C++ frames.
pkg_check_modules(pcre2 REQUIRED IMPORTED_TARGET libpcre2-16)
pkg_check_modules(stb REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(zip REQUIRED IMPORTED_TARGET libzip) # Its own CMake package is broken on Debian.
