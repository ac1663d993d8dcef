/*
 * Runs the three password dialogs, each built on CTqDlg with the same kind of hidden edit. The
 * check and confirmation dialogs judge their input in CommitData and return false, with the focus
 * put back, when it does not fit. The setting dialog instead passes the former pair, the typed
 * pair and a callback to CBbPasswords::Confirm. That callback opens the confirmation dialog, and
 * the outcome closes the setting dialog as a cancel, closes it as accepted, or keeps it open for
 * another try.
 */
#include "reports/widgets/BbPasswordDlgs.h"

#include "app/ProductInfo.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ModalDialog.h"
#include "reports/TqbbDoc.h"
#include "ui/widgets/FilterEdit.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

const QString kPasswordPurpose =
    QStringLiteral("只读权限密码限制在本程序中打开这张报表，修改权限密码限制在本程序中修改它。"
                   "密码不给报表加密：不用本程序，文件的内容不要密码也能读出。");

// The pattern comes from CBbPasswords, so the edits and the rest of the password code share one
// rule. The parent owns the edit, which is why callers hold a plain pointer and delete nothing.
CFilterEdit *PasswordEdit(QWidget *parent) {
    auto *edit = new CFilterEdit(parent);
    edit->SetPattern(CBbPasswords::InputPattern());
    edit->setMaxLength(20);
    edit->SetPasswordRule(QStringLiteral("密码只能由数字和英文字母组成"));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// Only rejected is connected here; the OK button takes effect through SetOkButton. The setting
// dialog builds its own box instead, as its main button must not have the accept role.
QDialogButtonBox *Buttons(CTqDlg *dlg, const QString &ok) {
    auto *buttons = new QDialogButtonBox(dlg);
    QPushButton *okButton = buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    dlg->SetOkButton(okButton);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, [dlg] { dlg->OnCancel(); });
    return buttons;
}

// Selecting everything lets the next keystroke replace the refused entry, which the user cannot
// read because it is hidden.
void Refocus(CFilterEdit *edit) {
    edit->setFocus();
    edit->selectAll();
}

} // namespace

CPasswordCheckDlg::CPasswordCheckDlg(const QString &reportName, const QString &expected, QWidget *parent)
    : CTqDlg(IDD, parent), m_expected(expected) {
    auto *grid = new QGridLayout(this);
    m_prompt = new QLabel(QStringLiteral("“") + reportName + QStringLiteral("”有密码保护"), this);
    m_edit = PasswordEdit(this);
    auto *label = new QLabel(QStringLiteral("密码(&P):"), this);
    // The buddy makes Alt+P, taken from the label, move the focus to the edit.
    label->setBuddy(m_edit);
    grid->addWidget(m_prompt, 0, 0, 1, 2);
    grid->addWidget(label, 1, 0);
    grid->addWidget(m_edit, 1, 1);
    grid->addWidget(Buttons(this, QStringLiteral("确定")), 2, 0, 1, 2);
    setWindowTitle(QStringLiteral("密码"));
}

bool CPasswordCheckDlg::CommitData() {
    const QString typed = m_edit->text();
    // The empty test stands first, so an empty entry is refused without asking PasswordMatches,
    // even if m_expected is empty too, and gets its own message.
    if (typed.isEmpty() || !CTqbbDoc::PasswordMatches(typed, m_expected)) {
        platform::ShowMessage(typed.isEmpty() ? QStringLiteral("请输入密码以进行验证。密码应区分大小写字母。")
                                              : QStringLiteral("输入的密码不正确。密码应区分大小写字母。"),
                              platform::MB_ICONERROR, ProductTitle());
        Refocus(m_edit);
        return false;
    }
    return true;
}

CPasswordConfirmDlg::CPasswordConfirmDlg(const QString &read, const QString &write, QWidget *parent)
    : CTqDlg(IDD, parent), m_read(read), m_write(write) {
    auto *grid = new QGridLayout(this);
    m_editWrite = PasswordEdit(this);
    m_editRead = PasswordEdit(this);
    auto *writeLabel = new QLabel(QStringLiteral("&M.确认修改权限密码:"), this);
    auto *readLabel = new QLabel(QStringLiteral("&R.确认只读权限密码:"), this);
    writeLabel->setBuddy(m_editWrite);
    readLabel->setBuddy(m_editRead);
    auto *warning = new QLabel(
        QStringLiteral("    警告：设置了密码之后，必须保存文件一次，以便使所设置的密码有效。"
                       "并且要牢牢记住密码，一旦忘记了密码，在本程序中将无法再打开或修改这张报表。"),
        this);
    warning->setWordWrap(true);
    grid->addWidget(writeLabel, 0, 0);
    grid->addWidget(m_editWrite, 0, 1);
    grid->addWidget(readLabel, 1, 0);
    grid->addWidget(m_editRead, 1, 1);
    grid->addWidget(warning, 2, 0, 1, 2);
    grid->addWidget(Buttons(this, QStringLiteral("确定")), 3, 0, 1, 2);
    // A password that is not to be confirmed leaves its edit disabled and empty. With read "" and
    // write "abc1", only the modify edit takes input, and CheckConfirmation receives "" as the
    // typed read-only password.
    m_editRead->setEnabled(!read.isEmpty());
    m_editWrite->setEnabled(!write.isEmpty());
    setWindowTitle(QStringLiteral("确认密码"));
}

