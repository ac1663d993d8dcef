// The lines of the single-entry books (table PX) as the two entry documents keep them: the lines
// of one account in one month (all operators) or of one date (the current operator's), saved
// back whole, and an account's balance before a month.
//
// Each operator owns the lines he entered: a save replaces only his lines, stamps them with his
// number and numbers them from 1 in array order. A save is one transaction under the file's
// write lock: it replaces everything or, refused or failed, changes nothing.
#pragma once

#include "app/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

// One PX line in memory.
class CPxLineRecord {
public:
    QString sDate;        // T, YYYYMMDD
    QString sAccount;     // KNO
    QString sSummary;     // MRY
    QString sMark;        // CER: "0" this book only, "1" the other party only, "2" both
    QString sOperator;    // OPNO
    int nDirection = 0;   // F: 1 debit, -1 credit
    Quantity quantity;    // NU, quantity or foreign amount, to 1/10,000
    Amount amount;        // MY, to the cent

    void Reset() { *this = CPxLineRecord(); }
    // Equal when the texts, the directions, the amounts and the quantities are.
    bool operator==(const CPxLineRecord &other) const;
    bool operator!=(const CPxLineRecord &other) const { return !(*this == other); }
    // Whether the line carries an amount or a quantity at all.
    bool HasValue() const { return !amount.IsZero() || !quantity.IsZero(); }
};
using CPxLineArray = QList<CPxLineRecord>;

// Appends the stored lines (never the opening rows): byAccount, those of account in month
// YYYYMM from every operator, ordered by date and line number; otherwise those of the date
// YYYYMMDD entered by operatorNo, ordered by line number and account. Raises platform::DbError.
void LoadPxLines(const QString &account, const QString &dateOrMonth, CPxLineArray &lines,
                 platform::Database &db, const QString &operatorNo, bool byAccount);

// The problems that keep lines from being saved, "第%d行：..." each with the line's number in the
// array from 1: a line with a value needs an account code (by account: the given one) and an
// eight-digit date (by date: the given one) and a direction of 1 or -1. Lines without a value
// are no problem: they are left out.
QStringList CheckPxLines(const QString &account, const QString &dateOrMonth, const CPxLineArray &lines,
                         bool byAccount);

enum class PxSaveResult {
    Saved,
    Refused, // lines with problems: nothing saved, the problems said
    Busy,    // another running copy holds the write lock: "有人正在存盘！"
    Failed,  // writing failed: rolled back, "存盘失败！"
};

// Replaces operatorNo's stored lines of the account-month (byAccount) or of the date by the
// lines with a value. Opening rows and other operators' lines stay. Every outcome but Saved is
// told to the user and leaves the file as it was.
PxSaveResult SavePxLines(const QString &account, const QString &dateOrMonth, const CPxLineArray &lines,
                         platform::Database &db, const QString &operatorNo, bool byAccount);

// The balance of exactly that account (no sub-accounts) before month YYYYMM: the opening rows
// dated in the month and the counted lines of earlier months. Raises platform::DbError.
Amount QueryPxOpeningBalance(const QString &account, const QString &month, platform::Database &db);
