/*
 * Lets the operator select year-end items, carries them from a previous year's file into the open
 * database and reports the outcome. Run finds the file, and the constructor opens it in
 * m_previous, which lasts as long as the dialog. FillItems builds m_items and the tree rows in the
 * same order, and CommitData depends on that match to turn selected rows back into items. After a
 * run the list is built again so that its marks follow the database, and the commit answers false
 * whatever the outcome, so more items can be carried.
 */
#include "admin/widgets/YearEndTransferDlg.h"

#include "app/FrameworkApp.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/WaitBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

CYearEndTransferDlg::CYearEndTransferDlg(CFrameworkApp &app, const QString &previousPath, QWidget *parent)
    : CTqDlg(IDD, parent), m_app(app) {
    setWindowTitle(QStringLiteral("年末转账"));
    // The year shown is simply the first four characters of the file name: a name starting with
    // 2025 gives "2025". The text is not checked for digits.
    m_strPreviousYear = QFileInfo(previousPath).fileName().left(4);
    m_previous.Open(previousPath, true);

    auto *layout = new QVBoxLayout(this);
    auto *head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("账   套:"), this), 0, 0);
    m_labelUnit = new QLabel(this);
    head->addWidget(m_labelUnit, 0, 1, 1, 3);
    m_labelPrevious = new QLabel(this);
    m_labelArrow = new QLabel(QStringLiteral("==========>>"), this);
    m_progress = new QProgressBar(this);
    m_progress->hide();
    m_labelYear = new QLabel(this);
    head->addWidget(m_labelPrevious, 1, 0);
    head->addWidget(m_labelArrow, 1, 1);
    head->addWidget(m_progress, 1, 2);
    head->addWidget(m_labelYear, 1, 3);
    layout->addLayout(head);
    m_list = new QTreeWidget(this);
    m_list->setHeaderLabels({QStringLiteral("结转项目")});
    m_list->setColumnWidth(0, 400);
    m_list->setMinimumSize(430, 280);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_list);
    m_labelStatus = new QLabel(this);
    // The name of the item being carried over never widens the dialog.
    m_labelStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_labelStatus);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_btnOk = new QPushButton(QStringLiteral("结转(&S)"), this);
    m_btnClose = new QPushButton(QStringLiteral("关闭(&X)"), this);
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnClose);
    layout->addLayout(buttons);
    SetOkButton(m_btnOk);
    connect(m_btnClose, &QPushButton::clicked, this, &CYearEndTransferDlg::reject);
}

// The folder and year of the login and the file extension of the application steer the choice of
// file, and the dialog is built only once there is a path.
void CYearEndTransferDlg::Run(CFrameworkApp &app) {
    CLoginSession &login = app.GetLoginSession();
    const QString previous = ChoosePreviousYearFile(login.GetFolder(), login.GetYear(), app.GetFileExt());
    if (previous.isEmpty())
        return; // said, or declined
    CYearEndTransferDlg dlg(app, previous);
    platform::RunModalDialog(dlg);
}

void CYearEndTransferDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    CLoginSession &login = m_app.GetLoginSession();
    m_labelUnit->setText(login.GetUnitName());
    m_labelYear->setText(QString::number(login.GetYear()));
    m_labelPrevious->setText(m_strPreviousYear);
    // CommitData sets the bar in percent, whatever the number of items.
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    FillItems();
}

// Row i of the tree must stay item i of m_items, so sorting or filtering the rows alone would make
// CommitData carry the wrong items. Clearing the tree also drops the selection, so after a run the
// operator selects afresh.
void CYearEndTransferDlg::FillItems() {
    m_list->clear();
    m_items = CollectTransferItems(m_app.GetDataTypes());
    const QIcon empty = style()->standardIcon(QStyle::SP_FileIcon);
    const QIcon filled = style()->standardIcon(QStyle::SP_DialogApplyButton);
    for (const CTransferItem &item : m_items) {
        auto *row = new QTreeWidgetItem(m_list, {item.strName});
        const bool isFilled = IsItemFilled(m_app.GetLoginSession().m_database, item);
        row->setIcon(0, isFilled ? filled : empty);
        row->setData(0, Qt::UserRole, isFilled);
    }
}

bool CYearEndTransferDlg::CommitData() {
    QList<CTransferItem> chosen;
    // Walking the rows from the top gives the items in list order, not in the order they were
    // clicked.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->isSelected())
            chosen << m_items.value(i);
    if (chosen.isEmpty()) {
        platform::Warn(QStringLiteral("未选择结转项目！"));
        return false;
    }
    QStringList failures;
    // The dialog keeps the size it had: the progress shown in place of the arrow and the item
    // names come and go within it.
    const QSize shown = size();
    // Set inside the block below but read after it, once the wait box is gone.
    bool ran = false;
    {
        // Stays null until the first status text arrives. Its scope ends after the list is
        // refilled and before the result messages, so the box does not stand beside them.
        std::unique_ptr<CWaitBox> wait;
        int done = 0;
        CLoginSession &login = m_app.GetLoginSession();
        // The question about an unfinished year comes before the wait box and the progress.
        const auto status = [this, &wait, &done, &chosen](const QString &text) {
            // The first call alone swaps the arrow for the bar and disables the button; a run that
            // stops before any status text shows neither box nor bar.
            if (!wait) {
                wait = std::make_unique<CWaitBox>();
                m_btnOk->setEnabled(false);
                m_labelArrow->hide();
                m_progress->show();
            }
            // An item's name starts it; the texts of its routines follow.
            if (std::any_of(chosen.cbegin(), chosen.cend(),
                            [&text](const CTransferItem &item) { return item.strName == text; }))
                m_progress->setValue(100 * done++ / int(chosen.size()));
            m_labelStatus->setText(text);
            // The transfer calls this from within its own run, so the label and the bar are
            // repainted only by handling events here. Clicks and keys are held back, as they could
            // close the dialog or start a second transfer in the middle of this one.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        ran = TransferYearEndItems(login, m_app.GetDataTypes(), chosen, m_previous, login.m_database,
                                   failures, status);
        // The tidying up is done before ran is looked at, so it also covers a transfer that did
        // not go through.
        FillItems();
        m_labelStatus->clear();
        m_progress->hide();
        m_labelArrow->show();
    }
    // Comes after the arrow is back in place of the bar, so that the swap cannot leave another
    // size behind.
    resize(shown);
    m_btnOk->setEnabled(true);
    if (!ran)
        return false;
    // Logged for each run that took place, also when some of its items are in failures.
    LogTransfer(m_app.GetLog(), m_strPreviousYear, m_app.GetLoginSession().GetYear());
    // The information box keeps what the run did after its message is closed.
    if (failures.isEmpty()) {
        platform::ReportAction(
            QStringLiteral("结转完毕：%1年 → %2年")
                .arg(m_strPreviousYear, QString::number(m_app.GetLoginSession().GetYear())));
        platform::Inform(QStringLiteral("结转完毕！"));
    } else {
        platform::ReportAction(QStringLiteral("结转未完成：%1项未能结转").arg(failures.size()));
        platform::ReportError(QStringLiteral("下列项目未能结转，其数据未改变：\n") +
                              failures.join(QLatin1Char('\n')));
    }
    return false;
}
