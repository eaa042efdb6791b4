# The exact reference conversions, shared by the differential tests and the
# fuzz targets (which may be configured without the test suite).
include_guard(GLOBAL)
add_library(morvane_exact STATIC
  ${CMAKE_CURRENT_LIST_DIR}/BigUInt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExactDecimal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExactNumberText.cpp)
target_include_directories(morvane_exact PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_features(morvane_exact PUBLIC cxx_std_20)
target_link_libraries(morvane_exact PRIVATE morvane_warnings)
