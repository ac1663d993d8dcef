// Settlement sheet headers and lines.
#include "inventory/Settlement.h"

#include "inventory/ListedDeletes.h"
#include "inventory/StoredNumbers.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/db/SqlText.h"

#include <optional>

namespace {

// The header columns as stored: each is read without its trailing blanks
// (RowView::GetTrimmedText) as the cell is taken, which costs less than trimming it in the query.
const QString kHeader = QStringLiteral("Select Yw,JTT,JT,JNo,FNo,Op2,TT,Cer,Op3");

// Cells are matched to fields by position, so this array must keep the order of the columns in
// kHeader. A column added to one has to be added to the other, and the bound of 9 raised with it.
void SettlementReadHeader(const platform::RowView &row, CSettlementRecord &r) {
    QString *fields[] = {&r.Yw, &r.JTT, &r.JT, &r.JNo, &r.FNo, &r.Op2, &r.TT, &r.Cer, &r.Op3};
    for (int i = 0; i < 9; ++i)
        *fields[i] = row.GetTrimmedText(i);
}

} // namespace

// Builds a tail that starts with " And ", so the caller's query must already have a Where. Values
// are appended in the order of their marks: month M and maker A give " And JTT=? And Op2=?" with
// M, A. An empty filter gives no text and no values.
QString SettlementCondition(const CSettlementFilter &f, QVariantList &values) {
    QString sql;
    if (!f.month.isEmpty()) {
        sql += QStringLiteral(" And JTT=?");
        values << f.month;
    }
    if (!f.maker.isEmpty()) {
        sql += QStringLiteral(" And Op2=?");
        values << f.maker;
    }
    if (!f.customer.isEmpty()) {
        const platform::SqlCondition tree = platform::CodeAndBelow(QStringLiteral("FNo"), f.customer);
        sql += QStringLiteral(" And ") + tree.text;
        values << tree.values;
    }
    // A Null Cer fails the <> test as well as the = test, so the second branch has to ask for Null
    // by itself. With both flags set, withVoucherOnly wins.
    if (f.withVoucherOnly)
        sql += QStringLiteral(" And Cer<>''");
    else if (f.withoutVoucherOnly)
        sql += QStringLiteral(" And (Cer='' Or Cer Is Null)");
    // One of the two being set already adds both tests, so callers must fill them together.
    if (!f.sameVoucherMonth.isEmpty() || !f.sameVoucherNumber.isEmpty()) {
        sql += QStringLiteral(" And TT=? And Cer=?");
        values << f.sameVoucherMonth << f.sameVoucherNumber;
    }
    // No numbers means no restriction, not an empty result: a caller whose own selection is empty
    // has to stop before it gets here.
    if (!f.numbers.isEmpty()) {
        sql += QStringLiteral(" And JNo In (") + platform::SqlMarks(f.numbers.size()) + u')';
        for (const QString &jno : f.numbers)
            values << jno;
    }
    return sql;
}

// When no header is found, out keeps what it held, so callers must look at the result first. The
// read moment is opened before both queries so that header and digest belong to the same state of
// the file.
bool LoadSettlement(CSettlementRecord &out, int kind, const QString &jno, platform::Database &inv) {
    const platform::ScopedReadMoment oneMoment(inv);
    bool found = false;
    platform::Recordset rs(&inv);
    rs.Scan(kHeader + QStringLiteral(" From MoneySheetDir Where Yw=? And JNo=?"), {InvKindText(kind), jno},
            [&](const platform::RowView &row) {
                // Of a header stored twice the first row read counts, and the scan runs on without
                // overwriting it.
                if (!found)
                    SettlementReadHeader(row, out);
                found = true;
            });
    if (!found)
        return false;
    out.lines = SettlementLineDigest(kind, jno, inv);
    return true;
}

int LoadSettlements(int kind, const CSettlementFilter &filter, CSettlementArray &out,
                    platform::Database &inv) {
    out.clear();
    QVariantList condValues;
    const QString cond = SettlementCondition(filter, condValues);
    // The kind comes first because its mark stands before those of the filter's condition.
    const QVariantList values = QVariantList{InvKindText(kind)} + condValues;
    platform::Recordset rs(&inv);
    rs.Scan(kHeader + QStringLiteral(" From MoneySheetDir Where Yw=?") + cond +
                QStringLiteral(" Order By JNo"),
            values, [&](const platform::RowView &row) {
                CSettlementRecord r;
                SettlementReadHeader(row, r);
                // A header the other application wrote twice is one settlement, listed once.
                if (!out.isEmpty() && out.last().JNo == r.JNo)
                    return;
                // Order By JNo brings equal numbers together, so the check against the last sheet
                // kept is enough: A, A, B is listed as A, B.
                out.append(std::move(r));
            });
    return int(out.size());
}

void ReadSettlementLines(int kind, CSettlementArray &sheets, platform::Database &inv) {
    if (sheets.isEmpty())
        return;
    // One lookup table serves all the sheets; a number missing from it gets a default digest,
    // replacing whatever the sheet carried.
    const QHash<QString, CDocDigest> lines =
        SettlementLineDigests(kind, CDocNumbers::Of(sheets, &CSettlementRecord::JNo), inv);
    for (CSettlementRecord &r : sheets)
        r.lines = lines.value(r.JNo);
}

