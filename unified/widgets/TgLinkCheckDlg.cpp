/*
 * Builds the unit and result combo boxes and runs the check from the OK button. OnInitDialog loads
 * the units, OnOK calls Check under the database error guard, and Check looks up the unit's row in
 * the central database, opens the sub-ledger database from that row's CsVal, hands both databases
 * to CheckItemLinks and puts its two lists into the result boxes.
 */
#include "unified/widgets/TgLinkCheckDlg.h"

#include "app/LogWriter.h"
#include "app/SysCsRecord.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "platform/shell/DbErrorBoundary.h"
#include "ui/widgets/WaitBox.h"
#include "unified/ItemLinkCheck.h"
#include "unified/SubLedgerUnits.h"
#include "unified/TgLedgerTools.h"
#include "unified/widgets/UnitCombo.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>

CTgLinkCheckDlg::CTgLinkCheckDlg(platform::Database *db, const CBudgetCodeWidths &widths, CLogWriter *pLog,
                                 QWidget *parent)
    : CPlacementDlg(IDD, parent), m_pDb(db), m_widths(widths), m_pLog(pLog) {
    setWindowTitle(QStringLiteral("检测收支项目关联"));
    auto *form = new QFormLayout(this);
    const auto combo = [this](int id) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::number(id));
        c->setMinimumWidth(260);
        return c;
    };
    m_comboUnit = combo(1046);
    m_comboItem = combo(1044);
    m_comboDetail = combo(1045);
    m_btnCheck = new QPushButton(QStringLiteral("&S.检测"), this);
    m_btnCheck->setObjectName(QStringLiteral("1"));
    form->addRow(QStringLiteral("分户账套："), m_comboUnit);
    form->addRow(QStringLiteral("与类款项不能对应的会计科目："), m_comboItem);
    form->addRow(QStringLiteral("与目节不能对应的会计科目："), m_comboDetail);
    form->addRow(m_btnCheck);
    SetOkButton(m_btnCheck);
    // Results belong to the unit they were checked for, so choosing another unit empties both
    // boxes until the next check.
    connect(m_comboUnit, &QComboBox::currentIndexChanged, this, [this] {
        m_comboItem->clear();
        m_comboDetail->clear();
    });
}

void CTgLinkCheckDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    platform::GuardDbErrors(
        [this] { AddUnitItems(m_comboUnit, CSubLedgerUnits(*m_pDb, nullptr).LoadUnits()); });
    // With no units loaded the index stays at -1, which Check treats as nothing to do.
    if (m_comboUnit->count() > 0)
        m_comboUnit->setCurrentIndex(0);
}

void CTgLinkCheckDlg::OnOK() {
    platform::GuardDbErrors([this] { Check(); });
    // A database error leaves Check before its own last lines, so the button is enabled again here
    // as well.
    m_btnCheck->setEnabled(true);
}

void CTgLinkCheckDlg::Check() {
    CWaitBox wait;
    m_comboItem->clear();
    m_comboDetail->clear();
    if (m_comboUnit->currentIndex() < 0)
        return;
    const int unit = ShownUnitNumber(m_comboUnit);
    CSysCsRecord row;
    if (CSysCsRecord(m_pDb).Find(9101, unit, row) <= 0) {
        platform::ShowMessage(QStringLiteral("分户账：%1不存在！").arg(unit));
        return;
    }
    // The unit's database is a local object: it lives only for this check, and the results are
    // copied into the combo boxes as text.
    platform::Database unitDb;
    if (!CTgLedgerTools::ForYearFile(*m_pDb).OpenSubLedgerDatabase(row.CsVal.trimmed(), unitDb))
        return;
    m_nUnit = unit;
    m_btnCheck->setEnabled(false);
    const CItemLinkCheckResult result = CheckItemLinks(*m_pDb, unitDb, unit, m_widths);
    m_comboItem->addItems(result.itemLevel);
    m_comboDetail->addItems(result.detailLevel);
    // The wait box goes away first so that it does not stay up behind the message, which waits for
    // the operator.
    wait.Hide();
    if (result.IsClean()) {
        platform::ShowMessage(QStringLiteral("收支项目关联定义正确！"));
    } else {
        // The first finding is shown at once; a level without findings keeps index -1 and an empty
        // box.
        m_comboItem->setCurrentIndex(m_comboItem->count() > 0 ? 0 : -1);
        m_comboDetail->setCurrentIndex(m_comboDetail->count() > 0 ? 0 : -1);
    }
    m_btnCheck->setEnabled(true);
    if (m_pLog)
        m_pLog->Write(kLogCheck, QString());
}
