// The payroll set-up's work on a year file.
#include "payroll/GzSetupActions.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/LogWriter.h"
#include "payroll/GzRights.h"
#include "payroll/GzSetupRecords.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"

#include <QFileInfo>

using platform::Database;

namespace {

void WriteLog(CLogWriter *log, int op, const QString &note) {
    if (log)
        log->Write(kGzModule, op, note);
}

// "a b c " as the entries list their codes.
QString CodeList(const QStringList &codes) {
    QString text;
    for (const QString &code : codes)
        text += code + u' ';
    return text;
}

bool AllDigits(const QString &text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Every save says once, in the status bar and the information box, what it stored, or that it
// stored nothing (refused, by the operator's right or by the file): an earlier "已存盘" line must
// not stand for this save.
bool Reported(bool saved, const QString &what) {
    platform::ReportAction((saved ? QStringLiteral("已存盘：") : QStringLiteral("未存盘：")) + what);
    return saved;
}

const QString kNotAYearFile = QStringLiteral("剪贴板中的记录不是来自年度数据文件，不能粘贴！");

} // namespace

// Only a year data file with the payroll tables is read: the clipboard may name any file, and
// another file's tables are never taken for pay formats.
CGzPasteSource::CGzPasteSource(const QString &sourcePath, platform::Database &target)
    : m_source(sourcePath, target,
               {QStringLiteral("hsd"),
                {QStringLiteral("SYSTAB"), QStringLiteral("GzFmt"), QStringLiteral("gzCol"),
                 QStringLiteral("GzMen")},
                kNotAYearFile,
                QStringLiteral("打开源数据库：") + sourcePath + QStringLiteral(" 失败！")}) {}

QString GzProposedFormatCode(Database &db) {
    const int next = QueryIntValue(db, QStringLiteral("Select iif(Count(*)>0,1+Max(Val(KNO)),1) From GzFmt"));
    return QString::number(qBound(1, next, 9));
}

QString GzProposedItemCode(const QString &fmt, Database &db) {
    const int next = QueryIntValue(
        db, QStringLiteral("Select iif(Count(*)>0,1+Max(Val(KNO)),1) From GzCol Where FMT=?"), {fmt});
    return QString::number(qBound(1, next, 96));
}

// ---------------------------------------------------------------------------------------------
// The edit dialogs' writes

namespace {

// An OK that changed nothing writes nothing, and says so where an earlier "已存盘" line would
// stand for it.
bool ReportedUnchanged(const QString &what) {
    platform::ReportAction(QStringLiteral("未存盘：") + what + QStringLiteral("（未修改）"));
    return true;
}

QString FormatSaved(const CGzFmtRecord &format) {
    return QStringLiteral("工资表格式 ") + format.m_strCode + u' ' + format.m_strName;
}

QString DepartmentSaved(const CGzDwRecord &department) {
    return QStringLiteral("部门 ") + department.m_strCode + u' ' + department.m_strName;
}

QString ItemSaved(const CGzColRecord &item) {
    return QStringLiteral("工资项目 ") + item.m_strFormat + u'-' + item.m_strCode + u' ' + item.m_strName;
}

// The save of a format or a department (record; loaded with no code for a new one), under the
// operator's right; labelled names it in the line the save leaves.
template <class Record>
bool SaveCodeName(const Record &record, const Record &loaded, Database &db, const CLoginSession *login,
                  const char *right, QString (*labelled)(const Record &)) {
    if (!loaded.m_strCode.isEmpty() && record.IsSameCodeName(loaded))
        return ReportedUnchanged(labelled(loaded));
    if (!GzCheckRight(login, right))
        return Reported(false, labelled(record));
    if (loaded.m_strCode.isEmpty())
        return Reported(record.Insert(&db), labelled(record));
    // Named as stored: a name another copy gave the row stays when only the code changed.
    Record stored = record;
    const bool saved = record.Modify(loaded, &db, &stored);
    return Reported(saved, labelled(saved ? stored : record));
}

} // namespace

bool GzSaveFormat(const CGzFmtRecord &format, const CGzFmtRecord &loaded, Database &db,
                  const CLoginSession *login) {
    return SaveCodeName(format, loaded, db, login, kGzRightFormatsItems, FormatSaved);
}

bool GzSaveItem(const CGzColRecord &item, const CGzFmtRecord &format, Database &db,
                const CLoginSession *login) {
    if (!GzCheckRight(login, kGzRightFormatsItems))
        return Reported(false, ItemSaved(item));
    return Reported(item.Insert(&db, &format), ItemSaved(item));
}

bool GzSaveItem(const CGzColRecord &item, CLoadedGzItem &loaded, Database &db, const CLoginSession *login) {
    if (loaded.Get() && item == *loaded.Get())
        return ReportedUnchanged(ItemSaved(item));
    if (!GzCheckRight(login, kGzRightFormatsItems))
        return Reported(false, ItemSaved(item));
    return Reported(item.Modify(loaded, &db), ItemSaved(item));
}

bool GzSaveDepartment(const CGzDwRecord &department, const CGzDwRecord &loaded, Database &db,
                      const CLoginSession *login) {
    return SaveCodeName(department, loaded, db, login, kGzRightDepartmentsEmployees, DepartmentSaved);
}

QString GzEmployeeSaveLabel(const CGzMenRecord &employee) {
    return QStringLiteral("员工 ") + employee.m_strCode + u' ' + employee.m_strName + QStringLiteral("（") +
           employee.m_strMonth + QStringLiteral("月）");
}

bool GzSaveEmployee(const CGzMenRecord &employee, const CGzShownPlace &place, Database &db,
                    const CLoginSession *login) {
    if (!GzCheckRight(login, kGzRightDepartmentsEmployees))
        return Reported(false, GzEmployeeSaveLabel(employee));
    return Reported(employee.Insert(&db, &place), GzEmployeeSaveLabel(employee));
}

bool GzSaveEmployee(const CGzMenRecord &employee, CLoadedRows<CGzMenRecord> &loaded, Database &db,
                    const CLoginSession *login, const CGzShownPlace *place) {
    if (!loaded.Get().m_strCode.isEmpty() && employee == loaded.Get())
        return ReportedUnchanged(GzEmployeeSaveLabel(employee));
    if (!GzCheckRight(login, kGzRightDepartmentsEmployees))
        return Reported(false, GzEmployeeSaveLabel(employee));
    return Reported(employee.Modify(loaded, &db, place), GzEmployeeSaveLabel(employee));
}

// ---------------------------------------------------------------------------------------------
// Pastes

QStringList GzPasteFormats(const QStringList &codes, const QString &sourcePath, Database &db,
                           const CLoginSession *login, CLogWriter *log) {
    if (!GzCheckRight(login, kGzRightFormatsItems))
        return {};
    QStringList pasted;
    if (codes.isEmpty())
        return pasted;
    const CGzPasteSource source(sourcePath, db);
    if (source.IsSameFile()) {
        platform::ShowMessage(QStringLiteral("不能就地粘贴！"), platform::MB_OK);
        return pasted;
    }
    Database *src = source.Source();
    if (!src) {
        platform::ReportError(source.Reason());
        return pasted;
    }
    for (const QString &code : codes) {
        CGzFmtRecord format;
        if (!format.Load(code, src) || !format.Insert(&db))
            continue; // gone from the source, or the code is taken here: its items stay out too
        QList<CGzColRecord> items;
        CGzColRecord::LoadForFormat(code, items, src);
        for (const CGzColRecord &item : items)
            item.Insert(&db);
        pasted << code;
    }
    if (!pasted.isEmpty())
        WriteLog(log, kGzLogFormatsItems, QStringLiteral("复制工资表格式：") + CodeList(pasted));
    return pasted;
}

QStringList GzPasteItems(const QString &sourcePath, const QString &sourceFmt, const QStringList &numbers,
                         const CGzFmtRecord &target, Database &db, const CLoginSession *login,
                         CLogWriter *log) {
    const QString &targetFmt = target.m_strCode;
    if (!GzCheckRight(login, kGzRightFormatsItems))
        return {};
    QStringList pasted;
    if (numbers.isEmpty() || targetFmt.isEmpty())
        return pasted;
    const CGzPasteSource source(sourcePath, db);
    if (source.IsSameFile() && sourceFmt == targetFmt) {
        platform::ShowMessage(QStringLiteral("不能就地粘贴！"), platform::MB_OK);
        return pasted;
    }
    Database *src = source.Source();
    if (!src) {
        platform::ReportError(source.Reason());
        return pasted;
    }
    QList<CGzColRecord> items;
    if (CGzColRecord::LoadForFormat(sourceFmt, items, src) == 0) {
        platform::ReportError(QStringLiteral("源对象已不存在!"));
        return pasted;
    }
    // Each refusal is told once, after the items: a format another copy made anew under the code
    // refuses every item alike.
    QStringList refusals;
    for (const QString &number : numbers) {
        const auto it = std::find_if(items.begin(), items.end(),
                                     [&](const CGzColRecord &item) { return item.m_strCode == number; });
        if (it == items.end())
            continue;
        CGzColRecord item = *it;
        items.erase(it); // a number listed twice is pasted once
        item.m_strFormat = targetFmt;
        QString refusal;
        if (item.Insert(&db, &target, &refusal))
            pasted << number;
        else if (!refusal.isEmpty() && !refusals.contains(refusal))
            refusals << refusal;
    }
    for (const QString &refusal : std::as_const(refusals))
        platform::ReportError(refusal);
    if (!pasted.isEmpty())
        WriteLog(log, kGzLogFormatsItems,
                 QStringLiteral("在“") + targetFmt + QStringLiteral("”格式中粘贴下列项目：") +
                     CodeList(pasted));
    return pasted;
}

QString GzEmployeeClipText(const QString &dbPath, const QString &month,
                           const QList<CGzMenRecord> &employees) {
    QString text = dbPath + u'\n' + month + u'\n';
    for (const CGzMenRecord &e : employees)
        text += e.m_strCode + u'\n' + e.m_strName + u'\n' + e.m_strBank + u'\n';
    return text;
}

QStringList GzPasteEmployees(const QStringList &lines, const QString &month, const CGzShownPlace &shown,
                             Database &db, const CLoginSession *login, CLogWriter *log,
                             const std::function<void()> &step) {
    CGzMenRecord place;
    place.m_strDw = shown.dw.m_strCode;
    place.m_strFmt = shown.fmt.m_strCode;
    place.m_strMonth = month;
    if (!GzCheckRight(login, kGzRightDepartmentsEmployees))
        return {};
    QStringList inserted;
    if (lines.size() < 2)
        return inserted;
    if (lines[1] == place.m_strMonth && platform::IsSameFile(lines[0], db.GetName())) {
        platform::ReportError(QStringLiteral("不能执行同月同库复制！"));
        return inserted;
    }
    const QStringList rest = lines.mid(2);
    if (rest.isEmpty() || rest.size() % 3 != 0)
        return inserted;
    const int length = CGzMenRecord::GetCodeLength(&db);
    QStringList refused;
    for (qsizetype i = 0; i < rest.size(); i += 3) {
        if (step)
            step();
        // Leading zeros may go or come, as a change of the code length does; a code whose digits
        // do not fit would become another person's code, so it is refused.
        QString code = rest[i].trimmed();
        const bool valid = AllDigits(code);
        while (valid && code.size() > length && code.startsWith(u'0'))
            code.remove(0, 1);
        if (!valid || code.size() > length) {
            refused << rest[i].trimmed();
            continue;
        }
        CGzMenRecord e = place;
        e.m_strCode = code.rightJustified(length, u'0');
        e.m_strName = rest[i + 1].trimmed();
        e.m_strBank = rest[i + 2].trimmed();
        if (e.Insert(&db, &shown))
            inserted << e.m_strCode;
    }
    if (!refused.isEmpty())
        platform::ReportError(QStringLiteral("下列员工代码长于员工代码长度(%1位)，未粘贴：\n").arg(length) +
                              refused.join(u' '));
    if (!inserted.isEmpty())
        WriteLog(log, kGzLogDepartmentsEmployees,
                 QStringLiteral("粘贴员工到") + place.m_strMonth + QStringLiteral("月份：") +
                     CodeList(inserted));
    return inserted;
}

// ---------------------------------------------------------------------------------------------
// Deletes

namespace {

// Each row as its list showed it, on its own; the codes of those deleted, and the line that names
// them ("已删除：工资表格式 2 工人、3 临时工") once the command is done. A command none of whose rows
// went leaves no line: each refusal was told in its own words.
// A row deleted alone; a format or an item with its layouts as stored when the delete is asked for
// (they are not in the list: the user's choice is of what they hold then).
template <class Record> bool DeleteRow(const Record &row, Database &db) {
    return row.Delete(&db);
}
bool DeleteRow(const CGzFmtRecord &format, Database &db) {
    return format.Delete(&db, CGzFmtRecord::LayoutRows(format.m_strCode, db));
}
bool DeleteRow(const CGzColRecord &item, Database &db) {
    return item.Delete(&db, item.LayoutColumns(db));
}

template <class Record>
QStringList DeleteEach(const QList<Record> &rows, Database &db, const QString &what,
                       const std::function<QString(const Record &)> &label, const QString &tail = QString()) {
    QStringList deleted, labels;
    for (const Record &row : rows)
        if (DeleteRow(row, db)) {
            deleted << row.m_strCode;
            labels << label(row);
        }
    if (!deleted.isEmpty())
        platform::ReportAction(QStringLiteral("已删除：") + what + u' ' + labels.join(QStringLiteral("、")) +
                               tail);
    return deleted;
}

} // namespace

QStringList GzDeleteFormats(const QList<CGzFmtRecord> &formats, Database &db, const CLoginSession *login,
                            CLogWriter *log) {
    if (!GzCheckRight(login, kGzRightFormatsItems))
        return {};
    const QStringList deleted =
        DeleteEach<CGzFmtRecord>(formats, db, QStringLiteral("工资表格式"),
                                 [](const CGzFmtRecord &f) { return f.m_strCode + u' ' + f.m_strName; });
    if (!deleted.isEmpty())
        WriteLog(log, kGzLogFormatsItems, QStringLiteral("删除工资格式：") + CodeList(deleted));
    return deleted;
}

QStringList GzDeleteItems(const QList<CGzColRecord> &items, Database &db, const CLoginSession *login,
                          CLogWriter *log) {
    if (!GzCheckRight(login, kGzRightFormatsItems))
        return {};
    const QStringList deleted =
        DeleteEach<CGzColRecord>(items, db, QStringLiteral("工资项目"), [](const CGzColRecord &item) {
            return item.m_strFormat + u'-' + item.m_strCode + u' ' + item.m_strName;
        });
    if (!deleted.isEmpty())
        WriteLog(log, kGzLogFormatsItems,
                 QStringLiteral("删除格式“") + items.first().m_strFormat + QStringLiteral("”下的项目：") +
                     CodeList(deleted));
    return deleted;
}

QStringList GzDeleteDepartments(const QList<CGzDwRecord> &departments, Database &db,
                                const CLoginSession *login, CLogWriter *log) {
    if (!GzCheckRight(login, kGzRightDepartmentsEmployees))
        return {};
    const QStringList deleted =
        DeleteEach<CGzDwRecord>(departments, db, QStringLiteral("部门"),
                                [](const CGzDwRecord &d) { return d.m_strCode + u' ' + d.m_strName; });
    if (!deleted.isEmpty())
        WriteLog(log, kGzLogDepartmentsEmployees, QStringLiteral("删除部门：") + CodeList(deleted));
    return deleted;
}

QStringList GzDeleteEmployees(const QList<CGzMenRecord> &employees, Database &db, const CLoginSession *login,
                              CLogWriter *log) {
    if (!GzCheckRight(login, kGzRightDepartmentsEmployees))
        return {};
    // The employees of one list are those of one month.
    const QString month = employees.isEmpty() ? QString() : employees.first().m_strMonth;
    const QStringList deleted = DeleteEach<CGzMenRecord>(
        employees, db, QStringLiteral("员工"),
        [](const CGzMenRecord &e) { return e.m_strCode + u' ' + e.m_strName; },
        QStringLiteral("（") + month + QStringLiteral("月）"));
    if (!deleted.isEmpty())
        WriteLog(log, kGzLogDepartmentsEmployees,
                 QStringLiteral("删除") + month + QStringLiteral("月份员工：") + CodeList(deleted));
    return deleted;
}

// ---------------------------------------------------------------------------------------------
// Clearing values

namespace {

// Clears each row as its list showed it, on its own (one refused is told and left); then one line
// names those cleared ("已删除：<what> <labels><tail>") and one log entry their codes. The codes cleared.
template <class Row>
QStringList ClearEach(const QList<Row> &rows, const std::function<bool(const Row &)> &clear,
                      const std::function<QString(const Row &)> &label, const QString &what,
                      const QString &tail, CLogWriter *log, int op, const QString &note) {
    QStringList cleared, labels;
    for (const Row &row : rows)
        if (clear(row)) {
            cleared << row.m_strCode;
            labels << label(row);
        }
    if (!cleared.isEmpty()) {
        platform::ReportAction(QStringLiteral("已删除：") + what + u' ' + labels.join(QStringLiteral("、")) +
                               tail);
        WriteLog(log, op, note + CodeList(cleared));
    }
    return cleared;
}

} // namespace

QStringList GzClearItemValues(const QList<CGzColRecord> &items, Database &db, const CLoginSession *login,
                              CLogWriter *log) {
    if (!GzCheckRight(login, kGzRightFormatsItems) || items.isEmpty())
        return {};
    const QString fmt = items.first().m_strFormat;
    return ClearEach<CGzColRecord>(
        items, [&](const CGzColRecord &item) { return item.ClearValues(&db); },
        [](const CGzColRecord &item) {
            return item.m_strFormat + u'-' + item.m_strCode + u' ' + item.m_strName;
        },
        QStringLiteral("工资项目"), QStringLiteral("的全年数据"), log, kGzLogFormatsItems,
        QStringLiteral("清空格式“") + fmt + QStringLiteral("”下的下列项目的全年数据："));
}

QStringList GzClearDepartmentMonth(const QString &month, const QString &fmt, const QList<CGzDwRecord> &dws,
                                   Database &db, const CLoginSession *login, CLogWriter *log) {
    if (!GzCheckRight(login, kGzRightDepartmentsEmployees))
        return {};
    return ClearEach<CGzDwRecord>(
        dws, [&](const CGzDwRecord &dw) { return dw.ClearMonthValues(fmt, month, &db); },
        [](const CGzDwRecord &dw) { return dw.m_strCode + u' ' + dw.m_strName; }, QStringLiteral("部门"),
        QStringLiteral("的%1格式%2月份的工资数据").arg(fmt, month), log, kGzLogDepartmentsEmployees,
        QStringLiteral("清空下列部门") + month + QStringLiteral("月份的数据："));
}

QStringList GzClearEmployeeMonth(const QString &fmt, const QList<CGzMenRecord> &employees, Database &db,
                                 const CLoginSession *login, CLogWriter *log) {
    if (!GzCheckRight(login, kGzRightDepartmentsEmployees) || employees.isEmpty())
        return {};
    // The employees of one list are those of one month.
    const QString month = employees.first().m_strMonth;
    return ClearEach<CGzMenRecord>(
        employees, [&](const CGzMenRecord &e) { return e.ClearMonthValues(fmt, &db); },
        [](const CGzMenRecord &e) { return e.m_strCode + u' ' + e.m_strName; }, QStringLiteral("员工"),
        QStringLiteral("的%1格式%2月份的工资数据").arg(fmt, month), log, kGzLogDepartmentsEmployees,
        QStringLiteral("清空下列员工") + month + QStringLiteral("月份的数据："));
}

GzMonthContents GzReadMonthContents(const QString &month, Database &db) {
    const auto rows = [&db, &month](const QString &sql) {
        QStringList texts;
        platform::Recordset rs(&db);
        rs.Open(sql, {month});
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QStringList fields;
            for (int i = 0; i < rs.GetFieldCount(); ++i)
                fields << rs.GetText(i);
            texts << fields.join(u'\t');
        }
        return texts;
    };
    GzMonthContents contents;
    contents.employees =
        rows(QStringLiteral("Select KNO,DW,Fmt,NA,BANK From GzMen Where TT=? Order By KNO,DW,Fmt,NA,BANK"));
    contents.values = rows(QStringLiteral("Select KNO,DW,FMT,COL,money_cents(My),SY From GzVal Where TT=? "
                                          "Order By KNO,DW,FMT,COL,money_cents(My),SY"));
    return contents;
}

