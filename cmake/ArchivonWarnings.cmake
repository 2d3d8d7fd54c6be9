# One place for what every target of the project gets: the compiler
# warnings, and the shared precompiled Qt headers (cmake/ArchivonPch.cmake)
# for the libraries under src and for the tests. Call it once per target,
# after its target_link_libraries.
function(archivon_warning_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
endfunction()

function(archivon_warnings target)
  archivon_warning_flags(${target})
  archivon_pch(${target})
endfunction()
