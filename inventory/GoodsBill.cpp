// Goods bill headers and lines.
#include "inventory/GoodsBill.h"

#include "app/DataAccess.h"
#include "app/SysCsRecord.h"
#include "inventory/CostSheet.h"
#include "inventory/ListedDeletes.h"
#include "inventory/Settlement.h"
#include "inventory/StoredNumbers.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/db/SqlText.h"
#include "platform/message/ActionReport.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {

constexpr int kMaxExtra = 10;

// The header columns as stored: each is read without its trailing blanks (RowView::GetTrimmedText)
// as the cell is taken, which costs less than trimming it in the query.
QString HeaderColumns(int extra) {
    QString sql = QStringLiteral("Select Yw,GNo,PTT,PT,TT,T,Cer,STT,ST,SCer,DPY,DNo,FNo,Op0,Op1,Op2,Op3");
    for (int i = 0; i < extra; ++i)
        sql += QStringLiteral(",Nt%1").arg(i);
    return sql + QStringLiteral(" From GdDir Where Yw=?");
}

void ReadHeader(const platform::RowView &row, int extra, CGoodsBillRecord &r) {
    QString *fields[] = {&r.Yw,   &r.GNo, &r.PTT, &r.PT,  &r.TT,  &r.T,   &r.Cer, &r.STT, &r.ST,
                         &r.SCer, &r.DPY, &r.DNo, &r.FNo, &r.Op0, &r.Op1, &r.Op2, &r.Op3};
    for (int i = 0; i < 17; ++i)
        *fields[i] = row.GetTrimmedText(i);
    r.extra.clear();
    for (int i = 0; i < extra; ++i)
        r.extra << row.GetTrimmedText(17 + i);
}

} // namespace

void CGoodsBillRecord::Clear() {
    const qsizetype n = extra.size();
    *this = CGoodsBillRecord();
    for (qsizetype i = 0; i < n; ++i)
        extra << QString();
}

QString CGoodsBillRecord::VoucherText() const {
    if (Yw == QLatin1String("1"))
        return STT.isEmpty() ? QString() : STT + QLatin1Char('_') + SCer;
    return TT.isEmpty() ? QString() : TT + QLatin1Char('_') + Cer;
}

bool CGoodsBillRecord::HasVoucher() const {
    return Yw == QLatin1String("1") ? !SCer.isEmpty() : !Cer.isEmpty();
}

bool CPendingBillVouchers::LayOver(CGoodsBillRecord &bill) const {
    const auto lay = [](const QString &voucher, QString &tt, QString &cer) {
        const qsizetype cut = voucher.indexOf(QLatin1Char('_'));
        if (cut <= 0 || !cer.isEmpty())
            return false;
        tt = voucher.left(cut);
        cer = voucher.mid(cut + 1);
        return true;
    };
    const bool sales = bill.Yw == QLatin1String("1");
    bool laid = lay(bills.value(bill.GNo), sales ? bill.STT : bill.TT, sales ? bill.SCer : bill.Cer);
    if (lay(months.value(bill.PTT), bill.TT, bill.Cer))
        laid = true;
    return laid;
}

