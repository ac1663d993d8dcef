// The About box: the product's title and its edition, e.g. "(A4.2版)".
#pragma once

#include "ui/widgets/TqDlg.h"

class QLabel;

class CAboutDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 807, IDC_EDITION = 1065, IDC_TITLE = 1066 };
    CAboutDlg(const QString &title, const QString &edition, QWidget *parent = nullptr);

    QString m_strTitle;
    QString m_strEdition;
    QLabel *m_labelTitle;
    QLabel *m_labelEdition;
};
