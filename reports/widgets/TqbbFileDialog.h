// The dialog that opens report files: the platform's file dialog for one or more whole-report
// (QZV) and sub-table (BSJ) files, with the check box "以只读方式打开" under it.
#pragma once

#include <QFileDialog>
#include <QStringList>

class CBbDataType;

class QCheckBox;

namespace platform {
class Database;
}

class CTqbbFileDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit CTqbbFileDialog(QWidget *parent = nullptr);

    // The check box's state when the choice was confirmed (Qt::CheckState); unchecked before.
    int m_nReadOnly = Qt::Unchecked;
    QCheckBox *ReadOnlyBox() const { return m_pReadOnly; }

    void accept() override;

private:
    QCheckBox *m_pReadOnly = nullptr;
};

// Shows the dialog; false when cancelled. paths are the chosen files in the dialog's order;
// readOnly whether the check box was ticked.
bool ChooseReportFiles(QStringList &paths, bool &readOnly, QWidget *parent = nullptr);

// 用文件对话框打开 ...: the dialog, then a report window for every chosen file (read-only when
// the box was ticked), through the report module. yearDb is the open year file the windows may
// store reports in.
int OpenReportFilesCommand(CBbDataType &module, platform::Database *yearDb, QWidget *parent = nullptr);
