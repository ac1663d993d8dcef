// Goods bills of the related inventory file: headers in GdDir, lines in P3, and the bill list's
// filters.
//
// Kinds (Yw): 0 purchase, 1 sales, 2 internal transfer, 3 usage, 4 stock move, 5 gain or loss.
// Every value reaches SQL bound; a filter is a set of values, never a condition text.
#pragma once

#include "app/Money.h"
#include "inventory/DocumentDigest.h"
#include "inventory/InventoryRights.h"
#include "inventory/ItemSeries.h"
#include "platform/db/SqlText.h"
#include "platform/message/ActionReport.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

namespace platform {
class Database;
}

class CGoodsBillRecord {
public:
    QString Yw, GNo, PTT, PT, TT, T, Cer, STT, ST, SCer, DPY, DNo, FNo, Op0, Op1, Op2, Op3;
    QStringList extra; // Nt0, Nt1, ...
    // The bill's lines as read with the header, as of the same moment (LoadGoodsBill), or by a
    // command on bills a list showed, when it starts (ReadGoodsBillLines): two bills are equal only
    // while their lines are the same to the last one. A list reads none.
    CDocDigest lines;
    // The settlement lines of the accounting year that pay the bill, as a delete of purchase and
    // sales bills reads them when it starts: the lines it takes with the bill.
    CDocDigest settlements;

    // Empties every text, keeping the number of extra texts.
    void Clear();
    // The voucher made from the bill: STT_SCer for sales bills, TT_Cer for the others; empty
    // while there is none.
    QString VoucherText() const;
    bool HasVoucher() const;
    bool operator==(const CGoodsBillRecord &other) const = default;
};
// Texts and digests only: a long list's records move as bytes.
Q_DECLARE_TYPEINFO(CGoodsBillRecord, Q_RELOCATABLE_TYPE);
using CGoodsBillArray = QList<CGoodsBillRecord>;

class CGoodsBillLineRecord {
public:
    QString CNo, KNo, FNo, MRY;
    Quantity Nu;
    qint32 F = 0;
    Amount My, Mym;
    double MyPercent = 0.0; // carried, not interpreted
    Amount Mys, Tax;
};
using CGoodsBillLineArray = QList<CGoodsBillLineRecord>;

// Vouchers the year file records for goods bills of one kind whose links are not yet written into
// the inventory file (the voucher generator carries them over at its next save, delete or login):
// such a bill is listed, filtered and checked as one with that voucher.
struct CPendingBillVouchers {
    QHash<QString, QString> bills; // bill number -> "TT_CER": the voucher made from the bill
    QHash<QString, QString>
        months; // month, two digits -> "TT_CER": a cost voucher of every bill of the month
    bool IsEmpty() const { return bills.isEmpty() && months.isEmpty(); }
    // Lays the voucher recorded for bill over it where the file holds none yet (STT and SCer of a
    // sales bill for its own voucher, TT and Cer otherwise); whether one was laid.
    bool LayOver(CGoodsBillRecord &bill) const;
};
// Reads afresh what the year file records, for the bills of the list's kind: when the list is read,
// and again under the inventory file's write lock by a delete or a confirmation. Empty: no year
// file records any.
using PendingBillVoucherReader = std::function<CPendingBillVouchers()>;

// The bill list's filters; empty texts and false flags filter nothing.
struct CGoodsBillFilter {
    QString month;     // PTT, two digits
    QString maker;     // Op0
    QString confirmer; // Op1
    QString customer;  // FNo: the code and its descendants (kinds 0 to 3)
    bool confirmedOnly = false;
    bool unconfirmedOnly = false;
    bool withVoucherOnly = false;                // kinds 0, 1 and 5
    bool withoutVoucherOnly = false;             // kinds 0, 1 and 5
    QString sameVoucherMonth, sameVoucherNumber; // both set: the bills of that voucher
    QStringList numbers;                         // not empty: only the bills of these numbers (GNo)
    // Vouchers stored in the year file whose links are not yet written into this file: such a
    // bill is listed, and filtered, as one with that voucher.
    CPendingBillVouchers pendingVouchers;
};

// The condition (beginning with " And ", "?" for each value) the filter makes for kind.
QString GoodsBillCondition(int kind, const CGoodsBillFilter &filter, QVariantList &values);

// Extra-text count of bills of kind (SysCsTab 5, 40 + kind); missing or negative gives 0,
// bounded by the columns a bill can have.
int GoodsBillExtraCount(int kind, platform::Database &inv);

