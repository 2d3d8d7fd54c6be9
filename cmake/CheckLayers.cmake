# cmake -DSOURCE_DIR=<src> -P CheckLayers.cmake
#
# Reads the include lines of every library under src/ and fails when
# - a file includes a header of a library above its own, or of another
#   library on the same floor (the way circles start);
# - a library without windows includes a header of a window library (the
#   automation library must load without a display);
# - a library includes a header of a library it does not link itself, so
#   that it only compiles through somebody else's include path;
# - a library links one of ours whose headers it never includes;
# - a file outside the window folders reaches for the global prompt
#   service: code without windows is handed the service it asks through.
# A folder that is not in the table below fails too: a new library takes a
# floor on purpose, not by accident.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

# Floors, from the bottom. A "ui" sub-folder is the window half of the
# library above it and stands on the same floor.
set(floor_platform 1)
set(floor_data 2)
set(floor_outside 3)
set(floor_shared 4)
set(floor_schema 5)
set(floor_dossier 5)
set(floor_search 6)
set(floor_settings 6)
set(floor_worklink 6)
set(floor_comm 6)
set(floor_shell 7)
set(floor_addin 8)
# The office suite's extension stands on the add-in it carries.
set(floor_addin/office 9)
set(floor_app 8)

set(failures "")

# Every library folder is one with a CMakeLists.txt that adds a library.
file(GLOB_RECURSE lists RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*/CMakeLists.txt)
set(folders "")
foreach(list ${lists})
  get_filename_component(folder ${list} DIRECTORY)
  file(READ ${SOURCE_DIR}/${list} text)
  string(REGEX REPLACE "#[^\n]*" "" text "${text}")
  if(NOT text MATCHES "add_library\\(([A-Za-z0-9_]+)")
    continue()
  endif()
  set(target_${folder} ${CMAKE_MATCH_1})
  list(APPEND folders ${folder})

  set(links "")
  string(REGEX MATCHALL "target_link_libraries\\(${CMAKE_MATCH_1}[^)]*\\)" calls "${text}")
  foreach(call ${calls})
    string(REGEX MATCHALL "archivon_[a-z_]+" names "${call}")
    list(REMOVE_ITEM names ${target_${folder}})
    list(APPEND links ${names})
  endforeach()
  set(links_${folder} ${links})

  string(REGEX REPLACE "/ui$" "" base ${folder})
  set(base_${folder} ${base})
  if(folder MATCHES "/ui$")
    set(ui_${folder} TRUE)
  else()
    set(ui_${folder} FALSE)
  endif()
  if(NOT DEFINED floor_${base})
    list(APPEND failures "src/${folder} has no floor in cmake/CheckLayers.cmake")
  endif()
endforeach()

# Which library each header belongs to. A header name may exist only once:
# includes are written by base name.
foreach(folder ${folders})
  file(GLOB headers RELATIVE ${SOURCE_DIR}/${folder} ${SOURCE_DIR}/${folder}/*.h)
  foreach(header ${headers})
    if(DEFINED owner_${header})
      list(APPEND failures "${header} exists in src/${owner_${header}} and src/${folder}")
    endif()
    set(owner_${header} ${folder})
  endforeach()
endforeach()

foreach(folder ${folders})
  set(used "")
  file(GLOB sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
    foreach(line ${includes})
      string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" header "${line}")
      get_filename_component(header ${header} NAME)
      if(NOT DEFINED owner_${header})
        continue()
      endif()
      set(other ${owner_${header}})
      if(other STREQUAL folder)
        continue()
      endif()
      list(APPEND used ${other})
      set(mine ${floor_${base_${folder}}})
      set(theirs ${floor_${base_${other}}})
      if(ui_${other} AND NOT ui_${folder})
        list(APPEND failures "src/${shown} includes the window header ${header} of src/${other}")
      elseif(base_${other} STREQUAL base_${folder})
        # The window half of a library uses its own model half.
      elseif(NOT theirs LESS mine)
        list(APPEND failures "src/${shown} includes ${header} of src/${other}, which is not below it")
      endif()
    endforeach()
  endforeach()

  # Only the windows take the program's prompt service from where the
  # program installed it; the service's own file defines it.
  if(NOT ui_${folder})
    foreach(source ${sources})
      file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
      if(shown STREQUAL "platform/PromptService.cpp")
        continue()
      endif()
      file(STRINGS ${source} reaches REGEX "PromptService::instance[ \t]*\\(")
      if(reaches)
        list(APPEND failures "src/${shown} reaches for PromptService::instance() (code without windows is handed the service)")
      endif()
    endforeach()
  endif()

  list(REMOVE_DUPLICATES used)
  foreach(other ${used})
    if(NOT target_${other} IN_LIST links_${folder})
      list(APPEND failures "${target_${folder}} includes headers of ${target_${other}} without linking it")
    endif()
  endforeach()
  foreach(link ${links_${folder}})
    set(found FALSE)
    foreach(other ${used})
      if(target_${other} STREQUAL link)
        set(found TRUE)
      endif()
    endforeach()
    if(NOT found)
      list(APPEND failures "${target_${folder}} links ${link} but includes none of its headers")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "The layers do not hold:\n  ${text}")
endif()
list(LENGTH folders count)
message(STATUS "${count} libraries, layers hold")
