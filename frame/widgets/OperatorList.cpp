/*
 * Reads operators and counts rights with queries that trim the columns, so padded values still
 * match a plain number or code. Numbers and codes are bound as parameters, never joined into the
 * SQL.
 */
#include "frame/widgets/OperatorList.h"

#include "app/DataAccess.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"

bool COperatorRecord::LoadByNo(const QString &opno, COperatorRecord *out, platform::Database &db) {
    // Set before the query, so it holds even on failure; name and password then keep their earlier
    // values.
    out->m_strNo = opno;
    platform::Recordset rs(&db);
    rs.Open(QStringLiteral("SELECT Trim(NA),Trim(PSD) FROM OPR WHERE Trim(OPNO)=?"), {opno});
    if (rs.IsEOF())
        return false;
    out->m_strName = rs.GetText(0).trimmed();
    out->m_strPassword = rs.GetText(1).trimmed();
    return true;
}

int COperatorRecord::LoadAll(COperatorArray &out, platform::Database &db, bool bWithAdmin) {
    platform::Recordset rs(&db);
    rs.Open(QStringLiteral("SELECT RTrim(Opno),RTrim(Na),RTrim(Psd) FROM Opr Order By Opno"));
    for (; !rs.IsEOF(); rs.MoveNext()) {
        COperatorRecord record(rs.GetText(0).trimmed(), rs.GetText(1).trimmed(), rs.GetText(2).trimmed());
        // With 2 entries already in out and rows 101, 102 and 103, the answer is 4, or 5 with
        // bWithAdmin.
        if (!bWithAdmin && record.m_strNo == QLatin1String("101"))
            continue;
        out.append(record);
    }
    return out.size();
}

int COperatorRecord::FindInArray(const QString &opno, const COperatorArray *array) {
    for (int i = 0; array && i < array->size(); ++i)
        if (array->at(i).m_strNo == opno)
            return i;
    // A null or empty array also gives 0, so check for an element before indexing.
    return 0;
}

int CountOperatorRight(const QString &opno, const QString &right, platform::Database &db) {
    return QueryCount(db, QStringLiteral("SELECT Count(*) FROM PWR WHERE Trim(OPNO)=? And Trim(PWR)=?"),
                      {opno, right});
}
