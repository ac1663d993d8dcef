// Employees of each month and their pay values.
#include "payroll/GzMonthRecords.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/ShownRow.h"
#include "app/SysCsRecord.h"
#include "payroll/GzRights.h"
#include "payroll/GzSetupRecords.h"
#include "payroll/GzShownDelete.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"

#include <QHash>

using platform::Database;
using platform::dbFailOnError;

namespace {

constexpr int kCodeLengthCs = 9120;

void GzMonthRecordsRun(Database *db, const QString &sql, const QVariantList &values = {}) {
    db->Execute(sql, values, dbFailOnError);
}

// " And DW=?" / " And Fmt=?" for the conditions that are given.
QString MonthConditions(const QString &month, const QString &dw, const QString &fmt, QVariantList &values) {
    values = {month};
    QString where = QStringLiteral(" Where TT=?");
    if (!dw.isEmpty()) {
        where += QStringLiteral(" And DW=?");
        values << dw;
    }
    if (!fmt.isEmpty()) {
        where += QStringLiteral(" And Fmt=?");
        values << fmt;
    }
    return where;
}

// Why an employee cannot be stored under the format or department code: gone, or, with shown (the
// row its window showed), another row under that code now. Only reads.
template <class Record>
QString StoredUnderRefusal(Database *db, const QString &code, const Record *shown, const QString &gone,
                           const QString &what) {
    if (shown && shown->m_strCode == code)
        return GzStoredUnderRefusal(*db, GzShownCodeName(*shown), gone, what);
    Record stored;
    return stored.Load(code, db) ? QString() : gone;
}

QString TwoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Employees

QString CGzMenRecord::LengthRefusal() const {
    const std::pair<const char16_t *, const QString *> fields[] = {
        {u"代码", &m_strCode}, {u"姓名", &m_strName}, {u"银行账号", &m_strBank}};
    const int sizes[] = {6, 20, 30};
    for (int i = 0; i < 3; ++i)
        if (QString refusal =
                FieldLengthRefusal(QString::fromUtf16(fields[i].first), *fields[i].second, sizes[i]);
            !refusal.isEmpty())
            return refusal;
    return QString();
}

QString CGzMenRecord::InsertChecked(Database *db, const CGzShownPlace *shown) const {
    if (QString refusal = LengthRefusal(); !refusal.isEmpty())
        return refusal;
    // The checks come before the row, so that a refusal inside a caller's transaction (a copy
    // of a whole month) leaves nothing behind; the caller shows it once the write lock is given
    // back, so that no other copy waits on a box.
    platform::Recordset rs(db);
    rs.Open(QStringLiteral("Select TT,Max(NA) From GzMen Where KNO=? Group By TT"), {m_strCode});
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const QString month = rs.GetText(0).trimmed(), name = rs.GetText(1).trimmed();
        if (month == m_strMonth)
            return QStringLiteral("本月份%1已使用该代码,修改失败!").arg(name);
        if (name != m_strName)
            return QStringLiteral("%1月份%2已使用该代码,修改失败!").arg(month, name);
    }
    rs.Close();
    if (QString refusal =
            StoredUnderRefusal(db, m_strFmt, shown ? &shown->fmt : nullptr, QStringLiteral("无此工资表格式!"),
                               QStringLiteral("工资表格式") + m_strFmt);
        !refusal.isEmpty())
        return refusal;
    if (QString refusal = StoredUnderRefusal(db, m_strDw, shown ? &shown->dw : nullptr,
                                             QStringLiteral("无此部门!"), QStringLiteral("部门") + m_strDw);
        !refusal.isEmpty())
        return refusal;
    GzMonthRecordsRun(db, QStringLiteral("Insert Into GzMen(KNO,DW,Fmt,NA,TT,BANK) Values(?,?,?,?,?,?)"),
                      {m_strCode, m_strDw, m_strFmt, m_strName, m_strMonth, m_strBank});
    return QString();
}

