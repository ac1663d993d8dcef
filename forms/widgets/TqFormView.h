// The grid view: the base of every form window (vouchers, ledgers, tables, pay sheets, the log
// viewer). It lays out a printed-form page of six regions (CFormLayout), draws it on the screen
// and on the printer with one routine, keeps the current cell, the caret and the selection,
// edits cell texts in place (GBK byte limits, input patterns), copies and pastes blocks, undoes
// and redoes cell edits, and prepares printing. It knows nothing of data: the cells' texts,
// patterns and editability come from its virtual operations, which the later view levels bind
// to the grid document and business views override further.
//
// Vertically the view scrolls by table rows: the scroll position is the first visible row.
// Painting is done on request: a change of the current cell, the caret, the selection or a
// boundary drag asks for a repaint and the next paint draws the visible rows only.
#pragma once

#include "forms/CellUndoRecord.h"
#include "forms/FormLayout.h"
#include "platform/shell/ScrollView.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tqformview {
struct FontEntry;
}

class QImage;
class QMenu;
class QPainter;
class CGlyphBatch;
class CLoginSession;

// Commands of the grid views beyond the class library's edit commands, and the grid's context menu.
namespace formcmd {
inline constexpr int kCmdCalculator = 43002;
inline constexpr int kCmdDelete = 43007;
inline constexpr int kCmdPreprinted = 43400;
inline constexpr int kCmdPasteMany = 43401;
inline constexpr int kCmdFillColumn = 43402;
inline constexpr int kCmdBlankRowHere = 43403;
inline constexpr int kCmdBlankRowAfter = 43404;
inline constexpr int kCmdRedo = 57644;
inline constexpr int kContextMenuId = 306;
} // namespace formcmd

namespace platform {
class Database;
class PrintContext;
struct PrintInfo;
class PrinterSelection;
} // namespace platform

class CTqFormView : public platform::ScrollView, public CFormLayout, protected ICellUndoTarget {
    Q_OBJECT
public:
    // The page size of the layout (not the scroll view's page step) and the layout's page
    // settings are meant wherever the view says GetPageSize and m_page.
    using CFormLayout::GetPageSize;
    using CFormLayout::m_page;
    using platform::ScrollView::OnPrepareDC;

    explicit CTqFormView(QWidget *parent = nullptr);
    ~CTqFormView() override;

