// The grid of entry by date (form kind 121) over CTqxmDoc2. While the operator types a day's
// lines it keeps each row's account name, kind and code-cell mark in step with the code typed,
// works the arithmetic between quantity, rate and amounts, fills the exchange rate of a
// foreign-currency account, shows the row's account in the information box, switches the
// quantity and rate columns on and off as the rows' accounts need them, and offers the account
// picker (F2 or Enter on a code that is no lowest-level account), the account book of the row's
// account and the next and previous day.
#pragma once

#include "books/widgets/XmEntryView.h"

class CFrameworkApp;

class CTqxmDoc2;

class CTqxmView2 : public CXmEntryView {
    Q_OBJECT
public:
    static constexpr int kCmdPreviousDay = 43012;
    static constexpr int kCmdNextDay = 43013;

    explicit CTqxmView2(QWidget *parent = nullptr);
    ~CTqxmView2() override;

    CTqxmDoc2 *GetDateDoc() const;

    void DefineLayout() override;
    void GetCellInfo(int row, int col, const QString &region, QString &cellText, QString &pattern, int &size1,
                     int &size2, bool entering) override;
    bool CanEditCell(int row, int col, const QString &region) override;
    void CommitCellEdit(const QString &text, int row, int col, const QString &region) override;
    void OnCellEntered(int row, int col, const QString &region) override;
    void OnCellLeaving(int row, int col, const QString &region) override;
    void FillHeadNote(CFormHeadNote &note) override;
    bool OnEnterKey() override;
    bool OnKeyDown(QKeyEvent *event) override;
    using CXmEntryView::OnKeyDown;
    bool DrawCellSpecial(CGridDC &dc, int row, int col, const QString &region) override;
    void OnContextMenuBuilt(resources::MenuItem &menu) override;
    bool IsCommandEnabled(int id) override;

    // 43507: picks a lowest-level account for the current code cell, or shows the accounts.
    void OnPickAccount();
    // 43013 / 43012: the next or previous day, after the question whether to save.
    void GoToNeighbourDay(bool next);
    // The quantity and rate columns follow the rows' accounts.
    void SwitchFormIfNeeded();

private:
    void SetAccountCell(const QString &code, int row, int col);
    void ShowAccountInfo(int row);
    void FillExchangeRate(int row, int col);
    // The columns were switched while the caret moved; the cell it lands on is read again.
    bool m_bColumnsSwitched = false;
};

// Registers the windows of the two entry forms and their dialogs.
void RegisterSingleEntryViews(CFrameworkApp &app);
