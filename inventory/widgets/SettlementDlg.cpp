// The settlement and cost-sheet pickers; see the header.
#include "inventory/widgets/SettlementDlg.h"

#include "app/SysCsRecord.h"
#include "inventory/CostSheet.h"
#include "inventory/widgets/ListDialogParts.h"
#include "platform/db/Database.h"
#include "platform/shell/DbErrorBoundary.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A list whose open command (Enter, double click) presses the dialog's OK.
class PickList : public CTqListCtrl {
public:
    PickList(platform::Database &inv, std::function<void()> open, QWidget *parent)
        : CTqListCtrl(parent), m_inv(inv), m_open(std::move(open)) {}
    QString GetDatabasePath() override { return m_inv.GetName(); }
    bool IsCommandAllowed(int id) override {
        if (id == 43007)
            return m_canDelete && IsAllowedWithoutCut(id) && m_canDelete();
        return IsAllowedWithoutCut(id) && id != 43004 && id != 43006;
    }
    void OnOpenItem() override { m_open(); }
    void OnDeleteItems() override {
        if (m_delete && IsCommandEnabled(43007))
            m_delete();
    }

    // Set where the list may delete: whether the selection may go, and the deletion.
    std::function<bool()> m_canDelete;
    std::function<void()> m_delete;

private:
    platform::Database &m_inv;
    std::function<void()> m_open;
};

QDialogButtonBox *AddButtons(CTqDlg *dlg, QVBoxLayout *layout) {
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    dlg->SetOkButton(buttons->button(QDialogButtonBox::Ok));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &CTqDlg::reject);
    layout->addWidget(buttons);
    return buttons;
}

} // namespace

CSettlementDlg::CSettlementDlg(int kind, const QStringList &filters, const QString &caption,
                               platform::Database &inv, QWidget *parent)
    : CTqDlg(935, parent), m_inv(inv), m_nKind(kind) {
    m_bEnterMovesFocus = false;
    setWindowTitle(caption);
    m_strCurrent = filters.value(0);
    m_filter.month = filters.value(1);
    m_filter.maker = filters.value(2);
    m_filter.customer = filters.value(3);
    m_filter.withVoucherOnly = filters.value(4) == QLatin1String("1");
    m_filter.withoutVoucherOnly = filters.value(4) == QLatin1String("2");
    m_list = new PickList(
        inv, [this] { OnOK(); }, this);
    m_month = new QComboBox(this);
    m_month->addItem(QStringLiteral("全部月份"));
    for (int m = 1; m <= 12; ++m)
        m_month->addItem(QStringLiteral("%1月").arg(m));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("月份"), this));
    row->addWidget(m_month);
    row->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_list, 1);
    AddButtons(this, layout);
    resize(640, 400);
    connect(m_month, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        m_filter.month = index > 0 ? QString::number(index).rightJustified(2, u'0') : QString();
        platform::GuardDbErrors([this] { Reload(); });
    });
}

void CSettlementDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_list->InitList();
    m_list->AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    m_list->InsertColumns({100, 120, 90, 70, 70, 100},
                          {QStringLiteral("流水号"), QStringLiteral("结算日"), QStringLiteral("结算客户"),
                           QStringLiteral("操作员"), QStringLiteral("会计"), QStringLiteral("会计凭证")});
    platform::GuardDbErrors([this] { Reload(); });
    const int month = m_filter.month.toInt();
    m_month->setCurrentIndex(month >= 1 && month <= 12 ? month : 0);
}

void CSettlementDlg::Reload() {
    m_list->clear();
    CSettlementArray sheets;
    LoadSettlements(m_nKind, m_filter, sheets, m_inv);
    QList<QStringList> rows;
    for (const CSettlementRecord &s : sheets)
        rows << QStringList{s.JNo, s.JT,  s.FNo,
                            s.Op2, s.Op3, s.TT.isEmpty() ? QString() : s.TT + u'_' + s.Cer};
    m_list->AppendItems(rows, 0);
    if (!m_strCurrent.isEmpty())
        m_list->SelectItemByText(m_strCurrent, false);
}

bool CSettlementDlg::CommitData() {
    m_strResult.clear();
    QList<int> rows;
    m_list->GetSelectedIndices(rows);
    for (int row : rows)
        if (m_list->GetItemText(row, 5).isEmpty())
            m_strResult += m_list->GetItemText(row, 0).leftJustified(6, u' ', true);
    if (!rows.isEmpty())
        m_strCurrent = m_list->GetItemText(rows.first(), 0);
    return !m_strResult.isEmpty();
}

QStringList CSettlementDlg::Filters() const {
    return {m_strCurrent, m_filter.month, m_filter.maker, m_filter.customer,
            m_filter.withVoucherOnly
                ? QStringLiteral("1")
                : (m_filter.withoutVoucherOnly ? QStringLiteral("2") : QStringLiteral("0"))};
}

