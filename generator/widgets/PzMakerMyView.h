// The window of the comparison of the accounting books with the related books (form kind 110):
// the grid with one totals line, the head note "时间" showing the year and the month.
#pragma once

#include "forms/widgets/ForthView.h"

class CFrameworkApp;

class CPzMakerMyDoc;

class CPzMakerMyView : public CForthView {
    Q_OBJECT
public:
    explicit CPzMakerMyView(QWidget *parent = nullptr);
    CPzMakerMyDoc *GetComparisonDoc() const;
    void DefineLayout() override;
    void FillHeadNote(CFormHeadNote &note) override;
    // The totals caption as the screen shows it ("合计") wherever the line adds every row, also on
    // the last printed page; "累计" only on an earlier page of a longer print.
    bool TotalsOfPageOrScreen(CGridDC &dc) override;
};

// Opens the comparison in its window, with the conditions dialog (946) asking for its data
// source, category and month.
void RegisterBookComparisonView(CFrameworkApp &app);
