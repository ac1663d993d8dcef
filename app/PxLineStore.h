// The store of the single-entry lines (table PX): every statement that writes PX is here, besides
// the table's creation and upgrades. It lives below the modules because three of them write the
// lines: the single-entry books (the entry documents), the chart's edits of the single-entry
// accounts (opening balances, code changes) and the year-end carry.
//
// The entry documents keep the lines of one account in one month (all operators) or of one date
// (the current operator's), saved back whole, and an account's balance before a month.
//
// Each operator owns the lines he entered: a save replaces only his lines, stamps them with his
// number and numbers them from 1 in array order. A save is one transaction under the file's
// write lock: it replaces everything or, refused or failed, changes nothing. It replaces only the
// lines its window loaded: when another window or copy changed them first, nothing is written.
#pragma once

#include "app/LoadedRows.h"
#include "app/Money.h"
#include "platform/message/ActionReport.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// The journal's lines (日记账), keyed by account or date.
inline constexpr platform::RowKind kJournalRows{u"日记账"};

namespace platform {
class Database;
struct SqlCondition;
} // namespace platform

// One PX line in memory.
class CPxLineRecord {
public:
    QString sDate;      // T, YYYYMMDD
    QString sAccount;   // KNO
    QString sSummary;   // MRY
    QString sMark;      // CER: "0" this book only, "1" the other party only, "2" both
    QString sOperator;  // OPNO
    int nDirection = 0; // F: 1 debit, -1 credit
    Quantity quantity;  // NU, quantity or foreign amount, to 1/10,000
    Amount amount;      // MY, to the cent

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
// eight-digit date (by date: the given one), a direction of 1 or -1, and an amount and a
// quantity the file keeps exactly (app/StorableValues.h). Lines without a value are no
// problem: they are left out.
QStringList CheckPxLines(const QString &account, const QString &dateOrMonth, const CPxLineArray &lines,
                         bool byAccount);

// An operator's stored lines of one account-month or one date: what a save of his replaces. Equal
// when they hold the same lines in whatever order, so that readings that order them differently
// (a window's by date and number or by number and account, a save's by date and number) agree.
struct CPxOwnLines {
    CPxLineArray lines;
    bool operator==(const CPxOwnLines &other) const;
};
// The operator's lines an entry window may replace: as it loaded them, or as its last save stored
// them. Each save reads them again under the write lock.
using CPxLoadedLines = CLoadedRows<CPxOwnLines>;
// What a window that loaded windowLines by LoadPxLines under the key (every operator's lines of the
// account-month, or the operator's of the date) may replace: the operator's lines among them. A
// window that loaded nothing (a new one) passes none: it replaces only while he has none stored.
CPxLoadedLines PxLoadedLines(const QString &account, const QString &dateOrMonth, const QString &operatorNo,
                             bool byAccount, const CPxLineArray &windowLines);

enum class PxSaveResult {
    Saved,
    Refused, // lines with problems: nothing saved, the problems said
    Busy,    // another running copy holds the write lock: "有人正在存盘！"
    Changed, // another window or copy changed the loaded lines since: nothing saved, that said
    Failed,  // writing failed: rolled back, "存盘失败！"
};

// Replaces operatorNo's stored lines of the account-month (byAccount) or of the date by the
// lines with a value. Opening rows and other operators' lines stay. loaded holds what the window
// may replace, made by PxLoadedLines with the same key: the operator's lines must still be stored
// so (in any order), checked under the write lock before anything is deleted, or nothing is
// written; so a window never deletes lines another window or copy stored since it read them.
// Saved, loaded holds the lines as now stored. checkUnderLock, when given, runs under the same
// write lock before anything is written (the caller's checks that the file must still pass, such
// as the lines' accounts); a text it gives refuses the save (Refused). Every outcome but Saved is
// told to the user and leaves the file and loaded as they were.
PxSaveResult SavePxLines(const QString &account, const QString &dateOrMonth, const CPxLineArray &lines,
                         platform::Database &db, const QString &operatorNo, bool byAccount,
                         CPxLoadedLines &loaded,
                         const std::function<QString(platform::Database &)> &checkUnderLock = {});

// The balance of exactly that account (no sub-accounts) before month YYYYMM: the opening rows
// dated in the month and the counted lines of earlier months. Raises platform::DbError.
Amount QueryPxOpeningBalance(const QString &account, const QString &month, platform::Database &db);

// ---- Opening rows and account codes ---------------------------------------------------------
// An opening row is a counted line without a voucher number (CER), dated the first day of the
// business year.

// The first opening row of exactly that account: its direction (0 without a row), amount and
// quantity as stored. Raises platform::DbError.
int LoadPxOpeningRow(const QString &account, platform::Database &db, Amount &amount, Quantity &quantity);
// Each opening row of the accounts the condition on KNO selects (all for an empty one), in
// code order, with its amount and quantity signed by its direction.
void ScanPxOpeningRows(const platform::SqlCondition &accounts, platform::Database &db,
                       const std::function<void(const QString &account, Amount, Quantity)> &visit);
// Deletes exactly that account's opening rows; answers how many went.
int DeletePxOpeningRows(const QString &account, platform::Database &db);
// Deletes the opening rows an earlier year-end carry wrote (those with its summary), and those of
// one account with or without a stored number (also NULL), as the carry replaces them.
void DeletePxCarriedRows(const QString &summary, platform::Database &db);
void DeletePxOpeningRowsOfCarry(const QString &account, platform::Database &db);
// Writes one opening row of month 01 (posted, by hand): direction 1 debit, -1 credit. This and
// AppendPxLine refuse an amount or quantity the file cannot keep exactly with
// UnstorableValueError (app/StorableValues.h), naming the account.
void InsertPxOpeningRow(const QString &date, const QString &summary, const QString &account, int nDirection,
                        Amount amount, Quantity quantity, const QString &operatorNo, platform::Database &db);
// Appends one counted line of the account (the interest table's), numbered after the account's
// lines of that date, with the mark "0" and no quantity.
void AppendPxLine(const QString &date, const QString &summary, const QString &account, int nDirection,
                  Amount amount, const QString &month, const QString &operatorNo, platform::Database &db);
// Gives the lines of operator oldOperator the operator newOperator (an operator renumbered).
int ReplacePxOperator(platform::Database &db, const QVariant &newOperator, const QVariant &oldOperator);
// Gives every opening row the date (the first day of the business year moved).
void RedatePxOpeningRows(const QString &date, platform::Database &db);
// Moves the lines of oldCode and of every account below it to newCode (the same part below).
void MovePxAccountCodes(const QString &newCode, const QString &oldCode, platform::Database &db);
