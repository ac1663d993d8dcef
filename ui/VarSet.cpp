// Formula variable sets and their rows in TQVAR.
#include "ui/VarSet.h"

#include "app/DataAccess.h"
#include "app/TqDataType.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

// Keeps an ordered list of named expressions in memory and exchanges it with the TQVAR rows that
// share its two keys. Load appends rows and the plain Save replaces them whole; the guarded Save
// wraps the plain one, so both write rows the same way. Equality is exact and depends on position,
// so a set saved in an order other than by name differs from its reloaded copy.
bool CVarItem::operator==(const CVarItem &other) const {
    return m_strVar == other.m_strVar && m_strExp == other.m_strExp && m_nType == other.m_nType &&
           m_strNote == other.m_strNote;
}

void CVarSet::Clear() {
    m_nSoft = 0;
    m_nNo = 0;
    m_nFlag = 0;
    m_vars.RemoveAll();
}

bool CVarSet::Lookup(const QString &name, CVarItem *out) const {
    for (int i = 0; i < m_vars.GetSize(); ++i) {
        if (m_vars[i].m_strVar == name) {
            if (out)
                *out = m_vars[i];
            return true;
        }
    }
    return false;
}

void CVarSet::AddDefaults(CTqDataType *owner) {
    if (m_nSoft != 0) {
        if (owner)
            owner->GetFormulaVariables(this);
        return;
    }
    // Nothing checks for names already present: on a set that holds "#z" a second one is appended,
    // and Lookup keeps returning the first.
    m_nNo = 0;
    m_nFlag = 0;
    m_vars.Add(
        CVarItem(QStringLiteral("#z"), QStringLiteral("zw()"), 5, QStringLiteral("当前账务数据文件名")));
    m_vars.Add(CVarItem(QStringLiteral("#y"), QStringLiteral("pzt(1)"), 4, QStringLiteral("当前业务月")));
    m_vars.Add(CVarItem(QStringLiteral("#y1"), QStringLiteral("\"1:\"+str(pzt(1))"), 5,
                        QStringLiteral("一月至当前业务月")));
}

void CVarSet::Load(platform::Database *db) {
    const auto text = [](QByteArrayView v) { return QString::fromUtf8(v.data(), v.size()); };
    // RTRIM drops trailing blanks, so a text saved with them comes back shorter and compares
    // unequal.
    platform::Recordset(db).Scan(
        QStringLiteral("SELECT RTRIM(SVAR),RTRIM(SEXP),RTRIM(SNOTE),NTYPE FROM TQVAR Where nSoft=? And nNo=? "
                       "Order By SVAR"),
        {m_nSoft, m_nNo}, [&](const platform::RowView &r) {
            // The constructor takes the type before the note, while the query returns the note as
            // column 2 and the type as column 3.
            m_vars.Add(
                CVarItem(text(r.GetUtf8(0)), text(r.GetUtf8(1)), int(r.GetInt(3)), text(r.GetUtf8(2))));
        });
}

void CVarSet::Save(platform::Database *db) const {
    ScopedTransaction transaction(db);
    // The delete shares the transaction with the inserts, so Commit is reached only after every
    // row is written; otherwise a failing insert would cost the stored set.
    db->Execute(QStringLiteral("DELETE FROM TQVAR Where nSoft=? And nNo=?"), {m_nSoft, m_nNo},
                platform::dbFailOnError);
    for (int i = 0; i < m_vars.GetSize(); ++i) {
        const CVarItem &v = m_vars[i];
        db->Execute(QStringLiteral("INSERT INTO TQVAR(nSoft,nNo,SVAR,SEXP,SNOTE,NTYPE) VALUES(?,?,?,?,?,?)"),
                    {m_nSoft, m_nNo, v.m_strVar, v.m_strExp, v.m_strNote, v.m_nType},
                    platform::dbFailOnError);
    }
    transaction.Commit();
}

CLoadedRows<CVarSet> CVarSet::LoadStored(platform::Database &db, int nSoft, int nNo) {
    return CLoadedRows<CVarSet>(db, [nSoft, nNo](platform::Database &from) {
        CVarSet set;
        set.m_nSoft = nSoft;
        set.m_nNo = nNo;
        set.Load(&from);
        return set;
    });
}

bool CVarSet::Save(platform::Database &db, const CWriteOutcome &outcome, CLoadedRows<CVarSet> &loaded,
                   const QString &refusal, QString *reason) const {
    // The plain Save writes under the set's own keys, so a copy takes loaded's keys: a set with
    // keys (0, 0) edited from (3, 7) replaces the rows of (3, 7).
    CVarSet written = *this;
    written.m_nSoft = loaded.Get().m_nSoft;
    written.m_nNo = loaded.Get().m_nNo;
    return loaded.Save(
        db, outcome, [&] { written.Save(&db); }, refusal, reason);
}

bool CVarSet::operator==(const CVarSet &other) const {
    return m_nSoft == other.m_nSoft && m_nNo == other.m_nNo && IsEqual(other);
}

bool CVarSet::IsEqual(const CVarSet &other) const {
    if (m_vars.GetSize() != other.m_vars.GetSize())
        return false;
    for (int i = 0; i < m_vars.GetSize(); ++i)
        if (m_vars[i] != other.m_vars[i])
            return false;
    return true;
}
