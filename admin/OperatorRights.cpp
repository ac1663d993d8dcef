#include "admin/OperatorRights.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/LogWriter.h"
#include "app/ShownRow.h"
#include "platform/db/ChangedColumns.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"

#include <QSet>

CRowName RowName(const COperatorRow &row) {
    return {row.strNo, row.strName};
}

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

// Operator code as stored now (code and name without the blanks around them); none when no
// operator holds the code.
std::optional<COperatorRow> LoadOperator(platform::Database &db, const QString &code) {
    platform::Recordset rs(&db);
    rs.Open(QStringLiteral("SELECT RTrim(Opno),RTrim(Na) FROM Opr WHERE RTrim(OPNO)=?"), {code});
    if (rs.IsEOF())
        return std::nullopt;
    return COperatorRow{rs.GetText(0).trimmed(), rs.GetText(1).trimmed()};
}

// The operator as the window listed it, read again by its code under the write lock. The code
// alone does not tell it: the next new operator is proposed the largest code + 1, so the code of
// an operator deleted by another copy comes back at once.
CShownRow<COperatorRow> ShownOperator(const QString &code, const QString &name) {
    return CShownRow<COperatorRow>(
        {code, name}, [code](platform::Database &db) { return LoadOperator(db, code); },
        SameRowName<COperatorRow>);
}

