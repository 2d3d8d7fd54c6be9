# moc without the C++ library's headers.
#
# CMake hands moc the compiler's own include folders after the target's, so
# that moc reads every standard header a file includes. moc needs none of
# them (it looks for Qt's macros, which live in Qt's headers and ours), and
# reading them is two thirds of its time: a test file took 4.3 s in moc
# with them and 1.6 s without, with the same output. The build therefore
# runs moc through a small script that drops those folders from its
# command line; Qt's folders and the project's stay.

function(archivon_moc_everywhere)
  get_target_property(real Qt6::moc IMPORTED_LOCATION)
  if(NOT real)
    return()
  endif()
  set(ARCHIVON_REAL_MOC ${real})
  set(cases "")
  foreach(dir ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    string(APPEND cases "    '-I${dir}') ;;\n")
  endforeach()
  string(STRIP "${cases}" ARCHIVON_MOC_SKIP_CASES)
  set(ARCHIVON_MOC_SKIP_CASES "    ${ARCHIVON_MOC_SKIP_CASES}")
  set(wrapper ${PROJECT_BINARY_DIR}/archivon-moc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/archivon-moc.in ${wrapper} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

  # Every target of the tree that runs moc, wherever it was made.
  set(folders ${PROJECT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(more DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${more})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
      endif()
    endforeach()
  endwhile()
endfunction()
