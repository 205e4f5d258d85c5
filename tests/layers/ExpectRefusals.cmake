# Runs the layer check over a small tree and compares the whole list of refusals it prints, and its
# exit status, with what the tree holds.
#   cmake -DCHECK=<CheckLayers.cmake> -DTREE=<dir> -DEXPECTED=<file, one refusal a line> -P ExpectRefusals.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${TREE} -P ${CHECK}
                RESULT_VARIABLE status ERROR_VARIABLE output OUTPUT_VARIABLE output_out)
string(REGEX MATCHALL "layer check: [^\n]+" printed "${output}")
list(FILTER printed EXCLUDE REGEX "include\\(s\\) against the layer order")
file(STRINGS ${EXPECTED} wanted)
list(TRANSFORM wanted PREPEND "layer check: ")
if(NOT printed STREQUAL wanted)
  list(JOIN printed "\n  " got)
  list(JOIN wanted "\n  " want)
  message(FATAL_ERROR "refusals differ\nwanted:\n  ${want}\ngot:\n  ${got}")
endif()
if(wanted AND status EQUAL 0)
  message(FATAL_ERROR "the check printed its refusals but succeeded; the build would go on")
endif()
if(NOT wanted AND NOT status EQUAL 0)
  message(FATAL_ERROR "the check failed on a tree without refusals:\n${output}")
endif()
