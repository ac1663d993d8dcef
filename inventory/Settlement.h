// Settlement sheets of the related inventory file: headers in MoneySheetDir, lines in
// MoneySheet. Kind 0 pays suppliers, kind 1 receives from customers.
#pragma once

#include "app/Money.h"
#include "inventory/DocumentDigest.h"
#include "inventory/InventoryRights.h"
#include "inventory/ItemSeries.h"
#include "platform/message/ActionReport.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace platform {
class Database;
}

class CSettlementRecord {
public:
    QString Yw, JTT, JT, JNo, FNo, Op2, TT, Cer, Op3;
    // The sheet's lines as read with the header, as of the same moment (LoadSettlement), or by a
    // delete of sheets a list showed, when it starts (ReadSettlementLines): two sheets are equal
    // only while their lines are the same to the last one. A list reads none.
    CDocDigest lines;
    void Clear() { *this = CSettlementRecord(); }
    bool operator==(const CSettlementRecord &other) const = default;
};
using CSettlementArray = QList<CSettlementRecord>;

class CSettlementLineRecord {
public:
    QString FNo, KNo, PY, PTT, PT, GNo;
    qint32 F = 0;
    Amount My;
};
using CSettlementLineArray = QList<CSettlementLineRecord>;

struct CSettlementFilter {
    QString month;    // JTT
    QString maker;    // Op2
    QString customer; // FNo and its descendants
    bool withVoucherOnly = false;
    bool withoutVoucherOnly = false;
    QString sameVoucherMonth, sameVoucherNumber; // both set: the sheets of that voucher (TT, Cer)
    QStringList numbers;                         // not empty: only the sheets of these numbers (JNo)
};

QString SettlementCondition(const CSettlementFilter &filter, QVariantList &values);

// The sheet of kind under jno, header and the digest of its lines read as of one moment.
bool LoadSettlement(CSettlementRecord &out, int kind, const QString &jno, platform::Database &inv);
// Every sheet of kind the filter lets through, by number, their headers as the list shows them (in one
// query, which ends with them): no line is read.
int LoadSettlements(int kind, const CSettlementFilter &filter, CSettlementArray &out,
                    platform::Database &inv);
// The digests of the lines of the sheets given (sheets of kind), into them, in one query for all of
// them: what a delete of sheets a list showed compares under its lock, read when it starts.
void ReadSettlementLines(int kind, CSettlementArray &sheets, platform::Database &inv);
// With fault given, an amount that is no number of two decimals (StoredNumbers.h) stops the
// reading: -1, and fault names the sheet, line and column.
int LoadSettlementLines(int kind, const QString &jno, CSettlementLineArray &out, platform::Database &inv,
                        QString *fault = nullptr);
// Header and lines of one sheet, together.
void DeleteSettlement(int kind, const QString &jno, platform::Database &inv);
// Vouchers stored in the year file whose links to settlement sheets are not yet written into this
// file, by sheet number ("TT_CER"): such a sheet counts as one in that voucher until the link is
// written. The reader reads them afresh at every call.
using PendingSheetVouchers = QHash<QString, QString>;
using PendingSheetVoucherReader = std::function<PendingSheetVouchers()>;
// Lays the pending voucher of the sheet, if any, over a sheet in no voucher in this file.
void LayPendingVoucher(CSettlementRecord &sheet, const PendingSheetVouchers &pending);
// Whether operatorNo may delete the sheet: it exists, he entered it (Op2) and it is in no voucher
// yet (TT empty, and no voucher pending for it).
bool CanDeleteSettlement(int kind, const QString &jno, const QString &operatorNo,
                         const PendingSheetVouchers &pending, platform::Database &inv);
// Deletes, in their order, the sheets listed (their headers as the list showed them, their lines as
// read when the delete starts, in one query for all) that op may delete, each with its lines, item by item,
// each its own transaction under the wait for a file another program holds (RunInvItemSeries, items called
// "单据"): 重试 goes on with the sheet that found the file held, and nothing done is done again; refusals
// holds the numbers of the others, and "结算单“<number>”已被其他窗口或其他程序修改或删除，未删除！" for a
// sheet stored otherwise than listed, found under the write lock (inventory/ListedDeletes.h), where the
// vouchers pending are read afresh and laid over the sheet stored. The numbers deleted are logged together
// ("删除：" and each number with a blank; module 8, operation 4 + kind). Its outcome ("已删除：结算单 …",
// else "未删除：结算单 …") is reported on the rows SettlementRows(kind), which every settlement list of the
// kind reads again.
const platform::RowKind &SettlementRows(int kind);
CInvItemSeries DeleteSettlements(int kind, const CSettlementArray &listed, const CInvOperator &op,
                                 const PendingSheetVoucherReader &pending, platform::Database &inv);
// The settlement lines of a bill of kind (0 or 1) of year: F -1 for purchase bills, 1 else.
void DeleteBillSettlementLines(int kind, const QString &gno, int year, platform::Database &inv);
