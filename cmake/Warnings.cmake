# Every target of the project builds with the same warning set; warnings stay at zero.
add_library(sixths_warnings INTERFACE)
target_compile_options(sixths_warnings INTERFACE -Wall -Wextra -Wpedantic)
