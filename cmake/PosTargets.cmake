# Shared settings for the project's own targets.

# Warnings for our code only; Qt, QCoro, nlohmann, simdjson and GoogleTest come in as system headers (imported targets),
# so their headers never warn. CI (tools/run-tests with CI=true) builds with POS_WERROR: a warning in our own code
# fails the build there instead of scrolling past among the others.
option(POS_WERROR "Treat warnings in the project's own targets as errors" OFF)
function(pos_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${POS_WERROR}>:-Werror>)
endfunction()

# Precompiled headers: Qt and nlohmann JSON are the bulk of every translation unit. Each kind is compiled once, in a
# small holder target, and every target of that kind reuses it: one header per target cost a minute of build and
# a hundred megabytes of disk each. The holders compile without the compiler cache: a header cached from another
# checkout would bring that checkout's copy of model/json.h along.
set(POS_PCH_CORE <QString> <QList> <QHash> <QMap> <QVariant> <QObject> <QDateTime> <QRegularExpression>
                 <optional> <vector> <string> <functional> <memory> <stdexcept>)
set(POS_PCH_JSON "${PROJECT_SOURCE_DIR}/app/model/json.h")
set(POS_PCH_WIDGETS <QWidget> <QLabel> <QPushButton> <QLayout> <QTimer>)
set(POS_PCH_TEST <gtest/gtest.h>)

set(POS_PCH_SOURCE "${PROJECT_BINARY_DIR}/generated/pos_pch_holder.cpp")
file(WRITE "${POS_PCH_SOURCE}.in" "// Only here to carry a precompiled header.\n")
configure_file("${POS_PCH_SOURCE}.in" "${POS_PCH_SOURCE}" COPYONLY)

# Without precompiled headers (POS_USE_PCH=OFF) each file includes the same headers as plain text instead: slower
# to compile alone, but such objects are the same in every checkout, so a compiler cache shared by several work trees
# (CCACHE_BASEDIR above them, CCACHE_NOHASHDIR) builds each file once for all of them.
option(POS_USE_PCH "Precompiled headers for the project's targets" ON)

# pos_pch_holder(<kind> <library|executable> <links> <headers>): the target pos_pch_<kind>. Executables and
# libraries differ in -fPIE/-fPIC, which a precompiled header must match, hence a holder of each form.
function(pos_pch_holder kind form links)
  if(NOT POS_USE_PCH)
    set(text "// The headers every file of this kind includes first.\n")
    foreach(header IN LISTS ARGN)
      if(header MATCHES "^<")
        string(APPEND text "#include ${header}\n")
      else()
        file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}/app" "${header}")
        string(APPEND text "#include \"${relative}\"\n")
      endif()
    endforeach()
    file(WRITE "${PROJECT_BINARY_DIR}/generated/pos_prefix_${kind}.h.in" "${text}")
    configure_file("${PROJECT_BINARY_DIR}/generated/pos_prefix_${kind}.h.in"
                   "${PROJECT_BINARY_DIR}/generated/pos_prefix_${kind}.h" COPYONLY)
    return()
  endif()
  if(form STREQUAL "executable")
    file(WRITE "${PROJECT_BINARY_DIR}/generated/pos_pch_main.cpp.in" "int main() { return 0; }\n")
    configure_file("${PROJECT_BINARY_DIR}/generated/pos_pch_main.cpp.in"
                   "${PROJECT_BINARY_DIR}/generated/pos_pch_main.cpp" COPYONLY)
    add_executable(pos_pch_${kind} "${PROJECT_BINARY_DIR}/generated/pos_pch_main.cpp")
  else()
    add_library(pos_pch_${kind} STATIC "${POS_PCH_SOURCE}")
  endif()
  target_link_libraries(pos_pch_${kind} PRIVATE ${links})
  target_include_directories(pos_pch_${kind} PRIVATE "${PROJECT_SOURCE_DIR}/app")
  set_target_properties(pos_pch_${kind} PROPERTIES CXX_COMPILER_LAUNCHER "")
  pos_warnings(pos_pch_${kind})
  target_precompile_headers(pos_pch_${kind} PRIVATE ${ARGN})
endfunction()

pos_pch_holder(core library "Qt6::Core" ${POS_PCH_CORE})
pos_pch_holder(json library "Qt6::Core;nlohmann_json::nlohmann_json" ${POS_PCH_CORE} ${POS_PCH_JSON})
pos_pch_holder(widgets library "Qt6::Widgets;nlohmann_json::nlohmann_json" ${POS_PCH_CORE} ${POS_PCH_JSON}
               ${POS_PCH_WIDGETS})

