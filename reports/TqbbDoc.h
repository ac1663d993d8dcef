// The report document: one report window's report as edited and as last stored, where it lives
// (a report file, or the year file as a main table or a sub-table), opening with the password
// checks, whether it changed, the question before closing, and saving back to the file or to
// the year file under a number and name the operator confirms; also the reading and writing of
// single cell layers that the window and the calculations go through.
//
// It needs no window: what it asks the operator beyond message boxes (a password, a new
// report's number, a file name) goes through IReportDocUi, which the report window supplies
// and tests script.
#pragma once

#include "app/CheckedWrite.h"
#include "app/LoadedRows.h"
#include "forms/FormPageSettings.h"
#include "reports/BbUndo.h"
#include "reports/TqbbData.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class CBbCatalogRecord;
class CTqDataType;
class QIODevice;

namespace platform {
class Database;
}

// What the document asks of the operator through dialogs of its own.
class CTqbbDoc;

class IReportDocUi {
public:
    virtual ~IReportDocUi() = default;
    // The password check: true only once the operator typed expected (compare with
    // CTqbbDoc::PasswordMatches), false when he gives up.
    virtual bool CheckPassword(const QString &reportName, const QString &expected) = 0;
    // Number and name of a report about to be stored in the year file for the first time; mode 0
    // a main table, 1 a main table with a sub-table (subNo is then asked too), checked against
    // the catalogue of db. False: cancelled.
    virtual bool AskReportNumber(platform::Database &db, int mode, int &number, QString &name,
                                 QString &subNo) = 0;
    // A file to write, asked with the filter ("名称(*.EXT)"), the extension a name without one
    // gets, and a proposed name; an existing file is replaced only when the operator agrees.
    // Empty: cancelled.
    virtual QString ChooseSaveFile(const QString &filter, const QString &defaultExtension,
                                   const QString &proposedName) = 0;
    // After a save to the year file: the report tree remembers the report and reloads.
    virtual void ReportStored(int /*number*/, const QString & /*subNo*/) {}
    // The report documents open in other windows; a save that moves sub-table values is
    // refused while one of them shows the same report.
    virtual QList<const CTqbbDoc *> OpenDocuments() const { return {}; }
};

// One row or column insertion or deletion since the last save (positive inserted, negative
// deleted).
struct CBbStructureChange {
    int nCol = 0;
    int nRow = 0;
    int nColChange = 0;
    int nRowChange = 0;
};

// Orders two integers: afterwards the first is not greater than the second.
void OrderPair(int &a, int &b);

// The table lines of a rectangle as the table-line dialog shows and sets them: the outer
// styles and colours (left, top, right, bottom), the inner ones, and the background. Each
// value has a flag: reading, whether every part of the rectangle has that value; setting,
// whether the value is to be set. Styles: 0 none, 1 thin, 2 thick, 3 dashed.
struct CBbLineSettings {
    qint32 style[4] = {1, 1, 1, 1};
    bool styleFlag[4] = {true, true, true, true};
    qint32 color[4] = {0, 0, 0, 0};
    bool colorFlag[4] = {true, true, true, true};
    qint32 innerStyle = 1;
    bool innerStyleFlag = true;
    qint32 innerColor = 0;
    bool innerColorFlag = true;
    qint32 back = 0xFFFFFF;
    bool backFlag = true;
};

class CTqbbDoc {
public:
    // Storage kinds.
    enum { StorageFile = 0, StorageDatabase = 1 };
    // Edit states: the cell layer shown and edited.
    enum { EditMain = 0, EditFetch = 1, EditAudit = 2, EditSubTable = 3 };

    // yearDb: the year file reports are stored in (may be null for a document of files only);
    // ui: the operator's dialogs (may be null: every question is then cancelled).
    CTqbbDoc(platform::Database *yearDb, IReportDocUi *ui);
    virtual ~CTqbbDoc();
    CTqbbDoc(const CTqbbDoc &) = delete;
    CTqbbDoc &operator=(const CTqbbDoc &) = delete;

