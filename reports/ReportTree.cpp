// The report tree's logic; see the header.
#include "reports/ReportTree.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/ShownRow.h"
#include "platform/db/BusyTimeout.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/RowDigest.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "reports/TqbbData.h"

#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <optional>

using platform::Database;

namespace {

constexpr int kReportTreeMaxSubNo = 15;
const QChar kReportTreeLevel = QLatin1Char('\\');

// The value of a number text as the year files' Val gives it: the digits it starts with (after
// blanks), 0 when there are none.
qlonglong LeadingValue(const QString &text) {
    const QString trimmed = text.trimmed();
    int end = 0;
    while (end < trimmed.size() && end < 18 && trimmed.at(end).isDigit())
        ++end;
    return end == 0 ? 0 : trimmed.left(end).toLongLong();
}

void SortByLevel(QList<CBbTreeNode> &nodes) {
    std::stable_sort(nodes.begin(), nodes.end(), [](const CBbTreeNode &a, const CBbTreeNode &b) {
        const qlonglong va = LeadingValue(a.sLevel), vb = LeadingValue(b.sLevel);
        return va != vb ? va < vb : a.sLevel < b.sLevel;
    });
    for (CBbTreeNode &node : nodes)
        SortByLevel(node.children);
}

// The year file at path: db itself when it is that file, else one opened for the operation
// (held by 'opened'). None, said to the operator, when it cannot be opened.
Database *OpenSource(const QString &path, Database &db, std::unique_ptr<Database> &opened) {
    const QFileInfo own(db.GetName()), other(path);
    if (path.isEmpty() || own.absoluteFilePath() == other.absoluteFilePath() ||
        (own.exists() && own.canonicalFilePath() == other.canonicalFilePath()))
        return &db;
    opened = std::make_unique<Database>();
    QString why;
    try {
        opened->Open(path, false);
    } catch (const platform::DbError &e) {
        opened.reset();
        why = QLatin1Char('\n') + DbErrorText(e);
    }
    if (!opened || !opened->HasTable(QStringLiteral("bbInfo7"))) {
        opened.reset();
        platform::ReportError(QStringLiteral("打开源数据库：") + path + QStringLiteral(" 失败！") + why);
        return nullptr;
    }
    return opened.get();
}

// A number text without the blanks older files pad CHAR columns with.
QByteArrayView TrimmedEnd(QByteArrayView text) {
    while (!text.isEmpty() && text.back() == ' ')
        text.chop(1);
    return text;
}

// A text cell without its trailing blanks, read where SQLite holds it; any other as
// RowView::GetTrimmedText reads it.
QString TrimmedText(const platform::RowView &row, int column) {
    const platform::RowView::Cell cell = row.GetCell(column);
    return cell.kind == platform::RowView::Cell::Text ? QString::fromUtf8(TrimmedEnd(cell.bytes))
                                                      : row.GetTrimmedText(column);
}

// Whether a sub-table number has letters a case-blind comparison would take as small ones.
bool HasCapitals(QStringView text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.toLower() != c; });
}

// The tables a delete of a report removes rows from, in the order of CBbListedContents::ends. The
// catalogue and the report's header row name the report: they are read whole, with their row ids
// (SQLite gives a row written anew another id, but when it writes it in place of the table's last
// rows). Every other table holds the report's layout, cells, sub-table values and variables: of
// those only the rows written after the listing count (their ids are beyond the table's last id
// then, or the report holding it holds other rows now), so that a listing reads only the cells of
// the report written last.
struct ReportTable {
    const char *name;
    bool bySubNo;            // the rows of a sub-table have its number (sSubNo)
    const char *nameColumns; // the columns that name the report, read whole; null: a table of contents
};
constexpr ReportTable kReportTables[] = {{"bbInfo", false, "sNa,sCopyRight,nRowNum,nColNum"},
                                         {"bbInfo1", false, nullptr},
                                         {"bbInfo2", false, nullptr},
                                         {"bbInfo3", false, nullptr},
                                         {"bbInfo4", false, nullptr},
                                         {"bbInfo5", false, nullptr},
                                         {"bbInfo6", true, nullptr},
                                         {"bbInfo7", true, "rtrim(sNa),rtrim(srptNo)"},
                                         {"TQVAR", false, nullptr}};
static_assert(std::size(kReportTables) == CBbListedContents::kTables);
constexpr int kCatalogueTable = 7;

