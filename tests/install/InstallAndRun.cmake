# Installs the build into a fresh prefix and runs the installed game from another directory, with a
# marker key added to the installed settings: the game's complaint about that key, naming the
# installed file, shows that it read the installed tree and not the source tree.
#   cmake -DBUILD_DIR=<build tree> -DWORK=<scratch folder> -P InstallAndRun.cmake
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${errors}")
endif()
foreach(file bin/sixths share/sixths/config/settings.json share/sixths/config/remote_config.json
             share/applications/sixths.desktop share/icons/hicolor/scalable/apps/sixths.svg)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

set(settings ${prefix}/share/sixths/config/settings.json)
file(READ ${settings} text)
string(REGEX REPLACE "^{" "{\"installMarker\": 1," text "${text}")
file(WRITE ${settings} "${text}")

file(MAKE_DIRECTORY ${WORK}/elsewhere ${WORK}/data)
execute_process(COMMAND ${prefix}/bin/sixths --headless --seconds 2 --data-dir ${WORK}/data
                WORKING_DIRECTORY ${WORK}/elsewhere
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed game failed (${status}):\n${output}")
endif()
if(NOT output MATCHES "share/sixths/config/settings.json: unknown key 'installMarker'")
  message(FATAL_ERROR "the installed game did not read the installed settings:\n${output}")
endif()
file(REMOVE_RECURSE ${WORK})
