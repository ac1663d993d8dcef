// The pay formats and items dialog (904, "工资表格式和工资项目"): the formats of the year file
// on the left, the items of the selected format on the right. Every new, modify, delete, paste
// and clear writes at once; the dialog has no OK of its own and Enter modifies the selected row
// of the list that has the focus. Formats are pasted from another year file with their items;
// items are pasted between formats and files.
#pragma once

#include "payroll/GzSetupRecords.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

class CGzFmtColDlg;
class CLogWriter;
class CLoginSession;

namespace platform {
class Database;
}

// Command of the item list: clears every month's values of the selected items.
inline constexpr int ID_GZ_CLEAR_VALUES = 44105;

class CGzFmtListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CGzFmtListCtrl(CGzFmtColDlg *owner);

    void Reload();
    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    unsigned GetClipboardFormat() override;
    QString GetDatabasePath() override;
    void OnNewItem() override;
    void OnOpenItem() override { OnModifyItem(); }
    void OnModifyItem() override;
    void OnDeleteItems() override;
    void PasteItems() override;
    void OnCommand(int id) override;

    CGzFmtColDlg *m_owner;
    QList<CGzFmtRecord> m_formats; // row i shows element i
};

class CGzColListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CGzColListCtrl(CGzFmtColDlg *owner);

    // The items of m_strFormat (none for an empty format).
    void Reload();
    // The row that shows item.
    static ListRow RowOf(const CGzColRecord &item);
    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    unsigned GetClipboardFormat() override;
    QString GetDatabasePath() override;
    void OnNewItem() override;
    void OnOpenItem() override { OnModifyItem(); }
    void OnModifyItem() override;
    void OnDeleteItems() override;
    void CopySelection() override;
    void PasteItems() override;
    void OnCommand(int id) override;
    void ClearValues();

    // Shows the items of the format (none for an empty one).
    void ShowFormat(const CGzFmtRecord &format);

    CGzFmtColDlg *m_owner;
    QString m_strFormat;
    CGzFmtRecord m_format; // the format whose items are shown, as the format list shows it
    QList<CGzColRecord> m_items;
};

class CGzFmtColDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 904 };
    CGzFmtColDlg(platform::Database *db, const CLoginSession *login, CLogWriter *log,
                 QWidget *parent = nullptr);
    // The lists go one after the other: neither may follow the other's selection meanwhile.
    ~CGzFmtColDlg() override;

    void OnInitDialog() override;
    // Enter modifies the selected row of the list with the focus; the dialog stays open.
    bool CommitData() override;
    // The item list follows the format selection: one selected format shows its items.
    void FollowFormat();

    platform::Database *m_pDatabase;
    const CLoginSession *m_pLogin; // whose rights the set-up functions check
    CLogWriter *m_pLog;
    CGzFmtListCtrl m_fmtList; // 1000
    CGzColListCtrl m_colList; // 1001
};
