// The evaluator every business formula runs on: the formula language of CCaculate with the
// context of the accounting files.
//
// It resolves "#" variables from a TQVAR variable set, keeps the reports that report
// functions read (a default report, five cached ones and the current one), reads the open
// year data file or up to two further year files, and answers the functions of its own:
// zw, bb, qzv, bsj, rownum, colnum, day, co and sql, registered in a table of its own as the
// modules register theirs. Any other function name goes to the tables of fetch functions of the
// modules it was handed, in module order (each module registers its own,
// app/FetchFunctionTable.h), and then to the built-in functions. The modules'
// fetch functions are called with it as their context and use its services: the selected database, month and
// code filters for SQL, balance-kind letters, cell areas, and the voucher context that entry templates are
// evaluated in.
//
// Year files other than the open one are opened read-only: formulas travel with report files
// between users, so nothing a formula names may change or create a file.
#pragma once

#include "app/Money.h"
#include "platform/db/Database.h"
#include "ui/Caculate.h"
#include "ui/ReportCellSource.h"
#include "ui/VarSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <memory>

class CFetchFunctionTable;
class CLoginSession;
class CTqDataType;

// The voucher a formula is evaluated for: entry-template formulas read the voucher's date,
// the subject of the line being made and the totals of the lines made before it.
struct CVoucherContext {
    int nYear = 0;
    int nMonth = 0;
    int nDay = 0;
    QString strSubject;  // subject of the line being evaluated
    QStringList further; // four further texts a caller may fill (pk(0) ... pk(3))
    Amount debitTotal;   // amounts of the debit lines made so far
    Amount creditTotal;
};

class CCaculateChild : public CCaculate {
public:
    enum {
        kErrCellArea = -200,
        kErrNoDefaultReport = -201,
        kErrNoSuchReport = -202,
        kErrTooManyFiles = -203,
        kErrDayYear = -204,
        kErrDayMonth = -205,
        kErrOpenDatabase = -206,
        kErrMonth = -207,
        kErrMonthRange = -208,
        kErrMonthList = -209,
        kErrSameEntries = -210,
        kErrDefaultReportName = -211,
        kErrDefaultFileName = -212,
        kErrPasswordColumn = -213, // sql() reading the operators' passwords
        kErrNoRight = -214,        // the operator lacks the right the data need (RequireRight)
    };

    CCaculateChild();
    ~CCaculateChild() override;

    // --- Overrides of the evaluator's contract ---------------------------------------------
    bool GetError(int *code, QString &text, int *position) override;
    bool GetVariable(const QString &name, QString &result, int *type) override;
    bool CallFunction(const QString &name, const QString &args, QString &result, int *type) override;
    // Variables, reports, the cell position, the voucher context and the open year file go
    // along; the further databases do not (a temporary opens what it needs itself).
    void CopySettingsTo(CCaculate *other) const override;
    // Loads the default report named by #d when none is loaded (-211 when it cannot be
    // loaded, -212 when #d cannot be evaluated; no #d is no error).
    bool CheckSettings() override;
    std::unique_ptr<CCaculate> CreateSameKind() const override;

    // Before a run of formulas: CheckSettings.
    bool Prepare() { return CheckSettings(); }

    // --- Services of the fetch functions ---------------------------------------------------

