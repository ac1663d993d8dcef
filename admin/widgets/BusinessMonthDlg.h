// Maintenance of the business-month calendar of the open year data file: the thirteen dates in
// a list, one changed at a time through the edit below it. Every accepted change is written at
// once (the modules agree first); the dialog has no OK.
#pragma once

#include "app/BusinessMonths.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class Database;
}

class CBusinessMonthDlg;

class CBusinessMonthList : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CBusinessMonthList(QWidget *parent = nullptr) : CTqListCtrl(parent) {}

    // Loads the calendar and shows at most its first 13 rows.
    void Refill();
    // Checks and applies a new date for row index (0 to 12); false when refused or unchanged.
    bool ApplyMonthDate(int index, const QString &date);

    // Only modify, with exactly one row selected.
    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    void GetIconIds(QList<unsigned> &ids) override { ids = {609}; }
    void OnModifyItem() override;

    int m_nYear = 0;
    platform::Database *m_pDb = nullptr;
    CBusinessMonthArray m_rows;
};

class CBusinessMonthDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 814 };
    // modules are asked before a change and told after it; log takes the change.
    CBusinessMonthDlg(platform::Database *pDb, int nYear, const QList<CTqDataType *> &modules,
                      CLogWriter &log, QWidget *parent = nullptr);

    void OnInitDialog() override;
    // Asks the modules, tells them and writes the row; false when a module refused.
    virtual bool ChangeBusinessMonth(int csn, const QString &newDate, const QString &oldDate);

    void OnSelectRow();
    // The list's modify command: the date of the selected row becomes editable.
    void BeginEdit();
    // "&S.确认".
    void OnConfirm();

    CBusinessMonthList *m_list = nullptr; // 1011
    QLabel *m_labelMonth = nullptr;       // 1013
    QLineEdit *m_editDate = nullptr;      // 1012
    QPushButton *m_btnConfirm = nullptr;  // 1015
    platform::Database *m_pDb;
    QList<CTqDataType *> m_modules;
    CLogWriter &m_log;
    int m_nYear;
    int m_nSelected = -1;
    QString m_strTitleWord = QStringLiteral("业务");
};
