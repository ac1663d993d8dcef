// Item links: save, delete, copy and paste, and the 目节 detail subjects in the units' charts.
#include "unified/ItemLinks.h"

#include "app/ChartStore.h"
#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/LogWriter.h"
#include "app/SysCsRecord.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "unified/ListedParamRows.h"
#include "unified/P1Store.h"
#include "unified/TgLedgerTools.h"
#include "unified/Tqsx.h"
#include "unified/UnitChart.h"

#include <QFileInfo>

namespace {
// A unit's chart, keyed by subject code.
constexpr platform::RowKind kUnitSubjectRows{u"分户账会计科目"};
} // namespace

using platform::Database;
using platform::dbFailOnError;

namespace {

// Either flag opens the clip text, and ParseClipText cuts off kCopyFlag.size() characters for
// both, so the two must keep the same length.
const QString kCopyFlag = QStringLiteral("复制");
const QString kCutFlag = QStringLiteral("剪切");

// Names every item of the load, so a save of items 5 and 7 that finds its links changed speaks of
// "5、7" even when one of them alone differs.
QString ChangedLinksText(const CItemLinkRows &rows) {
    QStringList items;
    for (int item : rows.items)
        items << QString::number(item);
    return ChangedElsewhere(QStringLiteral("收支项目%1在单位%2的关联")
                                .arg(items.join(QStringLiteral("、")), QString::number(rows.unit)),
                            QStringLiteral("未存盘！请关闭后重新打开该关联，再录入修改。"));
}

} // namespace

// Accepts "5" and "5;12". A closing or doubled semicolon gives an empty part and is refused, as
// are a leading zero ("05") and a space after the semicolon.
bool IsItemNumberList(const QString &text) {
    if (text.isEmpty())
        return false;
    for (const QString &part : text.split(u';')) {
        if (part.isEmpty() || part.startsWith(u'0'))
            return false;
        for (QChar c : part)
            if (c < u'0' || c > u'9')
                return false;
    }
    return true;
}

CItemLinks::CItemLinks(Database &centralDb, const CBudgetCodeWidths &widths, CLogWriter *log)
    : m_db(centralDb), m_widths(widths), m_log(log) {}

// A link is two SysCsTab rows, 9103 for the subject and 9104 for the budget code, both keyed by
// the item in CsN and by the unit number as text in CsNa. A value of blanks comes back empty and
// so counts as no link.
QString CItemLinks::Value(int cs, int item, int unit) const {
    return CSysCsRecord(&m_db).GetValueByName(cs, item, QString::number(unit)).trimmed();
}

// The first digit is the kind and the second the depth. The callers take an empty text to mean
// that the account set has no such item.
QString CItemLinks::ItemKind(int item) const {
    CSysCsRecord row;
    if (CSysCsRecord(&m_db).Find(9102, item, row) <= 0)
        return QString();
    return row.CsVal.trimmed();
}

// The number is known only when the file holds exactly one unit row; none or several give -1.
int CItemLinks::OwnUnitNumber(Database &yearDb) {
    return QueryIntValue(yearDb,
                         QStringLiteral("Select iif(Count(*)=1,max(CsN),-1) From SysCsTab Where Cs=9101"));
}

// The count includes the code itself: 0 means it is not in the table, and 2 or more that codes lie
// below it, under which amounts could not be told apart from its own.
bool CItemLinks::IsLeafBudgetCode(const QString &code) const {
    CTqsx budget(m_widths, 0, code);
    return budget.Find(m_db, CTqsx::kSubtree) == 1;
}

