// The conditions of the ledger record search (dialog 871, "模糊账页条件"): a text in the summary,
// an account, an amount or a range of amounts, the business months, the side and the order.
// "打开" is offered only while something to search by is typed; confirming checks the conditions
// (a refusal names its field and keeps the dialog open) and that at least one posted line
// matches.
#pragma once

#include "books/RecordSearch.h"
#include "ui/widgets/TqDlg.h"

#include <functional>

class CFilterEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CSearchConditionDlg : public CTqDlg {
    Q_OBJECT
public:
    enum {
        IDD = 871,
        IDC_SUMMARY = 1018,
        IDC_CODE = 1019,
        IDC_BROWSE = 1192,
        IDC_AMOUNT_FROM = 1187,
        IDC_AMOUNT_TO = 1105,
        IDC_YEAR = 1005,
        IDC_FIRST_MONTH = 1112,
        IDC_LAST_MONTH = 1113,
        IDC_DEBIT = 1183,
        IDC_CREDIT = 1184,
        IDC_EITHER = 1185,
        IDC_BY_DATE = 1190,
        IDC_BY_ACCOUNT = 1191,
        IDC_OPEN = 1188,
    };
    // Picks an account of the chart (tableFlag 1 subjects, 0 single-entry accounts) starting at
    // code; true with the picked code in code.
    using SubjectPicker =
        std::function<bool(QWidget *parent, platform::Database *db, int tableFlag, QString &code)>;
    static void SetSubjectPicker(SubjectPicker picker);

    CSearchConditionDlg(const CSearchConditions &conditions, bool accounting, platform::Database *db,
                        QWidget *parent = nullptr);

    bool DoDataExchange(bool save) override;
    bool CommitData() override;
    void OnInitDialog() override;

    // 1192: the chart of accounts, the picked code replacing the typed one.
    void OnBrowse();
    // The control of an id, for tests and refusals.
    QWidget *Control(int id) const;

    CSearchConditions m_conditions;
    bool m_bAccounting;
    platform::Database *m_pDb;

    CFilterEdit *m_editSummary = nullptr;
    CFilterEdit *m_editCode = nullptr;
    CFilterEdit *m_editFrom = nullptr;
    CFilterEdit *m_editTo = nullptr;
    QLineEdit *m_editFirst = nullptr;
    QLineEdit *m_editLast = nullptr;
    QLabel *m_labelYear = nullptr;
    QRadioButton *m_radioDebit = nullptr;
    QRadioButton *m_radioCredit = nullptr;
    QRadioButton *m_radioEither = nullptr;
    QRadioButton *m_radioByDate = nullptr;
    QRadioButton *m_radioByAccount = nullptr;
    QPushButton *m_btnBrowse = nullptr;
    QPushButton *m_btnOpen = nullptr;
    QPushButton *m_btnClose = nullptr;

private:
    // "打开" while something is typed; the order only with a code.
    void UpdateEnabling();
    void OnCodeChanged();
    bool m_bShowing = false;
};