bool CGzMenRecord::Insert(Database *db, const CGzShownPlace *shown) const {
    // The checks run in the insert's transaction (RunCheckedWrite): a refusal rolls it back and is
    // told once the write lock is given back, its line as the outcome on the month's employees.
    CWriteRefusal refused;
    if (RunCheckedWrite(
            *db, CWriteOutcome(GzEmployeeRows(), {m_strMonth + u'-' + m_strCode}), [] { return QString(); },
            [&] { return InsertChecked(db, shown); }, &refused))
        return true;
    platform::ReportError(refused.text);
    return false;
}

namespace {

// Why the employee stored as was cannot become changed; empty when it can. Only reads, so that a
// refusal under the write lock leaves nothing to roll back.
QString EmployeeChangeRefusal(const CGzMenRecord &was, const CGzMenRecord &changed, Database *db,
                              const CGzShownPlace *shown) {
    const QString &T = was.m_strMonth, &O = was.m_strCode, &N = changed.m_strCode;
    if (N != O) {
        // The code changes in every month: no month may have both.
        const QString clash = QueryStringValue(
            *db,
            QStringLiteral("Select iif(Count(*)>0,Min(TT),'') From GzMen Where KNO=? And TT In "
                           "(Select TT From GzMen Where KNO=?)"),
            {N, O});
        if (!clash.trimmed().isEmpty())
            return QStringLiteral("%1月份已有人使用此代码,修改失败!").arg(clash.trimmed());
    }
    // A move goes into the format and department the window showed; those the employee stays in
    // are not written.
    if (QString refusal = StoredUnderRefusal(
            db, changed.m_strFmt, shown && changed.m_strFmt != was.m_strFmt ? &shown->fmt : nullptr,
            QStringLiteral("无此工资表格式,修改失败!"), QStringLiteral("工资表格式") + changed.m_strFmt);
        !refusal.isEmpty())
        return refusal;
    if (QString refusal = StoredUnderRefusal(
            db, changed.m_strDw, shown && changed.m_strDw != was.m_strDw ? &shown->dw : nullptr,
            QStringLiteral("无此部门,修改失败!"), QStringLiteral("部门") + changed.m_strDw);
        !refusal.isEmpty())
        return refusal;
    if (changed.m_strFmt != was.m_strFmt &&
        QueryIntValue(*db, QStringLiteral("Select Count(*) From GzVal Where TT=? And KNO=?"), {T, O}) > 0)
        return QStringLiteral("已有本月工资数据,不能修改工资表格式,修改失败!");
    return QString();
}

} // namespace

CLoadedRows<CGzMenRecord> CGzMenRecord::LoadStored(const QString &month, const QString &code, Database *db) {
    return CLoadedRows<CGzMenRecord>(*db, [month, code](Database &from) {
        CGzMenRecord stored;
        stored.Load(month, code, &from);
        return stored;
    });
}

bool CGzMenRecord::Modify(CLoadedRows<CGzMenRecord> &loaded, Database *db, const CGzShownPlace *shown) const {
    if (const QString refusal = LengthRefusal(); !refusal.isEmpty()) {
        platform::ReportError(refusal);
        return false;
    }
    const CGzMenRecord was = loaded.Get();
    if (was.m_strCode.isEmpty()) {
        platform::ReportError(QStringLiteral("被修改对象已不存在,修改失败!"));
        return false;
    }
    const QString &T = was.m_strMonth, &O = was.m_strCode, &N = m_strCode;
    QString refusal;
    const bool written = loaded.Save(
        *db, CWriteOutcome(GzEmployeeRows(), {T + u'-' + O, T + u'-' + N}),
        [&] {
            refusal = EmployeeChangeRefusal(was, *this, db, shown);
            if (!refusal.isEmpty())
                return;
            if (m_strBank != was.m_strBank)
                GzMonthRecordsRun(db, QStringLiteral("Update GzMen Set BANK=? Where TT=? And KNO=?"),
                                  {m_strBank, T, O});
            if (m_strName != was.m_strName)
                GzMonthRecordsRun(db, QStringLiteral("Update GzMen Set NA=? Where KNO=?"), {m_strName, O});
            if (N != O)
                GzMonthRecordsRun(db, QStringLiteral("Update GzMen Set KNO=? Where KNO=?"), {N, O});
            GzMonthRecordsRun(db, QStringLiteral("Update GzMen Set DW=?,Fmt=? Where TT=? And KNO=?"),
                              {m_strDw, m_strFmt, T, N});
            if (N != O)
                GzMonthRecordsRun(db, QStringLiteral("Update GzVal Set KNO=? Where KNO=?"), {N, O});
            if (m_strDw != was.m_strDw)
                GzMonthRecordsRun(db, QStringLiteral("Update GzVal Set DW=? Where TT=? And KNO=?"),
                                  {m_strDw, T, N});
            if (m_strFmt != was.m_strFmt)
                GzMonthRecordsRun(db, QStringLiteral("Update GzVal Set Fmt=? Where TT=? And KNO=?"),
                                  {m_strFmt, T, N});
        },
        ChangedElsewhere(QStringLiteral("%1月份员工%2").arg(T, O),
                         QStringLiteral("未存盘！请关闭后重新打开该员工，再录入修改。")));
    if (!written)
        return false;
    if (!refusal.isEmpty()) {
        platform::ReportError(refusal);
        return false;
    }
    return true;
}

