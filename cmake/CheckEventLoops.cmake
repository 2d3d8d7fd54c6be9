# cmake -DSOURCE_DIR=<src> -P CheckEventLoops.cmake
#
# Fails when code without windows (any file outside a "ui" folder) runs an
# event loop inside another: processEvents, sendPostedEvents, a QEventLoop
# of its own, or the exec() of an application or a dialog. A nested loop
# runs whatever waits meanwhile (a command of another start, a timer, a
# click) in the middle of the work that called it; long work reports
# through signals from steps the event loop drives, or runs on a thread of
# its own where it touches no database. The main program's own loop, in
# main.cpp, is the one loop that is not nested.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(allowed "app/main.cpp")
set(pattern "processEvents|sendPostedEvents|QEventLoop|Application::exec|(app|dialog|dlg|box|window)(\\.|->)exec\\(")

set(failures "")
set(checked 0)
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
foreach(name ${files})
  if(name MATCHES "(^|/)ui/" OR name IN_LIST allowed)
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(READ ${SOURCE_DIR}/${name} text)
  # What a comment says runs nothing.
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  string(REGEX MATCHALL "${pattern}" found "${text}")
  if(found)
    list(REMOVE_DUPLICATES found)
    list(JOIN found ", " found)
    list(APPEND failures "src/${name}: ${found}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Nested event loops in code without windows:\n  ${text}")
endif()
message(STATUS "No nested event loops outside ui folders (${checked} files read).")
