# All dependencies come from Debian 12 packages (scripts/install-deps.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(fmt REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL 3 REQUIRED)
# Screenshots are written (and read back by tests) with libpng itself.
find_package(PNG REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
# fmt's compiled part is built here (FmtLibrary.cpp: fmt/format.h and fmt/ranges.h need nothing else)
# rather than linked from libfmt.so, which would bring the shared libstdc++ back into the game.
add_library(sixths_fmt STATIC ${CMAKE_CURRENT_LIST_DIR}/FmtLibrary.cpp)
target_include_directories(sixths_fmt SYSTEM PUBLIC $<TARGET_PROPERTY:fmt::fmt,INTERFACE_INCLUDE_DIRECTORIES>)
if(SIXTHS_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(SIXTHS_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Adds a static library made of every source file under the calling directory.
function(sixths_layer name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A layer with no sources yet still links: give it one empty translation unit.
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp "")
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE sixths_warnings)
endfunction()

# The layers from the bottom up. A static library hands the linker only the object files that
# something references, so a file that just registers a class for look-ups by name (a
# TypeRegistration) would be left out. An executable that links layer `top` therefore takes every
# object file of that layer and of the layers below it, and each class is findable in every binary.
set(SIXTHS_LAYERS sixths_platform sixths_kit sixths_game sixths_app sixths_sim)
function(sixths_keep_registrations target top)
  list(FIND SIXTHS_LAYERS ${top} last)
  if(last LESS 0)
    message(FATAL_ERROR "sixths_keep_registrations: ${top} is not a layer (${SIXTHS_LAYERS})")
  endif()
  foreach(index RANGE ${last})
    list(GET SIXTHS_LAYERS ${index} layer)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${layer}>)
  endforeach()
endfunction()
