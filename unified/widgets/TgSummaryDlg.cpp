/*
 * Lets the operator choose a month and a range of vouchers, then has CTgSummary collect that month
 * from the units' account sets into the central one. OnInitDialog proposes the month and restores
 * the saved range; OnOK saves the range, passes the choices to the summary and shows its progress
 * in the two read-only fields. m_strMonth follows the month box and is the value the summary
 * receives, while m_strRange is read from the radio buttons only when OnOK starts.
 */
#include "unified/widgets/TgSummaryDlg.h"

#include "app/DbErrorText.h"
#include "platform/db/DbError.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "unified/TgSummary.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CTgSummaryDlg::CTgSummaryDlg(platform::Database &centralDb, const CBudgetCodeWidths &widths,
                             const CLoginSession *pLogin, CLogWriter *pLog, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_central(centralDb), m_widths(widths), m_pLogin(pLogin), m_pLog(pLog) {
    setWindowTitle(QStringLiteral("从分户账套中汇总数据"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("汇总月份："), this), 0, 0);
    m_comboMonth = new QComboBox(this);
    m_comboMonth->setObjectName(QStringLiteral("1001"));
    for (int month = 1; month <= 12; ++month)
        m_comboMonth->addItem(QStringLiteral("%1月").arg(month, -3));
    grid->addWidget(m_comboMonth, 0, 1);
    auto *range = new QGroupBox(QStringLiteral("汇总范围"), this);
    auto *rangeBox = new QVBoxLayout(range);
    m_radioAll = new QRadioButton(QStringLiteral("所有记账凭证"), range);
    m_radioAll->setObjectName(QStringLiteral("1002"));
    m_radioPosted = new QRadioButton(QStringLiteral("已复核的记账凭证"), range);
    m_radioPosted->setObjectName(QStringLiteral("1004"));
    rangeBox->addWidget(m_radioAll);
    rangeBox->addWidget(m_radioPosted);
    grid->addWidget(range, 1, 0, 1, 2);
    m_editUnit = new QLineEdit(this);
    m_editUnit->setObjectName(QStringLiteral("1030"));
    m_editUnit->setReadOnly(true);
    m_editName = new QLineEdit(this);
    m_editName->setObjectName(QStringLiteral("1031"));
    m_editName->setReadOnly(true);
    grid->addWidget(m_editUnit, 2, 0, 1, 2);
    grid->addWidget(m_editName, 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    m_btnSummarise = new QPushButton(QStringLiteral("&S.汇总"), this);
    m_btnSummarise->setObjectName(QStringLiteral("1"));
    auto *close = new QPushButton(QStringLiteral("&X.关闭"), this);
    close->setObjectName(QStringLiteral("2"));
    buttons->addStretch(1);
    buttons->addWidget(m_btnSummarise);
    buttons->addWidget(close);
    grid->addLayout(buttons, 4, 0, 1, 2);
    SetOkButton(m_btnSummarise);
    connect(close, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_comboMonth, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Turns the index into a two-digit month: index 0 gives "01", index 11 gives "12". No
        // selection counts as January.
        m_strMonth = QStringLiteral("%1").arg(index < 0 ? 1 : index + 1, 2, 10, QLatin1Char('0'));
    });
}

void CTgSummaryDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    // The proposed month counts from 1, the box from 0.
    m_comboMonth->setCurrentIndex(CTgSummary::ProposedMonth(m_central, QDate::currentDate()) - 1);
    // Set here as well because the box signals only a changed index: it already stands at 0 after
    // being filled, so a proposed January would leave m_strMonth empty.
    m_strMonth = QStringLiteral("%1").arg(m_comboMonth->currentIndex() + 1, 2, 10, QLatin1Char('0'));
    // Only "4" selects the reviewed vouchers; any other stored value means all vouchers.
    m_strRange = CTgSummary::LoadRange(m_central);
    (m_strRange == u"4" ? m_radioPosted : m_radioAll)->setChecked(true);
}

void CTgSummaryDlg::OnOK() {
    m_strRange = m_radioAll->isChecked() ? QStringLiteral("0") : QStringLiteral("4");
    // Saved before the summary starts, so the choice is kept for next time even if the summary
    // fails.
    CTgSummary::SaveRange(m_central, m_strRange);
    CTgSummary summary(m_central, m_widths, m_pLog);
    summary.m_strMonth = m_strMonth;
    summary.m_strRange = m_strRange;
    summary.m_pLogin = m_pLogin;
    summary.m_pWindows = m_pWindows;
    // Called back by the summary with the unit it is working on. The summary runs inside this
    // method and the event loop does not turn meanwhile, so repaint draws the fields at once where
    // update would wait until the end.
    summary.m_onUnit = [this](int unit, const QString &folder, const QString &name) {
        if (!isVisible())
            return;
        m_editUnit->setText(QString::number(unit) + QStringLiteral("： ") + folder);
        m_editName->setText(name);
        repaint();
    };
    m_btnSummarise->setEnabled(false);
    // The destructor enables the button on each way out: the normal end, the return after a
    // reported error and the rethrow for a busy file.
    struct Enable {
        QPushButton *button;
        ~Enable() { button->setEnabled(true); }
    } enable{m_btnSummarise};
    // A month left as it was (the reason was said) is no finished summary; a finished one says so
    // in the information box too. A failure that ends the summary (a sum the central file cannot
    // keep, a statement refused) rolls the month back whole: the progress lines no longer name the
    // last unit read, and the box says the month was left as it was, then why.
    const auto finish = [this](bool done) {
        m_editUnit->setText(done ? QStringLiteral("汇总结束") : QStringLiteral("未汇总"));
        m_editName->clear();
    };
    try {
        summary.SummariseMonth();
    } catch (const platform::DbError &e) {
        // Comes before the rethrow too, so the fields do not keep naming a unit while a busy file
        // is passed on.
        finish(false);
        // A busy file goes on to the command's own retry, which runs the summary again.
        if (IsDbBusy(e))
            throw;
        platform::ReportError(CTgSummary::FailureText(m_strMonth, e));
        return;
    }
    // Returning without an exception is not yet success: Succeeded decides between the two texts,
    // and only a finished month is reported.
    finish(summary.Succeeded());
    if (summary.Succeeded())
        platform::ReportAction(QStringLiteral("汇总结束：%1月").arg(m_strMonth));
}
