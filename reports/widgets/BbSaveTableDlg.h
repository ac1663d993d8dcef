// "文件保存": the number, name and upload number of a report and of a sub-table as the report
// is stored, created or renamed (see CBbSaveTable for the modes, numbers and checks). The caller
// reads the records after OK.
#pragma once

#include "reports/BbSaveTable.h"
#include "ui/widgets/TqDlg.h"

#include <memory>

class CFilterEdit;

class CBbSaveTableDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 832 };
    // subNo: the sub-table the dialog is opened for, or the parent of a new one ("/" read as "\").
    CBbSaveTableDlg(int mode, int nNo, const QString &subNo, platform::Database &db,
                    QWidget *parent = nullptr);
    ~CBbSaveTableDlg() override;

    void OnInitDialog() override;
    bool CommitData() override;
    const CBbCatalogRecord &MainRecord() const { return m_table->m_main; }
    const CBbCatalogRecord &SubRecord() const { return m_table->m_sub; }
    // 修改母表 and 修改子表: the row as the dialog loaded it (MainRecord or SubRecord differ from
    // it after an OK that stored a change).
    const CBbCatalogRecord &LoadedRecord() const { return m_table->m_loaded; }

    CFilterEdit *m_editNumber = nullptr;    // 1045
    CFilterEdit *m_editName = nullptr;      // 1046
    CFilterEdit *m_editUpload = nullptr;    // 1047
    CFilterEdit *m_editSubNo = nullptr;     // 1048
    CFilterEdit *m_editSubName = nullptr;   // 1049
    CFilterEdit *m_editSubUpload = nullptr; // 1050

private:
    std::unique_ptr<CBbSaveTable> m_table;
};