namespace {

// The employee as its list showed it (every column: code, name, department, format, bank), read
// again by month and code. Another window or copy may have changed the employee, or deleted it and
// given its code to someone else, since the list showed it.
CShownRow<CGzMenRecord> ListedEmployee(const CGzMenRecord &listed) {
    const QString month = listed.m_strMonth, code = listed.m_strCode;
    return CShownRow<CGzMenRecord>(listed, [month, code](Database &from) -> std::optional<CGzMenRecord> {
        CGzMenRecord stored;
        if (!stored.Load(month, code, &from))
            return std::nullopt;
        return stored;
    });
}

} // namespace

bool CGzMenRecord::Delete(Database *db) const {
    const QString month = m_strMonth, code = m_strCode;
    const CShownRow<CGzMenRecord> shown = ListedEmployee(*this);
    return GzDeleteShown(
        *db, CWriteOutcome(GzEmployeeRows(), {month + u'-' + code}), shown,
        QStringLiteral("%1月份员工%2").arg(month, code),
        {{QStringLiteral("Select Count(*) From GzVal Where TT=? And KNO=?"),
          QStringLiteral("此此职工本月已有工资数据!")}},
        {month, code}, [&] {
            GzMonthRecordsRun(db, QStringLiteral("Delete From GzMen Where TT=? And KNO=?"), {month, code});
        });
}

namespace {
const QString kMenColumns = QStringLiteral("Select KNO,DW,Fmt,NA,BANK From GzMen");

CGzMenRecord EmployeeFrom(const platform::Recordset &rs, const QString &month) {
    CGzMenRecord e;
    e.m_strCode = rs.GetText(0).trimmed();
    e.m_strDw = rs.GetText(1).trimmed();
    e.m_strFmt = rs.GetText(2).trimmed();
    e.m_strName = rs.GetText(3).trimmed();
    e.m_strBank = rs.GetText(4).trimmed();
    e.m_strMonth = month;
    return e;
}
} // namespace

bool CGzMenRecord::Load(const QString &month, const QString &code, Database *db) {
    platform::Recordset rs(db);
    rs.Open(kMenColumns + QStringLiteral(" Where TT=? And KNO=?"), {month, code});
    if (rs.IsEOF())
        return false;
    *this = EmployeeFrom(rs, month);
    return true;
}

int CGzMenRecord::LoadMonth(const QString &month, const QString &dw, const QString &fmt,
                            QList<CGzMenRecord> &out, Database *db) {
    QVariantList values;
    const QString where = MonthConditions(month, dw, fmt, values);
    platform::Recordset rs(db);
    rs.Open(kMenColumns + where + QStringLiteral(" Order By KNO"), values);
    for (; !rs.IsEOF(); rs.MoveNext())
        out << EmployeeFrom(rs, month);
    return int(out.size());
}

