// The second level of the grid-view chain: the grid view turned into a printed form described
// by a form definition. It lays the page out from the definition (columns, column-header lines,
// head and foot lines, the form's own page settings), draws the form's title, its notes and the
// blocks of its column headers, keeps the geometry of the device being painted so that a paint
// measures fonts and columns once, prints onto pre-printed paper (the cells only) and without
// the print dialog, and adds the commands that work on many cells: pasting one value into a
// range, filling a column, blank rows, select all, find, find next and replace.
#pragma once

#include "forms/FindReplace.h"
#include "forms/FormDefinition.h"
#include "forms/widgets/TqFormView.h"

#include <QList>
#include <QRect>
#include <QString>
#include <memory>

class CSecondView : public CTqFormView, protected IFindReplaceTarget {
    Q_OBJECT
public:
    explicit CSecondView(QWidget *parent = nullptr);
    ~CSecondView() override;

    // ---- overrides of the grid view ---------------------------------------------------------
    void OnDraw(CGridDC &dc) override;
    using CTqFormView::OnDraw;
    bool OnPreparePrinting(platform::PrintInfo &info) override;
    void DefineLayout() override;
    int GetRowsPerPage(bool printing) const override;
    int GetColumnX(int col, bool printing, const QString &region, int line,
                   bool byCellPosition) const override;
    int GetColumnLineX(int col, bool printing, const QString &region, int line) const override;
    int GetRowY(int row, const CGridDC &dc, const QString &region) const override;
    void DrawTextRows(CGridDC &dc) override;
    void DrawAlignedText(int line, CGridDC &dc, const QString &s, const QString &align,
                         const QString &region) override;
    // A text on a head or foot line: "PERCENT" puts it at position thousandths of the page width,
    // unclipped; any other alignment puts it into cell position of the line ("LEFT", "MID",
    // "RIGHT" within the cell's inner edges), clipped to the cell.
    void DrawHeadFootText(int line, int position, CGridDC &dc, const QString &s, const QString &align,
                          const QString &region, int yOffset) override;
    void InitFromAppSettings() override;
    void InvalidateLayout() override;

    // ---- operations added by this level ------------------------------------------------------
    // The form's name, its notes and its column-header blocks (this level's decorations).
    virtual void DrawTitleAndNotes(CGridDC &dc);
    // Everything drawn around the cells; this level draws the title and notes.
    virtual void DrawDecorations(CGridDC &dc);
    // Business views put the present value of the item a note names into its words.
    virtual void FillHeadNote(CFormHeadNote & /*note*/) {}
    // Hooks run after this level's initial update.
    virtual void AfterInitialUpdate1() {}
    virtual void AfterInitialUpdate2() {}
    // The colour of a head or foot cell (an RGB value); the region's colour.
    virtual int GetCellColor(int position, int line, const QString &region);
    // The column-header blocks of a definition, with their borders and words.
    virtual void DrawHeaderBlocks(CGridDC &dc, const CFormDefinition &definition, const QString &region,
                                  const QString &align);
    // A block's words in its rectangle: one band per line, each line aligned and clipped to it.
    virtual void DrawBlockText(CGridDC &dc, const QRect &block, const QString &words, const QString &align,
                               const QString &region);

    // Prints without the print dialog from the next print on.
    void SetDirectPrint(bool flag) { m_bDirectPrint = flag; }
    void PrepareGeometryCache(const CGridDC &dc);
    void LayoutFromDefinition();

    // Commands.
    void OnPreprintedPrint(); // 43400 套打
    void OnDeleteCells();     // 43007
    void OnSelectAll();       // 57642
    void OnPasteMany();       // 43401
    void OnFillColumn();      // 43402
    // After cells of the selected range were written: caret to the cell start, the range kept
    // selected, the view marked changed and repainted.
    void AfterRangeChanged();
    void OnBlankRow(bool after); // 43403, 43404
    void OnFind();               // 57636
    void OnFindNext();           // 57640
    void OnReplace();            // 57641
    // The find and replace walks over the stored request and rectangle; true when a cell was
    // found (made current) or changed.
    bool FindNext(bool fromRangeEnd);
    int ReplaceAll();

    bool OnKeyDown(QKeyEvent *event) override;
    using CTqFormView::OnKeyDown;

    // ---- fields ------------------------------------------------------------------------------
    bool m_bDirectPrint = false;
    bool m_bDeleting = false;
    bool m_bEnterMovesDown = false;
    bool m_bUsesDefinition = false;
    CFormDefinition m_definition;
    mutable QList<int> m_colXCache;
    mutable bool m_bColXCachePrinting = false;
    int m_nRowYCache = 0;
    int m_nRowPitchCache = 0;
    int m_nFirstRowCache = 0;
    bool m_bRowCachePrinting = false;
    int m_nRowsPerPageCache = 0;
    int m_nCharWTopic = 0, m_nCharWHead = 0, m_nCharWText = 0, m_nCharWFoot = 0;
    bool m_bPreprintedForm = false;
    QString m_findText;
    QString m_replaceFind;
    QString m_replaceWith;
    bool m_bWholeCell = false;
    int m_nFindCol0 = 0, m_nFindRow0 = 0, m_nFindCol1 = 0, m_nFindRow1 = 0;

protected:
    void OnInitialUpdate() override;
    // Whether this drawing goes onto a pre-printed form (cells only).
    bool IsPreprintedDC(const CGridDC &dc) const { return dc.printing && m_bPreprintedForm; }

    // IFindReplaceTarget
    QString GetSeedText() const override;
    platform::Database *GetHistoryDatabase() const override;
    void TakeFindRequest(const CFindRequest &request) override;

private:
    // The searched rectangle: the selected TEXT range, or the whole table.
    void StoreSearchRect();
    bool HasTextRange() const;
    QString CellText(int row, int col, const QString &region);
    // Writes value into a cell when it may be edited and its pattern takes it as its whole text.
    bool PutCellValue(int row, int col, const QString &region, const QString &value);
    int CachedCharWidth(const QString &region, bool printing) const;
    QString m_pendingReplaceSeed;
    // The body texts of a page being printed to a PDF engine, drawn together once the rows are
    // done; null at every other time.
    std::unique_ptr<CGlyphBatch> m_pGlyphBatch;
};
