// "行高列宽设置": one height for a range of rows and one width for a range of columns, in
// millimetres from 0 to 200. A direction whose sizes differ opens on "…保持原状" and is left
// alone unless the operator clears that box.
#pragma once

#include "reports/TqbbData.h"
#include "ui/widgets/TqDlg.h"

#include <QHash>
#include <QPair>

class CFilterEdit;
class QAbstractButton;
class QCheckBox;
class QLabel;

class CRowHeightColumnWidthDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 829 };
    static constexpr int kMaxSize = 2000; // 200 mm
    // rect: first and last column and row of the selection (0-based); width of its first
    // column and height of its first row, with whether all share them.
    CRowHeightColumnWidthDlg(const CBbRect &rect, qint32 width, qint32 height, bool sameWidth,
                             bool sameHeight, const QList<qint32> &heights, const QList<qint32> &widths,
                             QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;

    // The up-down buttons beside an edit; a step past a limit beeps.
    void Step(CFilterEdit *edit, int delta);
    QAbstractButton *StepButton(CFilterEdit *edit, bool up) const;

    // Results after OK.
    CBbRect m_rect;
    qint32 m_nWidth = 0, m_nHeight = 0;
    bool m_bApplyWidths = false, m_bApplyHeights = false;

    CFilterEdit *m_editStartRow = nullptr;    // 1004
    CFilterEdit *m_editEndRow = nullptr;      // 1007
    CFilterEdit *m_editHeight = nullptr;      // 1009
    CFilterEdit *m_editStartColumn = nullptr; // 1024
    CFilterEdit *m_editEndColumn = nullptr;   // 1027
    CFilterEdit *m_editWidth = nullptr;       // 1032
    QCheckBox *m_checkKeepHeights = nullptr;  // 1015
    QCheckBox *m_checkKeepWidths = nullptr;   // 1016
    QLabel *m_labelRows = nullptr;            // 1012
    QLabel *m_labelColumns = nullptr;         // 1013
    QLabel *m_labelHeightTotal = nullptr;     // 1037
    QLabel *m_labelWidthTotal = nullptr;      // 1047

private:
    void ShowRows(bool show);
    void ShowColumns(bool show);
    void LeaveEdit(CFilterEdit *edit);
    bool Refuse(const QString &message, CFilterEdit *edit);
    // Millimetres typed, in 0.1 mm truncated; a row number 0-based; column letters as an index.
    static int Tenths(const CFilterEdit *edit);
    static int RowOf(const CFilterEdit *edit);
    static int ColumnOf(const CFilterEdit *edit);

    CBbRect m_first;
    qint32 m_nFirstWidth, m_nFirstHeight;
    bool m_bSameWidth, m_bSameHeight;
    int m_nRowCount, m_nColumnCount;
    qint64 m_nHeightSum = 0, m_nWidthSum = 0;
    QHash<CFilterEdit *, QPair<QAbstractButton *, QAbstractButton *>> m_stepButtons;
};