QString GoodsBillCondition(int kind, const CGoodsBillFilter &f, QVariantList &values) {
    const int k = InvKindIndex(kind);
    QString sql;
    const auto add = [&](const QString &text, const QVariantList &v) {
        sql += text;
        values += v;
    };
    if (!f.month.isEmpty())
        add(QStringLiteral(" And PTT=?"), {f.month});
    if (!f.maker.isEmpty())
        add(QStringLiteral(" And Op0=?"), {f.maker});
    if (!f.confirmer.isEmpty())
        add(QStringLiteral(" And Op1=?"), {f.confirmer});
    if (!f.customer.isEmpty() && k <= 3) {
        const platform::SqlCondition tree = platform::CodeAndBelow(QStringLiteral("FNo"), f.customer);
        add(QStringLiteral(" And ") + tree.text, tree.values);
    }
    const QString unset = QStringLiteral("(%1='' Or %1 Is Null)");
    if (f.confirmedOnly)
        add(QStringLiteral(" And Op1<>''"), {});
    else if (f.unconfirmedOnly)
        // Purchase bills too: an unconfirmed bill is one without a confirming operator.
        add(QStringLiteral(" And ") + unset.arg(QStringLiteral("Op1")), {});
    if (k == 0 || k == 1 || k == 5) {
        const QString col = k == 1 ? QStringLiteral("SCer") : QStringLiteral("Cer");
        if (f.withVoucherOnly)
            add(QStringLiteral(" And %1<>''").arg(col), {});
        else if (f.withoutVoucherOnly)
            add(QStringLiteral(" And ") + unset.arg(col), {});
    }
    if (!f.sameVoucherMonth.isEmpty() || !f.sameVoucherNumber.isEmpty()) {
        if (k == 1)
            add(QStringLiteral(" And STT=? And SCer=?"), {f.sameVoucherMonth, f.sameVoucherNumber});
        else
            add(QStringLiteral(" And TT=? And Cer=?"), {f.sameVoucherMonth, f.sameVoucherNumber});
    }
    if (!f.numbers.isEmpty()) {
        QVariantList numbers;
        for (const QString &gno : f.numbers)
            numbers << gno;
        add(QStringLiteral(" And GNo In (") + platform::SqlMarks(f.numbers.size()) + u')', numbers);
    }
    return sql;
}

int GoodsBillExtraCount(int kind, platform::Database &inv) {
    const double n = CSysCsRecord(&inv).GetNumber(5, 40 + InvKindIndex(kind));
    if (!(n > 0))
        return 0;
    return n > kMaxExtra ? kMaxExtra : int(n);
}

bool LoadGoodsBill(int kind, const QString &gno, CGoodsBillRecord &out, platform::Database &inv) {
    const int extra = GoodsBillExtraCount(kind, inv);
    const platform::ScopedReadMoment oneMoment(inv);
    bool found = false;
    platform::Recordset rs(&inv);
    rs.Scan(HeaderColumns(extra) + QStringLiteral(" And GNo=?"), {InvKindText(kind), gno},
            [&](const platform::RowView &row) {
                if (!found)
                    ReadHeader(row, extra, out);
                found = true;
            });
    if (!found)
        return false;
    out.lines = GoodsBillLineDigest(kind, gno, inv);
    return true;
}

int LoadGoodsBills(CGoodsBillArray &out, int kind, const CGoodsBillFilter &filter, platform::Database &inv) {
    const int extra = GoodsBillExtraCount(kind, inv);
    // Bills whose voucher is recorded but not yet written here: the voucher filters are applied
    // after the recorded vouchers were laid over the file's.
    const bool overlay = !filter.pendingVouchers.IsEmpty();
    CGoodsBillFilter sqlFilter = filter;
    if (overlay)
        sqlFilter.withVoucherOnly = sqlFilter.withoutVoucherOnly = false;
    QVariantList condValues;
    const QString cond = GoodsBillCondition(kind, sqlFilter, condValues);
    const QVariantList values = QVariantList{InvKindText(kind)} + condValues;
    platform::Recordset rs(&inv);
    int n = 0;
    bool first = true;
    QString previous;
    rs.Scan(HeaderColumns(extra) + cond + QStringLiteral(" Order By GNo"), values,
            [&](const platform::RowView &row) {
                CGoodsBillRecord r;
                ReadHeader(row, extra, r);
                // A header the other application wrote twice is one bill, listed once.
                if (!first && r.GNo == previous)
                    return;
                first = false;
                previous = r.GNo;
                if (overlay)
                    filter.pendingVouchers.LayOver(r);
                if (overlay && ((filter.withVoucherOnly && !r.HasVoucher()) ||
                                (filter.withoutVoucherOnly && r.HasVoucher())))
                    return;
                out.append(std::move(r));
                ++n;
            });
    return n;
}

