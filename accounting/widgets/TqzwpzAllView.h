// The voucher summary sheet's view (form kind 101): a read-only grid of the chosen vouchers'
// lines totalled by subject. The operator drills from a row's subject down to its children and
// back, recomputes, and jumps from a row to the subject's ledger; moving onto a code or name shows
// the subject in the information box. The totals line sums the debit and credit columns and
// shows their difference in the name column when they differ. The document computes; the view
// lays out, draws and runs the commands.
#pragma once

#include "forms/widgets/ForthView.h"

class CTqzwpzAllDoc;

class CTqzwpzAllView : public CForthView {
    Q_OBJECT
public:
    static constexpr int kFlag = 101;
    static constexpr int kCmdLedger = 43111;    // 查分类账
    static constexpr int kCmdDrillDown = 43013; // 按子目汇总
    static constexpr int kCmdBack = 43012;      // 后退
    static constexpr int kCmdRefresh = 43112;   // 刷新

    explicit CTqzwpzAllView(QWidget *parent = nullptr);
    ~CTqzwpzAllView() override;

    CTqzwpzAllDoc *GetSummaryDoc() const;

    // ---- the chain's operations ----------------------------------------------------------------
    void OnInitialUpdate() override;
    void DefineLayout() override;
    void OnCellEntered(int row, int col, const QString &region) override;
    void FillHeadNote(CFormHeadNote &note) override;
    void DrawNotes(CGridDC &dc) override;
    void OnContextMenuBuilt(resources::MenuItem &menu) override;
    bool IsCommandEnabled(int id) override;
    bool DrawCellSpecial(CGridDC &dc, int row, int col, const QString &region) override;
    void DrawTotalsCaption(CGridDC &dc) override;
    void DrawTotalsColumnLines(CGridDC &dc) override;
    void DrawTotalsRow(CGridDC &dc) override;

    // ---- the commands --------------------------------------------------------------------------
    void OnDrillDown(); // 43013
    void OnBack();      // 43012
    void OnRefresh();   // 43112
    void OnLedger();    // 43111

    // The info box's lines for the current row's subject (shown when the caret enters its code or
    // name).
    void ShowSubjectInfo(int row);

private:
    // The four commands as buttons on the frame's tool bar, enabled as the context menu.
    void AddFrameButtons();
    // Shows the rebuilt rows with the given row current.
    void ShowRows(int currentRow);
    void ClearInfo();
    bool IsInfoBoxVisible() const;
    int ColumnOf(int kindCode) const;
    // Set while the notes are drawn onto paper.
    bool m_bPrintingNotes = false;
};

// Registers the view for the voucher summary sheet.
void RegisterVoucherSummaryView();
