/*
 * Takes one operator's code and name from the user and passes them to SaveOperator, along with the
 * values the dialog was opened with. The members carry the data: OnInitDialog copies them into the
 * fields, DoDataExchange(true) copies the fields back, and CommitData reads only the members, so
 * the exchange has to come before it. Callers read the same members once the dialog has closed.
 */
#include "admin/widgets/OperatorEditDlg.h"

#include "admin/widgets/AdminGuard.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/message/ActionReport.h"
#include "ui/widgets/FilterEdit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QRegularExpressionValidator>

COperatorEditDlg::COperatorEditDlg(platform::Database *pDb, bool bNew, const QString &code,
                                   const QString &name, broadcast::ModuleList modules, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_strName(name), m_strCode(code), m_bNew(bNew), m_strOldName(name),
      m_strOldCode(code), m_pDb(pDb), m_modules(std::move(modules)) {
    auto *form = new QFormLayout(this);
    m_editCode = new CFilterEdit(this);
    m_editName = new CFilterEdit(this);
    form->addRow(QStringLiteral("代码："), m_editCode);
    form->addRow(QStringLiteral("姓名："), m_editName);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&S.确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&X.取消"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    SetOkButton(ok);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    m_editName->SetPattern(QStringLiteral("STRING NOT |[]'\""));
    m_editName->setMaxLength(20);
    m_editCode->setMaxLength(3);
    // The pattern also accepts an empty field and short codes such as "7", so the lower bound is
    // left to the save, which answers CodeTooSmall.
    m_editCode->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this));
}

void COperatorEditDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    setWindowTitle(m_bNew ? QStringLiteral("增加操作员...") : QStringLiteral("修改操作员..."));
    DoDataExchange(false);
    // The administrator keeps his code, so that field is disabled and the focus goes to the name.
    if (!m_bNew && m_strOldCode == kAdministratorNo) {
        m_editCode->setEnabled(false);
        m_editName->setFocus();
    } else {
        m_editCode->setFocus();
    }
}

bool COperatorEditDlg::DoDataExchange(bool save) {
    if (save) {
        m_strCode = m_editCode->text();
        m_strName = m_editName->text();
    } else {
        m_editCode->setText(m_strCode);
        m_editName->setText(m_strName);
    }
    return true;
}

bool COperatorEditDlg::CommitData() {
    OperatorEditResult result = OperatorEditResult::Unchanged;
    QString storedName, refusal;
    if (!AdminGuarded(this, [&] {
            result = SaveOperator(*m_pDb, m_bNew, m_strOldCode, m_strOldName, m_strCode, m_strName, m_modules,
                                  AppLog(this), &storedName, &refusal);
        }))
        return false;
    // A Changed result brings its own wording in refusal; the other results get theirs from
    // OperatorEditMessage. An empty text means the OK is accepted, whether or not anything was
    // written.
    const QString message = result == OperatorEditResult::Changed ? refusal : OperatorEditMessage(result);
    if (message.isEmpty()) {
        m_strName = m_strName.trimmed();
        if (!m_bNew && m_strOldCode == kAdministratorNo)
            m_strCode = m_strOldCode;
        // The line names the operator as the file holds it once written.
        if (result == OperatorEditResult::Written)
            platform::ReportAction(QStringLiteral("已存盘：操作员 ") + m_strCode.trimmed() +
                                   QLatin1Char(' ') + storedName);
        else
            platform::ReportAction(QStringLiteral("未存盘：操作员 ") + m_strCode.trimmed() +
                                   QLatin1Char(' ') + m_strName + QStringLiteral("（未修改）"));
        return true;
    }
    platform::MessageBox(message, QString(), platform::MB_OK | platform::MB_ICONERROR, this);
    // Once set, this stays set through later attempts in the same dialog, so a Cancel after a
    // refusal still tells the caller to read again.
    m_bRefused = m_bRefused || result == OperatorEditResult::Changed;
    // Two results point at the code field; every other refusal, Changed included, puts the focus
    // on the name.
    const bool bCodeField =
        result == OperatorEditResult::CodeTooSmall || result == OperatorEditResult::CodeExists;
    CFilterEdit *field = bCodeField ? m_editCode : m_editName;
    field->setFocus();
    field->selectAll();
    return false;
}