void ReadGoodsBillLines(int kind, CGoodsBillArray &bills, platform::Database &inv) {
    if (bills.isEmpty())
        return;
    const QHash<QString, CDocDigest> lines =
        GoodsBillLineDigests(kind, CDocNumbers::Of(bills, &CGoodsBillRecord::GNo), inv);
    for (CGoodsBillRecord &b : bills)
        b.lines = lines.value(b.GNo);
}

int LoadGoodsBillLines(int kind, const QString &gno, CGoodsBillLineArray &out, platform::Database &inv,
                       QString *fault) {
    platform::Recordset rs(&inv);
    rs.Open(QStringLiteral("Select Trim(CNo),Trim(KNo),Trim(MRY),Trim(FNO),F,Nu,My,Mym,MyPercent,Mys,Tax"
                           " From P3 Where Yw=? And GNo=? Order By Rn"),
            {InvKindText(kind), gno});
    const QString bill = QStringLiteral("单据“%1”").arg(gno);
    int n = 0;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        CGoodsBillLineRecord l;
        l.CNo = rs.GetText(0);
        l.KNo = rs.GetText(1);
        l.MRY = rs.GetText(2);
        l.FNo = rs.GetText(3);
        l.F = qint32(rs.GetDouble(4));
        l.MyPercent = rs.GetDouble(8);
        ++n;
        if (fault) {
            // Every number the voucher takes is checked; the carried Mym is read as it comes.
            l.Mym = Amount::FromDouble(rs.GetDouble(7));
            if (!ReadStoredNumber(rs.GetValue(5), bill, n, QStringLiteral("数量（Nu）"), l.Nu, *fault) ||
                !ReadStoredNumber(rs.GetValue(6), bill, n, QStringLiteral("金额（My）"), l.My, *fault) ||
                !ReadStoredNumber(rs.GetValue(9), bill, n, QStringLiteral("售价金额（Mys）"), l.Mys,
                                  *fault) ||
                !ReadStoredNumber(rs.GetValue(10), bill, n, QStringLiteral("税额（Tax）"), l.Tax, *fault))
                return -1;
        } else {
            l.Nu = Quantity::FromDouble(rs.GetDouble(5));
            l.My = Amount::FromDouble(rs.GetDouble(6));
            l.Mym = Amount::FromDouble(rs.GetDouble(7));
            l.Mys = Amount::FromDouble(rs.GetDouble(9));
            l.Tax = Amount::FromDouble(rs.GetDouble(10));
        }
        out.append(l);
    }
    return n;
}

void DeleteGoodsBill(int kind, const QString &gno, platform::Database &inv) {
    inv.Execute(QStringLiteral("Delete From GdDir Where Yw=? And GNo=?"), {InvKindText(kind), gno},
                platform::dbFailOnError);
}

void DeleteGoodsBillLines(int kind, const QString &gno, platform::Database &inv) {
    inv.Execute(QStringLiteral("Delete From P3 Where Yw=? And GNo=?"), {InvKindText(kind), gno},
                platform::dbFailOnError);
}

void SetGoodsBillConfirmed(int kind, const QString &gno, const QString &operatorNo, platform::Database &inv) {
    platform::ScopedTransaction t(&inv);
    for (const char *table : {"GdDir", "P3"})
        inv.Execute(QStringLiteral("Update %1 Set Op1=? Where Yw=? And GNo=?").arg(QLatin1String(table)),
                    {operatorNo, InvKindText(kind), gno}, platform::dbFailOnError);
    t.Commit();
}

int GetBillExtraCaptions(int kind, QStringList &out, platform::Database &inv) {
    return CSysCsRecord(&inv).GetCountedList(40 + InvKindIndex(kind), out);
}

namespace {
// Only its maker deletes a bill, and only before it is confirmed, settled or in a voucher.
bool MayDeleteBill(const CGoodsBillRecord &b, const QString &operatorNo) {
    return b.Op0 == operatorNo && b.Op1.isEmpty() && b.Op2.isEmpty() && b.TT.isEmpty() && b.STT.isEmpty();
}
} // namespace

