// The last-year balance table's window: the grid with one totals line, where the operator types
// 类款项 codes and balances. A code is judged when its cell is left: one that is not a
// lowest-level 类款项 code beeps and shows blue, and the row's name follows the code. F2, the
// context menu's "预算科目..." and Enter on a code cell without a lowest-level code open the
// 类款项 table to pick one (command 43016); elsewhere the command shows the table. The head notes
// "单位" and "结余项目" name the table's unit and item.
#pragma once

#include "forms/widgets/ForthView.h"

class CTgRestDoc;

class CTgRestView : public CForthView {
    Q_OBJECT
public:
    static constexpr int kCmdPickBudgetCode = 43016;

    explicit CTgRestView(QWidget *parent = nullptr);

    CTgRestDoc *GetRestDoc() const;

    void DefineLayout() override;
    bool ShowInfoBoxWhenEditable() override { return false; }
    void FillHeadNote(CFormHeadNote &note) override;
    int GetCellColor(int position, int line, const QString &region) override;
    // Body cells of the code and balance columns only.
    bool CanEditCell(int row, int col, const QString &region) override;
    void CommitCellEdit(const QString &text, int row, int col, const QString &region) override;
    void OnContextMenuBuilt(resources::MenuItem &menu) override;
    bool OnEnterKey() override;
    bool OnKeyDown(QKeyEvent *event) override;
    using CForthView::OnKeyDown;

    // 43016: picks a lowest-level 类款项 code into the current code cell of a writable table;
    // elsewhere shows the 类款项 table.
    void OnPickBudgetCode();

private:
    bool IsCodeCell(int col, const QString &region) const;
};
