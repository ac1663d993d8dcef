// Cash and bank accounts.
#include "inventory/CashAccount.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/ShownRow.h"
#include "platform/db/ChangedColumns.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/ActionReport.h"

CRowName RowName(const CCashAccountRecord &row) {
    return {row.KNo, row.Na};
}

namespace {

constexpr int kCodeWidth = 4;

int CountCode(const QString &code, platform::Database &db) {
    return QueryIntValue(db, QStringLiteral("Select Count(*) From MoneyDir Where KNO=?"), {code});
}

bool CheckRecord(CCashAccountRecord &r, QString &reason) {
    if (!CCashAccountRecord::NormaliseCode(r.KNo)) {
        reason = QStringLiteral("账户代码不能为空！重输。");
        return false;
    }
    r.Na = r.Na.trimmed();
    if (r.Na.isEmpty()) {
        reason = QStringLiteral("账户名称不能为空！重输。");
        return false;
    }
    return true;
}

QString DuplicateText(const QString &code) {
    return QStringLiteral("账户代码“%1”已存在！重输。").arg(code);
}

QString CashAccountWhat(const QString &code) {
    return QStringLiteral("结算账户“%1”").arg(code);
}

// The account as a window showed it, read again by its code under the write lock (the first row,
// as the list reads them, when another program stored the code twice); same compares the columns
// that name it (a change), or every column (a delete) when empty.
CShownRow<CCashAccountRecord> ShownCashAccount(const CCashAccountRecord &shown,
                                               CShownRow<CCashAccountRecord>::Same same = {}) {
    return CShownRow<CCashAccountRecord>(
        shown,
        [code = shown.KNo](platform::Database &db) -> std::optional<CCashAccountRecord> {
            if (code.isEmpty())
                return std::nullopt;
            platform::Recordset rs(&db);
            rs.Open(
                QStringLiteral("Select Trim(KNO),RTrim(NA),Trim(MNO) From MoneyDir Where KNO=? Order By MNo"),
                {code});
            if (rs.IsEOF())
                return std::nullopt;
            return CCashAccountRecord{rs.GetText(0), rs.GetText(1), rs.GetText(2)};
        },
        std::move(same));
}

} // namespace

int CCashAccountRecord::LoadAll(QList<CCashAccountRecord> &out, platform::Database &db) {
    platform::Recordset rs(&db);
    rs.Open(QStringLiteral("Select Trim(KNO),RTrim(NA),Trim(MNO) From MoneyDir Order By KNo,MNo"));
    int n = 0;
    for (; !rs.IsEOF(); rs.MoveNext(), ++n)
        out.append({rs.GetText(0), rs.GetText(1), rs.GetText(2)});
    return n;
}

int CCashAccountRecord::LoadCodes(const QStringList &codes, QList<CCashAccountRecord> &out,
                                  platform::Database &db) {
    int n = 0;
    for (const QString &code : codes) {
        platform::Recordset rs(&db);
        rs.Open(QStringLiteral(
                    "Select Trim(KNO),RTrim(NA),Trim(MNO) From MoneyDir Where Trim(KNO)=? Order By MNo"),
                {code});
        for (; !rs.IsEOF(); rs.MoveNext(), ++n)
            out.append({rs.GetText(0), rs.GetText(1), rs.GetText(2)});
    }
    return n;
}

int CCashAccountRecord::FindIndex(const QString &code, const QList<CCashAccountRecord> &rows) {
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).KNo == code)
            return i;
    return 0;
}

QString CCashAccountRecord::GetNextCode(platform::Database &db) {
    int next = 1;
    if (QueryIntValue(db, QStringLiteral("Select Count(*) From MoneyDir")) > 0)
        next = qBound(1, QueryIntValue(db, QStringLiteral("Select Max(Val(KNO)) From MoneyDir")) + 1, 9999);
    QString out;
    FormatZeroPadded(next, out, kCodeWidth, false);
    return out;
}

bool CCashAccountRecord::NormaliseCode(QString &code) {
    QString text = code.trimmed();
    if (!ZeroPadNumberText(text, kCodeWidth, false) || text.isEmpty()) {
        code.clear();
        return false;
    }
    code = text;
    return true;
}

bool CCashAccountRecord::Insert(const CCashAccountRecord &record, const CInvOperator &op, QString &reason,
                                platform::Database &db) {
    reason.clear();
    if (!CheckInventoryRight(op, inv_rights::kCashAccounts, reason))
        return false;
    CCashAccountRecord r = record;
    r.MNo.clear();
    if (!CheckRecord(r, reason))
        return false;
    // The code is looked at under the write lock: another window or program may store it meanwhile.
    CWriteRefusal refused;
    if (!RunCheckedWrite(
            db,
            CWriteOutcome(Rows(), {r.KNo},
                          QStringLiteral("已存盘：结算账户 ") + r.KNo + QLatin1Char(' ') + r.Na),
            [&] { return CountCode(r.KNo, db) > 0 ? DuplicateText(r.KNo) : QString(); },
            [&] {
                db.Execute(QStringLiteral("Insert Into MoneyDir(KNo,Na,MNo) Values(?,?,?)"),
                           {r.KNo, r.Na, r.MNo}, platform::dbFailOnError);
            },
            &refused)) {
        reason = refused.text;
        return false;
    }
    op.Log(inv_log::kSettlements, inv_log::kCashAccounts, QStringLiteral("新增：") + r.KNo);
    return true;
}

