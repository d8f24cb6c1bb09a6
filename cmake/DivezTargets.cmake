# One INTERFACE target carries the language level, warnings and strict Qt
# macros; every library, program, test and benchmark links it.
add_library(divez_options INTERFACE)
target_compile_features(divez_options INTERFACE cxx_std_20)
# Requests and records are aggregates whose every member has a default, and
# they are filled by naming the leading members only ({from, to}); that is
# the intended use, so the missing-initializer warning is off.
target_compile_options(divez_options INTERFACE -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers
                       -Werror=unused-result)
target_compile_definitions(divez_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_USE_QSTRINGBUILDER
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_DISABLE_DEPRECATED_BEFORE=0x060400)
target_include_directories(divez_options INTERFACE ${PROJECT_SOURCE_DIR}/src)

# Precompiled headers. Nearly every file parses the same Qt and standard
# headers, which costs far more than compiling the file itself; each target
# parses them once into a precompiled header of its own. The lists hold only
# headers of libraries every target of the kind already links, so a file
# still names what it uses and builds without them.
set(DIVEZ_PCH_CORE
  <algorithm> <array> <cmath> <functional> <memory> <optional> <utility> <vector>
  <QByteArray> <QCoreApplication> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash>
  <QList> <QObject> <QRegularExpression> <QSet> <QString> <QStringList> <QTimer> <QVariant>
  <QSqlDatabase> <QSqlError> <QSqlQuery> <QSqlRecord>)
set(DIVEZ_PCH_WIDGETS ${DIVEZ_PCH_CORE}
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QDateEdit> <QDialog> <QEvent> <QHBoxLayout>
  <QHeaderView> <QImage> <QKeyEvent> <QLabel> <QLineEdit> <QPainter> <QPushButton> <QScrollBar>
  <QTableView> <QTableWidget> <QVBoxLayout> <QWidget>)
set(DIVEZ_PCH_TESTS ${DIVEZ_PCH_WIDGETS} <QTemporaryDir> <QTest> <gtest/gtest.h>)

# divez_precompile(<target> CORE|WIDGETS|TESTS)
# The first target of a kind makes the header; the later ones of that kind
# reuse it (their flags are the same, and their Qt module macros a superset
# of the first one's, which the headers do not look at), so a cold build
# makes three headers, not one a library.
function(divez_precompile target kind)
  get_property(host GLOBAL PROPERTY DIVEZ_PCH_HOST_${kind})
  if(host)
    target_precompile_headers(${target} REUSE_FROM ${host})
  else()
    target_precompile_headers(${target} PRIVATE ${DIVEZ_PCH_${kind}})
    set_property(GLOBAL PROPERTY DIVEZ_PCH_HOST_${kind} ${target})
  endif()
endfunction()

# divez_folder_library(<name> <folder> [PCH CORE|WIDGETS] [LINKS ...])
# Builds a static library from the .cpp/.h files directly in <folder>;
# does nothing when the folder holds no source yet.
function(divez_folder_library name folder)
  cmake_parse_arguments(ARG "" "PCH" "LINKS" ${ARGN})
  if(NOT ARG_PCH)
    set(ARG_PCH CORE)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS
       ${folder}/*.cpp ${folder}/*.h ${folder}/*.qrc)
  list(FILTER sources INCLUDE REGEX "\\.cpp$|\\.h$|\\.qrc$")
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(NOT has_cpp)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE divez_options ${ARG_LINKS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC divez_options ${ARG_LINKS})
  divez_precompile(${name} ${ARG_PCH})
endfunction()
