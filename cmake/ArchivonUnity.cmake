# Unity builds of the libraries.
#
# Compiling a library file costs a second of loading the shared Qt headers
# before its own first line, and every file instantiates and describes for
# the debugger the same Qt templates again. The libraries under src (and
# the programs that hold the tests, cmake/ArchivonTest.cmake) are therefore
# compiled a batch of files at a time, as one translation unit: a first
# build does about half the work. A file's own names stay its own
# only as far as the batch goes, so helpers in an anonymous namespace need
# names that no other file of the library uses.
#
# -DARCHIVON_UNITY=OFF compiles file by file, which suits a long session of
# edits to one library (a change recompiles one file, not its batch) and
# shows a file that compiles only thanks to another file of its batch.

option(ARCHIVON_UNITY "Compile the libraries a batch of files at a time" ON)
set(ARCHIVON_UNITY_BATCH 12 CACHE STRING "Files per translation unit of a unity build")

# Compiles target a batch of files at a time, unless ARCHIVON_UNITY is off.
function(archivon_unity_batches target)
  if(NOT ARCHIVON_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ARCHIVON_UNITY_BATCH})
  # GCC reads the files of a batch as headers of the batch, and would warn
  # of a class in a file that has a member of a type from the file's
  # anonymous namespace: harmless in the file, and in its batch.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# The batches for the libraries under src; other targets are left alone.
function(archivon_unity target)
  archivon_src_library(${target} library)
  if(library)
    archivon_unity_batches(${target})
  endif()
endfunction()
