// Year-opening balances of balance items from the previous year's income and expenditure table.
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/Money.h"
#include "app/SysCsRecord.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"
#include "unified/ItemLinks.h"
#include "unified/P1Store.h"
#include "unified/TgDataType.h"
#include "unified/TgLedgerTools.h"
#include "unified/Tqsx.h"

#include <QFileInfo>
#include <QMap>

using platform::Database;
using platform::dbFailOnError;

bool CTgLedgerTools::GenerateOpeningBalances(const QList<int> &items, const QList<int> &units,
                                             Database &db) const {
    const QString lastYear =
        QFileInfo(db.GetName()).absolutePath() + u'/' + QString::number(m_nYear - 1) + u'.' + m_strExtension;
    if (!QFileInfo::exists(lastYear)) {
        platform::ReportError(QStringLiteral("无上年度数据文件！"));
        return false;
    }
    Database lastYearDb;
    try {
        lastYearDb.Open(lastYear, true);
    } catch (const platform::DbError &e) {
        platform::ReportError(DbFailureText(QStringLiteral("打开上年度数据文件失败！"), e));
        return false;
    }
    bool asked = false;
    for (int unit : units) {
        for (int item : items) {
            if (QueryIntValue(db, QStringLiteral("Select Count(*) From P1 Where PNO=? And Dw=?"),
                              {item, unit}) > 0) {
                if (!platform::AskYesNo(QStringLiteral("已有年初结余数，要覆盖它吗？"),
                                        platform::MB_ICONQUESTION))
                    return false;
                asked = true;
                break;
            }
        }
        if (asked)
            break;
    }
    platform::ScopedTransaction transaction(&db);
    for (int unit : units)
        for (int item : items)
            GenerateOpeningBalance(item, unit, db, lastYearDb);
    transaction.Commit();
    return true;
}

void CTgLedgerTools::GenerateOpeningBalance(int item, int unit, Database &db, Database &lastYearDb) const {
    DeleteP1RowsOfUnitItem(db, unit, item);
    const QString list = CSysCsRecord(&db).GetValueByName(9103, item, QString::number(unit)).trimmed();
    if (!IsItemNumberList(list))
        return;
    QStringList conditions;
    QVariantList values{unit};
    for (const QString &number : list.split(u';')) {
        conditions << QStringLiteral("PNO=?");
        values << number.toInt();
    }
    // The previous year's balance per 类款项 code, summed exactly in cents.
    QMap<QString, Amount> sums;
    platform::Recordset rs(&lastYearDb);
    for (rs.Open(QStringLiteral("Select F,My,KNO1 From P1 Where Dw=? And (") +
                     conditions.join(QStringLiteral(" Or ")) + u')',
                 values);
         !rs.IsEOF(); rs.MoveNext()) {
        const Amount my = Amount::FromDouble(rs.GetDouble(1));
        Amount &sum = sums[rs.GetText(2).trimmed()];
        sum += rs.GetLong(0) < 0 ? -my : my;
    }
    rs.Close();
    CBudgetCodeWidths widths;
    widths.LoadCodeWidths(db);
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        if (it.value().IsZero())
            continue;
        // Only a code of this year's table without sub-codes takes the balance.
        CTqsx code(widths, 0, it.key());
        if (code.Find(db, CTqsx::kSubtree) != 1)
            continue;
        InsertP1OpeningRow(db, unit, item, it.key(), -it.value());
    }
}