    // --- Life cycle ---
    // A new report: no paths, main text, the report module's default variables; stored data :=
    // current data.
    virtual bool OnNewDocument();
    // Loads the report the fields name (storage kind, number, sub-table number, read-only) or
    // the file at path, with the password checks; stored data := current data. False: refused
    // or not readable (said to the operator).
    virtual bool OnOpenDocument(const QString &path);
    // Rebuilds the path name and title from the storage fields; the argument is not used.
    virtual void SetPathName(const QString &path);
    // A title longer than 30 bytes keeps its first 28 (never half a character) and "...".
    virtual void SetTitle(const QString &title);
    const QString &GetTitle() const { return m_strTitle; }
    const QString &GetPathName() const { return m_strPathName; }
    // Has rows and columns, is not read-only, and is new, restructured or edited.
    virtual bool IsModified() const;
    bool IsNew() const;
    // Before closing: asks to store a modified report. True: go on closing (stored or not);
    // false: keep the window open (cancelled, or the save failed).
    virtual bool SaveModified();
    // Save (Ctrl+S): stores where the report lives, asking for a number or a file when it has
    // none yet. A report unchanged since it was loaded or stored where it lives stores nothing: true,
    // and StoredNothing says so.
    virtual bool DoFileSave();
    // Whether the last DoFileSave found the report unchanged as stored and wrote nothing.
    bool StoredNothing() const { return m_bStoredNothing; }
    // Stores the report: to the year file under number (below 0: ask for one), or to the file at
    // path (empty: ask for one). True when stored.
    virtual bool SaveReport(const QString &path, int number);
    // Restructures the stored sub-tables after rows or columns were inserted or deleted, and
    // stores the report whole.
    virtual bool SaveStructureChanges();
    // --- Sub-tables after rows or columns changed (TqbbDocSubTables.cpp) ---
    // Error codes of a sub-table that cannot take the structure changes.
    enum {
        StructureUnreadable = -1,
        StructureBadCounts = -2,
        StructureBadStart = -3,
        StructureTooLarge = -4,
        StructureSizeDiffers = -5
    };
    // True (said to the operator) when another window shows the same report.
    bool CheckOpenWindows() const;
    // The catalogue row old of this window's report (empty sub-table number) or of one of its
    // sub-tables was changed into changed by this program (the report tree's 修改): the window
    // takes the new name and numbers as what it shows, loaded and stored, so its next save is not
    // taken for another window's or copy's change. Another report's or sub-table's row is left alone.
    void TakeCatalogChange(const CBbCatalogRecord &old, const CBbCatalogRecord &changed);
    // Applies the noted structure changes to one sub-table's cell texts, held row by row in
    // data with its row and column counts; 0 when applied and the grid now matches the
    // report's, else an error code.
    int ApplyStructureChangesTo(CTqbbData &data) const;
    // The same, saying a failure under the name.
    bool ApplyStructureChanges(const QString &name, CTqbbData &data) const;
    static void ReportStructureError(const QString &name, int code);
    static QString StructureErrorText(const QString &name, int code);
    // Moves the values of every sub-table in bbInfo6 but the window's own (which its save writes)
    // onto the new grid, within the caller's transaction. False when one cannot be moved, with
    // the message in refusal for the caller to show once the transaction is closed; database
    // errors reach the caller.
    bool RestructureDatabaseSubTables(QString &refusal);
    // Paths with the bytes to write there.
    using FileList = QList<QPair<QString, QByteArray>>;
    // Reads a sub-table file, applies the changes to it and adds the file to write; false
    // (said) when it cannot be read or moved.
    bool RestructureSubTableFile(const QString &path, FileList &files) const;
    // Every file of folder and its subfolders (depth first) matching pattern, restructured and
    // built into files; false at the first that fails.
    bool RestructureFolder(const QString &pattern, const QString &folder, FileList &files) const;
    // The sub-table file's values and the report file's data as WriteReportFiles writes them.
    CTqbbData SubTableFileData() const;
    void ReportFileData(CTqbbData &report) const;
    // Writes every file beside its target first and replaces the targets only once all were
    // written; false (said) with every target as it was otherwise.
    static bool ReplaceFilesTogether(const FileList &files);