int CGzMenRecord::LoadMonthForDepartments(const QString &month, const QStringList &dws, const QString &fmt,
                                          QList<CGzMenRecord> &out, Database *db) {
    if (dws.size() == 1)
        return LoadMonth(month, dws[0], fmt, out, db);
    QList<CGzMenRecord> all;
    LoadMonth(month, QString(), fmt, all, db);
    for (const CGzMenRecord &e : all)
        if (dws.contains(e.m_strDw))
            out << e;
    return int(out.size());
}

int CGzMenRecord::CountEmployees(const QString &month, const QString &dw, const QString &fmt, Database *db) {
    QVariantList values;
    const QString where = MonthConditions(month, dw, fmt, values);
    return QueryIntValue(*db, QStringLiteral("Select Count(*) From GzMen") + where, values);
}

int CGzMenRecord::LoadMonths(QStringList &months, Database *db) {
    platform::Recordset rs(db);
    rs.Open(QStringLiteral("Select TT From GzMen Group By TT Order By TT"));
    int n = 0;
    for (; !rs.IsEOF(); rs.MoveNext(), ++n)
        months << rs.GetText(0).trimmed();
    return n;
}

int CGzMenRecord::LoadDepartmentHistory(const QString &dw, QList<CGzMenRecord> &out, Database *db) const {
    platform::Recordset rs(db);
    rs.Open(QStringLiteral("Select TT,KNO,NA,BANK From GzMen Where DW=? Order By KNO,TT"), {dw});
    for (; !rs.IsEOF(); rs.MoveNext()) {
        CGzMenRecord e = *this;
        e.m_strMonth = rs.GetText(0).trimmed();
        e.m_strCode = rs.GetText(1).trimmed();
        e.m_strName = rs.GetText(2).trimmed();
        e.m_strBank = rs.GetText(3).trimmed();
        // Of the rows of one employee only the latest month stays.
        if (!out.isEmpty() && out.back().m_strCode == e.m_strCode)
            out.back() = e;
        else
            out << e;
    }
    return int(out.size());
}

QString CGzMenRecord::GetLatestKey(Database *db) {
    const QString month =
        QueryStringValue(*db, QStringLiteral("Select iif(Count(*)>0,Max(TT),'') From GzMen")).trimmed();
    if (month.isEmpty())
        return QString();
    const QString dw =
        QueryStringValue(*db, QStringLiteral("Select iif(Count(*)>0,Min(DW),'') From GzMen Where TT=?"),
                         {month})
            .trimmed();
    if (dw.isEmpty())
        return QString();
    const QString fmt = QueryStringValue(*db,
                                         QStringLiteral("Select iif(Count(*)>0,Min(FMT),'') From GzMen Where "
                                                        "TT=? And DW=?"),
                                         {month, dw})
                            .trimmed();
    if (fmt.isEmpty())
        return QString();
    return month + dw + fmt;
}

QString CGzMenRecord::NextCode(int width, Database *db) {
    const qint64 next =
        qint64(QueryDoubleValue(*db, QStringLiteral("Select iif(Count(*)>0,Max(Val(KNO)),0) From GzMen"))) +
        1;
    const QString text = QString::number(next).rightJustified(width, u'0');
    // A code that needs more digits than the length would wrap to a code in use.
    return text.size() > width ? QString() : text;
}

void CGzMenRecord::DeleteMonthValues(const QString &code, const QString &fmt, const QString &month,
                                     Database *db) {
    GzMonthRecordsRun(db, QStringLiteral("Delete From GzVal Where TT=? And KNO=? And Fmt=?"),
                      {month, code, fmt});
}

bool CGzMenRecord::ClearMonthValues(const QString &fmt, Database *db) const {
    // The employee as listed, as a delete compares it: the values of another person given the
    // code, in another department or under the same name, are not the ones asked about.
    const CShownRow<CGzMenRecord> shown = ListedEmployee(*this);
    CWriteRefusal refused;
    if (RunWhileShown(
            *db, CWriteOutcome(kGzPayDataRows, {m_strMonth + u'-' + m_strCode}), shown,
            QStringLiteral("%1月份员工%2").arg(m_strMonth, m_strCode), ShownRowAct::Delete,
            [&] { DeleteMonthValues(m_strCode, fmt, m_strMonth, db); }, &refused))
        return true;
    platform::ReportError(refused.text);
    return false;
}

