# Refuses includes that point up the layer order, and the system libraries that only the platform may
# use, anywhere else. The build runs it over the source tree (a failure fails the build); tests run it
# over small trees with known violations.
#
#   cmake -DROOT=<source tree> [-DSTAMP=<file touched on success>] -P cmake/CheckLayers.cmake
#
# Levels from the bottom. A folder may include its own files and those of any lower level, never a
# folder of its own level or above. A file belongs to the longest folder below that holds it.
set(LAYER_LEVELS
  "platform/engine"
  "platform/crypto platform/process platform/net platform/graphics"
  "platform/ui"
  "platform/render"
  "platform/sdk"
  "kit/core"
  "kit tools/devserver"
  "game"
  "app"
  "sim")
# Headers of libraries that only platform/ may include.
set(PLATFORM_ONLY_HEADERS "^(SDL[^/]*/|SDL[^/]*\\.h$|curl/|sqlite3\\.h$|openssl/)")

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "CheckLayers: pass -DROOT=<source tree>")
endif()

# Folder -> level, and the folders longest first so that kit/core wins over kit.
set(folders "")
set(level 0)
foreach(line IN LISTS LAYER_LEVELS)
  separate_arguments(names UNIX_COMMAND "${line}")
  foreach(folder IN LISTS names)
    set(level_of_${folder} ${level})
    list(APPEND folders ${folder})
  endforeach()
  math(EXPR level "${level} + 1")
endforeach()
list(SORT folders COMPARE STRING ORDER DESCENDING)

# Sets `out` to the folder that holds `path` (relative to ROOT), or to "" outside every layer.
function(layer_of path out)
  foreach(folder IN LISTS folders)
    string(LENGTH "${folder}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL "${folder}/")
      set(${out} ${folder} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

set(globs "")
foreach(top platform kit game app sim tools)
  list(APPEND globs "${ROOT}/${top}/*.h" "${ROOT}/${top}/*.cpp")
endforeach()
file(GLOB_RECURSE sources RELATIVE "${ROOT}" ${globs})
list(SORT sources)

set(violations "")
foreach(source IN LISTS sources)
  layer_of("${source}" own)
  if(own STREQUAL "")
    continue()
  endif()
  set(own_level ${level_of_${own}})
  file(STRINGS "${ROOT}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(target "${CMAKE_MATCH_1}")
      layer_of("${target}" other)
      if(other STREQUAL "" OR other STREQUAL own)
        continue()
      endif()
      if(NOT level_of_${other} LESS own_level)
        list(APPEND violations "${source}: ${own} may not include \"${target}\" (${other} is not below it)")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      set(target "${CMAKE_MATCH_1}")
      if(target MATCHES "${PLATFORM_ONLY_HEADERS}" AND NOT own MATCHES "^platform/")
        list(APPEND violations "${source}: <${target}> is used only under platform/")
      endif()
    endif()
  endforeach()
endforeach()

if(violations)
  foreach(violation IN LISTS violations)
    message(NOTICE "layer check: ${violation}")
  endforeach()
  list(LENGTH violations count)
  message(FATAL_ERROR "layer check: ${count} include(s) against the layer order (cmake/CheckLayers.cmake)")
endif()
if(DEFINED STAMP)
  file(TOUCH "${STAMP}")
endif()