int GzReplaceMonth(const QString &fromMonth, const QString &toMonth, const GzMonthContents &asked,
                   Database &db, const CLoginSession *login) {
    if (!GzCheckRight(login, kGzRightCopyMonth))
        return -1;
    QStringList refusals;
    int loaded = 0;
    CWriteRefusal refused;
    const bool written = RunCheckedWrite(
        db, CWriteOutcome(GzEmployeeRows(), {}),
        // Rows stored since the question was asked were never offered for deletion.
        [&] {
            return GzReadMonthContents(toMonth, db) == asked ? CWriteRefusal() : CWriteRefusal::AskAgain();
        },
        [&] {
            db.Execute(QStringLiteral("Delete From GzMen Where TT=?"), {toMonth}, platform::dbFailOnError);
            db.Execute(QStringLiteral("Delete From GzVal Where TT=?"), {toMonth}, platform::dbFailOnError);
            loaded = CGzMenRecord::CopyMonthWithValues(fromMonth, toMonth, &db, &db, &refusals);
        },
        &refused);
    if (!written)
        return kGzMonthChangedSinceAsked;
    // Told once the write lock is given back, so that no other copy waits on a box.
    for (const QString &refusal : refusals)
        platform::ReportError(refusal);
    return loaded;
}

int GzCopyMonth(const QString &fromMonth, const QString &toMonth, Database &db, const CLoginSession *login) {
    if (!GzCheckRight(login, kGzRightCopyMonth))
        return -1;
    for (;;) {
        // Asked with no lock held, from what the month holds now.
        const GzMonthContents asked = GzReadMonthContents(toMonth, db);
        if (!asked.IsEmpty() &&
            !platform::AskYesNo(
                QStringLiteral(
                    "    目标月份 %1 已有工资信息，若坚持复制，\n则系统自动删除这些信息。\n\n坚持复制吗？")
                    .arg(toMonth))) {
            platform::ReportAction(
                QStringLiteral("未存盘：从%1月复制到%2月的工资信息").arg(fromMonth, toMonth));
            return -1;
        }
        const int copied = GzReplaceMonth(fromMonth, toMonth, asked, db, login);
        if (copied != kGzMonthChangedSinceAsked)
            return copied;
    }
}

