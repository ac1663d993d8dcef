// What the report tree of the template box shows and does, without a window: the reports of a
// year file with their sub-tables level by level, item paths (report number, then the sub-table
// levels), the item to select after a reload, which commands are allowed, the generation of
// month, quarter and unit sub-tables, and the paste of a report or of a sub-table structure.
#pragma once

#include "platform/db/RowDigest.h"
#include "reports/BbCatalogRecord.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace platform {
class Database;
}

// What named a report or sub-table when the tree listed it, and what a delete of it removes: its
// catalogue rows (a sub-table's with those below it, a report's all of them) and a report's header
// row, each with its row id, added up as platform::RowDigest adds rows; and each report table's
// last row then with what the report holding it held in the table, so that a delete finds the rows
// of the item written since (its cells, values, layout and variables, which a listing does not
// read otherwise). Not read (a tree built from rows given) matches nothing.
struct CBbListedContents {
    static constexpr int kTables = 9;
    bool bRead = false;
    platform::RowDigest digest;
    // Each report table's last row id (0 for a table the file had not), and the digest of the rows
    // the report holding that row held in the table.
    std::array<qint64, kTables> ends{};
    std::array<platform::RowDigest, kTables> lastRows{};
    bool operator==(const CBbListedContents &o) const {
        return bRead && o.bRead && digest == o.digest;
    }
};

// One report or sub-table of the tree with the sub-tables one level below it.
struct CBbTreeNode {
    CBbCatalogRecord record;
    QString sLevel; // the number shown in parentheses: the report number or the last level
    QList<CBbTreeNode> children;
    CBbListedContents contents; // read with the catalogue by LoadReportTree

    // "(3)资产负债表" for a report, "(12)月" for a sub-table.
    QString Text() const;
};

