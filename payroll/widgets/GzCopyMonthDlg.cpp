/*
 * Two small dialogs built in code: one sets the length of employee codes, the other copies one
 * month's pay data to another month. Each constructor only lays out the controls, and OnInitDialog
 * fills them from the database. The first saves its choice in CommitData. The second works from
 * its own copy button and stays open afterwards, so several months can be copied in turn.
 */
#include "payroll/widgets/GzCopyMonthDlg.h"

#include "payroll/GzMonthRecords.h"
#include "payroll/GzSetupActions.h"
#include "platform/db/Database.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/DbErrorBoundary.h"
#include "ui/widgets/WaitBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

// ---------------------------------------------------------------------------------------------
// Code length

CGzCodeLenDlg::CGzCodeLenDlg(platform::Database *db, const CLoginSession *login, QWidget *parent)
    : CTqDlg(IDD, parent), m_pDatabase(db), m_pLogin(login) {
    setWindowTitle(QStringLiteral("设置员工代码长度"));
    auto *grid = new QGridLayout(this);
    m_comboLength = new QComboBox(this);
    m_comboLength->setObjectName(QStringLiteral("1020"));
    auto *label = new QLabel(QStringLiteral("员工代码长度为："), this);
    label->setBuddy(m_comboLength);
    auto *ok = new QPushButton(QStringLiteral("&S.确定"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&X.取消"), this);
    cancel->setObjectName(QStringLiteral("2"));
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_comboLength, 0, 1);
    grid->addWidget(ok, 1, 0);
    grid->addWidget(cancel, 1, 1);
    SetOkButton(ok);
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

void CGzCodeLenDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    for (int n = 1; n <= 6; ++n)
        m_comboLength->addItem(QString::number(n));
    // The entries run from 1 to 6, so a length of 4 is index 3. They must be added before one can
    // be selected.
    platform::GuardDbErrors(
        [this] { m_comboLength->setCurrentIndex(CGzMenRecord::GetCodeLength(m_pDatabase) - 1); });
}

bool CGzCodeLenDlg::CommitData() {
    const int index = m_comboLength->currentIndex();
    // The index is -1 while nothing is selected, which would otherwise be saved as length 0.
    if (index < 0) {
        platform::ReportError(QStringLiteral("请选择代码长度!"));
        return false;
    }
    return CGzMenRecord::SetCodeLength(index + 1, m_pDatabase, m_pLogin);
}

// ---------------------------------------------------------------------------------------------
// Copy a month

CGzCopyMonthDlg::CGzCopyMonthDlg(platform::Database *db, const CLoginSession *login, QWidget *parent)
    : CTqDlg(IDD, parent), m_pDatabase(db), m_pLogin(login) {
    setWindowTitle(QStringLiteral("复制工资信息"));
    auto *grid = new QGridLayout(this);
    m_comboSource = new QComboBox(this);
    m_comboSource->setObjectName(QStringLiteral("1023"));
    m_comboTarget = new QComboBox(this);
    m_comboTarget->setObjectName(QStringLiteral("1024"));
    m_btnCopy = new QPushButton(QStringLiteral("&C.复制"), this);
    m_btnCopy->setObjectName(QStringLiteral("1026"));
    m_btnCopy->setDefault(true);
    m_btnClose = new QPushButton(QStringLiteral("&X.关闭"), this);
    m_btnClose->setObjectName(QStringLiteral("1025"));
    grid->addWidget(new QLabel(QStringLiteral("复制往月的工资数据"), this), 0, 0, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("从"), this), 1, 0);
    grid->addWidget(m_comboSource, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("月复制到"), this), 1, 2);
    grid->addWidget(m_comboTarget, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("月"), this), 1, 4);
    grid->addWidget(
        new QLabel(QStringLiteral("    注意：复制时系统将自动删除\n\n目标月的月份数据，并且不可恢复！"),
                   this),
        2, 0, 1, 5);
    grid->addWidget(m_btnCopy, 3, 1);
    grid->addWidget(m_btnClose, 3, 3);
    // The guard covers the whole of OnCopy, including the reading of the months after the copy,
    // which has no guard of its own.
    connect(m_btnCopy, &QPushButton::clicked, this,
            [this] { platform::GuardDbErrors([this] { OnCopy(); }); });
    connect(m_btnClose, &QPushButton::clicked, this, [this] { OnCancel(); });
}

void CGzCopyMonthDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_comboSource->clear();
    m_comboTarget->clear();
    // Two digits, "01" to "12", because OnCopy compares the source and target months as text.
    for (int m = 1; m <= 12; ++m)
        m_comboTarget->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    QStringList months;
    platform::GuardDbErrors([&] { CGzMenRecord::LoadMonths(months, m_pDatabase); });
    if (months.isEmpty()) {
        platform::ShowMessage(QStringLiteral("无任何数据可复制！"), platform::MB_OK);
        // Ends as if cancelled once the dialog runs.
        QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
        return;
    }
    m_comboSource->addItems(months);
    // Proposes the last month in the list as the source and the month after it as the target. This
    // takes the list to be in ascending order.
    m_comboSource->setCurrentIndex(int(months.size()) - 1);
    const int latest = months.last().toInt();
    // After "05" the target is min(6, 12) - 1 = 5, the entry "06". After "12" it stays at "12",
    // the same month as the source, which OnCopy refuses until another is chosen.
    m_comboTarget->setCurrentIndex(std::min(latest + 1, 12) - 1);
}

void CGzCopyMonthDlg::OnCopy() {
    // Shows the reason and puts the focus on the box that needs a new choice; the dialog stays
    // open.
    const auto refuse = [](const QString &text, QWidget *focus) {
        platform::ShowMessage(text, platform::MB_OK);
        focus->setFocus();
    };
    if (m_comboSource->currentIndex() < 0)
        return refuse(QStringLiteral("请选择从哪个月进行复制数据！"), m_comboSource);
    if (m_comboTarget->currentIndex() < 0)
        return refuse(QStringLiteral("请选择复制数据到哪个月！"), m_comboTarget);
    // Both texts are taken before the copy, because the source box is cleared and filled again
    // further down while the messages still need them.
    const QString source = m_comboSource->currentText(), target = m_comboTarget->currentText();
    if (source == target)
        return refuse(QStringLiteral("同月数据无需复制！"), m_comboTarget);
    {
        // The question, if the target month holds pay, hides the wait box while it is asked.
        CWaitBox wait;
        // A negative result ends the work with both boxes unchanged; zero or more counts as done.
        // The block closes the wait box before the final messages appear.
        if (GzCopyMonth(source, target, *m_pDatabase, m_pLogin) < 0)
            return; // declined, or refused and told why
    }
    // The months with employees can be copied from in turn: the box follows the file.
    QStringList months;
    CGzMenRecord::LoadMonths(months, m_pDatabase);
    m_comboSource->clear();
    m_comboSource->addItems(months);
    // Found by text because the position can shift: with "03" and "05" in the list, copying "05"
    // to "01" moves "05" from index 1 to 2. If the month is no longer listed, nothing is selected
    // and the next copy asks for a source.
    m_comboSource->setCurrentIndex(m_comboSource->findText(source));
    platform::ReportAction(QStringLiteral("复制完毕：%1月的工资数据已复制到%2月").arg(source, target));
    platform::ShowMessage(QStringLiteral("复制完毕！"), platform::MB_OK);
}
