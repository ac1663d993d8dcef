// Naming and numbering a report or sub-table as it is stored, created or renamed: the next free
// report number, the next sub-table number below a parent (levels joined by "\", each a
// positive number without a leading 0, at most 15 characters), the name a new sub-table is
// proposed, and the checks of the numbers and names the operator typed. The save-table dialog
// shows these; the logic needs only the year file.
#pragma once

#include "reports/BbCatalogRecord.h"

#include <QString>

namespace platform {
class Database;
}

class CBbSaveTable {
public:
    // Modes: 0 a new main table, 1 a new main table with a sub-table, 2 a new sub-table, 3 a
    // main table renamed or renumbered, 4 a sub-table renamed or renumbered.
    enum { NewReport = 0, NewReportAndSubTable = 1, NewSubTable = 2, ModifyReport = 3, ModifySubTable = 4 };
    // The controls a refusal puts the focus on.
    enum { ReportNumberEdit = 1045, ReportNameEdit = 1046, SubNumberEdit = 1048 };

    // Fills the records for the mode: the report's number (the next free one in modes 0 and 1),
    // its catalogue row, and for a new sub-table the next number below subNo ("/" read as "\")
    // with a proposed name.
    CBbSaveTable(int mode, int nNo, const QString &subNo, platform::Database &db);

    static QString Title(int mode);
    // 1 + the largest report number of the catalogue (1 for none).
    static int NextReportNumber(platform::Database &db);
    // The next number of a child of parent (empty: a first-level sub-table) of report nNo.
    static QString NextSubTableNumber(int nNo, const QString &parent, platform::Database &db);
    // The largest name among the children of parent, or "月" when it has none.
    static QString ProposedSubTableName(int nNo, const QString &parent, platform::Database &db);
    // Digits and "\", no empty level, no level beginning with 0, at most 15 characters.
    static bool IsValidSubTableNumber(const QString &subNo);

    // The OK of the dialog: the report number is taken from numberText; a refusal is said
    // (error icon), focus gets the control concerned and the result is false. In mode 2 a
    // sub-table number the catalogue holds already is refused. In modes 3 and 4 the change is
    // applied to the catalogue while the item is still stored as the dialog loaded it (else
    // refused, nothing written); the status bar says "已存盘：报表(n)名…", or
    // "未存盘：报表(n)名…（未修改）" for an OK that changed nothing, which writes nothing.
    bool Accept(int &focus);

    int m_nMode;
    QString m_strNumber; // the report number as typed
    CBbCatalogRecord m_main;
    CBbCatalogRecord m_sub;
    CBbCatalogRecord m_opened;
    // Modes 3 and 4: the report's or sub-table's catalogue row as the dialog loaded it.
    CBbCatalogRecord m_loaded;

private:
    platform::Database &m_db;
};
