# Shared build rules: warnings, sanitizers, and the three kinds of test targets.

set(KAVO_WARNINGS -Wall -Wextra)
set(KAVO_ONLY_LABEL "" CACHE STRING "Build only the test binaries with this label")
if(KAVO_WERROR)
  list(APPEND KAVO_WARNINGS -Werror)
endif()

if(KAVO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KAVO_FUZZ needs clang (libFuzzer)")
  endif()
  # Instrument everything for coverage and memory errors; only the fuzz
  # executables link the libFuzzer driver.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -g -O1)
  add_link_options(-fsanitize=address,undefined)
elseif(KAVO_SANITIZE)
  add_compile_options(-fsanitize=${KAVO_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all -g -O1)
  add_link_options(-fsanitize=${KAVO_SANITIZE})
endif()

# The targets "kavo_test_binaries" (every GoogleTest binary defined, with the programs
# they start) and "kavo_fuzzers" (every fuzz target), made once all folders are read:
# the sanitizer and fuzz builds of the test script build only what they run.
function(kavo_make_group_targets)
  get_property(tests GLOBAL PROPERTY KAVO_TEST_BINARIES)
  add_custom_target(kavo_test_binaries)
  if(tests)
    add_dependencies(kavo_test_binaries ${tests})
  endif()
  get_property(fuzzers GLOBAL PROPERTY KAVO_FUZZERS)
  add_custom_target(kavo_fuzzers)
  if(fuzzers)
    add_dependencies(kavo_fuzzers ${fuzzers})
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kavo_make_group_targets)

# kavo_add_library(<name> SOURCES ... [DEPS ...])
# A layer library, defined in src/<layer>/. Its headers are included as
# "<layer>/<file>.h". A library exposes only its own folder: its include path is a
# folder of the build tree holding one link, <layer> -> src/<layer>, so a library sees
# the headers of exactly the layers it links and an include against the arrows fails
# to build.
function(kavo_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  file(RELATIVE_PATH layer ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(exposed ${CMAKE_BINARY_DIR}/include/${layer})
  file(MAKE_DIRECTORY ${exposed})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${exposed}/${layer} SYMBOLIC)
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${exposed})
  target_compile_options(${name} PRIVATE ${KAVO_WARNINGS})
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
endfunction()

# kavo_add_gtest(<name> SOURCES ... [DEPS ...] [LABELS ...] [TIMEOUT seconds] [COST n]
#                [FIXTURES ...])
# One GoogleTest binary; each test case becomes a ctest test (of at most TIMEOUT
# seconds, default 120). The label "threaded" marks binaries that the test script
# also runs under ThreadSanitizer. COST marks cases that run long: a parallel ctest
# starts them first, so that they do not run alone at its end (ctest learns the costs
# of a folder's tests only after a first run). FIXTURES names ctest fixtures every case
# needs (FIXTURES_REQUIRED: ctest runs their setup first, even for a chosen few cases).
function(kavo_add_gtest name)
  if(NOT KAVO_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "TIMEOUT;COST" "SOURCES;DEPS;LABELS;FIXTURES" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  # A sanitizer build that runs only one label (ThreadSanitizer: "threaded")
  # builds only the binaries that carry it.
  if(KAVO_ONLY_LABEL AND NOT KAVO_ONLY_LABEL IN_LIST A_LABELS)
    return()
  endif()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(${name} ${A_SOURCES})
  set_property(GLOBAL APPEND PROPERTY KAVO_TEST_BINARIES ${name})
  target_compile_options(${name} PRIVATE ${KAVO_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    KAVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KAVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(labels ${A_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  set(cost)
  if(A_COST)
    set(cost COST ${A_COST})
  endif()
  set(fixtures)
  if(A_FIXTURES)
    set(fixtures FIXTURES_REQUIRED "${A_FIXTURES}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" TIMEOUT ${A_TIMEOUT} ${cost} ${fixtures})
endfunction()

# kavo_add_fuzzer(<name> SOURCE <file> [DEPS ...])
# A libFuzzer target; built only with KAVO_FUZZ. The test script runs every
# target listed in fuzzers.txt of the build folder for a fixed time.
function(kavo_add_fuzzer name)
  if(NOT KAVO_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "SOURCE" "DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCE})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  # All fuzzers sit at the top of the build folder, where the test script runs them.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  set_property(GLOBAL APPEND PROPERTY KAVO_FUZZERS ${name})
  get_property(all GLOBAL PROPERTY KAVO_FUZZERS)
  list(JOIN all "\n" text)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzzers.txt "${text}\n")
endfunction()

# kavo_add_benchmark(<name> SOURCES ... [DEPS ...])
function(kavo_add_benchmark name)
  if(NOT KAVO_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark_main)
endfunction()
