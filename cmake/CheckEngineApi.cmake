# cmake -DSOURCE_DIR=<src> -P CheckEngineApi.cmake
#
# Fails when a library above the data layer speaks to a database engine's
# own interface: includes the engine's header (sqlite3.h, mysql.h) or links
# the engine's client library. Everything else reaches the database through
# src/data, so that one road leads to each table and one place knows the
# engines.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(failures "")

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.hpp ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.c)
foreach(source ${sources})
  if(source MATCHES "^data/")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} includes
       REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]([A-Za-z0-9_/]*/)?(sqlite3|sqlite3ext|mysql|mariadb)[A-Za-z0-9_]*\\.h[>\"]")
  foreach(line ${includes})
    string(STRIP "${line}" line)
    list(APPEND failures "src/${source}: ${line}")
  endforeach()
endforeach()

file(GLOB_RECURSE lists RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*/CMakeLists.txt)
foreach(list ${lists})
  if(list MATCHES "^data/")
    continue()
  endif()
  file(READ ${SOURCE_DIR}/${list} text)
  string(REGEX REPLACE "#[^\n]*" "" text "${text}")
  string(REGEX MATCHALL "(SQLite::SQLite3|find_package\\((SQLite3|MySQL|MariaDB)[^)]*\\)|PkgConfig::(MYSQL|MARIADB)[A-Za-z_]*|-l(sqlite3|mysqlclient|mariadb))"
         found "${text}")
  foreach(item ${found})
    list(APPEND failures "src/${list}: ${item}")
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Only src/data may use a database engine's own interface:\n  ${text}")
endif()
message(STATUS "Only src/data speaks to the engines")
