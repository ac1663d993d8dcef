# How the build is kept fast on few cores (the CI machine has two).
#
# Most of a file's compile time is parsing Qt's (and in tests GoogleTest's) headers. Each kind of
# target gets one precompiled header, compiled once by a small anchor target and reused by every
# target of that kind (REUSE_FROM):
#
#   tq_pch_core      logic: Qt Core and the standard library
#   tq_pch_widgets   windows: the above and the Qt Widgets classes the windows use
#   tq_pch_test      logic test suites: Qt Core, QtTest and GoogleTest
#   tq_pch_test_gui  widget test suites: Qt Widgets, QtTest and GoogleTest
#
# GCC uses a precompiled header only where every macro it was made with has the same value, so the
# kind follows what a target links (Qt defines QT_WIDGETS_LIB, QT_TESTLIB_LIB ... for it), and the
# per-folder QtTest paths (QT_TESTCASE_BUILDDIR/SOURCEDIR, used only by QFINDTESTDATA, which the
# suites do not use) are left undefined in the test programs. -Winvalid-pch and -Werror make a
# header that cannot be used a build error instead of a silent slow build.
#
# Only third-party headers go in (the test suites' printer of Qt's texts aside): a change to a
# header of the project recompiles what includes it, as before, and every file still includes what
# it uses (TQ_PCH=OFF builds without them).

#
# The libraries compile as unity files too (TQ_UNITY_LIBS, TQ_UNITY_BATCH files each), as the test
# suites do (cmake/TqTargets.cmake): what the files of a folder share is compiled once per batch
# instead of once per file. Names in a file's anonymous namespace (and its file-scope statics)
# therefore need to be unique within the folder; a clash shows as a redefinition, or, for an
# overload of the same name, as a call that picks another file's helper, so helpers that would
# share a name carry their file's name. TQ_UNITY_LIBS=OFF compiles file by file.

option(TQ_PCH "Precompile the Qt and GoogleTest headers once per kind of target" ON)
option(TQ_UNITY_LIBS "Compile each library as a few unity files" ON)
set(TQ_UNITY_BATCH 8 CACHE STRING "Source files per unity file of a library")

set(_tq_pch_core
    <algorithm> <cmath> <functional> <memory> <optional> <vector>
    <QByteArray> <QCoreApplication> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList>
    <QMap> <QObject> <QPointer> <QRegularExpression> <QSet> <QString> <QStringList> <QVariant>)
set(_tq_pch_widgets
    ${_tq_pch_core}
    <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDialogButtonBox> <QFontMetrics>
    <QFormLayout> <QGridLayout> <QGroupBox> <QHBoxLayout> <QImage> <QKeyEvent> <QLabel> <QLineEdit>
    <QListWidget> <QMenu> <QPainter> <QPlainTextEdit> <QPushButton> <QRadioButton> <QStyle>
    <QTimer> <QToolBar> <QTreeWidget> <QVBoxLayout> <QWidget>)
# The one header of the project among them: the printer of Qt's texts in failing tests, which
# every suite is to see before its own code (a suite without it prints a QString as bytes, and two
# suites of one printer and none would hold two different printers of one type).
set(_tq_pch_test <gtest/gtest.h> <QTest> <QTemporaryDir> "${CMAKE_SOURCE_DIR}/tests/support/QtPrinters.h")

# The anchors: one object library a kind, which compiles the header and a file of nothing.
function(_tq_add_pch_anchor name)
    set(_src ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
    if(NOT EXISTS ${_src})
        file(WRITE ${_src} "// Compiles the precompiled header of its kind; holds no code.\n")
    endif()
    add_library(${name} OBJECT ${_src})
    target_link_libraries(${name} PRIVATE ${ARGN})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
endfunction()

# Every target below <dir>, recursively.
function(_tq_targets_below dir out)
    get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS _subdirs)
        _tq_targets_below(${sub} _more)
        list(APPEND _targets ${_more})
    endforeach()
    set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# tq_speed_up_build(): called once, after every target exists. Makes each static library a unity
# build and gives each C++ library and program the precompiled header of its kind.
function(tq_speed_up_build)
    _tq_targets_below(${CMAKE_SOURCE_DIR} _all)
    if(TQ_UNITY_LIBS)
        foreach(t IN LISTS _all)
            get_target_property(_type ${t} TYPE)
            if(_type STREQUAL "STATIC_LIBRARY")
                set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TQ_UNITY_BATCH})
            endif()
        endforeach()
    endif()
    if(NOT TQ_PCH)
        return()
    endif()
    _tq_add_pch_anchor(tq_pch_core Qt6::Core)
    target_precompile_headers(tq_pch_core PRIVATE ${_tq_pch_core})
    _tq_add_pch_anchor(tq_pch_widgets Qt6::Widgets)
    target_precompile_headers(tq_pch_widgets PRIVATE ${_tq_pch_widgets})
    set(_kinds core widgets)
    if(TARGET GTest::gtest)
        _tq_add_pch_anchor(tq_pch_test Qt6::Core Qt6::Test GTest::gtest)
        target_precompile_headers(tq_pch_test PRIVATE ${_tq_pch_core} ${_tq_pch_test})
        _tq_add_pch_anchor(tq_pch_test_gui Qt6::Widgets Qt6::Test GTest::gtest)
        target_precompile_headers(tq_pch_test_gui PRIVATE ${_tq_pch_widgets} ${_tq_pch_test})
        list(APPEND _kinds test test_gui)
    endif()
    foreach(kind IN LISTS _kinds)
        target_compile_options(tq_pch_${kind} PRIVATE -Winvalid-pch)
    endforeach()
    foreach(kind test test_gui)
        if(TARGET tq_pch_${kind})
            target_compile_options(tq_pch_${kind} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
        endif()
    endforeach()

    foreach(t IN LISTS _all)
        if(t MATCHES "^tq_pch_")
            continue()
        endif()
        get_target_property(_type ${t} TYPE)
        if(NOT _type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        get_target_property(_sources ${t} SOURCES)
        list(FILTER _sources INCLUDE REGEX "\\.cpp$")
        if(NOT _sources)
            continue()
        endif()
        tq_link_closure(${t} _closure)
        set(_widgets OFF)
        set(_test OFF)
        if("Qt6::Widgets" IN_LIST _closure OR "Qt6::Gui" IN_LIST _closure)
            set(_widgets ON)
        endif()
        if("Qt6::Test" IN_LIST _closure)
            set(_test ON)
        endif()
        if(NOT "Qt6::Core" IN_LIST _closure)
            continue()
        endif()
        if(_test AND TARGET tq_pch_test)
            if(_widgets)
                set(_kind test_gui)
            else()
                set(_kind test)
            endif()
            target_compile_options(${t} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
        elseif(_widgets)
            set(_kind widgets)
        else()
            set(_kind core)
        endif()
        target_precompile_headers(${t} REUSE_FROM tq_pch_${_kind})
        target_compile_options(${t} PRIVATE -Winvalid-pch)
    endforeach()
endfunction()
