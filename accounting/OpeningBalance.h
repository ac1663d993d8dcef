// The opening balance of a subject: a posted line of P0 (single-entry accounts: PX) without a
// voucher number, dated the first day of business month 1.
#pragma once

#include "app/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

class CTqData;
namespace platform {
class Database;
}

class COpeningBalance {
public:
    // nTableFlag 1: P0 (chart of accounts), 0: PX (single-entry accounts).
    explicit COpeningBalance(int nTableFlag = 1) : m_nTableFlag(nTableFlag) {}

    void Clear() {
        m_quantity = Quantity();
        m_amount = Amount();
    }
    // Reads the first opening row of the subject; returns its direction F (0 without a row).
    int LoadOpeningBalance(const QString &code, platform::Database &db);
    // Fills balances (one per listed subject) with the signed sums of the opening rows at and
    // below each subject; parent empty for the top level. The quantity stays 0 for a subject
    // without subsidiary accounting (FZ "0").
    void SumOpeningBalances(const QString &parent, const QList<CTqData> &subjects,
                            QList<COpeningBalance> &balances, platform::Database &db) const;
    // Replaces the subject's own opening rows by one row (none for a zero balance), in one unit
    // of work. The opening rows its ancestors kept of their own go: the books sum a subject with
    // its descendants, so such a row would count twice; their codes are added to
    // removedAncestors. False, with nothing changed, when the first day of business month 1 is
    // not an eight-digit date.
    bool SaveOpeningBalance(const QString &code, int nDirection, Quantity quantity, Amount amount,
                            const QString &operatorNo, platform::Database &db,
                            QStringList *removedAncestors = nullptr) const;
    // The signed sums of the subject's own opening rows only (not its descendants'); false
    // when it has none.
    bool LoadOwnOpeningRows(const QString &code, platform::Database &db);
    // Deletes the subject's own opening rows; answers how many went.
    int ClearOwnOpeningRows(const QString &code, platform::Database &db) const;

    // The single-entry lines' own statements are their store's (app/PxLineStore.h).
    bool IsSingleEntry() const { return m_nTableFlag != 1; }

    int m_nTableFlag = 1;
    Quantity m_quantity; // sum of F × NU
    Amount m_amount;     // sum of F × MY: positive a debit balance
};
