// The special print settings dialog ("特殊打印设置"): the printable forms that the modules
// supply, the paper of the selected form and the list of its fields (position, font, wrapping
// width), with adding and changing fields in the field dialog, deleting user fields, restoring
// the module's defaults and printing a coordinate grid to measure pre-printed paper with.
//
// Everything is stored at once in SysCsTab of the year data file (forms/SpecialPrint.h); the
// dialog has no OK: Enter opens the selected field, Escape or the close button leave.
#pragma once

#include "forms/ListPrint.h"
#include "forms/widgets/PrintJob.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

#include <functional>

class QComboBox;
class QPushButton;
class CSpecialPrintDlg;
class CFrameworkApp;
class CTqhsWinApp;

namespace specialprint {
enum Command : int { PrintCoordinateGrid = 43019, RestoreDefaults = 43203 };

// What the modules answer: form −1 lists the printable forms (ids and names), form F writes F's
// default rows into the database.
using FieldCollector =
    std::function<void(int reserved, int form, QList<int> &ids, QStringList &names, platform::Database &db)>;
// The application's broadcast to its modules.
FieldCollector ApplicationCollector(CFrameworkApp &app);
} // namespace specialprint

// A page with the coordinate grid, printed straight to the application's printer.
class CCoordinateGridJob : public CPrintJob {
public:
    void OnPrint(platform::PrintContext &dc, platform::PrintInfo &info) override;
};

// The field list of the dialog: one row per field of the selected form.
class CSpecialPrintFieldList : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CSpecialPrintFieldList(CSpecialPrintDlg *dlg);

    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    void OnCommand(int id) override;
    void OnNewItem() override;
    void OnModifyItem() override;
    void OnDeleteItems() override;

    // Empties the list and shows the form's fields, asking the modules for the form's defaults
    // when it has none yet.
    void Fill();
    // Selects and shows the row of a field number; false when there is none.
    bool SelectNumber(int number);

    platform::Database *m_pDatabase = nullptr;
    int m_nForm = -1;
    QList<CPrintTextItem> m_items; // the fields as listed, in row order: a delete compares them

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    CSpecialPrintDlg *m_pDlg;
};

class CSpecialPrintDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 819 };

    CSpecialPrintDlg(platform::Database *db, specialprint::FieldCollector collector,
                     QWidget *parent = nullptr);

    void OnInitDialog() override;
    // Never closes: outside paper mode it opens the selected field, in paper mode nothing.
    bool CommitData() override;

    // The selected form is taken again; the field list follows a changed form.
    void TakeSelectedForm();
    void OnPaperButton(); // 1009
    void OnPaperCancel(); // 1010
    void SetPaperMode(bool on);
    void RestoreDefaults();
    void PrintCoordinateGrid();

    platform::Database *m_pDatabase;
    specialprint::FieldCollector m_collect;
    int m_nForm = -1;
    int m_nSelected = -1;
    QString m_strPaper;
    bool m_bEditingPaper = false;
    // The field dialog's last added field: the next one starts from its properties.
    CPrintTextItem m_lastAdded;

    QComboBox *m_pForms = nullptr;     // 1000
    CSpecialPrintFieldList *m_pFields; // 1004
    QComboBox *m_pPaper = nullptr;     // 1008
    QPushButton *m_pPaperButton;       // 1009
    QPushButton *m_pPaperCancel;       // 1010

private:
    friend class CSpecialPrintFieldList;
    // The paper box shows width × length: its list entry, or the size and " 自定义".
    void ShowPaper(int width, int length);
    void LoadPaper();
};

// Command 43124 "特殊打印设置 ...": the dialog on the application's open year data file.
void OnSpecialPrintSettings(CFrameworkApp &app);
// Puts the command's handler into the application's message map, in place of the notice that
// the function is missing.
void InstallSpecialPrintCommand(CTqhsWinApp &app);