    // Writes the report file (and for a sub-table its sub-table file); "both" writes the report
    // file also for a sub-table. True when everything was written (or the report is read-only).
    bool WriteReportFiles(bool both);
    // Storing writes the current data in the whole-report file layout; loading reads nothing
    // (reports are opened through OnOpenDocument).
    bool Serialize(QIODevice &archive, bool storing);
    // Writes the cells as tab-separated text lines to a file the operator chooses. False when
    // cancelled or not written (said to the operator).
    bool SaveAsText();

    // --- Commands of the document ---
    // Save and save as text are offered for a report with rows and columns that is not read-only.
    bool CanSave() const;
    void OnFileSave() { DoFileSave(); }
    void OnFileSaveAs() { SaveReport(QString(), -1); }
    // 表保存格式：文件 / 数据库.
    void SetStorageKind(int kind);

    // --- Editing state ---
    // An edit of the given kind (0 to 9) makes the report modified.
    void NoteChange(int kind);
    void ClearChangeCounters();
    // Takes an edited variable set (43119) or new passwords (43324) into the report. A change
    // makes the report modified; false when nothing differs.
    bool TakeVariables(const CVarSet &edited);
    bool TakePasswords(const QString &read, const QString &write);
    void ResetEditingStates();
    // stored data := current data, variables included.
    void TakeSnapshot();

    // --- Cells ---
    // The styles and colours of the four border lines (left, top, right, bottom), background,
    // alignment, span start and end of a cell.
    void GetCellAttributes(int col, int row, int styles[4], int colors[4], int &back, CBbPair &align,
                           CBbPair &spanStart, CBbPair &spanEnd) const;

    // --- Cell layers (character 1 between the layers; codes only in layer 0) ---
    // Layer 0 as stored; another layer behind the leading codes of layer 0 (empty when missing).
    QString GetCellLayerText(int col, int row, int layer) const;
    // The layer of the edit state; with formatNumbers a number is shown in the cell's format.
    QString GetCellDisplayText(int col, int row, bool keepCodes, bool formatNumbers) const;
    // The text becomes the layer of the edit state.
    void SetCellText(int col, int row, const QString &text);
    static QString GetLayerText(const QString &cellText, int layer, bool keepCodes);
    static void SetLayer(QString &cellText, const QString &text, int layer);
    static QString GetLayerPlainText(const QString &cellText, int layer);
    // Every cell's visible text of the layer, row by row.
    void GetLayerTexts(QStringList &texts, int layer) const;
    // Sets the layer of every cell, row by row, when texts holds exactly one per cell.
    void SetLayerTexts(const QStringList &texts, int layer);
    static QString PrefixLeadingCodes(const QString &a, const QString &b);
    static QString StripCodes(const QString &text);
    // The number of characters of the format codes before the first visible character.
    static int LeadingCodesLength(const QString &text);

    // --- Inline codes and editing at a caret (TqbbDocEditing.cpp) ---
    // Carets count visible GBK bytes of a main text; a double-byte character is never split.
    // The colours a cell text starts with and a new cell's background.
    static constexpr qint32 kWindowTextColor = 0x000000;
    static constexpr qint32 kWindowColor = 0xFFFFFF;
    static int VisibleLength(const QString &text);
    // The index in text right after `visible` visible bytes (after the leading codes for 0).
    static int RawPosition(const QString &text, int visible);
    // The font and colour in force after `limit` visible bytes, from the given start state or
    // the default font and the window-text colour.
    static void ApplyCodes(const QString &text, int limit, CLogFont &font, qint32 &color,
                           const CLogFont *startFont = nullptr, const qint32 *startColor = nullptr);
    // The codes that turn state A into state B (empty when they are equal).
    static QString BuildCodes(const CLogFont &a, const CLogFont &b, qint32 colorA, qint32 colorB);
    // Each run of codes reduced to what it changes; codes after the last visible character go.
    static QString NormalizeCodes(const QString &text);
    // The display text of at most `limit` visible bytes (codes removed); limit becomes the
    // visible count taken. Returns the characters of text consumed.
    static int StripCellCodes(QString &text, int &limit);
    // The caret one character to the right (direction > 0) or to the left, over a double-byte
    // character at once; held within the text.
    static int MoveCaret(const QString &text, int caret, int direction);
    static void InsertAtCaret(QString &text, const QString &insert, int &caret);
    // Removes at least |n| bytes of whole characters after (n > 0) or before (n < 0) the caret.
    static void DeleteAtCaret(QString &text, int &caret, int n);
    // Cuts the visible range between from and to out of text (the rest keeps its look) and
    // returns it without codes.
    static QString GetTextRange(QString &text, int from, int to);
    // The template's face, height and colour codes given the values of font and colour.
    static QString FillCodeTemplate(const CLogFont &font, qint32 color, const QString &codeTemplate);
    // A code head (ESC and a letter) is set by the template: the same head, or for the on/off
    // switches its partner.
    static bool IsCodeInTemplate(const QString &head, const QString &codeTemplate);
    static QString RemoveOverriddenCodes(const QString &text, const QString &codeTemplate);
    // The template's codes applied to the visible range from..to; the rest keeps its look.
    static QString ApplyCodesToRange(const QString &text, int from, int to, const CLogFont &font,
                                     qint32 color, const QString &codeTemplate);
    // Puts wrap marks where blanks were and around double-byte characters; returns how many.
    static int InsertWrapMarks(QString &text);

