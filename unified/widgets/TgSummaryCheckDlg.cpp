/*
 * Lists, for the chosen month, the units with and without rows as SplitUnitsByRows sorts them.
 * OnInitDialog selects the current month and fills the boxes once; after that each choice in the
 * month box calls Fill again under the database error guard.
 */
#include "unified/widgets/TgSummaryCheckDlg.h"

#include "app/LogWriter.h"
#include "platform/shell/DbErrorBoundary.h"
#include "unified/TgSummaryCheck.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>

CTgSummaryCheckDlg::CTgSummaryCheckDlg(platform::Database &centralDb, CLogWriter *pLog, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_central(centralDb), m_pLog(pLog) {
    setWindowTitle(QStringLiteral("检测汇总表中的分户表"));
    auto *grid = new QGridLayout(this);
    const auto combo = [this](const char *id) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(id));
        return c;
    };
    m_comboMonth = combo("1043");
    m_comboWith = combo("1044");
    m_comboWithout = combo("1045");
    grid->addWidget(new QLabel(QStringLiteral("时段："), this), 0, 0);
    grid->addWidget(m_comboMonth, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("已有分户表的核算单位："), this), 1, 0);
    grid->addWidget(m_comboWith, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("无分户表的核算单位："), this), 2, 0);
    grid->addWidget(m_comboWithout, 2, 1);
    // Padding to three characters keeps "月" behind a fixed number of characters for one-digit and
    // two-digit months.
    for (int month = 1; month <= 12; ++month)
        m_comboMonth->addItem(QString::number(month).leftJustified(3) + QStringLiteral("月"));
    // The activated signal comes only from the operator's choice, not from setCurrentIndex, so
    // OnInitDialog has to call Fill itself.
    connect(m_comboMonth, &QComboBox::activated, this,
            [this] { platform::GuardDbErrors([this] { Fill(); }); });
    resize(360, 140);
}

void CTgSummaryCheckDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    m_comboMonth->setCurrentIndex(QDate::currentDate().month() - 1);
    Fill();
}

void CTgSummaryCheckDlg::Fill() {
    // The index counts from 0 and no selection falls back to January; index 4 is May and is passed
    // on as "05".
    const int month = m_comboMonth->currentIndex() < 0 ? 1 : m_comboMonth->currentIndex() + 1;
    QStringList with, without;
    SplitUnitsByRows(m_central, QString::number(month).rightJustified(2, u'0'), with, without);
    m_comboWith->clear();
    m_comboWith->addItems(with);
    m_comboWithout->clear();
    m_comboWithout->addItems(without);
    // Reached on each successful fill, the first one included; a query that throws leaves no
    // record.
    if (m_pLog)
        m_pLog->Write(4, 12, QString());
}