bool CanDeleteBill(int kind, const QString &gno, const QString &operatorNo,
                   const CPendingBillVouchers &pending, platform::Database &inv) {
    CGoodsBillRecord b;
    if (!LoadGoodsBill(kind, gno, b, inv))
        return false;
    pending.LayOver(b);
    return MayDeleteBill(b, operatorNo);
}

bool CanConfirmBill(int kind, const QString &gno, const QString &operatorNo, bool lockAfterCost, int &confirm,
                    platform::Database &inv) {
    confirm = 1;
    CGoodsBillRecord b;
    if (!LoadGoodsBill(kind, gno, b, inv))
        return false;
    if (b.Op1.isEmpty())
        return true;
    confirm = 0;
    return b.Op2.isEmpty() && (b.Op3.isEmpty() || !lockAfterCost) && b.Op1 == operatorNo;
}

namespace {
constexpr platform::RowKind kGoodsBillRows[6] = {
    platform::RowKind(u"存货单据0"), platform::RowKind(u"存货单据1"), platform::RowKind(u"存货单据2"),
    platform::RowKind(u"存货单据3"), platform::RowKind(u"存货单据4"), platform::RowKind(u"存货单据5")};
} // namespace

const platform::RowKind &GoodsBillRows(int kind) {
    return kGoodsBillRows[InvKindIndex(kind)];
}

void ReportBillsWithLines(const platform::SqlCondition &lines, platform::Database &inv) {
    QStringList numbers[6];
    platform::Recordset(&inv).Scan(QStringLiteral("Select Distinct Yw,GNo From P3 Where ") + lines.text,
                                   lines.values, [&numbers](const platform::RowView &row) {
                                       bool isKind = false;
                                       const int kind = row.GetTrimmedText(0).toInt(&isKind);
                                       const QString number = row.GetTrimmedText(1);
                                       // The opening stock's rows belong to no bill.
                                       if (isKind && kind >= 0 && kind < 6 && !number.isEmpty())
                                           numbers[kind] << number;
                                   });
    for (int kind = 0; kind < 6; ++kind)
        if (!numbers[kind].isEmpty())
            platform::ReportRowsRewritten(GoodsBillRows(kind), numbers[kind]);
}

namespace {

const QString kSettlementLines = QStringLiteral("MoneySheet");

// The settlement lines of a year that pay the bills a delete takes (purchase or sales bills), each
// bill's digest and the sheets its lines are in. The file indexes these lines by sheet only, so
// that finding a bill's lines walks every line of the kind and year: they are read in one walk for
// all the bills, when the delete starts, and read again (in one walk for the bills left) under a
// bill's write lock only when they may have changed since: another connection committed to the
// file, or this one wrote the settlement lines otherwise than through this delete, or a transaction
// of the delete's own failed. A bill's lines
// are deleted by the sheets they were found in, through the index.
class CBillSettlementPass {
public:
    CBillSettlementPass(int kind, int year, platform::Database &db) : m_kind(kind), m_year(year), m_db(db) {}

