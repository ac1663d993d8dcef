// The grid of entry by account (form kind 120) over CTqxmDoc1. Rows of other operators are grey
// and locked; a day outside the month or the business year turns blue; the arithmetic between
// quantity, rate and amounts and the exchange rate of a foreign-currency account work as in
// entry by date; the foot shows the balance at the end of the month as the operator types; 查账
// opens the account book of the document's account.
#pragma once

#include "books/widgets/XmEntryView.h"

class CTqxmDoc1;

class CTqxmView1 : public CXmEntryView {
    Q_OBJECT
public:
    explicit CTqxmView1(QWidget *parent = nullptr);
    ~CTqxmView1() override;

    CTqxmDoc1 *GetAccountDoc() const;

    void DefineLayout() override;
    void GetCellInfo(int row, int col, const QString &region, QString &cellText, QString &pattern, int &size1,
                     int &size2, bool entering) override;
    bool CanEditCell(int row, int col, const QString &region) override;
    void CommitCellEdit(const QString &text, int row, int col, const QString &region) override;
    void OnCellEntered(int row, int col, const QString &region) override;
    void OnCellLeaving(int row, int col, const QString &region) override;
    void FillHeadNote(CFormHeadNote &note) override;
    int GetCellColor(int position, int line, const QString &region) override;
    bool DrawCellSpecial(CGridDC &dc, int row, int col, const QString &region) override;
    void OnContextMenuBuilt(resources::MenuItem &menu) override;
    bool IsCommandEnabled(int id) override;

    // A day cell's mark follows whether its day is valid.
    void CheckDayCell(int row, int col, const QString &text);
    // "非法日期！" in the information box for the row's day.
    void ShowDateCheck(int row);
    void FillExchangeRate(int row, int col);
};
