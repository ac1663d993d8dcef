// The grid document: the model behind every grid form (a voucher, a ledger, a pay sheet ...).
//
// It holds the form's definition, derives from it the per-column attributes the views use, and
// keeps the content as texts: head and foot lines of free-standing cells and table rows (one
// text per displayed column, then the document's own hidden cells). Business documents derive
// from it and override the virtual operations to supply default definitions, conditions, rows
// and saving. It needs no window: the views read and write cells through GetCellInfo and
// SetCellText and change the row count only through AddRows and InsertDeleteRows, so documents
// are tested alone.
#pragma once

#include "app/WindowServices.h"
#include "forms/FormDefinition.h"
#include "forms/TemplateFormItem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class CFrameworkApp;
class CLogWriter;
class CLoginSession;
class CCaculateChild;
class CFormDataType;
class CTqDataType;
class CTqDocTemplate;

namespace platform {
class Database;
}

class CTqDoc {
public:
    CTqDoc();
    virtual ~CTqDoc();
    CTqDoc(const CTqDoc &) = delete;
    CTqDoc &operator=(const CTqDoc &) = delete;

    // 1. Right after creation: database, definition keys, saved open parameters.
    // The login, log, year file, parameter database and module list of the running program; the
    // template that creates the document hands them in before Initialize.
    void TakeContext(CFrameworkApp &app);
    virtual void Initialize();
    // The open parameters stored for a form of another kind; empty without the system file.
    QStringList StoredOpenParameters(int nFlag, int nForm) const;
    // 2. Documents take their open parameters and set the hidden cells per row.
    virtual void InitParameters() {}
    // 3. Loads (or builds, stores and loads) the definition and derives the column attributes.
    virtual void LoadFormDefinition();
    // Stores the defaults of a form without a stored definition, while it still has none; false
    // when another copy stored one meanwhile (nothing written: that one is to be loaded). A file
    // held beyond the connection's wait offers 重试/取消; after 取消 the defaults stay unstored.
    bool StoreDefaultDefinition(const CFormDefinition &def);
    // 4.-9. Defaults of a form without a stored definition, and column visibility.
    virtual void InitDefinitionHeader(CFormDefinition & /*def*/) {}
    virtual void BuildDefaultColumns(CFormDefinition &def) { NormaliseColumns(def); }
    virtual void OnDefinitionLoaded(CFormDefinition & /*def*/) {}
    virtual void NormaliseColumns(CFormDefinition &def);
    // 1 forces the column displayed, 0 hidden, 2 keeps the stored choice.
    virtual int GetColumnVisibility(CFormDefinition & /*def*/, int /*column*/) { return 2; }
    virtual void BuildDefaultHeadNotes(CFormDefinition & /*def*/) {}
    // 10. A plain grid document can be neither edited nor saved.
    virtual bool IsReadOnly() { return true; }
    // 11. true: the parameters were taken as the conditions.
    virtual bool TakeParameters(QStringList /*parameters*/) { return false; }
    // 12. false: the operator cancelled or the conditions are not met.
    virtual bool AskConditions(int /*openMode*/) { return true; }
    // 13.-14. Rows of a new and of an opened document.
    virtual void InitNewRows() { AddBlankRow(); }
    virtual void LoadRows() {}
    // 17.-18. Column formulas and number scaling of an opened document.
    // Computed columns ("#c1" ... name the displayed columns of the same row): their display
    // positions and formulas, comments and labels removed, ranges expanded, ordered by label,
    // and one variable per displayed column on the evaluator. FALSE when there is nothing to
    // compute or a formula's comment cannot be removed (said to the user).
    virtual bool PrepareColumnFormulas(CCaculateChild &evaluator, QList<int> &positions,
                                       QStringList &formulas);
    // Evaluates the prepared formulas over one row's texts (one per displayed column at least),
    // each result stored in the row at once so that later formulas see it.
    virtual int EvaluateRowFormulas(CCaculateChild &evaluator, const QList<int> &positions,
                                    const QStringList &formulas, QStringList &row);
    // The computed columns of every row.
    virtual void ComputeColumnFormulas();
    // Number columns multiplied by ten to their scale exponent and shown with their decimals;
    // the displayed column count.
    virtual int ScaleNumberColumns();
    // "#c2:4" becomes "(#c2+#c3+#c4)", "#c5:3" becomes "(#c3)".
    static QString ExpandColumnRanges(QString text);
    // 19.-20.
    virtual int MakeBlankRow(QStringList &row, QString &flags);
    virtual void AddBlankRow();
    // 21. Replaces placeholders of a head or foot cell.
    virtual void FillHeadFootCell(int /*noteIndex*/, QString & /*text*/, int /*context*/) {}
    // 22.-24. Column-header blocks and the last word on a new definition.
    virtual void BuildDefaultHeaderBlocks(CFormDefinition &def);
    virtual void AdjustDefinition(CFormDefinition & /*def*/) {}
    virtual void AddHeaderBlocksForCodes(CFormDefinition &def, const QList<int> &codes);
    // 25.-27. Saving and the properties sheet. SaveData answers whether whoever asked may go on (a
    // window closing after 是 closes): a document may answer TRUE though it stored nothing (a
    // read-only one refuses and lets the window close; a form without a save of its own has
    // nothing to store), and then says so through NoteStoredNothing. The frame saves through
    // Save, which tells the two apart, so that such a save reports UnsavedReport, never
    // SavedReport.
    virtual bool SaveData(bool /*saveAs*/) {
        NoteStoredNothing();
        return true;
    }
    enum class SaveOutcome { Refused, Stored, StoredNothing };
    SaveOutcome Save(bool saveAs);
    // What the last successful SaveData stored, in a line for the status bar and the
    // information box.
    virtual QString SavedReport() const { return QStringLiteral("已存盘：") + GetTitle(); }
    // What closing without saving left, after 否 to the save question.
    virtual QString UnsavedReport() const { return QStringLiteral("未存盘：") + GetTitle(); }
    virtual bool GetSaveQuestion(QString &question) {
        question.clear();
        return false;
    }
    virtual bool HasPropertiesSheet() { return true; }
    // Whether the form's column codes name stored data of the module (a pay column's code names
    // the pay item whose values it shows and stores): the properties sheet then replaces the
    // columns only while they are stored as it loaded them, so that it never puts back a code that
    // another window or copy has changed since (an item renumbered).
    virtual bool ColumnsNameStoredData() const { return false; }
    // Whether Save As is offered: a document that can be saved, unless it says otherwise.
    virtual bool CanSaveAs() { return !UpdateReadOnly(); }
    // What closing does with the changes: a read-only document closes at once; otherwise the
    // document's question (or the general one) is asked with Yes, No and Cancel.
    enum class CloseAnswer { Close, SaveAndClose, CloseUnsaved, StayOpen };
    CloseAnswer AskSaveQuestion();
    // 28.-31. The document-view contract. Region "TEXT" the table, "HEAD" the head lines, any
    // other the foot lines.
    virtual void GetCellInfo(int row, int column, const QString &region, QString &text, QString &type,
                             int &size1, int &size2, bool entering = false);
    // For the documents whose value columns are stored as amounts (column codes 20 and 22) and
    // quantities (10): holds the integer digits size1 of such a table cell to what the year file
    // keeps to the last unit.
    void LimitStoredValueDigits(int column, const QString &region, int &size1) const;
    // Why such a cell held by LimitStoredValueDigits takes no more than size1 integer digits
    // (StorableDigitsReason), for a digit typed beyond them; empty for other cells and for columns
    // whose definition is narrower.
    QString StoredValueDigitsReason(int column, const QString &region, int size1) const;
    // The name of displayed column column in what the operator is told: its caption without an
    // accelerator or a closing colon; empty outside the displayed columns.
    QString DisplayedColumnName(int column) const;
    // "<column name>“<text>”不是数字", said of a number cell whose text reads as no number. Such a
    // cell takes digits, one point and a leading "-" as they are typed or pasted, so short of a
    // number it holds a lone "-" or "." at most: never a figure to be taken as 0.
    QString NotANumberText(int column, const QString &text) const;
    virtual void SetCellText(int row, int column, const QString &region, QString text);
    // n > 0 appends n blank rows; n <= 0 removes up to -n rows from the end, keeping one.
    virtual void AddRows(int n);
    // Moves blank rows to the place of an insertion (n < 0) or deletion (n > 0); the row count
    // never changes.
    virtual void InsertDeleteRows(int position, int row, int n);
    // 32.
    virtual QString GetTextFileName();
    // The document opens (its content is cleared) and closes (its open parameters are stored
    // and its module's template list refilled).
    virtual bool OnNewDocument();
    virtual void OnCloseDocument();