// An empty text means the subject may be linked: no other item of the same unit holds it, it is in
// the unit's chart, and for an item of depth 0 it is a lowest-level one. Items in rewritten do not
// count as holders, because their links are about to be replaced. The quoted flag changes only the
// wording, naming the subject where several items are handled at once.
QString CItemLinks::CheckSubject(int item, int unit, const QString &subject, const QString &csVal,
                                 Database &unitDb, bool quoted, const QList<int> &rewritten) const {
    bool taken = false;
    platform::Recordset holders(&m_db);
    for (holders.Open(
             QStringLiteral("Select CsN From SysCsTab Where Cs=9103 And CsN<>? And CsNa=? And CsVal=?"),
             {item, QString::number(unit), subject});
         !holders.IsEOF() && !taken; holders.MoveNext())
        taken = !rewritten.contains(int(holders.GetLong(0)));
    if (taken)
        return QStringLiteral("收支项目对应的会计科目：“") + subject +
               (quoted ? QStringLiteral("” 已存在!") : QStringLiteral("” 已存在，请重输!"));
    const int count = unitchart::CountSubjectTree(unitDb, subject);
    const QString named = quoted ? QStringLiteral("：“") + subject + QStringLiteral("” ") : QString();
    if (count == 0)
        return QStringLiteral("对应分户账会计科目") + named + QStringLiteral("不存在！");
    // An item of depth 1 may be linked to a subject with sub-subjects, since those stand for its
    // 目节 codes; at depth 0 there is nothing to map them to.
    if (count > 1 && csVal.mid(1, 1) == QLatin1String("0"))
        return QStringLiteral("对应分户账会计科目") + named + QStringLiteral("非最低级！");
    return QString();
}

// The old pair is deleted before the new one goes in, so an item has one subject and one code for
// a unit. The three statements belong in one transaction: a failure after the delete would
// otherwise lose the old link.
void CItemLinks::WriteLink(Database &db, int item, int unit, const QString &subject,
                           const QString &code) const {
    const QString unitText = QString::number(unit);
    db.Execute(QStringLiteral("Delete From SysCsTab Where (CS=9103 Or CS=9104) And CSN=? And CSNA=?"),
               {item, unitText}, dbFailOnError);
    db.Execute(QStringLiteral("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,?,?,?)"),
               {item, unitText, subject}, dbFailOnError);
    db.Execute(QStringLiteral("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,?,?,?)"),
               {item, unitText, code}, dbFailOnError);
}

// Compares the unit and each item with the names read at load time, so an item deleted and made
// anew under the same number is refused rather than given a link meant for the old one. The first
// mismatch ends the search. Both saves call it under the write lock, before they write.
QString CItemLinks::OwnersRefusal(const CItemLinkRows &rows) const {
    CSysCsRecord unit;
    unit.Set(9101, rows.unit, rows.unitName, QString());
    if (const CWriteRefusal gone = NamedParamRow(unit).Check(m_db, ParamRowNoun(unit), ShownRowAct::Save);
        gone.Refused())
        return gone.text;
    for (int i = 0; i < rows.items.size(); ++i) {
        CSysCsRecord item;
        item.Set(9102, rows.items.at(i), rows.itemNames.value(i), QString());
        if (const CWriteRefusal gone = NamedParamRow(item).Check(m_db, ParamRowNoun(item), ShownRowAct::Save);
            gone.Refused())
            return gone.text;
    }
    return QString();
}

namespace {

// The links of items for unit as stored in from, with the items' and the unit's names.
CItemLinkRows ReadItemLinks(Database &from, const QList<int> &items, int unit) {
    const CSysCsRecord rows(&from);
    CItemLinkRows links;
    links.unit = unit;
    links.items = items;
    // Every item adds one entry to each list, an empty text where it has no link or no row,
    // because the saves find an item's code and name by its position in items.
    for (int item : items) {
        links.subjects << rows.GetValueByName(9103, item, QString::number(unit)).trimmed();
        links.budgetCodes << rows.GetValueByName(9104, item, QString::number(unit)).trimmed();
        CSysCsRecord itemRow;
        links.itemNames << (rows.Find(9102, item, itemRow) > 0 ? itemRow.CsNa.trimmed() : QString());
    }
    CSysCsRecord unitRow;
    if (rows.Find(9101, unit, unitRow) > 0)
        links.unitName = unitRow.CsNa.trimmed();
    return links;
}

} // namespace

// The reader keeps its own copies of items and unit, so it can be run again after the caller's
// list is gone.
CLoadedItemLinks CItemLinks::LoadLinks(const QList<int> &items, int unit) const {
    return CLoadedItemLinks(m_db, [items, unit](Database &from) { return ReadItemLinks(from, items, unit); });
}

