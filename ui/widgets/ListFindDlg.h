// The find dialog of lists (template 803 "在列表框中查找") with its remembered find history.
//
// The history is kept per window that holds the list: registry key
// "Software\TqFiles\TqListCtrl\" followed by that window's title, string values "1".."50".
#pragma once

#include "ui/widgets/TqDlg.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

class CListFindDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 803, IDC_FIND_TEXT = 1000, IDC_COLUMN_NOTE = 1003 };
    static constexpr int kMaxHistory = 50;

    // owner: the list searched; its window's title names the history.
    explicit CListFindDlg(QWidget *owner = nullptr);

    QString m_strFind;
    int m_nColumn = 0; // zero-based column searched

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool CommitData() override;

    // The registry key of this dialog's history.
    QString GetHistoryKeyName() const;
    // Remembered texts in the order they were written ("1", "2" ... in numeric order).
    QStringList LoadHistory() const;
    // Appends m_strFind to the history unless it already holds kMaxHistory texts.
    void SaveHistory();

    QComboBox *FindCombo() const { return m_pCombo; }
    QLabel *ColumnNote() const { return m_pNote; }

private:
    QWidget *m_pOwner;
    QComboBox *m_pCombo;
    QLabel *m_pNote;
    QPushButton *m_pOk;
};

// Registry key under which all list find histories live.
inline const char *kListHistoryRoot = "Software\\TqFiles\\TqListCtrl\\";
