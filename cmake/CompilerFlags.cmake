# Compiler settings shared by every target.
#
# The flow model relies on x87 extended arithmetic for its intermediates and on
# IEEE semantics throughout: never -ffast-math, and no fused multiply-adds that
# would change the rounding of the double parts.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

add_compile_options(-ffp-contract=off -fno-fast-math)

# Position-independent code everywhere: the desktop program's study module
# is a shared object that holds the core layers it needs. No code here relies
# on one definition standing in for another at load time, so the compiler
# may inline and bind calls within a library as it would in a program.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fno-semantic-interposition)

add_library(morvane_warnings INTERFACE)
target_compile_options(morvane_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
