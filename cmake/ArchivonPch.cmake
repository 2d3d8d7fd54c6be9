# Precompiled headers.
#
# Most of what compiling a file of this project costs is reading Qt's
# headers. So the targets that reach the same Qt modules share one
# precompiled header: it is compiled once, in a small target of its own, and
# every such target reuses it. The libraries under src share one set of
# headers, the test programs another (QTest, QSignalSpy and the same set);
# the two are compiled apart because their compiler flags differ (a library
# is relocatable code, a test is a program with lighter debug information).
#
# A target takes part through archivon_warnings, which every target of the
# project calls: a new library under src, or a new test registered with
# archivon_add_test, needs no line of its own. -DARCHIVON_PCH=OFF builds
# without, which shows a file that compiles only thanks to a header it does
# not include itself.

option(ARCHIVON_PCH "Share precompiled Qt headers between the targets" ON)

# The headers, by the Qt module that must be reached for them to count.
set(ARCHIVON_PCH_HEADERS_Core
  <algorithm> <functional> <memory> <optional> <vector>
  <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QDateTime> <QtCore/QDir> <QtCore/QFile>
  <QtCore/QFileInfo> <QtCore/QHash> <QtCore/QList> <QtCore/QLoggingCategory> <QtCore/QMap>
  <QtCore/QObject> <QtCore/QPointer> <QtCore/QRegularExpression> <QtCore/QScopeGuard> <QtCore/QSet>
  <QtCore/QString> <QtCore/QStringList> <QtCore/QTemporaryDir> <QtCore/QTimer> <QtCore/QVariant>)
set(ARCHIVON_PCH_HEADERS_Sql
  <QtSql/QSqlDatabase> <QtSql/QSqlDriver> <QtSql/QSqlError> <QtSql/QSqlQuery> <QtSql/QSqlRecord>)
set(ARCHIVON_PCH_HEADERS_Gui
  <QtGui/QColor> <QtGui/QFont> <QtGui/QGuiApplication> <QtGui/QImage> <QtGui/QPainter> <QtGui/QPixmap>
  <QtGui/QScreen>)
set(ARCHIVON_PCH_HEADERS_Widgets
  <QtWidgets/QApplication> <QtWidgets/QComboBox> <QtWidgets/QDialog> <QtWidgets/QFrame>
  <QtWidgets/QHeaderView> <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QMainWindow>
  <QtWidgets/QMenu> <QtWidgets/QPushButton> <QtWidgets/QTabBar> <QtWidgets/QTreeWidget>
  <QtWidgets/QVBoxLayout> <QtWidgets/QWidget>)
# QtTest's module header would bring all of QtCore with it: a header a
# third larger, and every test pays for loading it. The tests include what
# they use, as a build with -DARCHIVON_PCH=OFF shows.
set(ARCHIVON_PCH_HEADERS_Test <QtTest/QTest> <QtTest/QSignalSpy>)

# The modules that tell the shared headers apart: those with headers above,
# and for the tests QtTest's own switches (it adds its helpers for the Gui,
# Widgets and Network modules that a test links). Other modules do not
# split the targets into more groups.
set(ARCHIVON_PCH_MODULES_libraries Core Gui Sql Widgets)
set(ARCHIVON_PCH_MODULES_tests Core Gui Network Sql Test Widgets)

# The Qt modules a target reaches through what it links, sorted.
function(archivon_qt_modules target out)
  set(modules "")
  set(seen "")
  get_target_property(todo ${target} LINK_LIBRARIES)
  while(todo)
    list(POP_FRONT todo item)
    if(item MATCHES "^\\$<" OR NOT TARGET ${item} OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(item MATCHES "^Qt6::(Core|Gui|Widgets|Sql|Test|PrintSupport|Network)$")
      list(APPEND modules ${CMAKE_MATCH_1})
    endif()
    get_target_property(more ${item} INTERFACE_LINK_LIBRARIES)
    if(more)
      list(APPEND todo ${more})
    endif()
  endwhile()
  list(REMOVE_DUPLICATES modules)
  list(SORT modules)
  set(${out} ${modules} PARENT_SCOPE)
endfunction()

# Lets target reuse the precompiled header of its kind and Qt modules,
# making that header's target first when it is the first of them.
function(archivon_pch target)
  if(NOT ARCHIVON_PCH)
    return()
  endif()
  get_target_property(kind ${target} ARCHIVON_PCH_KIND)
  # A target compiled with definitions of its own (the office suite's)
  # cannot use a header precompiled without them.
  if(kind STREQUAL "none")
    return()
  endif()
  if(NOT kind)
    archivon_src_library(${target} library)
    if(NOT library)
      return()
    endif()
    set(kind libraries)
  endif()
  archivon_qt_modules(${target} reached)
  set(modules "")
  foreach(module ${reached})
    if(module IN_LIST ARCHIVON_PCH_MODULES_${kind})
      list(APPEND modules ${module})
    endif()
  endforeach()
  if(NOT modules)
    return()
  endif()
  list(JOIN modules "_" key)
  string(TOLOWER "archivon_pch_${kind}_${key}" holder)
  if(NOT TARGET ${holder})
    set(anchor ${PROJECT_BINARY_DIR}/pch/${holder}.cpp)
    if(kind STREQUAL "tests")
      file(CONFIGURE OUTPUT ${anchor} CONTENT "// Compiles the precompiled header the tests reuse.\nint main() { return 0; }\n")
      add_executable(${holder} ${anchor})
      archivon_test_flags(${holder})
    else()
      file(CONFIGURE OUTPUT ${anchor} CONTENT "// Compiles the precompiled header the libraries reuse.\n")
      add_library(${holder} OBJECT ${anchor})
    endif()
    set_target_properties(${holder} PROPERTIES AUTOMOC OFF)
    archivon_warning_flags(${holder})
    set(headers "")
    foreach(module ${modules})
      target_link_libraries(${holder} PRIVATE Qt6::${module})
      list(APPEND headers ${ARCHIVON_PCH_HEADERS_${module}})
    endforeach()
    target_precompile_headers(${holder} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
  if(kind STREQUAL "tests")
    # A test's moc output is part of its own file; the file moc leaves for
    # the target is empty and would only pay for loading the header.
    get_target_property(binary ${target} BINARY_DIR)
    set_source_files_properties(${binary}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()