    // --- Text undo and fonts of the selection (TqbbDocEditing.cpp) ---
    // Records the whole texts of the selection (or of the current cell) as one new step.
    void RecordTextUndo();
    // Records the current cell's whole text as a step of the kind (0 a change, 1 typing).
    void RecordCellUndo(int kind);
    // The calculator's result (F12) becomes the current cell's text in the edit state's layer, as
    // one step of its own.
    void PutCalculatorResult(const QString &value);
    // Applies the template's codes with the font's values: to whole cells in range mode (true),
    // else to the selected text of the current cell (false).
    bool ApplyFont(const CLogFont &font, qint32 color, const QString &codeTemplate);
    // The font and colour at the start of the selection, and the code heads of the attributes
    // that do not keep that value throughout it (a range: every character of its cells).
    void GetSelectionFont(CLogFont &font, qint32 &color, QString &heads) const;
    // Adds to heads the code heads of the attributes that differ from font and color at some
    // character of the visible range from..to.
    static void CollectDifferingCodes(const QString &text, int from, int to, const CLogFont &font,
                                      qint32 color, QString &heads);
    static void CollectRangeCodes(const QString &text, int from, int to, CLogFont &font, qint32 &color,
                                  QString &heads);
    static void MergeCodeHeads(QString &heads, const QString &codes);

    // --- Alignment, lines and sizes (TqbbDocLayout.cpp) ---
    // The selection rectangle: anchor to end ordered in range mode, else the current cell.
    CBbRect SelectionRect() const;
    void GetAlignment(CBbPair &align, CBbPair &same, bool &severalAreas);
    bool SetAlignment(int h, int v, bool setH, bool setV);
    void ClearSpansInArea(const CBbRect &rect, bool setH, bool setV);
    void ClearSpanAt(int col, int row, bool setH, bool setV);
    void ApplyAlignmentToArea(int h, int v, const CBbRect &rect, bool setH, bool setV);
    // False without a grid or with several areas selected.
    bool GetLineStyles(CBbLineSettings &lines);
    void SetLineStyles(const CBbLineSettings &lines);
    void SetColumnWidth(int col, int pixels);
    void SetRowHeight(int row, int pixels);
    void ResizeSelection(int col, int row, int pixels);
    void GetSelectionSizes(CBbRect &rect, qint32 &width, qint32 &height, bool &sameWidth, bool &sameHeight);
    void SetSelectionSizes(CBbRect rect, qint32 width, qint32 height, bool setWidth, bool setHeight);
    // The raw grid operations; a report window goes through ChangeRowsColumns.
    void InsertRows(int pos, int n);
    void InsertColumns(int pos, int n);
    void DeleteRowsColumns(int col, int row, int nc, int nr);
    void ClampPosition(qint32 &c, qint32 &r, int col, int row, int nc, int nr) const;
    // Whether some cell holds a fetch or an audit formula.
    bool HasFormulas() const;
    // Inserts (positive counts) or deletes (negative) columns at col and rows at row as one
    // undoable step and notes the change for the save. The cell references inside formulas do
    // not follow, so a report with formulas asks first. False when refused or not asked for.
    bool ChangeRowsColumns(int col, int row, int colChange, int rowChange);

