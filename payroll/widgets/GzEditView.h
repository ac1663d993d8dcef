// The pay sheet window: the grid of CGzEditDoc with its totals line. Only item cells can be
// edited; rows are exactly the employees chosen, so no row can be added. F5 (and the context
// menu's "生成工资表计算栏") computes the formula columns of an editable sheet.
#pragma once

#include "forms/widgets/ForthView.h"

class CGzEditDoc;

class CGzEditView : public CForthView {
    Q_OBJECT
public:
    static constexpr int kCmdComputeColumns = 44104;
    explicit CGzEditView(QWidget *parent = nullptr);

    CGzEditDoc *GetSheetDoc() const;
    bool CanEditCell(int row, int col, const QString &region) override;
    bool CanAddRows() override { return false; }
    void OnContextMenuBuilt(resources::MenuItem &menu) override;
    bool IsCommandEnabled(int id) override;
    void OnComputeColumns();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// The pay sheet's window for the eight sheet kinds and dialog 910 as the choice they ask.
void RegisterPayrollWindows();
