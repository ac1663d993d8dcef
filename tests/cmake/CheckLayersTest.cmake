# Runs the layering check (cmake/CheckLayers.cmake) over small trees written under WORK_DIR and
# fails unless each tree passes or fails as its case says.
#
#   cmake -DCHECKER=<cmake/CheckLayers.cmake> -DWORK_DIR=<scratch folder> -P CheckLayersTest.cmake
cmake_minimum_required(VERSION 3.24)

# A tree that keeps to its order: "file|include|include..." per entry; "=text" is a line of code,
# in which <sc> stands for a semicolon (a list item cannot hold one).
set(_clean
    "platform/db/Database.h"
    "app/Db.h|platform/db/Database.h"
    "app/AppContext.h|app/Db.h|=App *GetAppContext()"
    "app/App.cpp|app/AppContext.h|=App *g_app = nullptr|=App *GetAppContext() { return g_app }"
    "forms/Limits.h|=constexpr int g_maxRows = 3|=static Db *const g_none = nullptr|=const int g_cols = 2"
    "accounting/widgets/Cache.cpp|=static int g_shown = 0|=int Shown() {|=    static std::function<bool(int &)> asker<sc>|=    return 0<sc>|=}"
    "ui/Consts.cpp|=namespace {|=constexpr int kRows = 3<sc>|=const QString kName = QStringLiteral(\"x\")<sc>|=static const char *const kNames[] = {\"a\"}<sc>|=using namespace std<sc>|=class Fwd<sc>|=} // namespace|=int Count(int rows) {|=    static constexpr int kMax = 9<sc>|=    static const QList<int> kOrder{1, 2}<sc>|=    return rows<sc>|=}|=struct Maker {|=    static Maker Make(int n, QString text)<sc>|=    static std::function<void(int)> Wrap(std::function<void()> f)<sc>|=    static Maker Named(QString text = QStringLiteral(\"a\"))<sc>|=    mutable int m_reads = 0<sc>|=}<sc>"
    "ui/Calc.h|app/Db.h|=// handed its file, it never calls GetAppContext()|=Db *GetYearDb() const"
    "ui/Calc.cpp|ui/Calc.h|=Db *Calc::GetYearDb() const { return m_app->GetYearDatabase() }"
    "ui/widgets/Dlg.h|ui/Calc.h|<platform/db/Database.h>"
    "frame/widgets/MainFrm.h|ui/widgets/Dlg.h|app/Db.h"
    "forms/Doc.h|ui/Calc.h"
    "forms/Doc.cpp|forms/Doc.h|app/AppContext.h|=void Doc::Initialize() { m_app = GetAppContext() }"
    "forms/widgets/View.cpp|forms/Doc.h|app/AppContext.h|=void View::Show() { GetYearDatabase ( ) }"
    "accounting/Store.h|<app/Db.h>|forms/Doc.h|<QString>|<vector>"
    "accounting/widgets/View.h|accounting/Store.h|frame/widgets/MainFrm.h"
    "books/Book.h|forms/Doc.h"
    "assets/Card.h|accounting/Store.h|books/Book.h"
    "generator/Maker.h|accounting/Store.h"
    "program/main.cpp|accounting/widgets/View.h|books/Book.h")

