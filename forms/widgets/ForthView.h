// The grid view bound to the grid document: the view every form window shows and every business
// form view derives from. The layout comes from the document's columns and rows, each cell's text
// is read from the document and formatted here (number columns with their decimals and thousands
// separators), every change goes back to the document. It adds the totals line under the table
// ("合计" on screen and on page-total prints, "累计" on cumulative prints), the print preview that
// clears the screen of docked bars while it runs, and New and Open, which reopen the same form.
#pragma once

#include "forms/FormTotals.h"
#include "forms/widgets/ThirdView.h"

#include <QPointer>

class CTqDoc;

class CFormDocument;
class QListWidget;

class CForthView : public CThirdView {
    Q_OBJECT
public:
    static constexpr int kCmdNew = 57600;
    static constexpr int kCmdOpen = 57601;
    static constexpr int kCmdClose = 57602;
    static constexpr int kCmdPrintPreview = 57609;
    static constexpr int kCmdPreprintedPreview = 43408;

    explicit CForthView(QWidget *parent = nullptr);
    ~CForthView() override;

    // The grid document behind the view, none while detached.
    CTqDoc *GetTqDoc() const;

    // ---- overrides of the lower levels ---------------------------------------------------------
    void DefineLayout() override;
    void AddRows(int n) override;
    void DrawBody(CGridDC &dc) override;
    void DrawCell(CGridDC &dc, int row, int col, const QString &region) override;
    void GetCellInfo(int row, int col, const QString &region, QString &cellText, QString &pattern, int &size1,
                     int &size2, bool entering) override;
    void SetCellText(int row, int col, const QString &region, const QString &text) override;
    QString GetCellCaption(int row, int col, const QString &region) override;
    void InsertDeleteRows(int row, int lastOldRow, int count) override;
    void DrawDecorations(CGridDC &dc) override;
    CFormDefinition *GetFormDefinition() override;
    // A free note the document keeps as a cell takes the cell's text.
    void FillHeadNote(CFormHeadNote &note) override;
    void OnUpdate(platform::View *sender, long hint, QObject *hintObject) override;
    void OnInitialUpdate() override;
    QString GetFormName() const override;

    // ---- operations added by this level (business views override them) ------------------------
    // Nonzero: the view drew the cell itself.
    virtual bool DrawCellSpecial(CGridDC & /*dc*/, int /*row*/, int /*col*/, const QString & /*region*/) {
        return false;
    }
    virtual void DrawTotalsColumnLines(CGridDC &dc);
    virtual void DrawTotalsColumnLine(int col, CGridDC &dc);
    virtual void DrawTotalsFrame(CGridDC &dc);
    virtual void DrawTotalsCaption(CGridDC &dc);
    // Whether the caption names the totals of a page, a one-page print or the screen (合计) rather
    // than those summed up to the page (累计). Every view that draws a totals caption asks it.
    virtual bool TotalsOfPageOrScreen(CGridDC &dc);
    virtual void DrawTotalsRow(CGridDC &dc);
    // Shows the totals again after a cell change.
    virtual void RedrawTotals();
    virtual void AddRowToTotals(int row, QList<forms::TotalsValue> &sums);
    virtual bool ShowInfoBoxWhenEditable() { return true; }
    virtual void DrawTotalsValues(const QStringList &texts, CGridDC &dc);
    // The print preview ended: the bars come back as they were.
    virtual void OnEndPrintPreview();

    // The list of the main frame's information box; none without a main frame.
    QListWidget *GetInfoList() const;
    // Takes away the lines this work's views wrote into the information box (what the caret's
    // place said); what commands did and the lines of earlier work stay.
    void ClearViewInfo() const;
    // Loads the document's rows again and shows them.
    void ReloadRows();

    // Commands.
    void OnPrintPreview();         // 57609
    void OnPreprintedPreview();    // 43408
    void ReopenForm(int openMode); // 57600 (0) and 57601 (1)

    // ---- fields --------------------------------------------------------------------------------
    bool m_bFrameToolBarShown = false;
    bool m_bTemplateBoxShown = false;
    bool m_bInfoBoxShown = false;
    bool m_bFrameStatusBarShown = false;

protected:
    // The totals line's texts for this drawing (screen: every row; print: the page, or every row
    // up to the end of the page).
    QStringList TotalsFor(const CGridDC &dc);

    // Forgets the totals kept for the screen: they are added up again at the next drawing.
    void ForgetTotals() { m_totalsCache.valid = false; }

    // Shows a new set of rows (at least one) with the current cell in the text on currentRow,
    // kept within the rows, and in its column while the layout still has it.
    void ShowRowsAt(int rows, int currentRow);

    // Puts a view's own commands into its context menu before the edit commands, and its refresh
    // command (refreshId, "刷新") before select-all.
    static void AddContextCommands(resources::MenuItem &menu, const QList<resources::MenuItem> &commands,
                                   int refreshId);

private:
    // The summed columns of the totals being added up (worked out once per totals line).
    QList<int> m_summedColumns;
    // A table cell this view changed in its document (SetCellText): the document's revision the
    // change made, and the cell's texts before and after it.
    struct CellEdit {
        const CTqDoc *doc = nullptr;
        quint64 revision = 0;
        int row = 0, column = 0;
        QString before, after;
    };
    // The latest few, for the totals to take in alone.
    QList<CellEdit> m_cellEdits;
    // The cell edits that made every revision of doc after since up to its current one, oldest
    // first; false when one of those revisions was another change (rows added or loaded, a cell
    // changed through the document itself) or is no longer kept.
    bool CellEditsSince(const CTqDoc &doc, quint64 since, QList<CellEdit> &edits) const;
    // The last totals line worked out, with its sums and what they were worked out from: adding
    // up every row of a long form again at each repaint, or after each cell typed, would cost
    // more than the rest of the screen. Cell edits since are taken in alone (TakeInCellEdits).
    struct TotalsCache {
        bool valid = false;
        const CTqDoc *doc = nullptr;
        quint64 revision = 0;
        int first = 0, end = 0, rows = 0;
        bool printing = false;
        QList<forms::TotalsValue> sums;
        QStringList texts;
    } m_totalsCache;
    // Takes the cell edits into the sums of rows [first, end): the rows they touched are taken
    // out as they were (their cells' earlier texts put back for the moment) and added in as they
    // are, through AddRowToTotals, so a view that counts only some rows counts them as a pass
    // over every row would. False when nothing summed changed.
    bool TakeInCellEdits(CTqDoc &doc, const QList<CellEdit> &edits, int first, int end,
                         QList<forms::TotalsValue> &sums);
};
