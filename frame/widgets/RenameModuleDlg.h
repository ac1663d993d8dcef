// "修改软件模块名称": the label of a module's tab in the template box.
#pragma once

#include "ui/widgets/TqDlg.h"

class QLineEdit;

class CRenameModuleDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 818, IDC_NAME = 1064 };
    explicit CRenameModuleDlg(QWidget *parent = nullptr);

    bool DoDataExchange(bool save) override;
    void OnInitDialog() override;

    QString m_strName;
    QLineEdit *m_editName;
};
