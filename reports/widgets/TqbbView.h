// The report view: one pane of a report window. It shows the report document as a
// spreadsheet (column letters, row numbers, cells with their lines, colours, merged areas and
// texts with inline font codes), scrolls by whole rows and columns, highlights the current cell
// and places the caret, and turns clicks, drags and keys into selection moves, in-place
// editing, clipboard transfers and undo steps of the document.
//
// Lengths of the report are tenths of a millimetre; a row or column is scaled on its own and
// truncated, and positions are sums of these truncated sizes, so that every pane, the hit
// tests and the drawing agree to the pixel. Logical coordinates put the header strips at the
// top left; the scroll position is the offset of the first visible column and row, so the
// header strips are drawn at the scroll position and stay in view.
//
// One drawing routine serves the screen and paper: OnDraw reads from its context whether it
// prints and takes the printer's scale and line width then.
#pragma once

#include "forms/FormPageSettings.h"
#include "platform/print/PrintView.h"
#include "reports/TqbbData.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPointer>
#include <QString>

class CTqbbDoc;
class CTqbbChildFrm;
class QTimer;

class CTqbbView : public platform::PrintView {
    Q_OBJECT
public:
    // Pixels per 0.1 mm on the screen, whatever the monitor.
    static constexpr double kScreenFactor = 0.379147;
    // Hit kinds of the mouse.
    enum { HitNone = 0, HitHeader = 1, HitResize = 2, HitReveal = 3, HitCell = 10, HitCurrent = 11 };

    explicit CTqbbView(QWidget *parent = nullptr);
    ~CTqbbView() override;

    // The report shown. A pane of a report window takes it from its document at the initial
    // update; tests and benchmarks hand it in.
    void SetReport(CTqbbDoc *doc);
    CTqbbDoc *GetReport() const { return m_pDoc; }
    // Where the pane sits in its window's splitter (0, 0 unless split).
    void SetPanePosition(int paneRow, int paneColumn);
    int PaneRow() const { return m_nPaneRow; }
    int PaneColumn() const { return m_nPaneCol; }
    // Pane row × shown pane columns + pane column; 0 when the window is not split.
    int GetPaneIndex() const;

    // --- scaling and layout (screen) ---
    // A length in 0.1 mm at zoom percent and pixels per 0.1 mm, truncated towards zero.
    static int ScaledLength(int tenths, int zoom, double factor);
    int ColumnPixels(int col) const;
    int RowPixels(int row) const;
    // Row-header width and column-header height of this pane.
    QSize GetHeaderSize() const;
    // The client rectangle less the header strips, logical unless client is asked.
    QRect GetCellAreaRect(bool client = false) const;
    QPoint GetCellOrigin(int col, int row) const;
    QRect GetCellRect(int col, int row) const;
    // The column whose scaled right edge (summed from column 0) reaches offset, the last when
    // none does; left gets its left edge.
    int ColumnAtOffset(int offset, int *left = nullptr) const;
    int RowAtOffset(int offset, int *top = nullptr) const;

    // --- scrolling ---
    void UpdateScrollSizes();
    bool OnHScroll(int code, int pos) override;
    bool OnVScroll(int code, int pos) override;
    bool OnMouseWheel(int delta, Qt::KeyboardModifiers modifiers, const QPoint &clientPos) override;
    // Scrolls this pane and gives its first visible column (row) to the panes of the same pane
    // column (row); every pane repaints.
    void ScrollAllPanesH(int code, int pos);
    void ScrollAllPanesV(int code, int pos);
    // Makes col (row) the first visible column (row) of this pane and the panes that share it;
    // -1 leaves that direction alone.
    void SetFirstCell(int col, int row);
    int FirstColumn() const { return m_nFirstCol; }
    int FirstRow() const { return m_nFirstRow; }
    // Repaints every pane; with resetSizes the scroll sizes and positions are refreshed first.
    void RedrawAllPanes(bool resetSizes);

    // --- drawing ---
    void OnDraw(platform::DrawContext &dc) override;
    void OnInitialUpdate() override;

    // --- printing (TqbbViewPrint.cpp) ---
    // The report's paper on the application's printer, the warning about margins the printer
    // cannot reach, and the page count; false prints nothing.
    bool OnPreparePrinting(platform::PrintInfo &info) override;
    void OnPrint(platform::PrintContext &dc, platform::PrintInfo &info) override;
    void OnFilePrintPreview() override;
    void OnEndPrintPreview(bool printRequested) override;
    // 57605: the report's page setup through dialog 831; true when confirmed.
    bool OnPageSetup();
    // Pages of the last preparation: page columns (cx) and page rows (cy).
    CBbSize PrintPages() const { return m_printPages; }
    // The page column and page row of page n (from 1) in the report's print order.
    QPoint PagePosition(int page) const;
    // Prints page n (from 1): the fixed columns and rows around the page's body, in bands.
    void PrintPage(platform::DrawContext &dc, int page);

