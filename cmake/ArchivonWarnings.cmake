# One place for what every target of the project gets: the compiler
# warnings, the shared precompiled Qt headers (cmake/ArchivonPch.cmake)
# for the libraries under src and for the tests, and the libraries' unity
# build (cmake/ArchivonUnity.cmake). Call it once per target,
# after its target_link_libraries.
function(archivon_warning_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
endfunction()

# Whether target is one of the libraries under src (not a program, nor a
# library of the tests).
function(archivon_src_library target out)
  get_target_property(type ${target} TYPE)
  get_target_property(folder ${target} SOURCE_DIR)
  string(FIND "${folder}/" "${PROJECT_SOURCE_DIR}/src/" at)
  if(type MATCHES "_LIBRARY$" AND at EQUAL 0)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

function(archivon_warnings target)
  archivon_warning_flags(${target})
  archivon_pch(${target})
  archivon_unity(${target})
endfunction()
