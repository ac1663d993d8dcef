// The variable-table editor (820, "变量的增加、修改及删除") and its dialog for one variable
// (822): a copy of a formula-variable set is edited in a list (add, change, delete, copy, paste,
// the owner's defaults); after OK the edited set is in m_resultSet for the caller to compare and
// store, or, given a store, OK hands the set to it and the dialog ends only when it stored. Nothing
// here touches the database.
#pragma once

#include "ui/VarSet.h"
#include "ui/widgets/PlacementDlg.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

#include <functional>

class CFilterEdit;
class CTqDataType;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class CVarListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    enum { ID_DEFAULTS = 43204 };
    explicit CVarListCtrl(QWidget *parent = nullptr) : CTqListCtrl(parent) {}

    // Shows the set's variables, one row each, in order.
    void Refill();

    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    unsigned GetClipboardFormat() override { return 523; }
    void GetIconIds(QList<unsigned> &ids) override { ids = {621}; }
    void CopyToClipboard(bool cut) override;
    void OnNewItem() override;
    void OnOpenItem() override { OnModifyItem(); }
    void OnModifyItem() override;
    void OnDeleteItems() override;
    void PasteItems() override;
    void SelectAll() override;
    void OnCommand(int id) override;
    // 取默认值: the owner's default variables in place of the set's.
    void TakeDefaults();

    CVarSet m_set;
    // The module the set belongs to, which adds its default variables (none for the system's set).
    CTqDataType *m_pOwner = nullptr;
    std::function<void()> m_updateButtons;

private:
    void SelectRow(int row);
};

class CVarTableDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 820 };
    // owner: the descriptor of the module the set belongs to, whose variables 取默认值 takes;
    // nullptr for the system's own set.
    CVarTableDlg(const CVarSet &set, CTqDataType *owner, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;
    void UpdateButtons();

    CVarSet m_resultSet; // the edited set after OK
    // Stores the edited set at OK; false (a refused save, told by it) keeps the dialog open with
    // what was typed. Without it OK ends the dialog and the caller stores.
    std::function<bool(const CVarSet &edited)> m_store;
    CVarListCtrl *m_list = nullptr;     // 1057
    QPushButton *m_btnNew = nullptr;    // 1059
    QPushButton *m_btnModify = nullptr; // 1003
    QPushButton *m_btnDelete = nullptr; // 1004
};

class CVarEditDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 822 };
    // title "新增变量" with an empty former name, "修改变量" with the variable's name. names: the
    // names already in the set, for the check of a new or changed name.
    CVarEditDlg(const QString &title, const QString &formerName, const QStringList &names,
                QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool CommitData() override;

    QString m_strName;
    QString m_strFormula;
    QString m_strNote;
    int m_nType = 100; // 4 number, 5 text, 100 automatic
    QString m_strTitle;
    QString m_strFormerName;
    QStringList m_names;

    CFilterEdit *m_editName = nullptr;       // 1045
    QPlainTextEdit *m_editFormula = nullptr; // 1046
    QLineEdit *m_editNote = nullptr;         // 1047
    QRadioButton *m_radioText = nullptr;     // 1059
    QRadioButton *m_radioNumber = nullptr;   // 1060
    QRadioButton *m_radioAuto = nullptr;     // 1053
};
