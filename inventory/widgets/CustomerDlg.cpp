// The customer dialog and its edit dialog; see the header.
#include "inventory/widgets/CustomerDlg.h"

#include "inventory/widgets/ListDialogParts.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/ListServices.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char *const kKindNames[] = {"购货客户", "销货客户", "零售点", "存货领用单位"};

} // namespace

CCustomerListCtrl::CCustomerListCtrl(platform::Database &inv, const CInvOperator &op, int kind,
                                     QWidget *parent)
    : CTqListCtrl(parent), m_inv(inv), m_op(op), m_bMayChange(op.HasRight(inv_rights::kCustomers)),
      m_nKind(kind) {}

void CCustomerListCtrl::Reload() {
    clear();
    LoadCustomers(m_nKind, m_rows, m_inv);
    // Class groups before customers, each in code order.
    CFrdArray ordered;
    for (int pass = 0; pass < 2; ++pass)
        for (const CFrd &f : m_rows)
            if (f.IsGroup() == (pass == 0))
                ordered << f;
    m_rows = ordered;
    QList<QStringList> rows;
    for (const CFrd &f : m_rows)
        rows << QStringList{f.KNO, f.NA, f.IsGroup() ? QStringLiteral("类组") : QStringLiteral("客户")};
    AppendItems(rows, 0);
}

QString CCustomerListCtrl::GetDatabasePath() {
    return m_inv.GetName();
}

bool CCustomerListCtrl::IsCommandAllowed(int id) {
    switch (id) {
    case ListCmd::Modify:
        return false;
    case ListCmd::New:
    case ListCmd::Delete:
    case ListCmd::Cut:
    case ListCmd::Paste:
        if (!m_bMayChange)
            return false;
        break;
    default:
        break;
    }
    return CTqListCtrl::IsCommandAllowed(id);
}

void CCustomerListCtrl::OnCommand(int id) {
    platform::GuardDbErrors([this, id] { CTqListCtrl::OnCommand(id); });
}

void CCustomerListCtrl::OnOpenItem() {
    if (m_onOpen)
        m_onOpen();
}

void CCustomerListCtrl::OnNewItem() {
    NewItem(false);
}

void CCustomerListCtrl::NewItem(bool group) {
    // Without the right nothing opens: the buttons and commands are disabled already.
    if (!m_bMayChange)
        return;
    platform::GuardDbErrors([this, group] {
        const int row = GetFirstSelectedItem();
        const CFrd selected = m_rows.value(row);
        CCustomerEditDlg dlg(m_inv, m_op, m_nKind, selected.IsGroup() ? selected.KNO : QString(), group,
                             window());
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            return;
        Reload();
        SelectItemByText(dlg.m_record.KNO, false);
    });
}

void CCustomerListCtrl::OnDeleteItems() {
    if (!m_bMayChange)
        return;
    platform::GuardDbErrors([this] {
        QStringList keys;
        if (GetSelectedKeys(keys) <= 0 ||
            platform::MessageBox(QStringLiteral("真的要删除所选客户（及其下级）吗？"), QString(),
                                 platform::MB_YESNO | platform::MB_ICONQUESTION, this) != platform::IDYES)
            return;
        QStringList refused;
        for (const QString &key : keys) {
            QString reason;
            if (!DeleteCustomer(m_nKind, key, m_op, reason, m_inv))
                refused << reason;
        }
        WarnRefusal(refused.join(u'\n'), this);
        Reload();
    });
}

void CCustomerListCtrl::PasteItems() {
    if (!m_bMayChange)
        return;
    platform::GuardDbErrors([this] {
        QStringList keys;
        bool isCut = false;
        if (GetClipboardItems(keys, isCut) <= 0)
            return;
        // A cut elsewhere is taken as a copy: the other file is only read.
        QString reason;
        const int pasted = PasteCustomers(m_nKind, keys, m_strPasteSource, m_op, m_inv, reason);
        WarnRefusal(reason, this);
        if (pasted > 0)
            Reload();
    });
}