// What identifies the rows of one report: all of them, and those of each sub-table number (its
// catalogue row and values).
struct ReportDigests {
    platform::RowDigest all;
    QHash<QString, platform::RowDigest> bySubNo;
};

// What the report holding the row of table t under id rowid holds in that table as stored now,
// every row with its id (nothing when no row has that id): the rows a table's last rows written
// anew would have taken the ids of.
platform::RowDigest TailDigest(Database &db, int t, qint64 rowid) {
    const QString name = QString::fromLatin1(kReportTables[t].name);
    QString sql = QStringLiteral("Select rowid,* From ") + name +
                  QStringLiteral(" Where nNo=(Select nNo From ") + name + QStringLiteral(" Where rowid=?)");
    QVariantList values = {rowid};
    if (name == QLatin1String("TQVAR")) {
        sql += QStringLiteral(" And nSoft=(Select nSoft From TQVAR Where rowid=?)");
        values << rowid;
    }
    platform::RowDigest digest;
    platform::RowDigestPart part;
    platform::Recordset(&db).Scan(sql, values, [&](const platform::RowView &row) {
        part.Clear();
        part.Number(t).Cells(row, 0, row.ColumnCount());
        digest.Add(part.Digest());
    });
    return digest;
}

// What names every report (nNo < 0, the listing) or report nNo (a delete), as stored now, by the
// report number: its catalogue rows and header row with their row ids (the report's password
// aside: a password another copy set is asked for, not a report made anew), and of its other tables
// the rows written after the listing's last row of the table. SQLite gives a new row the id after
// the last, so a row made anew lies beyond that, but where the table's last rows were deleted first:
// then it takes their ids. So where the report holding a table's last row at the listing holds
// other rows there now, the report the row under that id belongs to now and the one holding the
// table's last row now are marked. The listing takes each table's last row and what its report
// holds there (tails), and gives the catalogue rows in number order.
QHash<int, ReportDigests> ReadReportDigests(Database &db, int nNo, CBbListedContents &tails,
                                            CBbCatalogRecordArray *catalogue) {
    const bool listing = nNo < 0;
    QHash<int, ReportDigests> reports;
    platform::Recordset rs(&db);
    platform::RowDigestPart part;
    // Adds the rows of table t the query gives (report number, sub-table number, then what is
    // digested) to their reports and sub-tables; the listing's catalogue rows are kept too.
    const auto addRows = [&](int t, const QString &sql, const QVariantList &values, bool readCatalogue) {
        const ReportTable &table = kReportTables[t];
        // The rows of one report, and of one sub-table, mostly follow each other: the last ones
        // found are looked at first.
        int lastNo = 0;
        ReportDigests *report = nullptr;
        QByteArray lastSubNo;
        platform::RowDigest *subTable = nullptr;
        rs.Scan(sql, values, [&](const platform::RowView &row) {
            const int number = int(row.GetInt(0));
            const QString *catalogueSubNo = nullptr;
            if (readCatalogue) {
                CBbCatalogRecord r;
                r.nNo = number;
                r.sSubNo = TrimmedText(row, 1);
                r.sNa = TrimmedText(row, 3);
                r.srptNo = TrimmedText(row, 4);
                catalogue->Add(r);
                catalogueSubNo = &catalogue->constLast().sSubNo;
            }
            // The table and the sub-table number are part of the row (a value moved to another
            // sub-table is another row).
            part.Clear();
            part.Number(t).Cells(row, 1, row.ColumnCount());
            const platform::RowDigest digest = part.Digest();
            if (!report || number != lastNo) {
                report = &reports[number];
                lastNo = number;
                subTable = nullptr;
            }
            report->all.Add(digest);
            if (!table.bySubNo)
                return;
            const QByteArrayView subNo = TrimmedEnd(row.GetCell(1).bytes);
            if (!subTable || subNo != QByteArrayView(lastSubNo)) {
                lastSubNo = subNo.toByteArray();
                subTable = &report->bySubNo[catalogueSubNo ? *catalogueSubNo : QString::fromUtf8(lastSubNo)];
            }
            subTable->Add(digest);
        });
    };
    for (int t = 0; t < int(std::size(kReportTables)); ++t) {
        const ReportTable &table = kReportTables[t];
        const QString name = QString::fromLatin1(table.name);
        if (t != kCatalogueTable && !db.HasTable(name)) {
            if (listing) {
                tails.ends[t] = 0; // an older file without it: nothing of any report is there
                tails.lastRows[t] = {};
            }
            continue;
        }
        const QString subNo = table.bySubNo ? QStringLiteral("rtrim(sSubNo),") : QStringLiteral("'',");
        QVariantList values;
        QStringList where;
        if (name == QLatin1String("TQVAR")) {
            where << QStringLiteral("nSoft=?");
            values << reporttree::kReportModule;
        }
        if (listing && !table.nameColumns) {
            platform::Recordset last(&db);
            last.Open(QStringLiteral("Select Max(rowid) From ") + name);
            tails.ends[t] = last.IsEOF() || last.IsNull(0) ? 0 : last.GetValue(0).toLongLong();
            tails.lastRows[t] = TailDigest(db, t, tails.ends[t]);
            continue;
        }
        if (!listing) {
            where << QStringLiteral("nNo=?");
            values << nNo;
        }
        const QString from = QStringLiteral(" From ") + name + QStringLiteral(" Where ");
        if (table.nameColumns) {
            // The report number and the sub-table number first, then the row id and what is digested.
            const bool readCatalogue = catalogue && t == kCatalogueTable;
            QString sql = QStringLiteral("Select nNo,") + subNo + QStringLiteral("rowid,") +
                          QString::fromLatin1(table.nameColumns) + QStringLiteral(" From ") + name;
            if (!where.isEmpty())
                sql += QStringLiteral(" Where ") + where.join(QStringLiteral(" And "));
            if (readCatalogue)
                sql += QStringLiteral(" Order By nNo,sSubNo");
            addRows(t, sql, values, readCatalogue);
            continue;
        }
        // The report's rows written since the listing.
        addRows(t,
                QStringLiteral("Select nNo,") + subNo + QStringLiteral("rowid") + from +
                    (where + QStringList{QStringLiteral("rowid>?")}).join(QStringLiteral(" And ")),
                values + QVariantList{tails.ends[t]}, false);
        if (TailDigest(db, t, tails.ends[t]) == tails.lastRows[t])
            continue;
        // The table's last rows were written anew since: the rows under the last id listed and the
        // table's last row now, where they are the report's, may be rows of it made anew.
        addRows(t,
                QStringLiteral("Select nNo,") + subNo + QStringLiteral("'written anew'") + from +
                    (where + QStringList{QStringLiteral("(rowid=? Or rowid=(Select Max(rowid) From ") + name +
                                         QStringLiteral("))")})
                        .join(QStringLiteral(" And ")),
                values + QVariantList{tails.ends[t]}, false);
    }
    return reports;
}

