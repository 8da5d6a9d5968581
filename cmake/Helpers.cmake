include(GoogleTest)

# Leak checking stays on for our own code in the sanitizer build; programs that open a GL context
# run without it, because Mesa and X keep allocations alive past exit on purpose.
set(ENG_GL_TEST_ENV "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")

# eng_test(NAME src... LIBS lib... [GL]): a GoogleTest executable whose tests CTest lists one by
# one. GL marks a suite that draws with a real GL context.
function(eng_test name)
  cmake_parse_arguments(T "GL" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(T_GL)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120
      PROPERTIES LABELS ${name} ENVIRONMENT "${ENG_GL_TEST_ENV}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES LABELS ${name})
  endif()
endfunction()

# eng_bench(NAME src... LIBS lib...): a Google Benchmark executable under build/<preset>/bench.
function(eng_bench name)
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  add_executable(${name} ${B_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