    // --- Pages of a print (TqbbDocPrint.cpp) ---
    // The fixed columns (left, right) and rows (top, bottom) repeat on every page; the body lies
    // between them. A page column holds body columns whose widths stay below the printable
    // width; a column that alone reaches it gets a page of its own. A manual break at index k
    // ends its page after column (row) k. In the column-by-column print state every body column
    // is counted with the fixed columns' widths and the column breaks are not used; rows
    // likewise in the row-by-row state.
    // Unscaled sums of the widths of columns [firstCol, endCol) and heights of rows
    // [firstRow, endRow), in 0.1 mm.
    CBbSize SumFixedSizes(int firstCol, int firstRow, int endCol, int endRow) const;
    // The body columns and rows (inclusive); false when either range is empty.
    bool GetBodyRange(CBbRect &body) const;
    // The room a page has for body columns and rows at the print factor (percent), unscaled;
    // false when there is no body or the room is not positive both ways.
    bool GetPrintableArea(int factor, int &width, int &length) const;
    // Page columns (cx) and page rows (cy) at the print factor; 0 and 0 when nothing prints.
    CBbSize CountPages(int factor) const;
    // The body columns and rows (inclusive) of a page at the report's print factor, both
    // counted from 0; false for a page outside the count.
    bool GetPageRange(int pageColumn, int pageRow, CBbRect &range) const;
    bool IsColumnBreak(int index) const;
    bool IsRowBreak(int index) const;

    // --- Undo ---
    // The undo list holds at most kMaxUndoSteps steps; the oldest goes first.
    static constexpr int kMaxUndoSteps = 20;
    void PushUndo(CBbUndoStep step, bool useCurrentCell, bool toUndoList, bool clearRedo);
    bool PopUndo(CBbUndoStep &step, bool fromUndo);
    void CloseTypingStep();
    void UpdateChangeCounters(bool add, int state, int kind);
    bool DiffSizes(const QList<qint32> &oldWidths, const QList<qint32> &oldHeights, CBbUndoStep &step) const;
    void RestoreSizes(const CBbUndoStep &step);
    bool DiffAlignment(const QList<CBbPair> &oldAlign, const QList<CBbPair> &oldStart,
                       const QList<CBbPair> &oldEnd, CBbUndoStep &step) const;
    void RestoreAlignment(const CBbUndoStep &step);
    bool DiffLines(const QList<CBbPair> &oldStyles, const QList<CBbPair> &oldColors,
                   const QList<qint32> &oldBack, CBbUndoStep &step) const;
    void RestoreLines(const CBbUndoStep &step);
    // Takes back the last step (or does again the last undone one), leaving its inverse on the
    // other list. False when there is nothing to take back.
    bool Undo();
    bool Redo();
    bool CanUndo() const { return !m_undoList.IsEmpty(); }
    bool CanRedo() const { return !m_redoList.IsEmpty(); }

    // --- Selection and number formats (TqbbDocSelection.cpp) ---
    bool IsCellSelected(int col, int row) const;
    bool IsCellInRect(const CBbRect &rect, int col, int row) const;
    // A click that starts a selection, with the state of the Shift and Ctrl keys. True when
    // stored areas were removed.
    bool BeginSelectionArea(int col, int row, bool shift, bool ctrl);
    void ClampSelection();
    void GetNumberFormat(CBbPair &format, bool &same) const;
    QString SetNumberFormat(int least, int most, bool apply);
    QString RestoreNumberFormats(const QString &lines);
    QString GetCalculatorExpression() const;

    // The report passwords are edit locks kept in the report: compared exactly, and in time that
    // does not depend on where the texts differ.
    static bool PasswordMatches(const QString &typed, const QString &expected);