// What the delete of report nNo's item subNo removes, by its digests: the whole report, or the
// sub-table with those below it.
CBbListedContents ItemContents(const QHash<int, ReportDigests> &reports, int nNo, const QString &subNo,
                               const CBbListedContents &tails) {
    CBbListedContents contents = tails;
    contents.bRead = true;
    contents.digest = {};
    const auto report = reports.constFind(nNo);
    if (report == reports.constEnd())
        return contents;
    if (subNo.isEmpty()) {
        contents.digest = report->all;
        return contents;
    }
    const QString below = subNo + kReportTreeLevel;
    for (auto it = report->bySubNo.constBegin(); it != report->bySubNo.constEnd(); ++it)
        if (it.key().compare(subNo, Qt::CaseInsensitive) == 0 || it.key().startsWith(below, Qt::CaseInsensitive))
            contents.digest.Add(it.value());
    return contents;
}

// Fills each item's contents from the digests, down the tree: a sub-table's are its own and those
// of every number below it (as ItemContents adds them up), summed once for each level of each
// number.
void SetContents(QList<CBbTreeNode> &nodes, const QHash<int, ReportDigests> &reports,
                 const CBbListedContents &tails) {
    for (CBbTreeNode &node : nodes) {
        node.contents = ItemContents(reports, node.record.nNo, QString(), tails);
        // Sub-table number in small letters -> its digest with those below it; the numbers are
        // looked at where the digests keep them, and copied only when they have capitals.
        QHash<QStringView, platform::RowDigest> below;
        QStringList lowered;
        const auto report = reports.constFind(node.record.nNo);
        if (report != reports.constEnd())
            for (auto it = report->bySubNo.constBegin(); it != report->bySubNo.constEnd(); ++it) {
                QStringView key = it.key();
                if (HasCapitals(key)) {
                    lowered << it.key().toLower();
                    key = lowered.constLast();
                }
                for (qsizetype end = key.size(); end > 0; end = key.lastIndexOf(kReportTreeLevel, end - 1))
                    below[key.left(end)].Add(it.value());
            }
        const std::function<void(QList<CBbTreeNode> &)> fill = [&](QList<CBbTreeNode> &children) {
            for (CBbTreeNode &child : children) {
                child.contents = tails;
                child.contents.bRead = true;
                const QString &subNo = child.record.sSubNo;
                child.contents.digest = HasCapitals(subNo) ? below.value(QString(subNo.toLower()))
                                                           : below.value(QStringView(subNo));
                fill(child.children);
            }
        };
        fill(node.children);
    }
}

