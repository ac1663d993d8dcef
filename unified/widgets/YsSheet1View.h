// The income and expenditure table's window and dialogs: the grid view with one totals row that
// counts the leaf rows only, the head and foot notes the table supplies and command 43902; the
// conditions dialog (892) asked when the table opens, and the row-and-column type dialog (893).
#pragma once

#include "forms/widgets/ForthView.h"
#include "ui/widgets/PlacementDlg.h"
#include "unified/YsSheet1Doc.h"

class CFrameworkApp;

class CFilterEdit;
class QCheckBox;
class QComboBox;
class QPushButton;

class CYsSheet1View : public CForthView {
    Q_OBJECT
public:
    explicit CYsSheet1View(QWidget *parent = nullptr);

    CYsSheet1Doc *GetSheetDoc() const;
    void DefineLayout() override;
    void FillHeadNote(CFormHeadNote &note) override;
    void AddRowToTotals(int row, QList<forms::TotalsValue> &sums) override;
    void DrawTotalsCaption(CGridDC &dc) override;
    void DrawTotalsRow(CGridDC &dc) override;
    // 43902: the type dialog for the table's form, with right 0410.
    bool CanSetType() const;
    void OnSetType();
    // 43405 文档属性: the document properties sheet, after which the table shows the stored
    // definition with its amounts.
    static constexpr int kCmdProperties = 43405;
    void OnProperties();
};

class CTgSheetConditionDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 892 };
    // The browse buttons pick from the central file's units, items and budget tables; without
    // it they do nothing.
    CTgSheetConditionDlg(const CTgSheetConditions &conditions, int type,
                         platform::Database *centralDb = nullptr, QWidget *parent = nullptr);

    bool DoDataExchange(bool save) override;
    // The browse buttons: 1051 units, 1050 items, 1052 a 类款项 code, 1053 a 目节 code; the pick
    // replaces that list.
    void OnBrowse(int list);
    // Bad months or a list with an empty key keep the dialog open with their message.
    bool CommitData() override;
    CTgSheetConditions Conditions() const { return m_conditions; }

    CTgSheetConditions m_conditions;
    int m_nType;
    platform::Database *m_pCentral;
    CFilterEdit *m_editLists[4] = {}; // 1037 units, 1038 items, 1039 类款项, 1040 目节
    QPushButton *m_btnBrowse[4] = {}; // 1051, 1050, 1052, 1053
    CFilterEdit *m_editStart = nullptr, *m_editEnd = nullptr; // 1033, 1034
    QCheckBox *m_checkEmpty = nullptr;                        // 1035
    QCheckBox *m_checkFullLkx = nullptr;                      // 1036
    QCheckBox *m_checkFullMujie = nullptr;                    // 1041
    QPushButton *m_btnOk = nullptr;
};

class CTgSheetTypeDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 893 };
    CTgSheetTypeDlg(int form, int type, platform::Database &centralDb, CLogWriter *log,
                    QWidget *parent = nullptr);

    // Stores the chosen type for the form; no choice keeps the dialog open.
    bool CommitData() override;

    int m_nForm;
    platform::Database &m_central;
    CLogWriter *m_pLog;
    QComboBox *m_combo = nullptr; // 1003
    QPushButton *m_btnOk = nullptr;
};

// Opens the table (form kind 140) in this view and asks its conditions in dialog 892.
void RegisterIncomeTableView(CFrameworkApp &app);
// Opens the last-year balance table (form kind 149) on the unit and balance item picked in the
// item link list.
void RegisterLastYearBalanceTable(CFrameworkApp &app);