    // ---- the view chain's virtual operations ------------------------------------------------
    // The layout of the page: regions, columns, head and foot cells, screen margins.
    virtual void DefineLayout();
    // Before the view raises m_nRows by n itself, or lowers it (n negative).
    virtual void AddRows(int /*n*/) {}
    // Before any cell is drawn (totals and other extras of the later levels).
    virtual void DrawBody(CGridDC & /*dc*/) {}
    // Draws one cell's text; the base draws nothing.
    virtual void DrawCell(CGridDC & /*dc*/, int /*row*/, int /*col*/, const QString & /*region*/) {}
    // A cell's text and input pattern with its two sizes; entering is true only when the view
    // enters the cell (that text is the text at edit start).
    virtual void GetCellInfo(int row, int col, const QString &region, QString &cellText, QString &pattern,
                             int &size1, int &size2, bool entering);
    virtual void SetCellText(int /*row*/, int /*col*/, const QString & /*region*/, const QString & /*text*/) {
    }
    virtual bool CanEditCell(int /*row*/, int /*col*/, const QString & /*region*/) { return true; }
    // The cell's name for the operator (its column's caption, a head or foot note's name), used
    // when it refuses what was typed or pasted; empty when it has none.
    virtual QString GetCellCaption(int /*row*/, int /*col*/, const QString & /*region*/) { return QString(); }
    // Why a number cell takes no more than size1 integer digits, for a cell held to what the year
    // file keeps ("年度文件能精确保存的金额须小于10万亿元"): a digit typed beyond them beeps and is
    // said in the status bar. Empty (the default): such a digit only beeps.
    virtual QString GetDigitLimitReason(int /*row*/, int /*col*/, const QString & /*region*/, int /*size1*/) {
        return QString();
    }
    // A changed cell was left, or a cell was changed by a block paste, a range delete ...
    virtual void CommitCellEdit(const QString & /*text*/, int /*row*/, int /*col*/,
                                const QString & /*region*/) {}
    // Right after AddRows(count) appended count blank rows behind lastOldRow: moves them so that
    // they start at row.
    virtual void InsertDeleteRows(int /*row*/, int /*lastOldRow*/, int /*count*/) {}
    virtual void OnCellEntered(int /*row*/, int /*col*/, const QString & /*region*/) {}
    virtual void OnCellLeaving(int /*row*/, int /*col*/, const QString & /*region*/) {}
    // (GetRowsPerPage, GetColumnX, GetColumnLineX and GetRowY come from CFormLayout.)
    virtual void DrawTextRows(CGridDC &dc);
    virtual void DrawGridLines(CGridDC &dc);
    // The table's thick outline; its bottom edge lies on the table's side of the last line, so
    // the foot line's text under it is never covered.
    void DrawTableOutline(CGridDC &dc);
    // A full-width text (the title) aligned "LEFT", "MID" or right over the table.
    virtual void DrawAlignedText(int line, CGridDC &dc, const QString &s, const QString &align,
                                 const QString &region);
    virtual void DrawHeadFootText(int /*line*/, int /*position*/, CGridDC & /*dc*/, const QString & /*s*/,
                                  const QString & /*align*/, const QString & /*region*/, int /*yOffset*/) {}
    // The application's context, the scales, the layout (DefineLayout) and the stored page
    // settings of the form. Runs once, at the latest at the initial update.
    virtual void InitFromAppSettings();
    virtual void ReleaseLayout();
    // Down on the last row: a row with a value gets a new row after it.
    virtual void AppendRowIfCurrentRowUsed();
    virtual bool CanAddRows() { return true; }
    // A click on the blank lines drawn under the last row: the column clicked, or -1.
    int BlankLineColumnAt(const QPoint &logical) const;
    // Printing was prepared and the printer scales are set; the page count follows.
    virtual void OnPrinterScaleSet() {}

    // ---- operations for the later levels and business views --------------------------------
    void SetCurrentCell(int row, int col, int caret, const QString &region, int x = 0, int y = 0,
                        bool redraw = true);
    void RefreshCurrentCell();
    // Esc: the cell being edited gets back the text it had when it was entered, or the text the
    // last save stored from it (an undo step, the caret at its end); false when it still has that
    // text.
    bool RestoreCellAtEntry();
    // The document stored what the window shows: Esc in the cell being edited gives back its text
    // as stored from now on. Leaving the cell still takes its edit in as it would have.
    void TakeCellTextAsSaved();
    void EnsureCurrentCellVisible();
    // Scroll ranges from the layout; invalidate repaints the whole window. Forgets the cached
    // geometry, so every layout change goes through here.
    void UpdateScrollSizes(bool invalidate);
    // The vertical bar shows when the rows do not fit, the same rule the layout reckons with.
    bool IsVerticalBarNeeded(int clientHeight) const override { return NeedsVerticalBar(clientHeight); }
    void SetColumnWidths(const QList<int> &widths) { CFormLayout::SetColumnWidths(widths); }
    bool PushUndo(const CCellUndoRecord &before);
    // The current cell's state (caret, row, column, region, text).
    CCellUndoRecord CurrentCellState();
    CGridHit HitTest(int x, int y) const { return CFormLayout::HitTest(x, y); }
    bool SelectByHeader(int row, int col, const QString &hit);
    void ShowCaretIfVisible(bool show);
    void DrawCellFrame(int row, int col, const QString &region, CGridDC *dc, bool selected);
    // A vertical scroll request (CFormLayout::ScrollCode): the position counts table rows.
    bool OnVScroll(int code, int pos = 0) override;
    bool OnHScroll(int code, int pos = 0) override;
    // One row per wheel notch.
    bool OnMouseWheel(int delta, Qt::KeyboardModifiers modifiers, const QPoint &clientPos) override;
    // Horizontal position in device units (limited to the scroll range).
    void ScrollToX(int x);
    // A typed byte of GBK text (a Chinese character arrives as two). False when the cell refused
    // it (the operator has been told when it was too long).
    bool OnChar(unsigned char byte);
    // Typed text: its characters as GBK bytes.
    void OnChar(const QString &text) override;
    // Key handling of the navigation keys, Backspace and Delete.
    void OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
    bool OnKeyDown(QKeyEvent *event) override;
    // Draws the page (screen or one printed page) on a context.
    virtual void OnDraw(CGridDC &dc);
    void OnDraw(platform::DrawContext &dc) override;
    // Paints the visible window into an image (what a paint would show).
    QImage RenderToImage();

