// Multi-column books: the lines of a parent subject with one signed amount column per direct
// child (the debit-side children first, then the credit-side ones) and a running balance of the
// whole parent.
//
// The amounts are exact cents. On P0 the opening and the by-month rows come from the per-month
// summary the year file keeps; the by-voucher rows read the parent's lines. Database errors
// reach the caller as platform::DbError.
#pragma once

#include "app/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

class CMultiColumnRowRecord {
public:
    QString sYear, sMonth, sDay;
    QString sVoucherNo;
    QString sSummary;
    QList<Amount> aAmounts; // one signed amount per book column
    Amount balance;         // running balance of the whole parent

    void CopyFields(const CMultiColumnRowRecord &other) { *this = other; }
    // Takes the other's texts and balance; adds its amounts column by column over the smaller
    // of the two counts.
    void AddColumns(const CMultiColumnRowRecord &other);
    // Empties the texts, zeroes the balance and the amounts (their count stays).
    void Clear();
    // n amount columns, then Clear.
    void SetColumnCount(int n);
    // Zeroes the amounts only.
    void ZeroColumns();
};

// The columns of the parent's book: its direct children, first those whose multi-column
// direction DLF is 0 or positive (debit columns), then those with a negative one (credit
// columns); each with its code, its name and a width of 2 x (DLW when DLF is not 0, else 5).
// nModuleFlag 1: SUBT, 0: XM. Returns the number of debit columns.
int CollectMultiColumns(int nModuleFlag, const QString &parentCode, QStringList &codes, QStringList &names,
                        QList<int> &widths, platform::Database &db);

// The rows of a multi-column book for the months start..end ("01".."12"): the opening row
// "期初余额汇总" (when the parent has openings or earlier lines), then by voucher (one row per
// date and voucher number, "本 月 合 计" after a month of more than one row, "本 年 累 计" after
// every month) or by month ("本 月 合 计" and "本 年 累 计" after every month). The first
// debitColumns columns count with sign +1, the others with -1; a line counts in the column of
// the child that holds it (the child itself or one of its descendants). Appends to out; returns
// the row count of out.
int LoadMultiColumnRows(int nModuleFlag, bool bUnpostedOrOther, bool bOwnBook, const QString &parentCode,
                        const QStringList &columnCodes, int debitColumns, const QString &startMonth,
                        const QString &endMonth, QList<CMultiColumnRowRecord> &out, platform::Database &db,
                        bool bByMonth);

// What the two row loaders share: the line table, the posting condition, the parent and the
// columns with their signs; the running balance starts from the last row of out.
struct CMultiColumnQuery {
    QString table; // "P0" or "PX"
    bool bUnpostedOrOther = false;
    bool bOwnBook = false;
    QString parentCode; // empty: every subject
    QStringList columnCodes;
    QList<int> columnSigns; // +1 debit columns, -1 credit columns
    QString startMonth;     // "01".."12"
    QString endMonth;
};
void LoadMultiColumnVoucherRows(const CMultiColumnQuery &query, QList<CMultiColumnRowRecord> &out,
                                platform::Database &db);
void LoadMultiColumnMonthRows(const CMultiColumnQuery &query, QList<CMultiColumnRowRecord> &out,
                              platform::Database &db);
