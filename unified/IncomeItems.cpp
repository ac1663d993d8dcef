// Income and expenditure items of the central account set.
#include "unified/IncomeItems.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/LogWriter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/text/GbkText.h"
#include "unified/ListedParamRows.h"
#include "unified/P1Store.h"

using platform::dbFailOnError;

namespace {

constexpr int kItemRow = 9102;
constexpr int kNameSize = 200; // SysCsTab.CSNA

// A log note naming item numbers, cut to what the log keeps.
QString ItemsNote(const QString &head, const QList<int> &items) {
    QString note = head;
    for (int n : items)
        note += QString::number(n) + u' ';
    if (platform::GbkLength(note) > 230)
        note = platform::GbkLeft(note, 230) + QStringLiteral("……");
    return note;
}

} // namespace

CIncomeItems::CIncomeItems(platform::Database &centralDb, CLogWriter *log) : m_db(centralDb), m_log(log) {}

QString CIncomeItems::KindText(const QString &csVal) {
    if (csVal.startsWith(u'0'))
        return QStringLiteral("收入");
    if (csVal.startsWith(u'1'))
        return QStringLiteral("支出");
    return QStringLiteral("结余");
}

QString CIncomeItems::DepthText(const QString &csVal) {
    return csVal.mid(1, 1) == QLatin1String("1") ? QStringLiteral("到节") : QStringLiteral("到项");
}

QList<CSysCsRecord> CIncomeItems::LoadItems() const {
    QList<CSysCsRecord> rows;
    CSysCsRecord(&m_db).LoadGroup(kItemRow, rows);
    return rows;
}

std::optional<CSysCsRecord> CIncomeItems::LoadItem(int item) const {
    CSysCsRecord row;
    if (CSysCsRecord(&m_db).Find(kItemRow, item, row) <= 0)
        return std::nullopt;
    return row;
}

int CIncomeItems::NextNumber() const {
    return QueryIntValue(m_db,
                         QStringLiteral("Select iif(Count(*)>0,Max(CSN),0) From SysCsTab Where CS=9102")) +
           1;
}