    // Reads the lines of the bills (when the delete starts, inside the moment its bills' lines are
    // read in).
    void Start(const QStringList &bills) {
        m_bills = bills;
        Walk();
    }
    // The digest of the bill's lines as last read.
    CDocDigest AsRead(const QString &gno) const { return m_digests.value(gno); }
    // The digest of the bill's lines as stored now (under its write lock).
    CDocDigest Now(const QString &gno) {
        if (m_db.GetChangeStamp(kSettlementLines) != m_stamp)
            Walk();
        return m_digests.value(gno);
    }
    // Deletes the bill's lines, as Now found them, in the bill's write transaction.
    void Delete(const QString &gno) {
        const QStringList sheets = m_sheets.take(gno);
        m_digests.remove(gno);
        if (sheets.isEmpty())
            return;
        if (std::any_of(sheets.cbegin(), sheets.cend(), [](const QString &jno) { return jno.isNull(); })) {
            DeleteBillSettlementLines(m_kind, gno, m_year, m_db); // a line in no sheet: found by walking
            return;
        }
        QVariantList values = {QString::number(m_kind)};
        for (const QString &jno : sheets)
            values << jno;
        values << QString::number(m_year) << gno << (m_kind == 0 ? -1 : 1);
        m_db.Execute(QStringLiteral("Delete From MoneySheet Where Yw=? And JNo In (") +
                         platform::SqlMarks(sheets.size()) + QStringLiteral(") And PY=? And GNo=? And F=?"),
                     values, platform::dbFailOnError);
    }
    // Once a transaction of the delete's own has ended (its read, or a bill's write, done or
    // refused): what this connection wrote meanwhile was the delete's, and the lines of the bills
    // left are as read. Another connection's commit still shows at the next bill's lock.
    void Ended() { m_stamp.written = m_db.GetChangeStamp(kSettlementLines).written; }

private:
    void Walk() {
        m_stamp = m_db.GetChangeStamp(kSettlementLines); // before reading: a later write is never missed
        m_sheets.clear();
        m_digests = BillSettlementLineDigests(m_kind, m_year, CDocNumbers{false, m_bills}, m_db, &m_sheets);
    }

    const int m_kind, m_year;
    platform::Database &m_db;
    QStringList m_bills;
    QHash<QString, CDocDigest> m_digests;
    QHash<QString, QStringList> m_sheets;
    platform::Database::ChangeStamp m_stamp;
};

} // namespace

CInvItemSeries DeleteGoodsBills(int kind, const CGoodsBillArray &listed, const CInvOperator &op, int year,
                                const PendingBillVoucherReader &pending, platform::Database &inv) {
    const int k = InvKindIndex(kind);
    // The bills as the list showed them, with their lines and the settlement lines that pay them as
    // read now, when the delete starts: each table in one query for all of them.
    CGoodsBillArray bills = listed;
    auto settlements = std::make_shared<CBillSettlementPass>(k, year, inv);
    if (!bills.isEmpty()) {
        {
            const platform::ScopedReadMoment oneMoment(inv);
            ReadGoodsBillLines(k, bills, inv);
            if (k <= 1) {
                settlements->Start(InvListedCodes(bills, &CGoodsBillRecord::GNo));
                for (CGoodsBillRecord &b : bills)
                    b.settlements = settlements->AsRead(b.GNo);
            }
        }
        settlements->Ended();
    }
    CInvListedDelete<CGoodsBillRecord> del;
    del.noun = QStringLiteral("单据");
    del.rows = &GoodsBillRows(k);
    del.number = &CGoodsBillRecord::GNo;
    del.logModule = inv_log::kInventory;
    del.logOp = inv_log::kBillsDeleted + k;
    // The bill as stored now: with the settlement lines the delete takes, and with a voucher the
    // year file records for it (read now, under the lock: a generator's save takes this lock before
    // it records one) laid over it.
    del.load = [k, &pending, settlements](const QString &gno,
                                          platform::Database &db) -> std::optional<CGoodsBillRecord> {
        CGoodsBillRecord stored;
        if (!LoadGoodsBill(k, gno, stored, db))
            return std::nullopt;
        if (k <= 1)
            stored.settlements = settlements->Now(gno);
        if (pending)
            pending().LayOver(stored);
        return stored;
    };
    // A bill of a month a cost sheet has closed stays.
    del.may = [&inv](const CGoodsBillRecord &b, const CInvOperator &one) {
        return !b.GNo.isEmpty() && b.PTT.toInt() > GetLastCostSheetMonth(inv) &&
               MayDeleteBill(b, one.operatorNo);
    };
    del.erase = [k, settlements](const QString &gno, platform::Database &db) {
        DeleteGoodsBill(k, gno, db);
        DeleteGoodsBillLines(k, gno, db);
        if (k <= 1)
            settlements->Delete(gno);
    };
    del.ended = [settlements] { settlements->Ended(); };
    return DeleteInvListed(del, bills, op, inv);
}

