// The voucher document: the model of the form "记账凭证" (form kind 100). One open document
// shows one voucher: its header (a CERDIR row) in the head cells and its lines (P0 rows) as grid
// rows, and saves it back through the voucher store.
//
// Each grid row holds one text per displayed column and three hidden texts after them: the
// subject's full name, the subject's kind (SUBT.FZ: "0" none, "1" quantity, "2" foreign
// currency) and the quantity or foreign amount. Form 0 has no quantity and rate columns, form 1
// has them; the document switches to form 1 when a row needs them.
//
// Saving checks the date, the number, every line (a bad subject or a sign mismatch refuses the
// save and names the cell), then replaces the stored voucher in one transaction, so a save that
// fails keeps the old voucher. It replaces only the voucher the document loaded or last stored:
// the document keeps that voucher as read from the store (header and lines), and a save whose
// voucher was changed or deleted by another window or program since writes nothing. A voucher
// whose lines were all cleared is deleted only after the operator said yes, and only on the same
// condition. The document needs no window: it reports to an information list that the view hands
// in, asks and tells the operator through the message service, and asks the voucher list through
// a runner the program installs.
#pragma once

#include "accounting/VoucherRecord.h"
#include "forms/TqDoc.h"

#include <QString>
#include <QStringList>
#include <functional>

// The information list the view fills with the document's messages (the main frame's
// information box). One message a line.
class IVoucherInfoList {
public:
    virtual ~IVoucherInfoList() = default;
    virtual void ResetContent() = 0;
    virtual void AddString(const QString &text) = 0;
};

class CTqzwpzDoc : public CTqDoc {
public:
    // The form kind of the voucher form and its number of open parameters.
    static constexpr int kFlag = 100;
    static constexpr int kParameterCount = 14;
    // Column codes of the voucher form.
    enum ColumnCode {
        kSummary = 1,
        kSubject = 2,
        kSubjectName = 3,
        kQuantity = 10,
        kRate = 14,
        kDebit = 20,
        kCredit = 22
    };
    // Hidden texts of a row, counted after the displayed columns.
    enum HiddenCell { kHiddenName = 0, kHiddenKind = 1, kHiddenQuantity = 2 };

    // The voucher list as opening uses it: it shows the vouchers of the open parameters, lets the
    // operator choose and writes the choice into open parameter 8. Answers true on OK; browse
    // tells that the operator chose to browse the vouchers one by one.
    using VoucherListRunner = WindowHook<CTqzwpzDoc, bool(CTqzwpzDoc &doc, bool &browse)>;

    CTqzwpzDoc();
    ~CTqzwpzDoc() override;

    // --- The framework's operations ---
    // The list's month in parameters not yet shown by the voucher list.
    static inline const QString kListMonthUnchosen = QStringLiteral("--");

    void InitParameters() override;
    void InitDefinitionHeader(CFormDefinition &def) override;
    void BuildDefaultColumns(CFormDefinition &def) override;
    int GetColumnVisibility(CFormDefinition &def, int column) override;
    void BuildDefaultHeadNotes(CFormDefinition &def) override;
    bool IsReadOnly() override;
    // Why the shown voucher can only be looked at; empty when it can be edited.
    QString ReadOnlyReason();
    bool TakeParameters(QStringList parameters) override;
    bool AskConditions(int openMode) override;
    void InitNewRows() override;
    void LoadRows() override;
    // Shows the voucher in a head cell (context 1) or reads an edited cell back (context 0).
    void FillHeadFootCell(int noteIndex, QString &text, int context) override;
    bool SaveData(bool saveAs) override;
    // The amount cells take at most 13 integer digits and the quantity cell 11, whatever the form
    // definition allows: the year file keeps no more to the cent (app/StorableValues.h).
    void GetCellInfo(int row, int column, const QString &region, QString &text, QString &type, int &size1,
                     int &size2, bool entering = false) override;
    QString SavedReport() const override { return m_strSavedReport; }
    // "未存盘：凭证03_A001" for a stored voucher closed without saving its changes; after a
    // generated voucher's save its documents refused, the voucher and why ("未存盘：凭证03_0001，
    // 单据“000002”已被修改，…").
    QString UnsavedReport() const override {
        if (!m_strRefusedReport.isEmpty())
            return m_strRefusedReport;
        return m_nOpenMode == 1 ? QStringLiteral("未存盘：凭证") + m_saved.TT + QLatin1Char('_') + m_saved.CER
                                : CTqDoc::UnsavedReport();
    }
    bool GetSaveQuestion(QString &question) override;
    void OnCloseDocument() override;

    // Grid rows from the lines of the voucher as the document last read it from the store (head
    // cells first).
    virtual void FillRowsFromVoucher();
    // Called by the save right after the header was written, inside the save's transaction;
    // false undoes the whole save.
    virtual bool OnHeaderInserted(CVoucherRecord header, const CVoucherLineArray &lines,
                                  platform::Database &db);

