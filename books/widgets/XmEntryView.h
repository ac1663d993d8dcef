// The base of the two entry views of the single-entry books: the columns by their code, the
// information box, the amount arithmetic of a row, the reconciliation marks drawn as words, the
// cells flagged in blue, the account picker and 查账, which opens the account book of an account.
#pragma once

#include "books/XmEntryRules.h"
#include "forms/widgets/ForthView.h"

#include <memory>

class CXmEntryDoc;

class CXmEntryView : public CForthView {
    Q_OBJECT
public:
    static constexpr int kCmdPickAccount = 43507;
    static constexpr int kCmdLookUpBooks = 43111;
    static constexpr int kCmdSave = 57603;

    explicit CXmEntryView(QWidget *parent = nullptr);
    ~CXmEntryView() override;

    CXmEntryDoc *GetEntryDoc() const;
    // The code of a displayed column (nType % 100), -1 beyond them.
    int KindAt(int col) const;
    // The displayed column of a code, -1 when it is not shown.
    int ColumnOf(int kind) const;
    QStringList *Row(int row) const;

    void OnInitialUpdate() override;
    int GetCellColor(int position, int line, const QString &region) override;
    // The amount and quantity cells are held to what the year file keeps, and say so.
    QString GetDigitLimitReason(int row, int col, const QString &region, int size1) override;

    bool IsInfoBoxVisible() const;
    void AddInfo(const QString &text);
    void ClearInfo();
    // Opens the module's account book of the account (months 01 to 12).
    void OpenAccountBook(const QString &account);

protected:
    // The arithmetic between the quantity, rate, debit and credit columns after column col of
    // row took text, the cells redrawn and the view edited.
    void ApplyAmountRules(const QString &text, int row, int col);
    // An exchange rate put into the rate cell as if typed (none when it is zero); the filled rate
    // is the text the cell's edit starts from.
    void FillRateCell(int row, int col, double rate);
    // The commands put before "剪切" in a cell's context menu, in their order.
    static void InsertBeforeCut(resources::MenuItem &menu, const QList<resources::MenuItem> &added);
    // 查账 may be used: on a text cell, by an operator with the right "0201".
    bool MayLookUpBooks() const;
    // The mark's word ("本账达", "对方达", "双方达") in its cell.
    bool DrawMarkCell(CGridDC &dc, int row, int col);
    // The cell being typed counts as left: its text is committed.
    void CommitPendingEdit();

private:
    class InfoList;
    std::unique_ptr<InfoList> m_infoList;
};
