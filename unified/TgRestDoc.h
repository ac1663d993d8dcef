// The last-year balance table "上年结余表": for one unit and one balance item, the balance
// carried over from last year per lowest-level 类款项 code, kept as P1 rows of month 01 (F -1,
// My the balance) in the central account set, where the income and expenditure table counts
// them in its cumulative amounts.
//
// A row holds the code, its name and the balance. Saving replaces the unit's and item's rows
// in one transaction, only while they still hold the balances the table loaded or stored last;
// balances another window or copy stored since are not overwritten: the save says so and stores
// nothing. A row whose code is not a lowest-level 类款项 code cannot be stored: the
// save names those codes and stores nothing, so no balance is dropped without a word. The unit,
// the item and every code are looked at again under the save's write lock: one another copy
// deleted meanwhile refuses the save. A read-only table (without right 0420) is not saved and
// says so.
#pragma once

#include "app/LoadedRows.h"
#include "app/Money.h"
#include "unified/CentralTableDoc.h"

#include <QStringList>
#include <functional>
#include <optional>

class CTgRestDoc : public CCentralTableDoc {
public:
    static constexpr int kFlag = 149;
    static constexpr int kParameterCount = 2;
    enum Code : int { kCode = 2, kName = 3, kAmount = 10 };

    // Picks the unit and the balance item on the central file; true for OK.
    using ItemAsker = WindowHook<CTgRestDoc, bool(platform::Database &centralDb, int &unit, int &item)>;

    void InitParameters() override;
    void InitDefinitionHeader(CFormDefinition &def) override;
    void BuildDefaultColumns(CFormDefinition &def) override;
    int GetColumnVisibility(CFormDefinition &def, int column) override;
    void BuildDefaultHeadNotes(CFormDefinition &def) override;
    bool IsReadOnly() override;
    // The unit and item of the table: refused without the central file or on Cancel.
    bool AskConditions(int openMode) override;
    void LoadRows() override;
    // Whether the grid differs from the balances loaded or stored last: an amount changed, a row
    // without a twin, or a code no longer in the grid.
    bool IsDataChanged();
    // Replaces the stored rows; false when nothing was stored (read-only, codes that cannot be
    // stored, balances changed by another window or copy since they were loaded, a database
    // error), each said to the user.
    bool SaveData(bool saveAs) override;
    // Closing asks whether to save when a window edited the table and it differs from the
    // stored rows.
    bool GetSaveQuestion(QString &question) override;

    // Whether a code is a lowest-level 类款项 code of the central account set.
    bool IsLowestCode(const QString &code) const;
    // A code typed into a row's code cell: the cell's mark ("1" for a code that is not a
    // lowest-level 类款项 code, "0" otherwise) and the row's name (empty for an unknown code).
    // False when the code is marked.
    bool TakeCode(int row, const QString &code);
    // Whether a displayed cell is marked.
    bool IsMarked(int row, int col) const;

    int m_nUnit = 0;
    int m_nItem = 0;
    // The names of the unit and the item (SysCsTab 9101 and 9102 of the central file).
    QString m_strUnitName, m_strItemName;

private:
    struct Stored {
        QString code;
        Amount balance;
        bool operator==(const Stored &) const = default;
    };
    // The unit's and item's balances as stored now.
    QList<Stored> ReadStored(platform::Database &db) const;
    // Why rows cannot be stored under what they name now: the unit or the balance item gone (or
    // no balance item any more), codes that are no lowest-level 类款项 codes (named). Empty: they
    // can. style: the box the text is told in.
    QString GoneTarget(platform::Database &db, const QList<Stored> &rows, const QString &unitName,
                       const QString &itemName, unsigned &style) const;
    static QString NotLowestText(const QStringList &codes);
    void LookUpNames();

    // The balances per code as loaded or stored last: what a save may replace. None before the
    // rows were loaded from the central file.
    std::optional<CLoadedRows<QList<Stored>>> m_loaded;
};
