// The accounting evaluator: variables, reports, year files, its own functions and the
// services the modules' fetch functions use.
#include "ui/CaculateChild.h"

#include "app/AmountText.h"
#include "app/DataAccess.h"
#include "app/DateText.h"
#include "app/DbErrorText.h"
#include "app/FetchFunctionTable.h"
#include "app/GeneralTools.h"
#include "app/LoginSession.h"
#include "app/ModuleBroadcasts.h"
#include "app/ReportCells.h"
#include "app/TqDataType.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/SqlText.h"
#include "platform/settings/Paths.h"
#include "platform/text/QuotedItems.h"

#include <QDir>
#include <cmath>

namespace {

// TRUE for the empty text. ParseMonthRange and SplitTrailingDigits rely on that, while
// ParseCellArea tests for empty digits itself.
bool IsAllDigits(const QString &text) {
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The semicolon is let through so that a whole list of codes can count as literal and be left
// unevaluated.
bool OnlyCodeCharacters(const QString &text) {
    return CCaculateChild::IsLiteralCodeText(text, QStringLiteral(";"));
}

// Takes off the same four characters that HasText regards as blank.
QString Trimmed(const QString &text) {
    int b = 0, e = int(text.size());
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

// Year-file paths are compared without regard to case, with either slash and with "." and ".."
// taken out, so a path typed in a formula finds the file however its folders were spelt.
bool SamePath(const QString &a, const QString &b) {
    return platform::SameFileName(a, b);
}

// Months are bound as two-digit texts, 3 as "03", so that comparing them as texts keeps their
// order: "03" comes before "12", whereas "3" would not.
QString TwoDigitMonth(int month) {
    return QString::number(month).rightJustified(2, u'0');
}

} // namespace

// The first module that implements IReportLoader serves all reports. Without modules or without
// such a one the result is null, which LoadReportTable takes as no report found.
IReportLoader *CCaculateChild::GetReportLoader() const {
    if (m_pModules)
        for (CTqDataType *module : *m_pModules)
            if (auto *loader = dynamic_cast<IReportLoader *>(module))
                return loader;
    return nullptr;
}

CCaculateChild::CCaculateChild() = default;

CCaculateChild::~CCaculateChild() {
    // The pointer may refer to one of the two members closed next, so it is dropped first. The
    // year database is not closed here; it belongs to the login or the caller.
    m_pSelectedDb = nullptr;
    m_dbOther.Close();
    m_dbDefault.Close();
}

std::unique_ptr<CCaculate> CCaculateChild::CreateSameKind() const {
    return std::make_unique<CCaculateChild>();
}

// A year database set explicitly goes before the one of the login; with neither the result is
// null, so callers must test it.
platform::Database *CCaculateChild::GetYearDb() const {
    if (m_pYearDb)
        return m_pYearDb;
    return m_pLogin ? &m_pLogin->m_database : nullptr;
}

// A null m_pSelectedDb stands for the year file. SelectAccountDatabase relies on this when it
// resets the pointer.
platform::Database *CCaculateChild::GetSelectedDatabase() const {
    return m_pSelectedDb ? m_pSelectedDb : GetYearDb();
}

// The base sets code, position and the return value, and then the text is replaced. The call must
// come first because the base clears the text.
bool CCaculateChild::GetError(int *code, QString &text, int *position) {
    static const char16_t *const texts[] = {
        u"报表区域参数出错！",
        u"未设置默认报表！",
        u"无此报表！",
        u"文件名参数不能多于两个文件！",
        u"取月末日函数据的年参数出错！",
        u"取月末日函数据的月参数出错！",
        u"打开数据库失败！",
        u"月参数出错！",
        u"不能使用块参数！",
        u"不能使用并列参数！",
        u"同类分录出错！",
        u"默认表名出错！",
        u"默认账务文件名出错！",
        u"公式不能读取操作员的口令！",
    };
    if (m_nError == kErrNoRight) {
        const bool result = CCaculate::GetError(code, text, position);
        text = QStringLiteral("您没有“%1”的权限！").arg(m_strMissingRight);
        return result;
    }
    // The codes run downwards from kErrCellArea to kErrPasswordColumn, so kErrCellArea itself
    // takes texts[0] and the next lower code texts[1]. A new code needs its text at the same place
    // in the table.
    if (m_nError <= kErrCellArea && m_nError >= kErrPasswordColumn) {
        const bool result = CCaculate::GetError(code, text, position);
        text = QString::fromUtf16(texts[kErrCellArea - m_nError]);
        if (m_nError == kErrOpenDatabase && !m_strOpenFailure.isEmpty())
            text += QLatin1Char('\n') + m_strOpenFailure;
        return result;
    }
    return CCaculate::GetError(code, text, position);
}

// The databases opened by this evaluator and its selection are left out: a temporary opens its own
// files, and what it selects does not change the caller's selection. An evaluator of another kind
// is left untouched.
void CCaculateChild::CopySettingsTo(CCaculate *other) const {
    auto *child = dynamic_cast<CCaculateChild *>(other);
    if (!child)
        return;
    child->m_nCalcRow = m_nCalcRow;
    child->m_nCalcCol = m_nCalcCol;
    child->m_nMainRow = m_nMainRow;
    child->m_nMainCol = m_nMainCol;
    child->m_vars = m_vars;
    child->m_mainTable = m_mainTable;
    child->m_currentTable = m_currentTable;
    child->m_cacheTables = m_cacheTables;
    child->m_voucher = m_voucher;
    child->m_pYearDb = m_pYearDb;
    child->m_pLogin = m_pLogin;
    child->m_pModules = m_pModules;
}

// Without a login no right counts as held. The name is kept for GetError, which puts it into the
// message.
bool CCaculateChild::RequireRight(const QString &code, const QString &rightName) {
    if (m_pLogin && m_pLogin->HasRight(code))
        return true;
    m_strMissingRight = rightName;
    SetError(kErrNoRight);
    return false;
}

// The variable's expression runs on a temporary that gets the same variables, so it can refer to
// further ones. Comments are stripped there whatever this evaluator's own switch says.
bool CCaculateChild::GetVariable(const QString &name, QString &result, int *type) {
    CVarItem item;
    if (!m_vars.Lookup(name, &item))
        return CCaculate::GetVariable(name, result, type);
    if (!EvaluateOnTemporary(item.m_strExp, result, type, true))
        return false;
    // A variable declared with a definite type must yield it; kAnyType switches the test off.
    if (item.m_nType != kAnyType && *type != item.m_nType) {
        SetError(kErrType);
        return false;
    }
    return true;
}

bool CCaculateChild::CheckSettings() {
    if (!CCaculate::CheckSettings())
        return false;
    // A main report already set makes further calls cheap; otherwise the variable #d names the
    // report to load.
    if (m_mainTable)
        return true;
    std::unique_ptr<CCaculate> temp = CreateTemporary();
    QString name;
    int type = kNumber;
    // Evaluated on a temporary directly rather than through EvaluateOnTemporary, so that an
    // unknown #d leaves no error behind on this evaluator.
    if (!temp->Evaluate(name, &type, QStringLiteral("#d"))) {
        if (temp->m_nError == kErrUnknownVariable)
            return true; // no default report: report functions name theirs
        SetError(kErrDefaultFileName);
        return false;
    }
    ReportCellsPtr table;
    if (!LoadReportTable(name, table))
        return false;
    // Loading can succeed with a null table, when there is no loader or the report was not found,
    // so this is a test of its own.
    if (!table) {
        SetError(kErrDefaultReportName);
        return false;
    }
    m_mainTable = table;
    return true;
}

const CFetchFunctionTable &CCaculateChild::OwnFunctions() {
    // Built once and never changed: the same for every evaluator, each call handed its own.
    static const CFetchFunctionTable table = [] {
        using Member = bool (CCaculateChild::*)(const QString &, QString &, int *);
        CFetchFunctionTable t;
        const auto add = [&t](const char *name, Member function) {
            // The methods give TRUE or FALSE, the table 1 or -1. The value 0 is left for a name
            // the table does not hold, which sends CallFunction on to the modules.
            t.Add(QLatin1String(name), [function](const CFetchCall &c, QString &result, int *type) {
                return (c.eval->*function)(c.args, result, type) ? 1 : -1;
            });
        };
        add("zw", &CCaculateChild::FunctionZw);
        add("day", &CCaculateChild::FunctionDay);
        add("co", &CCaculateChild::FunctionCo);
        add("sql", &CCaculateChild::FunctionSql);
        // These five share one method, which needs the name to tell them apart; hence their own
        // lambda instead of add.
        for (const char *name : {"bb", "qzv", "bsj", "rownum", "colnum"})
            t.Add(QLatin1String(name), [](const CFetchCall &c, QString &result, int *type) {
                return c.eval->FunctionReport(c.name, c.args, result, type) ? 1 : -1;
            });
        return t;
    }();
    return table;
}

// Own functions come first, then the modules, then the base, which fails with -7. A module
// function with the name of an own one is therefore never reached.
bool CCaculateChild::CallFunction(const QString &name, const QString &args, QString &result, int *type) {
    if (const int answer = OwnFunctions().Call(this, name, args, result, type); answer != 0)
        return answer == 1;
    if (m_pModules) {
        const int answer = broadcast::EvaluateFetchFunction(this, name, args, result, type, *m_pModules);
        if (answer == 1)
            return true;
        // A module that failed without setting a code is reported as an unknown function, so that
        // a failure never leaves with code 0.
        if (answer != 0) {
            if (m_nError == 0)
                SetError(kErrUnknownFunction);
            return false;
        }
    }
    return CCaculate::CallFunction(name, args, result, type);
}

// ---------------------------------------------------------------------------------------------
// Functions of its own

bool CCaculateChild::FunctionZw(const QString &args, QString &result, int *type) {
    if (!CheckArgumentRange(args, 0, 0))
        return false;
    platform::Database *db = GetYearDb();
    // Without an open year file the result is the empty text and not an error.
    result = db && db->IsOpen() ? db->GetName() : QString();
    *type = kText;
    return true;
}

// Turns the argument into a report name and makes that report m_currentTable. A blank argument
// means the main report, which must then be loaded already.
bool CCaculateChild::ReportArgument(const QString &args, int index) {
    const QString arg = GetArgument(args, index);
    QString name;
    if (!HasText(arg)) {
        if (!m_mainTable) {
            SetError(kErrNoDefaultReport);
            return false;
        }
        name = m_mainTable->GetName();
    } else {
        // The argument must be a single item; a list is refused before anything is evaluated.
        if (platform::SplitQuotedItems(arg).size() > 1) {
            SetError(kErrTooManyFiles);
            return false;
        }
        int type = kNumber;
        if (!EvaluateOnTemporary(arg, name, &type))
            return false;
    }
    return SelectReport(name);
}

// ReportArgument has to succeed first: it selects m_currentTable, from which everything below is
// read.
bool CCaculateChild::FunctionReport(const QString &name, const QString &args, QString &result, int *type) {
    if (!CheckArgumentRange(args, 0, 1) || !ReportArgument(args, 0))
        return false;
    const QString report = m_currentTable->GetName();
    if (name == u"rownum" || name == u"colnum") {
        result = QString::number(name == u"rownum" ? m_currentTable->GetRowCount()
                                                   : m_currentTable->GetColCount());
        *type = kNumber;
        return true;
    }
    *type = kText;
    // bb gives the report's name as it stands, whatever its extension.
    if (name == u"bb") {
        result = report;
        return true;
    }
    CGeneralTools tools;
    // For qzv and bsj the extension decides. A QZV file is its own answer to qzv and has none for
    // bsj; a BSJ file answers bsj itself and qzv with the report file owning it; a name without
    // extension gives the folder's title or its own. Other extensions fail.
    const QString ext = tools.GetFileExtUpper(report);
    const bool wantsQzv = name == u"qzv";
    if (ext == u"QZV") {
        result = wantsQzv ? report : QString();
    } else if (ext == u"BSJ") {
        result = wantsQzv ? tools.FindOwningReportFile(report) : report;
    } else if (ext.isEmpty()) {
        result = wantsQzv ? tools.GetFileTitle(tools.GetFolderOfPath(report)) : tools.GetFileTitle(report);
    } else {
        SetError(kErrDefaultFileName);
        return false;
    }
    return true;
}

bool CCaculateChild::FunctionDay(const QString &args, QString &result, int *type) {
    if (!CheckArgumentCount(args, 2))
        return false;
    int parts[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        QString value;
        int t = kNumber;
        if (!EvaluateArgument(args, i, value, &t))
            return false;
        if (t != kNumber) {
            SetError(kErrType);
            return false;
        }
        // The fraction is cut off, so 2.9 reads as 2, and an empty value reads as 0. A blank year
        // thus passes as year 0, while a blank month fails the test for 1 to 12.
        parts[i] = ScanInteger(value);
    }
    if (parts[0] < 0) {
        SetError(kErrDayYear);
        return false;
    }
    if (parts[1] < 1 || parts[1] > 12) {
        SetError(kErrDayMonth);
        return false;
    }
    result = QString::number(GetDaysInMonth(parts[0], parts[1]));
    *type = kNumber;
    return true;
}

bool CCaculateChild::FileArgument(const QString &args, int index, QString &file) {
    // A blank or missing argument stands for #z, the default year file. It is evaluated like a
    // written expression, so it fails with -6 if #z is not defined.
    QString expr = GetArgument(args, index);
    if (!HasText(expr))
        expr = QStringLiteral("#z");
    int type = kNumber;
    return EvaluateOnTemporary(expr, file, &type);
}

bool CCaculateChild::FunctionCo(const QString &args, QString &result, int *type) {
    if (!CheckArgumentRange(args, 1, 2))
        return false;
    QString kindText;
    int kindType = kNumber;
    if (!EvaluateArgument(args, 0, kindText, &kindType))
        return false;
    if (kindType != kNumber) {
        SetError(kErrType);
        return false;
    }
    // Kind 1 gives the second column, 2 the third, 3 the operator's name and any other value the
    // first column; 2.7 counts as 2.
    const double kindValue = std::trunc(ScanNumber(kindText));
    QString file;
    // The file is opened before the kind is looked at, so a file that does not open makes the call
    // fail for kind 3 too.
    if (!FileArgument(args, 1, file) || !OpenAccountDatabase(file))
        return false;
    // The first row's name, accountant and date.
    QStringList first;
    platform::Recordset(GetSelectedDatabase())
        .Scan(
            QStringLiteral("SELECT rtrim(NA),rtrim(KJ),rtrim(T1) FROM SYSTAB"),
            [&first](const platform::RowView &row) {
                // The scan visits each row, but the first one alone is kept.
                if (first.isEmpty())
                    first = QStringList{row.GetTrimmedText(0), row.GetTrimmedText(1), row.GetTrimmedText(2)};
            });
    *type = kText;
    result.clear();
    // The operator comes from the login and not from the file; without a login the text stays
    // empty.
    if (kindValue == 3) {
        if (m_pLogin)
            result = m_pLogin->GetOperatorName();
        return true;
    }
    // A table without rows gives the empty text and counts as success.
    if (first.isEmpty())
        return true;
    result = first.value(kindValue == 1 ? 1 : (kindValue == 2 ? 2 : 0));
    return true;
}

// The arguments are the query, the kind of result and the file. The query is itself an expression
// and is evaluated to obtain the SQL text.
bool CCaculateChild::FunctionSql(const QString &args, QString &result, int *type) {
    if (!CheckArgumentRange(args, 1, 3))
        return false;
    QString query, kind;
    int t = kNumber;
    if (!EvaluateArgument(args, 0, query, &t))
        return false;
    // The argument count was checked on the written text; an expression can still yield a blank
    // query, which is treated as a missing argument.
    if (!HasText(query)) {
        SetError(kErrTooFewArguments);
        return false;
    }
    if (HasText(GetArgument(args, 1)) && !EvaluateArgument(args, 1, kind, &t))
        return false;
    // This also serves a kind written as 0: the canonical text of zero is empty, so without this
    // step it would fall through to the text branch below.
    if (!HasText(kind))
        kind = QStringLiteral("0");
    QString file;
    if (!FileArgument(args, 2, file) || !OpenAccountDatabase(file))
        return false;
    // The data layer opens only a single SELECT as a recordset; anything else is refused
    // there with a DbError, which reaches the caller of the evaluation. Any operator may write
    // a formula: the query never reads the password hashes, however it names the column, nor
    // a table a module keeps for the operators holding its right (pay, for one) unless this
    // operator holds it.
    platform::Database *db = GetSelectedDatabase();
    if (!db) {
        SetError(kErrOpenDatabase);
        return false;
    }
    const QList<platform::ScopedReadDenial::Column> password{{QStringLiteral("OPR"), QStringLiteral("PSD")}};
    // Starts with the password column and adds the tables of modules whose right the operator
    // lacks. Without a login the tables of all modules are added.
    QList<platform::ScopedReadDenial::Column> denied = password;
    QString missingRight;
    if (m_pModules)
        for (CTqDataType *module : *m_pModules) {
            QString code, name;
            QStringList tables;
            module->GetConfidentialTables(code, name, tables);
            if (tables.isEmpty() || (m_pLogin && m_pLogin->HasRight(code)))
                continue;
            for (const QString &table : tables)
                denied.append({table, QStringLiteral("*")});
            if (missingRight.isEmpty())
                missingRight = name;
        }
    // The denial is an object local to the lambda, so it exists for one query and ends with it,
    // also when the query throws.
    const auto run = [&](const QList<platform::ScopedReadDenial::Column> &columns) {
        platform::ScopedReadDenial denial(*db, columns);
        if (kind == u"0") {
            // Commas and outer blanks go because a number text has no separators.
            result = FormatIntAmount(QueryIntValue(*db, query), 0, 0, 0).remove(u',').trimmed();
            *type = kNumber;
        } else if (kind == u"1") {
            result = CanonicalNumberText(QueryDoubleValue(*db, query));
            *type = kNumber;
        } else {
            result = QueryStringValue(*db, query);
            *type = kText;
        }
    };
    try {
        run(denied);
    } catch (const platform::DbError &e) {
        // Other database errors, such as a faulty statement, are not handled here and go on to the
        // caller.
        if (e.Code() != platform::ScopedReadDenial::kReadDenied)
            throw;
        // Which of the two it read: the passwords alone are asked again (a refused query
        // only, and what it reads is dropped).
        bool passwords = denied.size() == password.size();
        if (!passwords) {
            try {
                run(password);
            } catch (const platform::DbError &again) {
                if (again.Code() != platform::ScopedReadDenial::kReadDenied)
                    throw;
                passwords = true;
            }
        }
        // The second run may have filled result with data the operator has no right to, so it is
        // emptied before the failure is returned.
        result.clear();
        if (passwords) {
            SetError(kErrPasswordColumn);
        } else {
            m_strMissingRight = missingRight;
            SetError(kErrNoRight);
        }
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reports and year files

bool CCaculateChild::LoadReportTable(const QString &reference, ReportCellsPtr &table) {
    // FALSE means that a database did not open. A missing loader or an unknown report gives TRUE
    // with a null table, so callers must test the table as well.
    IReportLoader *loader = GetReportLoader();
    try {
        table = loader ? loader->LoadReport(reference) : nullptr;
    } catch (const platform::DbError &e) {
        // The year file the reference names does not open: the message gives the reason.
        m_strOpenFailure = DbErrorText(e);
        SetError(kErrOpenDatabase);
        return false;
    }
    return true;
}

// Looks among the loaded reports first, in the order current, main, kept ones, and loads from the
// file when none has exactly this name.
bool CCaculateChild::SelectReport(const QString &name) {
    const auto sameName = [&name](const ReportCellsPtr &table) { return table && table->GetName() == name; };
    bool found = false;
    if (sameName(m_currentTable)) {
        // If both hold the same name, the main report's own object wins over another copy of it.
        if (sameName(m_mainTable))
            m_currentTable = m_mainTable;
        found = true;
    } else if (sameName(m_mainTable)) {
        m_currentTable = m_mainTable;
        found = true;
    } else {
        for (const ReportCellsPtr &slot : m_cacheTables) {
            if (sameName(slot)) {
                m_currentTable = slot;
                found = true;
                break;
            }
        }
    }
    if (!found) {
        // The current report moves to slot 0 and pushes out what was there, so going back and
        // forth between two reports does not load them again each time.
        if (m_currentTable)
            m_cacheTables[0] = m_currentTable;
        QString resolved = name;
        // The name is resolved against the main report's, so it can be written relative to that
        // one. The lookup above compared the name as written.
        if (m_mainTable)
            CGeneralTools().ResolveYearPath(resolved, m_mainTable->GetName());
        ReportCellsPtr table;
        if (!LoadReportTable(resolved, table))
            return false;
        if (!table) {
            SetError(kErrNoSuchReport);
            return false;
        }
        // Assigned after the load has succeeded; a failed load leaves the former current report
        // selected.
        m_currentTable = table;
    }
    // Without a main report the first one selected takes that role and then serves calls with a
    // blank argument.
    if (!m_mainTable)
        m_mainTable = m_currentTable;
    return true;
}

// Tries the cheapest source first: the open year file, the file already selected, the default file
// kept in m_dbDefault, and last any other file in m_dbOther.
bool CCaculateChild::SelectAccountDatabase(const QString &named) {
    // The default variables name last year's file as "<this year's file>\..\<last year>.hsd";
    // a path typed on another system may differ in case from the files here.
    const QString file = platform::ResolveNamedFile(named);
    // Cleared at the start so that GetError does not show the reason of an earlier failure.
    m_strOpenFailure.clear();
    platform::Database *yearDb = GetYearDb();
    // The year file is used through its open connection and not opened a second time.
    if (yearDb && yearDb->IsOpen() && SamePath(file, yearDb->GetName())) {
        m_pSelectedDb = yearDb;
        return true;
    }
    if (m_pSelectedDb && m_pSelectedDb->IsOpen() && SamePath(file, m_pSelectedDb->GetName()))
        return true;
    std::unique_ptr<CCaculate> temp = CreateTemporary();
    QString defaultFile;
    int type = kNumber;
    // Runs on a temporary so that a missing #z, which is allowed here, sets no error on this
    // evaluator.
    if (!temp->Evaluate(defaultFile, &type, QStringLiteral("#z"))) {
        // Without #z there is no default file: the named file is opened as any other one,
        // never replaced by the open year file.
        if (temp->m_nError != kErrUnknownVariable) {
            SetError(kErrDefaultReportName);
            return false;
        }
        defaultFile.clear();
    }
    if (!defaultFile.isEmpty())
        defaultFile = platform::ResolveNamedFile(defaultFile);
    try {
        if (!defaultFile.isEmpty() && SamePath(file, defaultFile)) {
            // The default file stays open across calls and is opened anew only when #z now names
            // another file.
            if (!m_dbDefault.IsOpen() || !SamePath(m_dbDefault.GetName(), file))
                m_dbDefault.Open(file, true);
            m_pSelectedDb = &m_dbDefault;
        } else {
            // Open may throw after the former file is closed. Resetting the pointer first keeps it
            // from referring to a closed database; the selection then falls back to the year file.
            if (m_pSelectedDb == &m_dbOther)
                m_pSelectedDb = nullptr;
            m_dbOther.Close();
            // There is one place for other files, so a formula that alternates between two of them
            // opens a file at each change.
            m_dbOther.Open(file, true);
            m_pSelectedDb = &m_dbOther;
        }
    } catch (const platform::DbError &e) {
        // A failed Open can leave the default database closed while it is still selected; the
        // pointer is dropped for the same reason as above.
        if (m_pSelectedDb == &m_dbDefault && !m_dbDefault.IsOpen())
            m_pSelectedDb = nullptr;
        m_strOpenFailure = DbErrorText(e);
        return false;
    }
    return true;
}

bool CCaculateChild::OpenAccountDatabase(const QString &file) {
    if (SelectAccountDatabase(file))
        return true;
    // Failures end with this one code; where opening the file threw, GetError adds the reason from
    // m_strOpenFailure.
    SetError(kErrOpenDatabase);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Services for fetch functions

bool CCaculateChild::ParseCellArea(const QString &area, int cell1[2], int cell2[2]) {
    // A cell is one or two capital letters followed by one to three digits, so rows run from 1 to
    // 999. Small letters are refused.
    const auto parseCell = [](const QString &text, int cell[2]) {
        int i = 0;
        while (i < text.size() && text[i] >= u'A' && text[i] <= u'Z')
            ++i;
        const QString letters = text.left(i), digits = text.mid(i);
        if (letters.isEmpty() || letters.size() > 2 || digits.isEmpty() || digits.size() > 3 ||
            !IsAllDigits(digits))
            return false;
        const int row = digits.toInt();
        if (row < 1)
            return false;
        // The column goes to index 0 and the row to index 1, the row counted from 0: row 3 is
        // stored as 2.
        cell[0] = ColumnLettersToIndex(letters);
        cell[1] = row - 1;
        return true;
    };
    const QStringList parts = area.split(u':');
    bool ok = false;
    // A single cell fills both corners, so callers can treat it as an area. Two corners are kept
    // in the order written and are not sorted.
    if (parts.size() == 1)
        ok = parseCell(parts[0], cell1) && parseCell(parts[0], cell2);
    else if (parts.size() == 2)
        ok = parseCell(parts[0], cell1) && parseCell(parts[1], cell2);
    if (!ok)
        SetError(kErrCellArea);
    return ok;
}

bool CCaculateChild::ParseMonthRange(const QString &text, int months[2]) {
    // "5" gives 5 and 5, "3:1" gives 1 and 3, and a blank text gives 0 and 0. ":3" and "3:" are
    // refused, and so is "1 : 3", because only the outer blanks are trimmed.
    const QString t = Trimmed(text);
    const int colon = int(t.indexOf(u':'));
    QString first = t, second = t;
    if (colon >= 0) {
        first = t.left(colon);
        second = t.mid(colon + 1);
        if (colon == 0 || colon == t.size() - 1) {
            SetError(kErrMonth);
            return false;
        }
    }
    if (!IsAllDigits(first) || !IsAllDigits(second)) {
        SetError(kErrMonth);
        return false;
    }
    months[0] = first.isEmpty() ? 0 : first.toInt();
    months[1] = second.isEmpty() ? 0 : second.toInt();
    if (months[0] > months[1])
        std::swap(months[0], months[1]);
    return true;
}

bool CCaculateChild::BuildMonthFilter(QString &text, QVariantList &values, int mode,
                                      const QString &monthColumn, const QString &blankColumn,
                                      bool listMonths) {
    const QStringList items = platform::SplitQuotedItems(text);
    // Modes 1 and 2 compare with one month as a limit, so a list is refused here and a range
    // below.
    if (mode != 0 && items.size() > 1) {
        SetError(kErrMonthList);
        return false;
    }
    static const char *const comparisons[] = {"=?", "<?", "<=?"};
    QString condition;
    // Values are collected apart and handed over at the end, so that a failure halfway leaves the
    // caller's text and values as they were.
    QVariantList bound;
    QString lastMonth;
    for (const QString &item : items) {
        QString value;
        int type = kNumber;
        if (!EvaluateOnTemporary(item, value, &type))
            return false;
        int months[2];
        if (!ParseMonthRange(value, months))
            return false;
        if (!condition.isEmpty())
            condition += QStringLiteral(" OR ");
        if (months[0] != months[1]) {
            if (mode != 0) {
                SetError(kErrMonthRange);
                return false;
            }
            // An item that evaluates to 1:3 becomes In (?,?,?) with 01, 02 and 03 bound, or >=?
            // AND <=? with 01 and 03. Listing stops at 99, where months no longer fit two digits.
            if (listMonths && months[1] <= 99) {
                QStringList listed;
                for (int m = months[0]; m <= months[1]; ++m) {
                    listed << QStringLiteral("?");
                    bound << TwoDigitMonth(m);
                }
                condition += QStringLiteral("%1 In (%2)").arg(monthColumn, listed.join(u','));
            } else {
                condition += QStringLiteral("(%1>=? AND %1<=?)").arg(monthColumn);
                bound << TwoDigitMonth(months[0]) << TwoDigitMonth(months[1]);
            }
        } else {
            lastMonth = TwoDigitMonth(months[0]);
            // qBound keeps an unexpected mode inside the array of comparisons.
            condition += monthColumn + QLatin1String(comparisons[qBound(0, mode, 2)]);
            bound << lastMonth;
        }
    }
    if (!blankColumn.isEmpty()) {
        // With month 3, mode 1 takes the months before 03 plus those lines of 03 whose blankColumn
        // is empty. lastMonth is surely set, since this mode refuses lists and ranges.
        if (mode == 1) {
            condition += QStringLiteral(" OR (%1=? AND %2='')").arg(monthColumn, blankColumn);
            bound << lastMonth;
        } else if (mode == 0) {
            // The brackets are needed because AND binds tighter than OR; without them the test
            // would apply to the last month of the list alone. Mode 2 ignores blankColumn.
            condition = QStringLiteral("(%1) AND %2<>''").arg(condition, blankColumn);
        }
    }
    text = u'(' + condition + u')';
    // The values are appended in the order of their question marks, so the caller must place the
    // returned condition behind the placeholders it has already bound.
    values << bound;
    return true;
}

bool CCaculateChild::IsLiteralCodeText(const QString &text, const QString &separators) {
    // Letters belong to codes (analysis codes such as A01-01, units, subjects with letters):
    // evaluated, A01-01 would be a subtraction and A* a product without its operand.
    static const QString marks = QStringLiteral("-*?");
    for (QChar c : text)
        if (!(c >= u'0' && c <= u'9') && !c.isLetter() && !marks.contains(c) && !separators.contains(c))
            return false;
    return true;
}

bool CCaculateChild::BuildCodeFilter(QString &text, QVariantList &values, const QString &codeColumn,
                                     const QString &suffix) {
    QString codes = text;
    QVariantList bound;
    int type = kNumber;
    // A text made of code characters alone is taken literally; anything else is evaluated as a
    // whole, and its items may be expressions in turn.
    if (!OnlyCodeCharacters(codes) && !EvaluateOnTemporary(text, codes, &type))
        return false;
    QStringList parts;
    for (QString item : platform::SplitQuotedItems(codes)) {
        // After the first evaluation an item may still be an expression, for instance when the
        // list came out of a variable.
        if (!OnlyCodeCharacters(item)) {
            QString value;
            if (!EvaluateOnTemporary(item, value, &type))
                return false;
            item = value;
        }
        // Codes may come from an expression and hold anything. A Like pattern cannot be a
        // parameter, so a code with wildcards is written in quoted as the pattern it is; a code
        // without is an exact code, bound through the shared code filter (with the codes below
        // it, or, without a level separator, every code that starts with it).
        const bool pattern = item.contains(u'*') || item.contains(u'?');
        // An empty code without a suffix is left to the pattern branch, where it becomes "*" and
        // so matches any code.
        if (!pattern && !(item.isEmpty() && suffix.isEmpty())) {
            const platform::SqlCondition codes = suffix.isEmpty()
                                                     ? platform::CodesStartingWith(codeColumn, item)
                                                     : platform::CodeAndBelow(codeColumn, item, suffix);
            parts << codes.text;
            bound << codes.values;
            continue;
        }
        QString part;
        // With suffix "-" the item A? matches the code itself as A? or anything below it as A?-*.
        // Rtrim is needed because a padded code such as "A1  " would not match A?.
        if (!suffix.isEmpty())
            part = platform::LikePattern(QStringLiteral("Rtrim(") + codeColumn + QLatin1Char(')'), item) +
                   QStringLiteral(" Or ");
        part += platform::LikePattern(codeColumn, item + suffix + u'*');
        parts << part;
    }
    // The outer brackets let the caller join this chain of ORs to other conditions with AND.
    text = u'(' + parts.join(QStringLiteral(" OR ")) + u')';
    values << bound;
    return true;
}

int CCaculateChild::NormalizeBalanceCode(QString &code) {
    // Returns 1 for a code written in small letters, 0 for one with capitals and -1 for no balance
    // code, in which case code is left unchanged. "FD" becomes "fd" and returns 0.
    const QString lower = code.toLower();
    const int result = lower == code ? 1 : 0;
    if (lower.isEmpty())
        return -1;
    QString canonical;
    if (lower == u"f" || lower == u"n") {
        canonical = lower + u'j';
    } else {
        // Just the first two characters count and their order does not matter, so "jf" becomes
        // "fj". f and n are looked for before y and t.
        const QString first2 = lower.left(2);
        const QChar flow = first2.contains(u'f') ? u'f' : (first2.contains(u'n') ? u'n' : QChar());
        if (!flow.isNull()) {
            if (first2.contains(u'j'))
                canonical = QString(flow) + u'j';
            else if (first2.contains(u'd'))
                canonical = QString(flow) + u'd';
            else
                return -1;
        } else {
            const QString first3 = lower.left(3);
            const QChar kind = first3.contains(u'y') ? u'y' : (first3.contains(u't') ? u't' : QChar());
            if (kind.isNull())
                return -1;
            // A lone kind takes side j and time m: "y" becomes "yjm".
            if (lower.size() == 1) {
                canonical = QString(kind) + QStringLiteral("jm");
            } else {
                QChar side = first3.contains(u'j') ? u'j' : (first3.contains(u'd') ? u'd' : QChar());
                QChar time = first3.contains(u'c') ? u'c' : (first3.contains(u'm') ? u'm' : QChar());
                if (side.isNull() && time.isNull())
                    return -1;
                // One of the two may be left out in a two-letter code: "yd" becomes "ydm" and "yc"
                // becomes "yjc". Three letters must name both, so "yjx" is refused.
                if (first3.size() == 3 && (side.isNull() || time.isNull()))
                    return -1;
                if (side.isNull())
                    side = u'j';
                if (time.isNull())
                    time = u'm';
                // The side always lands at index 1, where SumBalanceCodeUnits reads it.
                canonical = QString(kind) + side + time;
            }
        }
    }
    code = canonical;
    return result;
}

bool CCaculateChild::SplitTrailingDigits(QString &text, QString &digits) {
    digits.clear();
    // Cuts at the first digit: "AB12" becomes "AB" and "12". "A1B2" returns FALSE, with text
    // already cut to "A" and digits holding "1B2". A text without digits stays whole and gives
    // TRUE.
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] >= u'0' && text[i] <= u'9') {
            digits = text.mid(i);
            text.truncate(i);
            return IsAllDigits(digits);
        }
    }
    return true;
}
