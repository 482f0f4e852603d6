include(GoogleTest)

# The executables of tests labelled `threads`, which scripts/test also runs under ThreadSanitizer.
if(NOT TARGET quorin_threaded_tests)
  add_custom_target(quorin_threaded_tests)
endif()

# quorin_add_gtest(<name> SOURCES ... [LIBS ...] [LABELS ...] [ENV ...] [TIMEOUT s])
# One GoogleTest executable; each test case becomes its own CTest test so that ctest -j spreads them.
function(quorin_add_gtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    QUORIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUORIN_REALDATA_DIR="${PROJECT_SOURCE_DIR}/../shared/realdata"
    QUORIN_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_LIST ${name}_TESTS)
  if("threads" IN_LIST ARG_LABELS)
    add_dependencies(quorin_threaded_tests ${name})
  endif()

  # Properties with list values do not survive the discovery step, so a second include file,
  # read by ctest after the discovered tests, sets them on every test of this executable.
  set(props "TIMEOUT ${ARG_TIMEOUT}")
  if(ARG_LABELS)
    string(APPEND props " LABELS [==[${ARG_LABELS}]==]")
  endif()
  if(ARG_ENV)
    string(APPEND props " ENVIRONMENT [==[${ARG_ENV}]==]")
  endif()
  set(props_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${props_file} "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ${props})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props_file})
endfunction()
