// The audit dialog over CReportAudit.
#include "reports/widgets/ReportAuditDlg.h"

#include "platform/shell/ModalDialog.h"
#include "reports/ReportRegions.h"
#include "reports/TqbbDoc.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

// The document is held by reference and read again in OnInitDialog, so it must outlive the dialog.
// The cancel button calls reject directly, while the first button goes through SetOkButton to
// OnOK, which closes the dialog only at the end of the audit.
CReportAuditDlg::CReportAuditDlg(CTqbbDoc &doc, CCaculateChild &eval, QWidget *parent)
    : CTqDlg(IDD, parent), m_audit(doc, eval), m_doc(doc) {
    setWindowTitle(QStringLiteral("报表审核"));
    auto *grid = new QGridLayout(this);
    m_pList = new QTreeWidget(this);
    m_pList->setRootIsDecorated(false);
    m_pList->setHeaderLabels({QStringLiteral("单元格"), QStringLiteral("说明"), QStringLiteral("结果"),
                              QStringLiteral("审核公式")});
    const int widths[] = {50, 200, 70, 200};
    for (int i = 0; i < 4; ++i)
        m_pList->setColumnWidth(i, widths[i]);
    // Wide enough for the four columns, so the result of each formula is seen without scrolling.
    int columns = 0;
    // The widths add up to 50 + 200 + 70 + 200 = 520; the frame on both sides and 24 spare pixels
    // come on top.
    for (int width : widths)
        columns += width;
    m_pList->setMinimumSize(columns + m_pList->frameWidth() * 2 + 24, 200);
    grid->addWidget(m_pList, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("审核区域："), this), 1, 0);
    m_pRegion = new QLabel(this);
    grid->addWidget(m_pRegion, 1, 1);
    m_pPause = new QCheckBox(QStringLiteral("&E.在公式错误处暂停"), this);
    grid->addWidget(m_pPause, 2, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    m_pOk = new QPushButton(QStringLiteral("&B.开始"), this);
    m_pNext = new QPushButton(QStringLiteral("&N.下一个"), this);
    m_pCancel = new QPushButton(QStringLiteral("&X.取消"), this);
    m_pOk->setDefault(true);
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pNext);
    buttons->addWidget(m_pCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    SetOkButton(m_pOk);
    connect(m_pNext, &QPushButton::clicked, this, [this] { OnNext(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { reject(); });
}

CReportAuditDlg::~CReportAuditDlg() = default;

void CReportAuditDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    setWindowTitle(QStringLiteral("报表审核：") + CaptionReportReference(m_doc));
    m_pPause->setChecked(false);
    // Prepare comes before RegionText and SetButtonTexts, since both read the state of the audit.
    m_audit.Prepare();
    m_pRegion->setText(m_audit.RegionText());
    SetButtonTexts();
}

// Brings the list in line with the audit's rows and reuses the items already there, so it can be
// called after every step.
void CReportAuditDlg::ShowRows() {
    const QList<CReportAuditRow> &rows = m_audit.Rows();
    // Surplus items go from the end, which keeps the remaining indexes equal to the row indexes.
    // takeTopLevelItem gives up ownership, so the item has to be deleted here.
    while (m_pList->topLevelItemCount() > rows.size())
        delete m_pList->takeTopLevelItem(m_pList->topLevelItemCount() - 1);
    for (int i = 0; i < rows.size(); ++i) {
        QTreeWidgetItem *item = m_pList->topLevelItem(i);
        // An item created with the tree as its parent is appended, so it lands at index i as the
        // loop goes upwards.
        if (!item)
            item = new QTreeWidgetItem(m_pList);
        const CReportAuditRow &r = rows.at(i);
        item->setText(0, r.strCell);
        item->setText(1, r.strNote);
        item->setText(2, r.strResult);
        item->setText(3, r.strFormula);
    }
    // topLevelItem returns null for an index out of range, so with no such row the selection and
    // scroll position stay as they are.
    if (QTreeWidgetItem *last = m_pList->topLevelItem(m_audit.LastRow())) {
        m_pList->setCurrentItem(last);
        m_pList->scrollToItem(last);
    }
}

// The first button changes its role with the state: it starts the audit, continues it, and
// confirms once no region is left. It must be refreshed after each call that can move the audit
// on, or its text would not match what OnOK does next.
void CReportAuditDlg::SetButtonTexts() {
    const bool more = m_audit.HasRegion();
    m_pOk->setText(!more               ? QStringLiteral("&S.确认")
                   : m_audit.AtStart() ? QStringLiteral("&B.开始")
                                       : QStringLiteral("&C.继续"));
    m_pNext->setEnabled(more);
}

// Each press runs the audit once more while a region remains, and the dialog stays open. Only a
// press with no region left ends it through EndOK.
void CReportAuditDlg::OnOK() {
    if (!m_audit.HasRegion()) {
        EndOK();
        return;
    }
    m_audit.Run(m_pPause->isChecked());
    ShowRows();
    SetButtonTexts();
}

void CReportAuditDlg::OnNext() {
    if (m_audit.Next())
        ShowRows();
    // The buttons are refreshed even if Next reports nothing to show, so they still follow
    // HasRegion.
    SetButtonTexts();
}

// The results are written back only after IDOK, so a cancel at any stage skips WriteBack, even if
// regions were already audited. The dialog is a local object, which keeps m_audit and its rows
// alive after the modal loop has ended.
bool CReportAuditDlg::RunAudit(CTqbbDoc &doc, CCaculateChild &eval, QWidget *parent) {
    CReportAuditDlg dlg(doc, eval, parent);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return false;
    dlg.m_audit.WriteBack();
    return true;
}
