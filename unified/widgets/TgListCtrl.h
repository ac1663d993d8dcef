// The lists of the central account set's numbered rows (the sub-ledger units, the income and
// expenditure items) and the dialogs that show them: the operator's rights decide what may change
// ("清空收支表" and the own rows' changes need the table's right, "从上年收支表中生成结余数" the
// balances' right), rows are known by the number in their first column, and nothing goes through
// the clipboard. Each list says when it may be opened and how it loads its rows.
#pragma once

#include "app/SysCsRecord.h"
#include "ui/widgets/TqListCtrl.h"

class CLogWriter;
class CPlacementDlg;
class QBoxLayout;
class QFormLayout;
class QPushButton;
class QWidget;

namespace platform {
class Database;
}

class CTgListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    enum { ID_CLEAR = 43901, ID_BALANCES = 43916 };
    CTgListCtrl(CPlacementDlg *owner, platform::Database *db, int mode, bool bRight, bool bBalanceRight);

    bool IsCommandAllowed(int id) override;
    QString GetDatabasePath() override;

    // Reloads the rows and shows them.
    virtual void Fill() = 0;
    // The number of a list row (its first column).
    int NumberAt(int row) const { return GetItemText(row, 0).toInt(); }
    // Selects only the row of that number (the first row when none holds it) and scrolls to it.
    void SelectNumber(int number);
    // Selects only that row and scrolls to it.
    void ShowRow(int row);
    // The numbers of the selected rows, in list order.
    QList<int> SelectedNumbers() const;
    // The rows of the selection as the list read them, in list order.
    QList<CSysCsRecord> SelectedListedRows() const;

    platform::Database *m_pDb;
    QList<CSysCsRecord> m_rows;
    int m_nMode;
    bool m_bRight;
    bool m_bBalanceRight;
    CLogWriter *m_pLog = nullptr;

protected:
    // Whether "open" may run with that many rows selected.
    virtual bool IsOpenAllowed(int selected) const = 0;

    CPlacementDlg *m_owner;
};

namespace tglist {
// The "&S.打开" (the dialog's OK button, returned) and "&X.关闭" buttons at the right under a list.
QPushButton *AddOpenCloseButtons(CPlacementDlg *dlg, QBoxLayout *box);
// The "&S.确认" (the dialog's OK button) and "&X.取消" buttons as an edit dialog's last row.
void AddConfirmCancelButtons(CPlacementDlg *dlg, QFormLayout *form);
// After a refused save: the focus to the field the save named (its control id), if the dialog has it.
void FocusField(QWidget *dlg, int id);
} // namespace tglist
