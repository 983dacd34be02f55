# marvessa.exe is a project of its own with mingw-w64's toolchain (host/win32/CMakeLists.txt), configured once the
# icon is drawn, as the Linux build does it: one rule for both builds. The Linux build builds it with the host's own
# tests (TEST_DIR), which run under Wine against the stand-in library; the Windows build copies it beside the real
# library (INSTALL_COMMAND).
#   pos_add_windows_host(ICON <ico> [TEST_DIR <dir>] [DEPENDS <targets>] [INSTALL_COMMAND <command>...])
set(POS_WINDOWS_HOST_JOBS 2 CACHE STRING "Parallel jobs of the Windows host's build")

function(pos_add_windows_host)
  cmake_parse_arguments(arg "" "ICON;TEST_DIR" "DEPENDS;INSTALL_COMMAND" ${ARGN})
  if(NOT arg_INSTALL_COMMAND)
    set(arg_INSTALL_COMMAND "")
  endif()
  include(ExternalProject)
  set(POS_WINDOWS_HOST_DIR "${CMAKE_BINARY_DIR}/host-win32")
  ExternalProject_Add(marvessa_win32
    SOURCE_DIR "${CMAKE_CURRENT_SOURCE_DIR}/win32"
    BINARY_DIR "${POS_WINDOWS_HOST_DIR}"
    CMAKE_ARGS -G Ninja
               -DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_SOURCE_DIR}/win32/toolchain-mingw-w64.cmake
               -DCMAKE_BUILD_TYPE=Release
               -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
               -DPOS_HOST_DIR=${CMAKE_CURRENT_SOURCE_DIR}
               -DPOS_ICON_FILE=${arg_ICON}
               -DPOS_UPDATE_KEY_PEM=${POS_UPDATE_KEY_PEM}
               -DPOS_WIN32_TEST_DIR=${arg_TEST_DIR}
               -DPOS_GTEST_DIR=/usr/src/googletest
    BUILD_COMMAND "${CMAKE_COMMAND}" --build <BINARY_DIR> -j ${POS_WINDOWS_HOST_JOBS}
    BUILD_BYPRODUCTS "${POS_WINDOWS_HOST_DIR}/marvessa.exe"
    BUILD_ALWAYS ON
    INSTALL_COMMAND "${arg_INSTALL_COMMAND}"
    DEPENDS ${arg_DEPENDS})
  set(POS_WINDOWS_HOST_DIR "${POS_WINDOWS_HOST_DIR}" PARENT_SCOPE)
endfunction()