CInvItemSeries ConfirmGoodsBills(int kind, const CGoodsBillArray &listed, const CInvOperator &op,
                                 bool lockAfterCost, platform::Database &inv) {
    const int k = InvKindIndex(kind);
    // What each bill was to become, as the list showed it: confirmed, or its confirmation cancelled.
    const auto confirming = [](const CGoodsBillRecord &row) { return row.Op1.isEmpty(); };
    // The bills as the list showed them, with their lines as read now, when the confirmation
    // starts, in one query for all of them; no settlement line, which it neither compares nor
    // changes.
    CGoodsBillArray bills = listed;
    ReadGoodsBillLines(k, bills, inv);
    const CInvItemSeries series = RunInvListedSeries(
        QStringLiteral("单据"), bills, &CGoodsBillRecord::GNo, QStringLiteral("变动"), op, inv,
        [&](const CGoodsBillRecord &row, const CInvOperator &one, QString &reason) -> QString {
            const QString gno = row.GNo;
            // The bill turned is the one the list showed: another window or program may have deleted
            // it and made another under its number, or confirmed or cancelled it, meanwhile, or
            // corrected its lines since the confirmation started. Its date, customer, maker and
            // confirmation as listed and its lines as read then name it; a voucher the list laid
            // over it from the year file does not.
            const CShownRow<CGoodsBillRecord> shown(
                row,
                [k, gno](platform::Database &db) -> std::optional<CGoodsBillRecord> {
                    CGoodsBillRecord stored;
                    if (!LoadGoodsBill(k, gno, stored, db))
                        return std::nullopt;
                    return stored;
                },
                [](const CGoodsBillRecord &stored, const CGoodsBillRecord &loaded) {
                    return stored.GNo == loaded.GNo && stored.PTT == loaded.PTT && stored.PT == loaded.PT &&
                           stored.FNo == loaded.FNo && stored.Op0 == loaded.Op0 && stored.Op1 == loaded.Op1 &&
                           stored.lines == loaded.lines;
                });
            // Read and changed under one lock: a bill is turned once.
            CWriteRefusal refusal;
            const bool turned = RunCheckedWrite(
                inv, CWriteOutcome::InRun(GoodsBillRows(k), {gno}),
                [&]() -> CWriteRefusal {
                    if (!shown.StillShown(inv))
                        return ChangedElsewhere(QStringLiteral("单据“%1”").arg(gno),
                                                confirming(row) ? QStringLiteral("未确认！")
                                                                : QStringLiteral("未取消确认！"));
                    int confirm = 1;
                    if (!CanConfirmBill(k, gno, one.operatorNo, lockAfterCost, confirm, inv))
                        return CWriteRefusal(gno);
                    SetGoodsBillConfirmed(k, gno, confirm ? one.operatorNo : QString(), inv);
                    return CWriteRefusal();
                },
                [] {}, &refusal);
            if (!turned) {
                reason = refusal.text;
                return QString();
            }
            return gno;
        });
    // Done or refused, the line says what was confirmed and what cancelled (or, when nothing was
    // done, what was not), and the lists read the bills again.
    QStringList confirmed, cancelled, notConfirmed, notCancelled;
    for (const CGoodsBillRecord &row : listed) {
        const bool done = series.done.contains(row.GNo);
        (confirming(row) ? (done ? confirmed : notConfirmed) : (done ? cancelled : notCancelled)) << row.GNo;
    }
    QStringList parts;
    const auto part = [&parts](const QString &head, const QStringList &numbers) {
        if (!numbers.isEmpty())
            parts << head + QStringLiteral("：单据 ") + numbers.join(QStringLiteral("、"));
    };
    part(QStringLiteral("已确认"), confirmed);
    part(QStringLiteral("已取消确认"), cancelled);
    if (series.done.isEmpty()) {
        part(QStringLiteral("未确认"), notConfirmed);
        part(QStringLiteral("未取消确认"), notCancelled);
    }
    series.ReportOutcome(&GoodsBillRows(k), InvListedCodes(listed, &CGoodsBillRecord::GNo),
                         parts.join(QStringLiteral("；")));
    return series;
}
