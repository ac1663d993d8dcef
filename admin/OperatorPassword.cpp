#include "admin/OperatorPassword.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/LogWriter.h"
#include "app/LoginSession.h"
#include "app/PasswordHash.h"
#include "platform/db/Database.h"
#include "platform/db/SqlText.h"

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

bool CheckCurrentPassword(CLoginSession &session, const QString &entered) {
    return VerifyPassword(session.GetOperatorPassword(), entered);
}

QString PasswordChangeMessage(PasswordChange change) {
    switch (change) {
    case PasswordChange::Set:
        return QStringLiteral("您的口令设置成功，请牢记之！");
    case PasswordChange::Cleared:
        return QStringLiteral("您的口令已被取消!");
    case PasswordChange::Gone:
        return QStringLiteral("您的操作员代码已被其他窗口或其他程序删除，口令未存盘！");
    case PasswordChange::Unchanged:
    case PasswordChange::Invalid:
        break;
    }
    return QString();
}

PasswordChange ChangeOperatorPassword(CLoginSession &session, const QString &newPassword, CLogWriter &log) {
    if (!IsValidPasswordText(newPassword))
        return PasswordChange::Invalid;
    if (CheckCurrentPassword(session, newPassword))
        return PasswordChange::Unchanged;
    const QString opno = session.GetOperatorNo();
    platform::Database &db = session.m_database;
    // The operator is looked for under the write lock: another copy may have deleted it, and a
    // change of no row must not be reported as set.
    const QString stored = newPassword.isEmpty() ? QString() : HashPassword(newPassword); // a fresh salt
    CWriteRefusal gone;
    if (!RunCheckedWrite(
            db,
            [&]() -> QString {
                if (QueryIntValue(db, QStringLiteral("SELECT Count(*) FROM OPR WHERE OPNO=?"), {opno}) < 1)
                    return PasswordChangeMessage(PasswordChange::Gone);
                return QString();
            },
            [&] {
                db.Execute(QStringLiteral("Update OPR Set PSD=? Where OPNO=?"),
                           {stored.isEmpty() ? QVariant() : QVariant(stored), opno}, platform::dbFailOnError);
            },
            &gone))
        return PasswordChange::Gone;
    session.SetOperatorPassword(stored);
    if (newPassword.isEmpty()) {
        log.Write(kLogPasswordChange, QStringLiteral("操作员(") + opno + QStringLiteral(")取消口令"));
        return PasswordChange::Cleared;
    }
    log.Write(kLogPasswordChange, QStringLiteral("操作员(") + opno + QStringLiteral(")设置口令"));
    return PasswordChange::Set;
}
