// The report tree's logic; see the header.
#include "reports/ReportTree.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/ShownRow.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/BusyTimeout.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "reports/TqbbData.h"

#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cstring>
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

// The digest of rows: two independent 64-bit hashes of each row (its table, then every column with
// its kind and length before it), added up, so that the rows may come in any order and the digest
// of a sub-table with those below it is the sum of theirs.
using RowsDigest = std::array<quint64, 2>;

void AddDigest(RowsDigest &sum, const RowsDigest &part) {
    sum[0] += part[0];
    sum[1] += part[1];
}

// Two 64-bit hashes of bytes, in one pass of eight bytes at a time (multiply and shift mixing): a
// digest, not a secret, and cheap enough to run over every row of every report at each listing.
RowsDigest HashBytes(const char *data, qsizetype size) {
    quint64 a = 0x9e3779b97f4a7c15ull ^ quint64(size), b = 0xc2b2ae3d27d4eb4full + quint64(size);
    const auto mix = [&](quint64 k) {
        a = (a ^ (k * 0xbf58476d1ce4e5b9ull)) * 0x94d049bb133111ebull;
        a ^= a >> 31;
        b = (b + (k ^ (k >> 29))) * 0xff51afd7ed558ccdull;
        b ^= b >> 33;
    };
    while (size >= 8) {
        quint64 k;
        std::memcpy(&k, data, 8);
        mix(k);
        data += 8;
        size -= 8;
    }
    if (size > 0) {
        quint64 k = 0;
        std::memcpy(&k, data, size_t(size));
        mix(k ^ (quint64(size) << 56));
    }
    const auto finish = [](quint64 h) {
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 29;
        return h;
    };
    return {finish(a), finish(b)};
}

RowsDigest RowDigest(int table, const platform::RowView &row, int firstColumn) {
    QVarLengthArray<char, 512> bytes;
    const auto number = [&bytes](qint64 value) {
        bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
    };
    number(table);
    const int columns = row.ColumnCount();
    for (int column = firstColumn; column < columns; ++column) {
        if (row.IsNull(column)) {
            number(-1);
        } else if (row.HoldsInteger(column)) {
            // As stored, with no text made of it.
            number(-2);
            number(row.GetInt(column));
        } else {
            const QByteArrayView text = row.GetUtf8(column);
            number(text.size());
            bytes.append(text.data(), text.size());
        }
    }
    return HashBytes(bytes.constData(), bytes.size());
}

// A number text without the blanks older files pad CHAR columns with.
QByteArrayView TrimmedEnd(QByteArrayView text) {
    while (!text.isEmpty() && text.back() == ' ')
        text.chop(1);
    return text;
}

// What the rows of one report add up to: all of them, and those of each sub-table number (its
// catalogue row and values).
struct ReportDigests {
    RowsDigest all{};
    QHash<QString, RowsDigest> bySubNo;
};

