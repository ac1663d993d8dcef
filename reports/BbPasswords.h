// The rules of a report's two passwords (the modify password and the read-only password): edit
// locks kept with the report, letters and digits only, at most 20 characters, compared exactly
// and case-sensitively; empty means no such lock. What pressing 确认 in the password setting
// dialog does, and the checks of the confirmation dialog, live here; the dialogs show them.
#pragma once

#include <QString>
#include <functional>

class CBbPasswords {
public:
    // The input pattern of every password edit.
    static QString InputPattern();
    static bool IsValidPassword(const QString &text);

    // Answers of the setting dialog's 确认.
    enum Result { StayOpen = 0, Accepted = 1, Unchanged = 2 };

    // The confirmation dialog: called with the read-only and the modify password to confirm
    // (empty: nothing to confirm); true when the operator confirmed both.
    using ConfirmFn = std::function<bool(const QString &read, const QString &write)>;

    // 确认 with the new passwords typed: both unchanged → Unchanged; both cleared while one was
    // set → Accepted at once; a read-only password without a modify password asks (No: StayOpen,
    // focus on the modify edit, reported through focusWrite); then the changed passwords are
    // confirmed (a cancel: StayOpen); then a reminder and Accepted, an empty modify password
    // taking the read-only one. newRead and newWrite hold the results.
    static Result Confirm(const QString &formerRead, const QString &formerWrite, QString &newRead,
                          QString &newWrite, const ConfirmFn &confirm, bool *focusWrite = nullptr);

    // The confirmation dialog's OK: true when both typed values equal those to confirm; else
    // the refusal is said and focusWrite tells which edit gets the focus.
    static bool CheckConfirmation(const QString &read, const QString &write, const QString &typedRead,
                                  const QString &typedWrite, bool &focusWrite);
};