CCostSheetDlg::CCostSheetDlg(int month, const QString &caption, int kind, platform::Database &inv,
                             QWidget *parent)
    : CTqDlg(932, parent), m_nMonth(month), m_inv(inv), m_nKind(kind) {
    m_bEnterMovesFocus = false;
    setWindowTitle(caption);
    m_list = new PickList(
        inv, [this] { OnOK(); }, this);
    m_list->SetSingleSelection(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    QDialogButtonBox *buttons = AddButtons(this, layout);
    m_delete = buttons->addButton(QStringLiteral("&D.删除"), QDialogButtonBox::ActionRole);
    m_delete->setAutoDefault(false);
    m_delete->hide();
    connect(m_delete, &QPushButton::clicked, this, [this] { m_list->OnCommand(43007); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_delete->setEnabled(m_list->IsCommandEnabled(43007)); });
    resize(820, 360);
}

int CCostSheetDlg::SelectedMonth() const {
    QList<int> rows;
    m_list->GetSelectedIndices(rows);
    return rows.size() == 1 ? m_list->GetItemText(rows.first(), 0).left(3).trimmed().toInt() : 0;
}

void CCostSheetDlg::SetMaintenance(const CInvOperator &op) {
    m_op = op;
    m_bMaintain = true;
    auto *list = static_cast<PickList *>(m_list);
    // Only the last sheet, made by this operator and in no voucher, may go.
    list->m_canDelete = [this] {
        const int month = SelectedMonth();
        QString reason;
        bool allowed = false;
        platform::GuardDbErrors(
            [&] { allowed = month > 0 && CanDeleteCostSheet(month, reason, true, m_op.operatorNo, m_inv); });
        return allowed;
    };
    list->m_delete = [this] {
        platform::GuardDbErrors([this] {
            const int month = SelectedMonth();
            QString reason;
            const QStringList deleted = DeleteAfterConfirmation(
                {QString::number(month)}, m_op, inv_rights::kCostSheets,
                [this, month](const QString &, QString &why) {
                    return DeleteCostSheetWithRight(month, m_op, why, m_inv);
                },
                reason);
            WarnRefusal(reason, this);
            if (!deleted.isEmpty())
                Reload();
        });
    };
    m_delete->show();
    m_delete->setEnabled(false);
    OkButton()->setText(QStringLiteral("&X.关闭"));
    if (auto *box = qobject_cast<QDialogButtonBox *>(OkButton()->parentWidget()))
        if (QPushButton *cancel = box->button(QDialogButtonBox::Cancel))
            cancel->hide();
}

void CCostSheetDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_list->InitList();
    m_list->AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    m_list->InsertColumns({80, 100, 150, 150, 150, 150},
                          {QStringLiteral("月份"), QStringLiteral("操作员"), QStringLiteral("销售成本凭证"),
                           QStringLiteral("内部调拨凭证"), QStringLiteral("领用存货成本凭证"),
                           QStringLiteral("移库存货成本凭证")});
    Reload();
}

void CCostSheetDlg::Reload() {
    m_list->clear();
    platform::GuardDbErrors([this] {
        CSysCsRecordArray sheets;
        CSysCsRecord(&m_inv).LoadGroup(6, sheets);
        QList<QStringList> rows;
        for (const CSysCsRecord &s : sheets) {
            QStringList row = {QStringLiteral("%1月").arg(QString::number(s.CsN).leftJustified(3, u' ')),
                               s.CsVal.trimmed()};
            for (int slot = 0; slot < 4; ++slot)
                row << CostSheetColumnText(s.CsNa, slot);
            rows << row;
        }
        m_list->AppendItems(rows, 0);
    });
    for (int i = 0; i < m_list->GetItemCount(); ++i)
        if (m_list->GetItemText(i, 0).left(3).trimmed().toInt() == m_nMonth) {
            m_list->SelectItemByText(m_list->GetItemText(i, 0), false);
            return;
        }
    if (m_list->GetItemCount() > 0)
        m_list->SelectItemByText(m_list->GetItemText(0, 0), false);
}

bool CCostSheetDlg::CommitData() {
    if (m_bMaintain)
        return true; // the maintenance view only closes
    QList<int> rows;
    m_list->GetSelectedIndices(rows);
    if (rows.size() != 1)
        return false;
    const int row = rows.first();
    if (m_nKind >= 1 && m_nKind <= 4 && !m_list->GetItemText(row, m_nKind + 1).isEmpty())
        return false;
    m_nMonth = m_list->GetItemText(row, 0).left(3).trimmed().toInt();
    return true;
}