// A report or sub-table as the tree's delete compares it: its catalogue row, and what it holds.
struct CReportTreeItem {
    CBbCatalogRecord row;
    CBbListedContents contents;
    bool operator==(const CReportTreeItem &o) const { return row == o.row && contents == o.contents; }
};

// The item stored under the report number and sub-table number now, with what it holds as against
// the tables' last rows at the listing (tails); none without its catalogue row.
std::optional<CReportTreeItem> ReadReportTreeItem(int nNo, const QString &subNo, CBbListedContents tails,
                                                  Database &db) {
    CReportTreeItem item;
    if (!item.row.ReadOne(nNo, subNo, db))
        return std::nullopt;
    item.contents = ItemContents(ReadReportDigests(db, nNo, tails, nullptr), nNo, subNo, tails);
    return item;
}

// The numbers and names of the sub-tables a generation makes below report nNo's sub-table subNo
// (empty: below the report), read on db under the caller's lock; the refusal when none may be made.
QString PlanSubTables(reporttree::SubTableKind kind, int nNo, const QString &subNo, Database &db,
                      QList<QPair<QString, QString>> &rows) {
    const QString prefix = subNo.isEmpty() ? QString() : subNo + kReportTreeLevel;
    const platform::SqlCondition below =
        subNo.isEmpty() ? platform::SqlCondition{QStringLiteral("sSubNo<>''"), {}}
                        : platform::CodesBelow(QStringLiteral("sSubNo"), subNo, kReportTreeLevel);
    if (QueryCount(db, QStringLiteral("Select Count(*) From bbInfo7 Where nNo=? And ") + below.text,
                   QVariantList{nNo} + below.values) > 0)
        return QStringLiteral("该表已有子表！");
    if (kind != reporttree::UnitSubTables) {
        const int count = kind == reporttree::MonthSubTables ? 12 : 4;
        if (prefix.size() + QString::number(count).size() > kReportTreeMaxSubNo)
            return QStringLiteral("该表子表的长度不够！");
        for (int i = 1; i <= count; ++i)
            rows.append({prefix + QString::number(i),
                         kind == reporttree::MonthSubTables ? QStringLiteral("月") : QStringLiteral("季")});
        return QString();
    }
    // Each unit's sub-table is numbered by the value of its code, so two codes of the same value (01
    // and 1) would make one number twice.
    QHash<qlonglong, QString> codeOf;
    qlonglong largest = 0;
    platform::Recordset rs(&db);
    for (rs.Open(QStringLiteral("Select rtrim(KNO),rtrim(Na) From CKDW Order By KNO")); !rs.IsEOF();
         rs.MoveNext()) {
        const QString code = rs.GetText(0);
        const qlonglong value = LeadingValue(code);
        if (value <= 0)
            return QStringLiteral("单位编码“%1”不能作为子表号！").arg(code);
        if (codeOf.contains(value))
            return QStringLiteral("单位编码“%1”与“%2”的数值相同，不能产生单位子表！")
                .arg(codeOf.value(value), code);
        codeOf.insert(value, code);
        largest = std::max(largest, value);
        rows.append({prefix + QString::number(value), rs.GetText(1)});
    }
    if (rows.isEmpty())
        return QStringLiteral("单位表中没有单位！");
    if (prefix.size() + QString::number(largest).size() > kReportTreeMaxSubNo)
        return QStringLiteral("该表子表的长度不够！");
    return QString();
}

