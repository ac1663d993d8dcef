#include "admin/OperatorRights.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/LogWriter.h"
#include "platform/db/ChangedColumns.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"

#include <QSet>

namespace {

constexpr int kLogOperatorAdmin = 10;
constexpr int kNameChars = 8; // OPR.NA CHAR(8), in characters

int CountRight(platform::Database &db, const QString &opno, const QString &code) {
    return QueryIntValue(db, QStringLiteral("SELECT Count(*) FROM PWR WHERE Trim(OPNO)=? And Trim(PWR)=?"),
                         {opno, code});
}

bool OperatorExists(platform::Database &db, const QString &code) {
    return QueryIntValue(db, QStringLiteral("SELECT Count(*) FROM OPR WHERE RTrim(OPNO)=?"), {code}) > 0;
}

// The name of operator code as stored, without the blanks around it.
QString StoredOperatorName(platform::Database &db, const QString &code) {
    return QueryStringValue(db, QStringLiteral("SELECT RTrim(NA) FROM OPR WHERE RTrim(OPNO)=?"), {code})
        .trimmed();
}

// The numeric value of a code as far as it is digits ("abc" is 0).
int CodeValue(const QString &code) {
    int value = 0;
    for (QChar c : code.trimmed()) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - '0');
        if (value > 99999)
            break;
    }
    return value;
}

QString ThreeDigits(int value) {
    return QString::number(value).rightJustified(3, QLatin1Char('0'));
}

} // namespace

QList<COperatorRow> LoadOperatorRows(platform::Database &db) {
    QList<COperatorRow> rows;
    platform::Recordset rs(&db);
    for (rs.Open(QStringLiteral("SELECT RTrim(Opno),RTrim(Na) FROM Opr Order By Opno")); !rs.IsEOF();
         rs.MoveNext())
        rows.append({rs.GetText(0).trimmed(), rs.GetText(1).trimmed()});
    return rows;
}

QList<CRightRow> BuildRightsTab(const CRightsList &rights, const QString &prefix, const QString &opno,
                                platform::Database &db) {
    QList<CRightRow> rows;
    const bool bAdmin = opno == kAdministratorNo;
    for (int i = 0; i < rights.codes.size(); ++i) {
        const QString &code = rights.codes[i];
        if (!bAdmin && (i == 0 || code.left(2) != prefix))
            continue;
        CRightRow row{code, rights.names.value(i), false};
        row.bChecked = bAdmin ? code.startsWith(QLatin1String("00")) : CountRight(db, opno, code) > 0;
        rows.append(row);
        if (bAdmin)
            break;
    }
    return rows;
}

bool SetOperatorRight(platform::Database &db, const QString &opno, const QString &code,
                      const QString &rightName, bool bGrant, CLogWriter &log) {
    if (opno.isEmpty() || opno == kAdministratorNo || code.size() != 4 || code == QLatin1String("0001"))
        return false;
    if (bGrant) {
        // Looked at under the write lock: a right granted to an operator another copy deleted
        // meanwhile would pass to the next operator given that code.
        if (!RunCheckedWrite(
                db,
                [&]() -> QString {
                    if (!OperatorExists(db, opno))
                        return QStringLiteral("操作员%1已被其他窗口或其他程序删除，未存盘！").arg(opno);
                    return QString();
                },
                [&] {
                    if (CountRight(db, opno, code) == 0)
                        db.Execute(QStringLiteral("Insert Into PWR(OPNO,PWR) Values(?,?)"), {opno, code},
                                   platform::dbFailOnError);
                }))
            return false;
        log.Write(kLogOperatorAdmin,
                  QStringLiteral("为操作员(") + opno + QStringLiteral(")授权：") + rightName);
    } else {
        db.Execute(QStringLiteral("Delete From PWR Where Trim(OPNO)=? And Trim(PWR)=?"), {opno, code},
                   platform::dbFailOnError);
        log.Write(kLogOperatorAdmin,
                  QStringLiteral("取消操作员(") + opno + QStringLiteral(")的操作权：") + rightName);
    }
    return true;
}

QString ProposeNextOperatorCode(platform::Database &db) {
    int highest = 0;
    QSet<int> used;
    for (const COperatorRow &row : LoadOperatorRows(db)) {
        const int value = CodeValue(row.strNo);
        used.insert(value);
        highest = std::max(highest, value);
    }
    const int next = std::max(highest + 1, 101);
    if (next <= 999)
        return ThreeDigits(next);
    // The codes have three characters: past "999" the gaps are used.
    for (int value = 101; value <= 999; ++value)
        if (!used.contains(value))
            return ThreeDigits(value);
    return QString();
}

QString OperatorEditMessage(OperatorEditResult result) {
    switch (result) {
    case OperatorEditResult::CodeTooSmall:
        return QStringLiteral("代码应不小于101，请重输！");
    case OperatorEditResult::NameEmpty:
        return QStringLiteral("姓名不能为空，请重输！");
    case OperatorEditResult::NameTooWide:
        return QStringLiteral("姓名最多8个字，请重输！");
    case OperatorEditResult::CodeExists:
        return QStringLiteral("该代码已存在，请重输！");
    case OperatorEditResult::Gone:
        return QStringLiteral("该操作员已被其他窗口或其他程序删除，未存盘！");
    case OperatorEditResult::Written:
    case OperatorEditResult::Unchanged:
        break;
    }
    return QString();
}