# Each case: a name, the entry it adds to the clean tree ("-file": the file it leaves out), and
# what the check must say ("" = passes).
set(_cases
    "clean" "" ""
    "loop" "app/Log.cpp|forms/Doc.h"
        "loop between folders: app -> forms -> app"
    "upward" "ui/widgets/List.cpp|frame/widgets/MainFrm.h"
        "ui/widgets/List.cpp includes frame/widgets/MainFrm.h: frame sits above ui"
    "angle-bracket window in logic" "accounting/Store.cpp|<accounting/widgets/View.h>"
        "accounting/Store.cpp includes accounting/widgets/View.h: logic may not include windows"
    "module to module" "books/widgets/BookView.cpp|<accounting/Store.h>"
        "a module never includes another module"
    "module to a module above it" "accounting/Sources.cpp|generator/Maker.h"
        "accounting/Sources.cpp includes generator/Maker.h: generator sits above accounting"
    "upper module to upper module" "generator/Depr.cpp|assets/Card.h"
        "a module never includes another module"
    "folder outside the order" "reports/Report.h|forms/Doc.h"
        "the folder reports has no place in the order"
    "order names a missing folder" "-books/Book.h"
        "names books, which is no folder"
    "global called by logic" "books/Query.cpp|books/Book.h|=int n = ::GetYearDatabase ()->Count()"
        "books/Query.cpp names GetYearDatabase: logic is handed its context"
    "global declared by logic" "ui/Vars.cpp|=App *GetAppContext()"
        "ui/Vars.cpp names GetAppContext"
    "lookup header in logic" "accounting/Store.cpp|<app/AppContext.h>"
        "accounting/Store.cpp includes app/AppContext.h"
    "mutable global in logic" "ui/Hooks.cpp|=static Hook g_hook = nullptr"
        "ui/Hooks.cpp holds the mutable static g_hook"
    "pointer to const is mutable" "accounting/Lists.cpp|=const QList<Module *> *g_modules = nullptr"
        "accounting/Lists.cpp holds the mutable static g_modules"
    "global declared in a header" "forms/Counts.h|=extern int g_counts[4]"
        "forms/Counts.h holds the mutable static g_counts"
    "hook in a function's static" "books/BookDoc.cpp|=std::function<bool(Doc &)> &Asker() {|=    static std::function<bool(Doc &)> asker<sc>|=    return asker<sc>|=}"
        "books/BookDoc.cpp holds the mutable static asker"
    "counter in a function's static" "app/Names.cpp|=QString NextName() {|=    static std::atomic<int> counter{0}<sc>|=    return QString::number(++counter)<sc>|=}"
        "app/Names.cpp holds the mutable static counter"
    "file-scope variable of any name" "ui/Rows.cpp|=namespace {|=QList<int> rows<sc>|=} // namespace"
        "ui/Rows.cpp holds the mutable static rows"
    "class static in a header" "forms/Hooks.h|=struct Hooks {|=    static inline std::function<void()> s_onSave = nullptr<sc>|=}<sc>"
        "forms/Hooks.h holds the mutable static s_onSave"
    "made with parentheses" "accounting/Cache.cpp|=int Read() {|=    static Cache<Rows> stored(QStringLiteral(\"SUBT\"), [] { return Rows() })<sc>|=    return 0<sc>|=}"
        "accounting/Cache.cpp holds the mutable static stored"
    "file pair above its own folder's" "accounting/Lower.cpp|accounting/Store.h"
        "accounting/Lower.cpp includes accounting/Store.h: accounting/Store sits above accounting/Lower"
    "kept static gone" "-app/App.cpp"
        "TQ_MUTABLE_GLOBALS names app/App.cpp:g_app, which its file no longer keeps")

file(WRITE "${WORK_DIR}/Layers.cmake" "
set(TQ_LAYERS platform/db app ui frame forms)
set(TQ_MODULES accounting books)
set(TQ_UPPER_MODULES assets generator)
set(TQ_WINDOW_STANDINS \"\")
set(TQ_TOP_FOLDERS program)
set(TQ_APP_CONTEXT_HEADER app/AppContext.h)
set(TQ_APP_CONTEXT_NAMES GetAppContext GetYearDatabase)
set(TQ_APP_CONTEXT_ENTRIES app/App.cpp forms/Doc.cpp)
set(TQ_MUTABLE_GLOBALS app/App.cpp:g_app)
set(TQ_FILES_BELOW accounting/Lower<accounting/Store)
")

set(_errors "")
list(LENGTH _cases _n)
math(EXPR _last "${_n} - 1")
foreach(_i RANGE 0 ${_last} 3)
    math(EXPR _j "${_i} + 1")
    math(EXPR _k "${_i} + 2")
    list(GET _cases ${_i} _name)
    list(GET _cases ${_j} _extra)
    list(GET _cases ${_k} _expected)
    set(_tree "${WORK_DIR}/tree")
    file(REMOVE_RECURSE "${_tree}")
    set(_entries ${_clean})
    if(_extra MATCHES "^-(.*)")
        list(FILTER _entries EXCLUDE REGEX "^${CMAKE_MATCH_1}(\\||$)") # "-file": the tree without it
    elseif(_extra)
        list(APPEND _entries "${_extra}")
    endif()
    foreach(_entry IN LISTS _entries)
        string(REPLACE "|" ";" _parts "${_entry}")
        list(POP_FRONT _parts _file)
        set(_text "#pragma once\n")
        foreach(_inc IN LISTS _parts)
            if(_inc MATCHES "^=(.*)")
                string(APPEND _text "${CMAKE_MATCH_1}\n")
            elseif(_inc MATCHES "^<")
                string(APPEND _text "#include ${_inc}\n")
            else()
                string(APPEND _text "#  include \"${_inc}\"\n")
            endif()
        endforeach()
        string(REPLACE "<sc>" ";" _text "${_text}")
        file(WRITE "${_tree}/${_file}" "${_text}")
    endforeach()
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${_tree} -DLAYERS_FILE=${WORK_DIR}/Layers.cmake
                            -P ${CHECKER}
                    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
    if(_expected STREQUAL "")
        if(NOT _rc EQUAL 0)
            list(APPEND _errors "${_name}: expected to pass, got:\n${_out}")
        endif()
    else()
        string(FIND "${_out}" "${_expected}" _at)
        if(_rc EQUAL 0 OR _at LESS 0)
            list(APPEND _errors "${_name}: expected a failure saying \"${_expected}\", got (${_rc}):\n${_out}")
        endif()
    endif()
endforeach()

if(_errors)
    string(REPLACE ";" "\n" _text "${_errors}")
    message(FATAL_ERROR "${_text}")
endif()
message(STATUS "The layering check passes the clean tree and names every fault of the others.")
