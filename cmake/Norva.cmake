# norva_library(NAME SOURCES... [DEPS libs...]): one static library per folder.
function(norva_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  # Position-independent for the module's library, but never interposed: calls within a file may
  # be inlined.
  target_compile_options(${name} PRIVATE -fno-semantic-interposition)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform)
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# norva_test(NAME SOURCES... [DEPS libs...]): a GoogleTest executable registered with ctest, on the
# programs' C++ heap (rtl/Heap.h) as the host program is.
function(norva_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} norva_heap GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# norva_bench(NAME SOURCES... [DEPS libs...] [SMOKE regex]): a Google Benchmark executable, on the
# programs' C++ heap. ctest runs it once for a moment as bench_smoke_NAME (the benchmarks the SMOKE
# regex names, every one when it is not given, each at its shortest), so that a benchmark that
# breaks, stops with an error or is no longer found fails the tests; the timed runs are ./dev bench's.
function(norva_bench name)
  cmake_parse_arguments(ARG "" "SMOKE" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} norva_heap benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform)
  set_property(GLOBAL APPEND PROPERTY NORVA_BENCHMARKS ${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  if(NOT ARG_SMOKE)
    set(ARG_SMOKE ".")
  endif()
  add_test(NAME bench_smoke_${name}
           COMMAND ${name} --benchmark_filter=${ARG_SMOKE} --benchmark_min_time=0.001
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(bench_smoke_${name} PROPERTIES LABELS bench_smoke TIMEOUT 600
    FAIL_REGULAR_EXPRESSION "ERROR OCCURRED;Failed to match any benchmarks")
endfunction()

# norva_embed_sql(VAR FILES files... DELIMITER d [INDENT n]): sets VAR to one C++ initializer per SQL
# file, in file-name order: {"name.sql", R"d(text)d"}, each on its own line, indented n blanks (2).
# Usable from a -P script as well.
function(norva_embed_sql var)
  cmake_parse_arguments(ARG "" "DELIMITER;INDENT" "FILES" ${ARGN})
  if(NOT ARG_INDENT)
    set(ARG_INDENT 2)
  endif()
  string(REPEAT " " ${ARG_INDENT} pad)
  set(files ${ARG_FILES})
  list(SORT files)
  set(out "")
  foreach(file IN LISTS files)
    file(READ ${file} text)
    get_filename_component(name ${file} NAME)
    string(FIND "${text}" ")${ARG_DELIMITER}\"" clash)
    if(NOT clash EQUAL -1)
      message(FATAL_ERROR "${file} holds the raw-string delimiter ${ARG_DELIMITER}")
    endif()
    string(APPEND out "${pad}{\"${name}\", R\"${ARG_DELIMITER}(${text})${ARG_DELIMITER}\"},\n")
  endforeach()
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

# Shared libraries of our own that the module opens at their first use (rtl::LazyLibrary), all in
# one folder beside the module library; the build tree's copy is found from any program of it.
set(NORVA_LAZY_LIBRARY_DIR ${CMAKE_BINARY_DIR}/host)

# norva_lazy_library(NAME SOURCES... [DEPS libs...] FOR static-library): libNAME.so, exporting only
# what its sources mark visible; built before the static library that opens it.
function(norva_lazy_library name)
  cmake_parse_arguments(ARG "" "FOR" "SOURCES;DEPS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform)
  if(ARG_DEPS)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX "lib"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${NORVA_LAZY_LIBRARY_DIR})
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  add_dependencies(${ARG_FOR} ${name})
endfunction()
