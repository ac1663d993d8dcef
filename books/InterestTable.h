// The interest table "利息计算表": for the accounts below an account, the product sum of balance
// and days (积数) over a period and the interest a daily rate gives on it; the checks of its
// conditions dialog and of its posting dialog; and the posting of the interest back into the
// single-entry lines as reviewed lines (记账).
//
// Every figure is exact: a line's amount is read as whole cents, the product sum is the sum of
// cents × days (an integer), and the interest is the product sum × the daily rate (per mille) ×
// 0.001, rounded once, half away from zero, to the cent.
//
// Both bookkeeping modules use it: the chart SUBT with the lines P0, or the single-entry
// accounts XM with the lines PX. Nothing here needs a window.
#pragma once

#include "app/LoadedRows.h"
#include "app/Money.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

// One computed row.
class CInterestRecord {
public:
    virtual ~CInterestRecord() = default;
    QString sCode;
    QString sName;
    // 积数: the sum of balance × days, turned for the chosen balance direction.
    Amount productSum;
    // The product sum × the daily rate (per mille) × 0.001, rounded once to the cent.
    Amount interest;

    void Clear() { *this = CInterestRecord(); }
};
using CInterestRecordArray = QList<CInterestRecord>;

// Rate units the dialog and the head lines show the rate in: a month counts 30 days, a year
// 12 such months.
enum InterestRateUnit : int { kDailyRate = 0, kMonthlyRate = 1, kYearlyRate = 2 };

// The daily rate (per mille) as a rate in the unit, and back.
double RateInUnit(double dailyRate, int unit);
double DailyRateFromUnit(double rate, int unit);
// The rate in the unit as the dialog and the head lines write it: 0 to 4 decimals.
QString RateText(double dailyRate, int unit);

// What a computation is asked for.
struct CInterestConditions {
    QString sCode;                // the account whose sub-accounts are listed; empty: the top level
    QString sStartDate, sEndDate; // YYYYMMDD, 起息日 and 止息日
    double dDailyRate = 0.3;      // per mille
    int nRateUnit = kDailyRate;   // the unit the rate is shown in
    bool bDebitDirection = true;  // a debit balance earns interest; otherwise a credit one
    bool bEqualMonths = true;     // 等月法 (30-day months); otherwise calendar days
    bool bAllLevels = false;      // every account below, not only the next level
    bool bIncludeFlag = false;    // P0: unreviewed lines too; PX: the other party's records
    bool bThisAccountFlag = true; // PX: this book's records
    bool bDropZero = false;       // leave out accounts whose product sum is zero
};

// The accounts listed for code: the next level below it (the first level for an empty code) or,
// with allLevels, every account below it depth first, names indented by two blanks per level
// below the first. The account itself is not listed. Each level is ordered by its number.
void ListInterestAccounts(platform::Database &db, const QString &accountTable, const QString &code,
                          bool allLevels, QStringList &codes, QStringList &names);

// Appends one record per listed account: every counted line of the period adds its signed
// amount × the days from its date to the period end; the balance before the period (counted
// lines) and the opening rows (whatever the line filter) add their amount × the days of the
// whole period. Each account counts with all its descendants. With dropZero an account whose
// product sum is zero is left out. lineTable is "P0" or "PX". Returns the number appended.
// Raises platform::DbError.
int ComputeInterest(const CInterestConditions &conditions, CInterestRecordArray &records,
                    platform::Database &db, const QString &lineTable);

// The checks of the conditions dialog on OK, in the order it tells them.
struct CInterestConditionInput {
    bool bAccounting = true;
    QString sStartYear, sStartMonth, sStartDay;
    QString sEndYear, sEndMonth, sEndDay;
    QString sCode;
    QString sRate;
};
struct CInterestCheck {
    bool bOk = false;
    QString sMessage; // what the user is told when not ok
    int nFocus = 0;   // the control that gets the focus when not ok
    QString sStartDate, sEndDate;
    double dRate = 0; // the rate as typed (in the dialog's unit)
};
namespace interestdlg {
inline constexpr int kStartYear = 1105;
inline constexpr int kStartMonth = 1201;
inline constexpr int kStartDay = 1202;
inline constexpr int kEndYear = 1203;
inline constexpr int kEndMonth = 1204;
inline constexpr int kEndDay = 1205;
inline constexpr int kRate = 1206;
inline constexpr int kCode = 1211;
inline constexpr int kBrowse = 1212;
inline constexpr int kUnit = 1000;
inline constexpr int kOk = 1200;
} // namespace interestdlg
CInterestCheck CheckInterestConditions(platform::Database &db, const CInterestConditionInput &in);
// Why the dialog does not open: no accounts ("本年度未建立账户无需计息！") or no posted line
// ("本年度无任何数据，无需计息！"); empty when it opens.
QString InterestTableRefusal(platform::Database &db, bool accounting);

// The checks of the posting dialog on OK: the date (within the open year's business months)
// and the summary.
namespace interestpost {
inline constexpr int kYear = 1105;
inline constexpr int kMonth = 1230;
inline constexpr int kDay = 1231;
inline constexpr int kSummary = 1232;
inline constexpr int kOk = 1229;
} // namespace interestpost
CInterestCheck CheckInterestPosting(platform::Database &db, const QString &year, const QString &month,
                                    const QString &day, const QString &summary);

// What a computed table rests on: per account at or below the table's account (every account for
// the top level), a digest of all its lines in the line table, of every date and kind, openings
// included. So it covers the lines the figures were computed from and any interest posted into
// those accounts since, by this window or another window or copy, whatever its date.
using CInterestBasis = QMap<QString, QByteArray>;
// Reads the basis of a table listing the accounts below code from lineTable ("P0" or "PX").
CInterestBasis ReadInterestBasis(platform::Database &db, const QString &lineTable, const QString &code);
// The reader a table keeps its basis with (CLoadedRows), read before the table's figures are
// computed so that a change between the two is seen by the posting.
CLoadedRows<CInterestBasis>::Reader InterestBasisReader(const QString &lineTable, const QString &code);
// The refusal of a posting whose table's basis changed since it was computed.
QString InterestBasisChangedText();

// Posts the interest texts of the rows (as the grid shows them) as reviewed lines of the line
// table dated date: one line per lowest-level account whose interest is not zero to the cent,
// in the chosen direction with the amount as it stands (a negative interest stays negative),
// numbered after the account's lines of that date, in the date's business month, made by
// operatorNo. Rows without a code, accounts with sub-accounts and zero interest are skipped.
// One transaction, and only while the lines the table was computed from (computedFrom, its
// basis as read with the table) are still stored so, compared under the write lock: otherwise
// nothing is written, the refusal is told (InterestBasisChangedText) and -1 returned; the table
// must be computed again. A failure writes nothing. Returns the number of lines posted. Raises
// platform::DbError.
int PostInterestLines(platform::Database &db, const QString &date, const QString &summary,
                      const QStringList &codes, const QStringList &interests, const QString &lineTable,
                      bool debitDirection, const QString &operatorNo,
                      CLoadedRows<CInterestBasis> &computedFrom);
