#include "admin/OperatorPassword.h"

#include "admin/OperatorRights.h"
#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/LogWriter.h"
#include "app/LoginSession.h"
#include "app/PasswordHash.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/message/ActionReport.h"

namespace {
constexpr int kLogPasswordChange = 3;
constexpr int kMaxPasswordLength = 10;
} // namespace

bool IsValidPasswordText(const QString &password) {
    if (password.size() > kMaxPasswordLength)
        return false;
    for (QChar c : password)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('z'))))
            return false;
    return true;
}

namespace {

// The stored password form of operator opno ("" for none), and whether the operator is stored.
QString StoredPassword(platform::Database &db, const QString &opno, bool *held = nullptr) {
    platform::Recordset rs(&db);
    rs.Open(QStringLiteral("SELECT trim(PSD) FROM OPR WHERE OPNO=?"), {opno});
    if (held)
        *held = !rs.IsEOF();
    return rs.IsEOF() ? QString() : rs.GetText(0);
}

} // namespace

bool CheckCurrentPassword(CLoginSession &session, const QString &entered, QString *stored) {
    // The file's form, not the one the login read: another copy may have set the password since.
    bool held = false;
    QString now = StoredPassword(session.m_database, session.GetOperatorNo(), &held);
    if (!held)
        now = session.GetOperatorPassword(); // deleted meanwhile: the change says so
    if (stored)
        *stored = now;
    return VerifyPassword(now, entered);
}

QString PasswordChangeMessage(PasswordChange change) {
    switch (change) {
    case PasswordChange::Set:
        return QStringLiteral("您的口令设置成功，请牢记之！");
    case PasswordChange::Cleared:
        return QStringLiteral("您的口令已被取消!");
    case PasswordChange::Gone:
        return QStringLiteral("您的操作员代码已被其他窗口或其他程序删除，口令未存盘！");
    case PasswordChange::Changed:
        return QStringLiteral("您的口令已被其他窗口或其他程序修改，口令未存盘！");
    case PasswordChange::Unchanged:
    case PasswordChange::Invalid:
        break;
    }
    return QString();
}

PasswordChange ChangeOperatorPassword(CLoginSession &session, const QString &current,
                                      const QString &newPassword, CLogWriter &log) {
    if (!IsValidPasswordText(newPassword))
        return PasswordChange::Invalid;
    const QString opno = session.GetOperatorNo();
    // The line names whose password it is, never the password.
    const QString what = QStringLiteral("操作员 ") + opno + QStringLiteral(" 的口令");
    if (VerifyPassword(current, newPassword)) {
        platform::ReportAction(QStringLiteral("未存盘：") + what + QStringLiteral("（未修改）"));
        return PasswordChange::Unchanged;
    }
    platform::Database &db = session.m_database;
    // The operator and its password are read again under the write lock: another copy may have
    // deleted the operator, and a change of no row must not be reported as set; or it may have set
    // a password since the current one was checked, which only its knower may replace.
    const QString stored = newPassword.isEmpty() ? QString() : HashPassword(newPassword); // a fresh salt
    PasswordChange refusal = PasswordChange::Gone;
    CWriteRefusal refused;
    const QString done = QStringLiteral("已存盘：") + what +
                         (newPassword.isEmpty() ? QStringLiteral("（已取消）") : QString());
    if (!RunCheckedWrite(
            db, CWriteOutcome(OperatorRows(), {opno}, done),
            [&]() -> QString {
                bool held = false;
                const QString now = StoredPassword(db, opno, &held);
                refusal = !held ? PasswordChange::Gone : PasswordChange::Changed;
                if (!held || now != current)
                    return PasswordChangeMessage(refusal);
                return QString();
            },
            [&] {
                db.Execute(QStringLiteral("Update OPR Set PSD=? Where OPNO=?"),
                           {stored.isEmpty() ? QVariant() : QVariant(stored), opno}, platform::dbFailOnError);
            },
            &refused)) {
        platform::ReportAction(QStringLiteral("未存盘：") + what);
        return refusal;
    }
    session.SetOperatorPassword(stored);
    if (newPassword.isEmpty()) {
        log.Write(kLogPasswordChange, QStringLiteral("操作员(") + opno + QStringLiteral(")取消口令"));
        return PasswordChange::Cleared;
    }
    log.Write(kLogPasswordChange, QStringLiteral("操作员(") + opno + QStringLiteral(")设置口令"));
    return PasswordChange::Set;
}