int CGzMenRecord::CopyMonth(const QString &fromMonth, const QString &toMonth, Database *source,
                            Database *target, QStringList *copiedCodes, QStringList *refusalsOut,
                            QStringList *refusedEmployees) {
    QList<CGzMenRecord> employees;
    LoadMonth(fromMonth, QString(), QString(), employees, source);
    QStringList refusals;
    {
        ScopedTransaction transaction(target);
        for (CGzMenRecord e : employees) {
            e.m_strMonth = toMonth;
            if (QString refusal = e.InsertChecked(target); !refusal.isEmpty()) {
                refusals << refusal;
                if (refusedEmployees)
                    *refusedEmployees << e.m_strCode + u' ' + e.m_strName;
            } else if (copiedCodes)
                *copiedCodes << e.m_strCode;
        }
        transaction.Commit();
    }
    if (refusalsOut)
        *refusalsOut << refusals;
    else
        for (const QString &refusal : refusals)
            platform::ReportError(refusal);
    return int(employees.size());
}

int CGzMenRecord::CopyMonthWithValues(const QString &fromMonth, const QString &toMonth, Database *source,
                                      Database *target, QStringList *refusalsOut,
                                      QStringList *refusedEmployees) {
    QStringList refusals;
    int loaded = 0;
    {
        ScopedTransaction transaction(target);
        QStringList copied;
        loaded = CopyMonth(fromMonth, toMonth, source, target, &copied, &refusals, refusedEmployees);
        // Pay of an employee who was refused would be counted for nobody on the month's list.
        CGzValRecord::CopyMonth(fromMonth, toMonth, source, target, &copied);
        transaction.Commit();
    }
    if (refusalsOut)
        *refusalsOut << refusals;
    else
        for (const QString &refusal : refusals)
            platform::ReportError(refusal);
    return loaded;
}

int CGzMenRecord::GetCodeLength(Database *db) {
    QStringList values;
    CSysCsRecord(db).LoadValuesByName(kCodeLengthCs, 1, values);
    // Nothing stored reads as the default of a new file; a stored length that cannot be (0,
    // negative or not a number) reads as 4.
    if (values.isEmpty())
        return 2;
    const int n = values[0].trimmed().toInt();
    if (n <= 0)
        return 4;
    return qMin(n, 6);
}

int CGzMenRecord::GetMinCodeLength(Database *db) {
    return QueryIntValue(*db,
                         QStringLiteral("SELECT iif(Count(*)>0,Len(Trim(str(max(val(KNO))))),0) FROM GzMen"));
}

namespace {

// Whether the file already reads as having every employee code of this length: the length stored
// as such (none stored reads as 2) and no code of GzMen or GzVal of another length.
bool HoldsCodeLength(int length, Database *db) {
    QStringList values;
    CSysCsRecord(db).LoadValuesByName(kCodeLengthCs, 1, values);
    const bool stored =
        values.isEmpty() ? length == 2 : values.size() == 1 && values[0].trimmed() == QString::number(length);
    if (!stored)
        return false;
    for (const char *table : {"GzMen", "GzVal"})
        if (QueryIntValue(
                *db,
                QStringLiteral("Select Count(*) From %1 Where Len(Trim(KNO))<>?").arg(QLatin1String(table)),
                {length}) > 0)
            return false;
    return true;
}

} // namespace

