// The logged-in operator's own password: checking the old one, then setting a new one or
// clearing it. The stored form is the salted hash the login checks (app/PasswordHash.h); the
// typed password is never written, logged or kept anywhere.
#pragma once

#include <QString>

class CLogWriter;
class CLoginSession;

// Whether a typed password may be a password at all: at most 10 characters, each a digit or a
// lower-case letter (the empty text means none).
bool IsValidPasswordText(const QString &password);

// Whether entered is the operator's current password as the file holds it now (the empty entry
// passes only when the operator has none); the stored form it was checked against goes into
// stored, for the change that replaces it. Raises platform::DbError.
bool CheckCurrentPassword(CLoginSession &session, const QString &entered, QString *stored = nullptr);

enum class PasswordChange {
    Unchanged, // the entry is the current password: nothing written
    Set,       // "您的口令设置成功，请牢记之！"
    Cleared,   // "您的口令已被取消!"
    Invalid,   // not a password of the allowed characters and length: nothing written
    Gone,      // the operator was deleted meanwhile by another copy: nothing written
    Changed,   // the password is no longer the one checked as current (set elsewhere): nothing written
};
// The information text of a change that was written, the refusal's for Gone and Changed; empty
// otherwise.
QString PasswordChangeMessage(PasswordChange change);

// Replaces the password of the session's operator, whose current password was checked against
// the stored form current (CheckCurrentPassword), by newPassword (its hash, or NULL for the empty
// one), tells the session the new stored form and logs operation 3 once written. Under the write
// lock the operator must still be stored (else Gone) with that stored form (else Changed: another
// copy set the password since, and the password checked is no longer the current one); nothing is
// written then. Unchanged when newPassword is the one checked. Raises platform::DbError when the
// file cannot be written (nothing changed then). Says once, naming the operator and never the
// password: "已存盘：操作员 N 的口令" (with "（已取消）" when cleared), "未存盘：操作员 N 的口令"
// when refused under the lock, "…（未修改）" when unchanged; nothing for an Invalid entry, which
// the dialog keeps to be typed again.
PasswordChange ChangeOperatorPassword(CLoginSession &session, const QString &current,
                                      const QString &newPassword, CLogWriter &log);