int LoadSettlementLines(int kind, const QString &jno, CSettlementLineArray &out, platform::Database &inv,
                        QString *fault) {
    out.clear();
    platform::Recordset rs(&inv);
    rs.Open(QStringLiteral("Select Rtrim(FNo),Rtrim(KNo),Rtrim(PY),Rtrim(PTT),Rtrim(PT),Rtrim(GNo),F,My"
                           " From MoneySheet Where Yw=? And JNo=? Order By GNo"),
            {InvKindText(kind), jno});
    for (; !rs.IsEOF(); rs.MoveNext()) {
        CSettlementLineRecord l;
        l.FNo = rs.GetText(0);
        l.KNo = rs.GetText(1);
        l.PY = rs.GetText(2);
        l.PTT = rs.GetText(3);
        l.PT = rs.GetText(4);
        l.GNo = rs.GetText(5);
        l.F = qint32(rs.GetDouble(6));
        if (!fault)
            l.My = Amount::FromDouble(rs.GetDouble(7));
        else if (!ReadStoredNumber(rs.GetValue(7), QStringLiteral("结算单“%1”").arg(jno), int(out.size()) + 1,
                                   QStringLiteral("金额（My）"), l.My, *fault))
            return -1;
        out.append(l);
    }
    return int(out.size());
}

// Checks no rights: callers decide that beforehand. Commit follows both deletes, so a header does
// not go without its lines.
void DeleteSettlement(int kind, const QString &jno, platform::Database &inv) {
    platform::ScopedTransaction t(&inv);
    for (const char *table : {"MoneySheetDir", "MoneySheet"})
        inv.Execute(QStringLiteral("Delete From %1 Where Yw=? And JNo=?").arg(QLatin1String(table)),
                    {InvKindText(kind), jno}, platform::dbFailOnError);
    t.Commit();
}

namespace {
// Only its maker deletes a sheet, and only before it is in a voucher.
bool MayDeleteSettlement(const CSettlementRecord &sheet, const QString &operatorNo) {
    // TT alone decides whether a voucher holds the sheet, so a pending voucher must be laid over
    // it before this is asked.
    return sheet.Op2 == operatorNo && sheet.TT.isEmpty();
}
} // namespace

void LayPendingVoucher(CSettlementRecord &sheet, const PendingSheetVouchers &pending) {
    if (!sheet.TT.isEmpty())
        return;
    const QString voucher = pending.value(sheet.JNo);
    // A sheet with nothing pending yields an empty text and a cut of -1. The first underscore
    // divides: "T_C_1" gives TT "T" and Cer "C_1". A cut of 0 would leave TT empty, so it is
    // passed over too.
    const qsizetype cut = voucher.indexOf(u'_');
    if (cut <= 0)
        return;
    sheet.TT = voucher.left(cut);
    sheet.Cer = voucher.mid(cut + 1);
}

// The answer holds for the moment of reading only; DeleteSettlements makes the same test again
// under the write lock.
bool CanDeleteSettlement(int kind, const QString &jno, const QString &operatorNo,
                         const PendingSheetVouchers &pending, platform::Database &inv) {
    CSettlementRecord sheet;
    if (!LoadSettlement(sheet, kind, jno, inv))
        return false;
    LayPendingVoucher(sheet, pending);
    return MayDeleteSettlement(sheet, operatorNo);
}

namespace {
constexpr platform::RowKind kSettlementRows[6] = {
    platform::RowKind(u"结算单0"), platform::RowKind(u"结算单1"), platform::RowKind(u"结算单2"),
    platform::RowKind(u"结算单3"), platform::RowKind(u"结算单4"), platform::RowKind(u"结算单5")};
} // namespace

// The rows live as long as the program, so the pointer DeleteSettlements keeps to them stays
// valid.
const platform::RowKind &SettlementRows(int kind) {
    return kSettlementRows[InvKindIndex(kind)];
}

CInvItemSeries DeleteSettlements(int kind, const CSettlementArray &listed, const CInvOperator &op,
                                 const PendingSheetVoucherReader &pending, platform::Database &inv) {
    // The sheets as the list showed them, with their lines as read now, when the delete starts, in
    // one query for all of them.
    CSettlementArray shown = listed;
    // The digests take part in the comparison of sheets, and a list reads none. Without this step
    // a sheet with lines would look changed and be refused.
    ReadSettlementLines(kind, shown, inv);
    CInvListedDelete<CSettlementRecord> sheets;
    sheets.noun = QStringLiteral("结算单");
    sheets.rows = &SettlementRows(kind);
    sheets.number = &CSettlementRecord::JNo;
    sheets.logModule = inv_log::kSettlements;
    sheets.logOp = inv_log::kSettlementsDeleted + InvKindIndex(kind);
    // Read under the write lock: a generator records a sheet's link only while it holds that lock.
    sheets.load = [kind, &pending](const QString &jno,
                                   platform::Database &db) -> std::optional<CSettlementRecord> {
        CSettlementRecord stored;
        if (!LoadSettlement(stored, kind, jno, db))
            return std::nullopt;
        // A voucher that became pending after the list was read fills TT here, so the sheet
        // differs from the one shown and is refused as changed. If the list already showed it, the
        // two agree and the test of TT in may refuses it.
        if (pending)
            LayPendingVoucher(stored, pending());
        return stored;
    };
    sheets.may = [](const CSettlementRecord &sheet, const CInvOperator &one) {
        return MayDeleteSettlement(sheet, one.operatorNo);
    };
    sheets.erase = [kind](const QString &jno, platform::Database &db) { DeleteSettlement(kind, jno, db); };
    return DeleteInvListed(sheets, shown, op, inv);
}

// Only lines are removed; the sheet headers stay, even one left without lines. The year is
// compared as text, and F keeps lines of the other sign under the same bill number untouched.
void DeleteBillSettlementLines(int kind, const QString &gno, int year, platform::Database &inv) {
    const int k = InvKindIndex(kind);
    inv.Execute(QStringLiteral("Delete From MoneySheet Where Yw=? And PY=? And GNo=? And F=?"),
                {InvKindText(k), QString::number(year), gno, k == 0 ? -1 : 1}, platform::dbFailOnError);
}
