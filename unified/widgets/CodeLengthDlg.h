// The budget code widths (dialog 948, "预算科目代码长度"): the five levels 类, 款, 项, 目, 节
// with their widths in the central account set's year data file, and the change of one width
// (dialog 949, "修改预算科目代码长度"), which recodes every stored code of that level in the
// central file and in every unit's file.
#pragma once

#include "ui/widgets/PlacementDlg.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

class CCodeLengthDlg;
class CFilterEdit;
class CTgDataType;
class QLineEdit;
class QPushButton;

namespace platform {
class Database;
}

class CCodeLengthList : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CCodeLengthList(CCodeLengthDlg *owner);

    // Only the change of a width: no new, delete, cut, copy, paste or select all.
    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    QString GetDatabasePath() override;
    void OnOpenItem() override { OnModifyItem(); }
    void OnModifyItem() override;
    void OnCommand(int id) override;

private:
    CCodeLengthDlg *m_owner;
};

class CCodeLengthDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 948 };
    // centralDb: the central account set's year data file, open. pModule, when given, takes the
    // widths as they are after every change.
    CCodeLengthDlg(platform::Database &centralDb, CTgDataType *pModule, QWidget *parent = nullptr);

    void OnInitDialog() override;
    // OK (button 1, "&M.修改") changes the selected level and keeps the dialog open.
    void OnOK() override;
    // Rows from the widths stored now.
    void Fill();
    // The change of the selected level's width.
    void ModifyLevel();

    platform::Database &m_central;
    CTgDataType *m_pModule;
    CCodeLengthList m_list; // 1000
    QPushButton *m_btnModify = nullptr;
    QPushButton *m_btnClose = nullptr;
};

class CCodeLengthEditDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 949 };
    CCodeLengthEditDlg(platform::Database &centralDb, int nLevel, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    // A width out of range keeps the dialog open; otherwise it closes, changed or not.
    bool CommitData() override;

    platform::Database &m_central;
    int m_nLevel;
    QString m_strWidth;
    QString m_strLabel;
    QLineEdit *m_editLabel = nullptr;   // 1002
    CFilterEdit *m_editWidth = nullptr; // 1001
};