// Saves the subject and budget code of one item in one unit. The checks run first without a lock,
// to refuse early and put the focus on the right field, and again under it, where they decide. A
// true result also covers an OK that changed nothing, and stored tells the two apart. For kinds 0
// and 1 a changed link needs unitDb; a balance item does without, as its subject field lists item
// numbers such as "5;12" instead of a chart subject.
bool CItemLinks::SaveLink(CLoadedItemLinks &loaded, const QString &subject, const QString &budgetCode,
                          Database *unitDb, int *focus, bool *stored) {
    if (stored)
        *stored = false;
    const auto refuse = [focus](const QString &text, int field) {
        platform::ShowMessage(text);
        if (focus)
            *focus = field;
        return false;
    };
    if (focus)
        *focus = kNoField;
    // Only the first item of the load is saved here; SaveBudgetCodes is the one that handles
    // several.
    const int item = loaded.Get().items.value(0), unit = loaded.Get().unit;
    // An OK that changed nothing writes and logs nothing.
    if (!subject.isEmpty() && !budgetCode.isEmpty() && subject == loaded.Get().subjects.value(0) &&
        budgetCode == loaded.Get().budgetCodes.value(0))
        return true;
    if (budgetCode.isEmpty())
        return refuse(QStringLiteral("类款项科目代码不能为空，输入一个有效的类款项科目代码！"), kBudgetField);
    if (!IsLeafBudgetCode(budgetCode))
        return refuse(QStringLiteral("类款项科目代码不存在或非最低级，请输入一个有效的类款项科目代码！"),
                      kBudgetField);
    const QString csVal = ItemKind(item);
    if (csVal.isEmpty())
        return refuse(QStringLiteral("%1：\n\t本账套无此收支项目！").arg(item), kNoField);
    if (csVal.startsWith(u'2')) {
        if (subject.isEmpty())
            return refuse(QStringLiteral("收支项目代码不能为空，需要多个收支项目时请在代码间用“;”隔开！"),
                          kSubjectField);
        if (!IsItemNumberList(subject))
            return refuse(QStringLiteral("收支项目代码格式不正确，需要多个收支项目时请在代码间用“;”隔开！"),
                          kSubjectField);
    } else {
        if (subject.isEmpty())
            return refuse(QStringLiteral("会计科目代码不能为空，输入一个有效的会计科目代码！"),
                          kSubjectField);
        if (!unitDb)
            return refuse(QStringLiteral("未指定分户账文件！"), kNoField);
        const QString refusal = CheckSubject(item, unit, subject, csVal, *unitDb, false);
        if (!refusal.isEmpty())
            return refuse(refusal, kSubjectField);
    }
    // The code the amounts are summarised under is the loaded one while the link is stored so.
    const QString oldCode = loaded.Get().budgetCodes.value(0);
    // The budget code still a lowest-level one, the item still there and the subject still free
    // are looked at again under the write lock: another copy may add a code below the budget
    // code, delete the item or link the subject to another item while this one waits for it.
    QString declined;
    int declinedField = kNoField;
    // Only notes the reason and stops the save. A message box opened here would hold the write
    // lock for as long as the operator took to answer it.
    const auto decline = [&](const QString &text, int field) {
        declined = text;
        declinedField = field;
        return false;
    };
    if (!loaded.Save(
            m_db, CWriteOutcome(LinkRows(), {QString::number(item)}),
            [&] {
                // The names come first, because an item made anew under the number with the same
                // kind and depth would pass the comparison of kinds further down.
                if (const QString owners = OwnersRefusal(loaded.Get()); !owners.isEmpty())
                    return decline(owners, kNoField);
                if (!IsLeafBudgetCode(budgetCode))
                    return decline(
                        QStringLiteral("类款项科目代码不存在或非最低级，请输入一个有效的类款项科目代码！"),
                        kBudgetField);
                // If the depth went from 1 to 0 meanwhile, a subject with sub-subjects that passed
                // the first check would no longer fit, so a changed kind refuses the save instead
                // of judging the subject by the old one.
                const QString kindNow = ItemKind(item);
                if (kindNow.isEmpty())
                    return decline(QStringLiteral("%1：\n\t本账套无此收支项目！").arg(item), kNoField);
                // The subject was checked by the item's kind and depth as read before the lock.
                if (kindNow != csVal)
                    return decline(
                        ChangedByOthers(QStringLiteral("收支项目%1").arg(item), QStringLiteral("未存盘！")),
                        kNoField);
                if (!csVal.startsWith(u'2'))
                    if (const QString refusal = CheckSubject(item, unit, subject, csVal, *unitDb, false);
                        !refusal.isEmpty())
                        return decline(refusal, kSubjectField);
                // The link and the P1 rows change in the same save, so amounts do not stay under
                // the old code while the link shows the new one. An item linked for the first time
                // has an empty old code and nothing to move.
                WriteLink(m_db, item, unit, subject, budgetCode);
                // The amounts already summarised move to the new budget code.
                if (!oldCode.isEmpty() && oldCode != budgetCode)
                    SetP1LkxOfItem(m_db, item, unit, budgetCode);
                return true;
            },
            ChangedLinksText(loaded.Get()))) {
        // Said once the write lock is given up.
        if (!declined.isEmpty())
            return refuse(declined, declinedField);
        // Nothing was declined by the checks here, so the save ended for another reason and focus
        // stays at kNoField.
        return false;
    }
    if (m_log)
        m_log->Write(kLogLinks, QString());
    if (stored)
        *stored = true;
    return true;
}

