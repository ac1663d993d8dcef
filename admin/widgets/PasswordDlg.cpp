/*
 * Runs a two-stage password change in one dialog, where the same first box takes the old password
 * and then the new one. CommitData picks the step by m_nStage, and a correct old password answers
 * false just to move on to stage 1, so only the second step can end the dialog. The stored form
 * that the check leaves in m_strChecked is handed on to the change. Both steps reach the operator
 * data through AdminGuarded, and its false answer ends the commit with the stage unchanged.
 */
#include "admin/widgets/PasswordDlg.h"

#include "admin/OperatorPassword.h"
#include "admin/widgets/AdminGuard.h"
#include "app/LoginSession.h"
#include "app/ProductInfo.h"
#include "frame/widgets/TqhsWinApp.h"
#include "ui/widgets/FilterEdit.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {
// Both boxes get the same limits, because the first one serves for the old and the new password
// alike. The length of 10 is the one named by the message in CommitNewPassword, so the two have to
// change together.
void SetUpEdit(CFilterEdit *edit) {
    edit->SetPattern(QStringLiteral("STRING 0123456789abcdefghijklmnopqrstuvwxyz"));
    edit->setMaxLength(10);
    edit->SetPasswordRule(QStringLiteral("口令只能由数字和小写英文字母组成"));
    edit->setEchoMode(QLineEdit::Password);
}
} // namespace

CPasswordDlg::CPasswordDlg(CLoginSession *pSession, QWidget *parent)
    : CTqDlg(IDD, parent), m_pSession(pSession) {
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("设置口令是保护操作员身份的有效手段"), this), 0, 0, 1, 2);
    m_labelFirst = new QLabel(QStringLiteral("输入口令："), this);
    m_labelSecond = new QLabel(QStringLiteral("确认口令："), this);
    m_editFirst = new CFilterEdit(this);
    m_editSecond = new CFilterEdit(this);
    grid->addWidget(m_labelFirst, 1, 0);
    grid->addWidget(m_editFirst, 1, 1);
    grid->addWidget(m_labelSecond, 2, 0);
    grid->addWidget(m_editSecond, 2, 1);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&S.确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&X.取消"), QDialogButtonBox::RejectRole);
    grid->addWidget(buttons, 3, 0, 1, 2);
    SetOkButton(ok);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    SetUpEdit(m_editFirst);
    SetUpEdit(m_editSecond);
    setWindowTitle(QStringLiteral("操作员口令设置"));
}

// The edits are children of the dialog and still exist here: the base destructor deletes them only
// after this body has run.
CPasswordDlg::~CPasswordDlg() {
    // The typed texts are not left behind in the edits' buffers longer than the dialog.
    m_editFirst->clear();
    m_editSecond->clear();
}

void CPasswordDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    // Replaces the text set in the constructor, which belongs to stage 1; CommitOldPassword puts
    // it back.
    m_labelFirst->setText(QStringLiteral("输入老口令："));
    m_labelSecond->hide();
    m_editSecond->setEnabled(false);
    m_editSecond->hide();
    m_nStage = 0;
    m_editFirst->setFocus();
}

void CPasswordDlg::keyPressEvent(QKeyEvent *event) {
    // The Enter key of the number pad carries KeypadModifier, so that one is masked out; with
    // Ctrl, Shift or Alt held, the key goes to the base class.
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                       !(event->modifiers() & ~Qt::KeypadModifier);
    QWidget *focus = focusWidget();
    if (enter && (focus == m_editSecond || (m_nStage == 0 && focus == m_editFirst))) {
        accept();
        event->accept();
        return;
    }
    CTqDlg::keyPressEvent(event);
}

bool CPasswordDlg::CommitData() {
    return m_nStage == 0 ? CommitOldPassword() : CommitNewPassword();
}

// Returns false on every path: a failure keeps stage 0, and a success only prepares stage 1.
bool CPasswordDlg::CommitOldPassword() {
    bool current = false;
    if (!AdminGuarded(
            this, [&] { current = CheckCurrentPassword(*m_pSession, m_editFirst->text(), &m_strChecked); }))
        return false;
    if (!current) {
        platform::MessageBox(QStringLiteral("老口令校验不能通过！"), QString(),
                             platform::MB_OK | platform::MB_ICONERROR, this);
        m_editFirst->setFocus();
        m_editFirst->selectAll();
        return false;
    }
    m_editSecond->show();
    m_editSecond->setEnabled(true);
    m_labelFirst->setText(QStringLiteral("输入口令："));
    m_labelSecond->show();
    // The box still holds the old password, which would otherwise stand there as the first entry
    // of the new one.
    m_editFirst->clear();
    m_editFirst->setFocus();
    m_nStage = 1;
    return false;
}

bool CPasswordDlg::CommitNewPassword() {
    // Two empty boxes count as equal, so an empty new password passes here and is left to
    // ChangeOperatorPassword.
    if (m_editFirst->text() != m_editSecond->text()) {
        platform::MessageBox(QStringLiteral("两次输入不一致！请重新确认。"), QString(),
                             platform::MB_OK | platform::MB_ICONERROR, this);
        m_editSecond->setFocus();
        m_editSecond->selectAll();
        return false;
    }
    PasswordChange change = PasswordChange::Unchanged;
    if (!AdminGuarded(this, [&] {
            change = ChangeOperatorPassword(*m_pSession, m_strChecked, m_editFirst->text(), AppLog(this));
        }))
        return false;
    if (change == PasswordChange::Invalid) {
        platform::MessageBox(QStringLiteral("口令只能由数字和小写字母组成，最多10位！"), QString(),
                             platform::MB_OK | platform::MB_ICONERROR, this);
        m_editFirst->setFocus();
        return false;
    }
    // Both results are shown as errors but still answer true. m_strChecked is filled only in stage
    // 0, and stage 1 has no step back to it.
    if (change == PasswordChange::Gone || change == PasswordChange::Changed) {
        platform::MessageBox(PasswordChangeMessage(change), QString(),
                             platform::MB_OK | platform::MB_ICONERROR, this);
        return true;
    }
    // An empty text for the result ends the dialog without a message.
    const QString message = PasswordChangeMessage(change);
    if (!message.isEmpty())
        platform::MessageBox(message, ProductTitle(), platform::MB_OK | platform::MB_ICONINFORMATION, this);
    return true;
}
