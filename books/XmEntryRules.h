// What the two entry windows of the single-entry books share, with no window: the account of a
// code in XM (how many accounts it covers, its kind, its full name), the exchange rate of an
// account's currency, the arithmetic between quantity, rate and amounts on a row, the texts of
// balances, the checks of the two open dialogs and the next and previous day.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

// The account a code names in XM.
struct CXmAccountInfo {
    int count = 0;                      // the code and its sub-accounts
    QString kind = QStringLiteral("0"); // FZ: "0" none, "1" quantity, "2" foreign currency
    QString name;                       // NA of the code itself
    QString auxiliary;                  // FZN: the unit, or the currency's code
    QString fullName;                   // the names of every level, joined by "/"
    QStringList levelNames;             // the name of each level from the top
    // Exactly one account: it exists and has no sub-accounts.
    bool IsLeaf() const { return count == 1; }
};
// Raises platform::DbError. An empty code names nothing.
CXmAccountInfo LookupXmAccount(const QString &code, platform::Database &db);

// The lines the information box shows for the account of a row's code.
QStringList XmAccountInfoLines(const QString &code, const CXmAccountInfo &info);

// The rate of the account's currency on date (YYYYMMDD): MY2/MY1 of its latest rate on or before
// the date; 0 when the account is not a single foreign-currency account or has no rate.
double XmExchangeRate(const QString &account, const QString &date, platform::Database &db);
// The name of a currency (WBT), or the code when there is none.
QString XmCurrencyName(const QString &currency, platform::Database &db);

// A number as the grid shows it: at most maxDecimals, no thousands separators, zero empty.
QString XmNumberText(double value, int maxDecimals);

// The columns of the amount arithmetic on a row (display positions, -1 when not shown).
struct CXmAmountColumns {
    int quantity = -1, rate = -1, debit = -1, credit = -1;
};
// Column changed of row took text: a negative rate turns positive, a typed debit empties the
// credit and the other way round, a quantity or amount gives the rate (amount / quantity), a
// quantity or rate gives the amount (rate × quantity, on the side that holds one, else debit).
// Nothing is worked out while one of the four figures is no number (a lone "-" or "."). Answers
// the columns written.
QList<int> RecalculateXmAmounts(QStringList &row, const CXmAmountColumns &cols, int changed,
                                const QString &text);

// |balance| with two decimals and "(借)" or "(贷)"; no direction when it is zero to the cent.
QString XmBalanceText(double balance);

// The business year: the first day of business month 1 and the last of business month 12.
struct CXmYear {
    QString first, last; // YYYYMMDD
};
CXmYear LoadXmYear(platform::Database &db);

// A check of an open dialog that failed: the message and the id of the edit to go back to.
struct CXmDialogProblem {
    QString message;
    int focusId = 0;
    bool IsOk() const { return message.isEmpty(); }
};
// Entry by date (881): year 1105, month 1197, day 1198. date gets YYYYMMDD.
CXmDialogProblem CheckEntryDate(const QString &year, const QString &month, const QString &day,
                                const CXmYear &businessYear, QString &date);
// Entry by account (880): year 1194, month 1195, account 1105. month gets YYYYMM.
CXmDialogProblem CheckEntryAccountMonth(const QString &year, const QString &month, const QString &code,
                                        const CXmYear &businessYear, platform::Database &db, QString &yyyymm);

// The day after (next) or before a date YYYYMMDD.
QString XmNeighbourDate(const QString &date, bool next);
// The day, as two digits, that a month of a year has nearest to day: the month's last day where
// it has fewer (today's 29 February taken into a year that has none).
QString XmDayOfMonth(int year, int month, int day);
