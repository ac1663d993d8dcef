// Opening balances as rows of P0 or PX.
#include "accounting/OpeningBalance.h"

#include "accounting/ZwSubt.h"
#include "app/BusinessMonths.h"
#include "app/DataAccess.h"
#include "app/Money.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

using platform::Database;

namespace {

// Opening rows carry no voucher number (stored without trailing blanks, four blanks read as
// an empty number).
const QString kOpeningRows = QStringLiteral("CER=''");

// "上 年 结 转" when the previous year's file lies beside this one, else "期 初 余 额".
QString OpeningSummary(Database &db) {
    const QFileInfo file(db.GetName());
    const int year = QueryIntValue(db, QStringLiteral("Select iif(Count(*)>0,Max(PY),0) From SYSTAB"));
    const QString previous =
        file.dir().filePath(QString::number(year - 1) + QLatin1Char('.') + file.suffix());
    return year > 0 && QFileInfo(previous).isFile() ? QStringLiteral("上 年 结 转")
                                                    : QStringLiteral("期 初 余 额");
}

} // namespace

QString COpeningBalance::LineTable() const {
    return m_nTableFlag == 1 ? QStringLiteral("P0") : QStringLiteral("PX");
}

int COpeningBalance::LoadOpeningBalance(const QString &code, Database &db) {
    platform::Recordset rs(&db);
    rs.Open(QStringLiteral("Select F,MY,NU From ") + LineTable() + QStringLiteral(" Where KNO=? And ") +
                kOpeningRows,
            {code});
    if (rs.IsEOF())
        return 0;
    m_amount = Amount::FromDouble(rs.GetDouble(1));
    m_quantity = Quantity::FromDouble(rs.GetDouble(2));
    return rs.GetLong(0);
}

void COpeningBalance::SumOpeningBalances(const QString &parent, const QList<CTqData> &subjects,
                                         QList<COpeningBalance> &balances, Database &db) const {
    balances.clear();
    for (int i = 0; i < subjects.size(); ++i)
        balances.append(COpeningBalance(m_nTableFlag));
    QString sql = QStringLiteral("Select KNO,F*MY,F*NU From ") + LineTable() + QStringLiteral(" Where ");
    QVariantList values;
    if (!parent.isEmpty()) {
        const platform::SqlCondition own = platform::CodeAndBelow(QStringLiteral("KNO"), parent);
        sql += own.text + QStringLiteral(" And ");
        values << own.values;
    }
    sql += kOpeningRows + QStringLiteral(" Order By KNO");
    platform::Recordset(&db).Scan(sql, values, [&](const platform::RowView &row) {
        const QString kno = row.GetTrimmedText(0).trimmed();
        for (int i = 0; i < subjects.size(); ++i) {
            const QString code = subjects.at(i).m_texts.value(CZwSubt::KNO);
            if (kno == code || (kno.startsWith(code) && kno.mid(code.size(), 1) == QLatin1String("-"))) {
                // Balances add their rows as stored: each to the cent and the ten-thousandth.
                balances[i].m_quantity += Quantity::FromDouble(row.GetDouble(2));
                balances[i].m_amount += Amount::FromDouble(row.GetDouble(1));
                if (subjects.at(i).m_texts.value(CZwSubt::FZ) == QLatin1String("0"))
                    balances[i].m_quantity = Quantity();
                break;
            }
        }
    });
}

bool COpeningBalance::LoadOwnOpeningRows(const QString &code, Database &db) {
    Clear();
    platform::Recordset rs(&db);
    rs.Open(QStringLiteral("Select F*MY,F*NU From ") + LineTable() + QStringLiteral(" Where KNO=? And ") +
                kOpeningRows,
            {code});
    bool found = false;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        m_amount += Amount::FromDouble(rs.GetDouble(0));
        m_quantity += Quantity::FromDouble(rs.GetDouble(1));
        found = true;
    }
    return found;
}

int COpeningBalance::ClearOwnOpeningRows(const QString &code, Database &db) const {
    return db.Execute(QStringLiteral("Delete From ") + LineTable() + QStringLiteral(" Where KNO=? And ") +
                          kOpeningRows,
                      {code}, platform::dbFailOnError);
}

bool COpeningBalance::SaveOpeningBalance(const QString &code, int nDirection, Quantity quantity,
                                         Amount amount, const QString &operatorNo, Database &db,
                                         QStringList *removedAncestors) const {
    const QString firstDay = FormatBusinessMonthDate(&db, 1, false);
    if (firstDay.size() != 8 || firstDay == QLatin1String("00000000"))
        return false;
    const QString summary = OpeningSummary(db);
    ScopedTransaction transaction(&db);
    ClearOwnOpeningRows(code, db);
    QStringList removed;
    for (int at = int(code.lastIndexOf(QLatin1Char('-'))); at > 0;
         at = int(code.lastIndexOf(QLatin1Char('-'), at - 1))) {
        const QString ancestor = code.left(at);
        if (ClearOwnOpeningRows(ancestor, db) > 0)
            removed.prepend(ancestor);
    }
    if (!amount.IsZero() || !quantity.IsZero())
        db.Execute(
            QStringLiteral("Insert Into ") + LineTable() +
                QStringLiteral("(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) Values(?,'    ',0,?,?,?,?,?,"
                               "'4','01',?,'0','0')"),
            {firstDay, summary, code, nDirection, amount.ToDouble(), quantity.ToDouble(), operatorNo},
            platform::dbFailOnError);
    transaction.Commit();
    if (removedAncestors)
        *removedAncestors << removed;
    return true;
}
