# archivon_add_test(tst_name SOURCES a.cpp [b.cpp] LIBS lib... [ENGINES])
#
# Adds one QtTest executable and registers it with CTest. With ENGINES the
# test is registered twice, once on a fresh SQLite file and once on the
# MariaDB server that `make test` starts; the fixture reads the engine from
# ARCHIVON_TEST_ENGINE.
function(archivon_add_test name)
  cmake_parse_arguments(ARG "ENGINES" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test archivon_testsupport ${ARG_LIBS})
  archivon_test_flags(${name})
  set_target_properties(${name} PROPERTIES ARCHIVON_PCH_KIND tests)
  archivon_warnings(${name})
  set(env "QT_QPA_PLATFORM=offscreen")
  if(ARG_ENGINES)
    foreach(engine sqlite mariadb)
      add_test(NAME ${name}:${engine} COMMAND ${name})
      set_tests_properties(${name}:${engine} PROPERTIES
        ENVIRONMENT "${env};ARCHIVON_TEST_ENGINE=${engine}" TIMEOUT 300)
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
  endif()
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
