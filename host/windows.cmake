# The Windows configuration (the `windows` preset): marvessa.exe from host/win32/ (Win32 API only) beside the folder
# "data" with app.dll, and `cmake --install` makes the folder a store copies to a PC: the program, the application
# library and every library and Qt plugin they load.

# The icons are drawn on the build machine by the icon tool, built for it with its own compiler and Qt.
include(ExternalProject)
set(POS_ICON_TOOL_DIR "${CMAKE_CURRENT_BINARY_DIR}/icon-tool")
ExternalProject_Add(marvessa_icon_tool
  SOURCE_DIR "${CMAKE_CURRENT_SOURCE_DIR}/tools"
  BINARY_DIR "${POS_ICON_TOOL_DIR}"
  CMAKE_ARGS -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++
             -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
  BUILD_BYPRODUCTS "${POS_ICON_TOOL_DIR}/marvessa_make_icons"
  INSTALL_COMMAND "")
set(POS_ICON_DIR "${CMAKE_CURRENT_BINARY_DIR}/icons")
add_custom_command(
  OUTPUT "${POS_ICON_DIR}/marvessa.ico"
  COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "${POS_ICON_TOOL_DIR}/marvessa_make_icons"
          "${CMAKE_CURRENT_SOURCE_DIR}/resources/marvessa.svg" "${POS_ICON_DIR}/marvessa.ico" "${POS_ICON_DIR}"
  DEPENDS marvessa_icon_tool resources/marvessa.svg
  COMMENT "Drawing the icons from the application's mark"
  VERBATIM)
add_custom_target(marvessa_icons ALL DEPENDS "${POS_ICON_DIR}/marvessa.ico")

# The program, copied beside the library once built.
include(win32_host.cmake)
pos_add_windows_host(ICON "${POS_ICON_DIR}/marvessa.ico" DEPENDS marvessa_icons app
                     INSTALL_COMMAND "${CMAKE_COMMAND}" -E copy_if_different "<BINARY_DIR>/marvessa.exe" "${POS_BIN_DIR}/")

# cmake --install: marvessa.exe, data\app.dll and what they load, found by following the libraries' imports.
install(PROGRAMS "${POS_WINDOWS_HOST_DIR}/marvessa.exe" DESTINATION .)
install(TARGETS app RUNTIME DESTINATION data LIBRARY DESTINATION data)
set(POS_QT_PLUGINS platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qjpeg.dll imageformats/qgif.dll
    imageformats/qico.dll multimedia/windowsmediaplugin.dll tls/qschannelbackend.dll tls/qcertonlybackend.dll
    networkinformation/qnetworklistmanager.dll)
foreach(plugin IN LISTS POS_QT_PLUGINS)
  get_filename_component(folder "${plugin}" DIRECTORY)
  install(FILES "${POS_WINDOWS_SDK_DIR}/plugins/${plugin}" DESTINATION "data/${folder}" OPTIONAL)
endforeach()
# Loaded on first use (app/platform/on_demand_library.h): the updater's libcrypto, USB printing's libusb, the
# assistant's HTML parser and the kiosk's speech recognition.
set(POS_ON_DEMAND_DLLS libcrypto-3-x64.dll libusb-1.0.dll libgumbo-1.dll libpocketsphinx-3.dll libsphinxbase-3.dll)
foreach(dll IN LISTS POS_ON_DEMAND_DLLS)
  install(FILES "${POS_WINDOWS_SDK_DIR}/bin/${dll}" DESTINATION data OPTIONAL)
endforeach()
# The kiosk's speech recognition finds its en-us model here (app/platform/speech_model_win32.cpp): the one the SDK
# built from Debian's PocketSphinx source, as Debian's own package ships it on Linux.
install(DIRECTORY "${POS_WINDOWS_SDK_DIR}/share/pocketsphinx/model/en-us" DESTINATION data/pocketsphinx/model
        PATTERN en-us-phone.lm.bin EXCLUDE)
# Then every library those files import that is not Windows' own: Qt's, QtKeychain's, mingw-w64's runtime.
find_program(POS_MINGW_OBJDUMP x86_64-w64-mingw32-objdump REQUIRED)
get_filename_component(_pos_mingw_gcc_dir "${CMAKE_CXX_COMPILER}" REALPATH)
execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libstdc++-6.dll OUTPUT_VARIABLE POS_MINGW_RUNTIME_DLL
                OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(POS_MINGW_RUNTIME_DIR "${POS_MINGW_RUNTIME_DLL}" DIRECTORY)
install(CODE "
  set(POS_OBJDUMP \"${POS_MINGW_OBJDUMP}\")
  set(POS_DLL_SEARCH \"${POS_WINDOWS_SDK_DIR}/bin;${POS_MINGW_RUNTIME_DIR};/usr/x86_64-w64-mingw32/lib\")
  set(POS_DEPLOY_DIR \"\${CMAKE_INSTALL_PREFIX}/data\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/PosWindowsDeploy.cmake\")
")
