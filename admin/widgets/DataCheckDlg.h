// "数据关系检测...": the check subjects of the year file in a list, each with the icon of its
// state in this dialog, a month to check, and the subject dialog that adds and changes them.
// Checking needs right 0003, changing the subjects right 0004.
#pragma once

#include "admin/DataCheck.h"
#include "ui/widgets/PlacementDlg.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

#include <QList>

class CLoginSession;
namespace platform {
class Database;
}
class CTqDataType;
class QComboBox;
class QLineEdit;
class QPushButton;

class CDataCheckDlg;

class CDataCheckListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CDataCheckListCtrl(CDataCheckDlg &dlg, QWidget *parent = nullptr);

    // Reads the subjects again; each row keeps the state kept for its number. With reselect the
    // rows of the numbers selected before are selected again.
    void Reload(bool reselect);
    // The subject numbers of the selected rows, top to bottom.
    QList<int> SelectedNumbers() const;
    void SelectNumbers(const QList<int> &numbers);

    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    unsigned GetClipboardFormat() override { return 537; }
    void GetIconIds(QList<unsigned> &ids) override { ids = {703, 702, 700, 701}; }
    void OnNewItem() override;
    void OnOpenItem() override;
    void OnModifyItem() override;
    void OnDeleteItems() override;
    void CopySelection() override;
    void PasteItems() override;

    QList<CCheckSubject> m_subjects; // in row order

private:
    CDataCheckDlg &m_dlg;
};

class CDataCheckDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 797 };
    CDataCheckDlg(CLoginSession &login, const QList<CTqDataType *> &modules, QWidget *parent = nullptr);

    void OnInitDialog() override;
    // "&S.检测": checks the selected subjects, or all of them, for the chosen month; the dialog
    // stays open.
    void OnOK() override;
    void RunCheck();
    void EditVariables();
    bool CanCheck() const;
    bool CanEditSubjects() const;
    // The state kept for a subject number (kNotChecked when none).
    int StateOf(int nNo) const;

    CLoginSession &m_login;
    QList<CTqDataType *> m_modules;
    CDataCheckListCtrl *m_list = nullptr;  // 1068
    QComboBox *m_month = nullptr;          // 1072
    QPushButton *m_btnCheck = nullptr;     // 1
    QPushButton *m_btnCancel = nullptr;    // 2
    QPushButton *m_btnVariables = nullptr; // 1069
    QList<int> m_states;                   // in row order of the last reload
    QList<int> m_numbers;
};

class CCheckSubjectDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 798 };
    // Adds a subject with the number subject.nNo.
    CCheckSubjectDlg(platform::Database &db, const CCheckSubject &subject, QWidget *parent = nullptr);
    // Changes the stored subject as loaded (which must hold one); its save is refused when another
    // window or copy changed or deleted it since.
    CCheckSubjectDlg(platform::Database &db, const CLoadedCheckSubject &loaded, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;

    platform::Database &m_db;
    CCheckSubject m_subject;
    int m_nOldNo;                                // 0 for a new subject
    std::optional<CLoadedCheckSubject> m_loaded; // a changed subject, as loaded
    QLineEdit *m_editNo = nullptr;               // 1071
    QLineEdit *m_editTitle = nullptr;            // 1072
    QLineEdit *m_editFormula = nullptr;          // 1073

private:
    void BuildControls();
};

// The handler of command 43123.
void RunDataCheckDialog(CLoginSession &login, const QList<CTqDataType *> &modules);
