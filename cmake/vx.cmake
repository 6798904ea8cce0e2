# Helpers shared by every folder of the project.

# vx_add_subdirs(<dir>...): adds each listed folder, in order; a folder without a CMakeLists.txt
# stops the configuration.
function(vx_add_subdirs)
  foreach(dir ${ARGN})
    add_subdirectory(${dir})
  endforeach()
endfunction()

# vx_add_gtest(<name> SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s]): one GoogleTest program,
# registered as one CTest test. Natively it runs directly; in the Win32 tree CTest runs it
# under Wine through the cross-compiling emulator. Test programs find their data through
# VX_SOURCE_DIR and VX_BINARY_DIR.
function(vx_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE VX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             VX_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set(labels ${T_LABELS})
  if(WIN32)
    list(APPEND labels wine)
  else()
    list(APPEND labels native)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${labels}")
endfunction()

# vx_add_all_subdirs([FIRST <dir>...]): adds the listed folders first, in order, then every
# other subfolder that has a CMakeLists.txt, in name order.
function(vx_add_all_subdirs)
  cmake_parse_arguments(S "" "" "FIRST" ${ARGN})
  vx_add_subdirs(${S_FIRST})
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(dir ${children})
    if(NOT dir IN_LIST S_FIRST AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
