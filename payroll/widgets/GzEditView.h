// The pay sheet window: the grid of CGzEditDoc with its totals line. Only item cells can be
// edited; rows are exactly the employees chosen, so no row can be added. F5 (and the context
// menu's "生成工资表计算栏") computes the formula columns of an editable sheet.
//
// It draws the rows itself: while the name column is hidden the code column shows each
// employee's name, and amounts show without thousands separators, as they are typed. The totals
// line names the head count beside its label. Enter moves down the column, and the sheet opens
// on its first item column.
#pragma once

#include "forms/widgets/ForthView.h"

class CFrameworkApp;

class CGzEditDoc;

class CGzEditView : public CForthView {
    Q_OBJECT
public:
    static constexpr int kCmdComputeColumns = 44104;
    explicit CGzEditView(QWidget *parent = nullptr);

    CGzEditDoc *GetSheetDoc() const;
    // One totals line below the rows; Enter moves down; the current cell starts in the second
    // column shown.
    void DefineLayout() override;
    // "部门" the chosen department's name, "工资时间" the year and month.
    void FillHeadNote(CFormHeadNote &note) override;
    bool CanEditCell(int row, int col, const QString &region) override;
    bool CanAddRows() override { return false; }
    void OnContextMenuBuilt(resources::MenuItem &menu) override;
    bool IsCommandEnabled(int id) override;
    // The information box is not shown for pay sheets.
    bool ShowInfoBoxWhenEditable() override { return false; }
    // Body cells: the name in the code column while the name column is hidden, amounts without
    // thousands separators.
    bool DrawCellSpecial(CGridDC &dc, int row, int col, const QString &region) override;
    // The sums without thousands separators, the label ("合计", "累计" on cumulative prints) in
    // the code column and the head count ("4人") in the name column, else in the bank-account
    // column, else after the label.
    void DrawTotalsRow(CGridDC &dc) override;
    // The label belongs to the totals row, which places it beside the head count.
    void DrawTotalsCaption(CGridDC & /*dc*/) override {}
    void OnComputeColumns();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// The pay sheet's window for the eight sheet kinds and dialog 910 as the choice they ask.
void RegisterPayrollWindows(CFrameworkApp &app);
