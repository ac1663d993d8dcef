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

# Pairs of files inside one folder, "lower<upper" (each a header and source without extension):
# the lower one's header and source never include the upper one's header. The voucher classes
# and the form of a voucher number sit below the voucher store, which checks numbers against
# them; renaming a class with its vouchers is the class set-up's work, above both. What a generated
# voucher books reads the data relations through their own types, below the generator's settings,
# which compare what it booked.
set(TQ_FILES_BELOW accounting/VoucherClasses<accounting/VoucherRecord
    generator/BookedLines<generator/PzMakerSettings generator/DataRelationTypes<generator/BookedLines)

# The running application: the header that declares the global lookups, their names, and the
# only root-library files that may use them: where the application object lives and where a
# New or Open command creates a document (CTqDoc::Initialize). Every other piece of logic is
# handed its year file, login, log and modules. Windows and program/ may use them.
set(TQ_APP_CONTEXT_HEADER app/AppContext.h)
set(TQ_APP_CONTEXT_NAMES GetAppContext GetTheApp GetYearDatabase GetSystemDatabase GetCurrentDataType
    FindDataTypeByTab)
set(TQ_APP_CONTEXT_ENTRIES app/FrameworkApp.cpp)

# The mutable statics logic may keep, as "file:name", each because it is truly the whole
# process's; what logic works on is handed in, and a window reaches logic through the
# application's window services. The layering test fails for any other mutable static in a root
# library (at namespace scope, in a function or in a class, of any name), and for an entry here
# whose file no longer keeps it.
set(TQ_MUTABLE_GLOBALS
    # Temporary file names carry the process id and this count, so it must be one per process.
    app/DatabaseCopy.cpp:counter
    # The formula nesting guard counts per thread: what it guards is the thread's stack.
    ui/FormulaRunner.cpp:t_runDepth
    # Caches of small tables keyed by the open file and its change stamps (whose opening numbers
    # are the process's): they answer only what the file holds now.
    accounting/VoucherRecord.cpp:stored
    accounting/EntryTypeRecord.cpp:stored
    # The balance tables made from a file, found again only while its stamps are unchanged.
    books/ZwFaShengEDoc.cpp:tables)
