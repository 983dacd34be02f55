# Toolchain of the `windows` preset: the Windows SDK that tools/windows-sdk/build makes (Qt and every library the
# application links, cross-built with mingw-w64), through Qt's own toolchain file, which chains the mingw-w64 one.
get_filename_component(_pos_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(NOT POS_WINDOWS_SDK_DIR)
  execute_process(COMMAND "${_pos_root}/tools/windows-sdk/build" --path OUTPUT_VARIABLE POS_WINDOWS_SDK_DIR
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
if(NOT EXISTS "${POS_WINDOWS_SDK_DIR}/.stamps/complete")
  message(FATAL_ERROR "The Windows SDK is not built (${POS_WINDOWS_SDK_DIR}): run tools/install-deps --windows")
endif()
set(POS_WINDOWS_SDK_DIR "${POS_WINDOWS_SDK_DIR}" CACHE PATH "The Windows SDK's folder" FORCE)
# The compiler checks' own projects find the same folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES POS_WINDOWS_SDK_DIR)
set(ENV{POS_WINDOWS_SDK} "${POS_WINDOWS_SDK_DIR}")
# pkg-config looks in the SDK only.
set(ENV{PKG_CONFIG_LIBDIR} "${POS_WINDOWS_SDK_DIR}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
include("${POS_WINDOWS_SDK_DIR}/lib/cmake/Qt6/qt.toolchain.cmake")