    // The report a reference names through the module that loads reports (nullptr when none
    // loads it); false with -206 and the database's reason when its year file does not open.
    bool LoadReportTable(const QString &reference, ReportCellsPtr &table);
    // Makes the named report current (-202 when it cannot be loaded).
    bool SelectReport(const QString &name);
    // Makes the named year data file the database that fetch functions read; when it cannot be
    // opened, the database's reason is kept for the error text.
    bool SelectAccountDatabase(const QString &file);
    // The same, with -206 when the file cannot be opened.
    bool OpenAccountDatabase(const QString &file);
    // The database fetch functions read: the selected one, else the open year data file.
    platform::Database *GetSelectedDatabase() const;
    // A1 or A1:C5 into (column, row) pairs counted from 0; -200 otherwise.
    bool ParseCellArea(const QString &area, int cell1[2], int cell2[2]);
    // "m" or "a:b" into an ordered pair; -207 otherwise.
    bool ParseMonthRange(const QString &text, int months[2]);
    // A month argument into an SQL condition over a two-digit month column, the months bound
    // (their values appended to values). Mode 0 the given months, 1 the months before the month,
    // 2 the months up to and including it. With listMonths a range of months is written as the
    // list of its months ("In"), which an index leading with another column serves month by
    // month, where a range would have it read every month between.
    bool BuildMonthFilter(QString &text, QVariantList &values, int mode, const QString &monthColumn,
                          const QString &blankColumn, bool listMonths = false);
    // A code argument (codes of digits and letters separated by ";", "*" and "?" as wildcards,
    // or an expression giving them) into an SQL condition over codeColumn: each code with its descendants
    // when suffix is the level separator. A code compared for equality is bound (its value appended to
    // values); codes in Like patterns enter the SQL quoted.
    bool BuildCodeFilter(QString &text, QVariantList &values, const QString &codeColumn,
                         const QString &suffix);
    // Whether text is codes as written: digits, letters, "-", the wildcards "*" and "?" and the
    // given separators only. Such text is taken as it stands; anything else is an expression.
    static bool IsLiteralCodeText(const QString &text, const QString &separators);
    // Canonical balance-kind letters: -1 invalid, 1 all lower case, 0 with a capital letter.
    static int NormalizeBalanceCode(QString &code);
    // Moves everything from the first digit on into digits; FALSE when that is not all digits.
    static bool SplitTrailingDigits(QString &text, QString &digits);

    // What a formula reads of the running program, handed in by whoever creates the evaluator
    // (not owned; temporaries share it): the login, whose year file is the open one and whose
    // operator co(3) names, and the modules, whose fetch functions answer the names the
    // evaluator does not know itself. Without them formulas see no open file and no modules.
    void SetContext(CLoginSession *pLogin, const QList<CTqDataType *> *pModules) {
        m_pLogin = pLogin;
        m_pModules = pModules;
    }
    // Whether the login's operator holds the right (a four-character code); otherwise the
    // evaluation fails with kErrNoRight, whose text names rightName. Without a login nobody
    // holds it: data kept from some operators are never read by an evaluator that knows none.
    bool RequireRight(const QString &code, const QString &rightName);
    // What loads reports for the report functions: the first module whose descriptor is also a
    // report loader (the report module's); nullptr when none is among them.
    IReportLoader *GetReportLoader() const;
    // The open year data file: the one a caller set, else the login's (not owned).
    void SetYearDatabase(platform::Database *db) { m_pYearDb = db; }
    platform::Database *GetYearDb() const;

    // --- Context, set and read by owners and fetch functions ----------------------------------
    platform::Database *m_pSelectedDb = nullptr; // not owned
    CVarSet m_vars;
    ReportCellsPtr m_mainTable;
    std::array<ReportCellsPtr, 5> m_cacheTables;
    ReportCellsPtr m_currentTable;
    int m_nCalcRow = 0; // the cell sum and count are visiting (horz, vert)
    int m_nCalcCol = 0;
    int m_nMainRow = 0; // the cell of the main report being calculated or audited (row, col)
    int m_nMainCol = 0;
    CVoucherContext m_voucher;

private:
    // The evaluator's own functions (zw, bb, qzv, bsj, rownum, colnum, day, co, sql), in a table
    // as the modules keep theirs, asked before the modules' tables.
    static const CFetchFunctionTable &OwnFunctions();
    bool ReportArgument(const QString &args, int index);
    bool FunctionZw(const QString &args, QString &result, int *type);
    bool FunctionReport(const QString &name, const QString &args, QString &result, int *type);
    bool FunctionDay(const QString &args, QString &result, int *type);
    bool FunctionCo(const QString &args, QString &result, int *type);
    bool FunctionSql(const QString &args, QString &result, int *type);
    // The file argument: blank means the variable #z.
    bool FileArgument(const QString &args, int index, QString &file);

    platform::Database *m_pYearDb = nullptr;
    CLoginSession *m_pLogin = nullptr;
    const QList<CTqDataType *> *m_pModules = nullptr;
    QString m_strMissingRight; // the name kErrNoRight's text gives
    QString m_strOpenFailure;  // the database's reason after kErrOpenDatabase's text, when it gave one
    platform::Database m_dbDefault;
    platform::Database m_dbOther;
};
