// The ledger queries: the rows of the three-column, quantity / foreign-currency and month books
// and the sums per subject of the balance and turnover table.
//
// Lines come from the accounting lines P0 (chart of accounts SUBT) or the single-entry lines PX
// (accounts XM). Every figure is exact: a line's amount is read as whole cents and its quantity
// (or foreign amount) as ten-thousandths, and only these integers are added.
//
// Openings: a line whose voucher number is empty, blanks only or NULL is an opening row (the
// opening balance entered with the chart of accounts, the carried row 上年结转); it counts in
// the balance, never as debit or credit turnover, and never as a line of a book.
//
// On P0 the sums come from the per-month summary the year file keeps (app/LineSummary.h)
// wherever a whole business month is asked for; lines are read only where a book shows them or
// a date cuts a month. PX has no summary: its sums come from its lines.
//
// Database errors reach the caller as platform::DbError; the output keeps the rows added so far.
#pragma once

#include "app/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

// Direction of a balance: 1 debit (above zero), 0 level, -1 credit.
int BalanceDirection(Amount balance);

// A subject whose sums are asked for: its code and its kind FZ ("0" none, "1" quantity, "2"
// foreign currency ...), as the chart of accounts (SUBT) or the single-entry accounts (XM) hold
// them.
struct CBookSubject {
    QString sCode;
    QString sKind;
};

// The six sums of one subject for the balance and turnover table.
struct CSubjectSums {
    Amount debitAmount;
    Quantity debitQty;
    Amount creditAmount;
    Quantity creditQty;
    Amount balanceAmount;
    Quantity balanceQty;
};

// One row of a three-column book; also the query context of its loaders, whose sKey then holds
// the line table ("P0" or "PX").
class CBookLineRecord {
public:
    CBookLineRecord() = default;
    explicit CBookLineRecord(const QString &key) : sKey(key) {}

    QString sKey;       // the table name in a query context; empty in rows
    QString sYear;      // four digits
    QString sMonth;     // two digits
    QString sDay;       // two digits
    QString sVoucherNo; // empty on opening and total rows
    QString sSummary;   // the line's summary or the caption of an opening or total row
    QString sOperator;  // operator number
    int nDirection = 0; // set by AddTotals from the balance it takes
    Amount debit;
    Amount credit;
    Amount balance; // running balance after the row, debit positive

    void CopyFields(const CBookLineRecord &other) { *this = other; }
    // Empties every text but sKey; zeroes direction and amounts.
    void Clear();
    // Empties every text but sKey.
    void ClearTexts();
    // Adds the other row's debit and credit, takes its balance and the direction of it.
    void AddTotals(const CBookLineRecord &other);

    // Which lines count, without a leading " And " (may be empty). PX: bOwnBook takes the marks
    // "0", "2", empty and NULL, bUnpostedOrOther the marks "1" and "2" (both: "2" only; neither:
    // every line). Any other table: lines marked "4" unless bUnpostedOrOther.
    QString BuildPostingCondition(bool bUnpostedOrOther, bool bOwnBook) const;
    // Codes separated by ";" (each may hold the wildcards ? and *), each with all its
    // descendants, as a condition in parentheses over KNO. The codes are quoted as Like patterns.
    static QString BuildSubjectListCondition(const QString &subjectList);

    // The three-column book line by line for the subjects of the list and the business months
    // start..end ("01".."12"): the opening row, the lines in date order, "  本 月 合 计" after a
    // month of more than one line and "  本 年 累 计" after every month but the first of the
    // range. Appends to out; returns the row count of out.
    int LoadDetailRows(bool bUnpostedOrOther, bool bOwnBook, const QString &subjectList,
                       const QString &startMonth, const QString &endMonth, QList<CBookLineRecord> &out,
                       platform::Database &db) const;
    // The same book by month: the opening row "期 初 余 额 汇 总", then for each month with lines
    // "本 月 合 计" and (after the first such month) "本 年 累 计".
    int LoadMonthlyRows(bool bUnpostedOrOther, bool bOwnBook, const QString &subjectList,
                        const QString &startMonth, const QString &endMonth, QList<CBookLineRecord> &out,
                        platform::Database &db) const;

    // Sums per subject of every line dated up to endDate (YYYYMMDD), turnover only of the lines
    // dated from startDate on, each subject with all its descendants; quantities only for subjects
    // whose kind FZ reads as a non-zero number. sums gets one entry per subject of subjects, in
    // their order. bDropZeroBalance removes subjects without a balance, bDropNoTurnover those
    // without turnover (from both lists). outputKind: 0, +1 when a kept subject keeps quantities
    // (FZ 1), +2 when one keeps foreign currency (FZ 2). The query context's sKey is the table
    // whose posting condition applies. Returns the number of subjects kept.
    int LoadSubjectSums(bool bUnpostedOrOther, bool bOwnBook, bool bDropZeroBalance, bool bDropNoTurnover,
                        const QString &subjectCodeFilter, const QString &startDate, const QString &endDate,
                        const QString &table, platform::Database &db, int &outputKind,
                        QList<CBookSubject> &subjects, QList<CSubjectSums> &sums) const;
};

// One row of a quantity or foreign-currency book.
class CQtyBookLineRecord {
public:
    QString sYear, sMonth, sDay;
    QString sVoucherNo;
    QString sSummary;
    QString sOperator;
    Quantity debitQty;
    Amount debitAmount;
    Amount creditAmount;
    Quantity creditQty;
    Amount balanceAmount;
    Quantity balanceQty;

    void CopyFields(const CQtyBookLineRecord &other) { *this = other; }
    void Clear();
    // Empties the texts from sYear to sSummary; keeps sOperator.
    void ClearTexts();
    // Adds the four debit and credit figures and takes both balances.
    void AddTotals(const CQtyBookLineRecord &other);

    // The book of exactly one subject code, line by line, with the rows of LoadDetailRows.
    static int LoadQuantityRows(bool bUnpostedOrOther, bool bOwnBook, const QString &subjectCode,
                                const QString &startMonth, const QString &endMonth,
                                QList<CQtyBookLineRecord> &out, platform::Database &db,
                                const QString &table = QStringLiteral("P0"));
};
