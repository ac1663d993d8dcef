#include "admin/OperatorPassword.h"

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
    if (newPassword.isEmpty()) {
        db.Execute(QStringLiteral("Update OPR Set PSD=NULL Where OPNO=?"), {opno}, platform::dbFailOnError);
        session.SetOperatorPassword(QString());
        log.Write(kLogPasswordChange, QStringLiteral("操作员(") + opno + QStringLiteral(")取消口令"));
        return PasswordChange::Cleared;
    }
    const QString stored = HashPassword(newPassword); // a fresh salt every time
    db.Execute(QStringLiteral("Update OPR Set PSD=? Where OPNO=?"), {stored, opno}, platform::dbFailOnError);
    session.SetOperatorPassword(stored);
    log.Write(kLogPasswordChange, QStringLiteral("操作员(") + opno + QStringLiteral(")设置口令"));
    return PasswordChange::Set;
}
