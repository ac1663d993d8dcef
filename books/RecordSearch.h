// The ledger record search: posted book lines found by a text in the summary, an account with
// every account below it, an amount or a range of amounts, the side and a range of business
// months. The conditions are checked as the operator confirms them (each refusal names the field
// to correct), turned into one statement whose values are all bound (what the operator typed is
// compared as text, never read as a pattern), described in words for the head of the list, and
// the found lines read into records with the account's name and a total line.
//
// Module 1 (accounting) searches the lines P0 and names accounts from SUBT; the single-entry
// module searches PX and names from XM.
#pragma once

#include "app/Money.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

namespace platform {
class Database;
}

// The controls of the conditions dialog a refusal points at.
enum SearchConditionControl : int {
    kSearchSummaryEdit = 1018,
    kSearchCodeEdit = 1019,
    kSearchAmountFromEdit = 1187,
    kSearchAmountToEdit = 1105,
    kSearchFirstMonthEdit = 1112,
    kSearchLastMonthEdit = 1113,
};

// The sides a search takes.
enum SearchSide : int { kSearchDebit = 1, kSearchCredit = 2, kSearchEitherSide = 3 };

struct CSearchConditions {
    QString sSummary;
    QString sSubjectCode;
    QString sAmountFrom;
    QString sAmountTo;
    QString sYearText;
    QString sFirstMonth = QStringLiteral("01");
    QString sLastMonth = QStringLiteral("12");
    bool bByAccount = false;
    int nSide = kSearchEitherSide;

    // Whether the operator gave anything to search by (summary, code or an amount).
    bool HasSearchText() const;
};

// The orders of the found lines: by date, voucher number and line; by account, date, voucher
// number and line; by date, account and line (the single-entry lines).
enum class SearchOrder { kByDate, kByAccount, kByDateAndAccount };

// A statement and the values of its ? marks, in order; for the found lines, the order they are
// put in.
struct CSearchStatement {
    QString sql;
    QVariantList values;
    SearchOrder order = SearchOrder::kByDate;
};

struct CSearchRefusal {
    QString text;
    int control = 0;
};

// One found line; the total line has every text empty but the summary.
class CSearchLineRecord {
public:
    void Clear();
    QString sYear;
    QString sMonth;
    QString sDay;
    QString sVoucherNo;
    QString sSummary;
    QString sSubjectCode;
    QString sSubjectName;
    int nDirection = 0; // 1 debit, -1 credit; the total line 0 when it balances
    Amount amount;      // for the total line the size of the signed sum
};

namespace recordsearch {

// The caption of the total line.
inline const QString kTotalCaption = QStringLiteral("  合      计");

inline QString LineTable(bool accounting) {
    return accounting ? QStringLiteral("P0") : QStringLiteral("PX");
}
inline QString AccountTable(bool accounting) {
    return accounting ? QStringLiteral("Subt") : QStringLiteral("XM");
}

// The checks of a confirmation, in order: the account exists, the amounts are numbers and in
// order, the months lie in 1..12 and in order, and at least one posted line matches (the search
// stops at the first). Blanks are removed from the summary text first. nullopt when the
// conditions are good.
std::optional<CSearchRefusal> CheckConditions(CSearchConditions &conditions, platform::Database &db,
                                              bool accounting);
// The filter of the search: " From <lines> Where ..." with its values.
CSearchStatement BuildFilter(const CSearchConditions &conditions, bool accounting);
// "Select Count(*)" over the filter.
CSearchStatement BuildCountStatement(const CSearchConditions &conditions, bool accounting);
// The select statement of the found lines (T,CER,KNO,MRY,F,MY,RN) and the chosen order, which
// LoadSearchLines puts them in.
CSearchStatement BuildSelectStatement(const CSearchConditions &conditions, bool accounting);
// The words of the conditions shown in the head of the list; accountName is the typed
// account's name.
QString BuildConditionText(const CSearchConditions &conditions, const QString &accountName);
// The account's name, or an empty text when the chart has no such account.
QString QuerySubjectName(const QString &code, platform::Database &db, const QString &accountTable);
// Reads the lines of the select statement into records in the statement's order, each with its
// account's name; more than one line gets a total record at the end. Texts are ordered as the
// database orders them in its text columns (ASCII letters without regard to case, a Null
// first). The number of lines found.
int LoadSearchLines(const CSearchStatement &select, QList<CSearchLineRecord> &records, platform::Database &db,
                    const QString &accountTable);

} // namespace recordsearch