    // --- Fields ---
    CTqbbData m_data;   // the report as shown and edited
    CTqbbData m_stored; // the report as last opened or stored, variables included
    // The report's rows in the year file that this window loaded or stored last, under report
    // m_nLoadedNo and sub-table m_strLoadedSubNo: what its next save there may replace, and only
    // while they are still stored so. None for a report not read from the year file.
    std::optional<CLoadedRows<CStoredReportCells>> m_loaded;
    // The rows of report number (with sub-table subNo's values) as stored now, as a window keeps them.
    static CLoadedRows<CStoredReportCells> RowsAsStored(platform::Database &db, int number,
                                                        const QString &subNo);
    int m_nLoadedNo = -1;
    QString m_strLoadedSubNo;
    // A sub-table the report tree made that is not stored yet: its first save writes its catalogue
    // row only while no catalogue row holds its number under the write lock. When another window or
    // copy made a sub-table under that number meanwhile, that one stays and the operator is asked,
    // with no lock held, whether to store this one under the next free number instead.
    bool m_bNewSubTable = false;
    bool m_bStoredNothing = false;
    int m_bSaveChangesOnly = 1;
    int m_nRowPrintState = 0;
    int m_nColPrintState = 0;
    int m_nBold = 0;
    int m_nItalic = 0;
    int m_nUnderline = 0;
    QString m_strFontFace = QStringLiteral("宋体");
    int m_nFontHeight = 16;
    qint32 m_crFontColor = 0;
    int m_nHAlignState = 0;
    int m_nVAlignState = 0;
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    double m_dPrintScaleX = 1.0;
    double m_dPrintScaleY = 1.0;
    int m_nEditState = EditMain;
    std::array<int, 10> m_nChangeCounters{};
    QString m_strReportPath;   // the report file; for a sub-table file, the report file it belongs to
    QString m_strSubTablePath; // the sub-table file of a sub-table opened from a file
    int m_bSubTable = 0;
    int m_bReadOnly = 0;
    int m_nStorage = StorageFile;
    int m_nReportNo = -1;
    QString m_strSubNo;
    std::array<int, 6> m_nPrintLayout{};
    QList<CTqbbData> m_undoSnapshots;
    QList<CTqbbData> m_redoSnapshots;
    QList<CBbStructureChange> m_structureChanges;
    CBbUndoArray m_undoList;
    CBbUndoArray m_redoList;

    platform::Database *m_pYearDb = nullptr;
    IReportDocUi *m_pUi = nullptr;
    // The report module's descriptor, which adds a new report's default variables; the template
    // that opens the document hands it in.
    CTqDataType *m_pModule = nullptr;

protected:
    bool LoadFromYearFile();
    bool LoadFromFile(const QString &path);
    bool SaveToYearFile(int number);
    // Writes the report under its number: the changes against the stored data, or all of it
    // when the save-changes-only flag is clear, through the rows the window loaded or stored last
    // (CTqbbData::SaveChangedToDatabase), so that nothing another window or copy stored since is
    // written over. One transaction; false when refused (said) or failed.
    bool WriteToYearFile();
    // Stores the report under the number the operator confirmed (m_nReportNo), which this window
    // did not load: free under the write lock, or holding a report the operator agreed to replace,
    // asked with no lock held (否 the default) and asked again when that report changed or another
    // took the number before the lock. Declined: nothing stored, the number may be asked again.
    enum class NumberedSave { Stored, Failed, Declined };
    NumberedSave WriteUnderConfirmedNumber();
    // The first save of a new sub-table (m_bNewSubTable), with or without structure changes.
    bool StoreNewSubTable();
    // Under the write lock: a new sub-table's number holds a catalogue row (another window or copy
    // made a sub-table under it), so that the save asks again.
    CWriteRefusal NewSubTableNumberTaken(platform::Database &db) const;
    bool SaveToFile(const QString &path);
    void ResetForNewReport();
    bool AskPassword(const QString &expected, const QString &reportName);
    void AfterYearFileSave();

private:
    // The cells of the selection walk: the stored areas and the selection rectangle.
    QList<CBbRect> SelectionAreas() const;
    bool ApplyStep(const CBbUndoStep &step, CBbUndoStep &inverse);
    // Notes a structure change for the save; one that takes back the last noted change removes
    // that note instead.
    void NoteStructureChange(const CBbStructureChange &change);
    // The change of each structure step, beside its kept report.
    QList<CBbStructureChange> m_undoStructureChanges;
    QList<CBbStructureChange> m_redoStructureChanges;
    QString m_strTitle;
    QString m_strPathName;
};