// Puts all loaded items of one unit under a single budget code and leaves their subjects alone.
// With the codes "A", none and "B" for items 5, 7 and 9, a save of "B" moves item 5 only: 7 has no
// link to change and 9 is already there. It is one save, so a refusal leaves every item as it was.
bool CItemLinks::SaveBudgetCodes(CLoadedItemLinks &loaded, const QString &budgetCode, QList<int> &changed,
                                 int *focus) {
    changed.clear();
    if (focus)
        *focus = kNoField;
    if (budgetCode.isEmpty() || !IsLeafBudgetCode(budgetCode)) {
        platform::ShowMessage(
            budgetCode.isEmpty()
                ? QStringLiteral("类款项科目代码不能为空，输入一个有效的类款项科目代码！")
                : QStringLiteral("类款项科目代码不存在或非最低级，请输入一个有效的类款项科目代码！"));
        if (focus)
            *focus = kBudgetField;
        return false;
    }
    // The refusal text and the write work from this copy, so they name the links as loaded
    // whatever the save does to loaded.
    const CItemLinkRows rows = loaded.Get();
    // Filled while the transaction is open and handed to changed only after the save has
    // succeeded, so a save that is given up reports no item as moved.
    QList<int> moved;
    // The budget code is looked at again under the write lock: another copy may add a code
    // below it while this one waits for the lock.
    bool stillLeaf = true;
    QString owners;
    QStringList keys;
    for (int item : rows.items)
        keys << QString::number(item);
    if (!loaded.Save(
            m_db, CWriteOutcome(LinkRows(), keys),
            [&] {
                owners = OwnersRefusal(rows);
                if (!owners.isEmpty())
                    return false;
                // Both refusals come before the loop, so no row has been written when the save
                // stops.
                if (!IsLeafBudgetCode(budgetCode)) {
                    stillLeaf = false;
                    return false;
                }
                for (int i = 0; i < rows.items.size(); ++i) {
                    const int item = rows.items.at(i);
                    const QString code = rows.budgetCodes.value(i);
                    if (code.isEmpty() || code == budgetCode)
                        continue;
                    // The code row is updated in place rather than rewritten through WriteLink,
                    // since the subject row stays as it is. The P1 amounts of the item in this
                    // unit follow at once, in the same transaction.
                    m_db.Execute(
                        QStringLiteral("Update SysCsTab Set CsVal=? Where Cs=9104 And CsN=? And CsNa=?"),
                        {budgetCode, item, QString::number(rows.unit)}, dbFailOnError);
                    SetP1LkxOfItem(m_db, item, rows.unit, budgetCode);
                    moved << item;
                }
                return true;
            },
            ChangedLinksText(rows))) {
        // Said once the write lock is given up.
        if (!owners.isEmpty())
            platform::ShowMessage(owners);
        if (!stillLeaf) {
            platform::ShowMessage(
                QStringLiteral("类款项科目代码不存在或非最低级，请输入一个有效的类款项科目代码！"));
            if (focus)
                *focus = kBudgetField;
        }
        return false;
    }
    changed = moved;
    // A save that moved nothing (every item already under the code) logs nothing.
    if (!moved.isEmpty() && m_log)
        m_log->Write(kLogLinks, QString());
    return true;
}