    bool UpdateReadOnly();
    // TRUE when one of the document's views carries the edited mark and the document is not
    // read-only. The windows install the question of their views (SetViewsModifiedQuery); a
    // document without windows has no views, and HasViews tells the two apart.
    bool IsAnyViewModified() const;
    bool HasViews() const { return static_cast<bool>(m_viewsModified); }
    void SetViewsModifiedQuery(std::function<bool()> query) { m_viewsModified = std::move(query); }
    int FindColumn(int code, const CFormDefinition *def = nullptr) const;
    int FindDisplayedColumn(int code, const CFormDefinition *def = nullptr) const;
    bool AreColumnsContiguous(const CFormDefinition &def, int &first, QList<int> &found,
                              const QList<int> &codes) const;
    bool FindHeadFootCell(const QString &note, int &line, int &cell, int &foot) const;
    bool LookupHeadFootValue(QString &nameInOut) const;
    void UpdateHeadFootCells(int context);

    // The title: the form name, cut to 28 GBK bytes and "..." when longer than 30.
    QString GetTitle() const;
    static QString TitleFor(const QString &name);
    // Documents that keep their rows in a form of their own give their count here.
    virtual int RowCount() const { return int(m_rows.size()); }
    // A number that changes whenever the document's own operations change its cells or rows, for
    // what the views keep worked out from them (the totals line). Code that changes m_rows
    // directly calls NoteContentChanged, or tells the views through UpdateAllViews.
    quint64 GetContentRevision() const { return m_nContentRevision; }
    void NoteContentChanged() { ++m_nContentRevision; }