// The digests of every report (nNo < 0) or of report nNo, as stored now: every row a delete of the
// report removes, table by table.
QHash<int, ReportDigests> ReadReportDigests(Database &db, int nNo) {
    QHash<int, ReportDigests> reports;
    struct Table {
        const char *name;
        bool bySubNo;
        const char *columns;
    };
    // After the report number and (bySubNo) the sub-table number: every other column, but the
    // report's passwords (a password another copy set is asked for, not a report made anew); the
    // tables of cells and values by name, for they hold most rows.
    static const Table tables[] = {{"bbInfo", false, "sNa,sCopyRight,nRowNum,nColNum"},
                                   {"bbInfo1", false, "*"},
                                   {"bbInfo2", false, "*"},
                                   {"bbInfo3", false, "*"},
                                   {"bbInfo4", false, "*"},
                                   {"bbInfo5", false, "sFlg,nx,ny,sValue"},
                                   {"bbInfo6", true, "nx,ny,sValue"},
                                   {"bbInfo7", true, "sNa,srptNo"},
                                   {"TQVAR", false, "*"}};
    platform::Recordset rs(&db);
    for (int t = 0; t < int(std::size(tables)); ++t) {
        const Table &table = tables[t];
        const QString name = QString::fromLatin1(table.name);
        if (!db.HasTable(name))
            continue; // an older file without it: nothing of the report is there
        const bool variables = name == QLatin1String("TQVAR");
        // The key columns first, then the columns the digest takes.
        QString sql = QStringLiteral("Select nNo,") +
                      (table.bySubNo ? QStringLiteral("sSubNo,") : QStringLiteral("'',")) +
                      QString::fromLatin1(table.columns) + QStringLiteral(" From ") + name;
        QVariantList values;
        QStringList where;
        if (variables) {
            where << QStringLiteral("nSoft=?");
            values << reporttree::kReportModule;
        }
        if (nNo >= 0) {
            where << QStringLiteral("nNo=?");
            values << nNo;
        }
        if (!where.isEmpty())
            sql += QStringLiteral(" Where ") + where.join(QStringLiteral(" And "));
        // The rows of one report, and of one sub-table, mostly follow each other: the last ones
        // found are looked at first.
        int lastNo = 0;
        ReportDigests *report = nullptr;
        QByteArray lastSubNo;
        RowsDigest *subTable = nullptr;
        rs.Scan(sql, values, [&](const platform::RowView &row) {
            RowsDigest part = RowDigest(t, row, 2);
            if (table.bySubNo) {
                // The sub-table number is part of the row (a value moved to another sub-table is
                // another row).
                const QByteArrayView subNo = TrimmedEnd(row.GetUtf8(1));
                const RowsDigest key = HashBytes(subNo.data(), subNo.size());
                part = {part[0] ^ key[0], part[1] ^ key[1]};
            }
            const int number = int(row.GetInt(0));
            if (!report || number != lastNo) {
                report = &reports[number];
                lastNo = number;
                subTable = nullptr;
            }
            AddDigest(report->all, part);
            if (!table.bySubNo)
                return;
            const QByteArrayView subNo = TrimmedEnd(row.GetUtf8(1));
            if (!subTable || subNo != QByteArrayView(lastSubNo)) {
                lastSubNo = subNo.toByteArray();
                subTable = &report->bySubNo[QString::fromUtf8(lastSubNo)];
            }
            AddDigest(*subTable, part);
        });
    }
    return reports;
}

// What the delete of report nNo's item subNo removes, by its digests: the whole report, or the
// sub-table with those below it.
CBbListedContents ItemContents(const QHash<int, ReportDigests> &reports, int nNo, const QString &subNo) {
    CBbListedContents contents;
    contents.bRead = true;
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
            AddDigest(contents.digest, it.value());
    return contents;
}

// Fills each item's contents from the digests, down the tree.
void SetContents(QList<CBbTreeNode> &nodes, const QHash<int, ReportDigests> &reports) {
    for (CBbTreeNode &node : nodes) {
        node.contents = ItemContents(reports, node.record.nNo, node.record.sSubNo);
        SetContents(node.children, reports);
    }
}

// A report or sub-table as the tree's delete compares it: its catalogue row, and what it holds.
struct CReportTreeItem {
    CBbCatalogRecord row;
    CBbListedContents contents;
    bool operator==(const CReportTreeItem &o) const { return row == o.row && contents == o.contents; }
};

// The item stored under the report number and sub-table number now; none without its catalogue row.
std::optional<CReportTreeItem> ReadReportTreeItem(int nNo, const QString &subNo, Database &db) {
    CReportTreeItem item;
    if (!item.row.ReadOne(nNo, subNo, db))
        return std::nullopt;
    item.contents = ItemContents(ReadReportDigests(db, nNo), nNo, subNo);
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
    CBbCatalogRecord::LoadCatalog(QStringLiteral("Order By nNo,sSubNo"), {}, rows, db);
    QList<CBbTreeNode> reports = BuildReportTree(rows);
    SetContents(reports, ReadReportDigests(db, -1));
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
    if (!RunCheckedWrite(db, check, write, &refused)) {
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
            targetDb, check,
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
    // The catalogue row as the tree listed it, with what the item held then: an item deleted and
    // made anew under its number since, or changed, is not the one listed.
    const CShownRow<CReportTreeItem> item(CReportTreeItem{shown, listedContents}, [&shown](Database &file) {
        return ReadReportTreeItem(shown.nNo, shown.sSubNo, file);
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
            platform::ShowMessage(ChangedElsewhere(what, ShownRowAct::Delete),
                                  platform::MB_OK | platform::MB_ICONWARNING);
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
                db, check, [&] { CBbCatalogRecord::DeleteItem(shown.nNo, shown.sSubNo, db); }, &refused)) {
            platform::ReportAction(QStringLiteral("已删除：") + shown.Label(name));
            return DeleteResult::Deleted;
        }
        if (refused.askAgain)
            continue;
        platform::ShowMessage(refused.text, refused.style);
        return DeleteResult::Refused;
    }
}

} // namespace reporttree