namespace {
constexpr platform::RowKind kItemLinkRows{u"收支项目关联"};
} // namespace

const platform::RowKind &CItemLinks::LinkRows() {
    return kItemLinkRows;
}

bool CItemLinks::DeleteLink(int item, const CSysCsRecord &unitShown, const QString &subject,
                            const QString &budgetCode) {
    // The link goes only as the list showed it: one another copy changed meanwhile stays. Amounts
    // another copy summarises for the item and unit while this one waits for the write lock keep
    // the link too: the checks run under the lock, and the refusal is told after it.
    const int unit = unitShown.CsN;
    CItemLinkRows listed;
    listed.unit = unit;
    listed.items = {item};
    // Trimmed as ReadItemLinks trims what it reads, so that padding in the list's texts does not
    // pass for a change by another copy.
    listed.subjects = {subject.trimmed()};
    listed.budgetCodes = {budgetCode.trimmed()};
    const CShownRow<CItemLinkRows> shown(listed, [item, unit](Database &db) {
        return std::optional<CItemLinkRows>(ReadItemLinks(db, {item}, unit));
    });
    CWriteOutcome outcome(LinkRows(), {QString::number(item)});
    if (!RunCheckedWrite(
            m_db, outcome,
            [&]() -> QString {
                // The link of the unit as its list shows it, number and name: the links of one
                // another copy renamed, or deleted and made anew under its number, are not it.
                if (const CWriteRefusal gone =
                        NamedParamRow(unitShown).Check(m_db, ParamRowNoun(unitShown), ShownRowAct::Delete);
                    gone.Refused())
                    return gone.text;
                if (!shown.StillShown(m_db))
                    return ChangedElsewhere(QStringLiteral("收支项目%1在单位%2的关联")
                                                .arg(QString::number(item), QString::number(unit)),
                                            ShownRowAct::Delete);
                // Only amounts of this unit count: figures of the same item in another unit do not
                // keep this link.
                if (QueryIntValue(m_db, QStringLiteral("Select Count(*) From P1 Where Dw=? And PNO=?"),
                                  {unit, item}) > 0)
                    return QStringLiteral("项目：“%1”已存在汇总数据，不能删除！").arg(item);
                const QString kind = ItemKind(item);
                // The text is filled in after the last check, under the lock, because the item's
                // kind decides whether the linked value is called a 收支项目 or a 会计科目. The outcome is
                // captured by reference for this.
                outcome.done =
                    QStringLiteral("已删除：收支项目%1在单位%2的关联（%3%4，类款项科目%5）")
                        .arg(QString::number(item), QString::number(unit),
                             kind.startsWith(u'2') ? QStringLiteral("收支项目") : QStringLiteral("会计科目"),
                             subject.trimmed(), budgetCode.trimmed());
                return QString();
            },
            [&] {
                // Both rows go together; one left behind would be half a link, which Paste skips
                // and a list would still read.
                m_db.Execute(
                    QStringLiteral("Delete From SysCsTab Where (CS=9103 Or CS=9104) And CSN=? And CSNA=?"),
                    {item, QString::number(unit)}, dbFailOnError);
            }))
        return false;
    if (m_log)
        m_log->Write(kLogLinks, QStringLiteral("删除收到项目号为%1，核算单位序号为%2的关联")
                                    .arg(QString::number(item), QString::number(unit)));
    return true;
}

// Items 5 and 7 copied from unit 2 of file F give "复制F", "5", "7" and "2", each ended by a line
// break. The unit stands last, so the number of items needs no count of its own.
QString CItemLinks::ClipText(const Clip &clip) {
    QString text = (clip.cut ? kCutFlag : kCopyFlag) + clip.sourceFile + u'\n';
    for (int item : clip.items)
        text += QString::number(item) + u'\n';
    return text + QString::number(clip.sourceUnit) + u'\n';
}

