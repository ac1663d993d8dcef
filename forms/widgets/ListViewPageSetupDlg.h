// The page setup of the card views ("列表视图打印页面设置"): title, title and body fonts with
// their colours, paper (a list of common sizes or typed as "width x length" in tenths of a
// millimetre), orientation, margins and the screen size the cards were laid out for.
//
// The caller sets the database (the system parameter database), the record's key, its title
// and screen size; the dialog loads the stored record when it opens and, on OK, stores only what
// its user changed from it (another copy's values of the rest stay), leaving the line "已存盘：…"
// or "未存盘：…（未修改）" named by the caller's title. A failing save keeps the dialog open with
// its input and says why.
#pragma once

#include "forms/ListViewPrintSettings.h"
#include "ui/widgets/TqDlg.h"

class CFilterEdit;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CListViewPageSetupDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 970 };

    explicit CListViewPageSetupDlg(QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;

    void OnTitleFont(); // 1028
    void OnBodyFont();  // 1030

    platform::Database *m_pDatabase = nullptr;
    CListViewPrintSettings m_settings;
    // The record as the dialog showed it when it opened, and the caller's title the line names.
    CListViewPrintSettings m_loaded;
    QString m_strCaption;

    CFilterEdit *m_pTitle = nullptr;      // 1015
    QPushButton *m_pTitleFont = nullptr;  // 1028
    QPushButton *m_pBodyFont = nullptr;   // 1030
    QComboBox *m_pPaper = nullptr;        // 1019
    QRadioButton *m_pPortrait = nullptr;  // 1034
    QRadioButton *m_pLandscape = nullptr; // 1035
    QLineEdit *m_pLeft = nullptr;         // 1023
    QLineEdit *m_pTop = nullptr;          // 1024
    QLineEdit *m_pRight = nullptr;        // 1026
    QLineEdit *m_pBottom = nullptr;       // 1025
    QLineEdit *m_pScreenWidth = nullptr;  // 1029
    QLineEdit *m_pScreenHeight = nullptr; // 1031
    QPushButton *m_pOk = nullptr;         // 1027
    QPushButton *m_pCancel = nullptr;     // 2

private:
    void EditFont(CLogFont &font, int &colour);
};
