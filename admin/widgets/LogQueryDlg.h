// "操作日志": the choice of one task of the operation log, narrowed by date, computer,
// operator, module and operation; old tasks can be deleted here (never the running one).
#pragma once

#include "admin/LogQuery.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

class CFrameworkApp;
class QComboBox;

namespace platform {
class Database;
}

class CLogTaskListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CLogTaskListCtrl(QWidget *parent = nullptr) : CTqListCtrl(parent) {}

    // Rows of the tasks the filters leave; the selection is kept.
    void Refresh();
    // Command 43007: asks, then deletes the selected tasks but the running one.
    void DeleteTasks();

    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    void GetIconIds(QList<unsigned> &ids) override { ids = {130}; }
    void OnDeleteItems() override { DeleteTasks(); }
    // Open is the dialog's OK.
    void OnOpenItem() override;

    CLogTaskQuery m_query;
    platform::Database *m_pLogDb = nullptr;
    int m_nRunningTask = 0;
};

class CLogQueryDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 859 };
    // filters: date, computer, operator, operation.
    CLogQueryDlg(CFrameworkApp &app, int nChosenTask, const QStringList &filters, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;

    // The chosen task after OK.
    int m_nChosenTask;
    // The filters after OK: date, computer, operator, operation.
    QStringList GetFilters() const;

    void OnYearChosen();
    void OnMonthChosen();
    void OnDayChosen();
    void OnComputerChosen();
    void OnOperatorChosen();
    void OnModuleChosen();
    void OnOperationChosen();

    QComboBox *m_comboYear = nullptr;      // 1065
    QComboBox *m_comboMonth = nullptr;     // 1001
    QComboBox *m_comboDay = nullptr;       // 1066
    QComboBox *m_comboComputer = nullptr;  // 1067
    QComboBox *m_comboOperator = nullptr;  // 1068
    QComboBox *m_comboOperation = nullptr; // 1069
    QComboBox *m_comboModule = nullptr;    // 1070
    CLogTaskListCtrl *m_list = nullptr;    // 1000

private:
    void FillDays();
    void FillOperations();
    CFrameworkApp &m_app;
};