CCustomerEditDlg::CCustomerEditDlg(platform::Database &inv, const CInvOperator &op, int kind,
                                   const QString &parentCode, bool group, QWidget *parent)
    : CTqDlg(920, parent), m_inv(inv), m_op(op) {
    setWindowTitle(group ? QStringLiteral("新增类组...") : QStringLiteral("新增客户..."));
    m_record.YW = QString::number(kind);
    m_code = new QLineEdit(parentCode.isEmpty() ? QString() : parentCode + u'-', this);
    m_code->setMaxLength(14);
    m_name = new QLineEdit(this);
    m_name->setMaxLength(50);
    m_group = new QCheckBox(QStringLiteral("类组"), this);
    m_group->setChecked(group);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("客户代码"), m_code);
    form->addRow(QStringLiteral("客户名称"), m_name);
    form->addRow(QString(), m_group);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetOkButton(buttons->button(QDialogButtonBox::Ok));
    connect(buttons, &QDialogButtonBox::rejected, this, &CCustomerEditDlg::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

bool CCustomerEditDlg::CommitData() {
    m_record.KNO = m_code->text().trimmed();
    m_record.NA = m_name->text().trimmed();
    m_record.ISGOODS = m_group->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
    QString reason;
    if (!InsertCustomer(m_record, m_op, reason, m_inv)) {
        platform::MessageBox(reason, QString(), platform::MB_OK | platform::MB_ICONEXCLAMATION, this);
        return false;
    }
    return true;
}

CCustomerDlg::CCustomerDlg(platform::Database &inv, const CInvOperator &op, int kind,
                           const QString &startCode, int mode, QWidget *parent)
    : CTqDlg(941, parent), m_strCode(startCode), m_nMode(mode) {
    m_bEnterMovesFocus = false;
    setWindowTitle(QString::fromUtf8(kKindNames[((kind % 4) + 4) % 4]));
    m_list = new CCustomerListCtrl(inv, op, kind, this);
    m_list->m_onOpen = [this] { OnOK(); };
    m_newGroup = new QPushButton(QStringLiteral("增类组"), this);
    m_newCustomer = new QPushButton(QStringLiteral("增客户"), this);
    m_modify = new QPushButton(QStringLiteral("修改"), this);
    m_delete = new QPushButton(QStringLiteral("删除"), this);
    for (QPushButton *b : {m_newGroup, m_newCustomer, m_modify, m_delete}) {
        b->setAutoDefault(false);
        b->setEnabled(m_list->m_bMayChange);
    }
    connect(m_newGroup, &QPushButton::clicked, this, [this] { m_list->NewItem(true); });
    connect(m_newCustomer, &QPushButton::clicked, this, [this] { m_list->NewItem(false); });
    connect(m_modify, &QPushButton::clicked, this,
            [] { platform::ShowMessage(QStringLiteral("本版本未提供此功能！"), platform::MB_OK); });
    connect(m_delete, &QPushButton::clicked, this, [this] { m_list->OnDeleteItems(); });
    auto *changes = new QHBoxLayout;
    for (QPushButton *b : {m_newGroup, m_newCustomer, m_modify, m_delete})
        changes->addWidget(b);
    changes->addStretch(1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetOkButton(buttons->button(QDialogButtonBox::Ok));
    connect(buttons, &QDialogButtonBox::rejected, this, &CCustomerDlg::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(changes);
    layout->addWidget(buttons);
    resize(480, 400);
}

void CCustomerDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_list->InitList();
    m_list->AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    m_list->InsertColumns({120, 200, 60},
                          {QStringLiteral("客户代码"), QStringLiteral("客户名称"), QStringLiteral("类别")});
    platform::GuardDbErrors([this] { m_list->Reload(); });
    if (!m_strCode.isEmpty())
        m_list->SelectItemByText(m_strCode, false);
}

bool CCustomerDlg::CommitData() {
    const int row = m_list->GetFirstSelectedItem();
    if (row < 0)
        return false;
    const CFrd chosen = m_list->m_rows.value(row);
    if (m_nMode == 1 && chosen.IsGroup())
        return false;
    m_strCode = chosen.KNO;
    return true;
}
