set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/lib")

add_compile_options(-Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wnon-virtual-dtor -Werror)

# Paths and meshes must come out the same on every processor, so no fused multiply-add.
add_compile_options(-ffp-contract=off)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 raises these inside std::string and std::vector once it has inlined them into sound code.
  add_compile_options(-Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread -Wno-array-bounds)
endif()

set(QUAR_SANITIZE "" CACHE STRING "What to pass to -fsanitize=")
if(QUAR_SANITIZE)
  add_compile_options(-fsanitize=${QUAR_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer -Og -g1)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=${QUAR_SANITIZE})
endif()
if(QUAR_SANITIZE STREQUAL "thread")
  add_compile_options(-Wno-tsan) # Asio has fences, which this sanitizer warns that it does not model.
endif()

# clang checks the lock rules that the headers state with GUARDED_BY and REQUIRES.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-Wthread-safety)
endif()

# Android's standard library. Everything built here uses it, and so must a game's code module: Quar::quar passes these
# options on. std::stop_token is still experimental in libc++ 19.
option(QUAR_LIBCXX "Build with libc++, and the C++ dependencies from their sources for it" OFF)
set(QUAR_LIBCXX_OPTIONS "")
if(QUAR_LIBCXX)
  set(QUAR_LIBCXX_OPTIONS -stdlib=libc++ -fexperimental-library)
  list(JOIN QUAR_LIBCXX_OPTIONS " " libcxx_flags)
  string(APPEND CMAKE_CXX_FLAGS " ${libcxx_flags}")
  add_link_options("$<$<LINK_LANGUAGE:CXX>:${QUAR_LIBCXX_OPTIONS}>")
endif()