namespace reporttree {

// Commands of the report tree's context menu.
enum Command : int {
    ID_MONTH_SUBTABLES = 33355,
    ID_QUARTER_SUBTABLES = 33356,
    ID_UNIT_SUBTABLES = 33357,
    ID_CALCULATOR = 43002,
    ID_NEW = 43004,
    ID_OPEN = 43005,
    ID_MODIFY = 43006,
    ID_DELETE = 43007,
    ID_TOGGLE_TEMPLATE_BOX = 43101,
    ID_REFRESH = 43112,
    ID_RENAME_MODULE = 43122,
    ID_EDIT_GROUPS = 43345,
    ID_EDIT_GROUP_FORMATS = 43346,
    ID_OPEN_WITH_GROUP = 43347,
    ID_OPEN_FILES = 43350,
    ID_PASTE_STRUCTURE = 43351,
    ID_EXPORT = 43352,
    ID_LOAD = 43353,
    ID_COPY = 57634,
    ID_CUT = 57635,
    ID_PASTE = 57637,
    ID_HELP = 57670,
};

constexpr unsigned kClipboardFormat = 531;
constexpr int kReportModule = 3;

// Every report of the year file in number order, each with its sub-tables; the sub-tables of one
// parent in the numeric order of their last level (1, 2, 10). A sub-table whose parent is
// missing from the catalogue is not shown. Each item comes with what it holds (its contents),
// read as of the same moment as the catalogue in one read transaction that takes no lock.
QList<CBbTreeNode> LoadReportTree(platform::Database &db);
// The item of report nNo with sub-table number subNo (empty: the report) in a tree; none when the
// tree does not show it.
const CBbTreeNode *FindTreeItem(const QList<CBbTreeNode> &reports, int nNo, const QString &subNo);
// The same tree of catalogue rows given.
QList<CBbTreeNode> BuildReportTree(const CBbCatalogRecordArray &rows);

// The number inside the parentheses of an item text, "(12)月" gives "12"; empty when the text
// has no ")" after its second character.
QString ItemNumber(const QString &itemText);
// Report number (first element, -1 for an empty path) and sub-table number (the other elements
// joined by "\").
void ParseItemPath(const QStringList &path, int &nNo, QString &subNo);
// The reverse; nothing for a negative report number.
void BuildItemPath(QStringList &path, int nNo, const QString &subNo);

// Which item a reload selects for a remembered path, as indexes from the root's children down
// (empty: the root). An empty path selects the first report. Otherwise each level is looked
// for among the children of the item found so far: the item with the wanted number is taken and
// the walk goes on below it unless this is the last level or it has no children; smaller
// numbers are passed over; the first larger number, or the last sibling, is taken and ends it.
// So a deleted item's path lands on its nearest remaining sibling.
QList<int> FindRememberedItem(const QList<CBbTreeNode> &reports, const QStringList &path);

// What the enabling rules look at.
struct CommandState {
    int nPathCount = -1;            // of the selected item: -1 none, 0 the root, 1 a report, more a sub-table
    QString strOperatorNo;          // the logged-in operator
    bool bHasUnitTable = false;     // the year file has the table PM
    bool bClipboardHasTree = false; // the clipboard holds a record of this tree's format
    std::function<bool(const QString &right)> hasRight; // the operator's rights of the report module
};
// Calculator, refresh and help always; for operator "101" nothing else. Cut never.
bool IsCommandAllowed(int id, const CommandState &state);

enum SubTableKind { MonthSubTables, QuarterSubTables, UnitSubTables };
// Creates the catalogue rows of 12 month sub-tables ("月"), 4 quarter sub-tables ("季") or one
// sub-table per unit of the unit table CKDW (numbered by the unit code's value, named by the
// unit) below the report or sub-table parent as the tree listed it (its catalogue row). Under the
// write lock parent must still be stored under its number with the name listed: one deleted and
// made anew under the number is refused ("报表(2)利润表已被其他窗口或其他程序修改或删除，未存盘！").
// Refused with a message too when the item has sub-tables already, when a number would be longer
// than 15 characters, and for units when a code has no positive value or two codes have the same
// value (01 and 1). All rows or none are written. True when rows were written; it then says
// "已存盘：报表(2)利润表的月子表" (季子表, 单位子表; below a sub-table "报表(1)资产负债表\1 一月的月子表").
bool GenerateSubTables(SubTableKind kind, const CBbCatalogRecord &parent, platform::Database &db);

// What a delete from the tree came to.
enum class DeleteResult { Deleted, Declined, Refused };
// Asks for a report's write password (name: the report's name, expected: the password stored);
// true only once the operator typed it.
using PasswordCheck = std::function<bool(const QString &name, const QString &expected)>;
// Deletes the report or sub-table the tree showed as shown (its catalogue row as listed, with the
// contents listed with it): a whole report with its tables and variables, or a sub-table with every
// sub-table below it. Asks "真的要删除此表吗？", then for the report's write password as it is stored
// then, if it has one; under the write lock the catalogue row must still be as shown and the item
// still hold what it held when the tree listed it (else nothing is deleted and the user is told: an
// item deleted and made anew under the number, or changed, since the listing is not the one
// listed), and the password still the one typed (else it is asked for again). A delete says
// "已删除：报表(n)名" (a sub-table: "已删除：报表(n)名\子表号 子表名").
DeleteResult DeleteShownItem(const CBbCatalogRecord &shown, const CBbListedContents &listed,
                             platform::Database &db, const PasswordCheck &checkPassword);

// Pastes the report named by keys (exactly one key: a report number) from the year file at
// sourcePath (this file when it is targetDb's own path) into targetDb. newNo gets the number
// used. False, said to the operator, when the source cannot be opened or the report is gone; false
// without a message when keys name no report.
bool PasteReport(const QStringList &keys, const QString &sourcePath, platform::Database &targetDb,
                 int &newNo);
// Copies the catalogue rows of the sub-tables below the item named by keys in the year file at
// sourcePath to below the report or sub-table target as the tree listed it (its catalogue row). Under
// the write lock target must still be stored under its number with the name listed, else nothing is
// copied and the user is told. A paste says "已存盘：报表(2)利润表的子表结构"; one whose source has no
// sub-table that fits there writes nothing, says "未存盘：…的子表结构（无子表可粘贴）" and is false.
bool PasteStructure(const QStringList &keys, const QString &sourcePath, const CBbCatalogRecord &target,
                    platform::Database &targetDb);

} // namespace reporttree
