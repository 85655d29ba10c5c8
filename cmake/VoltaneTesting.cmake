# Every `*_test.cpp` in a tests folder becomes its own GoogleTest program, registered with CTest
# under the given label, so each area's tests build and fail on their own. A program named
# `*_slow_test.cpp` also carries the label "slow", which the sanitizer run leaves out.
#
# Two aggregate targets let a build make exactly the programs its test run executes:
# `unit_tests` every test program, `quick_unit_tests` all but the slow ones.
include_guard(GLOBAL)

function(voltane_add_tests label)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  if(NOT VOLTANE_TESTS)
    return()
  endif()
  include(GoogleTest)
  if(NOT TARGET unit_tests)
    add_custom_target(unit_tests)
    add_custom_target(quick_unit_tests)
  endif()
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
  if(support_sources)
    add_library(${label}_test_support STATIC ${support_sources})
    target_include_directories(${label}_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_link_libraries(${label}_test_support PUBLIC ${ARG_LIBS} GTest::gtest)
  endif()
  foreach(source ${test_sources})
    get_filename_component(name ${source} NAME_WE)
    set(target ${label}_${name})
    add_executable(${target} ${source})
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    if(support_sources)
      target_link_libraries(${target} PRIVATE ${label}_test_support)
    endif()
    target_compile_definitions(${target} PRIVATE
      VOLTANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      VOLTANE_BINARY_DIR="${PROJECT_BINARY_DIR}")
    add_dependencies(unit_tests ${target})
    if(name MATCHES "_slow_test$")
      # Registered as one test: discovery cannot hand a list of labels to every case.
      add_test(NAME ${target} COMMAND ${target})
      set_tests_properties(${target} PROPERTIES LABELS "${label};slow")
    else()
      add_dependencies(quick_unit_tests ${target})
      gtest_discover_tests(${target} PROPERTIES LABELS ${label} DISCOVERY_TIMEOUT 60)
    endif()
  endforeach()
endfunction()
