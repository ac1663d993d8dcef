// The opening balance of a subject: a posted line of P0 (single-entry accounts: PX) without a
// voucher number, dated the first day of business month 1.
//
// A window that lets the operator change a subject's balance keeps the subject's own opening rows
// as it loaded them (LoadOpeningRowsForSave); the save replaces them only while they are still
// stored so, and otherwise writes nothing: a balance another window or copy stored since is never
// put back by a window that loaded the one before (a subject renamed and saved with the balance it
// showed, say).
#pragma once

#include "app/LoadedRows.h"
#include "app/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

class CTqData;
namespace platform {
class Database;
}

// One of a subject's own opening rows as a save compares them: the balance it holds, signed by
// its direction (F × MY, F × NU).
struct COpeningRow {
    Amount amount;
    Quantity quantity;
    bool operator==(const COpeningRow &) const = default;
};
// A subject's own opening rows, in the order the file keeps them.
using COpeningRows = QList<COpeningRow>;
using CLoadedOpeningRows = CLoadedRows<COpeningRows>;

enum class OpeningSaveResult { Saved, NoBusinessMonths, ChangedElsewhere };

class COpeningBalance {
public:
    // nTableFlag 1: P0 (chart of accounts), 0: PX (single-entry accounts).
    explicit COpeningBalance(int nTableFlag = 1) : m_nTableFlag(nTableFlag) {}

    void Clear() {
        m_quantity = Quantity();
        m_amount = Amount();
    }
    // Reads the subject's own opening rows, all of them summed as the books sum them; returns the
    // side of the balance (1 debit, -1 credit, 0 without a balance), quantity and amount on it.
    int LoadOpeningBalance(const QString &code, platform::Database &db);
    // Fills balances (one per listed subject) with the signed sums of the opening rows at and
    // below each subject; parent empty for the top level. The quantity stays 0 for a subject
    // without subsidiary accounting (FZ "0").
    void SumOpeningBalances(const QString &parent, const QList<CTqData> &subjects,
                            QList<COpeningBalance> &balances, platform::Database &db) const;
    // The subject's own opening rows as stored now: what a window shows of its balance, and what
    // its save may replace.
    CLoadedOpeningRows LoadOpeningRowsForSave(const QString &code, platform::Database &db) const;
    // Takes the balance the rows hold together, as LoadOpeningBalance reads it: quantity and
    // amount on the side returned (0 when they sum to nothing).
    int TakeOpeningBalance(const COpeningRows &rows);
    // Whether a balance of quantity and amount on side nDirection is the one the rows hold
    // together (the quantity compared only with bQuantity): a window that shows the balance
    // writes it only when the operator changed it, so that rows summed for showing are never
    // put back as one row of what was shown.
    static bool IsOpeningBalanceOf(const COpeningRows &rows, int nDirection, Quantity quantity, Amount amount,
                                   bool bQuantity);
    // Replaces the subject's own opening rows by one row (none for a zero balance), in one unit
    // of work, only while they are stored as loaded (the rows LoadOpeningRowsForSave read for the
    // same code, or those this save stored last): otherwise nothing is written, ChangedElsewhere
    // is answered and refusal holds the sentence to tell once any caller's transaction is rolled
    // back. The opening rows its ancestors kept of their own go: the books sum a subject with
    // its descendants, so such a row would count twice; their codes are added to
    // removedAncestors. NoBusinessMonths, with nothing changed, when the first day of business
    // month 1 is not an eight-digit date.
    OpeningSaveResult SaveOpeningBalance(const QString &code, int nDirection, Quantity quantity,
                                         Amount amount, const QString &operatorNo, CLoadedOpeningRows &loaded,
                                         platform::Database &db, QString &refusal,
                                         QStringList *removedAncestors = nullptr) const;
    // "科目1-2-7的年初余额已被其他窗口或其他程序修改，未存盘！…" (账户 for single-entry accounts).
    QString ChangedElsewhereText(const QString &code) const;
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
