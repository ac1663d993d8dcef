// The chart-of-accounts dialog (860): subjects (SUBT) or single-entry accounts (XM) level by
// level. It maintains them (add, change, delete, copy, move, properties), enters opening
// balances in its balance layout, and lets other windows pick a code or, in the query layout,
// an account with a range of months.
#pragma once

#include "app/Money.h"
#include "app/TqData.h"
#include "ui/widgets/ListMaintDlg.h"

#include <QHash>
#include <QStringList>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class CFilterEdit;

class CZwSubtDlg : public CListMaintDlg {
    Q_OBJECT
public:
    enum { IDD = 860 };
    // Commands of its own beside the list's: properties and choose.
    enum { ID_PROPERTIES = 43500, ID_CHOOSE = 43523 };

    // nTableFlag 1 subjects, 0 single-entry accounts; mode 0 maintain, 1 pick a leaf, 2 pick any
    // code, 3 query. The balance layout is dropped when the query flag is set.
    CZwSubtDlg(int nTableFlag, platform::Database *db, int mode, const QString &startCode, bool bQuery,
               bool bBalance, bool bIncludeUnreviewed = false, bool bOwnBook = true,
               bool bMultiColumn = false, bool bHideEmpty = false, QWidget *parent = nullptr);

    // --- The list-maintenance hooks ---
    bool PreCommand(int commandId) override;
    void SetupColumns() override;
    void FillList() override;
    void CustomizeListPopup(QMenu *popup) override;
    bool IsListCommandAllowed(int commandId) override;
    int GetListColumnFormat(int column) override;
    unsigned GetListClipboardFormat() override;
    void CloseOK() override;
    bool CodeExists(const QString &code) override;
    bool IsCodeReferenced(const QString &code) override;
    bool IsLeafCode(const QString &code) override;
    bool CanGoDown(const QString &code) override;
    bool EditItem(QString &code, bool isNew) override;
    bool CanDeleteItem(const QString &code) override;
    bool DeleteItem(const QString &code) override;
    // After the list's own delete or paste: the rows its outcomes read again (the level whole when
    // they named none of it or left it empty), the level read here only when no outcome read
    // anything; no row selected.
    void ShowWrittenRows() override;
    void ShowStoredRows() override;
    // A cut remembers each subject's name as listed: the move takes only the subject so named.
    void CopyToClipboard(bool cut) override;
    bool PasteItem(platform::Database *sourceDb, const QString &oldCode, QString &newCode,
                   bool isCut) override;
    void BeforeInitList() override;
    void AfterInit() override;
    bool DoDataExchange(bool save) override;
    void OnCancel() override;

    // Properties of the selected rows (button 1047, command 43500).
    void OnProperties();
    // Balance layout: asks, then clears the opening rows the shown parent keeps of its own.
    void OnClearParentBalance();
    // 1007: back while a parent is shown, else close.
    void OnCloseOrBack();
    // The query layout's multi-column boxes follow edit 1000 and 1012.
    void UpdateMultiColumnBoxes();
    bool IsBalanceLayout() const { return m_bBalance; }

    int m_nTableFlag;
    bool m_bQuery;
    bool m_bBalance;
    bool m_bIncludeUnreviewed;
    bool m_bOwnBook;
    bool m_bMultiColumn;
    bool m_bHideEmpty;
    bool m_bEditRight;
    bool m_bChoose = false;
    int m_nLastDirection = 1; // the side the last edit dialog ended with
    // Query layout: "YYYYMMMM" (year, first and last month) set by the caller.
    QString m_strQueryTime;
    int m_nQueryYear = 0;
    QString m_strFirstMonth;
    QString m_strLastMonth;
    QString m_strCurrentCode; // edit 1000
    QStringList m_selectedCodes;
    // The subjects of the level shown, as the list read them: a delete goes only while the
    // subject is stored so.
    QList<CTqData> m_listedSubjects;
    // Every subject below the listed ones, read with them: what a delete takes with it.
    QList<CTqData> m_listedBelow;
    // The name of the parent shown (m_strCode): an add or a paste under it goes only while it is
    // stored so.
    QString m_strParentName;
    // The currencies of the subjects shown, code to name, as the list read them: a new subject
    // taking on a listed one's currency goes only while it is stored so.
    QHash<QString, QString> m_currencyNames;
    QString m_strShownLevel; // the level shown when a pick began
    // Balance layout: each listed subject's balance (debit positive) and the parent's own one,
    // what the totals sum when only some rows are read again.
    QHash<QString, Amount> m_listedAmounts;
    Amount m_ownAmount;

    QLabel *m_labelParent = nullptr;        // 1022
    QPushButton *m_btnNew = nullptr;        // 1005
    QPushButton *m_btnModify = nullptr;     // 1006
    QPushButton *m_btnDelete = nullptr;     // 1003
    QPushButton *m_btnForward = nullptr;    // 1004
    QPushButton *m_btnOpen = nullptr;       // 1021
    QPushButton *m_btnClose = nullptr;      // 1007
    QPushButton *m_btnProps = nullptr;      // 1047
    CFilterEdit *m_editCode = nullptr;      // 1000
    QLineEdit *m_editFirst = nullptr;       // 1001
    QLineEdit *m_editLast = nullptr;        // 1009
    QLabel *m_labelTime = nullptr;          // 1008
    QLabel *m_labelFrom = nullptr;          // 1010
    QLabel *m_labelTo = nullptr;            // 1011
    QLabel *m_totalDebit = nullptr;         // 1015
    QLabel *m_totalCredit = nullptr;        // 1016
    QLabel *m_totalDiff = nullptr;          // 1017
    QWidget *m_totalsRow = nullptr;         // 1015 to 1020 with their captions
    QWidget *m_queryRow = nullptr;          // 1000, the months and the options
    QCheckBox *m_checkUnreviewed = nullptr; // 1052
    QCheckBox *m_checkOwnBook = nullptr;    // 1054
    QCheckBox *m_checkOpposite = nullptr;   // 1057
    QCheckBox *m_checkMulti = nullptr;      // 1012
    QCheckBox *m_checkHideEmpty = nullptr;  // 1013

private:
    void BuildControls();
    // Has the outcomes waiting read the rows they name, or reads the level when none read anything
    // (one reading either way), and leaves no row selected.
    void ShowLevelAsStored();
    // The same after a command whose outcomes may have been heard already: readsBefore is the count
    // of the list's readings by outcomes when it started.
    void ShowLevelAsStored(int readsBefore);
    int m_nOutcomeReads = 0; // the readings outcomes made: of the level whole, or of rows they named
    void OnSelectionChanged();
    // After an outcome naming codes: the rows of the level they touch read again and put in place,
    // with what a delete of them compares; none when the level is to be read whole.
    std::optional<QList<QTreeWidgetItem *>> RereadRows(const QStringList &codes);
    // The order of the list: the parent's own row, then the subjects as stored.
    bool ListsBefore(const QStringList &a, const QStringList &b) const;
    // Shows a refusal; the list stays as it was.
    void Refuse(const QString &text);
};