    // --- current cell, hit tests ---
    // 0 outside the cells, 10 a cell, 11 the current cell; cell gets the column and row (out of
    // range values only while the button is down), rect its rectangle.
    int HitTestCell(const QPoint &logical, QPoint &cell, QRect *rect = nullptr) const;
    // 0 to 3 over the header strips (see the hit kinds); line gets the tracking line position
    // (x for a column, y for a row) and the grab offset is remembered.
    int HitTestHeader(const QPoint &logical, QPoint &cell, int &line);
    // Moves the current cell (by point: the cell and character under the point) and repaints;
    // mode 1 keeps the text selection, mode 2 only moves.
    void SetCurrentCell(int xOrCol, int yOrRow, bool byPoint, int mode);
    // Whether the cell (or whole row, column -1, or whole column, row -1) lies in the range
    // selection.
    bool IsCellSelected(int col, int row) const;

    // --- state readouts ---
    // "%s栏,%d行" of the current cell.
    QString CellPositionText() const;
    // The text the frame's status pane shows while a line is dragged ("" when none).
    QString ResizeReadout() const { return m_strResizeReadout; }
    // Measures a cell text the way it is drawn at the screen's zoom: width and height in pixels.
    QSize MeasureText(const QString &text) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool OnKeyDown(QKeyEvent *event) override;
    void OnChar(const QString &text) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnSize(int width, int height) override;

public:
    // --- editing (also the commands of the window) ---
    // Types text at the caret of the current cell as one typing run.
    void TypeText(const QString &text);
    bool CanEdit() const;
    // F2, F3, F4 and the audit state: the layer shown and edited; every pane repaints.
    void SetEditState(int state);
    // Backspace (-1) or Delete (1) at the caret, or the selection.
    void DeleteCharacter(int direction);
    // Ends the typing run, so the next character starts a new undo step.
    void CloseTypingStep();
    // Clears the text selection, or the current layer of every cell of the range, as one step.
    void DeleteSelection();
    // Copy: the selected text, or the range's visible texts as tab and newline text, with the
    // texts and their codes kept as the program's own copy. False when nothing was copied.
    bool OnEditCopy();
    void OnEditCut();
    // Paste: one cell's text at the caret, or a block from the current cell (the program's own
    // copy with its codes while the clipboard holds what it copied).
    void OnEditPaste();
    bool CanCopy() const;
    // Takes back the newest step, or does the newest undone one again.
    void UndoRedo(bool undo);
    // Asks where and how many whole rows and columns to insert (or delete) and changes the
    // report as one undoable step.
    void OnInsertRowsColumns();
    void OnDeleteRowsColumns();
    // --- format commands (TqbbViewFormat.cpp) ---
    // The nine table-line presets: 0 框粗网细 … 7 去掉网格线, 8 去掉边框线.
    static constexpr int kLinePresets = 9;
    static int LinePresetCommand(int preset);
    // The selection's texts take the font's attributes named by codes; every pane repaints.
    void ApplyFontToSelection(const CLogFont &font, qint32 color, const QString &codes);
    void OnFormatFont();
    // Bold (0), italic (1) or underline (2): off where the selection has it throughout, else on.
    void ToggleFontStyle(int style);
    // Table lines and backgrounds: -1 the dialog, 0 to 8 a preset.
    void ApplyTableLines(int preset);
    void ApplyAlignmentDialog();
    void OnRowHeightColumnWidth();
    void OnCellNumberFormat();

    // A block of cell texts without their codes, in the same layout.
    static QString StripBlock(const QString &block);
    // The report windows' own copy of the last range copied, with the texts' codes: it goes
    // with the clipboard, which is the whole program's, so it is one for all report windows.
    static QString &InternalCopy();
    bool HasCells() const;

    // The drawing parameters of one surface: scale of lengths and texts, line width, colours.
    struct Surface {
        bool printing = false;
        int zoom = 100; // percent applied to lengths
        double fx = kScreenFactor, fy = kScreenFactor;
        double textScale = 1; // applied to font heights
        int lineWidth = 1;
        int pageNumber = 0, pageCount = 0;
    };

private:
    friend class CTqbbViewTest;
    struct RunRequest;
    struct CellAttrs;
    struct PlacedLine;

    Surface ScreenSurface() const;
    int Scaled(const Surface &s, int index, bool column) const;
    // Sums of scaled sizes before each column and row (one more entry than columns, rows).
    void Prefix(const Surface &s, QVector<int> &cols, QVector<int> &rows) const;
    const QVector<int> &ColPrefix() const;
    const QVector<int> &RowPrefix() const;
    void InvalidateLayout();

