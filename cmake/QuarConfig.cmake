# The package of an installed Quar: the target Quar::quar, and the packages that its headers include.
include(CMakeFindDependencyMacro)
find_dependency(glm)
find_dependency(pugixml)
find_dependency(Threads)
find_dependency(ZLIB)

# Lua has no CMake package. Its C++ build, whose errors unwind C++ frames, comes through pkg-config; the variables that
# begin with lua_ are pkg-config's.
if(NOT TARGET PkgConfig::lua)
  find_dependency(PkgConfig)
  pkg_check_modules(lua QUIET IMPORTED_TARGET lua5.4-c++)
  if(NOT lua_FOUND)
    set(Quar_FOUND FALSE)
    set(Quar_NOT_FOUND_MESSAGE "Quar needs the C++ build of Lua 5.4, which pkg-config calls lua5.4-c++")
    return()
  endif()
endif()

include("${CMAKE_CURRENT_LIST_DIR}/QuarTargets.cmake")