    // Commands (also reached through the command route).
    bool OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditDelete();
    void OnEditUndo();
    void OnEditRedo();
    void OnCalculator();
    void OnFilePageSetup();
    // The checks and scales before printing; false refuses the print.
    virtual bool OnPreparePrinting(platform::PrintInfo &info);
    // After the print dialog: lays the page out on the paper and orientation chosen there when they
    // differ from the form's page, and counts the pages again. False when no row fits.
    bool FitPageToPrintedPaper(platform::PrintInfo &info, platform::PrinterSelection &selection);
    // The page was laid out on another paper after the print dialog (rows per page may differ).
    virtual void OnPrintedPaperChanged() {}
    // Before each printed page: whether the page is printed.
    virtual void OnPrepareDC(platform::PrintContext &dc, platform::PrintInfo *info);
    // The first table row of the page a pass of the print loop prints.
    virtual int GetPrintFirstRow(const platform::PrintInfo &info) const;
    void OnPrint(platform::PrintContext &dc, platform::PrintInfo &info);
    // Prints (57607 with the dialog, 57608 direct) or previews (57609).
    void PrintForm(bool direct, bool preview);
    // Enables the first popup of the context menu for the present state.
    void UpdateContextMenu(QMenu *popup);

    bool HasSelectionInOneRegion() const;
    bool HasSelection() const;

    // The name of the form shown, whole, for the operation log (the window title may be cut).
    virtual QString GetFormName() const;
    // The page-setup dialog: edits the settings for the form kind; true on OK. Without one set
    // the form page-setup dialog runs.
    using PageSetupDialog = std::function<bool(CFormPageSettings &settings, int nFlag, int appValue)>;
    static void SetPageSetupDialog(PageSetupDialog dialog);
    // The printer every grid view prints to: the application's one selection.
    static platform::PrinterSelection &PrinterSelection();

    // ---- fields ----------------------------------------------------------------------------
    CCellUndoArray m_undo, m_redo;
    platform::Database *m_pDatabase = nullptr;
    CLoginSession *m_pLoginContext = nullptr;
    int m_nAppValue1 = 0, m_nAppValue2 = 0;
    QStringList m_appTexts;
    bool m_bEditable = false;
    bool m_bModified = false;
    bool m_bExtendSelection = false;
    QString m_editPattern;
    int m_nEditSize1 = 0, m_nEditSize2 = 0;
    int m_nMouseState = 0;
    int m_nCaret = 0;
    int m_nCurRow = 0, m_nCurCol = 0;
    QString m_szCurRegion = QStringLiteral("TEXT");
    int m_nAnchorCaret = 0, m_nAnchorRow = 0, m_nAnchorCol = 0;
    QString m_szAnchorRegion = QStringLiteral("TEXT");
    int m_nEditRow = 0, m_nEditCol = 0;
    QString m_szEditRegion = QStringLiteral("TEXT");
    QString m_editStartText;
    QString m_editEscapeText; // what Esc gives back: the text at entry, or as the last save stored it
    std::unique_ptr<QMenu> m_pPopupMenu;
    int m_nFlag = 0;
    bool m_bCaretShown = false;
    bool m_bHasFocus = false;
    int m_nDragRow = 0, m_nDragCol = 0, m_nDragStartX = 0, m_nDragStartY = 0, m_nDragLastX = 0,
        m_nDragLastY = 0;
    QString m_szDragKind;
    bool m_bLeadByteNext = true;
    unsigned char m_chLeadByte = 0;

    // Where the caret stands (window coordinates).
    QPoint CaretPosition() const;