// The bill of kind under gno, its header and the digest of its lines read as of one moment.
bool LoadGoodsBill(int kind, const QString &gno, CGoodsBillRecord &out, platform::Database &inv);
// The bills of kind matching filter, by number, their headers as the list shows them (in one query,
// which ends with them): no line is read.
int LoadGoodsBills(CGoodsBillArray &out, int kind, const CGoodsBillFilter &filter, platform::Database &inv);
// The digests of the lines of the bills given (bills of kind), into them, in one query for all of
// them: what a command on bills a list showed compares under its lock, read when it starts.
void ReadGoodsBillLines(int kind, CGoodsBillArray &bills, platform::Database &inv);
// The lines of a bill in RN order. With fault given, a quantity or amount that is no number of
// its column (StoredNumbers.h) stops the reading: -1, and fault names the bill, line and column.
int LoadGoodsBillLines(int kind, const QString &gno, CGoodsBillLineArray &out, platform::Database &inv,
                       QString *fault = nullptr);
void DeleteGoodsBill(int kind, const QString &gno, platform::Database &inv);
void DeleteGoodsBillLines(int kind, const QString &gno, platform::Database &inv);
// Header and lines get operatorNo as the confirming operator (empty: cancelled), together.
void SetGoodsBillConfirmed(int kind, const QString &gno, const QString &operatorNo, platform::Database &inv);
int GetBillExtraCaptions(int kind, QStringList &out, platform::Database &inv);

// --- The bill list's maintenance ---
// Whether operatorNo may delete the bill: it exists, he made it, and it is neither confirmed,
// processed further nor in a voucher, one pending counted (pending: what the year file records).
bool CanDeleteBill(int kind, const QString &gno, const QString &operatorNo,
                   const CPendingBillVouchers &pending, platform::Database &inv);
// Whether operatorNo may confirm (confirm 1) or cancel the confirmation (0) of the bill: an
// unconfirmed bill may be confirmed; a confirmed one may be cancelled only by the operator who
// confirmed it, while no later step (Op2) is set and, with lockAfterCost (option 0 not 0), no
// Op3 either. A voucher, linked or with its link still waiting in the year file, changes neither:
// the voucher books nothing of the confirmation.
bool CanConfirmBill(int kind, const QString &gno, const QString &operatorNo, bool lockAfterCost, int &confirm,
                    platform::Database &inv);
// Several bills at once, item by item, each its own transaction under the wait for a file another
// program holds (RunInvItemSeries, items called "单据"): 重试 goes on with the bill that found the
// file held, and nothing done is done again; refusals holds the numbers of the bills refused.
// Deletes the bills listed (their headers as the list showed them) that op may delete and whose month
// is after the last cost sheet, each with its lines and, for purchase and sales bills, the settlement
// lines of year that pay it; the numbers deleted are logged together (module 7, operation 9 + kind).
// When it starts it reads the bills' lines and those settlement lines, each table in one query for
// all the bills; under each bill's write lock the bill is read with the voucher pending (read afresh
// there) laid over it and compared: its header with the list's, its lines and settlement lines
// with those read at the start (the settlement lines are read again there, for the bills left, only
// when the file may have changed since). A line changed before the delete started counts as the
// bill's own. A bill refused has its number in refusals, one stored otherwise than so
// "单据“<number>”已被其他窗口或其他程序修改或删除，未删除！" (inventory/ListedDeletes.h).
// Its outcome ("已删除：单据 …", else "未删除：单据 …") is reported on the rows GoodsBillRows(kind).
// The rows a write on bills of kind reports its outcome on (platform::ReportWriteOutcome), their
// numbers the keys: every list of the kind reads them again.
const platform::RowKind &GoodsBillRows(int kind);
// Tells the windows that show bills of any kind that the bills with a line that lines selects
// ("KNo=?" on the lines' table) were rewritten: a goods item's or a warehouse's new code, read once
// it is committed.
void ReportBillsWithLines(const platform::SqlCondition &lines, platform::Database &inv);
CInvItemSeries DeleteGoodsBills(int kind, const CGoodsBillArray &listed, const CInvOperator &op, int year,
                                const PendingBillVoucherReader &pending, platform::Database &inv);
// Confirms or cancels (as CanConfirmBill finds it then) each bill listed that op may change, once,
// and only while its number, date, customer, maker and confirmation are as the list showed them and
// its lines as read when the confirmation started (one query for all the bills; no settlement
// line), found under the write lock: a bill stored otherwise is refused with
// "单据“<number>”已被其他窗口或其他程序修改或删除，未确认！" (or "…未取消确认！" for a bill the list
// showed confirmed), one op may not change has its number in refusals. Its outcome ("已确认：单据
// …", "已取消确认：单据 …", else "未确认：…" or "未取消确认：…") is reported on GoodsBillRows(kind).
CInvItemSeries ConfirmGoodsBills(int kind, const CGoodsBillArray &listed, const CInvOperator &op,
                                 bool lockAfterCost, platform::Database &inv);
