// The report summary dialog over CReportSummary.
#include "reports/widgets/ReportSummaryDlg.h"

#include "platform/shell/ModalDialog.h"
#include "reports/TqbbDoc.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {
// The scale shown by its label; it changes only by its arrows.
class ScaleSpin : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // Changes just the text shown; value() stays the plain number from 0 to 6 that TakeSettings
    // stores.
    QString textFromValue(int value) const override { return CReportSummary::ScaleLabel(value); }
};
} // namespace

// One edit serves two texts, the program (mode 0) and the source list (mode 1). m_nMode says which
// of them it holds.
CReportSummaryDlg::CReportSummaryDlg(CTqbbDoc &doc, const CSummaryContext &context, QWidget *parent)
    : CTqDlg(IDD, parent), m_doc(doc), m_context(context) {
    setWindowTitle(QStringLiteral("报表汇总"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("目标报表："), this), 0, 0);
    m_pTarget = new QLabel(this);
    grid->addWidget(m_pTarget, 0, 1, 1, 3);
    m_pEdit = new QPlainTextEdit(this);
    grid->addWidget(m_pEdit, 1, 0, 1, 4);
    m_pProgram = new QPushButton(QStringLiteral("&E.编辑“源报表生成程序”"), this);
    m_pGenerate = new QPushButton(QStringLiteral("&R.用源报表程序生成源报表"), this);
    m_pSources = new QPushButton(QStringLiteral("&F.编辑参与汇总的源报表"), this);
    grid->addWidget(m_pProgram, 2, 0);
    grid->addWidget(m_pGenerate, 2, 1);
    grid->addWidget(m_pSources, 2, 2);
    auto *scaleLabel = new QLabel(QStringLiteral("&A.缩小倍数："), this);
    grid->addWidget(scaleLabel, 3, 0);
    m_pScale = new ScaleSpin(this);
    scaleLabel->setBuddy(m_pScale);
    m_pScale->setRange(0, 6);
    grid->addWidget(m_pScale, 3, 1);
    auto *decimalsLabel = new QLabel(QStringLiteral("&B.小数位数："), this);
    grid->addWidget(decimalsLabel, 4, 0);
    m_pDecimals = new QSpinBox(this);
    decimalsLabel->setBuddy(m_pDecimals);
    m_pDecimals->setRange(0, 6);
    grid->addWidget(m_pDecimals, 4, 1);
    // Typing is shut off, so the values change in whole steps within the range and the scale's
    // label never has to be read back as a number.
    for (QSpinBox *spin : {m_pScale, m_pDecimals})
        spin->findChild<QLineEdit *>()->setReadOnly(true);
    m_pClear = new QCheckBox(QStringLiteral("&Q.清空目标表"), this);
    grid->addWidget(m_pClear, 5, 0, 1, 2);
    m_pOk = new QPushButton(QStringLiteral("汇总(&S)"), this);
    m_pCancel = new QPushButton(QStringLiteral("取消(&X)"), this);
    m_pOk->setDefault(true);
    grid->addWidget(m_pOk, 6, 2);
    grid->addWidget(m_pCancel, 6, 3);
    SetOkButton(m_pOk);
    // Enter in the edit starts a new line.
    m_bEnterMovesFocus = false;
    connect(m_pProgram, &QPushButton::clicked, this, [this] { SetMode(0); });
    connect(m_pSources, &QPushButton::clicked, this, [this] { SetMode(1); });
    connect(m_pGenerate, &QPushButton::clicked, this, [this] { OnGenerate(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { reject(); });
}

CReportSummaryDlg::~CReportSummaryDlg() = default;

// Loads the settings from the report's long text and builds the table that the summary will fill.
// That table is separate from the report until RunSummary writes it back.
void CReportSummaryDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_settings = CReportSummary::ReadSummaryText(m_doc.m_data.sLongText);
    m_strOpening = m_doc.m_data.sLongText;
    // A report without a program starts from the template. The template then also counts as the
    // opening text, which both ways out pass to SaveSettings.
    if (m_settings.strProgram.trimmed().isEmpty()) {
        m_settings.strProgram = CReportSummary::TemplateProgram(m_context.strExtension);
        m_strOpening = m_settings.strProgram;
    }
    // The spin boxes limit what they are given, so a stored 9 shows as 6 and is read back as 6.
    m_pScale->setValue(m_settings.nScale);
    m_pDecimals->setValue(m_settings.nDecimals);
    m_pClear->setChecked(m_settings.bClear != 0);
    m_pTarget->setText(CReportSummary::TargetText(m_doc));
    CReportSummary::MakeTargetTable(m_doc, m_target);
    // Should the dialog already be visible, SetMode first takes the edit's text. With mode 1 the
    // still empty edit goes to the source list and not over the program just loaded.
    m_nMode = 1;
    SetMode(0);
}

// Has to run before m_nMode changes, since the mode decides which text receives the edit's
// content.
void CReportSummaryDlg::TakeEdit() {
    // The edit shows line breaks as "\n"; the report keeps them as "\r\n".
    QString text = m_pEdit->toPlainText();
    // Existing "\r\n" pairs are reduced first; otherwise the second replacement would turn them
    // into "\r\r\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    (m_nMode == 0 ? m_settings.strProgram : m_strSources) = text;
}

void CReportSummaryDlg::TakeSettings() {
    m_settings.nScale = m_pScale->value();
    m_settings.nDecimals = m_pDecimals->value();
    m_settings.bClear = m_pClear->isChecked() ? 1 : 0;
}

// Stores the text being left before showing the other one. While the dialog is hidden the edit is
// not read, so opening it cannot overwrite loaded text. The button of the text shown is disabled.
void CReportSummaryDlg::SetMode(int mode) {
    if (isVisible())
        TakeEdit();
    m_nMode = mode;
    m_pProgram->setEnabled(mode == 1);
    m_pSources->setEnabled(mode == 0);
    m_pEdit->setPlainText(mode == 0 ? m_settings.strProgram : m_strSources);
}

void CReportSummaryDlg::OnGenerate() {
    // Picks up unsaved typing, so the program runs as it stands on screen.
    TakeEdit();
    QStringList references;
    CReportSummary::RunProgram(m_settings.strProgram, m_context, references);
    // Without references the edit, the mode and the earlier source list stay as they were.
    if (references.isEmpty())
        return;
    // Replaces the earlier list, including entries typed by hand. The switch is done here and not
    // through SetMode(1), which would take the old edit text first and, in mode 1, put it over the
    // new list.
    m_strSources = references.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    m_nMode = 1;
    m_pProgram->setEnabled(true);
    m_pSources->setEnabled(false);
    m_pEdit->setPlainText(m_strSources);
}

void CReportSummaryDlg::OnOK() {
    TakeEdit();
    // Brings the source list into view, so that it is what the user sees if the summary does not
    // finish.
    if (m_nMode != 1) {
        m_nMode = 1;
        m_pProgram->setEnabled(true);
        m_pSources->setEnabled(false);
        m_pEdit->setPlainText(m_strSources);
    }
    TakeSettings();
    // The sources come from the list alone; OK does not run the program.
    const QStringList references = CReportSummary::ParseSourceList(m_strSources);
    // Any result other than SummaryDone leaves the dialog open with nothing saved, so the user can
    // correct the list and try again.
    if (CReportSummary::Summarise(m_target, CReportSummary::CanSummarise(m_doc), m_doc.m_data.arNumFormat,
                                  references, m_settings) != CReportSummary::SummaryDone)
        return;
    CReportSummary::SaveSettings(m_doc, m_settings, m_strOpening, false, m_context.strExtension);
    EndOK();
}

// Cancelling also passes the program and settings to SaveSettings, with true where OnOK passes
// false. The target table is not written back.
void CReportSummaryDlg::OnCancel() {
    TakeEdit();
    TakeSettings();
    CReportSummary::SaveSettings(m_doc, m_settings, m_strOpening, true, m_context.strExtension);
    CTqDlg::OnCancel();
}

bool CReportSummaryDlg::RunSummary(CTqbbDoc &doc, const CSummaryContext &context, QWidget *parent) {
    CReportSummaryDlg dlg(doc, context, parent);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return false;
    // Reached after OK alone, while the dialog still exists, because the finished table is one of
    // its members.
    CReportSummary::WriteBack(doc, dlg.m_target);
    return true;
}
