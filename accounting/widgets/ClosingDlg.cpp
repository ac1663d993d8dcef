#include "accounting/widgets/ClosingDlg.h"

#include "platform/message/ActionReport.h"

#include "accounting/MonthClosing.h"
#include "app/DataAccess.h"
#include "app/ProductInfo.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "platform/shell/DbErrorBoundary.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

CClosingDlg::CClosingDlg(platform::Database *db, QWidget *parent) : CTqDlg(IDD, parent), m_pDb(db) {
    setWindowTitle(ProductTitle());
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(new QLabel(QStringLiteral("警告：\n    结账后，将永远不能操纵本月的\n"
                                             "    数据，请慎重地作出你的选择。"),
                              this),
                   1);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("当前可以结账的月份是："), this));
    m_labelMonth = new QLabel(this);
    m_labelMonth->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_labelMonth);
    m_labelState = new QLabel(this);
    m_labelState->setAlignment(Qt::AlignCenter);
    m_labelState->hide();
    layout->addWidget(m_labelState);
    auto *buttons = new QHBoxLayout;
    m_btnOk = new QPushButton(QStringLiteral("&S.确认"), this);
    m_btnCancel = new QPushButton(QStringLiteral("&X.取消"), this);
    m_btnCancel->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    layout->addLayout(buttons);
    SetOkButton(m_btnOk);
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void CClosingDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_strMonth = NextClosingMonth(*m_pDb);
    if (m_strMonth.isEmpty()) {
        platform::ShowMessage(NoClosingMonthText(*m_pDb), platform::MB_OK);
        QTimer::singleShot(0, this, [this] { QDialog::reject(); });
        return;
    }
    m_nYear = QueryIntValue(*m_pDb, QStringLiteral("Select Max(PY) From SysTab"));
    m_strMonthText = QStringLiteral("%1 年 %2 月")
                         .arg(QString::number(m_nYear).rightJustified(4, QLatin1Char(' ')), m_strMonth);
    m_labelMonth->setText(m_strMonthText);
    m_btnCancel->setFocus();
}

void CClosingDlg::accept() {
    if (platform::GuardDbErrors([this] { OnOK(); }))
        return;
    // The closing met a database error (a file held by another program) and the operator chose
    // not to try again: its transaction was rolled back, so the month is still open and may be
    // closed with another press.
    m_labelState->setText(QStringLiteral("本月未结账，可再按“确认”结账。"));
    m_labelState->show();
    m_btnOk->setEnabled(true);
}

void CClosingDlg::OnOK() {
    if (m_strMonth.isEmpty())
        return;
    // Pressed once only: the button stays off whatever the closing answers.
    m_btnOk->setEnabled(false);
    m_labelState->hide();
    switch (CloseMonth(*m_pDb, m_strMonth, AppLog(this))) {
    case ClosingResult::Closed:
        // The login's copy of the closed month follows the file. The month is closed whatever
        // this read meets: a failure is shown, and the dialog ends as closed.
        platform::GuardDbErrors([this] {
            if (CFrameworkApp *app = AppOf(this); app && app->GetLoginSession().IsOpen())
                app->GetLoginSession().GetClosedMonth(true);
        });
        platform::ReportAction(QStringLiteral("已结账：") + m_strMonthText);
        EndOK();
        break;
    case ClosingResult::Refused:
    case ClosingResult::Declined:
        QDialog::reject();
        break;
    }
}
