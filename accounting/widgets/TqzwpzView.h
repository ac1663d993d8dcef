// The voucher entry view: the grid of the voucher document (form kind 100). It decides what the
// operator may type where, fills in what follows from a typed cell (the subject's name and kind,
// the exchange rate, price or amount, the clearing of the other side), switches the quantity and
// rate columns on and off as the rows need them, picks subjects in the chart of accounts, shows
// the totals line with the debit/credit difference, prints the voucher number with its page, and
// inserts ready-made lines (entry templates, the exchange transfer) at the current row. The
// document loads, checks and saves; a refused save puts the caret on the cell at fault.
#pragma once

#include "accounting/GeneratedLines.h"
#include "accounting/VoucherEntryRules.h"
#include "forms/widgets/ForthView.h"

#include <memory>

class CTqzwpzDoc;
class CVoucherEntryCommands;

class CTqzwpzView : public CForthView {
    Q_OBJECT
public:
    static constexpr int kFlag = 100;
    static constexpr int kCmdSave = 57603;
    static constexpr int kCmdSaveAs = 57604;

    explicit CTqzwpzView(QWidget *parent = nullptr);
    ~CTqzwpzView() override;

    CTqzwpzDoc *GetVoucherDoc() const;
    // The voucher grid's columns by code, as the document shows them now.
    CVoucherColumns Columns() const;

    // ---- the chain's operations ----------------------------------------------------------------
    void OnInitialUpdate() override;
    void DefineLayout() override;
    void GetCellInfo(int row, int col, const QString &region, QString &cellText, QString &pattern, int &size1,
                     int &size2, bool entering) override;
    bool CanEditCell(int row, int col, const QString &region) override;
    // The amount and quantity cells are held to what the year file keeps, and say so.
    QString GetDigitLimitReason(int row, int col, const QString &region, int size1) override;
    void CommitCellEdit(const QString &text, int row, int col, const QString &region) override;
    void OnCellEntered(int row, int col, const QString &region) override;
    void OnCellLeaving(int row, int col, const QString &region) override;
    void FillHeadNote(CFormHeadNote &note) override;
    int GetCellColor(int position, int line, const QString &region) override;
    bool OnEnterKey() override;
    bool OnKeyDown(QKeyEvent *event) override;
    using CForthView::OnKeyDown;
    void DrawNotes(CGridDC &dc) override;
    bool DrawCellSpecial(CGridDC &dc, int row, int col, const QString &region) override;
    void DrawTotalsCaption(CGridDC &dc) override;
    void DrawTotalsColumnLines(CGridDC &dc) override;
    void DrawTotalsRow(CGridDC &dc) override;
    void OnActivateView(bool activate) override;
    void OnContextMenuBuilt(resources::MenuItem &menu) override;
    bool IsCommandEnabled(int id) override;

    // ---- what the voucher commands need of the view (their host forwards here) ---------------
    platform::Database &YearDatabase();
    QWidget *DialogParent() { return this; }
    bool IsTextRegion();
    QString CurrentNoteName();
    QString CurrentRowSubject();
    bool IsReadOnly();
    // A voucher that can only be looked at says so in its window's caption and status bar.
    void ShowReadOnlyState();
    // A key that would change a read-only voucher: a beep and the reason in the status bar.
    void RefuseKey();
    // Ctrl+S on a read-only voucher comes to the view, which says why it is not saved.
    bool event(QEvent *e) override;
    // A right-click on a cell of the lines makes it current first, so that the menu offers what
    // the lines' cells allow (凭证生成器..., 查分类账) for the cell clicked.
    void contextMenuEvent(QContextMenuEvent *event) override;
    CVoucherRecord ReadVoucherFromCells();
    CVoucherRecord CurrentVoucher();
    void ApplyProposedNumber(const CVoucherRecord &voucher);
    void ApplyReviewState(const QString &opn, const QString &mk, const QString &reviewerText);
    bool IsGeneratorKeyPending();
    int BrowsePosition();
    int SelectionCount();
    bool ShowNeighbourVoucher(bool bPrevious);
    void SetDirectPrint(bool on) { CForthView::SetDirectPrint(on); }
    void PrintShownVoucher(bool bOnForms);
    void RunSubjectPicker() { OnPickSubject(); }
    void AddInfo(const QString &text);
    CVoucherEntryCommands &Commands() { return *m_commands; }

    // ---- operations of the voucher view ---------------------------------------------------------
    // Ready-made lines at the current row (the sink of entry templates and the exchange transfer).
    void InsertGeneratedLines(const CVoucherLineArray &lines, const QString &bz);
    // The same; generatorFill: lines of the voucher generator, every cell may be written.
    void InsertLines(const CVoucherLineArray &lines, bool generatorFill);
    // The voucher generator's lines (43710), with its number and the documents they came from.
    void PutGeneratedLines(int generator, const QString &sources, const QString &sourcesRead,
                           const CVoucherLineArray &lines);
    // 43502: the chart of accounts, picking a lowest-level subject for the current subject cell.
    void OnPickSubject();
    // 57603 / 57604: commits the cell being typed, saves, and on a refusal shows the cell at fault.
    bool SaveVoucher(bool saveAs);

    // The subject's lines in the information box.
    void ShowSubjectInfo(int row, const QString &code);
    // Turns the quantity and rate columns on or off when the rows need it.
    void SwitchAuxiliaryColumns();

    bool m_bGeneratorFill = false;

private:
    class InfoList;
    QString NoteName(int line, int cell, const QString &region) const;
    QStringList *Row(int row) const;
    void SetSubjectCell(const QString &code, int row, int col);
    void ApplyAmountRules(const QString &text, int row, int col);
    void FillExchangeRate(int row, int col);
    bool IsInfoBoxVisible() const;
    void ClearInfo();
    // The cell being typed counts as left: its text is committed.
    void CommitPendingEdit();
    bool IsUnlinked(const QString &code) const;

    class CommandHost;
    std::unique_ptr<InfoList> m_infoList;
    std::unique_ptr<CommandHost> m_host;
    std::unique_ptr<CVoucherEntryCommands> m_commands;
    // The columns were switched while the caret moved; the cell it lands on is read again.
    bool m_bColumnsSwitched = false;
};

// Registers the view for the voucher form.
void RegisterVoucherEntryView();
