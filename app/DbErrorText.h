// How a database failure is put to the operator: the system's own Chinese sentence, with the
// database's message after it, and a busy year file recognised as such.
//
// Command dispatch shows every DbError through DbErrorText; places that can simply try again
// (a statement the operator runs, a save) offer retry with AskRetryWhenBusy.
#pragma once

#include <QString>

namespace platform {
class DbError;
}

// "SQL语句执行出错：" and the database's message (and statement) for a failing statement,
// "数据库操作出错：" and the message for a failure without one, DbBusyText() for a busy file.
QString DbErrorText(const platform::DbError &e);

// What failed, in the system's words, and on the next line why (DbErrorText): for the places
// that tell the operator an opening, a copy or a save failed.
QString DbFailureText(const QString &what, const platform::DbError &e);

// The refusal of a text longer than the column it is saved in, in the words DbErrorText uses for
// one the database refused: "输入的内容太长：“<field>”最多<size>个字符，现有<n>个字符，不能存盘！".
// Empty when the text fits (a CHAR(size) column holds size characters, a Chinese one counting
// as one). Saves check their texts with it first, so the operator is told at the dialog.
QString FieldLengthRefusal(const QString &field, const QString &text, int size);

// Another running copy holds the file (SQLite's busy or locked result, also when it came back
// as a BEGIN or COMMIT that could not take the lock).
bool IsDbBusy(const platform::DbError &e);

// The text of a busy year file.
QString DbBusyText();

// For a busy file: asks, through the message service, to retry or cancel and answers true for
// retry. Any other failure is shown with DbErrorText and answers false.
bool AskRetryWhenBusy(const platform::DbError &e);