bool CPasswordConfirmDlg::CommitData() {
    bool focusWrite = false;
    // The read-only values go before the modify ones, the reverse of the order on screen. All four
    // are strings, so a swap would compile unnoticed. On failure focusWrite names the edit to
    // return to.
    if (CBbPasswords::CheckConfirmation(m_read, m_write, m_editRead->text(), m_editWrite->text(), focusWrite))
        return true;
    Refocus(focusWrite ? m_editWrite : m_editRead);
    return false;
}

// Both pairs start from the same values. OnConfirm overwrites the new pair on each try, while the
// former pair stays as passed in, so a second try is still compared with the passwords the dialog
// opened with.
CPasswordSetDlg::CPasswordSetDlg(const QString &fileName, const QString &read, const QString &write,
                                 QWidget *parent)
    : CTqDlg(IDD, parent), m_newRead(read), m_newWrite(write), m_formerRead(read), m_formerWrite(write) {
    auto *grid = new QGridLayout(this);
    // The passwords are checked by this program only; the operator must not take them for a
    // protection of the file's contents.
    auto *purpose = new QLabel(kPasswordPurpose, this);
    purpose->setObjectName(QStringLiteral("purpose"));
    purpose->setWordWrap(true);
    grid->addWidget(purpose, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("文件:"), this), 1, 0);
    grid->addWidget(new QLabel(fileName, this), 1, 1);
    m_editWrite = PasswordEdit(this);
    m_editRead = PasswordEdit(this);
    m_editWrite->setText(write);
    m_editRead->setText(read);
    auto *writeLabel = new QLabel(QStringLiteral("&M.修改权限密码:"), this);
    auto *readLabel = new QLabel(QStringLiteral("&R.只读权限密码:"), this);
    writeLabel->setBuddy(m_editWrite);
    readLabel->setBuddy(m_editRead);
    grid->addWidget(writeLabel, 2, 0);
    grid->addWidget(m_editWrite, 2, 1);
    grid->addWidget(readLabel, 3, 0);
    grid->addWidget(m_editRead, 3, 1);
    auto *buttons = new QDialogButtonBox(this);
    // With the action role the box emits neither accepted nor rejected for this button, so a click
    // closes nothing by itself and OnConfirm decides.
    m_confirm = buttons->addButton(QStringLiteral("确认"), QDialogButtonBox::ActionRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { OnConfirm(); });
    m_confirm->setDefault(true);
    m_bEnterMovesFocus = false;
    grid->addWidget(buttons, 4, 0, 1, 2);
    // The callback captures this, so it must not be called after the dialog is gone. The
    // confirmation dialog lives on the stack and is destroyed before the callback returns; a
    // result other than IDOK counts as not confirmed.
    m_confirmFn = [this](const QString &r, const QString &w) {
        CPasswordConfirmDlg confirm(r, w, this);
        return platform::RunModalDialog(confirm) == platform::IDOK;
    };
    setWindowTitle(QStringLiteral("密码设置"));
}

void CPasswordSetDlg::OnConfirm() {
    if (RefuseUnfitFields(this))
        return;
    // The members are overwritten before the outcome is known. After a cancel they may therefore
    // hold a pair that was refused, and they count as a result only when the dialog was accepted.
    m_newRead = m_editRead->text();
    m_newWrite = m_editWrite->text();
    bool focusWrite = false;
    switch (
        CBbPasswords::Confirm(m_formerRead, m_formerWrite, m_newRead, m_newWrite, m_confirmFn, &focusWrite)) {
    case CBbPasswords::Unchanged:
        // Unchanged passwords end the dialog like a cancel, so the caller has no new pair to
        // store. The qualified call goes straight to QDialog and bypasses an override of reject.
        QDialog::reject();
        return;
    case CBbPasswords::Accepted:
        m_editWrite->setText(m_newWrite);
        QDialog::accept();
        return;
    case CBbPasswords::StayOpen:
        // The focus moves only when Confirm points to the modify edit; otherwise it stays where it
        // was.
        if (focusWrite)
            m_editWrite->setFocus();
        return;
    }
}