// The reverse of ClipText. Text without one of the two flags is refused before clip is touched; a
// later refusal can leave clip partly filled, so its content counts only when the result is true.
bool CItemLinks::ParseClipText(const QString &text, Clip &clip) {
    if (!text.startsWith(kCopyFlag) && !text.startsWith(kCutFlag))
        return false;
    clip = Clip();
    clip.cut = text.startsWith(kCutFlag);
    QStringList lines = text.mid(kCopyFlag.size()).split(u'\n');
    // ClipText ends its last line with a break, which split turns into one empty part at the end;
    // left in, it would be read as the unit.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    if (lines.size() < 3) // the file, at least one item and the unit
        return false;
    clip.sourceFile = lines.takeFirst();
    bool ok = false;
    // File and unit are taken off the two ends first, so that only item numbers remain for the
    // loop.
    clip.sourceUnit = lines.takeLast().toInt(&ok);
    if (!ok)
        return false;
    for (const QString &line : lines) {
        const int item = line.toInt(&ok);
        if (!ok)
            return false;
        clip.items << item;
    }
    return true;
}

// Copies or moves links of the clip's source unit to currentUnit and returns the numbers of the
// items pasted, as text. It works in two passes: a plan made without a lock, whose refusals are
// shown at once, then one transaction that checks each planned item again and writes it. An item
// left out does not stop the others, while a database error undoes them all.
QStringList CItemLinks::Paste(const Clip &clip, int currentUnit, const CTgLedgerTools &tools) {
    QStringList keys;
    const QString here = m_db.GetName();
    // The extension tells the two kinds of data file apart; capitals on both sides make ".mdb" and
    // ".MDB" equal.
    if (QFileInfo(here).suffix().toUpper() != QFileInfo(clip.sourceFile).suffix().toUpper()) {
        platform::ShowMessage(QStringLiteral("专业版和普通版数据文件间不能进行剪贴！"));
        return keys;
    }
    CSysCsRecord unitRow;
    if (CSysCsRecord(&m_db).Find(9101, currentUnit, unitRow) <= 0 || unitRow.CsVal.trimmed().isEmpty()) {
        platform::ShowMessage(QStringLiteral("未指定分户账文件！"));
        return keys;
    }
    Database unitDb;
    if (!tools.OpenSubLedgerDatabase(unitRow.CsVal.trimmed(), unitDb))
        return keys;
    Database otherDb;
    Database *source = &m_db;
    bool cut = clip.cut;
    // A clip from this same file reads its links from m_db itself, and only then can a cut remove
    // them. Pasting into the unit they came from is refused, as a cut would delete the link it had
    // just written.
    if (clip.sourceFile != here) {
        try {
            otherDb.Open(clip.sourceFile);
        } catch (const platform::DbError &e) {
            platform::ShowMessage(DbFailureText(
                QStringLiteral("打开源数据库：") + clip.sourceFile + QStringLiteral(" 失败！"), e));
            return keys;
        }
        source = &otherDb;
        cut = false; // nothing is ever taken out of another account set
    } else if (clip.sourceUnit == currentUnit) {
        platform::ShowMessage(QStringLiteral("不能就地粘贴！"));
        return keys;
    }

    // What each item brings, looked at first with no lock held: the boxes that say why an item
    // stays out are shown while other copies can write.
    struct Planned {
        int item;
        QString csVal, subject, code;
        bool takeOut; // the cut's source link goes
    };
    const QString sourceUnit = QString::number(clip.sourceUnit);
    const auto sourceHasSums = [&](int item) {
        return QueryIntValue(*source, QStringLiteral("Select Count(*) From P1 Where Dw=? And PNO=?"),
                             {clip.sourceUnit, item}) > 0;
    };
    const auto keptSourceText = [](int item) {
        return QStringLiteral("项目：“%1”已存在汇总数据，不能删除！").arg(item);
    };
    QList<Planned> plan;
    QStringList told;
    try {
        const CSysCsRecord sourceRows(source);
        for (int n : clip.items) {
            // The kind is read from this account set, not from the source: the item must exist
            // here under the same number, and its depth here decides which subjects fit.
            const QString csVal = ItemKind(n);
            if (csVal.isEmpty()) {
                told << QStringLiteral("%1：\n\t本账套无此收支项目！").arg(n);
                continue;
            }
            const QString s = sourceRows.GetValueByName(9103, n, sourceUnit).trimmed();
            const QString b = sourceRows.GetValueByName(9104, n, sourceUnit).trimmed();
            // An item that lacks either half of the link in the source unit has nothing to paste
            // and is passed over without a message.
            if (s.isEmpty() || b.isEmpty())
                continue;
            // The items planned so far will have their new links before n is written, so the
            // subjects they hold now do not stand in its way. If item 5 gives up the subject that
            // item 7 brings, 7 passes when 5 comes first in the clip.
            QList<int> rewritten;
            for (const Planned &p : plan)
                rewritten << p.item;
            const QString refusal = CheckSubject(n, currentUnit, s, csVal, unitDb, true, rewritten);
            if (!refusal.isEmpty()) {
                told << refusal;
                continue;
            }
            // A cut item with amounts in the source unit is still pasted, but as a copy: its
            // source link stays, because the P1 rows there depend on it.
            const bool keep = cut && sourceHasSums(n);
            if (keep)
                told << keptSourceText(n);
            plan << Planned{n, csVal, s, b, cut && !keep};
        }
    } catch (const platform::DbError &e) {
        platform::ReportError(DbErrorText(e));
        return keys;
    }
    for (const QString &text : told)
        platform::ShowMessage(text);

    // Each item is looked at again under the write lock: one that another copy changed meanwhile
    // is left out, and said once the lock is given up.
    QStringList later;
    try {
        platform::ScopedTransaction transaction(&m_db);
        const CSysCsRecord sourceRows(source);
        // The links go to the unit read when the paste began: one another copy deleted, or made
        // anew under its number, gets none.
        if (!plan.isEmpty() && !NamedParamRow(unitRow).StillShown(m_db)) {
            later << ChangedElsewhere(ParamRowNoun(unitRow), QStringLiteral("未粘贴！"));
            // With the plan emptied the loop writes nothing, and the transaction still ends in the
            // usual way.
            plan.clear();
        }
        for (const Planned &p : plan) {
            if (ItemKind(p.item) != p.csVal ||
                sourceRows.GetValueByName(9103, p.item, sourceUnit).trimmed() != p.subject ||
                sourceRows.GetValueByName(9104, p.item, sourceUnit).trimmed() != p.code) {
                later << ChangedByOthers(QStringLiteral("收支项目%1的关联").arg(p.item),
                                         QStringLiteral("未粘贴！"));
                continue;
            }
            // No rewritten list is needed this time: the links of earlier items are already stored
            // in this transaction. An earlier item that was left out has kept its old subject, and
            // here that does refuse a later item wanting it.
            const QString refusal = CheckSubject(p.item, currentUnit, p.subject, p.csVal, unitDb, true);
            if (!refusal.isEmpty()) {
                later << refusal;
                continue;
            }
            WriteLink(m_db, p.item, currentUnit, p.subject, p.code);
            // Set only for a cut within this file, so deleting from m_db reaches the source link.
            // The amounts are counted again first, as another copy may have summarised some since
            // the plan was made.
            if (p.takeOut) {
                if (sourceHasSums(p.item))
                    later << keptSourceText(p.item);
                else
                    m_db.Execute(QStringLiteral(
                                     "Delete From SysCsTab Where (CS=9103 Or CS=9104) And CSN=? And CSNA=?"),
                                 {p.item, sourceUnit}, dbFailOnError);
            }
            keys << QString::number(p.item);
        }
        transaction.Commit();
    } catch (const platform::DbError &e) {
        platform::ReportError(DbErrorText(e));
        // Not keys: it may already name items whose links were undone with the transaction.
        return QStringList();
    }
    for (const QString &text : later)
        platform::ShowMessage(text);
    if (!keys.isEmpty() && m_log)
        m_log->Write(kLogLinks, QString());
    return keys;
}

