// The income and expenditure items of a central account set (SysCsTab 9102: number, name, and
// CsVal of two digits, the kind 0 收入 / 1 支出 / 2 结余 and the depth 0 到项 / 1 到节), their save
// with the renumbering of their links (9103/9104) and P1 rows, their deletion with their links,
// and the clearing of their P1 rows.
//
// Works on the central account set's year data file handed in; refusals and questions go
// through the message service; each change is one transaction and a database error rolls it
// back and reaches the caller as platform::DbError.
#pragma once

#include <optional>

#include "app/ShownRow.h"
#include "app/SysCsRecord.h"
#include "platform/message/ActionReport.h"

#include <QList>
#include <QString>

namespace platform {
class Database;
}
class CLogWriter;

class CIncomeItems {
public:
    enum Field {
        kNoField = 0,
        kNumberField = 1003,
        kNameField = 1004,
        kDepthField = 1006,
        kKindField = 1007
    };
    static constexpr int kLogItems = 403;

    CIncomeItems(platform::Database &centralDb, CLogWriter *log);

    // The texts shown for a CsVal: the kind ("收入", "支出", anything else "结余") and the depth.
    static QString KindText(const QString &csVal);
    static QString DepthText(const QString &csVal);
    static bool IsBalanceItem(const QString &csVal) { return csVal.startsWith(u'2'); }

    // Every 9102 row, by number.
    QList<CSysCsRecord> LoadItems() const;
    // The 9102 row of item, none when there is none.
    std::optional<CSysCsRecord> LoadItem(int item) const;
    // One more than the highest item number (1 for the first item).
    int NextNumber() const;

    // Adds (add) or changes the item start with the typed number and name and the chosen kind
    // and depth (-1: none chosen). A balance item is always of depth 0. A refusal is shown,
    // focus names the control, and the result is false. On success start becomes the saved row.
    bool SaveItem(bool add, CSysCsRecord &start, const QString &number, const QString &name, int kind,
                  int depth, int *focus = nullptr);

    // The links of an item in every unit (9103 and 9104) as stored now, each named by its kind and
    // unit ("9103/2") with its value: what a list reads below an item (CListedBranch).
    static QList<CRowName> ItemLinks(platform::Database &db, int item);
    // Deletes the items (their rows as the list showed them, each with the links read below it)
    // with their links of every unit, and says so; an item with P1 rows, or stored otherwise than
    // listed, or whose links are not those read (one added, changed or deleted meanwhile), is
    // kept and told. The number deleted. Done or refused, the outcome is reported on ItemRows(),
    // whose lists read the items again: "已删除：收支项目5 工资", or when none went
    // "未删除：收支项目5 工资" before the refusals.
    int DeleteItems(const QList<CListedBranch<CSysCsRecord>> &items);
    static const platform::RowKind &ItemRows();
    // Removes the P1 rows of the items (their rows as listed) after asking, each only while the
    // item is stored under its number with the name listed: the figures of an item another copy
    // made anew under the number stay, which is told. Says which items' figures it cleared; false
    // when the operator declines or none was cleared.
    bool ClearItems(const QList<CSysCsRecord> &items);

private:
    platform::Database &m_db;
    CLogWriter *m_log;
};