// The refusal of a command on operator code, listed with name, that is no longer stored so (gone:
// no operator holds the code now): an operator that still holds its name under another code was
// renumbered, and is said changed.
QString OperatorNotAsShown(platform::Database &db, bool gone, const QString &code, const QString &name,
                           ShownRowAct act) {
    const QString what = QStringLiteral("操作员") + code;
    const bool renumbered =
        gone &&
        QueryIntValue(db, QStringLiteral("SELECT Count(*) FROM OPR WHERE RTrim(NA)=?"), {name.trimmed()}) > 0;
    if (renumbered)
        return ChangedByOthers(what, act == ShownRowAct::Delete ? QStringLiteral("未删除！")
                                                                : QStringLiteral("未存盘！"));
    return ChangedElsewhere(what, act);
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

bool SetOperatorRight(platform::Database &db, const QString &opno, const QString &opName, const QString &code,
                      const QString &rightName, bool bGrant, CLogWriter &log, bool *pChanged) {
    if (pChanged)
        *pChanged = false;
    if (opno.isEmpty() || opno == kAdministratorNo || code.size() != 4 || code == QLatin1String("0001"))
        return false;
    // The operator must still be the one listed, looked at under the write lock: a right granted to
    // an operator another copy deleted or renumbered meanwhile would go to whoever holds the code
    // now, and a revoke would take the right from that operator.
    const CShownRow<COperatorRow> shown = ShownOperator(opno, opName);
    int written = 0;
    if (!RunCheckedWrite(
            db, CWriteOutcome(OperatorRightRows(), {opno}),
            [&]() -> QString {
                const CShownRowNow<COperatorRow> now = shown.Compare(db);
                return now.Same() ? QString()
                                  : OperatorNotAsShown(db, now.Gone(), opno, opName, ShownRowAct::Save);
            },
            [&] {
                if (!bGrant)
                    written = db.Execute(QStringLiteral("Delete From PWR Where Trim(OPNO)=? And Trim(PWR)=?"),
                                         {opno, code}, platform::dbFailOnError);
                else if (CountRight(db, opno, code) == 0)
                    written = db.Execute(QStringLiteral("Insert Into PWR(OPNO,PWR) Values(?,?)"),
                                         {opno, code}, platform::dbFailOnError);
            }))
        return false;
    // A right another copy granted or took away already: nothing was written here, nothing is
    // logged.
    if (written == 0)
        return true;
    if (bGrant)
        log.Write(kLogOperatorAdmin,
                  QStringLiteral("为操作员(") + opno + QStringLiteral(")授权：") + rightName);
    else
        log.Write(kLogOperatorAdmin,
                  QStringLiteral("取消操作员(") + opno + QStringLiteral(")的操作权：") + rightName);
    if (pChanged)
        *pChanged = true;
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
    case OperatorEditResult::Changed: // the refusal names the operator: SaveOperator hands it back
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
                                const broadcast::ModuleList &modules, CLogWriter &log, QString *pStoredName,
                                QString *pRefusal) {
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

    // Whether the code is free, and whether the operator changed is still the one the dialog
    // loaded (its code and its name), is looked at under the write lock: another copy may take the
    // code, or delete the operator and give its code to another, while this one waits for the
    // lock; a change of no row, or of another operator, must not be reported as stored.
    OperatorEditResult result = OperatorEditResult::Written;
    const CShownRow<COperatorRow> shown = ShownOperator(oldCode, oldName);
    QString storedName = name; // the operator's name once written, for the log and the line
    const auto check = [&]() -> QString {
        if (!bNew) {
            if (const CShownRowNow<COperatorRow> now = shown.Compare(db); !now.Same()) {
                result = OperatorEditResult::Changed;
                return OperatorNotAsShown(db, now.Gone(), oldCode, oldName, ShownRowAct::Save);
            }
        }
        if (bCodeChanged && OperatorExists(db, code))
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
        // Only what the dialog changed is written.
        platform::ChangedColumns changes;
        changes.Set("Opno", code, oldCode);
        changes.Set("Na", name, oldName.trimmed());
        changes.Update(db, "OPR", "Opno=?", {oldCode});
        if (const std::optional<COperatorRow> stored = LoadOperator(db, code))
            storedName = stored->strName;
    };
    CWriteRefusal refused; // told by the dialog, which puts the focus on the field concerned
    if (!RunCheckedWrite(db, CWriteOutcome(OperatorRows(), {bNew ? code : oldCode, code}), check, write,
                         &refused)) {
        if (pRefusal)
            *pRefusal = refused.text;
        return result;
    }
    if (pStoredName)
        *pStoredName = storedName;
    if (bNew) {
        LogOperatorAdded(log, code, name);
        return OperatorEditResult::Written;
    }
    log.Write(kLogOperatorAdmin, QStringLiteral("修改操作员(") + oldCode + QStringLiteral(")为：") +
                                     storedName + QLatin1Char('(') + code + QLatin1Char(')'));
    return OperatorEditResult::Written;
}

QList<CRowName> OperatorRightsBelow(platform::Database &db, const QString &opno) {
    QList<CRowName> rights;
    platform::Recordset rs(&db);
    for (rs.Open(QStringLiteral("SELECT Trim(PWR) FROM PWR WHERE Trim(OPNO)=? ORDER BY PWR"), {opno});
         !rs.IsEOF(); rs.MoveNext())
        rights.append({rs.GetText(0), QString()});
    return rights;
}

OperatorDeleteResult DeleteOperator(platform::Database &db, const QString &code, const QString &name,
                                    const QList<CRowName> &rightsRead, const broadcast::ModuleList &modules,
                                    CLogWriter &log) {
    if (code.isEmpty() || code == kAdministratorNo)
        return OperatorDeleteResult::NotAllowed;
    // Whether the operator made vouchers is asked under the delete's write lock: another copy may
    // store a voucher of the operator while this one waits for the lock, and that voucher would
    // name an operator who no longer exists. The operator must still be the one listed: another
    // copy may have renamed it, or deleted it and given its code to someone else, or granted or
    // revoked a right the list did not read, which the delete would take or find gone.
    const CShownBranch<COperatorRow> shown(
        ShownOperator(code, name), rightsRead,
        [code](platform::Database &file) { return OperatorRightsBelow(file, code); });
    OperatorDeleteResult result = OperatorDeleteResult::Deleted;
    CWriteRefusal refused; // told by the list
    if (!RunCheckedWrite(
            db,
            CWriteOutcome(OperatorRows(), {code},
                          QStringLiteral("已删除操作员：") + code + QLatin1Char(' ') + name),
            [&]() -> QString {
                const QString what = QStringLiteral("操作员") + code;
                if (const CShownRowNow<COperatorRow> now = shown.Compare(db); now.Gone()) {
                    result = OperatorDeleteResult::Gone;
                    return what + QStringLiteral("已被其他窗口或其他程序删除");
                } else if (!now.Same()) {
                    result = OperatorDeleteResult::Changed;
                    return ChangedElsewhere(what, ShownRowAct::Delete);
                }
                if (broadcast::IsValueUnreferenced(db, QStringLiteral("OPR"), code, nullptr, modules))
                    return QString();
                result = OperatorDeleteResult::InUse;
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

namespace {
constexpr platform::RowKind kOperatorRows{u"操作员"};
} // namespace

const platform::RowKind &OperatorRows() {
    return kOperatorRows;
}

namespace {
constexpr platform::RowKind kOperatorRightRows{u"操作员权限"};
} // namespace

const platform::RowKind &OperatorRightRows() {
    return kOperatorRightRows;
}

QString OperatorInUseMessage() {
    return QStringLiteral("该操作员已有操作记录，不能删除！");
}