bool CGzMenRecord::SetCodeLength(int length, Database *db, const CLoginSession *login) {
    const QString what = QStringLiteral("员工代码长度 %1").arg(length);
    if (!GzCheckRight(login, kGzRightCodeLength)) {
        platform::ReportAction(QStringLiteral("未存盘：") + what);
        return false;
    }
    // The longest code is looked at under the write lock: an employee another copy adds
    // meanwhile with a longer code would otherwise be cut to another person's code.
    bool unchanged = false;
    const bool written = RunCheckedWrite(
        *db, CWriteOutcome(GzEmployeeRows(), {}),
        [&]() -> CWriteRefusal {
            if (const int least = GetMinCodeLength(db); length < least)
                return CWriteRefusal(QStringLiteral("员工代码不能少于%1位！").arg(least),
                                     platform::MB_OK | platform::MB_ICONERROR);
            return {};
        },
        [&] {
            // A file that holds the length already, codes and all, is left as it is.
            if ((unchanged = HoldsCodeLength(length, db)))
                return;
            // Every code is brought to the length itself, leading zeros added or dropped,
            // whatever length was stored: codes that do not have the stored length (a file whose
            // stored length reads otherwise than its codes were written) end with it too.
            for (const char *table : {"GzMen", "GzVal"})
                GzMonthRecordsRun(
                    db,
                    QStringLiteral("Update %1 Set KNO=Right(?+Trim(KNO),?) Where Len(Trim(KNO))<>?")
                        .arg(QLatin1String(table)),
                    {QStringLiteral("000000"), length, length});
            CSysCsRecord sys(db);
            sys.Delete(kCodeLengthCs, 1);
            CSysCsRecord row;
            row.Set(kCodeLengthCs, 1, QStringLiteral("员工代码长度"), QString::number(length));
            sys.Insert(row);
        });
    if (!written)
        platform::ReportAction(QStringLiteral("未存盘：") + what);
    else if (unchanged)
        platform::ReportAction(QStringLiteral("未存盘：") + what + QStringLiteral("（未修改）"));
    else
        platform::ReportAction(QStringLiteral("已存盘：") + what);
    return written;
}

// ---------------------------------------------------------------------------------------------
// Values

int CGzValRecord::LoadMonth(const QString &month, const QString &dw, const QString &fmt,
                            QList<CGzValRecord> &out, Database *db) {
    QVariantList values;
    const QString where = MonthConditions(month, dw, fmt, values);
    platform::Recordset rs(db);
    rs.Open(QStringLiteral("Select my,KNO,DW,COL,Sy From GzVal") + where, values);
    for (; !rs.IsEOF(); rs.MoveNext()) {
        CGzValRecord v;
        v.m_amount = Amount::FromDouble(rs.GetDouble(0));
        v.m_strCode = rs.GetText(1).trimmed();
        v.m_strDw = rs.GetText(2).trimmed();
        v.m_nCol = rs.GetText(3).trimmed().toInt();
        v.m_strText = rs.GetText(4);
        out << v;
    }
    return int(out.size());
}

int CGzValRecord::LoadMonthForDepartments(const QString &month, const QStringList &dws, const QString &fmt,
                                          QList<CGzValRecord> &out, Database *db) {
    if (dws.size() == 1)
        return LoadMonth(month, dws[0], fmt, out, db);
    QList<CGzValRecord> all;
    LoadMonth(month, QString(), fmt, all, db);
    for (const CGzValRecord &v : all)
        if (dws.contains(v.m_strDw))
            out << v;
    return int(out.size());
}

int CGzValRecord::SumByDepartment(const QString &month, const QString &fmt, QList<CGzValRecord> &out,
                                  Database *db) {
    platform::Recordset rs(db);
    // Each value as whole cents, so that the sums are exact.
    rs.Open(QStringLiteral("Select DW,val(COL),Sum(Money_Cents(my)) From GzVal Where TT=? And Fmt=? Group By "
                           "DW,COL"),
            {month, fmt});
    for (; !rs.IsEOF(); rs.MoveNext()) {
        CGzValRecord v;
        v.m_strDw = rs.GetText(0).trimmed();
        v.m_nCol = int(rs.GetDouble(1));
        v.m_amount = Amount::FromCents(qRound64(rs.GetDouble(2)));
        out << v;
    }
    return int(out.size());
}

