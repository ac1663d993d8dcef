// Year-opening balances of balance items from the previous year's income and expenditure table.
#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/Money.h"
#include "app/SysCsRecord.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "unified/IncomeItems.h"
#include "unified/ItemLinks.h"
#include "unified/P1Store.h"
#include "unified/TgDataType.h"
#include "unified/TgLedgerTools.h"
#include "unified/Tqsx.h"

#include <QFileInfo>
#include <QMap>

using platform::Database;
using platform::dbFailOnError;

namespace {

// The stored P1 rows of every pair of unit and item, each as one text, in a fixed order: what the
// question before the balances are replaced is asked about.
QStringList StoredPairRows(Database &db, const QList<int> &items, const QList<int> &units) {
    QStringList rows;
    for (int unit : units)
        for (int item : items) {
            QStringList pair;
            platform::Recordset rs(&db);
            for (rs.Open(QStringLiteral("Select TT,KNO1,KNO2,F,My From P1 Where PNO=? And Dw=?"),
                         {item, unit});
                 !rs.IsEOF(); rs.MoveNext())
                pair << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                            .arg(QString::number(unit), QString::number(item), rs.GetText(0).trimmed(),
                                 rs.GetText(1).trimmed(), rs.GetText(2).trimmed(),
                                 QString::number(rs.GetLong(3)),
                                 QString::number(Amount::FromDouble(rs.GetDouble(4)).Cents()));
            pair.sort();
            rows << pair;
        }
    return rows;
}

// Why the balances can no longer be made for the items and units the command was given: an item
// that is no balance item any more (its rows would be replaced by balances), a unit no longer
// listed (its rows went with it). Empty: none.
QString StaleItemOrUnit(Database &db, const QList<int> &items, const QList<int> &units) {
    const CSysCsRecord access(&db);
    for (int item : items) {
        CSysCsRecord row;
        if (access.Find(9102, item, row) <= 0 || !CIncomeItems::IsBalanceItem(row.CsVal.trimmed()))
            return QStringLiteral("收支项目“%1”已不是结余项目，没有生成结余数！").arg(item);
    }
    for (int unit : units) {
        CSysCsRecord row;
        if (access.Find(9101, unit, row) <= 0)
            return QStringLiteral("序号为：%1 的分户账套已不存在，没有生成结余数！").arg(unit);
    }
    return QString();
}

// "单位1、2的结余项目9的年初结余数": what the command stores.
QString OpeningBalancesText(const QList<int> &items, const QList<int> &units) {
    const auto joined = [](const QList<int> &numbers) {
        QStringList texts;
        for (int n : numbers)
            texts << QString::number(n);
        return texts.join(QStringLiteral("、"));
    };
    return QStringLiteral("单位%1的结余项目%2的年初结余数").arg(joined(units), joined(items));
}

} // namespace

bool CTgLedgerTools::GenerateOpeningBalances(const QList<int> &items, const QList<int> &units,
                                             Database &db) const {
    // Whatever the outcome, the status bar and the information box say whether the balances
    // were stored.
    const bool stored = MakeOpeningBalances(items, units, db);
    platform::ReportAction((stored ? QStringLiteral("已存盘：") : QStringLiteral("未存盘：")) +
                           OpeningBalancesText(items, units));
    return stored;
}

bool CTgLedgerTools::MakeOpeningBalances(const QList<int> &items, const QList<int> &units,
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
    // The question is asked with no lock held, about the rows stored then; under the write lock
    // the rows are read again, and when another copy has stored, changed or removed any of them
    // meanwhile, the question is asked again about what is there now (or, with none left, the
    // balances are made without one).
    QStringList existing = StoredPairRows(db, items, units);
    QStringList unitKeys;
    for (int unit : units)
        unitKeys << QString::number(unit);
    for (;;) {
        if (!existing.isEmpty() &&
            !platform::AskYesNo(QStringLiteral("已有年初结余数，要覆盖它吗？"), platform::MB_ICONQUESTION))
            return false;
        CWriteRefusal refusal;
        const bool written = RunCheckedWrite(
            db, CWriteOutcome(kLastYearBalanceRows, unitKeys),
            [&]() -> CWriteRefusal {
                if (const QString stale = StaleItemOrUnit(db, items, units); !stale.isEmpty())
                    return CWriteRefusal(stale, platform::MB_OK | platform::MB_ICONERROR);
                if (QStringList now = StoredPairRows(db, items, units); now != existing) {
                    existing = now;
                    return CWriteRefusal::AskAgain();
                }
                return {};
            },
            [&] {
                for (int unit : units)
                    for (int item : items)
                        GenerateOpeningBalance(item, unit, db, lastYearDb);
            },
            &refusal);
        if (written)
            return true;
        if (!refusal.askAgain) {
            platform::ShowMessage(refusal.text, refusal.style);
            return false;
        }
    }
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
