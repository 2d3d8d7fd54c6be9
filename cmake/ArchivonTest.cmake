# archivon_add_test(tst_name SOURCES a.cpp [b.h] LIBS lib... [ENGINES] [OWN_MAIN])
#
# Adds one QtTest test and registers it with CTest. With ENGINES the test is
# registered twice, once on a fresh SQLite file and once on the MariaDB
# server that `make test` starts; the fixture reads the engine from
# ARCHIVON_TEST_ENGINE.
#
# The tests of one folder are built into one program, tests_<folder> (one
# link and one moc run for the folder instead of one per test); CTest runs
# it with the test's name as first argument, and the test source ends with
# ARCHIVON_TEST_*_MAIN (tests/support/TestMain.h). archivon_test_definitions,
# archivon_test_includes and archivon_test_depends take the test's name
# where a program of its own would have taken target_compile_definitions
# and the like. OWN_MAIN keeps a test that writes its own main() in a
# program of its own.
function(archivon_add_test name)
  cmake_parse_arguments(ARG "ENGINES;OWN_MAIN" "" "SOURCES;LIBS" ${ARGN})
  set(links Qt6::Test archivon_testsupport ${ARG_LIBS})
  if(ARG_OWN_MAIN)
    set(program ${name}_program)
    add_executable(${program} ${ARG_SOURCES})
    target_link_libraries(${program} PRIVATE ${links} archivon_promptcheck)
    archivon_test_flags(${program})
    set_target_properties(${program} PROPERTIES ARCHIVON_PCH_KIND tests OUTPUT_NAME ${name})
    archivon_warnings(${program})
    set(command ${program})
  else()
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" program ${folder})
    if(NOT TARGET ${program})
      add_executable(${program})
      target_link_libraries(${program} PRIVATE archivon_testmain archivon_promptcheck)
      archivon_test_flags(${program})
      # A batch of test sources is compiled as one unit, as the libraries
      # are (cmake/ArchivonUnity.cmake); -DARCHIVON_UNITY=OFF compiles them
      # one by one.
      set_target_properties(${program} PROPERTIES ARCHIVON_PCH_KIND tests)
      archivon_unity_batches(${program})
      # The shared headers are chosen by the Qt modules of all the folder's
      # tests, so only once they are all there.
      cmake_language(EVAL CODE "cmake_language(DEFER CALL archivon_warnings [[${program}]])")
    endif()
    foreach(source ${ARG_SOURCES})
      get_filename_component(source ${source} ABSOLUTE)
      get_target_property(sources ${program} SOURCES)
      if(NOT source IN_LIST sources)
        target_sources(${program} PRIVATE ${source})
        # A source with a file-wide using-directive compiles alone: in a
        # batch it would reach the sources after it.
        if(source MATCHES "\\.cpp$")
          file(STRINGS ${source} directives REGEX "^using namespace ")
          if(directives)
            set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
          endif()
        endif()
      endif()
    endforeach()
    target_link_libraries(${program} PRIVATE ${links})
    set(command ${program} ${name})
  endif()
  set_property(GLOBAL PROPERTY ARCHIVON_TEST_PROGRAM_${name} ${program})
  set(env "QT_QPA_PLATFORM=offscreen")
  set(timeout 300)
  if(ARCHIVON_SANITIZE)
    list(APPEND env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp")
    # Instrumented programs run several times slower, and the tests that
    # start a child program for every statement (a kill at each) start
    # hundreds of them.
    set(timeout 1200)
  endif()
  if(ARG_ENGINES)
    foreach(engine sqlite mariadb)
      add_test(NAME ${name}:${engine} COMMAND ${command})
      set_tests_properties(${name}:${engine} PROPERTIES
        ENVIRONMENT "${env};ARCHIVON_TEST_ENGINE=${engine}" TIMEOUT ${timeout})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${command})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${timeout})
  endif()
endfunction()

# Definitions for one test (a path the test needs, say). They reach the
# whole program that holds it: a batch of its sources is one unit.
function(archivon_test_definitions name)
  get_property(program GLOBAL PROPERTY ARCHIVON_TEST_PROGRAM_${name})
  target_compile_definitions(${program} PRIVATE ${ARGN})
endfunction()

# Include folders for one test; they too reach its whole program.
function(archivon_test_includes name)
  get_property(program GLOBAL PROPERTY ARCHIVON_TEST_PROGRAM_${name})
  target_include_directories(${program} PRIVATE ${ARGN})
endfunction()

# Targets to build before the program that holds the test (the programs it
# starts).
function(archivon_test_depends name)
  get_property(program GLOBAL PROPERTY ARCHIVON_TEST_PROGRAM_${name})
  add_dependencies(${program} ${ARGN})
endfunction()

# What the test code is compiled with besides the project's flags.
# - Line tables instead of full debug information: a failure still names
#   its file and line, and the test programs compile, link and weigh far
#   less. (The libraries they link keep theirs.)
# - No optimisation: a test's own code runs for moments, while the
#   optimiser costs about a quarter of its compile time. The libraries the
#   tests link stay optimised.
# - No test finds its data through QtTest's build and source folders, which
#   differ per folder; without them every test reads QtTest's headers alike
#   and can share one precompiled header.
function(archivon_test_flags target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug,RelWithDebInfo>:-g1>
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O0> -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
endfunction()

# A program a test starts (another program's work on the same database):
# compiled as test code, with the tests' shared headers. It must link
# QtTest, as the test support library does, to share them.
function(archivon_test_program target)
  archivon_test_flags(${target})
  set_target_properties(${target} PROPERTIES ARCHIVON_PCH_KIND tests)
  archivon_warnings(${target})
endfunction()