// The report or sub-table an add goes below, as the tree listed it, found again by its number: the
// same while it holds the name listed. One deleted and made anew under the number is another; an
// upload number another copy gave it does not make it another.
CShownRow<CBbCatalogRecord> ReportTreeParent(const CBbCatalogRecord &listed) {
    return CShownRow<CBbCatalogRecord>(
        listed,
        [listed](Database &db) -> std::optional<CBbCatalogRecord> {
            CBbCatalogRecord stored;
            if (!stored.ReadOne(listed.nNo, listed.sSubNo, db))
                return std::nullopt;
            return stored;
        },
        [](const CBbCatalogRecord &stored, const CBbCatalogRecord &shown) {
            return stored.sNa == shown.sNa;
        });
}

// The item as the status line names it, with the name of its report as stored now.
QString StoredItemLabel(const CBbCatalogRecord &item, Database &db) {
    CBbCatalogRecord report;
    if (!item.sSubNo.isEmpty())
        report.ReadOne(item.nNo, QString(), db);
    return item.Label(report.sNa);
}

} // namespace

QString CBbTreeNode::Text() const {
    return QLatin1Char('(') + sLevel + QLatin1Char(')') + record.sNa;
}

namespace reporttree {

QList<CBbTreeNode> LoadReportTree(Database &db) {
    // The catalogue and what each item holds as of one moment: a read transaction that takes no
    // lock, rolled back.
    const platform::ScopedReadMoment oneMoment(db);
    CBbCatalogRecordArray rows;
    CBbListedContents tails;
    const QHash<int, ReportDigests> digests = ReadReportDigests(db, -1, tails, &rows);
    QList<CBbTreeNode> reports = BuildReportTree(rows);
    SetContents(reports, digests, tails);
    return reports;
}

const CBbTreeNode *FindTreeItem(const QList<CBbTreeNode> &reports, int nNo, const QString &subNo) {
    for (const CBbTreeNode &node : reports) {
        if (node.record.nNo == nNo && node.record.sSubNo == subNo)
            return &node;
        if (node.record.nNo == nNo)
            if (const CBbTreeNode *found = FindTreeItem(node.children, nNo, subNo))
                return found;
    }
    return nullptr;
}

QList<CBbTreeNode> BuildReportTree(const CBbCatalogRecordArray &rows) {
    // Parents are found by their full number; a child's parent is the part before its last level.
    QList<CBbTreeNode> reports;
    QMap<int, QMap<QString, QList<CBbCatalogRecord>>> children; // report, parent number -> rows
    for (const CBbCatalogRecord &r : rows) {
        if (r.sSubNo.isEmpty()) {
            CBbTreeNode node;
            node.record = r;
            node.sLevel = QString::number(r.nNo);
            reports.append(node);
        } else {
            const int mark = int(r.sSubNo.lastIndexOf(kReportTreeLevel));
            children[r.nNo][mark < 0 ? QString() : r.sSubNo.left(mark)].append(r);
        }
    }
    std::function<void(CBbTreeNode &, const QMap<QString, QList<CBbCatalogRecord>> &)> addBelow =
        [&addBelow](CBbTreeNode &parent, const QMap<QString, QList<CBbCatalogRecord>> &byParent) {
            for (const CBbCatalogRecord &r : byParent.value(parent.record.sSubNo)) {
                CBbTreeNode node;
                node.record = r;
                const int mark = int(r.sSubNo.lastIndexOf(kReportTreeLevel));
                node.sLevel = mark < 0 ? r.sSubNo : r.sSubNo.mid(mark + 1);
                addBelow(node, byParent);
                parent.children.append(node);
            }
        };
    for (CBbTreeNode &report : reports)
        addBelow(report, children.value(report.record.nNo));
    for (CBbTreeNode &report : reports)
        SortByLevel(report.children);
    return reports;
}

QString ItemNumber(const QString &itemText) {
    const int close = int(itemText.indexOf(QLatin1Char(')'), 1));
    if (close < 1)
        return QString();
    return itemText.mid(1, close - 1);
}

void ParseItemPath(const QStringList &path, int &nNo, QString &subNo) {
    nNo = path.isEmpty() ? -1 : path.first().toInt();
    subNo = path.mid(1).join(kReportTreeLevel);
}

void BuildItemPath(QStringList &path, int nNo, const QString &subNo) {
    path.clear();
    if (nNo < 0)
        return;
    path << QString::number(nNo);
    if (!subNo.isEmpty())
        path << subNo.split(kReportTreeLevel);
}

QList<int> FindRememberedItem(const QList<CBbTreeNode> &reports, const QStringList &path) {
    if (reports.isEmpty())
        return {};
    if (path.isEmpty())
        return {0};
    QList<int> found;
    const QList<CBbTreeNode> *siblings = &reports;
    for (int level = 0; level < path.size() && !siblings->isEmpty(); ++level) {
        const qlonglong wanted = LeadingValue(path.at(level));
        int index = 0;
        for (; index < siblings->size(); ++index) {
            const qlonglong number = LeadingValue(siblings->at(index).sLevel);
            if (number >= wanted)
                break;
        }
        if (index == siblings->size()) {
            found.append(index - 1); // all smaller: the last sibling
            return found;
        }
        found.append(index);
        const CBbTreeNode &node = siblings->at(index);
        if (LeadingValue(node.sLevel) != wanted || level + 1 == path.size() || node.children.isEmpty())
            return found;
        siblings = &node.children;
    }
    return found;
}

bool IsCommandAllowed(int id, const CommandState &state) {
    switch (id) {
    case ID_CALCULATOR:
    case ID_REFRESH:
    case ID_HELP:
        return true;
    default:
        break;
    }
    // The administrator manages operators and files, not the reports of an account set.
    if (state.strOperatorNo == QStringLiteral("101"))
        return false;
    const int c = state.nPathCount;
    const auto right = [&state](const char *code) {
        return state.hasRight && state.hasRight(QString::fromLatin1(code));
    };
    switch (id) {
    case ID_MONTH_SUBTABLES:
    case ID_QUARTER_SUBTABLES:
    case ID_OPEN:
    case ID_MODIFY:
    case ID_DELETE:
    case ID_COPY:
        return c > 0;
    case ID_UNIT_SUBTABLES:
        return c > 0 && state.bHasUnitTable;
    case ID_NEW:
        return c >= 0;
    case ID_PASTE_STRUCTURE:
        return c >= 1 && state.bClipboardHasTree;
    case ID_EDIT_GROUPS:
        return right("01");
    case ID_EDIT_GROUP_FORMATS:
        return right("02");
    case ID_EXPORT:
        return right("03");
    case ID_LOAD:
        return right("04");
    case ID_CUT:
        return false;
    default:
        return true;
    }
}

bool GenerateSubTables(SubTableKind kind, const CBbCatalogRecord &parent, Database &db) {
    const CShownRow<CBbCatalogRecord> shown = ReportTreeParent(parent);
    QList<QPair<QString, QString>> rows; // number, name
    QString stored;
    const auto check = [&]() -> CWriteRefusal {
        if (const CWriteRefusal changed = shown.Check(db, parent.ItemName(), ShownRowAct::Save);
            changed.Refused())
            return changed;
        stored = StoredItemLabel(parent, db);
        const QString refusal = PlanSubTables(kind, parent.nNo, parent.sSubNo, db, rows);
        return refusal.isEmpty() ? CWriteRefusal()
                                 : CWriteRefusal(refusal, platform::MB_OK | platform::MB_ICONERROR);
    };
    const auto write = [&] {
        for (const auto &[number, name] : rows)
            db.Execute(QStringLiteral("Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(?,?,?,'')"),
                       {parent.nNo, number, name}, platform::dbFailOnError);
    };
    CWriteRefusal refused;
    if (!RunCheckedWrite(db, CWriteOutcome(ReportRows(), {QString::number(parent.nNo)}), check, write,
                         &refused)) {
        platform::ShowMessage(refused.text, refused.style);
        return false;
    }
    const char *const made[] = {"的月子表", "的季子表", "的单位子表"};
    platform::ReportAction(QStringLiteral("已存盘：") + stored + QString::fromUtf8(made[kind]));
    return true;
}

bool PasteReport(const QStringList &keys, const QString &sourcePath, Database &targetDb, int &newNo) {
    if (keys.size() != 1)
        return false;
    bool ok = false;
    const int srcNo = keys.first().toInt(&ok);
    if (!ok || srcNo < 0)
        return false;
    std::unique_ptr<Database> opened;
    Database *source = OpenSource(sourcePath, targetDb, opened);
    if (!source)
        return false;
    if (QueryCount(*source, QStringLiteral("Select Count(*) From bbInfo Where nNo=?"), {srcNo}) == 0) {
        platform::ReportError(QStringLiteral("源报表已不存在！"));
        return false;
    }
    return CBbCatalogRecord::CopyReport(srcNo, newNo, targetDb, *source);
}

bool PasteStructure(const QStringList &keys, const QString &sourcePath, const CBbCatalogRecord &target,
                    Database &targetDb) {
    int srcNo = -1;
    QString srcSub;
    ParseItemPath(keys, srcNo, srcSub);
    if (srcNo < 0 || target.nNo < 0)
        return false;
    std::unique_ptr<Database> opened;
    Database *source = OpenSource(sourcePath, targetDb, opened);
    if (!source)
        return false;
    const CShownRow<CBbCatalogRecord> shown = ReportTreeParent(target);
    QString stored;
    const auto check = [&]() -> CWriteRefusal {
        if (const CWriteRefusal changed = shown.Check(targetDb, target.ItemName(), ShownRowAct::Save);
            changed.Refused())
            return changed;
        stored = StoredItemLabel(target, targetDb);
        return CWriteRefusal();
    };
    CWriteRefusal refused;
    int written = 0;
    if (!RunCheckedWrite(
            targetDb, CWriteOutcome(ReportRows(), {}), check,
            [&] {
                written = CBbCatalogRecord::CopySubTableCatalogue(srcNo, srcSub, target.nNo, target.sSubNo,
                                                                  targetDb, *source);
            },
            &refused)) {
        platform::ShowMessage(refused.text, refused.style);
        return false;
    }
    // A source without a sub-table that fits below the item wrote nothing.
    if (written == 0) {
        platform::ReportAction(QStringLiteral("未存盘：") + stored +
                               QStringLiteral("的子表结构（无子表可粘贴）"));
        return false;
    }
    platform::ReportAction(QStringLiteral("已存盘：") + stored + QStringLiteral("的子表结构"));
    return true;
}

DeleteResult DeleteShownItem(const CBbCatalogRecord &shown, const CBbListedContents &listedContents,
                             Database &db, const PasswordCheck &checkPassword) {
    if (!platform::AskYesNo(QStringLiteral("真的要删除此表吗？"), platform::MB_ICONQUESTION))
        return DeleteResult::Declined;
    const QString what = shown.ItemName();
    // The catalogue row as the tree listed it, with what named the item then: an item deleted and
    // made anew under its number since, renamed, or with rows written since, is not the one listed.
    const CShownRow<CReportTreeItem> item(CReportTreeItem{shown, listedContents}, [&](Database &file) {
        return ReadReportTreeItem(shown.nNo, shown.sSubNo, listedContents, file);
    });
    const auto storedPassword = [&](QString *name) {
        CTqbbData header;
        if (!header.ReadInfo(shown.nNo, db))
            return QString();
        if (name)
            *name = header.sNa;
        return header.sWritePsd;
    };
    for (;;) {
        // Looked at before the password is asked for; looked at again under the lock.
        if (!item.StillShown(db)) {
            const QString refusal = ChangedElsewhere(what, ShownRowAct::Delete);
            platform::ShowMessage(refusal, platform::MB_OK | platform::MB_ICONWARNING);
            platform::ReportWriteOutcome(
                {ReportRows(), {QString::number(shown.nNo)}, platform::RefusalLine(refusal)});
            return DeleteResult::Refused;
        }
        QString name = shown.sNa;
        const QString password = storedPassword(&name);
        if (!password.isEmpty() && !checkPassword(name, password))
            return DeleteResult::Declined;
        CWriteRefusal refused;
        const auto check = [&]() -> CWriteRefusal {
            const CWriteRefusal changed = item.Check(db, what, ShownRowAct::Delete);
            if (changed.Refused())
                return changed;
            // Another copy gave the report another password since it was typed: asked for again.
            return storedPassword(nullptr) == password ? CWriteRefusal() : CWriteRefusal::AskAgain();
        };
        if (RunCheckedWrite(
                db,
                CWriteOutcome(ReportRows(), {QString::number(shown.nNo)},
                              QStringLiteral("已删除：") + shown.Label(name)),
                check, [&] { CBbCatalogRecord::DeleteItem(shown.nNo, shown.sSubNo, db); }, &refused)) {
            return DeleteResult::Deleted;
        }
        if (refused.askAgain)
            continue;
        platform::ShowMessage(refused.text, refused.style);
        return DeleteResult::Refused;
    }
}

} // namespace reporttree
