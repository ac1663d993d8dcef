// The calculation dialog over CReportCalculation.
#include "reports/widgets/ReportCalcDlg.h"

#include "platform/message/ActionReport.h"
#include "platform/shell/ModalDialog.h"
#include "reports/ReportRegions.h"
#include "reports/TqbbDoc.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Steps a report calculation forward through m_calc. Each button handler hands the text of the
// formula field to m_calc, lets it advance, then copies cell, formula, hint and result back into
// the fields. HasRegion() decides between calculating and finishing, so one default button starts,
// continues and finally confirms. RunCalculation writes the results into the report with
// WriteBack() only after the dialog has ended with OK; any other ending skips that call.
CReportCalcDlg::CReportCalcDlg(CTqbbDoc &doc, CCaculateChild &eval, QWidget *parent)
    : CTqDlg(IDD, parent), m_calc(doc, eval), m_doc(doc) {
    setWindowTitle(QStringLiteral("按公式填制报表:"));
    auto *grid = new QGridLayout(this);
    auto row = [&](int r, const QString &caption, QWidget *field) {
        grid->addWidget(new QLabel(caption, this), r, 0);
        grid->addWidget(field, r, 1);
    };
    m_pCell = new QLabel(this);
    m_pFormula = new QLineEdit(this);
    m_pHint = new QLabel(this);
    m_pResult = new QLabel(this);
    m_pRegion = new QLabel(this);
    row(0, QStringLiteral("单元格："), m_pCell);
    row(1, QStringLiteral("公  式："), m_pFormula);
    row(2, QStringLiteral("提  示："), m_pHint);
    row(3, QStringLiteral("结  果："), m_pResult);
    row(4, QStringLiteral("区  域："), m_pRegion);
    m_pPause = new QCheckBox(QStringLiteral("在公式错误处暂停"), this);
    grid->addWidget(m_pPause, 5, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    m_pContinue = new QPushButton(QStringLiteral("&B.开始"), this);
    m_pNext = new QPushButton(QStringLiteral("&N.下一个"), this);
    m_pCancel = new QPushButton(QStringLiteral("&X.取消"), this);
    m_pContinue->setDefault(true);
    buttons->addWidget(m_pContinue);
    buttons->addWidget(m_pNext);
    buttons->addWidget(m_pCancel);
    grid->addLayout(buttons, 6, 0, 1, 2);
    // This button gets no clicked connection of its own here: as the OK button it leads to OnOK(),
    // which ends the dialog only when no region is left.
    SetOkButton(m_pContinue);
    // Enter in the formula goes on with the run rather than to the next field.
    m_bEnterMovesFocus = false;
    connect(m_pNext, &QPushButton::clicked, this, [this] { OnNext(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { reject(); });
}

CReportCalcDlg::~CReportCalcDlg() = default;

void CReportCalcDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    setWindowTitle(QStringLiteral("报表计算：") + CaptionReportReference(m_doc));
    m_pPause->setChecked(false);
    // Prepare() has to come before the region text, the cell fields and the button texts, because
    // all of them are read from m_calc.
    m_calc.Prepare();
    m_pRegion->setText(m_calc.RegionText());
    ShowCell();
    SetButtonTexts();
}

void CReportCalcDlg::ShowCell() {
    m_pCell->setText(m_calc.CellLabel());
    m_pFormula->setText(m_calc.Formula());
    m_pHint->setText(m_calc.Hint());
    m_pResult->setText(m_calc.Result());
}

void CReportCalcDlg::SetButtonTexts() {
    const bool more = m_calc.HasRegion();
    m_pContinue->setText(!more              ? QStringLiteral("&S.确认")
                         : m_calc.AtStart() ? QStringLiteral("&B.开始")
                                            : QStringLiteral("&C.继续"));
    m_pNext->setEnabled(more);
    m_pFormula->setEnabled(more);
}

void CReportCalcDlg::OnOK() {
    // With no region left the button reads 确认, and pressing it closes the dialog. A calculation
    // without a region from the start ends here on the first press.
    if (!m_calc.HasRegion()) {
        EndOK();
        return;
    }
    // The field's text goes in before the run, so a formula corrected after a pause is the one the
    // run goes on with.
    m_calc.SetCurrentFormula(m_pFormula->text());
    const bool done = m_calc.Run(m_pPause->isChecked());
    ShowCell();
    SetButtonTexts();
    if (!done)
        m_pFormula->setFocus(); // the failing formula, ready to be corrected
}

void CReportCalcDlg::OnNext() {
    if (m_calc.HasRegion()) {
        m_calc.SetCurrentFormula(m_pFormula->text());
        if (m_calc.Next())
            ShowCell();
    }
    // Set even when Next() returned false: a step may have used up the last region, which turns
    // the button into 确认 and disables the formula and 下一个.
    SetButtonTexts();
}

bool CReportCalcDlg::RunCalculation(CTqbbDoc &doc, CCaculateChild &eval, QWidget *parent) {
    CReportCalcDlg dlg(doc, eval, parent);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return false;
    dlg.m_calc.WriteBack();
    platform::ReportAction(QStringLiteral("计算完毕：") + CaptionReportReference(doc));
    return true;
}
