# GoogleTest: the host's packaged build, or, when cross-compiling for
# Windows, built from Debian's googletest sources.
if(LARKVAULT_WINDOWS)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# lv_add_test(name SOURCES ... LIBS ... [PROPERTIES ...]): one GoogleTest
# executable, its cases registered with ctest (PROPERTIES go to each case, e.g.
# RESOURCE_LOCK for cases that share a system-wide resource). Test data is
# found through LV_TESTDATA_DIR.
function(lv_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  # The unit tests are also a target of their own (`unit_tests`), so that a
  # build that runs only them builds nothing else.
  if(CMAKE_CURRENT_SOURCE_DIR MATCHES "/tests/unit(/|$)")
    set_property(GLOBAL APPEND PROPERTY LV_UNIT_TEST_TARGETS ${name})
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main lv_warnings)
  target_compile_definitions(${name} PRIVATE LV_TESTDATA_DIR="${LARKVAULT_TESTDATA_DIR}")
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  lv_ship_runtime_dlls(${name})
  if(T_PROPERTIES)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${T_PROPERTIES})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