bool GzCopyIntoEmptyMonth(const QString &fromMonth, const QString &toMonth, Database &db) {
    QStringList refusals;
    int loaded = 0;
    const bool copied = RunCheckedWrite(
        db, CWriteOutcome(GzEmployeeRows(), {}),
        // The month was offered for the copy when it had no employees: pay another copy gave it
        // meanwhile is neither mixed with the copy nor copied over.
        [&]() -> QString {
            if (CGzMenRecord::CountEmployees(toMonth, QString(), QString(), &db) > 0)
                return QStringLiteral("%1月的员工表已被其他窗口或其他程序生成，未复制工资信息。")
                    .arg(toMonth);
            return QString();
        },
        [&] { loaded = CGzMenRecord::CopyMonthWithValues(fromMonth, toMonth, &db, &db, &refusals); });
    // Told once the write lock is given back, so that no other copy waits on a box.
    for (const QString &refusal : refusals)
        platform::ReportError(refusal);
    const QString what = QStringLiteral("从%1月复制到%2月的工资信息").arg(fromMonth, toMonth);
    if (copied)
        platform::ReportAction(QStringLiteral("已存盘：") + what +
                               QStringLiteral("（%1名员工）").arg(loaded - refusals.size()));
    else
        platform::ReportAction(QStringLiteral("未存盘：") + what);
    return copied;
}
