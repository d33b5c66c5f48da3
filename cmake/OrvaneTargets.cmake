# Helpers that every CMakeLists.txt of the project uses.
#
#   orvane_add_folders(<top>)
#       adds every folder below <top> holding a CMakeLists.txt (sorted);
#       src/, tools/, tests/ and bench/ are added this way.
#   orvane_add_library(<name> [QT] [QT_COMPONENTS c...] SOURCES s... [DEPS d...] [PRIVATE_DEPS d...])
#       a static library; QT enables moc and the precompiled Qt header, which
#       every such library of a tree shares (built once by orvane_pch_qt). A
#       source ends with #include "moc_<name>.cpp" when its header needs moc, so
#       that moc's code compiles within the source's unity batch.
#   orvane_add_test(<name> [MAIN <target>] [OWN_REGISTRATION | SUITE_PER_PROCESS] SOURCES s... [DEPS d...])
#       a GoogleTest executable registered with CTest, a group of suites per process
#       (OrvaneTestSuites.cmake); SUITE_PER_PROCESS gives each suite a process of its own;
#       OWN_REGISTRATION leaves the registration to the caller (one add_test of its own);
#       it links the allocation watch (tests/support/allocation_watch.h) and
#       reuses the tree's precompiled test header (built once by orvane_pch_tests).
#   orvane_add_benchmark(<name> SOURCES s... [DEPS d...])
#       a Google Benchmark executable; built, never run by the test command
#       (DEPS orvane_allocation_watch to count allocations).
#   orvane_add_fuzz_target(<name> SOURCES s... [LIBS l...] CORPUS <folder>)
#       a libFuzzer executable, built only in clang address trees and only
#       when the test filter admits its first source; SOURCES hold the entry,
#       LIBS are the library targets under test (linked, never recompiled: in
#       such trees every library carries the coverage instrumentation).
#       The test <name>_corpus runs every stored input of <folder> once; GCC
#       builds replay the corpus through an ordinary test instead.
#   orvane_link_loudness_reference(<target>)
#       links the reference loudness library into a test or benchmark when present.
#   orvane_forbid_link(<target> <library>)
#       fails the configuration when <library> is among <target>'s link
#       libraries, directly or through any target it links (checked once every
#       folder is added).

set(ORVANE_WARNINGS -Wall -Wextra)

function(orvane_add_folders top)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS
       RELATIVE ${CMAKE_SOURCE_DIR}/${top} ${CMAKE_SOURCE_DIR}/${top}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(l IN LISTS lists)
    get_filename_component(dir ${l} DIRECTORY)
    if(top STREQUAL "tests" AND dir STREQUAL "support")
      continue()
    endif()
    add_subdirectory(${CMAKE_SOURCE_DIR}/${top}/${dir} ${CMAKE_BINARY_DIR}/${top}/${dir})
  endforeach()
endfunction()

function(_orvane_common target)
  target_compile_options(${target} PRIVATE ${ORVANE_WARNINGS})
  # No Qt API that is deprecated in the Qt version we build against.
  target_compile_definitions(${target} PRIVATE QT_DISABLE_DEPRECATED_BEFORE=0x060400)
endfunction()

# The precompiled Qt header (cmake/pch_qt_core.h), built once per tree by
# the small library orvane_pch_qt and reused by every Qt library: one copy
# instead of one per target. The libraries compile with the same options as
# orvane_pch_qt (the warnings, the Qt definitions, the tree's build type and
# sanitizer flags); the compiler checks the header's validity for each use
# (-Winvalid-pch) and reads the header itself where it would not fit.
function(_orvane_use_qt_pch target)
  if(NOT TARGET orvane_pch_qt)
    add_library(orvane_pch_qt STATIC ${CMAKE_SOURCE_DIR}/cmake/pch_qt_core.cpp)
    _orvane_common(orvane_pch_qt)
    target_link_libraries(orvane_pch_qt PRIVATE Qt6::Core)
    target_precompile_headers(orvane_pch_qt PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch_qt_core.h)
  endif()
  target_precompile_headers(${target} REUSE_FROM orvane_pch_qt)
endfunction()

# The options of every test program's own sources: the common ones, and no
# optimisation in Debug trees (they compile 30-45 % faster, the assertion
# macros make large functions, and run as fast, since the time goes into the
# libraries under test, which keep the tree's level).
function(_orvane_test_compile_options target)
  _orvane_common(${target})
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
endfunction()