    CTqDocTemplate *m_pTemplate = nullptr;
    // What the document works on: the year file, the login (operator, rights, year), the
    // operation log, the parameter database (open parameters, list and page settings) and the
    // module list, taken from the running application when a New or Open command creates the
    // document (Initialize) and handed down from here; nullptr without one.
    platform::Database *m_pDatabase = nullptr;
    CLoginSession *m_pLogin = nullptr;
    CLogWriter *m_pLog = nullptr;
    platform::Database *m_pSystemDb = nullptr;
    const QList<CTqDataType *> *m_pModules = nullptr;
    // The running program's window services, through which the document asks a window what it
    // cannot decide itself (its opening conditions); nullptr without windows, and then it does
    // not ask.
    const CWindowServices *m_pWindowServices = nullptr;
    // The hook of type Hook installed in the window services; nullptr when none.
    template <class Hook> const Hook *FindHook() const { return FindWindowHook<Hook>(m_pWindowServices); }
    // The form module with this number in the document's module list; nullptr when none.
    CFormDataType *FindModule(int nModuleNo) const;
    int m_nModuleNo = 0;
    int m_nFlag = 0;
    CTemplateFormItem m_formItem;
    int m_nOpenMode = 0;
    int m_bReadOnly = 0;
    CFormDefinition m_definition;
    QList<QList<int>> m_headNoteIndexes, m_footNoteIndexes;
    QList<QStringList> m_headTexts, m_footTexts;
    QStringList m_headFlags, m_footFlags;
    int m_nDisplayCols = 0;
    int m_nExtraCells = 0;
    QList<int> m_displayWidths;                         // per displayed column
    QList<int> m_dataIndexes;                           // per displayed column: its index in the definition
    QStringList m_alignments, m_inputTypes, m_formulas; // per column of the definition
    QList<int> m_maxLengths, m_maxDecimals, m_minDecimals, m_columnKinds, m_scales, m_totals;
    QList<QStringList> m_rows;
    QStringList m_rowFlags;

protected:
    // Called by SaveData when it answers TRUE without having stored anything.
    void NoteStoredNothing() { m_bStoredNothing = true; }

private:
    bool m_bStoredNothing = false;
    quint64 m_nContentRevision = 0;
    std::function<bool()> m_viewsModified;
    void ClearDerived();
    // The decimals a table cell's value is stored with: an amount column's (codes 20 and 22), a
    // quantity column's (10); 0 for other cells.
    int StoredValueDecimals(int column, const QString &region) const;
    void BuildLines(int side, QList<QList<int>> &indexes, QList<QStringList> &texts, QStringList &flags);
};
