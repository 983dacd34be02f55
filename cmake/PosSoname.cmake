# The libraries the application loads on first use (app/platform/on_demand_library.h) are asked for by soname. Where
# their headers carry no version to check against, the soname is read here from the library that was found, so that
# the build and the run ask for the same file.

if(WIN32)
  # pos_soname_version(<out> <name> ...): on Windows the version in the file name of the library's DLL
  # ("lib<name>-<version>.dll", as libtool names it) in the Windows SDK's bin folder.
  function(pos_soname_version out name)
    file(GLOB found "${POS_WINDOWS_SDK_DIR}/bin/lib${name}-*.dll")
    list(FILTER found INCLUDE REGEX "/lib${name}-[0-9]+\\.dll$")
    if(NOT found)
      message(FATAL_ERROR "pos_soname_version: no lib${name}-<version>.dll in ${POS_WINDOWS_SDK_DIR}/bin")
    endif()
    list(GET found 0 file)
    string(REGEX MATCH "lib${name}-([0-9]+)\\.dll$" _ "${file}")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  endfunction()
  return()
endif()

find_program(POS_READELF NAMES readelf REQUIRED DOC "readelf, to read a shared library's soname")

# pos_soname_version(<out> <name> <library files>...): the version in the soname ("lib<name>.so.<version>") of the
# file among <library files> that is lib<name>.so.
function(pos_soname_version out name)
  set(found)
  foreach(file IN LISTS ARGN)
    get_filename_component(base "${file}" NAME)
    if(base STREQUAL "lib${name}.so")
      set(found "${file}")
      break()
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "pos_soname_version: no lib${name}.so among: ${ARGN}")
  endif()
  execute_process(COMMAND "${POS_READELF}" -d "${found}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
  string(REGEX MATCH "Library soname: \\[lib${name}\\.so\\.([0-9]+)\\]" _ "${dynamic}")
  if(NOT status EQUAL 0 OR NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "pos_soname_version: ${found} has no soname lib${name}.so.<version>")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