# pos_use_pch(<target> <kind>): <target> compiles with the headers of pos_pch_holder(<kind>) first.
function(pos_use_pch target kind)
  if(POS_USE_PCH)
    target_precompile_headers(${target} REUSE_FROM pos_pch_${kind})
  else()
    target_compile_options(${target} PRIVATE -include "${PROJECT_BINARY_DIR}/generated/pos_prefix_${kind}.h")
  endif()
endfunction()

# pos_layer(<name> SOURCES ... LINKS ... [JSON] [WIDGETS])
# One static library per layer; a layer links only the layers beneath it.
function(pos_layer name)
  cmake_parse_arguments(ARG "JSON;WIDGETS" "" "SOURCES;LINKS" ${ARGN})
  list(FILTER ARG_SOURCES INCLUDE REGEX "\\.cpp$")
  if(NOT ARG_SOURCES)
    # A layer whose first files are still to come: nothing to compile, but its place in the graph exists.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/app" "${PROJECT_BINARY_DIR}/generated")
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/app" "${PROJECT_BINARY_DIR}/generated")
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  pos_warnings(${name})
  pos_unity(${name})
  if(ARG_WIDGETS)
    pos_use_pch(${name} widgets)
  elseif(ARG_JSON)
    pos_use_pch(${name} json)
  else()
    pos_use_pch(${name} core)
  endif()
endfunction()

# pos_feature(<name> LINKS <layers> [TEST_LINKS <targets>])
# A feature module, declared from its own folder's CMakeLists.txt: the static library pos_<name> of that folder's
# files, linked into the application. It links only the layers beneath it and the shared widgets, never another
# module. Its tests are tests/screen/<name>/, one executable (<name>_tests) with the shared test support and
# TEST_LINKS.
function(pos_feature name)
  cmake_parse_arguments(ARG "" "" "LINKS;TEST_LINKS" ${ARGN})
  # A module's own folders (its panels, its dialogs) are part of it.
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*/*.h")
  pos_layer(pos_${name} JSON WIDGETS SOURCES ${sources} LINKS ${ARG_LINKS} Qt6::Widgets)
  set_property(GLOBAL APPEND PROPERTY POS_FEATURES ${name})
  set_property(GLOBAL PROPERTY POS_FEATURE_${name}_LINKS ${ARG_LINKS})
  set_property(GLOBAL PROPERTY POS_FEATURE_${name}_TEST_LINKS ${ARG_TEST_LINKS})
endfunction()

# Unity builds: the files of a target are compiled a few at a time as one unit, so that Qt, GoogleTest, the JSON
# library and our own headers are parsed once for the batch rather than once a file. The test executables and every
# library that pos_layer and pos_feature declare compile so. Files of one target share a unit, so two of them may not
# define the same file-local name (anonymous namespace, static, an unscoped enumeration's values) differently. While
# editing, configure with -DPOS_UNITY_BUILD=OFF to rebuild only the file that changed.
# A list of a target that is no more must not stay behind.
file(REMOVE_RECURSE "${CMAKE_BINARY_DIR}/unity-sources")
option(POS_UNITY_BUILD "Compile the application's libraries and the test executables in batches of files (unity builds)" ON)
set(POS_UNITY_BATCH_SIZE 16 CACHE STRING "Files in one unit of a unity build")

# pos_unity(<target>): <target> compiles in unity batches when POS_UNITY_BUILD is on. A file that cannot share a
# unit carries SKIP_UNITY_BUILD_INCLUSION, with the reason beside it; CMake itself leaves out a file with compile
# options of its own (model/json.cpp, util/money.cpp). The precompiled header is included once for each batch.
function(pos_unity target)
  if(POS_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${POS_UNITY_BATCH_SIZE})
  endif()
  # The files that share units are listed for tools/check-unity-names whether batches are on or off here (the rule is
  # the same), once the whole project is read: files and their properties are added after the target is declared.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\" CALL pos_write_unity_sources ${target})")
endfunction()

# Writes <build>/unity-sources/<target>.txt: the absolute paths of the target's C++ files that a unity batch may hold,
# one a line (those without SKIP_UNITY_BUILD_INCLUSION or compile settings of their own, which CMake keeps apart).
function(pos_write_unity_sources target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(shared "")
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    set(own_settings FALSE)
    foreach(property SKIP_UNITY_BUILD_INCLUSION COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value "${source}" TARGET_DIRECTORY ${target} ${property})
      if(value)
        set(own_settings TRUE)
      endif()
    endforeach()
    if(NOT own_settings)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${dir}" NORMALIZE OUTPUT_VARIABLE path)
      string(APPEND shared "${path}\n")
    endif()
  endforeach()
  file(WRITE "${CMAKE_BINARY_DIR}/unity-sources/${target}.txt" "${shared}")
endfunction()
