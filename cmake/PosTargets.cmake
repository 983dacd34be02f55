# Shared settings for the project's own targets.

# Warnings for our code only; Qt, QCoro and nlohmann come in as system headers.
function(pos_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# Precompiled headers: Qt and nlohmann JSON are the bulk of every translation unit.
set(POS_PCH_CORE <QString> <QList> <QHash> <QMap> <QVariant> <QObject> <QDateTime> <QRegularExpression>
                 <optional> <vector> <string> <functional> <memory> <stdexcept>)
set(POS_PCH_JSON "${PROJECT_SOURCE_DIR}/app/model/json.h")
set(POS_PCH_WIDGETS <QWidget> <QLabel> <QPushButton> <QLayout> <QTimer>)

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
  set(pch ${POS_PCH_CORE})
  if(ARG_JSON)
    list(APPEND pch ${POS_PCH_JSON})
  endif()
  if(ARG_WIDGETS)
    list(APPEND pch ${POS_PCH_WIDGETS})
  endif()
  target_precompile_headers(${name} PRIVATE ${pch})
endfunction()

# pos_feature(<name> LINKS <layers> [TEST_LINKS <targets>])
# A feature module, declared from its own folder's CMakeLists.txt: the static library pos_<name> of that folder's
# files, linked into the application. It links only the layers beneath it and the shared widgets, never another
# module. Its tests are tests/screen/<name>/, one executable (<name>_tests) with the shared test support and
# TEST_LINKS.
function(pos_feature name)
  cmake_parse_arguments(ARG "" "" "LINKS;TEST_LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  pos_layer(pos_${name} JSON WIDGETS SOURCES ${sources} LINKS ${ARG_LINKS} Qt6::Widgets)
  set_property(GLOBAL APPEND PROPERTY POS_FEATURES ${name})
  set_property(GLOBAL PROPERTY POS_FEATURE_${name}_LINKS ${ARG_LINKS})
  set_property(GLOBAL PROPERTY POS_FEATURE_${name}_TEST_LINKS ${ARG_TEST_LINKS})
endfunction()
