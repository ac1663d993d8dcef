// The third level of the grid-view chain: the form definition's furniture on every page and the
// printing behaviour. System notes become head and foot cells whose texts the document gives;
// free notes are drawn at their place across the page with their placeholders filled (unit,
// supervisor, operator, date, accounting year, page number and count). It prints odd pages only
// or even pages only on request, builds the grid's context menu and maps the editing keys.
//
// The definition comes from GetFormDefinition: this level alone has none and draws no notes;
// the level bound to the grid document answers with the document's definition.
#pragma once

#include "forms/FormNotes.h"
#include "forms/widgets/SecondView.h"
#include "platform/shell/ResourceRegistry.h"

class CThirdView : public CSecondView {
    Q_OBJECT
public:
    static constexpr int kCmdPrintOdd = 43412;
    static constexpr int kCmdPrintEven = 43413;

    explicit CThirdView(QWidget *parent = nullptr);
    ~CThirdView() override;

    // ---- overrides -----------------------------------------------------------------------------
    void OnPrepareDC(platform::PrintContext &dc, platform::PrintInfo *info) override;
    int GetPrintFirstRow(const platform::PrintInfo &info) const override;
    void DefineLayout() override;
    void DrawBody(CGridDC &dc) override;
    void InitFromAppSettings() override;
    void DrawDecorations(CGridDC &dc) override;
    bool OnKeyDown(QKeyEvent *event) override;
    using CSecondView::OnKeyDown;

    // ---- operations added by this level --------------------------------------------------------
    // The title line; passes through to DrawAlignedText.
    virtual void DrawTitleText(int line, CGridDC &dc, const QString &s, const QString &align,
                               const QString &region);
    // Every note, cell and totals text of a head or foot line is drawn through here; passes
    // through to DrawHeadFootText.
    virtual void DrawCellText(int line, int position, CGridDC &dc, const QString &s, const QString &align,
                              const QString &region, int yOffset);
    using CTqFormView::DrawCellText;
    // The context menu was built; business views may add to it.
    virtual void OnContextMenuBuilt(resources::MenuItem & /*menu*/) {}
    // Whether a context-menu command may be chosen; the menu grays every item answered false.
    virtual bool IsCommandEnabled(int /*id*/) { return true; }
    // The form definition the notes come from; none at this level.
    virtual CFormDefinition *GetFormDefinition() { return nullptr; }
    // Enter on an editable view; true when handled.
    virtual bool OnEnterKey() { return false; }
    // Fills the placeholders of a note's words for this drawing.
    virtual void FillNoteValue(CGridDC &dc, CFormHeadNote &note);
    // The words of a page-number note for this drawing.
    virtual void FillPageNumber(CGridDC &dc, CFormHeadNote &note);
    // Every free note of the definition, filled, at its place.
    virtual void DrawNotes(CGridDC &dc);

    // Column widths and line cells from arrays.
    void SetColumnWidthArray(const QList<int> &widths);
    void SetLineCellsFromArray(const QString &region, int line, const QList<CLineCell> &cells);

    // Commands.
    void OnPrintCommand(); // 57607
    void OnPrintOdd();     // 43412
    void OnPrintEven();    // 43413
    // The context menu as built at the initial update (its single popup).
    const resources::MenuItem &ContextMenu() const { return m_contextMenu; }
    // Whether a context-menu item is enabled now (its own test, then IsCommandEnabled).
    bool IsContextItemEnabled(int id);

    // ---- fields --------------------------------------------------------------------------------
    int m_nPageFilter = 0; // 0 every page, 1 odd pages only, 2 even pages only

protected:
    void OnInitialUpdate() override;
    void OnSize(int width, int height) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // The context the note placeholders are filled from, for a drawing.
    CNoteContext NoteContext(const CGridDC &dc) const;

private:
    void BuildContextMenu();
    resources::MenuItem m_contextMenu;
    int m_nPrintPage = 0; // the page the filter chose for this pass of the print loop
    bool m_bTrackingMenu = false;
};
