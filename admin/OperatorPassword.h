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

// Whether entered is the operator's current password (the empty entry passes only when the
// operator has none).
bool CheckCurrentPassword(CLoginSession &session, const QString &entered);

enum class PasswordChange {
    Unchanged, // the entry is the current password: nothing written
    Set,       // "您的口令设置成功，请牢记之！"
    Cleared,   // "您的口令已被取消!"
    Invalid,   // not a password of the allowed characters and length: nothing written
    Gone,      // the operator was deleted meanwhile by another copy: nothing written
};
// The information text of a change that was written, the refusal's for Gone; empty otherwise.
QString PasswordChangeMessage(PasswordChange change);

// Stores the new password of the session's operator (its hash, or NULL for the empty one),
// tells the session the new stored form and logs operation 3 once written; Gone, with nothing
// written, when the operator is no longer stored under the write lock. Raises
// platform::DbError when the file cannot be written (nothing changed then).
PasswordChange ChangeOperatorPassword(CLoginSession &session, const QString &newPassword, CLogWriter &log);
