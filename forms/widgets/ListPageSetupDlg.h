// The page setup of a printed list ("列表视图打印页面设置"): title, page head and foot texts,
// paper (a list of common sizes, or typed "width x length" in tenths of a millimetre),
// orientation, line heights, margins and the four fonts with their colours.
//
// The caller sets the settings' key and the list's title and opens m_db on the list's database;
// the dialog loads the stored settings when it opens and, on "&S.确认", stores only what its user
// changed from them (another copy's settings of the rest stay), leaving the line "已存盘：…" or
// "未存盘：…（未修改）" named by the list's title. A failing save keeps the dialog open with its
// input and says why.
#pragma once

#include "forms/ListPrint.h"
#include "platform/db/Database.h"
#include "ui/widgets/TqDlg.h"

class CFilterEdit;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class CListPageSetupDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 947 };

    explicit CListPageSetupDlg(QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;
    // Font buttons: 0 title, 1 page head, 2 page foot, 3 body.
    void OnFont(int region);

    platform::Database m_db;
    CListPrintSettings m_settings;
    // The settings as the dialog showed them when it opened, and the list's title the line names.
    CListPrintSettings m_loaded;
    QString m_strCaption;

    CFilterEdit *m_pTitle = nullptr;      // 1015
    QPlainTextEdit *m_pHead = nullptr;    // 1016
    QPlainTextEdit *m_pFoot = nullptr;    // 1017
    QComboBox *m_pPaper = nullptr;        // 1019
    QLineEdit *m_pHeights[4] = {};        // 1021 title, 1022 head, 1033 foot, 1032 body
    QLineEdit *m_pMargins[4] = {};        // 1023 left, 1024 top, 1026 right, 1025 bottom
    QPushButton *m_pFonts[4] = {};        // 1028 title, 1029 head, 1031 foot, 1030 body
    QRadioButton *m_pPortrait = nullptr;  // 1034
    QRadioButton *m_pLandscape = nullptr; // 1035
    QPushButton *m_pOk = nullptr;         // 1027
    QPushButton *m_pCancel = nullptr;     // 2
};
