// The voucher list (878, "记账凭证"): the vouchers of the open year file under eight filters,
// from which the operator opens or browses vouchers, reviews and posts them, takes reviews
// back, deletes them and pastes vouchers copied from another year file.
//
// The filters and the selection are read from and written back to the voucher form's open
// parameters, on OK and on Cancel alike.
#pragma once

#include "platform/message/ActionReport.h"

#include "accounting/VoucherEntryCommands.h"
#include "accounting/VoucherList.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace platform {
class Database;
}

// The list's own commands; review and its cancel are the entry view's commands of the same ids.
enum VoucherListCommand {
    ID_VOUCHER_BROWSE = 43707,
    ID_VOUCHER_REFRESH = 43112,
};

class CVoucherListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CVoucherListCtrl(QWidget *parent = nullptr);
    ~CVoucherListCtrl() override;

    // Rebuilds the rows from the filters. The rows are shown at once; the lines of their vouchers,
    // which the commands compare, are read once the rows are painted (or by the first command
    // before), as of the moment the rows were read.
    void Requery();
    // Reads now what the commands compare of the vouchers listed, if it is still to be read.
    void FinishReading();
    // Reads again the rows of keys only (a voucher the filters no longer let through goes).
    void RereadRows(const QStringList &keys);
    // Selects every row whose key is one of keys, found by the list's index of its keys (a few keys
    // of a long list cost what they are, not the list's length); the first row in the list becomes
    // current. The number selected.
    int SelectKeys(const QStringList &keys);
    // The keys of the selected rows, from the last row up to the first, without separator.
    QString CollectSelection() const;
    // The keys of the selected rows in list order.
    QStringList SelectedKeys() const;
    void ReviewSelected(int command);
    void DeleteSelected();
    void Paste();

    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    // The list's rules, the selection read from its ranges (not from every row).
    bool IsCommandEnabled(int id) override;
    unsigned GetClipboardFormat() override { return 528; }
    QString GetDatabasePath() override;
    void GetIconIds(QList<unsigned> &ids) override { ids = {636}; }
    void OnOpenItem() override;
    void OnDeleteItems() override { DeleteSelected(); }
    void PasteItems() override { Paste(); }
    // Database errors of a command are shown here and go no further.
    void OnCommand(int id) override;

    platform::Database *m_pDb = nullptr;
    int m_nMode = 0;
    QString m_strOperatorNo;
    QString m_strOperatorName;
    CVoucherListFilter m_filter;
    std::function<void()> m_onOpen;    // the dialog's OK
    std::function<void()> m_onBrowse;  // 逐张浏览
    std::function<void()> m_onRefresh; // combos and list refilled

protected:
    bool viewportEvent(QEvent *event) override;

private:
    // Review, its cancel or delete of the selected vouchers (command), with the progress box from the
    // fourth voucher on; what was done, refused and left is the command's line.
    void RunBatch(int command);
    // The selected vouchers as the list read them (what is still to be read is read first).
    QList<CListedVoucher> SelectedListed();
    // The connection the list reads through: one of its own on the same file, so that a reading
    // left open between the rows and their lines holds no transaction of the program's own
    // connection; the program's own when the file cannot be opened twice.
    platform::Database &ReadConnection();

    // The rows of keys take the texts rows holds under their key in place; a row rows holds nothing
    // for is taken out. The other rows stay as they are; the selection is cleared.
    void ReplaceKeyRows(const QStringList &keys, const QHash<QString, QStringList> &rows);
    // Puts rows the list does not show yet where they belong, and indexes them.
    void PutNewRows(const QList<QStringList> &added);
    // The selected rows in list order, from the selection's ranges: a long list is not walked.
    QList<int> SelectedRows() const;
    // The row showing key; null for a key no row shows, or one the index cannot tell apart (*unsure).
    QTreeWidgetItem *RowOfKey(const QString &key, bool *unsure) const;
    // Indexes the last count rows of the list, whose keys hash as hashes.
    void IndexRows(const QList<size_t> &hashes);

    // Another window's outcome on vouchers: the rows it names are read again in place (a voucher
    // saved anew goes where it belongs), all of them when it names none.
    void HearOutcome(const QStringList &keys);
    // Tells the other windows what the list's own command left waiting, the list not hearing it: it
    // reads again what the command acted on itself.
    void DeliverOwnOutcomes();

    CListedVouchers m_listed; // every voucher listed, as read
    // The row of each key shown, by a hash of the key: kept from the fill on, a row a command takes
    // out goes out of it. A hash two rows share is in m_sharedHashes instead (those keys are looked
    // for row by row).
    QHash<size_t, QTreeWidgetItem *> m_rowOfKey;
    QSet<size_t> m_sharedHashes;
    std::unique_ptr<platform::Database> m_readDb;
    std::unique_ptr<CVoucherListReading> m_reading; // the lines still to be read
    bool m_bOwnOutcomes = false;                    // the outcomes told are the list's own command's
    platform::RowsListener m_outcomes;
    bool m_bLinesQueued = false;
    // A progress box with 取消 from the first step on, for more than three vouchers; the number of
    // vouchers worked on (each step the work took) and whether the operator stopped it.
    struct Progress {
        int stepped = 0;
        bool stopped = false;
    };
    template <class Work> Progress WithProgress(int count, Work work);
};

class CVoucherListDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 878 };
    // mode 0: from the voucher document; 1: from the voucher summary.
    CVoucherListDlg(QStringList &openParameters, int mode, platform::Database *db, const QString &operatorNo,
                    const QString &operatorName, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;
    void OnCancel() override;
    // Requery, the combos filled again, the stored selection kept (43112).
    void Refill();
    void StoreParameters();

    QStringList &m_params;
    bool m_bBrowse = false;
    CVoucherListCtrl *m_list = nullptr;   // 1000
    QCheckBox *m_chkCanReview = nullptr;  // 1003
    QCheckBox *m_chkCanCancel = nullptr;  // 1004
    QCheckBox *m_chkUnreviewed = nullptr; // 1008
    QCheckBox *m_chkReviewed = nullptr;   // 1007
    QComboBox *m_cmbClass = nullptr;      // 1002
    QComboBox *m_cmbMonth = nullptr;      // 1001
    QComboBox *m_cmbMaker = nullptr;      // 1005
    QComboBox *m_cmbReviewer = nullptr;   // 1006
    QPushButton *m_btnOpen = nullptr;     // 1
    QPushButton *m_btnClose = nullptr;    // 2

private:
    void OnBoxClicked(CVoucherListFilter::Box box, bool checked);
    void OnComboChosen(QComboBox *combo);
    void ShowBoxes();
    void SelectStored();
};
