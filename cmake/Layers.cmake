# The one order of the source folders, from the bottom up. The build adds the folders in this
# order and the layering test (cmake/CheckLayers.cmake) holds every #include to it:
#
# - a folder counts as one with its widgets/ sub-folder (platform/<part> counts per part);
# - a file includes headers of its own folder and of the folders below it, never above;
# - a root library is logic: it never includes a widgets/ folder or a window stand-in;
# - the business modules share one layer above the framework and never include each other;
# - the modules built on them (TQ_UPPER_MODULES) share the layer above that: each may include
#   any business module, never another of its own layer;
# - program/, tests/ and bench/ sit on top and may include anything.
#
# A new folder takes its place here; the test fails for a folder the order does not name, and for
# a name here that is no folder.
set(TQ_LAYERS
    platform/text platform/message platform/settings platform/db platform/shell platform/print
    app ui frame forms)
set(TQ_MODULES accounting books reports admin unified payroll inventory)
# Modules that make vouchers or read books through the business modules' own classes.
set(TQ_UPPER_MODULES assets generator)
# The stand-ins that are windows: logic neither includes nor links them.
set(TQ_WINDOW_STANDINS platform/shell platform/print)
# Folders on top of the order.
set(TQ_TOP_FOLDERS program tests bench)

# The running application: the header that declares the global lookups, their names, and the
# only root-library files that may use them: where the application object lives and where a
# New or Open command creates a document (CTqDoc::Initialize). Every other piece of logic is
# handed its year file, login, log and modules. Windows and program/ may use them.
set(TQ_APP_CONTEXT_HEADER app/AppContext.h)
set(TQ_APP_CONTEXT_NAMES GetAppContext GetTheApp GetYearDatabase GetSystemDatabase GetCurrentDataType
    FindDataTypeByTab)
set(TQ_APP_CONTEXT_ENTRIES app/FrameworkApp.cpp)

# The mutable g_ globals logic may keep, as "file:name": none; what logic works on is handed in.
# The layering test fails for any g_ variable in a root library that is not listed here.
set(TQ_MUTABLE_GLOBALS)
