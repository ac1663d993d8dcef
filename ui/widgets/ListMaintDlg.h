// The base of the dialogs that maintain or pick codes of a multi-level coded table (chart of
// accounts, budget items, customers, goods).
//
// One level is shown at a time: the rows whose parent is the current code (m_strCode, "" for
// the top level). The user steps down into a row (Right, Enter, double-click) and back up
// (Left), adds, modifies and deletes codes, and copies, cuts and pastes rows between levels and
// between year data files. Opened in a pick mode the dialog returns the chosen code in
// m_strCode. The base owns the navigation, the command routing, the confirmations and the paste
// algorithm; the derived dialog supplies the table's knowledge through the virtual operations.
#pragma once

#include "platform/db/DbError.h"
#include "platform/message/ActionReport.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

#include <QString>
#include <QStringList>

namespace platform {
class Database;
}
class CListMaintDlg;

// The list of a maintenance dialog: every hook goes to the dialog that owns it.
class CListMaintListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CListMaintListCtrl(CListMaintDlg *owner);

    // The database of the rows (set by the derived dialog); its path heads the clipboard records.
    platform::Database *m_pListDatabase = nullptr;

    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    unsigned GetClipboardFormat() override;
    int GetColumnFormat(int column) override;
    void GetIconIds(QList<unsigned> &ids) override;
    QString GetDatabasePath() override;
    void CopyToClipboard(bool cut) override;
    int GetClipboardItems(QStringList &items, bool &isCut) override;
    void CutSelection() override;
    void CopySelection() override;
    void OnNewItem() override;
    void OnOpenItem() override;
    void OnModifyItem() override;
    void OnDeleteItems() override;
    void PasteItems() override;
    void GoUp() override;
    void GoDown() override;
    // Menu commands, accelerators and the list's own keys run only when the dialog's PreCommand
    // lets them; database errors are shown here and go no further.
    void OnCommand(int id) override;

    // The base class's clipboard record, for the dialog's defaults.
    void BaseCopyToClipboard(bool cut) { CTqListCtrl::CopyToClipboard(cut); }
    int BaseGetClipboardItems(QStringList &items, bool &isCut) {
        return CTqListCtrl::GetClipboardItems(items, isCut);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    CListMaintDlg *m_owner;
};

class CListMaintDlg : public CTqDlg {
    Q_OBJECT
public:
    // mode 0 maintain, 1 pick a leaf code, 2 or more pick any code.
    CListMaintDlg(int templateId, int listId, platform::Database *db, int mode, QWidget *parent = nullptr);
    ~CListMaintDlg() override;

    unsigned m_nDialogId;
    int m_nListId;
    CListMaintListCtrl m_list;
    platform::Database *m_pOrgDatabase;
    platform::Database *m_pDatabase;
    int m_nMode;
    // In: the code to show and select; while running: the level shown; after a pick: the code.
    QString m_strCode;
    QString m_strLevelSep = QStringLiteral("-");
    QString m_strFieldSep = QString(QChar(0x19));
    // What one row is called in the reports of deletes and pastes ("科目").
    QString m_strItemNoun;

    // --- What derived dialogs supply (defaults in brackets) ---
    // Before a command runs from a menu or key, and before cut, copy, paste, double-click open
    // and OK; FALSE: handled or refused here, the list does nothing. [TRUE]
    virtual bool PreCommand(int commandId);
    virtual void SetupColumns() {}
    // Fills the list with the rows below m_strCode.
    virtual void FillList() {}
    virtual void CustomizeListPopup(QMenu *popup) { Q_UNUSED(popup); }
    virtual bool IsListCommandAllowed(int commandId);
    virtual void GetListIconIds(QList<unsigned> &ids) { ids.clear(); }
    virtual int GetListColumnFormat(int column);
    virtual unsigned GetListClipboardFormat();
    // A code was picked: the standard OK (data exchange, end with IDOK).
    virtual void CloseOK();
    virtual bool CodeExists(const QString &code);
    // The code is in use, so no lower level may be created under it. [TRUE]
    virtual bool IsCodeReferenced(const QString &code);
    virtual bool IsLeafCode(const QString &code);
    virtual bool CanGoDown(const QString &code);
    // The text before the last "-", empty without one.
    virtual QString GetParentCode(const QString &code);
    // Runs the item editor; TRUE when it saved, code then holds the saved code. [FALSE]
    virtual bool EditItem(QString &code, bool isNew);
    // Whether code may go; the refusal message is the derived dialog's. [FALSE]
    virtual bool CanDeleteItem(const QString &code);
    // Deletes code; TRUE when it went (a refusal is the derived dialog's to say). [FALSE]
    virtual bool DeleteItem(const QString &code) {
        Q_UNUSED(code);
        return false;
    }
    // After a delete or a paste that wrote rows, before the rows it acted on are selected: the list
    // shows what is stored, no row selected. [FillList]
    virtual void ShowWrittenRows() { FillList(); }
    // After a paste whose every row was refused, before the next paste: the list shows what is
    // stored now (a parent another copy changed, say), no row selected. [FillList]
    virtual void ShowStoredRows() { FillList(); }
    // Replaces codes by those the database holds for them; their number. [0]
    virtual int ProcessCodes(platform::Database *db, QStringList &codes);
    // Writes one row from sourceDb as newCode (which it may change); TRUE when written. [FALSE]
    virtual bool PasteItem(platform::Database *sourceDb, const QString &oldCode, QString &newCode,
                           bool isCut);
    // Whether a cut may not be pasted onto or below the row itself. [TRUE]
    virtual bool CheckMoveTargets();
    virtual void CopyToClipboard(bool cut);
    virtual int GetClipboardItems(QStringList &items, bool &isCut);
    virtual void BeforeInitList() {}
    virtual void AfterInit() {}

    // --- The base's work, as the list's commands reach it ---
    void OpenItem();
    void GoDown();
    void GoUp();
    void NewItem();
    void ModifyItem();
    // After a save of code in the editor: the row the save's outcome put in the list is selected.
    void SelectSaved(const QString &code);
    void DeleteItems();
    void PasteItems();

    void OnInitDialog() override;
    // Enter and OK open the selected row; the dialog's data are not taken.
    void OnOK() override;
    bool DoDataExchange(bool save) override;

    // Runs one command of the dialog; a database error is shown (never thrown further).
    template <class F> void Guarded(F &&work) {
        // The lists the command changed read their rows again once it has ended.
        const platform::ScopedOutcomeDelivery delivery;
        try {
            work();
        } catch (const platform::DbError &e) {
            ShowError(e);
        }
    }

private:
    void ShowError(const platform::DbError &e);
    // One line for the status bar and the information box: "已删除科目：1002-1 工行".
    void ReportItems(const QString &verb, const QStringList &items);
    // Selects, focuses and shows row 0 (when there is one).
    void SelectFirstRow();
};