    void DrawHeaders(QPainter &p, const QRect &clip);
    void DrawHeaderCell(QPainter &p, int col, int row, const QRect &rect);
    void DrawCells(QPainter &p, const Surface &s, const QRect &clip);
    void DrawCell(QPainter &p, const Surface &s, int col, int row, const QRect &rect, const QRect &area,
                  bool lastCol, bool lastRow);
    void DrawCellText(QPainter &p, const Surface &s, int col, int row, QRect rect, const CellAttrs &a,
                      const QString &text, const QRect &area);
    void DrawSpanText(QPainter &p, const Surface &s, int col, int row, const QRect &rect, const CellAttrs &a,
                      const QRect &area);
    // selected: the lines drawn inverted, as over a selected cell.
    void DrawCellBorders(QPainter &p, const Surface &s, int col, int row, const QRect &rect, bool lastCol,
                         bool lastRow, const CellAttrs &a, bool selected);
    void DrawBorderLine(QPainter &p, const Surface &s, QPoint from, QPoint to, int style, quint32 color,
                        bool thin, bool selected);
    void DrawCurrentCell(QPainter &p, const Surface &s, const QRect &area);
    // Measures (p none) or draws a cell text between two visible byte positions with its
    // inline codes; returns width and height.
    QSize DrawRuns(QPainter *p, RunRequest &r) const;
    // Measures a text with the wrap marks its alignment code adds and places it across tr.
    void PlaceLine(const Surface &s, const QString &text, int hcode, const QRect &tr, PlacedLine &line) const;
    // Draws a placed line with its text bottom at baseline.
    void DrawPlacedLine(QPainter *p, const Surface &s, PlacedLine &line, int baseline, const QRect &clip,
                        quint32 back, bool selected) const;
    struct FontEntry {
        CLogFont lf;
        QFont font;
        QFontMetrics metrics;
    };
    const FontEntry &FontFor(const CLogFont &lf) const;
    void GetAttrs(int col, int row, CellAttrs &a) const;

    void InsertTyped(const QString &typed);
    void RegisterEditCommands();
    void RegisterAlignmentCommands();
    // Calculation (F5), audit (F7), summary (F8), variables, passwords and the calculator of the
    // report (TqbbViewFormulas.cpp).
    void RegisterFormulaCommands();
    void RunFormulaCommand(int command);
    // 变量表 (43119), 报表加密 (43324) and the calculator (F12, 43002) of the report.
    void OnReportVariables();
    void OnReportPasswords();
    void OnCalculator();
    void ApplyAlignment(bool horizontal, int code);
    // Caret, focus.
    void PlaceCaretInText(bool byPoint, int x);
    void RepaintCurrentCell();
    void InvalidateCell(int col, int row);

    // Mouse.
    void ClickSelect(const QPoint &logical, Qt::KeyboardModifiers mods);
    void DragTo(const QPoint &logical);
    void TrackResize(const QPoint &logical, int phase);
    void FinishResize();
    void OnTimer();

    // Keys.
    void PrepareKeyMove(int key, Qt::KeyboardModifiers mods);
    void EnsureCellVisible(bool redraw, int col, int row);
    void MoveRow(int key, Qt::KeyboardModifiers mods);
    void MoveColumn(int key, Qt::KeyboardModifiers mods);
    bool NextRow(int key, bool ctrl, int &row) const;
    bool NextColumn(int key, bool ctrl, int &col) const;
    void OnPageKey(int key, Qt::KeyboardModifiers mods);
    void OnHomeEnd(int key, Qt::KeyboardModifiers mods);
    bool CaretRight(Qt::KeyboardModifiers mods);
    bool CaretLeft(Qt::KeyboardModifiers mods);
    void ClampSelection();
    void BeginSelectionArea(Qt::KeyboardModifiers mods);

    QList<CTqbbView *> Panes() const;
    CTqbbChildFrm *Frame() const;
    void SetStatusPaneText(int pane, const QString &text);
    void ShowCellPosition();
    void ScrollToFirst();

    // The printer's scales and line width on a printing context.
    Surface PrintSurface(const platform::DrawContext &dc) const;
    // The page inside the margins in printer dots from the painter's origin; false when the
    // margins leave no room.
    bool GetPrintableRect(const Surface &s, QRect &rect);
    // The scaled sizes of columns [firstCol, endCol) and rows [firstRow, endRow), each truncated
    // on its own.
    QSize SumScaledSizes(const Surface &s, int firstCol, int firstRow, int endCol, int endRow) const;
    // Draws the cells of columns [c0, c1) and rows [r0, r1) from the device point at; the last
    // column (row) draws its right (bottom) border when asked.
    void PrintCellRange(QPainter &p, const Surface &s, int c0, int r0, int c1, int r1, QPoint at,
                        bool rightBorder, bool bottomBorder, const QRect &clip);
    void RegisterPrintCommands();
    void RegisterFormatCommands();
    void ShowStandardToolBar(bool show);

    CBbSize m_printPages;
    CTqbbDoc *m_pDoc = nullptr;
    int m_nPaneRow = 0, m_nPaneCol = 0;
    int m_nFirstCol = 0, m_nFirstRow = 0;
    // Mouse state.
    int m_nHitKind = HitNone;
    QPoint m_hitCell{-1, -1};
    QPoint m_trackLine{-1, -1};
    int m_nGrabOffset = 0;
    QPoint m_lastMouse;
    QTimer *m_pTimer = nullptr;
    bool m_bButtonDown = false;
    Qt::KeyboardModifiers m_mouseMods;
    QString m_strResizeReadout;
    // Layout cache (screen), rebuilt when zoom or sizes change.
    mutable QVector<int> m_colPrefix, m_rowPrefix;
    mutable quint64 m_layoutKey = 0;
    mutable QHash<size_t, FontEntry> m_fonts;
};
