# Every target of the project builds with the same warning set; warnings stay at zero.
add_library(sixths_warnings INTERFACE)
target_compile_options(sixths_warnings INTERFACE -Wall -Wextra -Wpedantic)
# GCC 12 at -O3 reports overlapping copies inside std::string's operator+ that cannot happen (a
# known false positive of that release); the check stays on for every other compiler.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(sixths_warnings INTERFACE -Wno-restrict)
endif()