# The precompiled test header (cmake/pch_tests.h), built once per tree by
# orvane_pch_tests and reused by every test program. It compiles with the
# test programs' options and with only the definitions they all share (the
# common ones, GoogleTest's, and Qt's QT_NO_DEBUG outside Debug): a
# definition of the header's compile must be made the same way in every
# program that uses it, while a program's own
# definitions (the Qt module macros, its data folders) stay free as long as
# the header names none of them. Qt's include folders come without the
# modules' definitions for that reason.
function(_orvane_use_test_pch target)
  if(NOT TARGET orvane_pch_tests)
    add_library(orvane_pch_tests STATIC ${CMAKE_SOURCE_DIR}/cmake/pch_tests.cpp)
    _orvane_test_compile_options(orvane_pch_tests)
    foreach(module Platform Core Gui Widgets)
      target_include_directories(orvane_pch_tests SYSTEM PRIVATE
        $<TARGET_PROPERTY:Qt6::${module},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
    target_link_libraries(orvane_pch_tests PRIVATE GTest::gtest)
    # Qt's own rule for every program that links it: without it, GCC drops
    # the header in every test source of an optimised tree ("not used
    # because QT_NO_DEBUG is defined") and compiles the headers again.
    target_compile_definitions(orvane_pch_tests PRIVATE $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
    target_precompile_headers(orvane_pch_tests PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch_tests.h)
  endif()
  target_precompile_headers(${target} REUSE_FROM orvane_pch_tests)
endfunction()

function(orvane_add_library name)
  cmake_parse_arguments(A "QT" "" "SOURCES;DEPS;PRIVATE_DEPS;QT_COMPONENTS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  _orvane_common(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  if(A_QT OR A_QT_COMPONENTS)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    set(comps Core ${A_QT_COMPONENTS})
    list(REMOVE_DUPLICATES comps)
    foreach(c IN LISTS comps)
      target_link_libraries(${name} PUBLIC Qt6::${c})
    endforeach()
    _orvane_use_qt_pch(${name})
  endif()
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
  if(A_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${A_PRIVATE_DEPS})
  endif()
endfunction()

function(orvane_add_test name)
  cmake_parse_arguments(A "OWN_REGISTRATION;SUITE_PER_PROCESS" "MAIN" "SOURCES;DEPS" ${ARGN})
  set(srcs)
  foreach(s IN LISTS A_SOURCES)
    if(ORVANE_TEST_FILTER STREQUAL "" OR "${CMAKE_CURRENT_SOURCE_DIR}/${s}" MATCHES "${ORVANE_TEST_FILTER}")
      list(APPEND srcs ${s})
    endif()
  endforeach()
  if(NOT srcs)
    return()
  endif()
  if(NOT A_MAIN)
    set(A_MAIN orvane_test_main)
  endif()
  add_executable(${name} ${srcs})
  _orvane_test_compile_options(${name})
  _orvane_use_test_pch(${name})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${A_MAIN} orvane_test_support orvane_allocation_watch GTest::gtest GTest::gmock ${A_DEPS})
  # A position-dependent program: the loader has about 50 thousand relocations
  # to apply at each start instead of about two million, a fifth less CPU
  # before the first test. The thread sanitizer's memory layout is left as it
  # expects.
  if(NOT ORVANE_SANITIZE STREQUAL "thread")
    target_link_options(${name} PRIVATE -no-pie)
  endif()
  if(A_OWN_REGISTRATION)
    return()
  elseif(ORVANE_TESTS_PER_CASE)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 300
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  elseif(A_SUITE_PER_PROCESS)
    orvane_register_test_suites(${name} one_per_suite)
  else()
    orvane_register_test_suites(${name})
  endif()
endfunction()

function(orvane_add_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  # The main thread flushes subnormals before any benchmark runs, as audio threads do.
  add_executable(${name} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/bench/support/flush_denormals_at_start.cpp)
  _orvane_common(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE benchmark::benchmark benchmark::benchmark_main rt ${A_DEPS})
endfunction()

function(orvane_add_fuzz_target name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  # Only Clang's address trees: there the libraries carry the coverage
  # instrumentation that the fuzzer steers by.
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT ORVANE_SANITIZE STREQUAL "address")
    return()
  endif()
  list(GET A_SOURCES 0 entry)
  get_filename_component(entry "${entry}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT ORVANE_TEST_FILTER STREQUAL "" AND NOT entry MATCHES "${ORVANE_TEST_FILTER}")
    return()
  endif()
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS -fsanitize=fuzzer)
  set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=fuzzer)
  check_cxx_source_compiles(
    "#include <cstddef>
     #include <cstdint>
     extern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }"
    ORVANE_HAVE_LIBFUZZER)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(NOT ORVANE_HAVE_LIBFUZZER)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_compile_options(${name} PRIVATE ${ORVANE_WARNINGS}
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE Qt6::Core ${A_LIBS})
  # Given as files, the inputs are run once and nothing is added to the corpus.
  file(GLOB corpus_files CONFIGURE_DEPENDS ${A_CORPUS}/*)
  add_test(NAME ${name}_corpus COMMAND ${name} ${corpus_files})
endfunction()

# Links libebur128, the reference loudness measurement, into a test or benchmark
# target when it is installed (defines ORVANE_HAVE_LIBEBUR128). Never linked into
# the program itself.
function(orvane_link_loudness_reference target)
  if(NOT TARGET PkgConfig::EBUR128)
    pkg_check_modules(EBUR128 QUIET IMPORTED_TARGET GLOBAL libebur128)
  endif()
  if(TARGET PkgConfig::EBUR128)
    target_link_libraries(${target} PRIVATE PkgConfig::EBUR128)
    target_compile_definitions(${target} PRIVATE ORVANE_HAVE_LIBEBUR128=1)
  endif()
endfunction()

# The link libraries of `target` and of every target it links, into `out`.
function(_orvane_link_closure target out)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    if(NOT TARGET ${t})
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    set(libs)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own ${t} LINK_LIBRARIES)
      if(own)
        list(APPEND libs ${own})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND libs ${iface})
    endif()
    foreach(l IN LISTS libs)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
      if(NOT l MATCHES "^\\$<")
        list(APPEND queue ${l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_orvane_check_forbidden_link target library)
  _orvane_link_closure(${target} closure)
  if(library IN_LIST closure)
    message(FATAL_ERROR "${target} links ${library} (directly or through a target it links); it must not.")
  endif()
endfunction()

function(orvane_forbid_link target library)
  # Deferred arguments are read when the call runs: pass the values.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\" CALL _orvane_check_forbidden_link \"${target}\" \"${library}\")")
endfunction()