bool CIncomeItems::SaveItem(bool add, CSysCsRecord &start, const QString &number, const QString &name,
                            int kind, int depth, int *focus) {
    const QString numberText = number.trimmed();
    // Every save says in the status bar and the information box what it stored, or that it
    // stored nothing.
    const QString what = QStringLiteral("收支项目%1 %2").arg(numberText, name.trimmed());
    const auto refuse = [focus, &what](const QString &text, int field) {
        platform::ReportError(text);
        platform::ReportAction(QStringLiteral("未存盘：") + what);
        if (focus)
            *focus = field;
        return false;
    };
    if (focus)
        *focus = kNoField;
    if (numberText.isEmpty())
        return refuse(QStringLiteral("收支项目号不能为空，输入一个数！"), kNumberField);
    if (name.trimmed().isEmpty())
        return refuse(QStringLiteral("收支项目名称不能为空！"), kNameField);
    if (const QString tooLong = FieldLengthRefusal(QStringLiteral("收支项目名称"), name, kNameSize);
        !tooLong.isEmpty())
        return refuse(tooLong, kNameField);
    if (kind < 0 || kind > 2)
        return refuse(QStringLiteral("请选择收支类别！"), kKindField);
    if (depth < 0 || depth > 1)
        return refuse(QStringLiteral("请选择核算级次！"), kDepthField);
    if (kind == 2)
        depth = 0;
    const int n = numberText.toInt();
    const bool numberChanged = add || n != start.CsN;
    CSysCsRecord row;
    row.Set(kItemRow, n, name, QString::number(kind) + QString::number(depth));
    // A change that changes nothing writes and logs nothing.
    if (!add && row == start) {
        platform::ReportAction(QStringLiteral("未存盘：") + what + QStringLiteral("（未修改）"));
        return true;
    }

    // What the file must still be for the save: the number free, and for a new kind or depth no
    // amounts (nor, for a new depth, links) under the item. Looked at before the write lock is
    // asked for, and again under it, for another copy may store them while this one waits.
    int field = kNoField;
    const auto fileRefusal = [&]() -> QString {
        // A change acts on the item the dialog loaded, known by its number and name: one another
        // window or copy renamed, or deleted and made anew under its number, is not it.
        field = kNoField;
        if (!add && !NamedParamRow(start).StillShown(m_db))
            return ChangedElsewhere(QStringLiteral("收支项目%1").arg(start.CsN),
                                    QStringLiteral("未存盘！请重新打开该收支项目，再修改。"));
        field = kNumberField;
        if (numberChanged &&
            QueryIntValue(m_db, QStringLiteral("Select Count(*) From SysCsTab Where CS=9102 And CSN=?"),
                          {n}) > 0)
            return QStringLiteral("收支项目号：“") + numberText + QStringLiteral("” 已存在，重输入一个数");
        field = kNoField;
        if (add || row.CsVal == start.CsVal)
            return QString();
        const bool kindChanged = row.CsVal.left(1) != start.CsVal.left(1);
        const QString suffix =
            kindChanged ? QStringLiteral("，不能修改它的类别！") : QStringLiteral("，不能修改它的核算级次！");
        if (QueryIntValue(m_db, QStringLiteral("Select Count(*) From P1 Where PNO=?"), {start.CsN}) > 0)
            return QStringLiteral("收支项目：“%1” 已有数据%2").arg(QString::number(start.CsN), suffix);
        if (row.CsVal.mid(1, 1) != start.CsVal.mid(1, 1) &&
            QueryIntValue(
                m_db, QStringLiteral("Select Count(*) From SysCsTab Where (CS=9103 Or CS=9104) And CSN=?"),
                {start.CsN}) > 0)
            return QStringLiteral("收支项目：“%1” 已定义了会计科目关联%2")
                .arg(QString::number(start.CsN), suffix);
        return QString();
    };
    // Refused before the lock is asked for: its line, as the write's refusal leaves it.
    if (const QString refusal = fileRefusal(); !refusal.isEmpty()) {
        platform::ReportWriteOutcome({ItemRows(),
                                      {QString::number(start.CsN), QString::number(row.CsN)},
                                      platform::RefusalLine(refusal)});
        return refuse(refusal, field);
    }
    CWriteRefusal refused;
    CSysCsRecord stored = row;
    const CWriteOutcome outcome(ItemRows(), {QString::number(start.CsN), QString::number(row.CsN)},
                                QStringLiteral("已存盘：") + what);
    if (!RunCheckedWrite(
            m_db, outcome, fileRefusal,
            [&] {
                if (add) {
                    CSysCsRecord(&m_db).Insert(row, nullptr, dbFailOnError);
                } else {
                    // Only what the user changed is written: a kind another copy stored meanwhile,
                    // and this one left as loaded, stays.
                    WriteChangedParamRow(m_db, 9102, row, start);
                    if (row.CsN != start.CsN) {
                        m_db.Execute(
                            QStringLiteral("Update SysCsTab Set CSN=? Where (CS=9103 Or CS=9104) And CSN=?"),
                            {row.CsN, start.CsN}, dbFailOnError);
                        RenumberP1Item(m_db, row.CsN, start.CsN);
                    }
                }
                CSysCsRecord(&m_db).Find(kItemRow, row.CsN, stored);
            },
            &refused))
        return refuse(refused.text, field);
    start = stored;
    if (m_log)
        m_log->Write(kLogItems, QString());
    return true;
}

namespace {
constexpr platform::RowKind kItemRows{u"收支项目"};
} // namespace

const platform::RowKind &CIncomeItems::ItemRows() {
    return kItemRows;
}