void CGzValRecord::InsertValues(const QString &month, const QString &fmt, const QList<CGzValRecord> &values,
                                Database *db) {
    InsertValues(
        month, fmt, values.size(), [&](qsizetype i, CGzValRecord &v) { v = values[i]; }, db);
}

void CGzValRecord::InsertValues(const QString &month, const QString &fmt, qsizetype count,
                                const std::function<void(qsizetype, CGzValRecord &)> &value, Database *db) {
    // A sheet writes hundreds of thousands of rows: many rows to a statement, each row's values put
    // into the list of the previous row without making a new one.
    QString cols[100];
    for (int c = 0; c < 100; ++c)
        cols[c] = TwoDigits(c);
    CGzValRecord v;
    const auto fill = [&](qsizetype i, QVariantList &row) {
        value(i, v);
        if (row.isEmpty())
            row = {month, QString(), QString(), fmt, QString(), 0.0, QString()};
        row[1] = v.m_strCode;
        row[2] = v.m_strDw;
        row[4] = v.m_nCol >= 0 && v.m_nCol < 100 ? cols[v.m_nCol] : TwoDigits(v.m_nCol);
        row[5] = v.m_amount.ToDouble();
        row[6] = v.m_strText;
    };
    platform::ScopedTransaction transaction(db);
    db->InsertForEach(QStringLiteral("Insert Into GzVal(TT,KNO,DW,FMT,COL,My,Sy) Values(?,?,?,?,?,?,?)"),
                      count, fill);
    transaction.Commit();
}

void CGzValRecord::CopyMonth(const QString &fromMonth, const QString &toMonth, Database *source,
                             Database *target, const QStringList *employees) {
    QList<CGzDwRecord> departments;
    CGzDwRecord::LoadAll(departments, source);
    ScopedTransaction transaction(target);
    for (const CGzDwRecord &dw : departments)
        for (int f = 1; f <= 9; ++f) {
            const QString fmt = QString::number(f);
            QList<CGzValRecord> values;
            if (LoadMonth(fromMonth, dw.m_strCode, fmt, values, source) == 0)
                continue;
            QList<CGzColRecord> items;
            CGzColRecord::LoadForFormat(fmt, items, source);
            QHash<int, QString> copyFlags;
            for (const CGzColRecord &item : items)
                copyFlags.insert(item.Number(), item.m_strCopy);
            // A value whose item no longer exists is copied; one of an item not marked is not.
            values.removeIf([&](const CGzValRecord &v) {
                return (copyFlags.contains(v.m_nCol) && copyFlags.value(v.m_nCol) != u"1") ||
                       (employees && !employees->contains(v.m_strCode));
            });
            InsertValues(toMonth, fmt, values, target);
        }
    transaction.Commit();
}

void CGzValRecord::LoadAnnualSheet(const CGzMenRecord &employee, QList<CGzColRecord> &items,
                                   QStringList &cells, Database *db) {
    items.clear();
    const int n = CGzColRecord::LoadAllCodes(items, db);
    cells = QStringList();
    for (int i = 0; i < 12 * n; ++i)
        cells << QString();
    QHash<QString, int> itemOf;
    for (int j = 0; j < n; ++j)
        itemOf.insert(items[j].m_strCode, j);
    // The twelve months named, so that the month-and-code index finds the employee's rows
    // instead of a pass over every value of the year.
    QVariantList months;
    for (int m = 1; m <= 12; ++m)
        months << TwoDigits(m);
    months << employee.m_strCode;
    platform::Recordset rs(db);
    rs.Open(QStringLiteral("Select val(TT),my,COL,Sy From GzVal Where TT In (?,?,?,?,?,?,?,?,?,?,?,?) And "
                           "KNO=?"),
            months);
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const int month = int(rs.GetDouble(0));
        if (month < 1 || month > 12) // months outside the year have no row of the grid
            continue;
        const auto j = itemOf.constFind(rs.GetText(2).trimmed());
        if (j != itemOf.cend())
            cells[(month - 1) * n + j.value()] =
                items[j.value()].m_nText ? rs.GetText(3) : Amount::FromDouble(rs.GetDouble(1)).Text();
    }
}
