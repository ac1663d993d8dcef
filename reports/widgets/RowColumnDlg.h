// "行、栏操作": where and how many whole rows and columns a report gets or loses. The caller
// hands in the report's size and current cell and reads the 0-based results after OK.
#pragma once

#include "ui/widgets/TqDlg.h"

#include <QHash>
#include <QPair>

class CFilterEdit;
class QAbstractButton;
class QLabel;

class CRowColumnDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 825 };
    static constexpr int kMaxRows = 900;
    static constexpr int kMaxColumns = 60;
    // insert: true adds rows and columns, false deletes them.
    CRowColumnDlg(bool insert, int rowCount, int columnCount, int currentRow, int currentColumn,
                  QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;

    int m_nStartRow = 0, m_nStartColumn = 0, m_nRows = 0, m_nColumns = 0;

    CFilterEdit *m_editStartRow = nullptr;    // 1025
    CFilterEdit *m_editStartColumn = nullptr; // 1027
    CFilterEdit *m_editRows = nullptr;        // 1029
    CFilterEdit *m_editColumns = nullptr;     // 1031

    // The up-down buttons beside an edit (1026, 1028, 1030, 1032): one step up (+1) or down
    // (-1) within that value's limits; a step beyond a limit beeps and changes nothing.
    void Step(CFilterEdit *edit, int delta);
    QAbstractButton *StepButton(CFilterEdit *edit, bool up) const;

private:
    bool Refuse(const QString &message, CFilterEdit *edit);
    bool m_bInsert;
    int m_nRowCount, m_nColumnCount, m_nCurrentRow, m_nCurrentColumn;
    QLabel *m_rowLabel = nullptr, *m_columnLabel = nullptr;
    QHash<CFilterEdit *, QPair<QAbstractButton *, QAbstractButton *>> m_stepButtons; // up, down
};
