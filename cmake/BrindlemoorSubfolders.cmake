# brindlemoor_add_subfolders()
# Adds every sub-folder of the current source folder that has a CMakeLists.txt,
# in name order. One sub-folder per concern; each brings its own CMakeLists.txt.
function(brindlemoor_add_subfolders)
  file(GLOB subdirs LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT subdirs)
  foreach(sub ${subdirs})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/CMakeLists.txt)
      add_subdirectory(${sub})
    endif()
  endforeach()
endfunction()