    // --- What the entry view calls ---
    // Shows the next (previous true: the previous) voucher of the selection, wrapping around;
    // false when there is no other voucher to show.
    bool BrowseVoucher(bool previous);
    // Reads the head cells back into the current voucher and checks its date: empty when valid.
    QString GetDateError();
    // Appends one row per line (after a switch of the auxiliary columns); names, kinds and marks
    // per line as GetRowLines gives them.
    void FillRowsFromLines(const CVoucherLineArray &lines, const QStringList &names, const QStringList &kinds,
                           const QString &marks);
    // Every row as a line, nothing checked or skipped (a row without amount gets F 0); per row
    // the subject's full name, its kind ("1", "2" or "0") and the mark of the subject cell.
    void GetRowLines(CVoucherLineArray &lines, QStringList &names, QStringList &kinds, QString &marks) const;
    // True when the code is empty or its subject is not bound to the voucher generator.
    bool IsSubjectUnlinked(const QString &code);
    // True when a row's subject keeps quantities or a foreign currency.
    bool HasQuantityOrCurrencyRow() const;
    // Makes form 0 or 1 the document's form and loads its definition (the rows are emptied).
    void SwitchForm(int form);
    // Save As is offered for vouchers made by hand only.
    bool CanSaveAs() override;
    // True when month tt already holds voucher cer and it is not the voucher this document stores
    // (so a save under that number is refused as a duplicate): the document's own number counts as
    // taken once another window or program stored another voucher there. asCopy: for Save As,
    // whose copy is a new voucher, so that even the document's own voucher takes the number.
    bool IsNumberTaken(const QString &tt, const QString &cer, bool asCopy = false);
    // The cell a refused save points at (a displayed column of the grid); false when none.
    bool GetErrorCell(int &row, int &column) const;

    // The month the voucher list shows the first time it opens.
    QString FirstListMonth();
    // The information list; none: the messages are only kept (InfoMessages).
    void SetInfoList(IVoucherInfoList *list) { m_pInfoList = list; }
    const QStringList &InfoMessages() const { return m_infoMessages; }
    // --- Checks, public for the view and for tests ---
    // The date check of the current voucher: sets TT; empty when valid.
    QString CheckVoucherDate();
    // Turns the rows into lines to save; answers the number of rows with problems. The first
    // problem's cell is kept for GetErrorCell. The heading "文档存盘信息：" goes to the
    // information list with the first line written under it, never alone.
    int CollectVoucherLines(CVoucherLineArray &lines);

    // The text of row, column code (empty when the column is not displayed).
    QString CellText(int row, int code) const;
    QString HiddenText(int row, HiddenCell which) const;
    QStringList &OpenParameters();

    CVoucherRecord m_current; // what the head cells show and what is saved
    CVoucherRecord m_saved;   // the header as last loaded or saved
    QString m_strMakerText, m_strReviewerText;
    bool m_bBrowse = false;
    int m_nBrowsePosition = -1;
    QStringList m_selection; // seven-character keys TT_CER
    // Set by the voucher generator: its number, the documents the lines were made from and what
    // it read of them (compared by the links at the save). The first save of the voucher links
    // them (and empties the list).
    int m_nGenerator = -1;
    QString m_strSources, m_strSourcesRead;

    // The voucher as the document last loaded or stored it, read from the store: what a save may
    // replace, and what a review from its window posts (which then holds the voucher as marked).
    CStoredVoucher &StoredVoucher() { return m_storedForm; }

private:
    using StoredForm = CStoredVoucher;
    // How the voucher stored under the document's key stands to the one the document last read or
    // wrote there. Both are read by ReadStoredForm (CStoredVoucher::Read, which a review from the
    // window reads by too). The save compares through this, not through the shared CLoadedRows:
    // under the write lock it first refuses a month closed since, then tells a voucher only
    // reviewed since apart from one changed or deleted, lets the store refuse (a number another
    // voucher took, a voucher that may not be deleted) and reads the voucher back under the key it
    // now has (a new number, Save As); a new voucher is compared with nothing, and a review from
    // the window takes the voucher as then marked.
    enum class StoredState { AsKnown, Reviewed, Changed, Gone };
    StoredForm ReadStoredForm(const QString &tt, const QString &cer);
    StoredState CheckStoredVoucher();
    // Why a save must not replace the stored voucher in that state; empty when it may.
    QString StoredStateRefusal(StoredState state) const;

    struct SubjectInfo {
        int count = 0; // the subject and its descendants
        QString fullName;
        QString kind = QStringLiteral("0");
    };
    SubjectInfo LookupSubject(const QString &code, bool withName);
    // The count of the subject with its descendants and its kind, without the name.
    SubjectInfo CountSubject(const QString &code);
    QString OperatorText(const QString &opno);
    QString CurrentOperator() const;
    void ResetInfo();
    void AddInfo(const QString &text);
    bool Refuse(const QString &text);
    // A refusal of the save by what the file holds (the voucher changed elsewhere, a number taken
    // under the lock): told as Refuse does, then its line as the outcome on the voucher.
    bool RefuseWrite(const QString &text);
    bool LoadSelectionEntry(const QString &entry, CVoucherRecord &out);
    void AppendLineRow(const CVoucherLineRecord &line, const QString &name, const QString &kind, QChar mark,
                       int quantityDecimals, int rateDecimals);
    void SetCell(int row, int code, const QString &text);
    void SetErrorCell(int row, int code);
    static QString NormaliseDigits(const QString &text, int n);
    static QString NumberText(double value, int maxDecimals);

    IVoucherInfoList *m_pInfoList = nullptr;
    QStringList m_infoMessages;
    QString m_strInfoHeading; // written before the next message, then cleared
    QString m_strSavedReport;
    QString m_strRefusedReport;    // why the last save of a generated voucher was refused, and its line
    QStringList m_localParameters; // used when the document has no template (tests)
    int m_nErrorRow = -1, m_nErrorColumn = -1;
    // The voucher as last loaded or stored, read from the store: what a save may replace.
    StoredForm m_storedForm;
};