void LogOperatorAdded(CLogWriter &log, const QString &code, const QString &name) {
    log.Write(kLogOperatorAdmin,
              QStringLiteral("增加操作员：") + name + QLatin1Char('(') + code + QLatin1Char(')'));
}

OperatorEditResult SaveOperator(platform::Database &db, bool bNew, const QString &oldCode,
                                const QString &oldName, const QString &codeIn, const QString &nameIn,
                                const broadcast::ModuleList &modules, CLogWriter &log) {
    // The administrator keeps its code whatever the dialog held.
    const QString code = (!bNew && oldCode == kAdministratorNo) ? oldCode : codeIn.trimmed();
    const QString name = nameIn.trimmed();
    bool bDigits = !code.isEmpty() && code.size() <= 3;
    for (QChar c : code)
        bDigits = bDigits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!bDigits || CodeValue(code) < 101)
        return OperatorEditResult::CodeTooSmall;
    if (name.isEmpty())
        return OperatorEditResult::NameEmpty;
    if (name.size() > kNameChars)
        return OperatorEditResult::NameTooWide;
    const bool bCodeChanged = bNew || code != oldCode;
    const bool bNameChanged = bNew || name != oldName.trimmed();
    if (!bNew && !bCodeChanged && !bNameChanged)
        return OperatorEditResult::Unchanged;

    // Whether the code is free, and whether the operator changed is still stored, is looked at
    // under the write lock: another copy may take the code, or delete the operator, while this one
    // waits for the lock; a change of no row must not be reported as stored.
    OperatorEditResult result = OperatorEditResult::Written;
    QString storedName = name; // the operator's name once written, for the log
    const auto check = [&]() -> QString {
        if (!bNew && !OperatorExists(db, oldCode))
            result = OperatorEditResult::Gone;
        else if (bCodeChanged && OperatorExists(db, code))
            result = OperatorEditResult::CodeExists;
        return OperatorEditMessage(result);
    };
    const auto write = [&] {
        if (bNew) {
            db.Execute(QStringLiteral("Insert Into OPR(OPNO,NA,PSD) Values(?,?,'')"), {code, name},
                       platform::dbFailOnError);
            return;
        }
        if (bCodeChanged) {
            db.Execute(QStringLiteral("Update PWR Set Opno=? Where Opno=?"), {code, oldCode},
                       platform::dbFailOnError);
            broadcast::UpdateValueReferences(db, QStringLiteral("OPR"), oldCode, code, nullptr, nullptr,
                                             modules);
        }
        // Only what the dialog changed is written: a name another copy gave the operator while
        // this one moved its code stays.
        platform::ChangedColumns changes;
        changes.Set("Opno", code, oldCode);
        changes.Set("Na", name, oldName.trimmed());
        changes.Update(db, "OPR", "Opno=?", {oldCode});
        storedName = StoredOperatorName(db, code);
    };
    CWriteRefusal refused; // told by the dialog, which puts the focus on the field concerned
    if (!RunCheckedWrite(db, check, write, &refused))
        return result;
    if (bNew) {
        LogOperatorAdded(log, code, name);
        return OperatorEditResult::Written;
    }
    log.Write(kLogOperatorAdmin, QStringLiteral("修改操作员(") + oldCode + QStringLiteral(")为：") +
                                     storedName + QLatin1Char('(') + code + QLatin1Char(')'));
    return OperatorEditResult::Written;
}

OperatorDeleteResult DeleteOperator(platform::Database &db, const QString &code, const QString &name,
                                    const broadcast::ModuleList &modules, CLogWriter &log) {
    if (code.isEmpty() || code == kAdministratorNo)
        return OperatorDeleteResult::NotAllowed;
    // Whether the operator made vouchers is asked under the delete's write lock: another copy may
    // store a voucher of the operator while this one waits for the lock, and that voucher would
    // name an operator who no longer exists. The operator must still be the one listed: another
    // copy may have renamed it, or deleted it and given its code to someone else.
    OperatorDeleteResult result = OperatorDeleteResult::Deleted;
    CWriteRefusal refused; // told by the list
    if (!RunCheckedWrite(
            db,
            [&]() -> QString {
                if (!OperatorExists(db, code))
                    result = OperatorDeleteResult::Gone;
                else if (StoredOperatorName(db, code) != name.trimmed())
                    result = OperatorDeleteResult::Changed;
                else if (!broadcast::IsValueUnreferenced(db, QStringLiteral("OPR"), code, nullptr, modules))
                    result = OperatorDeleteResult::InUse;
                else
                    return QString();
                return OperatorInUseMessage();
            },
            [&] {
                db.Execute(QStringLiteral("Delete From OPR Where Opno=?"), {code}, platform::dbFailOnError);
                db.Execute(QStringLiteral("Delete From PWR Where Opno=?"), {code}, platform::dbFailOnError);
            },
            &refused))
        return result;
    log.Write(kLogOperatorAdmin,
              QStringLiteral("删除操作员：") + name + QLatin1Char('(') + code + QLatin1Char(')'));
    return OperatorDeleteResult::Deleted;
}

QString OperatorChangedMessage(const QString &code) {
    return QStringLiteral("操作员%1已被其他窗口或其他程序修改或删除，未删除！").arg(code);
}

QString OperatorInUseMessage() {
    return QStringLiteral("该操作员已有操作记录，不能删除！");
}
