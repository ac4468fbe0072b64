# Build helpers: one static library per source directory, test executables
# grouped by directory and label, one benchmark executable per file.

set(TEMBREL_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Wunused -Woverloaded-virtual -Wdouble-promotion
    -Wformat=2 -Wimplicit-fallthrough)

function(tembrel_apply_options target)
  target_compile_options(${target} PRIVATE ${TEMBREL_WARNINGS})
  if(TEMBREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(TEMBREL_SANITIZE)
  add_compile_options(-fsanitize=${TEMBREL_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${TEMBREL_SANITIZE})
endif()

# libFuzzer needs clang. The libraries the fuzz targets link (those without
# Qt) are built with the fuzzer's coverage instrumentation so that the fuzz
# targets can steer into library code; the rest, tests included, are not, as it
# doubles their compile time.
set(TEMBREL_FUZZING OFF)
if(TEMBREL_FUZZ)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(TEMBREL_FUZZING ON)
  else()
    message(WARNING "TEMBREL_FUZZ needs clang (use the fuzz preset); no fuzz targets are built")
  endif()
endif()

set_property(GLOBAL PROPERTY TEMBREL_LIBRARIES "")

# The headers (Qt's, the standard library's, GoogleTest's) cost most of the
# compile time of a file; the compiler parses them once per group of files
# instead of once per file (beside these groups, a precompiled header per
# target costs clang more than it saves). X11's macros (Bool, Status, None)
# break the headers of the files after them in a group: a file that includes
# them builds alone.
# A file's diagnostic pragmas (those for PipeWire's C macros) end with it.
function(tembrel_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8
    UNITY_BUILD_CODE_BEFORE_INCLUDE "#pragma GCC diagnostic push"
    UNITY_BUILD_CODE_AFTER_INCLUDE "#pragma GCC diagnostic pop")
  get_target_property(sources ${target} SOURCES)
  foreach(src IN LISTS sources)
    if(src MATCHES "\\.cpp$")
      file(STRINGS ${src} x11 REGEX "#include [<\"](X11/|.*XTestInput\\.h|.*TrayDesktop\\.h)")
      if(x11)
        set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()

# tembrel_library(<name> <dir> [QT] [PARTS subdirs...] [DEPS targets...])
# QT runs Qt's moc and resource compiler on the library (and on its tests).
# PARTS are folders of <dir> that build into the same library (one library
# split into folders by concern). A main.cpp in <dir> is the program's entry
# point, not part of the library.
function(tembrel_library name dir)
  cmake_parse_arguments(ARG "QT" "" "PARTS;DEPS" ${ARGN})
  set(globs ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.qrc)
  foreach(part IN LISTS ARG_PARTS)
    list(APPEND globs ${CMAKE_SOURCE_DIR}/${dir}/${part}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    tembrel_apply_options(${name})
    if(TEMBREL_FUZZING AND NOT ARG_QT)
      target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
    tembrel_unity(${name})
    if(ARG_QT)
      set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
      # Qt's emit/signals/slots macros would clash with the reactive layer's names.
      target_compile_definitions(${name} PUBLIC QT_NO_KEYWORDS)
    endif()
    set_target_properties(${name} PROPERTIES TEMBREL_QT "${ARG_QT}")
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY TEMBREL_LIBRARIES ${name})
endfunction()

# Tests live in tests/<dir>/ and link the library built from <dir>.
# The file name picks the CTest label:
#   *_concurrency_test.cpp -> concurrency (also run under ThreadSanitizer)
#   *_integration_test.cpp -> integration
#   *_gui_test.cpp         -> gui
#   *_pipewire_test.cpp    -> pipewire
#   other *_test.cpp       -> unit
# Test labels; a file named *_<label>_test.cpp gets <label>, any other *_test.cpp unit.
set(TEMBREL_TEST_LABELS unit concurrency integration gui pipewire)

function(tembrel_tests)
  # The allocation trap replaces the global operator new; benchmarks count with it too.
  add_library(allocation_trap STATIC ${CMAKE_SOURCE_DIR}/tests/support/AllocationTrap.cpp)
  target_include_directories(allocation_trap PUBLIC ${CMAKE_SOURCE_DIR}/tests)
  tembrel_apply_options(allocation_trap)

  file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
  list(FILTER support_sources EXCLUDE REGEX "AllocationTrap\\.cpp$")
  if(support_sources)
    add_library(test_support STATIC ${support_sources})
    set(scope PUBLIC)
    tembrel_apply_options(test_support)
  else()
    add_library(test_support INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(test_support ${scope} ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(test_support ${scope} allocation_trap GTest::gtest GTest::gmock platform_core)

  include(GoogleTest)
  file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
  set(groups "")
  foreach(src IN LISTS test_sources)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${src})
    get_filename_component(dir ${rel} DIRECTORY)
    set(label unit)
    foreach(kind IN LISTS TEMBREL_TEST_LABELS)
      if(src MATCHES "_${kind}_test\\.cpp$")
        set(label ${kind})
      endif()
    endforeach()
    string(REPLACE "/" "_" key "${dir}")
    set(group "${key}__${label}")
    list(APPEND groups ${group})
    list(APPEND "sources_${group}" ${src})
    set("dir_${group}" ${key})
    set("label_${group}" ${label})
  endforeach()
  list(REMOVE_DUPLICATES groups)

  # <label>_tests per label; all_tests builds every test executable (the
  # sanitizer builds use it, so a new label is covered there too).
  add_custom_target(all_tests)
  foreach(label IN LISTS TEMBREL_TEST_LABELS)
    add_custom_target(${label}_tests)
    add_dependencies(all_tests ${label}_tests)
  endforeach()

  foreach(group IN LISTS groups)
    set(label ${label_${group}})
    set(lib ${dir_${group}})
    set(exe test_${lib}_${label})
    # ThreadSanitizer cannot see the synchronisation inside Qt, which is not
    # built with it, and reports its hand-overs between threads as races; the
    # tests of Qt libraries are left out of that build, and so are the tests of
    # no one library, which link every library, the Qt ones included.
    if(TEMBREL_SANITIZE MATCHES "thread")
      if(NOT TARGET ${lib})
        continue()
      endif()
      get_target_property(uses_qt ${lib} TEMBREL_QT)
      if(uses_qt)
        continue()
      endif()
    endif()
    add_executable(${exe} ${sources_${group}})
    if(TARGET ${lib})
      target_link_libraries(${exe} PRIVATE ${lib})
    else()
      get_property(all_libs GLOBAL PROPERTY TEMBREL_LIBRARIES)
      target_link_libraries(${exe} PRIVATE ${all_libs})
    endif()
    target_link_libraries(${exe} PRIVATE test_support GTest::gtest_main)
    tembrel_apply_options(${exe})
    if(TARGET ${lib})
      get_target_property(uses_qt ${lib} TEMBREL_QT)
      if(uses_qt)
        set_target_properties(${exe} PROPERTIES AUTOMOC ON AUTORCC ON)
      endif()
    endif()
    tembrel_unity(${exe})
    add_dependencies(${label}_tests ${exe})
    # Widget tests draw off screen; tests that need X start their own Xvfb.
    set(environment "")
    if(label STREQUAL "gui")
      set(environment "QT_QPA_PLATFORM=offscreen")
    endif()
    # Each PipeWire test runs a daemon, players and recorders in real time:
    # one at a time, so that their timing does not depend on the other tests.
    # The same goes for the tests that run the whole program with an X server and a tray.
    set(serial FALSE)
    if(label STREQUAL "pipewire" OR exe STREQUAL "test_app_integration")
      set(serial TRUE)
    endif()
    # A test that hangs fails after five minutes instead of holding up the run.
    set(properties LABELS ${label} RUN_SERIAL ${serial} TIMEOUT 300)
    # An empty ENVIRONMENT would take the next property's name as its value.
    if(environment)
      list(APPEND properties ENVIRONMENT "${environment}")
    endif()
    gtest_discover_tests(${exe} PROPERTIES ${properties} DISCOVERY_TIMEOUT 30)
  endforeach()
endfunction()

# <dir>/<name>_<kind>.cpp -> <kind>_<name>, linked with every library and
# collected under the <aggregate> target.
function(tembrel_file_executables dir kind aggregate)
  cmake_parse_arguments(ARG "NO_QT" "" "LIBS;OPTIONS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*_${kind}.cpp)
  get_property(all_libs GLOBAL PROPERTY TEMBREL_LIBRARIES)
  if(ARG_NO_QT)
    foreach(lib IN LISTS all_libs)
      get_target_property(uses_qt ${lib} TEMBREL_QT)
      if(uses_qt)
        list(REMOVE_ITEM all_libs ${lib})
      endif()
    endforeach()
  endif()
  add_custom_target(${aggregate})
  foreach(src IN LISTS sources)
    get_filename_component(name ${src} NAME_WE)
    string(REGEX REPLACE "_${kind}$" "" name ${name})
    set(exe ${kind}_${name})
    add_executable(${exe} ${src})
    target_compile_options(${exe} PRIVATE ${ARG_OPTIONS})
    target_link_options(${exe} PRIVATE ${ARG_OPTIONS})
    target_link_libraries(${exe} PRIVATE ${all_libs} ${ARG_LIBS})
    tembrel_apply_options(${exe})
    add_dependencies(${aggregate} ${exe})
  endforeach()
endfunction()

# bench/<name>_bench.cpp -> bench_<name> (Google Benchmark).
function(tembrel_benchmarks)
  tembrel_file_executables(bench bench benchmarks LIBS benchmark::benchmark allocation_trap)
endfunction()

# fuzz/<name>_fuzz.cpp -> fuzz_<name>, a libFuzzer target with AddressSanitizer
# and UBSan. Built only when fuzzing with clang.
function(tembrel_fuzzers)
  if(NOT TEMBREL_FUZZING)
    return()
  endif()
  tembrel_file_executables(fuzz fuzz fuzzers NO_QT OPTIONS -fsanitize=fuzzer,address,undefined)
endfunction()
