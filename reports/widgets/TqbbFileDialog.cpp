// The open-report-files dialog.
#include "reports/widgets/TqbbFileDialog.h"

#include "platform/shell/ModalDialog.h"
#include "reports/BbDataType.h"

#include <QCheckBox>
#include <QGridLayout>

CTqbbFileDialog::CTqbbFileDialog(QWidget *parent) : QFileDialog(parent) {
    // The check box lives in the dialog's own layout, which only Qt's dialog offers.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setWindowTitle(QStringLiteral("打开报表文件"));
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFiles);
    setDefaultSuffix(QStringLiteral("BSJ"));
    setNameFilters({QStringLiteral("Norvan报表文件(*.BSJ *.QZV *.bsj *.qzv)"),
                    QStringLiteral("Norvan报表子表文件(*.BSJ *.bsj)"),
                    QStringLiteral("Norvan报表文件(*.QZV *.qzv)")});
    m_pReadOnly = new QCheckBox(QStringLiteral("以只读方式打开"), this);
    m_pReadOnly->setObjectName(QStringLiteral("readOnly"));
    m_pReadOnly->setCheckState(Qt::CheckState(m_nReadOnly));
    // rowCount() is one past the last row, so the box lands below everything the dialog already
    // holds and spans its full width.
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->addWidget(m_pReadOnly, grid->rowCount(), 0, 1, grid->columnCount());
}

// The state is stored before the base class runs, because its accept may keep the dialog open, for
// instance to enter a folder; the next confirmation then stores it afresh.
void CTqbbFileDialog::accept() {
    // The state at the moment the operator confirmed, whatever happens to the box afterwards.
    m_nReadOnly = m_pReadOnly->checkState();
    QFileDialog::accept();
}

// On cancel both outputs keep what the caller put in them. An empty selection also returns false,
// but by then they have been written.
bool ChooseReportFiles(QStringList &paths, bool &readOnly, QWidget *parent) {
    CTqbbFileDialog dialog(parent);
    if (platform::RunModalDialog(dialog) != platform::IDOK)
        return false;
    paths = dialog.selectedFiles();
    readOnly = dialog.m_nReadOnly == Qt::Checked;
    return !paths.isEmpty();
}

// The dialog is handed over as a callback, so the module decides when to ask for the files; its
// return value is passed on unchanged.
int OpenReportFilesCommand(CBbDataType &module, platform::Database *yearDb, QWidget *parent) {
    return module.OpenReportFiles(yearDb, [parent](QStringList &paths, bool &readOnly) {
        return ChooseReportFiles(paths, readOnly, parent);
    });
}