// Adds to the unit's chart the subjects for the 目节 codes below each linked subject, and returns
// how many were new. Only items of kind 0 or 1 with depth 1 take part, the same ones whose detail
// subjects CheckItemLinks compares with the table.
int CItemLinks::GenerateDetailSubjects(int unit, Database &unitDb) {
    int added = 0;
    QList<CSysCsRecord> items;
    CSysCsRecord(&m_db).LoadGroup(9102, items);
    for (const CSysCsRecord &item : items) {
        if (item.CsVal.mid(1, 1) != QLatin1String("1") || item.CsVal.startsWith(u'2'))
            continue;
        const QString s = SubjectOf(item.CsN, unit);
        // Each linked subject gets a write of its own, so one refused for its book lines does not
        // hold back the others.
        if (!s.isEmpty())
            added += DetailSubjectsBelow(s, unitDb);
    }
    return added;
}

// Turns each 目节 code into a subject below s, the reverse of DeriveMujieCode. With a 目 width of 3
// and s "501", the code "007" gives "501-7" and "00703" gives "501-7-3": the numbers lose their
// leading zeros on the way through toInt.
int CItemLinks::DetailSubjectsBelow(const QString &s, Database &unitDb) {
    const int w3 = m_widths.SumCodeWidths({3});
    const QList<CTqsx> codes = CTqsx(m_widths, 1).LoadList(m_db, CTqsx::kSubtree);
    // The subject, and each 目 subject below it, must have no book lines to get subjects below
    // it: looked at in the transaction that adds them, after the unit file's write lock is taken,
    // for another copy may post a line to them while this one waits for the lock. What is left
    // out is said once the lock is given up.
    int added = 0;
    QStringList later;
    RunCheckedWrite(
        unitDb, CWriteOutcome(kUnitSubjectRows, {s}),
        [&]() -> QString {
            if (unitchart::CountSubjectTree(unitDb, s) == 0)
                return QStringLiteral("分户账会计科目“%1”不存在！").arg(s);
            // Book lines on s itself refuse the whole write, since every new subject would turn s
            // into a parent with postings of its own.
            if (unitchart::CountBookLines(unitDb, s) > 0)
                return QStringLiteral("分户账会计科目“%1”已被引用！").arg(s);
            return QString();
        },
        [&] {
            for (const CTqsx &code : codes) {
                const QString c = code.KNO.trimmed();
                const int m = c.left(w3).toInt();
                QString kno;
                if (c.size() > w3) {
                    const QString mu = QStringLiteral("%1-%2").arg(s, QString::number(m));
                    // Book lines on one 目 subject keep only the 节 subjects below it out; the loop
                    // goes on with the other codes.
                    if (unitchart::CountBookLines(unitDb, mu) > 0) {
                        later << QStringLiteral("分户账会计科目“%1”已被引用！").arg(mu);
                        continue;
                    }
                    kno = mu + u'-' + QString::number(c.mid(w3).toInt());
                } else {
                    kno = QStringLiteral("%1-%2").arg(s, QString::number(m));
                }
                // A subject already in the chart keeps its row and name, so running this again
                // adds only what is not there yet.
                if (unitchart::CountSubjectTree(unitDb, kno) == 0) {
                    InsertChartSubject(unitDb, kno, code.NA.trimmed());
                    ++added;
                }
            }
        });
    for (const QString &text : later)
        platform::ShowMessage(text);
    // A refusal by the first check comes before the loop, which leaves the count at 0.
    return added;
}

// Goes through the units one file at a time. A unit without a folder, or whose file does not open,
// is passed over and the rest still get their subjects; the result is the sum over the units
// reached.
int CItemLinks::GenerateDetailSubjectsForAllUnits(const CTgLedgerTools &tools) {
    int added = 0;
    QList<CSysCsRecord> units;
    CSysCsRecord(&m_db).LoadGroup(9101, units);
    for (const CSysCsRecord &unit : units) {
        const QString folder = unit.CsVal.trimmed();
        if (folder.isEmpty())
            continue;
        // Declared inside the loop so that each unit starts with a fresh connection and the
        // previous file is let go.
        Database unitDb;
        if (!tools.OpenSubLedgerDatabase(folder, unitDb))
            continue;
        added += GenerateDetailSubjects(unit.CsN, unitDb);
    }
    return added;
}
