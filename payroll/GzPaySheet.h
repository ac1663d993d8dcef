// The pay sheet of one month, one format and one or more departments: one row per employee,
// one text per displayed column (code 97, name 98, bank account 99, or a pay item 1 to 96), then
// two hidden texts (the name when its column is hidden, and the department).
//
// It loads the rows from GzMen and GzVal, computes the formula columns of the items, sums the
// number columns for the totals line, and saves the displayed item columns of the chosen
// departments in one transaction, only while the employees and the stored values of those
// columns are still those the sheet loaded or stored last. Formulas are the evaluator's language with
// "#c"/"#s" + item number (the row's value, the column's sum before computing), ranges "a:b" of both, "#y"
// the month, "#n" the year, "#dw" the row's department and a leading order label "n:". Amounts are exact;
// messages go through the message service.
#pragma once

#include "app/Money.h"
#include "payroll/GzMonthRecords.h"
#include "payroll/GzSetupRecords.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class CLoginSession;
class CTqDataType;
template <class Rows> class CLoadedRows;

namespace platform {
class Database;
}

struct CGzSheetColumn {
    int code = 0;        // 97 code, 98 name, 99 bank account, 1-96 item
    bool number = false; // a NUMBER column
    int maxDecimals = 2;
};

class CGzPaySheet {
public:
    enum { kCodeColumn = 97, kNameColumn = 98, kBankColumn = 99 };
    enum { kHiddenName = 0, kHiddenDepartment = 1, kHiddenCells = 2 };

    CGzPaySheet(platform::Database *db, int year, const QString &month, const QString &fmt,
                const QStringList &departments);
    ~CGzPaySheet();

    // The displayed columns in display order.
    void SetColumns(const QList<CGzSheetColumn> &columns) { m_columns = columns; }
    const QList<CGzSheetColumn> &Columns() const { return m_columns; }
    // The displayed position of a column code; -1 when not displayed.
    int Position(int code) const;
    // What formulas may call beyond the language: the modules' fetch functions (gzb ...) and the
    // login whose year file they read. Not owned.
    void SetContext(CLoginSession *login, const QList<CTqDataType *> *modules) {
        m_pLogin = login;
        m_pModules = modules;
    }

    // The rows are the document's; the sheet works on them in place.
    void AttachRows(QList<QStringList> *rows) { m_pRows = rows; }
    QList<QStringList> &Rows() { return *m_pRows; }

    // The employees of the choice in code order with their values; what a save may replace.
    int LoadRows();
    // Computes the formula columns of every row. False, after telling the operator, when a
    // formula cannot be read or fails (the message names the row and the column); rows
    // computed before keep their new values. An item without a displayed column is told and
    // nothing is computed, which is no failure: the rows stand as they are.
    bool ComputeFormulaColumns();
    // The value records of all rows: amounts of number columns (not zero), texts of text columns.
    int CollectValues(QList<CGzValRecord> &out) const;
    // Replaces the displayed item columns of the chosen departments by the rows, in one
    // transaction. Formulas are computed first (unless the caller computed them on these very
    // rows); a formula error stops the save before anything is written (false), and so do a
    // number cell whose text is no amount and an operator of the context without the right to
    // edit pay sheets (told). So do employees or stored values of those columns that another
    // window or copy changed since the sheet loaded (LoadRows) or stored them last (told; the
    // rows stay as typed): a sheet replaces only what it loaded. Database errors reach the caller
    // with nothing changed.
    bool Save(bool computeFirst = true);
    // Whether the last save that went through found every value stored as the sheet holds it and
    // wrote nothing.
    bool SavedNothing() const { return m_bSavedNothing; }
    // Sums of the number columns over rows [first, last] (texts, empty for zero and for other
    // columns) and the employees counted.
    QStringList Totals(int first, int last, int *headCount) const;
    // The name proposed for saving as text: department name, "_", month, "月.TXT", made safe
    // for a file name, in folder.
    QString TextFileName(const QString &folder, const QString &departmentName) const;

    const QList<CGzColRecord> &Items() const { return m_items; }

private:
    struct StoredMonth;
    struct MonthRead;

    QString NumberCell(const Amount &a, int decimals) const;
    QString UnreadableNumberCell() const;
    bool CellValue(const QString &cell, int position, Amount *amount, QString *text) const;
    // The rows written in one transaction; false, with nothing written and refusal told, when the
    // employees or the stored values of the shown items are no longer those loaded or stored last.
    bool StoreRows(const QString &refusal);
    // The month as stored once the write commits.
    StoredMonth WriteRows(const QList<int> &itemPositions, const int *itemIndex);
    // The month as stored now; m_read keeps what the reading found.
    StoredMonth ReadMonth(platform::Database &db);

    platform::Database *m_db;
    int m_year;
    QString m_month, m_fmt;
    QStringList m_departments;
    QList<CGzSheetColumn> m_columns;
    QList<CGzColRecord> m_items;
    QList<QStringList> m_ownRows;
    QList<QStringList> *m_pRows = &m_ownRows;
    CLoginSession *m_pLogin = nullptr;
    const QList<CTqDataType *> *m_pModules = nullptr;
    // The last reading of the month, and the month as loaded or stored last; none before the
    // first load.
    std::unique_ptr<MonthRead> m_read;
    std::unique_ptr<CLoadedRows<StoredMonth>> m_loaded;
    bool m_bSavedNothing = false;
};
