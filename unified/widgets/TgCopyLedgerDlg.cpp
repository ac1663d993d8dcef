/*
 * Lets the user choose a unit and a month and runs CTgCopyLedger for them. Both combo boxes begin
 * with a blank entry that stands for all and is passed on as 0, and m_units holds the unit numbers
 * in the order of the entries after it. CanOpen has to be asked before the dialog is shown, since
 * OnInitDialog does not look for vouchers itself.
 */
#include "unified/widgets/TgCopyLedgerDlg.h"

#include "app/SysCsRecord.h"
#include "platform/message/MessageService.h"
#include "ui/widgets/WaitBox.h"
#include "unified/TgCopyLedger.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

CTgCopyLedgerDlg::CTgCopyLedgerDlg(platform::Database &centralDb, CLogWriter *pLog, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_central(centralDb), m_pLog(pLog) {
    setWindowTitle(QStringLiteral("从分户账中拷贝账"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("分户单位："), this), 0, 0);
    m_comboUnit = new QComboBox(this);
    m_comboUnit->setObjectName(QStringLiteral("1042"));
    grid->addWidget(m_comboUnit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("月份："), this), 1, 0);
    m_comboMonth = new QComboBox(this);
    m_comboMonth->setObjectName(QStringLiteral("1043"));
    grid->addWidget(m_comboMonth, 1, 1);
    auto *buttons = new QHBoxLayout;
    m_btnCopy = new QPushButton(QStringLiteral("&S.拷贝"), this);
    m_btnCopy->setObjectName(QStringLiteral("1"));
    auto *close = new QPushButton(QStringLiteral("&X.关闭"), this);
    close->setObjectName(QStringLiteral("2"));
    buttons->addStretch(1);
    buttons->addWidget(m_btnCopy);
    buttons->addWidget(close);
    grid->addLayout(buttons, 2, 0, 1, 2);
    SetOkButton(m_btnCopy);
    connect(close, &QPushButton::clicked, this, [this] { OnCancel(); });
}

bool CTgCopyLedgerDlg::CanOpen() {
    if (!CTgCopyLedger(m_central, nullptr).HasOwnVouchers())
        return true;
    platform::ReportError(QStringLiteral("本账套中您已用复式借贷记账法处理账务，不能执行此功能！"));
    return false;
}

void CTgCopyLedgerDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    m_comboUnit->addItem(QString());
    QList<CSysCsRecord> units;
    CSysCsRecord(&m_central).LoadGroup(9101, units);
    for (const CSysCsRecord &unit : units) {
        // Number and entry are added in the same turn, which keeps combo index n paired with
        // m_units[n - 1].
        m_units << unit.CsN;
        m_comboUnit->addItem(QString::number(unit.CsN) + QStringLiteral("  ") + unit.CsNa.trimmed());
    }
    m_comboUnit->setCurrentIndex(0);
    m_comboMonth->addItem(QString());
    for (int month = 1; month <= 12; ++month)
        m_comboMonth->addItem(QString::number(month).leftJustified(3) + QStringLiteral("月"));
    // The blank entry takes index 0, so the month number is also its index: March selects 3.
    m_comboMonth->setCurrentIndex(QDate::currentDate().month());
}

void CTgCopyLedgerDlg::OnOK() {
    const int u = m_comboUnit->currentIndex();
    const int m = m_comboMonth->currentIndex();
    if (u < 0 || m < 0)
        return;
    CWaitBox wait;
    m_btnCopy->setEnabled(false);
    // The destructor enables the button again on every way out of OnOK, an exception included.
    struct Enable {
        QPushButton *button;
        ~Enable() { button->setEnabled(true); }
    } enable{m_btnCopy};
    CTgCopyLedger copy(m_central, m_pLog);
    copy.m_pWindows = m_pWindows;
    // Entry 2 of the unit combo, for instance, is m_units[1]; the month index needs no conversion.
    copy.CopyLedger(u == 0 ? 0 : m_units.value(u - 1), m);
}