    // How a cell's text is laid out in a text area width wide and height high: on one line in
    // the region's font when it fits; else broken between characters over as few lines as fit,
    // in a font made just small enough for those lines to share the height. Measured with the
    // font as it is drawn on device, so what is laid out is what shows.
    struct FittedText {
        int fontHeight = 0;
        QStringList lines;
        int width = -1; // of the one line when it fits on one, measured already
    };
    FittedText FitCellText(const QString &text, const QString &region, bool printing, int width, int height,
                           const QPaintDevice *device) const;

protected:
    void OnInitialUpdate() override;
    void OnSize(int width, int height) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

    // ICellUndoTarget
    bool UndoCellExists(const CCellUndoRecord &record) override;
    CCellUndoRecord UndoPresentState(const CCellUndoRecord &record) override;
    void UndoRestore(const CCellUndoRecord &record) override;

    // Drawing helpers for the levels above.
    // Sets the region's font and colour on the painter; the font's cached entry.
    const tqformview::FontEntry &SetRegionFont(CGridDC &dc, const QString &region);
    // Text in a cell's text area, aligned "LEFT", "MID" or "RIGHT", clipped to the cell.
    void DrawCellText(CGridDC &dc, int row, int col, const QString &region, const QString &text,
                      const QString &align);
    // Text on a line one em high (box) in the region's font and colour, aligned 0 left, 1 centred,
    // 2 right within the box; clipped to the box when clip is set and it is wider. A colour
    // (RGB value) of 0 or more replaces the region's.
    void DrawTextLine(CGridDC &dc, const QString &region, const QRect &box, const QString &text, int align,
                      bool clip, int colour = -1);
    // DrawTextLine clipped to clip; the painter's state is as before.
    void DrawClippedTextLine(CGridDC &dc, const QString &region, const QRect &box, const QString &text,
                             int align, const QRect &clip);
    // A cell's text in its text area (area), laid out by FitCellText and aligned 0 left,
    // 1 centred, 2 right; a one-line text keeps its place on the row's line at top. With a batch,
    // the parts drawn without a clip of their own are gathered into it.
    void DrawFittedText(CGridDC &dc, const QString &region, const QRect &area, int top, const QString &text,
                        int align, int colour = -1, CGlyphBatch *batch = nullptr);
    bool m_bInitialised = false;

private:
    // The form's own page size while a print lays the page out on another paper.
    std::optional<std::pair<int, int>> m_printedPage;
    struct ShownText {
        int first = 0;  // first shown byte
        int end = 0;    // end of the shown bytes
        int caretX = 0; // logical x of the caret
        int left = 0, top = 0, width = 0;
    };
    ShownText ComputeShownText(const QString &text, int caret) const;
    // A typed text the current cell refused for its integer digits, where the cell has a reason
    // for its limit: the line that says so in the window's status bar.
    void SayRefusedDigits(const QString &proposed, const QString &pattern, int size1, int size2);
    void PlaceCaret(int x, int y);
    void DrawCurrentCell(CGridDC &dc);
    QRect SelectionRect(const CGridDC &dc) const;
    bool IsRowVisible(int row) const;
    bool IsCurrentCell(int row, int col, const QString &region) const;
    bool ExtendsSelection() const;
    void MoveUpDown(bool down);
    void MoveLeftRight(bool right, bool insideText, bool enterKey);
    void HomeEnd(bool end, bool ctrl);
    void DeleteSelectedText();
    // The cell's text without the text selected in it, and in *caret where the selection began
    // (left alone without a selection).
    QString WithoutSelectedText(const QString &text, int *caret) const;
    void DeleteRange();
    void PasteBlock(const QString &text);
    void FinishDrag(int x, int y);
    void UpdateCursor(const CGridHit &hit);
    void ShowTrackingLine();
    // The layout's copy of the scroll position (first visible row, horizontal position).
    void ReadScrollPosition();
    // The inverted selection (cells and text of the current cell) and the caret's place.
    void UpdateOverlays();
    QPoint ToLogical(const QPoint &window);
    void ApplyEditCell(int row, int col, const QString &region);

    std::unique_ptr<IFormMetrics> m_metricsImpl;
    int m_nShownFirst = 0;
    Qt::KeyboardModifiers m_modifiers;
};

// The menu 306 of the grid views and the cursors of their boundaries.
void RegisterGridViewResources();