bool CCashAccountRecord::Update(const CCashAccountRecord &old, const CCashAccountRecord &record,
                                const CInvOperator &op, QString &reason, platform::Database &db) {
    reason.clear();
    if (!CheckInventoryRight(op, inv_rights::kCashAccounts, reason))
        return false;
    CCashAccountRecord r = record;
    if (!CheckRecord(r, reason))
        return false;
    const QString &oldCode = old.KNo;
    // Only what the user changed from what the window loaded is written: a name another window or
    // program gave the account meanwhile is kept by a change of its code alone.
    platform::ChangedColumns changes;
    changes.Set("KNo", r.KNo, oldCode);
    changes.Set("Na", r.Na, old.Na.trimmed());
    const QString what = QStringLiteral("结算账户 ") + r.KNo + QLatin1Char(' ') + r.Na;
    if (changes.IsEmpty()) {
        // Nothing written: the line names the account as stored, which another copy may have renamed.
        const std::optional<CCashAccountRecord> stored = ShownCashAccount(old).Stored(db);
        platform::ReportAction(QStringLiteral("未存盘：结算账户 ") + r.KNo + QLatin1Char(' ') +
                               (stored ? stored->Na : r.Na) + QStringLiteral("（未修改）"));
        return true;
    }
    // The account changed is the one the window opened, its code and name as loaded: one another
    // window or program deleted meanwhile would take the change nowhere, and one it made anew under
    // the freed code would be renamed here. Both it and the new code are looked at under the write
    // lock the change takes. Both sides are read alike (the list's reader), so a name stored with
    // leading blanks, as the inventory program may store it, is the same name.
    const CShownRow<CCashAccountRecord> shown = ShownCashAccount(old, SameRowName<CCashAccountRecord>);
    CWriteRefusal refusal;
    if (!RunCheckedWrite(
            db, CWriteOutcome(Rows(), {oldCode, r.KNo}, QStringLiteral("已存盘：") + what),
            [&]() -> CWriteRefusal {
                if (const CWriteRefusal changed =
                        shown.Check(db, CashAccountWhat(oldCode), ShownRowAct::Save);
                    changed.Refused())
                    return changed;
                return r.KNo != oldCode && CountCode(r.KNo, db) > 0 ? DuplicateText(r.KNo) : QString();
            },
            [&] {
                // The account keeps its ordering key whatever the caller's copy holds.
                changes.Update(db, "MoneyDir", "KNo=?", {oldCode});
                if (r.KNo != oldCode)
                    db.Execute(QStringLiteral("Update MoneySheet Set KNo=? Where KNo=?"), {r.KNo, oldCode},
                               platform::dbFailOnError);
            },
            &refusal)) {
        reason = refusal.text;
        return false;
    }
    op.Log(inv_log::kSettlements, inv_log::kCashAccounts,
           QStringLiteral("修改：") + oldCode + QStringLiteral("为") + r.KNo + u'_' + r.Na);
    return true;
}

bool CCashAccountRecord::Delete(const CCashAccountRecord &listed, const CInvOperator &op, QString &reason,
                                platform::Database &db) {
    reason.clear();
    if (!CheckInventoryRight(op, inv_rights::kCashAccounts, reason))
        return false;
    const QString &code = listed.KNo;
    platform::ScopedTransaction t(&db);
    // Deleted by another window or program meanwhile: nothing is deleted here.
    if (code.isEmpty() || CountCode(code, db) == 0) {
        reason = QStringLiteral("“%1”已不存在！").arg(code);
        return false;
    }
    // Renamed, or deleted and made again under its code, since the list read it: the list's row is
    // no longer there to delete. Every row under the code must be the row listed, for all of them go.
    const CCashAccountRecord asListed{code, listed.Na, listed.MNo};
    bool same = true;
    {
        platform::Recordset rs(&db);
        rs.Open(QStringLiteral("Select Trim(KNO),RTrim(NA),Trim(MNO) From MoneyDir Where KNO=?"), {code});
        for (; !rs.IsEOF(); rs.MoveNext())
            same = same && CCashAccountRecord{rs.GetText(0), rs.GetText(1), rs.GetText(2)} == asListed;
    }
    if (!same) {
        reason = ChangedElsewhere(CashAccountWhat(code), ShownRowAct::Delete);
        return false;
    }
    if (QueryIntValue(db, QStringLiteral("Select Count(*) From MoneySheet Where KNO=?"), {code}) > 0) {
        reason = QStringLiteral("“%1”已被引用，不能删除！").arg(code);
        return false;
    }
    db.Execute(QStringLiteral("Delete From MoneyDir Where KNO=?"), {code}, platform::dbFailOnError);
    t.Commit();
    return true;
}

namespace {
constexpr platform::RowKind kCashAccountRows{u"结算账户"};
} // namespace

const platform::RowKind &CCashAccountRecord::Rows() {
    return kCashAccountRows;
}

CInvItemSeries CCashAccountRecord::DeleteMany(const QList<CCashAccountRecord> &listed, const CInvOperator &op,
                                              platform::Database &db) {
    CInvItemSeries series = RunInvListedSeries(
        QStringLiteral("结算账户"), listed, &CCashAccountRecord::KNo, QStringLiteral("删除"), op, db,
        [&](const CCashAccountRecord &row, const CInvOperator &one, QString &reason) {
            return Delete(row, one, reason, db) ? row.KNo : QString();
        });
    QString note;
    for (qsizetype i = 0; i < series.done.size(); ++i) {
        note += QStringLiteral("  ") + series.done.at(i);
        if ((i + 1) % 20 == 0)
            note += u'\n';
    }
    if (!note.isEmpty())
        op.Log(inv_log::kSettlements, inv_log::kCashAccounts, QStringLiteral("删除：") + note);
    // The status line says what was deleted, and the lists read the accounts again; the refusals
    // are told by the caller.
    series.ReportDone(QStringLiteral("删除"), InvListedCodes(listed, &CCashAccountRecord::KNo),
                      &CCashAccountRecord::Rows());
    return series;
}