QList<CRowName> CIncomeItems::ItemLinks(platform::Database &db, int item) {
    QList<CRowName> links;
    platform::Recordset rs(&db);
    for (rs.Open(QStringLiteral("Select Cs,Trim(CsNa),Trim(CsVal) From SysCsTab Where CS>=9103 And CS<=9104 "
                                "And CSN=? Order By Cs,CsNa"),
                 {item});
         !rs.IsEOF(); rs.MoveNext())
        links.append({QString::number(rs.GetLong(0)) + u'/' + rs.GetText(1), rs.GetText(2)});
    return links;
}

int CIncomeItems::DeleteItems(const QList<CListedBranch<CSysCsRecord>> &items) {
    // An item goes only as the list showed it, with the links the list read below it: another copy
    // may have deleted the listed top item and added another under its number, or linked it in a
    // unit meanwhile. Amounts another copy summarises under the item while this one waits for the
    // write lock keep the item too. Why an item stayed is told after the line that says none went.
    QList<int> deleted;
    QStringList refusals;
    const QStringList gone = DeleteListedParamRows(
        m_db, items, &CIncomeItems::ItemLinks,
        [this](const CSysCsRecord &item) {
            if (QueryIntValue(m_db, QStringLiteral("Select Count(*) From P1 Where PNO=?"), {item.CsN}) > 0)
                return QStringLiteral("科目“%1”已存在汇总数据，不能删除！").arg(item.CsN);
            return QString();
        },
        [this, &deleted](const CSysCsRecord &item) {
            m_db.Execute(QStringLiteral("Delete From SysCsTab Where CS=9102 And CSN=?"), {item.CsN},
                         dbFailOnError);
            m_db.Execute(QStringLiteral("Delete From SysCsTab Where CS>=9103 And CS<=9104 And CSN=?"),
                         {item.CsN}, dbFailOnError);
            deleted << item.CsN;
        },
        &refusals);
    // Done or refused, the lists read the items again.
    QStringList listed, names;
    for (const CListedBranch<CSysCsRecord> &item : items) {
        listed << QString::number(item.row.CsN);
        names << QString::number(item.row.CsN) + u' ' + item.row.CsNa.trimmed();
    }
    if (deleted.isEmpty()) {
        platform::ReportWriteOutcome(
            {ItemRows(), listed, QStringLiteral("未删除：收支项目") + names.join(QStringLiteral("、"))});
        for (const QString &refusal : refusals)
            platform::ShowMessage(refusal);
        return 0;
    }
    for (const QString &refusal : refusals)
        platform::ShowMessage(refusal);
    if (m_log)
        m_log->Write(kLogItems, ItemsNote(QStringLiteral("删除收支科目："), deleted));
    platform::ReportWriteOutcome(
        {ItemRows(), listed, QStringLiteral("已删除：收支项目") + gone.join(QStringLiteral("、"))});
    return int(deleted.size());
}

bool CIncomeItems::ClearItems(const QList<CSysCsRecord> &listed) {
    if (listed.isEmpty())
        return false;
    QStringList numbers;
    for (const CSysCsRecord &item : listed)
        numbers << QString::number(item.CsN);
    if (!platform::AskYesNo(QStringLiteral("要清空收支项目：%1 的收支表数据吗？").arg(numbers.join(u';')),
                            platform::MB_ICONQUESTION))
        return false;
    // The figures of the item as listed: another copy's item made anew under the number keeps its own.
    QList<int> items;
    const QStringList cleared = ClearListedParamRows(m_db, listed, [this, &items](const CSysCsRecord &item) {
        DeleteP1RowsOfItem(m_db, item.CsN);
        items << item.CsN;
    });
    if (cleared.isEmpty())
        return false;
    if (m_log)
        m_log->Write(kLogItems, ItemsNote(QStringLiteral("删除收支表数据："), items));
    platform::ReportAction(QStringLiteral("已清空：收支项目") + cleared.join(QStringLiteral("、")) +
                           QStringLiteral("的收支表数据"));
    return true;
}
