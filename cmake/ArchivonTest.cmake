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
