// Report groups (报表组) and their formats (报表组格式), without windows. A group names a set of
// report files by one path format whose placeholders "<n>" stand for the values of key n of the
// group's format; a format is a named list of keys, each with a list of named values (tables
// FMT1, FMT2, FMT3 and SheetTab of the year file).
//
// Saving a group or a format row checks its number is unique, and that the format or key it goes
// under and the row it changes are still there, in the same transaction that writes it; renumbering a format
// or key carries the number into its dependent rows in that transaction too. Deleting asks first and removes
// a format or key with everything below it at once, and only the row its list showed. Every change writes the
// report module's operation log.
#pragma once

#include <optional>

#include "app/ShownRow.h"
#include "platform/message/ActionReport.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace platform {
class Database;
}
class CLogWriter;

struct CReportGroup {
    int nNo = 0;
    int nFormat = 0;
    QString sName;
    QString sPath;
    QString sFormatName; // the format's name (empty where the list does not join it)
    friend bool operator==(const CReportGroup &, const CReportGroup &) = default;
};
// What names a group to its user: its number and name.
CRowName RowName(const CReportGroup &group);

// A key of a format with its values in number order.
struct CGroupKey {
    int nNo = 0;
    QString sName;
    QList<int> valueNumbers;
    QStringList valueNames;
};

// One row of a format list (formats, keys or values).
struct CGroupFormatRow {
    int nNo = 0;
    QString sName;
    friend bool operator==(const CGroupFormatRow &, const CGroupFormatRow &) = default;
};
// What names a format, key or value row to its user: its number and name.
CRowName RowName(const CGroupFormatRow &row);

namespace reportgroups {

constexpr int kReportModule = 3;
constexpr int kFormatOperation = 0; // 报表文件组格式设置
constexpr int kGroupOperation = 1;  // 报表文件组的格式指定

// Every group in number order (the open-by-group list).
QList<CReportGroup> LoadGroups(platform::Database &db);
// The groups whose format exists, with the format's name (the group list).
QList<CReportGroup> LoadGroupsWithFormats(platform::Database &db);
// The group of number nNo as LoadGroupsWithFormats lists it: none when it is gone or its format is.
std::optional<CReportGroup> LoadGroupWithFormat(platform::Database &db, int nNo);
// The keys of a format with their values.
QList<CGroupKey> LoadKeys(int nFormat, platform::Database &db);

// "<n>": the placeholder of key n.
QString Placeholder(int nKey);
// The paths of a path format for the values chosen of each key (key number, chosen value names
// in row order): one path per combination, the first key's values outermost. Keys whose
// placeholder the format lacks are passed over; a placeholder of no listed key stays as typed.
// Empty when a key that occurs has nothing chosen.
QStringList ExpandPaths(const QString &pathFormat, const QList<QPair<int, QStringList>> &chosen);

// What the group edit dialog saves: add (a new group) or change the group numbered oldNo.
struct GroupEdit {
    bool bAdd = true;
    int nOldNo = -1;
    QString strNumber; // as typed; empty counts as 0
    int nFormat = -1;  // -1: none chosen
    QString strName;
    QString strPath;
    // The group as the dialog loaded it (a change): only the fields that differ from it are written.
    CReportGroup loaded = {};
    // The format as the dialog's list showed it (its name; nFormat its number).
    QString strFormatName;
};
enum GroupField { NumberField = 1045, NameField = 1046, PathField = 1047 };
// Saves the group; false with a message (focus: the field concerned) or, with no format
// chosen, without one. savedNo gets the group's number. Under the write lock the format must still
// be stored as the dialog listed it (number and name), and a changed group still under its number
// with the name it was loaded with: a row renamed, or deleted and made anew, meanwhile is refused
// (ChangedElsewhere). A change writes only the fields that differ from edit.loaded, and one that
// differs in none writes nothing and says "未存盘：报表组(n)名（未修改）"; a save says
// "已存盘：报表组(n)名".
bool SaveGroup(const GroupEdit &edit, platform::Database &db, CLogWriter &log, int &savedNo, int &focus);
// Asks, then deletes the group the list showed as shown (every column listed, its format's name
// too), only while it is still stored so (looked at under the write lock; told otherwise). False
// when nothing was deleted; a delete says "已删除：报表组(n)名", as the outcome on GroupRows() (done
// or refused: the group lists read the groups again).
const platform::RowKind &GroupRows();
bool DeleteGroup(const CReportGroup &shown, platform::Database &db, CLogWriter &log);

// Level 0 formats, 1 keys of format, 2 values of format's key.
QList<CGroupFormatRow> LoadFormatRows(int level, int nFormat, int nKey, platform::Database &db);
struct FormatEdit {
    int nLevel = 0;
    bool bAdd = true;
    int nFormat = -1; // the current format (levels 1 and 2)
    int nKey = -1;    // the current key (level 2)
    int nOldNo = -1;
    QString strNumber;
    QString strName;
    // The row as the dialog loaded it (a change): only the fields that differ from it are written.
    CGroupFormatRow loaded = {};
    // The format (levels 1 and 2) and key (level 2) the row goes under, named as their lists showed them.
    QString strFormatName;
    QString strKeyName;
};
// Saves a format, key or value row. True with savedNo -1 when its level lacks the current
// format or key (nothing to save under); false with a message (focus as for groups). Under the
// write lock the format and key it goes under must still be stored as their lists showed them, and
// a changed row still under its number with the name it was loaded with (else refused,
// ChangedElsewhere). A change
// writes only the number or name that differs from edit.loaded, and one that differs in neither
// writes nothing and says "未存盘：组格式(f)的关键字(n)名（未修改）"; a save says
// "已存盘：组格式(f)的关键字(n)名".
bool SaveFormatRow(const FormatEdit &edit, platform::Database &db, CLogWriter &log, int &savedNo, int &focus);
// The keys and values of a format as stored now, a key named by its number ("3") and a value by
// its key's and its own ("3/1"), each with its name: what the format lists read below a format and
// what a delete of a format or key compares that with.
QList<CRowName> FormatBranch(int nFormat, platform::Database &db);
// Asks, then deletes a format (refused while a group uses it), a key or a value the list showed as
// shown, each with the rows below it, only while the row is still stored so and, for a format or a
// key, the keys and values below it are those formatRead holds (FormatBranch of the format as the
// lists read it; a key or value added, renamed or deleted meanwhile refuses: looked at under the
// write lock; told otherwise). False when nothing was deleted; a delete says
// "已删除：组格式(f)的关键字(n)名", as the outcome on FormatRows() (done or refused: the format
// lists read their rows again).
const platform::RowKind &FormatRows();
bool DeleteFormatRow(int level, int nFormat, int nKey, const CGroupFormatRow &shown,
                     const QList<CRowName> &formatRead, platform::Database &db, CLogWriter &log);

} // namespace reportgroups
